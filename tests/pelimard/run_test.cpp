// Whole runs of the built executable in a fresh working directory.
#include "pelimard/support.hpp"

namespace {

using pltest::fs::path;
using pltest::lines_of;
using pltest::mask_stamps;
using pltest::run_program;
using pltest::slurp;
using pltest::spit;

class PelimardRun : public pltest::WorkDir {};

const path DATA = path(TT_SOURCE_DIR) / "tests" / "pelimard" / "data";

// The example model: every output byte as checked by hand, the stamps aside.
TEST_F(PelimardRun, ExampleModel) {
    for (const auto& f : pltest::fs::directory_iterator(path(TT_SOURCE_DIR) / "examples" / "model")) {
        pltest::fs::copy(f.path(), f.path().filename());
    }
    const pltest::Result r = run_program();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(mask_stamps(r.out), slurp(DATA / "example" / "stdout.txt"));
    for (const char* name : {"PELIMARD.out", "tasum_B25.prn", "tasroute_B25.prn"}) {
        EXPECT_EQ(mask_stamps(slurp(name)), slurp(DATA / "example" / name)) << name;
    }
    EXPECT_FALSE(pltest::fs::exists("fort.25"));
}

TEST_F(PelimardRun, AnyArgumentIsRefused) {
    const pltest::Result r = run_program({"x"});
    EXPECT_EQ(r.status, 17);
    EXPECT_EQ(r.out, "Usage: PELIMARD\r\n\r\nIncorrect number of command-line arguments. Abnormal Stop!\r\n");
    EXPECT_EQ(r.err, "17\r\n");
    EXPECT_FALSE(pltest::fs::exists("PELIMARD.out"));
    EXPECT_EQ(slurp("fort.25"), "Incorrect number of command-line arguments. Abnormal Stop!\r\n");
}

TEST_F(PelimardRun, MissingControlFile) {
    const pltest::Result r = run_program();
    EXPECT_EQ(r.status, 17);
    EXPECT_EQ(lines_of(r.out).back(), "File: PELIMARD.Ctl does not exist. Abnormal Stop!");
    EXPECT_EQ(lines_of(slurp("PELIMARD.out")).size(), 4u);  // the banner alone
}

// Without link files both reports hold their heads and zero totals; without
// an A line their names keep "ayy".  The control file's name may be in any
// letter case.
TEST_F(PelimardRun, NoLinkFilesAndNoALine) {
    spit("pelimard.ctl", "; nothing but comments\n\n A    07b (column 1 blank: ignored)\nX    other.dbf\n");
    const pltest::Result r = run_program();
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> log = lines_of(slurp("PELIMARD.out"));
    EXPECT_EQ(log[7], "  Parameters from control file:");
    EXPECT_EQ(log[8], "");
    EXPECT_EQ(log[9], "");
    const std::vector<std::string> sum = lines_of(slurp("tasum_ayy.prn"));
    ASSERT_EQ(sum.size(), 25u);
    EXPECT_EQ(sum[15].substr(0, 40), "           All Modes                0.00");
    EXPECT_EQ(sum[24].substr(0, 40), "       All Operators                0.00");
    const std::vector<std::string> route = lines_of(slurp("tasroute_ayy.prn"));
    ASSERT_EQ(route.size(), 4u);
    EXPECT_EQ(route[0], "Transit Assignment Route-Level Report");
}

// Control letters in either case; the last A line counts; names are taken
// from column 6 of the upper-cased line.
TEST_F(PelimardRun, ControlLines) {
    dbf::link_table({}).write("LINKS.DBF");
    spit("PELIMARD.Ctl",
         "a    07b\r\n"
         "p    links.dbf\r\n"
         "o      links.dbf\r\n"
         "A    08c\r\n");
    const pltest::Result r = run_program();
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> log = lines_of(slurp("PELIMARD.out"));
    const std::vector<std::string> expected = {
        "", "  Alt-specific extension:  B07", "", "    1  1 LINKS.DBF", "    2  2 LINKS.DBF  ", "",
        "  Alt-specific extension:  C08", ""};
    EXPECT_EQ(std::vector<std::string>(log.begin() + 8, log.begin() + 16), expected);
    EXPECT_EQ(log[16], "");
    EXPECT_EQ(log[17], "  File  1: LINKS.DBF");
    EXPECT_TRUE(pltest::fs::exists("tasum_C08.prn"));
    EXPECT_TRUE(pltest::fs::exists("tasroute_C08.prn"));
}

TEST_F(PelimardRun, NameFromColumnSix) {
    spit("PELIMARD.Ctl", "p  x.dbf\r\n");
    const pltest::Result r = run_program();
    EXPECT_EQ(r.status, 17);
    EXPECT_EQ(lines_of(r.out).back(), "File: DBF does not exist. Abnormal Stop!");
}

// A limit passed ends the run before any report is opened.
TEST_F(PelimardRun, LimitEndsTheRunBeforeTheReports) {
    dbf::Link l;
    l.a = 1;
    l.b = 2;
    l.mode = 22;
    l.oper = 3;
    l.name = "R";
    l.seq = 501;
    dbf::link_table({l}).write("PEAK.DBF");
    spit("PELIMARD.Ctl", "A    25b\r\nP    peak.dbf\r\n");
    const pltest::Result r = run_program();
    EXPECT_EQ(r.status, 17);
    const std::vector<std::string> out = lines_of(r.out);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[out.size() - 2], "LINKSEQ 501 outside 1 to 500 in PEAK.DBF, record 1");
    EXPECT_EQ(out.back(), "Abnormal Stop!");
    EXPECT_EQ(lines_of(slurp("PELIMARD.out")).back(), " Error! LINKSEQ 501 outside 1 to 500 in PEAK.DBF, record 1");
    EXPECT_FALSE(pltest::fs::exists("tasum_B25.prn"));
    EXPECT_FALSE(pltest::fs::exists("tasroute_B25.prn"));
}

TEST_F(PelimardRun, MoreThanFiftyLinkFiles) {
    std::string ctl;
    for (int k = 1; k <= 51; ++k) ctl += "P    f" + std::to_string(k) + ".dbf\r\n";
    spit("PELIMARD.Ctl", ctl);
    const pltest::Result r = run_program();
    EXPECT_EQ(r.status, 17);
    EXPECT_EQ(slurp("fort.25"), "More than 50 link files in PELIMARD.Ctl, line 51: file 51 is F51.DBF\r\nAbnormal Stop!\r\n");
}

// A link file's name is kept to 100 characters: one of 100 opens, a longer
// one stops the run, for its first 100 characters name another file.
TEST_F(PelimardRun, LinkFileNameLongerThanKept) {
    dbf::link_table({}).write("LINKS1.DBF");
    std::string dirs;
    for (int i = 0; i < 45; ++i) dirs += "./";
    spit("PELIMARD.Ctl", "P    " + dirs + "links1.dbf\r\n");
    EXPECT_EQ(run_program().status, 0);
    spit("PELIMARD.Ctl", "; comment\r\nO    " + dirs + "links1.dbf_B\r\n");
    const pltest::Result r = run_program();
    EXPECT_EQ(r.status, 17);
    EXPECT_EQ(slurp("fort.25"),
              "The O line in PELIMARD.Ctl, line 2, names a file of 102 characters: at most 100 are kept.\r\n"
              "Abnormal Stop!\r\n");
}

}  // namespace
