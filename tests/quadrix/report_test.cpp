// The reports: which rows are printed, the daily figures, the totals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qx_fixture.hpp"
#include "record/channel.hpp"

namespace {

using namespace quadrix;
using qxtest::crlf;
using qxtest::right;

// Channel number that report() opens for the report file, hands to the writer and closes again.
constexpr int OUT = 60;

// A field of F10.2 as the report shows it.
std::string f10(const std::string& s) { return right(s, 10); }
// Gives n right-justified "0.00" fields of ten columns each, the form an empty column group takes;
// zeros(3) is 30 characters.
std::string zeros(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += f10("0.00");
    return s;
}

// The 42 leading spaces put the period banners above the Pass columns of LINE_HEAD, which starts
// with the 42 columns from Name to Time.
const std::string LINE_BANNER =
    std::string(42, ' ') + "--------Peak Period----------|-------Off-peak Period--------|-----------Daily--------------";
const std::string LINE_HEAD =
    "Name          Mode Op Stp Distance   Time      Pass  PassDist    PassHr|      Pass  PassDist    PassHr|      Pass"
    "  PassDist    PassHr";
const std::string LINE_RULE =
    "-----------------------------------------------------------------------|------------------------------|"
    "------------------------------";
const std::string MODE_BANNER =
    std::string(9, ' ') + "--------Peak Period---------|--------Off-peak Period-------|------------Daily-------------";
const std::string MODE_HEAD =
    " Mode        Pass  PassDist    PassHr|     Pass   PassDist    PassHr|     Pass   PassDist    PassHr";
const std::string MODE_RULE = "-------------------------------------|------------------------------|------------------------------";
const std::string CLASS_HEAD =
    "Name          Mode Op Stp Distance   Time      UC=1    UC=2       UC=3 |      UC=1    UC=2       UC=3 |      UC=1"
    "    UC=2       UC=3 ";
const std::string NODE_HEAD =
    " Node     PK ON    PK OFF    PK VOL     OP ON    OP OFF    OP VOL    TOT ON   TOT OFF   TOT VOL";
// NO_TITLE is the 60-column first line that a report shows when no title is set; the empty-tables
// test shows a set title left-justified in the same 60 columns.
const std::string NODE_RULE(107, '-');
const std::string NO_TITLE(60, ' ');

// Fixture whose helpers write straight into the run tables r, turning 1-based period, row, mode
// and block numbers into 0-based indices; period 1 is peak, 2 off-peak, and index 2 holds the
// daily entries that the writers form.
class QuadrixReports : public qxtest::RunFixture {
protected:
    // Writes one report to a fresh file and returns its bytes.
    template <class Write> std::string report(Write write) {
        // Start::Empty makes each call begin from an empty file, so a second report() in the same
        // test holds only its own writer's lines.
        rec::open(OUT, "report", rec::Way::OpenOrCreate, rec::Form::Text, rec::Ask::Nothing, rec::Start::Empty);
        write(r, OUT);
        rec::close(OUT);
        return fixtures::slurp("report");
    }
    // The name is padded to NAMELEN and copied with no terminator; the defaults op 1 and stops 10
    // give the "1  10" columns of the expected rows.
    void line(int p, int k, const char* name, int mode, float dist, float time, float pass, float pass_dist,
              float pass_hr, int op = 1, int stops = 10) {
        LineRow& row = r.LINESTATS[p - 1][k - 1];
        std::memcpy(row.Name, qxtest::left(name, NAMELEN).data(), NAMELEN);
        row.Mode = mode;
        row.Op = op;
        row.Stp = stops;
        row.Distance = dist;
        row.Time = time;
        row.Pass = pass;
        row.PassDist = pass_dist;
        row.PassHr = pass_hr;
    }
    // Stores the three sums of mode m for period p in one assignment.
    void mode(int p, int m, float pass, float pass_dist, float pass_hr) {
        r.MODESTATS[p - 1][m - 1] = ModeSums{pass, pass_dist, pass_hr};
    }
    // Node row n of line block b in period p, as number, on, off and volume.
    void node(int p, int b, int n, int number, float on, float off, float vol) {
        r.NODEVOLS[b - 1].row[p - 1][n - 1] = NodeRow{number, on, off, vol};
    }
};

// Only peak rows with a nonzero mode are printed (A and B), yet the peak and off-peak totals count
// every row: the peak Pass is 100+5+10=115. The daily total adds only the printed rows' daily
// entries: 140+10=150, not 115+50. B's time of 12345 overflows F7.2 and prints as asterisks. In
// the mode table, modes 5, 7 and 8 are printed, where one period has Pass above zero. Modes 9 and
// 10 are not printed, yet their figures are counted in the period totals (101.5 includes the -1).
// The daily total again adds printed modes only: 140+2.5+96=238.5.
TEST_F(QuadrixReports, LineSummaryPrintsPeakRowsAndTotalsWholeTables) {
    line(1, 1, "A", 5, 12.5f, 30.25f, 100.0f, 1000.5f, 50.25f);
    line(2, 1, "A-OFF", 5, 1.0f, 2.0f, 40.0f, 400.25f, 20.0f);
    line(1, 2, "NOT-PRINTED", 0, 1.0f, 1.0f, 5.0f, 50.0f, 2.5f);   // mode 0: counted in the peak sums only
    line(2, 2, "X", 5, 1.0f, 1.0f, 7.0f, 70.0f, 3.5f);
    line(1, 3, "B", 6, 1.5f, 12345.0f, 10.0f, 20.0f, 1.0f, 2, 3);  // a time too wide for F7.2
    line(2, 4, "OFF-ONLY", 8, 1.0f, 1.0f, 3.0f, 30.0f, 1.5f);      // a row the peak file does not have
    mode(1, 5, 100.0f, 1000.5f, 50.25f);
    mode(2, 5, 40.0f, 400.25f, 20.0f);
    mode(1, 7, 2.5f, 0.0f, 0.0f);
    mode(2, 8, 96.0f, 201.6f, 22.4f);     // off-peak only: printed
    mode(1, 9, 0.0f, 5.0f, 0.0f);         // no passengers: not printed, yet counted
    mode(2, 9, 0.0f, 0.0f, 1.0f);
    mode(1, 10, -1.0f, 0.0f, 0.0f);

    const std::string got = report(write_line_summary);
    EXPECT_EQ(got, crlf({NO_TITLE, "", LINE_BANNER, LINE_HEAD, LINE_RULE,
                         "A                5  1  10    12.50  30.25" + f10("100.00") + f10("1000.50") + f10("50.25") +
                             "|" + f10("40.00") + f10("400.25") + f10("20.00") + "|" + f10("140.00") +
                             f10("1400.75") + f10("70.25"),
                         "B                6  2   3     1.50*******" + f10("10.00") + f10("20.00") + f10("1.00") +
                             "|" + zeros(3) + "|" + f10("10.00") + f10("20.00") + f10("1.00"),
                         LINE_RULE,
                         "  TOTAL" + std::string(34, ' ') + f10("115.00") + f10("1070.50") + f10("53.75") + "|" +
                             f10("50.00") + f10("500.25") + f10("25.00") + "|" + f10("150.00") + f10("1420.75") +
                             f10("71.25"),
                         "", "", "", "SUMMARY BY MODE", "", MODE_BANNER, MODE_HEAD, MODE_RULE,
                         "    5  " + f10("100.00") + f10("1000.50") + f10("50.25") + "|" + f10("40.00") +
                             f10("400.25") + f10("20.00") + "|" + f10("140.00") + f10("1400.75") + f10("70.25"),
                         "    7  " + f10("2.50") + zeros(2) + "|" + zeros(3) + "|" + f10("2.50") + zeros(2),
                         "    8  " + zeros(3) + "|" + f10("96.00") + f10("201.60") + f10("22.40") + "|" +
                             f10("96.00") + f10("201.60") + f10("22.40"),
                         MODE_RULE,
                         "TOTAL  " + f10("101.50") + f10("1005.50") + f10("50.25") + "|" + f10("136.00") +
                             f10("601.85") + f10("43.40") + "|" + f10("238.50") + f10("1602.35") + f10("92.65")}));
    // Daily entries are formed for printed rows only.
    EXPECT_EQ(r.LINESTATS[2][0].Pass, 140.0f);
    // Peak row 2 (mode 0) and mode 9 were not printed, so they get no daily entry; mode 9's peak
    // PassDist of 5 does not reach index 2.
    EXPECT_EQ(r.LINESTATS[2][1].Pass, 0.0f);
    EXPECT_EQ(r.MODESTATS[2][8].PassDist, 0.0f);
}

// With empty tables, the line summary keeps its headers, two rules and zero totals. The class
// summary has no total line, and the node tables write nothing at all.
TEST_F(QuadrixReports, EmptyTablesGiveTheFixedLinesAndZeroTotals) {
    // TITLE is filled to TITLELEN with no terminator and shows as the first line, left-justified
    // in 60 columns.
    std::memcpy(r.set.TITLE, qxtest::left("Base year", TITLELEN).data(), TITLELEN);
    EXPECT_EQ(report(write_line_summary),
              crlf({qxtest::left("Base year", 60), "", LINE_BANNER, LINE_HEAD, LINE_RULE, LINE_RULE,
                    "  TOTAL" + std::string(34, ' ') + zeros(3) + "|" + zeros(3) + "|" + zeros(3), "", "", "",
                    "SUMMARY BY MODE", "", MODE_BANNER, MODE_HEAD, MODE_RULE, MODE_RULE,
                    "TOTAL  " + zeros(3) + "|" + zeros(3) + "|" + zeros(3)}));
    EXPECT_EQ(report(write_class_summary),
              crlf({qxtest::left("Base year", 60), "", LINE_BANNER, CLASS_HEAD, LINE_RULE, LINE_RULE}));
    EXPECT_EQ(report(write_node_tables), "");
}

// UCSTATS is indexed [period][class][row]. A row is printed when class 1 has an entry there, and
// it takes the name and line columns from LINESTATS at the same row. The daily columns add the two
// periods: 60+24=84.
TEST_F(QuadrixReports, ClassSummaryPrintsRowsOfClassOneAndTakesTheLineColumnsOfItsRow) {
    line(1, 1, "A", 5, 12.5f, 30.25f, 100.0f, 1000.5f, 50.25f);
    const float peak[3] = {60.0f, 30.0f, 10.0f};
    const float off[3] = {24.0f, 12.0f, 4.0f};
    for (int u = 0; u < 3; ++u) {
        r.UCSTATS[0][u][0] = UcRow{5, peak[u]};
        r.UCSTATS[1][u][0] = UcRow{5, off[u]};
    }
    // Row 2 has only class 2 filled, so it is left out.
    r.UCSTATS[0][1][1] = UcRow{6, 8.0f};    // class 2 alone: not printed
    // Row 4 has a class 1 entry but no line row, so it prints a blank name and zero line columns.
    r.UCSTATS[0][0][3] = UcRow{7, 1.5f};    // its line row is empty
    EXPECT_EQ(report(write_class_summary),
              crlf({NO_TITLE, "", LINE_BANNER, CLASS_HEAD, LINE_RULE,
                    "A                5  1  10    12.50  30.25" + f10("60.00") + f10("30.00") + f10("10.00") + "|" +
                        f10("24.00") + f10("12.00") + f10("4.00") + "|" + f10("84.00") + f10("42.00") +
                        f10("14.00"),
                    std::string(14, ' ') + "   0  0   0     0.00   0.00" + f10("1.50") + zeros(2) + "|" + zeros(3) +
                        "|" + f10("1.50") + zeros(2),
                    LINE_RULE}));
    // The unprinted row gets no daily entry.
    EXPECT_EQ(r.UCSTATS[2][1][1].Pass, 0.0f);
}

// A block is printed only when its peak row 1 has a node. OFF-ONLY has none and is left out.
// Within a block, rows with a positive peak node are printed, and rows are paired with off-peak
// rows by position. The totals count unprinted rows per period (peak On 10+1+0=11, off-peak On
// 4+2+0+3=9), but the daily totals add printed rows only (14+0=14).
TEST_F(QuadrixReports, NodeTablesPrintBlocksWithAPeakFirstRow) {
    std::memcpy(r.NODEVOLS[0].Name, "RED           ", NAMELEN);
    node(1, 1, 1, 11, 10.0f, 0.0f, 10.0f);
    node(1, 1, 2, -5, 1.0f, 1.0f, 1.0f);     // not printed, counted
    node(1, 1, 3, 12, 0.0f, 10.0f, 0.0f);
    node(2, 1, 1, 11, 4.0f, 0.0f, 4.0f);
    node(2, 1, 2, 99, 2.0f, 0.0f, 0.0f);
    node(2, 1, 3, 12, 0.0f, 4.0f, 0.0f);
    node(2, 1, 4, 13, 3.0f, 3.0f, 3.0f);     // off-peak only
    std::memcpy(r.NODEVOLS[1].Name, "OFF-ONLY      ", NAMELEN);
    node(2, 2, 1, 21, 5.0f, 5.0f, 5.0f);     // a block without a peak first row
    std::memcpy(r.NODEVOLS[2].Name, "BLUE          ", NAMELEN);
    node(1, 3, 1, 31, 1.25f, 0.0f, 1.25f);
    // A node too wide for its column is written in full; a load too wide
    // keeps its asterisks.
    std::memcpy(r.NODEVOLS[3].Name, "RAIL          ", NAMELEN);
    // Node 101001 needs six columns against the five of the header and is printed in full.
    // 12345678.00 overflows F10.2 and becomes ten asterisks, in its row and in the totals.
    node(1, 4, 1, 101001, 12345678.0f, 0.0f, 1.0f);
    EXPECT_EQ(report(write_node_tables),
              crlf({"", "RED           ", "", NODE_HEAD, NODE_RULE,
                    "   11" + f10("10.00") + f10("0.00") + f10("10.00") + f10("4.00") + f10("0.00") + f10("4.00") +
                        f10("14.00") + f10("0.00") + f10("14.00"),
                    "   12" + f10("0.00") + f10("10.00") + f10("0.00") + f10("0.00") + f10("4.00") + f10("0.00") +
                        f10("0.00") + f10("14.00") + f10("0.00"),
                    NODE_RULE,
                    "TOTAL" + f10("11.00") + f10("11.00") + f10("11.00") + f10("9.00") + f10("7.00") +
                        f10("7.00") + f10("14.00") + f10("14.00") + f10("14.00"),
                    "", "BLUE          ", "", NODE_HEAD, NODE_RULE,
                    "   31" + f10("1.25") + f10("0.00") + f10("1.25") + zeros(3) + f10("1.25") + f10("0.00") +
                        f10("1.25"),
                    NODE_RULE,
                    "TOTAL" + f10("1.25") + f10("0.00") + f10("1.25") + zeros(3) + f10("1.25") + f10("0.00") +
                        f10("1.25"),
                    "", "RAIL          ", "", NODE_HEAD, NODE_RULE,
                    "101001" + std::string(10, '*') + f10("0.00") + f10("1.00") + zeros(3) + std::string(10, '*') +
                        f10("0.00") + f10("1.00"),
                    NODE_RULE,
                    "TOTAL" + std::string(10, '*') + f10("0.00") + f10("1.00") + zeros(3) + std::string(10, '*') +
                        f10("0.00") + f10("1.00")}));
}

}  // namespace
