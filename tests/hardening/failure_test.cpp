// How each program ends when its files fail it: an output that cannot be
// created, an input that ends inside a record, a disk that fills.  Every such
// run ends with the message and exit status the program defines, leaves no
// temporary file behind, and every file it wrote holds whole records.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string_view>

#include "sandbox.hpp"

namespace hardening {
namespace {

// Outputs of a normal run of each program, to compare what a failed run
// left with.
const std::map<std::string, std::string>& reference(const Program& p) {
    static std::map<std::string, std::map<std::string, std::string>> runs;
    auto& files = runs[p.name];
    if (files.empty()) {
        Sandbox s;
        EXPECT_EQ(s.run(p).status, 0) << p.name;
        for (const std::string& name : s.outputs()) files[name] = masked(s.file(name));
    }
    return files;
}

// What every failed run must leave: no temporary file, whole records in
// every output, and each output as far as it goes the one a normal run
// writes.
void expect_clean(const Sandbox& s, const Program& p) {
    EXPECT_TRUE(s.temporaries_gone()) << p.name;
    const auto& ref = reference(p);
    for (const std::string& name : s.outputs()) {
        const std::string text = masked(s.file(name));
        EXPECT_TRUE(whole_records(text)) << p.name << ": " << name << " ends inside a record";
        const auto it = ref.find(name);
        if (it == ref.end()) continue;
        EXPECT_EQ(it->second.compare(0, text.size(), text), 0) << p.name << ": " << name;
    }
}

struct Case {
    const Program& prog;
    std::string file;    // the file the case is about
    int status;
    std::string out;     // the end of standard output; empty: not checked
    std::string err;     // the whole error stream; "DIR/" stands for the working directory
};

void expect_end(const Sandbox& s, const Case& c, const Result& r) {
    EXPECT_EQ(r.status, c.status) << c.prog.name << " " << c.file << "\n" << r.out << r.err;
    EXPECT_EQ(r.err, with_dir(s, c.err)) << c.prog.name << " " << c.file;
    if (!c.out.empty()) {
        EXPECT_GE(r.out.size(), c.out.size()) << c.prog.name;
        EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), c.out.size())), c.out)
            << c.prog.name << " " << c.file;
    }
    // The fatal-error reporter's second copy, where the directory takes it.
    if (c.status == 17 && s.has("fort.25")) {
        EXPECT_EQ(s.file("fort.25"), c.out) << c.prog.name;
    }
    expect_clean(s, c.prog);
}

const std::string ABNORMAL = "Abnormal Stop!\r\n";

TEST(OutputCannotBeCreated, DirectoryOfThatName) {
    const Case cases[] = {
        {PIVANE, "pvwalkmd.con", 17, "Problem opening file: pvwalkmd.con. Abnormal Stop!\r\n", "17\r\n"},
        {PIVANE, "pcwalk2.dat", 17, "Problem opening file: pcwalk2.dat. Abnormal Stop!\r\n", "17\r\n"},
        {PELIMARD, "tasroute_B25.prn", 17, "Problem opening file: tasroute_B25.prn. Abnormal Stop!\r\n", "17\r\n"},
        {PELIMARD, "PELIMARD.out", 17, "Problem opening file: PELIMARD.out (a directory). Abnormal Stop!\r\n", "17\r\n"},
        {QUADRIX, "linesum.rpt", 158, "", "run-time failure 30: open failure, channel 31, file DIR/linesum.rpt\r\n"},
        {VEXLORN_AM, "autoam.con", 216, "",
         "run-time failure 600: access to the file denied, channel 21, file DIR/autoam.con\r\n"},
        {VEXLORN_MD, "vexlorn.rpt", 216, "",
         "run-time failure 600: access to the file denied, channel 10, file DIR/vexlorn.rpt\r\n"},
    };
    for (const Case& c : cases) {
        Sandbox s;
        fs::create_directory(s.dir / c.file);
        expect_end(s, c, s.run(c.prog));
    }
    // The period written before the failure is complete.
    Sandbox s;
    fs::create_directory(s.dir / "pvwalkmd.con");
    s.run(PIVANE);
    EXPECT_EQ(masked(s.file("pvwalkam.con")), reference(PIVANE).at("pvwalkam.con"));
}

// Root is not held back by permissions: there the working directory is made
// read-only by a read-only mount of it in a private mount namespace.
TEST(OutputCannotBeCreated, ReadOnlyWorkingDirectory) {
    const bool root = ::geteuid() == 0;
    if (root && !can_mount()) GTEST_SKIP() << "no mount namespace to make a read-only directory for root";
    const std::string script = root ? "mount --bind \"$PWD\" \"$PWD\" && mount -o remount,ro,bind \"$PWD\" && "
                                      "cd \"$PWD\" || exit 98\neval \"$RUN\""
                                    : "chmod a-w . || exit 98\neval \"$RUN\"";
    const Case cases[] = {
        {PIVANE, "pivane.out", 17,
         "Error    9: access to the file denied, channel 99, file DIR/pivane.out.\r\n" + ABNORMAL, "17\r\n"},
        {PELIMARD, "PELIMARD.out", 17,
         "Error    9: access to the file denied, channel 99, file DIR/PELIMARD.out.\r\n" + ABNORMAL, "17\r\n"},
        {QUADRIX, "dummy1", 137, "", "run-time failure 9: access to the file denied, channel 21, file DIR/dummy1\r\n"},
        {VEXLORN_AM, "vexlorn.rpt", 216, "",
         "run-time failure 600: access to the file denied, channel 10, file DIR/vexlorn.rpt\r\n"},
    };
    for (Case c : cases) {
        Sandbox s;
        c.out = with_dir(s, c.out);
        expect_end(s, c, s.run_script(c.prog, script, root));
        EXPECT_TRUE(s.outputs().empty()) << c.prog.name;
    }
}

TEST(InputEndsInsideARecord, EachProgramStopsWithItsMessage) {
    struct Cut {
        Case c;
        std::size_t (*at)(const std::string& text);
    };
    const Cut cuts[] = {
        // The last connector record loses everything from its MODE on.
        {{PIVANE, "walkam.leg", 17, "", "17\r\n"}, [](const std::string& t) { return t.rfind(" MODE="); }},
        // Half way through the third link record.
        {{PELIMARD, "peak_links.dbf", 152, "",
          "run-time failure 24: end of file during read, channel 11, file DIR/peak_links.dbf, record 3 of the 13 its "
          "header declares\r\n"},
         [](const std::string& t) {
             const auto u16 = [&](std::size_t at) { return std::size_t(std::uint8_t(t[at])) | std::size_t(std::uint8_t(t[at + 1])) << 8; };
             return u16(8) + 2 * u16(10) + u16(10) / 2;
         }},
        // Inside a quoted file name of the group FILES.
        {{QUADRIX, "quadrix.ctl", 1, "", "QUADRIX: control file DIR/quadrix.ctl holds no group &FILES\r\n"},
         [](const std::string& t) { return t.find("'trnassign_op") + 5; }},
        // Inside the data of a block of the skim matrix file.
        {{VEXLORN_AM, "rhskims.bin", 221, "",
          "run-time failure 605: bad record frame in a blocked record file, channel 11, file DIR/rhskims.bin, record 36\r\n"},
         [](const std::string& t) { return t.size() / 2; }},
    };
    for (const Cut& k : cuts) {
        Sandbox s;
        const std::string text = s.file(k.c.file);
        const std::string cut = text.substr(0, k.at(text));
        s.put(k.c.file, cut);
        Case c = k.c;
        if (std::string_view(c.prog.exe) == "pivane")
            c.out = "Line " + std::to_string(std::count(cut.begin(), cut.end(), '\n') + 1) +
                    " of walkam.leg has NT but no MODE.\r\n" + ABNORMAL;
        expect_end(s, c, s.run(c.prog));
    }
}

TEST(DiskFills, DevFullNamedAsAnOutput) {
    const Case cases[] = {
        {PIVANE, "pvwalkmd.con", 166, "", "run-time failure 38: failure while writing, channel 13, file DIR/pvwalkmd.con\r\n"},
        {PIVANE, "pivane.out", 166, "", "run-time failure 38: failure while writing, channel 99, file DIR/pivane.out\r\n"},
        {PELIMARD, "tasroute_B25.prn", 166, "",
         "run-time failure 38: failure while writing, channel 22, file DIR/tasroute_B25.prn\r\n"},
        {QUADRIX, "nodevols.rpt", 166, "", "run-time failure 38: failure while writing, channel 32, file DIR/nodevols.rpt\r\n"},
        {VEXLORN_AM, "autoam.con", 166, "", "run-time failure 38: failure while writing, channel 21, file DIR/autoam.con\r\n"},
        // Read back once written: no device may stand for it.
        {VEXLORN_MD, "dummy.lin", 1,
         "*** The scratch file dummy.lin is a device, not a regular file: the run writes it and reads it back.\r\n"
         "Abnormal VEXLORN STOP\r\n",
         ""},
    };
    for (const Case& c : cases) {
        Sandbox s;
        fs::create_symlink("/dev/full", s.dir / c.file);
        expect_end(s, c, s.run(c.prog));
    }
}

// A file size limit stands in for a disk that fills in the middle of a file:
// the system takes part of what is written and refuses the rest.  The file
// is cut back to its last whole record, and the run ends with the failure;
// the signal of the limit, where the run is started with it, is no other end.
TEST(DiskFills, PartWayThroughAFile) {
    for (const std::string signal : {"trap '' XFSZ\n", ""}) {
        for (const Program& p : ALL) {
            Sandbox s;
            const Result r = s.run_script(p, signal + "ulimit -f 16 || exit 98\neval \"$RUN\"");
            EXPECT_EQ(r.status, 166) << p.name << "\n" << r.out << r.err;
            EXPECT_EQ(r.err.rfind("run-time failure 38: failure while writing, channel ", 0), 0u) << p.name << r.err;
            expect_clean(s, p);
            bool cut = false;
            for (const std::string& name : s.outputs()) {
                const auto it = reference(p).find(name);
                cut = cut || (it != reference(p).end() && masked(s.file(name)).size() < it->second.size());
            }
            EXPECT_TRUE(cut) << p.name << ": no output reached the limit";
        }
    }
}

}  // namespace
}  // namespace hardening
