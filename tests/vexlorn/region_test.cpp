// A hand-made region of seven internal zones and six stations, run whole for
// AM; every output line below was worked out by hand.
//
// Coordinates in miles (UNITS 1.0): the CBD is zone 1 at (10,0); zones 2 to 6
// lie on the x axis at 0, -1, -2, -3, -4; zone 7 at (20,0).  Station nodes:
// 101 (3,0), 102 (5,0), 103 (0,4), 104 (8,1), 105 (6,0), 106 (0,0).
// Sets: 1 = RED (route 21000, premium) with stations 1, 2, 3; 2 = BUS (route
// 5001) with station 4; 3 = route code 0 with station 5 (used, no service)
// and station 6 (not used: gate 0).
//
// What each zone shows:
//   1  the CBD on the zone: only the BACKD test (station 2 at exactly BACKD
//      passes, station 3 backtracks); non-premium choices all fail the CBD
//      test, the last in the set of route code 0, which leaves status 0
//   2  the angle test keeping the second station; the beyond-range penalty
//      (station 4: R 10, X 3, TDAT 3700); TDAT 5999 accepted; a penalised
//      time far beyond a 32-bit integer (status 6)
//   3  equal distances (station 1 best), its removal, the second still
//      tried; the range boundary (5.10 read as 509: TDAT 1100); TDAT 6000
//   4  over-rides with and without a station; an over-ride station that is
//      also the best candidate; the angle test dropping the second, and the
//      third never promoted
//   5  a deleted zone with an over-ride that is not applied
//   6  the zone of station 5 at distance 0: status 1 after the beyond-range
//      lines of the stations before it; its over-ride not applied
//   7  behind the CBD: station 2 at exactly BACKPC and BACKD passes; the bus
//      set's drop is listed with its route code
#include <gtest/gtest.h>

#include "hand_region.hpp"

namespace {

using vxtest::crlf;
using vxtest::mas;
using vxtest::pad;

TEST(HandRegion, AmRunWritesEveryOutputAsWorkedOut) {
    vxtest::WorkDir d;
    vxtest::hand_region(d);
    const vxtest::Result r = d.run("AM");
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    EXPECT_EQ(r.out,
              "\r\nVEXLORN PROGRAM\r\n\r\nREAD COORDINATES\r\nREAD TRANSIT LINE\r\nREAD STATION DATA\r"
              "\n*** WARNING: STATION   5   105 FLAGGED AS USED BUT NO SERVICE FOUND ***\r\n\r"
              "\nROUTE ELIGIBILITY\r\n\r\nOVER-RIDES\r\n\r\nLOOP OVER INTERNAL ZONES\r\nZONE: \r\n\r"
              "\nNormal VEXLORN STOP\r\n");
    EXPECT_EQ(r.err, "");

    EXPECT_EQ(d.read("auto.con"), crlf({
        "NT LEG=     1-   102 MODE=  2 DIST=  5.00 COST=   25.00 ONEWAY=T",
        "NT LEG=     2-   101 MODE=  2 DIST=  3.00 COST=   16.75 ONEWAY=T",
        "NT LEG=     2-   103 MODE=  2 DIST=  4.00 COST=   79.99 ONEWAY=T",
        "NT LEG=     2-   104 MODE=  2 DIST=  6.00 COST=   52.25 ONEWAY=T",
        "NT LEG=     3-   102 MODE=  2 DIST=  5.10 COST=   26.30 ONEWAY=T",
        "NT LEG=     3-   105 MODE=  2 DIST=  2.00 COST=   10.00 ONEWAY=T",
        "NT LEG=     4-   105 MODE=  2 DIST=  1.00 COST=    7.00 ONEWAY=T",
        "NT LEG=     4-   102 MODE=  2 DIST=  3.00 COST=   12.50 ONEWAY=T",
        "NT LEG=     4-   104 MODE=  2 DIST=  4.00 COST=    8.50 ONEWAY=T",
        "NT LEG=     7-   102 MODE=  2 DIST=  5.00 COST=   31.25 ONEWAY=T",
        "NT LEG=     7-   105 MODE=  2 DIST=  4.00 COST=   16.00 ONEWAY=T",
    }));
    EXPECT_EQ(d.read("autodat.con"), crlf({
        "NT LEG=     1-   102 MODE=  2 DIST=  5.00 COST=   10.00 ONEWAY=T",
        "NT LEG=     2-   101 MODE=  2 DIST=  3.00 COST=    9.00 ONEWAY=T",
        "NT LEG=     2-   103 MODE=  2 DIST=  4.00 COST=   59.99 ONEWAY=T",
        "NT LEG=     2-   104 MODE=  2 DIST=  6.00 COST=   37.00 ONEWAY=T",
        "NT LEG=     3-   102 MODE=  2 DIST=  5.10 COST=   11.00 ONEWAY=T",
        "NT LEG=     3-   105 MODE=  2 DIST=  2.00 COST=    4.00 ONEWAY=T",
        "NT LEG=     4-   105 MODE=  2 DIST=  1.00 COST=    2.00 ONEWAY=T",
        "NT LEG=     7-   102 MODE=  2 DIST=  5.00 COST=   15.00 ONEWAY=T",
        "NT LEG=     7-   105 MODE=  2 DIST=  4.00 COST=    8.00 ONEWAY=T",
    }));

    const std::string blank7(7, ' ');
    std::string blanks112(112, ' ');
    EXPECT_EQ(d.read("acon.lst"), crlf({
        "",
        "DRIVE-ACCESS LEG COMPONENT BREAKDOWN",
        "",
        "",
        "              STATION DATA                         DRIVE-ACCESS TIME                       AUTO OPERATING COST     WGTD PARK & ACCESS TIME  TOTAL",
        "     I  NODE    RNG   DIST   IDAT   ODAT  WODAT   TDAT   AATR   WGTD   AOCR    AOC   INFL    VOT     AO   WGTD  WPARK   WACT  WTERM   SUBT   WGTD",
        "   ---  ----    ---   ---+   ----   ----  -----   ----   ----   ---+   ----   ----   ----    ---    ---   ---+  -----   ----  -----   ---+  ----+",
        "",
        "     1   102   5.10   5.00  10.00   0.00   0.00  10.00   1.25  12.50  10.00  50.00   1.00   0.10   2.00   2.50   5.00   3.00   2.00  10.00  25.00",
        "     2   101   4.00   3.00   9.00   0.00   0.00   9.00   1.25  11.25  10.00  30.00   1.00   0.10   2.00   1.50   0.00   2.00   2.00   4.00  16.75",
        "     2   103   6.00   4.00  59.99   0.00   0.00  59.99   1.25  74.99  10.00  40.00   1.00   0.10   2.00   2.00   0.00   1.00   2.00   3.00  79.99",
        "     2   104   5.00   6.00  10.00   2.00  27.00  37.00   1.25  46.25  10.00  60.00   1.00   0.10   2.00   3.00   1.00   0.00   2.00   3.00  52.25",
        "     3   102   5.10   5.10  10.00   0.00   1.00  11.00   1.25  13.75  10.00  51.00   1.00   0.10   2.00   2.55   5.00   3.00   2.00  10.00  26.30",
        "     3   105   5.00   2.00   4.00   0.00   0.00   4.00   1.25   5.00  10.00  20.00   1.00   0.10   2.00   1.00   0.00   2.00   2.00   4.00  10.00",
        "     4   105   5.00   1.00   2.00   0.00   0.00   2.00   1.25   2.50  10.00  10.00   1.00   0.10   2.00   0.50   0.00   2.00   2.00   4.00   7.00",
        "     4   102" + blank7 + "   3.00" + blanks112 + "  12.50",
        "     4   104" + blank7 + "   4.00" + blanks112 + "   8.50",
        "     7   102   5.10   5.00  15.00   0.00   0.00  15.00   1.25  18.75  10.00  50.00   1.00   0.10   2.00   2.50   5.00   3.00   2.00  10.00  31.25",
        "     7   105   5.00   4.00   8.00   0.00   0.00   8.00   1.25  10.00  10.00  40.00   1.00   0.10   2.00   2.00   0.00   2.00   2.00   4.00  16.00",
    }));

    EXPECT_EQ(d.read("dummy.lin"), crlf({
        pad("&LINE NAME=\"RED\", MODE=21, HEADWAY(1)=10,", 120),
        pad("  NODES=101, 102, 103", 120),
        "/END",
        "",
        pad("&LINE NAME=\"BUS\", MODE=5, NODES=104", 120),
        "/END",
    }));

    const char* keys[16] = {"RHSKIMS", "FHSKIMS", "NODESFILE", "STATDATAFILE", "XTRAAUTOFILEAM",
                            "XTRAAUTOFILEMD", "AUTODELFILEAM", "AUTODELFILEMD", "AUTOAM", "AUTOMD",
                            "VEXLORNRPT", "TRANSITLINEFILE", "AUTODATAM", "AUTODATMD", "ACONLISTAM", "ACONLISTMD"};
    const char* names[16] = {"skim.bin",   "skim.bin",   "nodes.dat",   "stations.dat", "ovr.dat",     "none.dat",
                             "del.dat",    "none.dat",   "auto.con",    "automd.con",   "report.txt",  "lines.lin",
                             "autodat.con", "autodatmd.con", "acon.lst", "aconmd.lst"};
    std::string files;
    for (int i = 0; i < 16; ++i) {
        const std::string n = (i < 9 ? "  " : " ") + std::to_string(i + 1);
        files += n + "  " + pad(keys[i], 29) + pad(names[i], 120) + "\r\n";
    }
    const std::string head = "\f VEXLORN PROGRAM\r\n" + crlf({
        "",
        " RUN: " + pad("HAND REGION", 120),
        "",
        "",
        " RUNNING AM PERIOD VEXLORN PROGRAM.",
        "",
        "",
        " NUMBER OF VEXLORN FILES READ FROM TRANSIT.MAS = 16",
        "",
    });
    const std::string rest = crlf({
        "",
        " VEXLORN PARAMETERS USED",
        "  1 ZONESA                 11",
        "  2 ZONESI                  7",
        "  3 CBDZONE                 1",
        "  4 DESCRIPTION    HAND REGION                             ",
        "  5 TERM                 1.00",
        "  6 NOPT                    1",
        "  7 BACKD                5.00",
        "  8 BACKPC               0.50",
        "  9 UNITS               1.00000",
        " 10 MAXMODE                21",
        "       Mode Numbers 21",
        " 11 PREMIUMFLAG      1",
        " 12 MODEPRIORITY     1",
        " 13 VOTAM                0.10",
        " 14 VOTMD                0.05",
        " 15 OVTRATIOAM           2.00",
        " 16 OVTRATIOMD           1.00",
        " 17 AATRATIOAM           1.25",
        " 18 AATRATIOMD           1.00",
        " 19 AUTOCCPNR            2.00",
        " 20 AUTOCCKNR            1.00",
        " 21 AOC                 10.00",
        " 22 INFLTRANSITFARE      1.00",
        " 23 INFLAOC              1.00",
        " 24 INFLPARKINGCOST      1.00",
        "",
        " NEXT NODE:    201",
        " Reading mode: 21  line:                    RED                 ",
        " Reading mode:  5  line:                    BUS                 ",
        "",
        " NUMBER OF STATIONS:      6",
        " STA   NODE   ZONE   MAXD    USE    RTE",
        "",
        " *** WARNING: STATION   5   105 FLAGGED AS USED BUT NO SERVICE FOUND ***",
        "",
        "   1    101      8    400      1  21000",
        "   2    102      9    509      1  21000",
        "   3    103     10    600      1  21000",
        "   4    104     11    500      1   5001",
        "   5    105      6    500      1      0",
        "   6    106     11    300      0      0",
        "",
        " OVER-RIDES",
        "   Add:    4-  102, COST=     12.50",
        "   Add:    4-  999, COST=      5.00",
        "   Add:    4-  104, COST=      8.50",
        "   Remove Link:    1,     3-  101",
        "   Add:    5-  101, COST=      3.00",
        "   Add:    6-  103, COST=      4.00",
        "",
        " NUMBER OF SETS =      3",
        "",
        // zone 1: stations 1 and 3 beyond their ranges
        "         900        4.000000         900        1800        8.000000",
        "     1339.000000",
        "         700        6.000000         700        1400       12.000000",
        "       39.000000",
        // zone 2: stations 4 and 5
        "         600        5.000000         600        1200       10.000000",
        "       37.000000",
        "         900        5.000000         900      100000      555.555542",
        "    8.838598E+07",
        // zone 3: stations 1, 2 and 3
        "         510        4.000000         510        1020        8.000000",
        "       40.768002",
        "         510        5.100000         510        1000       10.000000",
        "       11.000000",
        "         900        6.000000         900        1800       12.000000",
        "      355.000000",
        // zone 4: stations 1 and 3, then the over-ride without a station
        "         500        4.000000         500        1000        8.000000",
        "       35.000000",
        "         700        6.000000         700        1400       12.000000",
        "       39.000000",
        "OVER-RIDE STATION    999 NOT FOUND; IGNORED",
        // zone 6: stations 1 and 4, before station 5 at distance 0
        "         600        4.000000         600        1200        8.000000",
        "      133.000000",
        "        1000        5.000000        1000        2000       10.000000",
        "     1341.000000",
        // zone 7: stations 1, 3 and 4
        "         900        4.000000         900        1800        8.000000",
        "     1339.000000",
        "        1000        6.000000        1000        2000       12.000000",
        "      741.000000",
        "        1200        5.000000        1200        2400       10.000000",
        "     3385.000000",
        "",
        "",
        " ZONES WITH NO ACCEPTABLE VEXLORNS:",
        "     6",
        "",
        "",
        " ZONES DELETED AS BEING TOO CLOSE TO STATIONS:",
        "     5",
        "",
        "",
        " ZONES REPLACED BY OVER-RIDES:",
        "     4",
        "",
        "",
        " PREMIUM MODE CONNECTORS DELETED FOR BACKTRACKING:",
        "",
        "",
        "",
        " ZONES HAVING CONNECTORS DELETED FOR EXCESSIVE LENGTH:",
        "     2     3",
        "",
        "",
        " BUS MODE CONNECTORS DELETED FOR BACKTRACKING:",
        "     7  5001",
        " Normal VEXLORN STOP",
    });
    EXPECT_EQ(vxtest::without_date(d.read("report.txt")), head + files + rest);
}

}  // namespace
