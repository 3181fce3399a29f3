// The five section scanners on small print-file fixtures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qx_fixture.hpp"

namespace {

using namespace quadrix;
using qxtest::crlf;
using qxtest::line_row;
using qxtest::node_row;

// Returns all NAMELEN characters, padding included, since names are stored with no terminator.
std::string name_of(const char (&n)[NAMELEN]) { return std::string(n, NAMELEN); }
// Cuts or pads to 100 columns, the width at which the copiers write each record.
std::string pad100(const std::string& s) { return qxtest::left(s.substr(0, 100), 100); }

using QuadrixScan = qxtest::RunFixture;

// ---- line-section copier -------------------------------------------------------

TEST_F(QuadrixScan, LineSectionsAreCopiedFromTitleToTotalWithAnEmptyLineAfter) {
    // The 40 trailing characters push the row past 100 columns, and the copy is cut there. A
    // section runs from its title to the record starting "Total" and is followed by an empty line.
    // Records outside a section are not copied.
    const std::string long_row = line_row("RED-1", 5, "1,234") + std::string(40, 'x');
    feed({"clutter before", "REPORT LINES  UserClass=1", "header Pass", long_row, "short", "Total    12",
          "clutter after", "REPORT LINES  UserClass=Total", "Total"});
    EXPECT_EQ(listing(CH_LIST_LINES),
              crlf({pad100("REPORT LINES  UserClass=1"), pad100("header Pass"), pad100(long_row), pad100("short"),
                    pad100("Total    12"), "", pad100("REPORT LINES  UserClass=Total"), pad100("Total"), ""}));
}

// Each title misses by one detail: a leading blank, one space where two are needed, lower case, no
// "=" after XFERSUM, or one space before UserClass. Nothing is listed or stored.
TEST_F(QuadrixScan, TitlesOffTheirColumnsAreNotSections) {
    const std::vector<std::string> titles{" REPORT LINES  UserClass=Total", "REPORT LINES UserClass=Total",
                                          "report lines  UserClass=Total", "REPORT  XFERSUM", " REPORT  XFERSUM=",
                                          "REPORT LINEVOLS UserClass=Total"};
    for (const auto& title : titles)
        feed({title, "header Pass", std::string(10, '-'), line_row("A", 5, "10"), "", "", "", "name", ""});
    EXPECT_EQ(listing(CH_LIST_LINES), "");
    EXPECT_EQ(listing(CH_LIST_XFER), "");
    EXPECT_EQ(listing(CH_LIST_VOLS), "");
    EXPECT_EQ(r.LINESTATS[0][0].Mode, 0);
    EXPECT_EQ(r.UCSTATS[0][0][0].Mode, 0);
}

// ---- line-table scanner ------------------------------------------------------------

TEST_F(QuadrixScan, LineRowsAreReadByTheirColumns) {
    feed(qxtest::line_section("Total", {line_row("GREEN-LRT", 7, "12,830.5", "1,015.75", "33.00", "1,118,402.6",
                                                 "5,933.1", 2, 14),
                                        line_row("RED-1", 7, "1,234", "12.40", "2,041.20", "6,312.75", "402.17")}));
    const LineRow& a = r.LINESTATS[0][0];
    EXPECT_EQ(name_of(a.Name), "GREEN-LRT     ");
    EXPECT_EQ(a.Mode, 7);
    EXPECT_EQ(a.Op, 2);
    EXPECT_EQ(a.Stp, 14);
    EXPECT_EQ(a.Distance, 1015.75f);   // a separator neither ends the field nor shifts the next
    EXPECT_EQ(a.Time, 33.0f);
    EXPECT_EQ(a.Pass, 12830.5f);
    EXPECT_EQ(a.PassDist, 1118402.6f);
    EXPECT_EQ(a.PassHr, 5933.1f);
    const LineRow& b = r.LINESTATS[0][1];
    EXPECT_EQ(b.Time, 2041.2f);
    EXPECT_EQ(b.Pass, 1234.0f);
    // The mode sums are expected as the float of a double sum, so they compare exactly.
    EXPECT_EQ(r.MODESTATS[0][6].Pass, float(double(12830.5f) + 1234.0f));
    EXPECT_EQ(r.MODESTATS[0][6].PassHr, float(double(5933.1f) + double(402.17f)));
    EXPECT_EQ(r.LINESTATS[0][2].Mode, 0);
}

// Title, header 1 and header 2 precede row A; the record "Total" ends the section, so C is not
// read.
TEST_F(QuadrixScan, WithoutAHyphenLineTheThirdRecordAfterTheTitleIsTheFirstRow) {
    feed({"REPORT LINES  UserClass=Total", "header 1", "header 2", line_row("A", 5, "1"), line_row("B", 6, "2"),
          "Total", line_row("C", 7, "3")});
    EXPECT_EQ(name_of(r.LINESTATS[0][0].Name), "A             ");
    EXPECT_EQ(name_of(r.LINESTATS[0][1].Name), "B             ");
    EXPECT_EQ(r.LINESTATS[0][2].Mode, 0);   // after "Total" the section is closed
}

TEST_F(QuadrixScan, AHyphenLineInsideASectionPassesOverItselfOnly) {
    feed({"REPORT LINES  UserClass=Total", "h", std::string(12, '-'), line_row("A", 5, "1"), "----------",
          line_row("B", 6, "2"), "Total"});
    EXPECT_EQ(r.LINESTATS[0][0].Mode, 5);
    EXPECT_EQ(r.LINESTATS[0][1].Mode, 6);
    EXPECT_EQ(r.LINESTATS[0][2].Mode, 0);
}

// The repeated title restarts the record count, so B is read after its own headers, yet it goes to
// the next row index, 1, not back to 0.
TEST_F(QuadrixScan, ATitleAgainInsideASectionRestartsTheCounterAndRowsFollowOn) {
    feed({"REPORT LINES  UserClass=Total", "h", "----------", line_row("A", 5, "1"),
          "REPORT LINES  UserClass=Total", "h", "h", "----------", line_row("B", 6, "2"), "Total"});
    EXPECT_EQ(r.LINESTATS[0][0].Mode, 5);
    EXPECT_EQ(r.LINESTATS[0][1].Mode, 6);
    EXPECT_EQ(r.LINESTATS[0][2].Mode, 0);
}

// A section of user class 1 fills UCSTATS for class 1, not the line table.
TEST_F(QuadrixScan, UserClassSectionsDoNotFillTheLineTable) {
    feed(qxtest::line_section("1", {line_row("A", 5, "1")}));
    EXPECT_EQ(r.LINESTATS[0][0].Mode, 0);
    EXPECT_EQ(r.UCSTATS[0][0][0].Mode, 5);
}

// A section that the peak file leaves open, and an off-peak record that it
// would have taken in.
struct Spill {
    const char* what;
    std::vector<std::string> peak;
    std::string offpeak;
};

void PrintTo(const Spill& s, std::ostream* os) { *os << s.what; }

// After the peak file leaves a section open, next_file() starts the off-peak file. No off-peak
// table gets an entry and no listing shows the record; the first 14 characters are the record's
// name part.
class QuadrixSpills : public qxtest::RunFixture, public ::testing::WithParamInterface<Spill> {};

TEST_P(QuadrixSpills, ASectionLeftOpenByThePeakFileDoesNotReachIntoTheOffPeakScan) {
    feed(GetParam().peak);
    next_file();
    feed({GetParam().offpeak});
    EXPECT_EQ(r.LINESTATS[1][0].Mode, 0);
    EXPECT_EQ(r.MODESTATS[1][8].Pass, 0.0f);
    for (int u = 0; u < MAXUC; ++u) EXPECT_EQ(r.UCSTATS[1][u][0].Mode, 0);
    EXPECT_EQ(r.NODEVOLS[0].row[1][0].Node, 0);
    for (int ch : {CH_LIST_LINES, CH_LIST_XFER, CH_LIST_VOLS})
        EXPECT_EQ(listing(ch).find(GetParam().offpeak.substr(0, 14)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, QuadrixSpills,
    ::testing::Values(
        Spill{"lines", {"REPORT LINES  UserClass=Total", "h", "----------", line_row("A", 5, "1")},
              line_row("OFFPEAK-ROW", 9, "99")},
        Spill{"classes", {"REPORT LINES  UserClass=2", "h Pass", "----------", line_row("A", 5, "1")},
              line_row("OFFPEAK-ROW", 9, "99")},
        Spill{"transfers", {"REPORT  XFERSUM=UserClass=Total"}, "OFFPEAK-RECORD"},
        Spill{"volumes", {"REPORT LINEVOLS  UserClass=Total", "", "", "", "", "BLOCK", "", node_row("11", "1", "2", "3")},
              node_row("12", "1.00", "2.00", "3.00")}),
    [](const ::testing::TestParamInfo<Spill>& p) { return std::string(p.param.what); });

// Off-peak rows go by their position in the off-peak file, not by name: B (20) takes row 1
// although peak row 1 is A. Mode sums go by mode: mode 6 gets 20 and mode 7 gets 30.
TEST_F(QuadrixScan, PeakAndOffPeakRowsArePairedByPosition) {
    feed(qxtest::line_section("Total", {line_row("A", 5, "1"), line_row("B", 6, "2")}));
    next_file();
    feed(qxtest::line_section("Total", {line_row("B", 6, "20"), line_row("A", 5, "10"), line_row("C", 7, "30")}));
    EXPECT_EQ(r.LINESTATS[1][0].Pass, 20.0f);
    EXPECT_EQ(r.LINESTATS[1][2].Pass, 30.0f);
    EXPECT_EQ(r.MODESTATS[1][5].Pass, 20.0f);
    EXPECT_EQ(r.MODESTATS[1][6].Pass, 30.0f);
}

// ---- user-class scanner --------------------------------------------------------------

TEST_F(QuadrixScan, UserClassRowsGoToTheirClass) {
    // Each class counts its own rows: class 1 fills rows 1 and 2, class 3 its row 1, and class 2
    // stays empty.
    feed(qxtest::line_section("1", {line_row("A", 5, "1,204.5"), line_row("B", 6, "12")}));
    feed(qxtest::line_section("3", {line_row("A", 5, "7")}));
    feed(qxtest::line_section("Total", {line_row("A", 5, "99")}));
    EXPECT_EQ(r.UCSTATS[0][0][0].Mode, 5);
    EXPECT_EQ(r.UCSTATS[0][0][0].Pass, 1204.5f);
    EXPECT_EQ(r.UCSTATS[0][0][1].Mode, 6);
    EXPECT_EQ(r.UCSTATS[0][2][0].Pass, 7.0f);
    EXPECT_EQ(r.UCSTATS[0][1][0].Mode, 0);
    EXPECT_EQ(r.UCSTATS[0][0][2].Mode, 0);   // the total section is not a class
}

// The header after this title lacks "Pass", so no class row is stored, while the line-section
// copier still lists the section.
TEST_F(QuadrixScan, AUserClassSectionWithoutPassAfterItsTitleIsNotRead) {
    feed({"REPORT LINES  UserClass=2", "Name   Mode   Riders", "----------", line_row("A", 5, "1"), "Total"});
    EXPECT_EQ(r.UCSTATS[0][1][0].Mode, 0);
    EXPECT_NE(listing(CH_LIST_LINES), "");   // the copier still copies it
}

TEST_F(QuadrixScan, TheUserClassIsTheWholeNumberAfterTheEqualsSign) {
    // The whole number 10 is read, not just its first digit, and the stop is reported at the title
    // record with status 1.
    const std::string err = feed_until_stop({"REPORT LINES  UserClass=10", "h Pass", "----------", line_row("A", 5, "1")}, 1);
    EXPECT_NE(err.find("record 1: user class 10 outside 1 to 3"), std::string::npos) << err;
}

TEST_F(QuadrixScan, AUserClassThatIsNotANumberIsAConversionFailure) {
    feed_until_stop({"REPORT LINES  UserClass=x"}, rec::unhandled_status(rec::failure::conversion));
}

// ---- transfer copier -------------------------------------------------------------

TEST_F(QuadrixScan, TransferSectionsAreCopiedAndNameRecordsGiveEmptyLines) {
    // A record starting "OPERATOR names:" or "MODE names:" at column 1 gives an empty line, inside
    // a section or outside one. After the "MODE names:" record, "   after" is no longer copied,
    // and a name record indented by one column gives nothing.
    feed({"OPERATOR names: before", "REPORT  XFERSUM=UserClass=Total", "   5   12", "MODE names: 5=Bus",
          "   after", "OPERATOR names: 1=City", " MODE names: not at column 1"});
    EXPECT_EQ(listing(CH_LIST_XFER),
              crlf({"", pad100("REPORT  XFERSUM=UserClass=Total"), pad100("   5   12"), "", ""}));
}

// ---- line-volume scanner -------------------------------------------------------------

TEST_F(QuadrixScan, LineBlocksAreReadAndListed) {
    // The block name is cut to 14 columns and commas in figures are skipped ("1,102" reads as
    // 1102). The listing shows the node in seven columns and each figure as F12.2.
    feed(qxtest::volume_section({{"RED-1           (line)",
                                  {node_row("1101", "512.00", "0.00", "512.00"),
                                   node_row("1,102", "1,388.50", "47.25", "1,853.25")}},
                                 {"BLUE", {node_row("2201", "1,204,000.5", "0", "-1.5")}}}));
    const LineBlock& a = r.NODEVOLS[0];
    EXPECT_EQ(name_of(a.Name), "RED-1         ");
    EXPECT_EQ(a.row[0][1].Node, 1102);
    EXPECT_EQ(a.row[0][1].On, 1388.5f);
    EXPECT_EQ(a.row[0][1].Off, 47.25f);
    EXPECT_EQ(a.row[0][1].Vol, 1853.25f);
    EXPECT_EQ(a.row[0][2].Node, 0);   // the closing row takes no row
    EXPECT_EQ(a.row[0][2].On, 0.0f);
    EXPECT_EQ(r.NODEVOLS[1].row[0][0].On, 1204000.5f);
    EXPECT_EQ(listing(CH_LIST_VOLS), crlf({"RED-1         ", "   1101      512.00        0.00      512.00",
                                           "   1102     1388.50       47.25     1853.25", "BLUE          ",
                                           "   2201  1204000.50        0.00       -1.50"}));
}

TEST_F(QuadrixScan, TheClosingRowAddsNothingEvenWhenItCarriesFigures) {
    // The node-0 row closes block A without storing its figures. The next record "B" names block
    // 2, whose first row is node 8.
    feed({"REPORT LINEVOLS  UserClass=Total", "", "", "", "", "A", "", node_row("7", "1", "2", "3"),
          node_row("0", "55", "66", "77"), "B", "", node_row("8", "4", "5", "6"), ""});
    EXPECT_EQ(r.NODEVOLS[0].row[0][1].On, 0.0f);
    EXPECT_EQ(r.NODEVOLS[0].row[0][1].Vol, 0.0f);
    EXPECT_EQ(r.NODEVOLS[1].row[0][0].Node, 8);
}

TEST_F(QuadrixScan, APageHeaderAtColumn46EndsTheSectionForGood) {
    const std::string page46 = std::string(45, ' ') + "Page 3";
    const std::string page45 = std::string(44, ' ') + "Page 3";
    // The page header at column 46 ends the section, so node 3 and block B are never read, and
    // block 2, named after it, has no rows.
    feed({"REPORT LINEVOLS  UserClass=Total", "", "", "", "", "A", "", node_row("1", "1", "1", "1"), page45,
          node_row("2", "1", "1", "1"), page46, node_row("3", "1", "1", "1"), "", "B", "",
          node_row("4", "1", "1", "1")});
    // The page header at column 45 is read as a node row of node 0, which
    // closes block A; the next record names a block.
    EXPECT_EQ(r.NODEVOLS[0].row[0][0].Node, 1);
    EXPECT_EQ(r.NODEVOLS[0].row[0][1].Node, 0);
    EXPECT_EQ(name_of(r.NODEVOLS[1].Name), qxtest::left(node_row("2", "1", "1", "1").substr(0, 14), 14));
    EXPECT_EQ(r.NODEVOLS[2].row[0][0].Node, 0);
    EXPECT_EQ(r.NODEVOLS[1].row[0][0].Node, 0);
}

TEST_F(QuadrixScan, ALineSectionTitleEndsTheLineVolumeSection) {
    feed({"REPORT LINEVOLS  UserClass=Total", "", "", "", "", "A", "", node_row("1", "1", "1", "1"),
          "REPORT LINES  UserClass=1", node_row("2", "1", "1", "1")});
    EXPECT_EQ(r.NODEVOLS[0].row[0][1].Node, 0);
}

// Only a "ReturnCode" at column 18 (17 spaces) counts. Each gives an empty line and a period-end
// line in the volume listing, with the period number of the file being read. It also ends an open
// volume section, so node 2 is not stored.
TEST_F(QuadrixScan, ReturnCodeRecordsEndAPeriodInTheListing) {
    feed({std::string(17, ' ') + "ReturnCode = 0", std::string(16, ' ') + "ReturnCode = 0",
          "REPORT LINEVOLS  UserClass=Total", "", "", "", "", "A", "", node_row("1", "1.00", "1.00", "1.00"),
          "PUBTRANS         ReturnCode = 2", node_row("2", "1", "1", "1")});
    next_file();
    feed({"PUBTRANS         ReturnCode = 0"});
    EXPECT_EQ(listing(CH_LIST_VOLS), crlf({"", "END OF PEIORD 1", "A             ",
                                           "      1        1.00        1.00        1.00", "", "END OF PEIORD 1",
                                           "", "END OF PEIORD 2"}));
    EXPECT_EQ(r.NODEVOLS[0].row[0][1].Node, 0);
}

// A second title continues the block count, so B is block 2, not a new block 1.
TEST_F(QuadrixScan, ASecondTitleNumbersItsBlocksOn) {
    feed(qxtest::volume_section({{"A", {node_row("1", "1", "1", "1")}}}));
    feed(qxtest::volume_section({{"B", {node_row("2", "1", "1", "1")}}}));
    EXPECT_EQ(name_of(r.NODEVOLS[1].Name), "B             ");
    EXPECT_EQ(r.NODEVOLS[1].row[0][0].Node, 2);
}

// Off-peak blocks are numbered by position in their own file, so OFF-A renames block 1. OFF-B
// reaches block 2, which the peak file left empty, gives it its name, and fills only its off-peak
// rows.
TEST_F(QuadrixScan, ABlockNumberThatTheOffPeakFileReachesTakesItsName) {
    feed(qxtest::volume_section({{"PEAK-A", {node_row("1", "1", "1", "1")}}}));
    next_file();
    feed(qxtest::volume_section({{"OFF-A", {node_row("5", "1", "1", "1")}}, {"OFF-B", {node_row("6", "1", "1", "1")}}}));
    EXPECT_EQ(name_of(r.NODEVOLS[0].Name), "OFF-A         ");
    EXPECT_EQ(name_of(r.NODEVOLS[1].Name), "OFF-B         ");
    EXPECT_EQ(r.NODEVOLS[1].row[0][0].Node, 0);
    EXPECT_EQ(r.NODEVOLS[1].row[1][0].Node, 6);
}

// ---- table limits ---------------------------------------------------------------------

struct Limit {
    const char* what;
    std::vector<std::string> records;
    const char* message;
};

// Appends n copies of row to head and returns the result.
std::vector<std::string> many(std::vector<std::string> head, const std::string& row, int n) {
    for (int i = 0; i < n; ++i) head.push_back(row);
    return head;
}

void PrintTo(const Limit& l, std::ostream* os) { *os << l.what; }

// A line-volume section of n blocks of one node row each.
std::vector<std::string> blocks(int n) {
    std::vector<std::string> s{"REPORT LINEVOLS  UserClass=Total", "", "", "", ""};
    for (int i = 0; i < n; ++i) s.insert(s.end(), {"NAME", "", node_row("9", "1", "1", "1"), ""});
    return s;
}

class QuadrixLimits : public qxtest::RunFixture, public ::testing::WithParamInterface<Limit> {};

// The fixture names no print file, so the message has an empty name before the comma; status 1
// means a stop with a message, not a run-time failure.
TEST_P(QuadrixLimits, StopWithOneMessageNamingTheRecord) {
    const std::string err = feed_until_stop(GetParam().records, 1);
    EXPECT_EQ(err, std::string("QUADRIX: print file , ") + GetParam().message + "\r\n");
}

// Title, a header holding "Pass" and a hyphen line, so the first row is record 4 and the 50th is
// record 53.
const std::vector<std::string> LINES{"REPORT LINES  UserClass=Total", "h Pass", "----------"};
const std::vector<std::string> CLASS2{"REPORT LINES  UserClass=2", "h Pass", "----------"};
// Title and four records before the first block name, the same head that blocks() uses.
const std::vector<std::string> VOLS{"REPORT LINEVOLS  UserClass=Total", "", "", "", ""};

INSTANTIATE_TEST_SUITE_P(
    Tables, QuadrixLimits,
    ::testing::Values(
        Limit{"lines", many(LINES, line_row("A", 5, "1"), 50), "record 53: more than 49 line rows"},
        Limit{"mode0", many(LINES, "", 1), "record 4: mode 0 outside 1 to 200"},
        Limit{"mode201", many(LINES, line_row("A", 201, "1"), 1), "record 4: mode 201 outside 1 to 200"},
        Limit{"class_rows", many(CLASS2, line_row("A", 5, "1"), 50), "record 53: more than 49 rows of user class 2"},
        Limit{"class0", many({"REPORT LINES  UserClass= ", "h Pass", "----------"}, line_row("A", 5, "1"), 1),
              "record 1: user class 0 outside 1 to 3"},
        Limit{"class4", many({"REPORT LINES  UserClass=4", "h Pass", "----------"}, line_row("A", 5, "1"), 1),
              "record 1: user class 4 outside 1 to 3"},
        Limit{"blocks", blocks(51), "record 206: more than 50 line blocks"},
        Limit{"nodes", many(many(VOLS, "A", 1), node_row("9", "1", "1", "1"), 402),
              "record 408: more than 400 node rows in line block 1"}),
    [](const ::testing::TestParamInfo<Limit>& p) { return std::string(p.param.what); });

}  // namespace
