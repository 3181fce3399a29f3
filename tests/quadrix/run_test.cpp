// Whole runs of the built program in a fresh working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "qx_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using qxtest::crlf;
using qxtest::line_row;

// Exit status of an unhandled failure on this platform.
int unhandled_exit(int failure) { return 128 + failure % 128; }

// Collects the entry names of dir as a set, so comparing two calls shows which files a run added,
// in any order.
std::set<std::string> files_in(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// The files that a finished run leaves in its working directory; the example test checks that
// exactly these are added.
const std::vector<std::string> OUTPUTS{"dummy1", "dummy2", "dummy3", "dummy4.prn", "linesum.rpt", "nodevols.rpt"};

// Builds a control file whose &FILES group names both print files and two reports. files_extra is
// placed before the "/" that closes &FILES, and parms is the body of &PARMS, its "/" included.
std::string control(const std::string& files_extra = "", const std::string& parms = "TITLE='T' /") {
    return "&FILES FILEI='pk.prn','op.prn' KESTRA='linesum.rpt' TRNROUTE='nodevols.rpt' " + files_extra +
           "/\n&PARMS " + parms + "\n";
}

// Each test works in a fresh temporary directory with a "run" subdirectory. full() gives the
// absolute path that diagnostics are expected to print.
class QuadrixRun : public ::testing::Test {
protected:
    fixtures::TempDir dir;
    void SetUp() override { fs::create_directory("run"); }
    static void put(const std::string& name, const std::string& bytes) { fixtures::spit("run/" + name, bytes); }
    static std::string get(const std::string& name) { return fixtures::slurp("run/" + name); }
    std::string full(const std::string& name) const { return dir.path() + "/run/" + name; }
};

// The argument after the control file name is ignored. The run prints nothing, each output equals
// its checked copy byte for byte, and no file besides OUTPUTS is created.
TEST_F(QuadrixRun, TheExampleModelGivesItsCheckedOutputs) {
    const std::string model = std::string(TT_SOURCE_DIR) + "/examples/model/";
    for (const char* f : {"quadrix.ctl", "trnassign_pk.prn", "trnassign_op.prn"}) put(f, fixtures::slurp(model + f));
    const auto before = files_in("run");

    const qxtest::Outcome o = qxtest::run_quadrix("quadrix.ctl ignored-second-argument");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    const std::string expected = std::string(TT_SOURCE_DIR) + "/tests/quadrix/data/example/";
    for (const auto& name : OUTPUTS) EXPECT_EQ(get(name), fixtures::slurp(expected + name)) << name;
    auto after = before;
    after.insert(OUTPUTS.begin(), OUTPUTS.end());
    EXPECT_EQ(files_in("run"), after);
}

// ---- inputs that are missing ----------------------------------------------------------

struct Missing {
    // Name of the case, also used as the test name.
    const char* what;
    const char* args;
    // The inputs that exist; the missing one is the file named in the diagnostic.
    std::vector<const char*> present;   // of quadrix.ctl, pk.prn, op.prn
    const char* channel;
    const char* file;                   // the file the diagnostic names
};

void PrintTo(const Missing& m, std::ostream* os) { *os << m.what; }

class QuadrixMissingInputs : public QuadrixRun, public ::testing::WithParamInterface<Missing> {};

// The control file gets control() and the print files stay empty. A missing input ends the run
// with failure 29 (exit 157) before any output is created, since the file set stays unchanged. The
// channels are 5 for the control file, 11 for peak and 12 for off-peak. With no argument, the name
// is empty, so full("") is the bare run directory.
TEST_P(QuadrixMissingInputs, EndTheRunAsFileNotFoundBeforeAnyOutput) {
    for (const char* f : GetParam().present) put(f, f == std::string("quadrix.ctl") ? control() : "");
    const auto before = files_in("run");
    const qxtest::Outcome o = qxtest::run_quadrix(GetParam().args);
    EXPECT_EQ(o.status, unhandled_exit(29));
    EXPECT_EQ(o.err, "run-time failure 29: file not found, channel " + std::string(GetParam().channel) + ", file " +
                         full(GetParam().file) + "\r\n");
    EXPECT_EQ(files_in("run"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, QuadrixMissingInputs,
    ::testing::Values(Missing{"control", "nothing.ctl", {"pk.prn", "op.prn"}, "5", "nothing.ctl"},
                      Missing{"no_argument", "", {"quadrix.ctl", "pk.prn", "op.prn"}, "5", ""},
                      Missing{"peak", "quadrix.ctl", {"quadrix.ctl", "op.prn"}, "11", "pk.prn"},
                      Missing{"offpeak", "quadrix.ctl", {"quadrix.ctl", "pk.prn"}, "12", "op.prn"}),
    [](const ::testing::TestParamInfo<Missing>& p) { return std::string(p.param.what); });

TEST_F(QuadrixRun, AReportNameNotGivenFailsToOpenBeforeTheScan) {
    put("quadrix.ctl", "&FILES FILEI='pk.prn','op.prn' TRNROUTE='nodevols.rpt' /\n&PARMS /\n");
    // A field that does not read: the scan never comes to it.
    put("pk.prn", crlf({"REPORT LINES  UserClass=x"}));
    put("op.prn", "");
    const qxtest::Outcome o = qxtest::run_quadrix("quadrix.ctl");
    EXPECT_EQ(o.status, unhandled_exit(29));
    EXPECT_EQ(o.err, "run-time failure 29: file not found, channel 31, file " + full("") + "\r\n");
    EXPECT_EQ(get("dummy1"), "");   // opened before it, and nothing copied
    EXPECT_EQ(files_in("run").count("nodevols.rpt"), 0u);
}

// ---- control groups that are missing -------------------------------------------------------

struct Groups {
    const char* what;
    const char* control;
    const char* message;
};

void PrintTo(const Groups& g, std::ostream* os) { *os << g.what; }

class QuadrixMissingGroups : public QuadrixRun, public ::testing::WithParamInterface<Groups> {};

// A missing or misplaced group gives status 1, one line on stderr naming the control file, and no
// new file.
TEST_P(QuadrixMissingGroups, StopWithAMessageAndWriteNothing) {
    put("quadrix.ctl", GetParam().control);
    put("pk.prn", "");
    put("op.prn", "");
    const auto before = files_in("run");
    const qxtest::Outcome o = qxtest::run_quadrix("quadrix.ctl");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "QUADRIX: control file " + full("quadrix.ctl") + GetParam().message + "\r\n");
    EXPECT_EQ(files_in("run"), before);   // no output, no "fort." file
}

// "&FILESX" is not the group &FILES, and "$PARMS ... $END" is not &PARMS.
INSTANTIATE_TEST_SUITE_P(
    Runs, QuadrixMissingGroups,
    ::testing::Values(Groups{"empty", "", " holds no group &FILES"},
                      Groups{"other_groups", "&FILESX KESTRA='a' /\n$PARMS TITLE='t' $END\n", " holds no group &FILES"},
                      Groups{"no_parms", "&FILES KESTRA='a' /\n", " holds no group &PARMS after its group &FILES"},
                      Groups{"wrong_order", "&PARMS TITLE='t' /\n&FILES KESTRA='a' /\n",
                             " holds no group &PARMS after its group &FILES"},
                      // The "&" of &PARMS ends &FILES, and &PARMS is passed over.
                      Groups{"files_not_closed", "&FILES KESTRA='a'\n\n&PARMS TITLE='t' /\n",
                             ", line 3: group &FILES is not closed by \"/\" before group &PARMS"}),
    [](const ::testing::TestParamInfo<Groups>& p) { return std::string(p.param.what); });

// An unknown name in &FILES ends the run with failure 19 (exit 147). The message names the control
// file, and no file is created.
TEST_F(QuadrixRun, AFaultInsideAGroupEndsTheRunBeforeAnyFileIsOpened) {
    put("quadrix.ctl", "&FILES FILEI='pk.prn','op.prn' BOGUS=1 /\n&PARMS /\n");
    const auto before = files_in("run");
    const qxtest::Outcome o = qxtest::run_quadrix("quadrix.ctl");
    EXPECT_EQ(o.status, unhandled_exit(19));
    EXPECT_NE(o.err.find(full("quadrix.ctl")), std::string::npos) << o.err;
    EXPECT_EQ(files_in("run"), before);
}

// A file name longer than the 100 characters kept would name another file
// (here quadrix.ctl and op.prn): the run stops before it opens any.
TEST_F(QuadrixRun, ANameLongerThanKeptStopsBeforeAnyFileIsOpened) {
    std::string dirs;
    for (int i = 0; i < 47; ++i) dirs += "./";
    const struct {
        std::string args, control, message;
    } cases[] = {
        {dirs.substr(4) + "quadrix.ctl_B", control(),
         "QUADRIX: argument 1 names a file of 103 characters: at most 100 are kept.\r\n"},
        {"quadrix.ctl", "; files\n&FILES FILEI='pk.prn', '" + dirs + "op.prn_B'\nKESTRA='linesum.rpt' /\n&PARMS /\n",
         "QUADRIX: FILEI(2) in quadrix.ctl, line 2, names a file of 102 characters: at most 100 are kept.\r\n"},
    };
    for (const auto& c : cases) {
        put("quadrix.ctl", c.control);
        put("pk.prn", "");
        put("op.prn", "");
        const auto before = files_in("run");
        const qxtest::Outcome o = qxtest::run_quadrix(c.args);
        EXPECT_EQ(o.status, 1) << c.args;
        EXPECT_EQ(o.err, c.message);
        EXPECT_EQ(files_in("run"), before);
    }
}

// ---- print files the run cannot take ----------------------------------------------------------

TEST_F(QuadrixRun, ARowBeyondATableLimitStopsBeforeAnyReportIsWritten) {
    // Four records come before the rows (clutter, title, header, hyphen line), so the 50th row is
    // record 54, one past the 49-row limit.
    std::vector<std::string> peak{"clutter", "REPORT LINES  UserClass=Total", "h Pass", "----------"};
    for (int i = 0; i < 50; ++i) peak.push_back(line_row(std::string("L").append(std::to_string(i)), 5, "1,234"));
    put("quadrix.ctl", control());
    put("pk.prn", crlf(peak));
    put("op.prn", "");
    // Every output holds old lines first, so the unchanged file set shows that nothing new was
    // created, and the checks below show which files were emptied.
    for (const auto& name : OUTPUTS) put(name, "old " + name + "\r\n");
    const auto before = files_in("run");
    const qxtest::Outcome o = qxtest::run_quadrix("quadrix.ctl");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "QUADRIX: print file " + full("pk.prn") + ", record 54: more than 49 line rows\r\n");
    EXPECT_EQ(files_in("run"), before);
    // The line-section listing holds the section as far as the scan came,
    // the 50th row included; no report line and no line of a previous run.
    std::vector<std::string> copied;
    // The clutter record before the title is not copied; each copied record is padded to 100
    // columns.
    for (std::size_t i = 1; i < peak.size(); ++i) copied.push_back(qxtest::left(peak[i], 100));
    EXPECT_EQ(get("dummy1"), crlf(copied));
    for (const char* name : {"dummy2", "dummy3", "dummy4.prn", "linesum.rpt", "nodevols.rpt"})
        EXPECT_EQ(get(name), "") << name;
}

TEST_F(QuadrixRun, AFieldThatDoesNotReadEndsTheRunNamingThePrintFile) {
    put("quadrix.ctl", control());
    put("pk.prn", "");
    put("op.prn", crlf({"REPORT LINEVOLS  UserClass=Total", "", "", "", "", "A", "", "  12x"}));
    put("dummy3", "old\r\n");
    const qxtest::Outcome o = qxtest::run_quadrix("quadrix.ctl");
    EXPECT_EQ(o.status, unhandled_exit(64));
    EXPECT_EQ(o.err, "run-time failure 64: input conversion error, channel 12, file " + full("op.prn") +
                         ", line 8, columns 1-7, field Node\r\n");
    EXPECT_EQ(get("dummy3"), "A             \r\n");   // as far as it was written
}

// ---- outputs --------------------------------------------------------------------------------

TEST_F(QuadrixRun, OutputsAreEmptiedAndAMissingTitleIsBlank) {
    // TRNXFER names x.rpt, which the run does not create, and the extra PARMS values do not stop
    // the run. A print file with no section leaves the listings and node tables empty, and the two
    // summaries begin with a title line of 60 blanks.
    put("quadrix.ctl", control("TRNXFER='x.rpt'", "PERIOD=1 USERCLASS=3 ROUTE=7 /"));
    put("pk.prn", crlf({"no section here"}));
    put("op.prn", "");
    for (const auto& name : OUTPUTS) put(name, "old lines\r\nof a previous run\r\n");
    const qxtest::Outcome o = qxtest::run_quadrix("quadrix.ctl");
    EXPECT_EQ(o.status, 0);
    for (const char* name : {"dummy1", "dummy2", "dummy3", "nodevols.rpt"}) EXPECT_EQ(get(name), "") << name;
    const std::string summary = get("linesum.rpt");
    EXPECT_EQ(summary.substr(0, 64), std::string(60, ' ') + "\r\n\r\n");
    EXPECT_EQ(get("dummy4.prn").substr(0, 62), std::string(60, ' ') + "\r\n");
    // A missing title is written as blanks, not zero bytes.
    EXPECT_EQ(summary.find('\0'), std::string::npos);
    EXPECT_EQ(files_in("run").count("x.rpt"), 0u);
}

}  // namespace
