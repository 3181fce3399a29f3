// The summary report (route lines by headway, the mode and operator
// summaries) and the route-level report (route blocks).
#include <cstring>

#include "pelimard/support.hpp"

namespace {

using pltest::InProcess;
using pltest::lines_of;
using pltest::slurp;

using namespace pelimard;

class PelimardReports : public InProcess {
protected:
    void SetUp() override {
        InProcess::SetUp();
        // A nonzero result from rec::open is a fatal failure in SetUp, so Google Test skips the
        // test body instead of letting it write to a report that did not open.
        ASSERT_EQ(rec::open(SUMRPT, "sum.prn", rec::Way::OpenOrCreate, rec::Form::Text, rec::Ask::Full), 0);
        ASSERT_EQ(rec::open(ROUTERPT, "route.prn", rec::Way::OpenOrCreate, rec::Form::Text, rec::Ask::Full), 0);
    }
    std::vector<std::string> report(const char* name) {
        // rec::finish runs before the file is read back, so each test calls report() once, after
        // its last report routine.
        rec::finish();
        return lines_of(slurp(name));
    }
    // Fills route r of the shared table with its name, a long name of "Long " plus that name, the
    // mode and the operator, and returns it for figures(). For example, route(1, "GREEN", 22, 3)
    // yields the long name "Long GREEN" seen in the route block.
    RouteEntry& route(int r, const char* name, std::int32_t mode, std::int32_t oper) {
        RouteEntry& rt = t().route(r);
        rec::set_text(rec::Text(rt.NAME, NAME_LEN), name);
        rec::set_text(rec::Text(rt.LONGNAME, LONGNAME_LEN), std::string("Long ") + name);
        rt.MODE = mode;
        rt.OPERATOR = oper;
        return rt;
    }
};

// Gives a route its headways and one fixed set of figures. The three-element arrays are stored at
// indexes 0 to 2, which the expected lines read as peak, off-peak and daily: 195 + 86 = 281
// passengers and 534.5 + 242.91 = 777.41 passenger miles.
void figures(RouteEntry& rt, float hp, float ho) {
    rt.HEADWAY[PEAK] = hp;
    rt.HEADWAY[OFFPEAK] = ho;
    rt.DIST = 5.6f;
    rt.TIME[PEAK] = 13.5f;
    rt.TIME[OFFPEAK] = 14.5f;
    const float pax[3] = {195, 86, 281}, maxld[3] = {135, 58, 135}, paxmi[3] = {534.5f, 242.91f, 777.41f},
                paxhr[3] = {21.875f, 10.68f, 32.56f};
    for (int p = 0; p < 3; ++p) {
        rt.PAX[p] = pax[p];
        rt.MAXLD[p] = maxld[p];
        rt.PAXMI[p] = paxmi[p];
        rt.PAXHR[p] = paxhr[p];
    }
}

// Returns true when the inclusive 1-based columns are all spaces, so blank(line, 51, 100) tests
// line.substr(50, 50). A from beyond the line's size plus one makes substr throw
// std::out_of_range.
bool blank(const std::string& line, int from, int to) {  // columns from..to, 1-based
    return line.substr(std::size_t(from - 1), std::size_t(to - from + 1)).find_first_not_of(' ') ==
           std::string::npos;
}

// A period's 50-column block is written only when its headway is positive. A zero blanks only its
// own block, but a negative headway in either period blanks both, as the cases {10, -1} and {-1,
// 20} show.
TEST_F(PelimardReports, RouteLineLayoutFollowsTheHeadways) {
    const struct {
        float hp, ho;
        bool peak_shown, offpeak_shown;
    } cases[] = {
        {10, 20, true, true}, {10, 0, true, false}, {0, 20, false, true}, {0, 0, false, false}, {10, -1, false, false},
        {-1, 20, false, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Each case is its own route, numbered i + 1, with the same name, mode 22 and operator 3,
        // and summary_line writes one report line for it.
        figures(route(int(i) + 1, "R", 22, 3), cases[i].hp, cases[i].ho);
        summary_line(t(), int(i) + 1);
    }
    const std::vector<std::string> l = report("sum.prn");
    ASSERT_EQ(l.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const std::string& line = l[i];
        ASSERT_EQ(line.size(), 242u);
        // The name padded to 23 columns, the mode, the operator, the distance and the peak time
        // fill the first 50 columns whatever the headways are.
        EXPECT_EQ(line.substr(0, 50), "R" + std::string(22, ' ') + "22    3      5.60     13.50");
        // The off-peak time in columns 101 to 110 is likewise always written.
        EXPECT_EQ(line.substr(100, 10), "     14.50");
        EXPECT_EQ(blank(line, 51, 100), !cases[i].peak_shown);
        EXPECT_EQ(blank(line, 111, 160), !cases[i].offpeak_shown);
        // Daily figures are rounded to one decimal, 32.56 to 32.6, and the long name is padded to
        // 40 columns, for 242 columns in all.
        EXPECT_EQ(line.substr(160), "     281.0     135.0     777.4      32.6  Long R" + std::string(34, ' '));
    }
    // The peak block holds headway 10.0, then 195.0, 135.0 and 534.5, with 21.875 rounded to 21.9.
    EXPECT_EQ(l[0].substr(50, 50), "      10.0     195.0     135.0     534.5      21.9");
    EXPECT_EQ(l[0].substr(110, 50), "      20.0      86.0      58.0     242.9      10.7");
    // A shown block does not depend on the other period: case 1 hides off-peak, yet its peak block
    // matches case 0's.
    EXPECT_EQ(l[1].substr(50, 50), l[0].substr(50, 50));
    EXPECT_EQ(l[2].substr(110, 50), l[0].substr(110, 50));
}

// SUMMARYCOLUMNS writes three heading lines; the third is 200 characters, short of the 242 of a
// route line.
TEST_F(PelimardReports, ColumnHeadings) {
    SUMMARYCOLUMNS(SUMRPT);
    const std::vector<std::string> l = report("sum.prn");
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], std::string(46, ' ') + "------------------------ Peak ------------------------" + std::string(6, ' ') +
                        "---------------------- Off-peak ----------------------" + std::string(5, ' ') +
                        "-------------- Daily --------------");
    EXPECT_EQ(l[1],
              "     Route Name      Mode Optr      Dist      Time      Freq       Pax     MaxLd     PaxMi     PaxHr"
              "      Time      Freq       Pax     MaxLd     PaxMi     PaxHr       Pax     MaxLd     PaxMi     PaxHr"
              "  Route LongName                        ");
    EXPECT_EQ(l[2], std::string(36, ' ') + "(mi)     (min)     (min)" + std::string(45, ' ') + "(min)     (min)" +
                        std::string(80, ' '));
    EXPECT_EQ(l[2].size(), 200u);
}

// Sets only peak and off-peak figures, and the summaries form the daily ones. So pax 20 gives a
// daily 30.0 from 20 + 10, with 150.0 passenger miles and 6.0 passenger hours.
void sums(SUMREC& s, float dist, float pax) {
    s.DIST = dist;
    s.TIME[PEAK] = 10;
    s.TIME[OFFPEAK] = 20;
    s.PAX[PEAK] = pax;
    s.PAX[OFFPEAK] = pax / 2;
    s.PAXMI[PEAK] = 100;
    s.PAXMI[OFFPEAK] = 50;
    s.PAXHR[PEAK] = 4;
    s.PAXHR[OFFPEAK] = 2;
}

// Modes 1 to 20 are neither listed nor added; a mode or operator without
// length is not listed but counts in the totals.
TEST_F(PelimardReports, ModeAndOperatorSummaries) {
    sums(t().MODESUM[4], 3, 40);     // mode 5
    sums(t().MODESUM[21], 5.6f, 20); // mode 22
    sums(t().MODESUM[199], 0, 10);   // mode 200, no length
    sums(t().OPERSUM[0], 3, 40);
    sums(t().OPERSUM[2], 5.6f, 20);
    sums(t().OPERSUM[49], 0, 10);
    mode_summary(t());
    operator_summary(t());
    const std::vector<std::string> l = report("sum.prn");
    ASSERT_EQ(l.size(), 21u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[3], "                      Mode-Level Summary");
    EXPECT_EQ(l[4], "");
    EXPECT_EQ(l[8],
              "                Mode   22           5.60     10.00                20.0               100.0       4.0"
              "     20.00                10.0                50.0       2.0      30.0               150.0       6.0");
    // All Modes leaves out mode 5 yet takes in mode 200: time 20.00 = 10 + 10 and peak pax 30.0 =
    // 20 + 10, while the distance stays 5.60.
    EXPECT_EQ(l[9],
              "           All Modes                5.60     20.00                30.0               200.0       8.0"
              "     40.00                15.0               100.0       4.0      45.0               300.0      12.0");
    EXPECT_EQ(l[13], "                  Operator-Level Summary");
    EXPECT_EQ(l[18],
              "            Operator         1      3.00     10.00                40.0               100.0       4.0"
              "     20.00                20.0                50.0       2.0      60.0               150.0       6.0");
    EXPECT_EQ(l[19].substr(0, 40), "            Operator         3      5.60");
    // All Operators adds all three operator sums, so the distance is 8.60 = 3 + 5.6 and peak pax
    // is 70.0 = 40 + 20 + 10.
    EXPECT_EQ(l[20],
              "       All Operators                8.60     30.00                70.0               300.0      12.0"
              "     60.00                35.0               150.0       6.0     105.0               450.0      18.0");
    // mode_summary stores the daily figure back in the table: 10 + 10 / 2 = 15 for mode 200.
    EXPECT_EQ(t().MODESUM[199].PAX[DAILY], 15.0f);
}

TEST_F(PelimardReports, NoRoutesGiveZeroTotals) {
    mode_summary(t());
    operator_summary(t());
    const std::vector<std::string> l = report("sum.prn");
    // Eighteen lines, three fewer than in the test above, where the sums with length added one
    // mode line and two operator lines.
    ASSERT_EQ(l.size(), 18u);
    EXPECT_EQ(l[8],
              "           All Modes                0.00      0.00                 0.0                 0.0       0.0"
              "      0.00                 0.0                 0.0       0.0       0.0                 0.0       0.0");
    EXPECT_EQ(l[17].substr(0, 20), "       All Operators");
}

// A route of three slots, the second without a stop at its start node, and a
// fourth slot that no record filled.
TEST_F(PelimardReports, RouteBlock) {
    RouteEntry& rt = route(1, "GREEN", 22, 3);
    // An off-peak headway of 1000 is too wide for its field and is printed as ******.
    figures(rt, 7.5f, 1000.0f);
    // Four slots though only three are filled below. The fourth stays zero and prints as a node-0
    // row with zero distance and time, its cumulative columns held at 3.55 and 9.00.
    rt.NLINKS = 4;
    const float dist[3] = {1.2f, 0.85f, 1.5f};
    for (int s = 0; s < 3; ++s) {
        LINKDATA& l = rt.LINKS[s];
        l.A = 1001 + s;
        l.B = 1002 + s;
        // The second slot has no stop at its A node, so node 1002 is printed as -1002.
        l.STOPA = s == 1 ? 0.0f : 1.0f;
        l.DIST = dist[s];
        l.TIME[PEAK] = 3;
        l.TIME[OFFPEAK] = 4;
        l.VOL[PEAK] = 100;
        l.VOL[OFFPEAK] = 50;
        l.VOL[DAILY] = 150;
        l.ONA[PEAK] = 10;
        l.OFFB[PEAK] = 5;
        l.OFFB[DAILY] = 5;
    }
    // Only the peak averages are set; the off-peak and daily ones print as 0.00.
    rt.AVGLEN[PEAK] = 2.74f;
    rt.AVGTIME[PEAK] = 6.73f;
    route_block(t(), 1);
    const std::vector<std::string> l = report("route.prn");
    const std::vector<std::string> expected = {
        "Route name : GREEN           ",
        "Long name  : Long GREEN                              ",
        "Mode: 22     Operator:  3     Peak Freq:  7.50     Off-peak Freq:******",
        "",
        "                                 ------------------- Peak -------------------      ----------------- "
        "Off-peak -----------------     --------- Daily ---------",
        "   Node      Dist   CumDist      Time   CumTime        On       Off      Load      Time   CumTime        On"
        "       Off      Load        On       Off      Load",
        "             (mi)      (mi)     (min)     (min)                                   (min)     (min)"
        "                                                            ",
        "",
        "   1001      1.20      1.20      3.00      3.00      10.0       0.0     100.0      4.00      4.00       0.0"
        "       0.0      50.0       0.0       0.0     150.0",
        "  -1002      0.85      2.05      3.00      6.00      10.0       0.0     100.0      4.00      8.00       0.0"
        "       0.0      50.0       0.0       0.0     150.0",
        "   1003      1.50      3.55      3.00      9.00      10.0       0.0     100.0      4.00     12.00       0.0"
        "       0.0      50.0       0.0       0.0     150.0",
        "      0      0.00      3.55      0.00      9.00       0.0       0.0       0.0      0.00     12.00       0.0"
        "       0.0       0.0       0.0       0.0       0.0",
        "      0                                               0.0       0.0       0.0                           0.0"
        "       0.0       0.0       0.0       0.0       0.0",
        "",
        " Totals                3.55                9.00               195.0     135.0               12.00"
        "                86.0      58.0               281.0     135.0",
        "",
        "            Passenger Miles                                  534.50                                    "
        "        242.91                        777.41",
        "            Passenger Hours                                   21.88                                    "
        "         10.68                         32.56",
        "    Ave Trip Length (miles)                                    2.74                                    "
        "          0.00                          0.00",
        "  Ave Trip Length (minutes)                                    6.73                                    "
        "          0.00                          0.00",
        "",
        "",
        "",
    };
    // The whole report is compared, down to its three closing blank lines. The totals line shows
    // the route's own pax and loads from figures() (195.0, 135.0), while the distance 3.55 and the
    // times 9.00 and 12.00 are sums over the slots.
    EXPECT_EQ(l, expected);
}

TEST_F(PelimardReports, EndNodeShowsTheLoadThatStaysOnBoard) {
    RouteEntry& rt = route(1, "R", 22, 3);
    rt.NLINKS = 1;
    LINKDATA& s = rt.LINKS[0];
    s.A = 1;
    s.B = 10000002;  // too wide for its column: written in full
    s.STOPA = 1;
    s.STOPB = 0;  // the end node is never negated
    s.VOL[PEAK] = 65;
    s.ONB[PEAK] = 3;
    s.OFFB[PEAK] = 40;
    s.VOL[DAILY] = 65;
    s.OFFB[DAILY] = 40;
    route_block(t(), 1);
    const std::vector<std::string> l = report("route.prn");
    // The end node's row shows peak on 3.0 and off 40.0 from ONB and OFFB, and a load of 25.0, the
    // 65 on the link less the 40 leaving. Daily gives the same 25.0 from 65 - 40.
    EXPECT_EQ(l[9],
              "10000002                                               3.0      40.0      25.0                           0.0"
              "       0.0       0.0       0.0      40.0      25.0");
}

}  // namespace
