// The programs' inputs: a read-only input opens and reads as any other, and
// no run changes an input file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string_view>

#include "sandbox.hpp"

namespace hardening {
namespace {

const std::string ABNORMAL = "Abnormal Stop!\r\n";

struct Snapshot {
    std::string bytes;
    fs::file_time_type written;
    fs::perms perms;
    bool operator==(const Snapshot&) const = default;
};

std::map<std::string, Snapshot> inputs_of(const Sandbox& s) {
    std::map<std::string, Snapshot> m;
    for (const std::string& name : s.inputs) {
        const fs::path p = s.dir / name;
        m[name] = {slurp(p), fs::last_write_time(p), fs::status(p).permissions()};
    }
    return m;
}

// Outputs with their dates and times masked, to compare across runs.
std::map<std::string, std::string> outputs_of(const Sandbox& s) {
    std::map<std::string, std::string> m;
    for (const std::string& name : s.outputs()) m[name] = masked(s.file(name));
    return m;
}

TEST(Inputs, NoRunChangesAnInputFile) {
    for (const Program& p : ALL) {
        Sandbox s;
        const auto before = inputs_of(s);
        ASSERT_EQ(s.run(p).status, 0) << p.name;
        EXPECT_TRUE(inputs_of(s) == before) << p.name;
    }
}

// Every input without write permission; for root, whom permissions do not
// hold back, each input is also mounted read-only in a mount namespace of the
// run's own, so that opening it for writing is refused.
TEST(Inputs, ReadOnlyInputsOpenAndRead) {
    const bool mounts = can_mount();
    for (const Program& p : ALL) {
        Sandbox normal;
        ASSERT_EQ(normal.run(p).status, 0) << p.name;

        Sandbox s;
        for (const std::string& name : s.inputs)
            fs::permissions(s.dir / name, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        std::string script;
        if (mounts)
            script = "for f in $(ls -A); do mount --bind \"$f\" \"$f\" && mount -o remount,ro,bind \"$f\" || exit 98; "
                     "done\n"
                     "echo x 2> /dev/null >> pcwalk.dat && exit 97\n";  // the mounts must bind
        const Result r = s.run_script(p, script + "eval \"$RUN\"", mounts);
        EXPECT_EQ(r.status, 0) << p.name << "\n" << r.out << r.err;
        EXPECT_EQ(r.err, "") << p.name;
        EXPECT_TRUE(outputs_of(s) == outputs_of(normal)) << p.name;
    }
}

// A UTF-8 byte order mark, as Windows editors save it, before the first line
// of every text input: each program runs as without it.  Leading comment
// lines go first, so that each first line counts (PELIMARD's A line, say).
TEST(Inputs, AByteOrderMarkBeforeTheFirstLineChangesNothing) {
    const auto without_leading_comments = [](std::string text) {
        while (!text.empty() && text[0] == ';') text.erase(0, text.find('\n') + 1);
        return text;
    };
    for (const Program& p : ALL) {
        Sandbox plain, marked;
        for (const std::string& name : plain.inputs) {
            if (name[0] == '.' || name.ends_with(".bin") || name.ends_with(".dbf")) continue;
            const std::string text = without_leading_comments(plain.file(name));
            plain.put(name, text);
            marked.put(name, "\xEF\xBB\xBF" + text);
        }
        const Result a = plain.run(p), b = marked.run(p);
        ASSERT_EQ(a.status, 0) << p.name << "\n" << a.out << a.err;
        EXPECT_EQ(b.status, 0) << p.name << "\n" << b.out << b.err;
        EXPECT_EQ(masked(b.out), masked(a.out)) << p.name;
        EXPECT_TRUE(outputs_of(marked) == outputs_of(plain)) << p.name;
    }
}

// An input that is a pipe, fed by another process: read to the end of its
// writer, which may open it after the run does, and the run writes what it
// writes on the file.
TEST(Inputs, APipeReadsToTheEndOfItsWriter) {
    struct Piped {
        const Program& prog;
        std::string file;
    } const cases[] = {
        {VEXLORN_AM, "nodes.dat"}, {PIVANE, "walkam.leg"}, {PELIMARD, "peak_links.dbf"}, {QUADRIX, "trnassign_pk.prn"}};
    for (const Piped& c : cases) {
        Sandbox normal;
        ASSERT_EQ(normal.run(c.prog).status, 0) << c.prog.name;
        Sandbox s;
        const Result r = s.run_script(c.prog, "mv " + c.file + " ../fed && mkfifo " + c.file + " || exit 98\n" +
                                                  "timeout 60 sh -c 'sleep 0.2; cat ../fed > " + c.file + "' &\n" +
                                                  "eval \"timeout 60 $RUN\"");
        EXPECT_EQ(r.status, 0) << c.prog.name << "\n" << r.out << r.err;
        EXPECT_EQ(r.err, "") << c.prog.name;
        EXPECT_TRUE(outputs_of(s) == outputs_of(normal)) << c.prog.name;
    }
}

// A slip in a control file that names an input, or another output, as an
// output: the run stops before it writes anything, and every input is as it
// was.  The same file counts under another spelling or through a link.
TEST(Inputs, AnOutputThatIsAnInputStopsTheRun) {
    struct Slip {
        const Program& prog;
        std::string file;  // the file changed, "from" becoming "to"; a link when "from" is empty
        std::string from, to;
        int status;
        std::string message;  // the end of standard output, or the whole error stream of QUADRIX
    };
    const std::string vx_stop = "Abnormal VEXLORN STOP\r\n";
    const Program vexlorn_pm{"vexlorn PM", "vexlorn", "PM"};
    // Descriptors 3 to 9 closed: the run's own take those numbers.
    const Program vexlorn_am_fds{"vexlorn AM", "vexlorn", "AM 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-"};
    const Slip slips[] = {
        {VEXLORN_AM, "TRANSIT.MAS", "AUTOAM                       autoam.con", "AUTOAM                       stations.dat", 1,
         "*** AUTOAM in TRANSIT.MAS, line 11, names stations.dat, which is read as STATDATAFILE (TRANSIT.MAS, line 6): "
         "an output of the run cannot be one of its inputs.\r\n" + vx_stop},
        {VEXLORN_MD, "TRANSIT.MAS", "TRANSITLINEFILE              transit.lin", "TRANSITLINEFILE              DUMMY.LIN", 1,
         "*** The scratch file dummy.lin is DUMMY.LIN, read as TRANSITLINEFILE (TRANSIT.MAS, line 14): an output of "
         "the run cannot be one of its inputs.\r\n" + vx_stop},
        // The name is another file at the check than at the open: descriptor
        // 8 is the run's hold on rhskims.bin (after 0 to 2, four outputs and
        // TRANSIT.MAS).
        {vexlorn_am_fds, "TRANSIT.MAS", "AUTODATAM                    autodatam.con",
         "AUTODATAM                    /dev/fd/8", 1,
         "*** AUTODATAM in TRANSIT.MAS, line 15, names /dev/fd/8, which is rhskims.bin, read as RHSKIMS (TRANSIT.MAS, "
         "line 3): an output of the run cannot be one of its inputs.\r\n" + vx_stop},
        // A wrong period: the report is checked against both periods' inputs.
        {vexlorn_pm, "TRANSIT.MAS", "VEXLORNRPT                   vexlorn.rpt", "VEXLORNRPT                   fhskims.bin", 1,
         "*** VEXLORNRPT in TRANSIT.MAS, line 13, names fhskims.bin, which is read as FHSKIMS (TRANSIT.MAS, line 4): "
         "an output of the run cannot be one of its inputs.\r\n" + vx_stop},
        {PIVANE, "TRANSIT.MAS", "FLEGOUTAM                    pvwalkam.con", "FLEGOUTAM                    walkmd.leg", 17,
         "FLEGOUTAM in Transit.Mas, line 47, names walkmd.leg, which is read as FLEGINMD (Transit.Mas, line 46): an "
         "output of the run cannot be one of its inputs.\r\n" + ABNORMAL},
        {PELIMARD, "tasum_B25.prn", "", "peak_links.dbf", 17,
         "The summary report tasum_B25.prn is PEAK_LINKS.DBF, read as the peak link file (PELIMARD.Ctl, line 5): an "
         "output of the run cannot be one of its inputs.\r\n" + ABNORMAL},
        {QUADRIX, "quadrix.ctl", "KESTRA   = 'linesum.rpt'", "KESTRA   = 'trnassign_op.prn'", 1,
         "QUADRIX: KESTRA in quadrix.ctl, line 4, names trnassign_op.prn, which is read as FILEI(2) (quadrix.ctl, line "
         "3): an output of the run cannot be one of its inputs.\r\n"},
        // A value on a line of its own: the line of its key is named.
        {QUADRIX, "quadrix.ctl", " 'trnassign_op.prn'   ! peak, then off-peak\r\n  KESTRA   = 'linesum.rpt'",
         "\r\n  'trnassign_op.prn'\r\n  KESTRA   = 'trnassign_op.prn'", 1,
         "QUADRIX: KESTRA in quadrix.ctl, line 5, names trnassign_op.prn, which is read as FILEI(2) (quadrix.ctl, line "
         "3): an output of the run cannot be one of its inputs.\r\n"},
        {QUADRIX, "quadrix.ctl", "TRNROUTE = 'nodevols.rpt'", "TRNROUTE = 'LINESUM.RPT'", 1,
         "QUADRIX: TRNROUTE in quadrix.ctl, line 5, names LINESUM.RPT, which is linesum.rpt, also written as KESTRA "
         "(quadrix.ctl, line 4): one file cannot take two outputs.\r\n"},
    };
    for (const Slip& k : slips) {
        Sandbox s;
        if (k.from.empty()) {
            fs::create_symlink(k.to, s.dir / k.file);
        } else {
            std::string text = s.file(k.file);
            const auto at = text.find(k.from);
            ASSERT_NE(at, std::string::npos) << k.from;
            s.put(k.file, text.replace(at, k.from.size(), k.to));
        }
        const auto before = inputs_of(s);
        const Result r = s.run(k.prog);
        const std::string& shown = std::string_view(k.prog.exe) == "quadrix" ? r.err : r.out;
        EXPECT_EQ(r.status, k.status) << k.prog.name << " " << k.to << "\n" << r.out << r.err;
        EXPECT_GE(shown.size(), k.message.size()) << k.prog.name << " " << k.to;
        EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), k.message.size())), k.message) << k.prog.name;
        EXPECT_TRUE(inputs_of(s) == before) << k.prog.name << " " << k.to;
        // Nothing but the fatal-error reporter's log was written.
        for (const std::string& name : s.outputs()) {
            EXPECT_TRUE(name == "fort.25" || name == k.file) << k.prog.name << " " << k.to << ": " << name;
        }
    }
}

// A second run in the working directory while a first `vexlorn AM` waits at
// the console's prompt for a file name that TRANSIT.MAS leaves out (keys
// `absent`), its files held; then the first run goes on and must end well.
// The script fails (97) where the second run changed `kept`.
Result while_vexlorn_waits(const Sandbox& s, std::initializer_list<std::string> absent, const Program& second,
                           const std::string& kept) {
    std::string mas = s.file("TRANSIT.MAS");
    for (const std::string& key : absent) {
        const auto at = mas.find("\n" + key + " ");
        mas.erase(at + 1, mas.find('\n', at + 1) - at);
    }
    s.put("TRANSIT.MAS", mas);
    const std::string bin = std::string(TT_BIN_DIR) + "/vexlorn";
    return s.run_script(second,
                        "mkfifo answer && exec 3<> answer || exit 98\n"
                        "'" + bin + "' AM < answer > first.out 2>&1 & first=$!\n"
                        "for i in $(seq 300); do grep -q 'UNIT' first.out && break; sleep 0.1; done\n"
                        "cp '" + kept + "' kept.copy\n"
                        "eval \"$RUN\"; second=$?\n"
                        "cmp -s '" + kept + "' kept.copy || exit 97\n"
                        "echo autodatam.con >&3; wait $first; first=$?\n"
                        "[ $first = 0 ] || exit 96\n"
                        "exit $second");
}

// Two runs at once in one working directory: the one that finds a file it
// writes held by the other, or a file it reads held by a writer, or a file
// it writes held by a reader, stops before it changes anything.
TEST(Inputs, TwoRunsAtOnceDoNotShareAnOutput) {
    struct Second {
        const Program& prog;
        std::string file, from, to;  // its control file's change
        std::string kept;            // the file it must leave as it was
        int status;
        std::string message;  // the end of standard output, or QUADRIX's error stream
    };
    const Second seconds[] = {
        {VEXLORN_MD, "", "", "", "vexlorn.rpt", 1,
         "*** VEXLORNRPT in TRANSIT.MAS, line 12, names vexlorn.rpt, which is being written by another run.\r\n"
         "Abnormal VEXLORN STOP\r\n"},
        {PIVANE, "TRANSIT.MAS", "FLEGOUTAM                    pvwalkam.con", "FLEGOUTAM                    stations.dat",
         "stations.dat", 17,
         "FLEGOUTAM in Transit.Mas, line 45, names stations.dat, which is being read by another run.\r\n" + ABNORMAL},
        {QUADRIX, "quadrix.ctl", "'trnassign_pk.prn'", "'vexlorn.rpt'", "vexlorn.rpt", 1,
         "QUADRIX: FILEI(1) in quadrix.ctl, line 3, names vexlorn.rpt, which is being written by another run.\r\n"},
    };
    for (const Second& k : seconds) {
        Sandbox s;
        if (!k.file.empty()) {
            std::string text = s.file(k.file);
            const auto at = text.find(k.from);
            ASSERT_NE(at, std::string::npos) << k.from;
            s.put(k.file, text.replace(at, k.from.size(), k.to));
        }
        s.put("vexlorn.rpt", "an earlier report\r\n");
        const Result r = while_vexlorn_waits(s, {"AUTOAM", "AUTODATAM"}, k.prog, k.kept);
        EXPECT_EQ(r.status, k.status) << k.prog.name << "\n" << r.out << r.err << s.file("first.out");
        const std::string& shown = std::string_view(k.prog.exe) == "quadrix" ? r.err : r.out;
        EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), k.message.size())), k.message) << k.prog.name;
        EXPECT_NE(s.file("vexlorn.rpt").find("RUNNING AM PERIOD"), std::string::npos) << k.prog.name;
        EXPECT_TRUE(s.has("AM")) << k.prog.name;  // the first run's AUTOAM, named by its argument
    }
}

// The run refused for a file that another run holds changes nothing, also
// where its outputs are older files: `vexlorn MD` next to a `vexlorn AM` that
// holds dummy.lin, both naming their report on the command line.
TEST(Inputs, ARefusedRunLeavesItsOldOutputs) {
    Sandbox s;
    std::map<std::string, std::string> old;
    for (const std::string name : {"automd.con", "autodatmd.con", "aconmd.lst", "MD"}) {
        old[name] = "an earlier run's " + name + "\r\n";
        s.put(name, old[name]);
    }
    const Result r = while_vexlorn_waits(s, {"VEXLORNRPT", "AUTODATAM"}, VEXLORN_MD, "automd.con");
    EXPECT_EQ(r.status, 1) << r.out << r.err << s.file("first.out");
    EXPECT_EQ(r.out, "*** The scratch file dummy.lin is being written by another run.\r\nAbnormal VEXLORN STOP\r\n");
    for (const auto& [name, bytes] : old) EXPECT_EQ(s.file(name), bytes) << name;
    EXPECT_NE(s.file("AM").find("RUNNING AM PERIOD"), std::string::npos);
}

}  // namespace
}  // namespace hardening
