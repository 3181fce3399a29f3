// Outputs that fail a run: a full disk under a report, a console that takes
// nothing or is closed, an output that cannot be opened beside others of its
// step, the run-log echo of a control line without a name, numbers too wide
// for their fields; and outputs on a device or a pipe, which do not fail it.
#include <gtest/gtest.h>

#include <map>
#include <string_view>

#include "sandbox.hpp"

namespace hardening {
namespace {

struct Case {
    const Program& prog;
    std::string script;     // run in the working directory before the program
    bool after_good_run;    // the program ran once normally before the script
    int status;
    std::string err;        // the whole error stream; "DIR/" is the working directory
    std::string file;       // a file that must hold `holds`
    std::string holds;
};

const std::string FULL = "run-time failure 38: failure while writing, ";
const std::string CONSOLE = FULL + "channel console, file (console)\r\n";
// Standard output on /dev/full; the link is gone before the test reads it.
const std::string TO_FULL = "ln -s /dev/full ../stdout\neval \"$RUN\"\nrc=$?\nrm ../stdout\nexit $rc";
// QUADRIX in a directory of no earlier run, its node-table report in a
// directory that does not exist and its first listing a link to a file not
// yet made: the run leaves neither the listing's file nor any other output,
// and the link stays as it was (status 98 where it does not).
const std::string NO_DIR =
    "sed -i \"s|'nodevols.rpt'|'nodir/nodevols.rpt'|\" quadrix.ctl && ln -s made.lst dummy1\n"
    "eval \"$RUN\"\nrc=$?\n"
    "[ -L dummy1 ] && [ ! -e made.lst ] && [ ! -e dummy2 ] && [ ! -e linesum.rpt ] || exit 98\nexit $rc";
// A report on a device or a pipe: written as a file is, with nothing to cut.
const std::string REPORT_TO = "sed -i 's|^VEXLORNRPT .*|VEXLORNRPT                   ";
const std::string DEV_NULL = REPORT_TO + "/dev/null|' TRANSIT.MAS";
// The report on standard output, and standard output a pipe whose reader
// keeps what it reads as the run's standard output.
const std::string ON_STDOUT = REPORT_TO +
                              "/dev/stdout|' TRANSIT.MAS\nmkfifo ../pipe && ln -s pipe ../stdout || exit 98\n"
                              "timeout 60 cat ../pipe > ../piped &\neval \"$RUN\"\nrc=$?\nwait\nrm ../stdout\n"
                              "mv ../piped ../stdout\nexit $rc";
const std::string TO_FIFO = "mkfifo autoam.con || exit 98\ntimeout 60 cat autoam.con > ../piped &\n"
                            "eval \"$RUN\"\nrc=$?\nwait\nexit $rc";
// Standard output a pipe whose reader has gone, found when VEXLORN asks on
// the console for a name: the run ends by the signal, silently, and closes
// its files first, so the scratch file that the check of its files made and
// no channel opened is gone (status 97 where it is left).
const std::string PIPE_GONE =
    "sed -i '/^VEXLORNRPT/d;/^ACONLISTAM/d' TRANSIT.MAS && mkfifo ../gone && exec 3<> ../gone 4> ../gone 3<&- ||"
    " exit 98\neval \"$RUN >&4 4>&-\"\nrc=$?\n[ -e dummy.lin ] && exit 97\nexit $rc";
// Standard output closed: no file the run opens takes its descriptor.
const std::string NO_STDOUT = "eval \"$RUN >&-\"";
// The error stream closed, at a failure: the diagnostic is dropped and the
// control file whose descriptor it could have been stays as it was (status
// 98 where it does not).
std::string no_stderr(const std::string& control, const std::string& missing) {
    return "cp " + control + " ../kept && rm " + missing + "\neval \"$RUN 2>&-\"\nrc=$?\ncmp -s " + control +
           " ../kept || exit 98\nexit $rc";
}

// No file descriptor left for the run log: the run may have four, the
// fourth held by the lock of the run log of an earlier run.
const std::string NO_FD = "eval \"prlimit --nofile=4 $RUN 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-\"";
const std::string PIVANE_NO_FD = "echo earlier > pivane.out\n" + NO_FD;
const std::string PELIMARD_NO_FD = "echo earlier > PELIMARD.out\n" + NO_FD;
// A file-size limit stands in for a disk that fills; PIVANE's run log and
// connector files go to a device, which it does not hold back.
const std::string LIMITED = "for f in pivane.out pvwalkam.con pvwalkmd.con; do ln -s /dev/null $f || exit 98; done\n"
                            "trap '' XFSZ\nulimit -f 100\n";
// The percent-walk file updated in place, 5000 zones long, fills the disk
// (its connector files hold one connector): the input is left whole, and no
// file is left beside it.
const std::string UPDATE_FULL =
    "sed -i -e '/^FPCWALKOUT/s/pcwalk2/pcwalk/' -e '/^ZONESA/s/[0-9][0-9]*/5000/' TRANSIT.MAS &&\n"
    "printf 'NT LEG=1-101 MODE=1 COST=1 DIST=0.1 ONEWAY=T\\r\\n' | tee walkam.leg > walkmd.leg || exit 98\n" +
    LIMITED + "eval \"$RUN\"\nrc=$?\nls -A | grep -q '^\\.pcwalk' && exit 97\nexit $rc";
// A scratch directory that fills.
const std::string SCRATCH_FULL = "mkdir scratch && export TMPDIR=\"$PWD/scratch\" || exit 98\n" + LIMITED;

TEST(Outputs, FailedWritesOpensAndEchoes) {
    const Case cases[] = {
        // A full disk: the run ends at the failed write, before any normal stop.
        {PELIMARD, "ln -s /dev/full tasum_B25.prn", false, 166, FULL + "channel 21, file DIR/tasum_B25.prn\r\n", "", ""},
        {PIVANE, "ln -s /dev/full pivane.out", false, 166, FULL + "channel 99, file DIR/pivane.out\r\n", "", ""},
        {PIVANE, "ln -s /dev/full pcwalk2.dat", false, 166, FULL + "channel 13, file DIR/pcwalk2.dat\r\n", "", ""},
        {VEXLORN_AM, "ln -s /dev/full aconam.lst", false, 166, FULL + "channel 23, file DIR/aconam.lst\r\n", "", ""},
        // The error log of a fatal stop is the exception: the message stays on the console.
        {PIVANE, "rm walkam.leg && ln -s /dev/full fort.25", false, 17, "17\r\n", "", ""},
        // A device or a pipe takes an output.
        {VEXLORN_AM, DEV_NULL, false, 0, "", "", ""},
        {VEXLORN_AM, ON_STDOUT, false, 0, "", "../stdout", " VEXLORN PROGRAM\r\n"},
        {VEXLORN_AM, TO_FIFO, false, 0, "", "../piped", "NT LEG="},
        // Nor over a file the run reads, through a link or under the name
        // fort.25, nor through a link to another file: the error log is
        // written beside it and replaces it whole.
        {PELIMARD, "ln -s peak_links.dbf fort.25 && rm offpeak_links.dbf", false, 17, "17\r\n", "peak_links.dbf",
         "LONGNAME"},
        {PIVANE, "ln pcwalk.dat fort.25 && rm walkmd.leg", false, 17, "17\r\n", "pcwalk.dat",
         "    7    97    90    94    90\r\n"},
        {PIVANE, "mv walkam.leg fort.25 && sed -i '/^FLEGINAM /s/walkam.leg/fort.25/' TRANSIT.MAS && rm walkmd.leg",
         false, 17, "17\r\n", "fort.25", "NT LEG="},
        {PELIMARD,
         "mv peak_links.dbf fort.25 && sed -i 's/^P    peak_links.dbf/P    fort.25/' PELIMARD.Ctl && "
         "rm offpeak_links.dbf",
         false, 17, "17\r\n", "fort.25", "LONGNAME"},
        {PELIMARD, "echo kept > notes && ln notes fort.25 && rm offpeak_links.dbf", false, 17, "17\r\n", "notes",
         "kept\n"},
        // A symbolic link named fort.25 is replaced itself, at any stop.
        {PIVANE, "echo kept > notes && ln -s notes fort.25 && rm walkmd.leg", false, 17, "17\r\n", "notes", "kept\n"},
        {PIVANE, "echo kept > notes && ln -s notes fort.25\neval \"$RUN x\"\nrc=$?\n[ -L fort.25 ] && exit 97\nexit $rc",
         false, 17, "17\r\n", "notes", "kept\n"},
        // PIVANE's percent-walk file updated in place: the new table takes
        // the input's name and permissions, and only when whole.
        {PIVANE,
         "sed -i '/^FPCWALKOUT/s/pcwalk2/pcwalk/' TRANSIT.MAS && chmod 640 pcwalk.dat || exit 98\n"
         "eval \"$RUN\"; rc=$?; [ \"$(stat -c %a pcwalk.dat)\" = 640 ] || exit 97; exit $rc",
         false, 0, "", "pcwalk.dat", "    7    97    90     0     0\r\n"},
        // Through a second name of the input: both names keep one file.
        {PIVANE, "ln pcwalk.dat pcw-new.dat && sed -i '/^FPCWALKOUT/s/pcwalk2.dat/pcw-new.dat/' TRANSIT.MAS", false, 0,
         "", "pcwalk.dat", "    7    97    90     0     0\r\n"},
        {PIVANE, UPDATE_FULL, false, 166, FULL + "channel 13, file DIR/pcwalk.dat\r\n", "pcwalk.dat",
         "    7    97    90    94    90\r\n"},
        // A run that fails after the new table is whole, but before the rest
        // of its output is, leaves the input as it was too.
        {PIVANE, "sed -i '/^FPCWALKOUT/s/pcwalk2/pcwalk/' TRANSIT.MAS || exit 98\neval \"$RUN >/dev/full\"", false, 166,
         FULL + "channel console, file (console)\r\n", "pcwalk.dat", "    7    97    90    94    90\r\n"},
        // A scratch file has no name left: its directory is named.
        {PIVANE, SCRATCH_FULL, false, 166, FULL + "channel 12, file DIR/scratch (scratch directory)\r\n", "", ""},
        // A run log that cannot be opened is named, with why.
        {PIVANE, PIVANE_NO_FD, false, 17, "17\r\n", "../stdout",
         "Problem opening file: pivane.out (no file descriptor left). Abnormal Stop!\r\n"},
        {PELIMARD, PELIMARD_NO_FD, false, 17, "17\r\n", "../stdout",
         "Problem opening file: PELIMARD.out (no file descriptor left). Abnormal Stop!\r\n"},
        // A console that takes nothing.
        {PELIMARD, TO_FULL, false, 166, CONSOLE, "", ""},
        {PIVANE, TO_FULL, false, 166, CONSOLE, "", ""},
        {VEXLORN_AM, TO_FULL, false, 166, CONSOLE, "", ""},
        {QUADRIX, TO_FULL, false, 0, "", "", ""},
        {PELIMARD, NO_STDOUT, false, 166, CONSOLE, "", ""},
        {PIVANE, NO_STDOUT, false, 166, CONSOLE, "", ""},
        {VEXLORN_AM, NO_STDOUT, false, 166, CONSOLE, "", ""},
        {QUADRIX, NO_STDOUT, false, 0, "", "", ""},
        {VEXLORN_AM, PIPE_GONE, false, 141, "", "", ""},
        // No error stream.
        {QUADRIX, no_stderr("quadrix.ctl", "trnassign_pk.prn"), false, 157, "", "", ""},
        {VEXLORN_AM, no_stderr("TRANSIT.MAS", "nodes.dat"), false, 218, "", "", ""},
        // One output of a step that cannot be opened: the others keep the
        // earlier run's bytes.
        {QUADRIX, "rm nodevols.rpt && mkdir nodevols.rpt", true, 158,
         "run-time failure 30: open failure, channel 32, file DIR/nodevols.rpt\r\n", "", ""},
        {PELIMARD, "rm tasroute_B25.prn && mkdir tasroute_B25.prn", true, 17, "17\r\n", "fort.25",
         "Problem opening file: tasroute_B25.prn. Abnormal Stop!\r\n"},
        {VEXLORN_AM, "rm autodatam.con && mkdir autodatam.con", true, 216,
         "run-time failure 600: access to the file denied, channel 22, file DIR/autodatam.con\r\n", "", ""},
        {QUADRIX, NO_DIR, false, 157, "run-time failure 29: file not found, channel 32, file DIR/nodir/nodevols.rpt\r\n",
         "", ""},
        // A control line without a name: its echo ends after the period.
        {PELIMARD, "printf 'P\\r\\n' > PELIMARD.Ctl", false, 17, "17\r\n", "PELIMARD.out",
         "Parameters from control file:\r\n    1  1\r\n"},
        // A number too wide for its field is written in full where it names
        // a node or is read back by key: a station access time of 9999.9, a
        // node of six digits in an over-ride and in a warning.
        {VEXLORN_AM, "sed -i '5s/     0   1.0   1.0/     09999.9   1.0/' stations.dat", false, 0, "", "autoam.con",
         "NT LEG=    21-  1103 MODE=  2 DIST=  0.50 COST= 20005.30 ONEWAY=T\r\n"},
        {VEXLORN_AM, "sed -i 's/       5  1001/       5101001/' xtraam.dat", false, 0, "", "vexlorn.rpt",
         "   Add:    5-101001, COST=      7.50\r\n"},
        {VEXLORN_AM, "sed -i 's/  10  3003/  10103003/' stations.dat && sed -i 's/^  3003/103003/' nodes.dat", false, 0,
         "", "vexlorn.rpt", " *** WARNING: STATION  10 103003 FLAGGED AS USED BUT NO SERVICE FOUND ***\r\n"},
    };
    for (const Case& c : cases) {
        Sandbox s;
        std::map<std::string, std::string> before;
        if (c.after_good_run) {
            ASSERT_EQ(s.run(c.prog).status, 0) << c.prog.name;
            for (const std::string& name : s.outputs()) before[name] = s.file(name);
        }
        const bool runs_itself = c.script.find("$RUN") != std::string::npos;
        const Result r = s.run_script(c.prog, c.script + "\n" + (runs_itself ? "" : "eval \"$RUN\""));
        const std::string what = std::string(c.prog.name) + ": " + c.script;
        EXPECT_EQ(r.status, c.status) << what << "\n" << r.out << r.err;
        EXPECT_EQ(r.err, with_dir(s, c.err)) << what;
        if (!c.file.empty()) {
            EXPECT_NE(s.file(c.file).find(c.holds), std::string::npos) << what;
        }
        if (c.status != 0) {
            // No word of a normal end, on the console or in any file.
            for (const std::string_view stop : {"Program normal stop.", "Normal VEXLORN STOP"}) {
                EXPECT_EQ(r.out.find(stop), std::string::npos) << what;
                for (const std::string& name : s.outputs())
                    EXPECT_EQ(s.file(name).find(stop), std::string::npos) << what << ": " << name;
            }
        }
        // The run logs are written anew by every run.
        for (const std::string_view log : {"PELIMARD.out", "vexlorn.rpt"}) before.erase(std::string(log));
        for (const auto& [name, bytes] : before) {
            if (fs::is_regular_file(s.dir / name)) {
                EXPECT_EQ(s.file(name), bytes) << what << ": " << name;
            }
        }
    }
}

}  // namespace
}  // namespace hardening
