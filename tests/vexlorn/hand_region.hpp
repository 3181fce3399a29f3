// The hand-made region of region_test.cpp, for the tests that run it whole
// or with one of its files changed.
#pragma once

#include <string>
#include <vector>

#include "vx_run.hpp"

namespace vxtest {

// Writes the hand-made region's input files into a work directory for the AM run in
// region_test.cpp. hand_region writes the TRANSIT.MAS control file, which names every other file,
// and then writes each file it names. The binary skim comes from hand_skim, which takes every
// value from skim_value, so the distance and time tables stay in step with ROWS. pad fills a
// string to n columns and cuts a longer one, so lines keep fixed widths.
inline std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// Distance and time (hundredths) from zones 1 to 7 to the stations' zones
// 8, 9, 10, 11 (stations 1 to 4) and 6 (station 5).
struct Cell { int dist, time; };
// Row 0 is all zeros so that a zone number can index ROWS directly; column index 4 holds the zone
// 6 values for station 5.
inline const Cell ROWS[8][5] = {
    {},
    {{900, 1800}, {500, 1000}, {700, 1400}, {300, 600}, {400, 800}},
    {{300, 900}, {500, 1000}, {400, 5999}, {600, 1200}, {900, 100000}},
    {{510, 1020}, {510, 1000}, {900, 1800}, {500, 6000}, {200, 400}},
    {{500, 1000}, {300, 600}, {700, 1400}, {400, 800}, {100, 200}},
    {{999, 1998}, {999, 1998}, {999, 1998}, {999, 1998}, {999, 1998}},
    {{600, 1200}, {450, 900}, {500, 1000}, {1000, 2000}, {0, 0}},
    {{900, 1800}, {500, 1500}, {1000, 2000}, {1200, 2400}, {400, 800}},
};

// Zones 8 to 11 give 999 in every column; for zones 1 to 7, columns 6 and 8 to 11 come from ROWS
// and other columns give 50 per column number.
inline std::int32_t skim_value(int zone, int table, int col) {
    if (zone > 7) return 999;
    const int at = col == 6 ? 4 : col >= 8 ? col - 8 : -1;
    if (at < 0) return 50 * col;
    const Cell c = ROWS[zone][at];
    // Table 2 is distance, table 4 is time, and table 3 is three times the time; zone 2, column 10
    // gives 5999 in table 4 and 17997 in table 3.
    return table == 2 ? c.dist : table == 4 ? c.time : 3 * c.time;
}

inline std::string hand_skim() {
    Blocked f;
    header(f, 11, 0x0E);
    std::vector<std::int32_t> row(11);
    for (int z = 1; z <= 11; ++z) {
        for (int t = 2; t <= 4; ++t) {
            // Each row holds 11 columns, one per zone.
            for (int c = 1; c <= 11; ++c) row[std::size_t(c - 1)] = skim_value(z, t, c);
            row_records(f, z, t, row, 5);  // rows spread over several records
        }
    }
    return f.bytes();
}

inline void hand_region(const WorkDir& d) {
    std::string prem, pri;
    // Makes 21 three-column fields for MAXMODE 21: only mode 21 is flagged premium, and every mode
    // gets priority 1.
    for (int m = 1; m <= 21; ++m) {
        prem += m == 21 ? "  1" : "  0";
        pri += "  1";
    }
    // Keys that follow these forms still end in the report's expected values: " ZONESA" with a
    // leading space and the first TERM are not used, since the report lists ZONESA 11 and TERM
    // 1.00, and "zonesi" is read as ZONESI 7.
    d.write("TRANSIT.MAS",
            crlf({"; hand-made region", mas("RHSKIMS", "skim.bin"), mas("NODESFILE", "nodes.dat"),
                  mas("STATDATAFILE", "stations.dat"), mas("XTRAAUTOFILEAM", "ovr.dat"),
                  mas("AUTODELFILEAM", "del.dat"), mas("AUTOAM", "auto.con"), mas("VEXLORNRPT", "report.txt"),
                  mas("TRANSITLINEFILE", "lines.lin"), mas("AUTODATAM", "autodat.con"),
                  mas("ACONLISTAM", "acon.lst"), mas("FHSKIMS", "skim.bin"), mas("XTRAAUTOFILEMD", "none.dat"),
                  mas("AUTODELFILEMD", "none.dat"), mas("AUTOMD", "automd.con"), mas("AUTODATMD", "autodatmd.con"),
                  mas("ACONLISTMD", "aconmd.lst"), mas(" ZONESA", "99"), mas("ZONESA", "11"), mas("zonesi", "7"),
                  mas("CBDZONE", "1"), mas("DESCRIPTION", "'HAND REGION'"), mas("TERM", "9.0"),
                  mas("TERM", "1.0"), mas("NOPT", "1"), mas("BACKD", "5.0"), mas("BACKPC", "0.5"),
                  mas("UNITS", "1.0"), mas("MAXMODE", "21"), mas("PREMIUMFLAG", prem), mas("MODEPRIORITY", pri),
                  mas("VOTAM", "6.0"), mas("VOTMD", "12.0"), mas("OVTRATIOAM", "2.0"), mas("OVTRATIOMD", "1.0"),
                  mas("AATRATIOAM", "1.25"), mas("AATRATIOMD", "1.0"), mas("AUTOCCPNR", "2.0"),
                  mas("AUTOCCKNR", "1.0"), mas("AOC", "10.0"), mas("INFLTRANSITFARE", "1.0"),
                  mas("INFLAOC", "1.0"), mas("INFLPARKINGCOST", "1.0")}));
    d.write("skim.bin", hand_skim());
    // The blank line between nodes 5 and 6 checks that reading continues past it.
    d.write("nodes.dat", crlf({"     1     10.00      0.00", "     2      0.00      0.00", "     3     -1.00      0.00",
                               "     4     -2.00      0.00", "     5     -3.00      0.00", "", "     6     -4.00      0.00",
                               "     7     20.00      0.00", "   101      3.00      0.00", "   102      5.00      0.00",
                               "   103      0.00      4.00", "   104      8.00      1.00", "   105      6.00      0.00",
                               "   106      0.00      0.00"}));
    // Station 2's range of 5.10 is read as 509; station 6 has use 0, so it is never chosen.
    d.write("stations.dat", crlf({"   1   101     8  4.00     1     0     0   1.0   1.0  1",
                                  "   2   102     9  5.10     1   200  9999   1.5   1.5  1",
                                  "   3   103    10  6.00     1  9999     0   0.5   0.5  1",
                                  "   4   104    11  5.00     1    40    40   0.0   0.0  1",
                                  "   5   105     6  5.00     1     0     0   1.0   1.0  1",
                                  "   6   106    11  3.00     0     0     0   0.0   0.0  1"}));
    d.write("lines.lin", crlf({"LINE NAME=\"RED\", MODE=21, HEADWAY[1]=10,", "  N=101, 102, 103",
                               "LINE NAME=\"BUS\", MODE=5, N=104"}));
    // Holds over-rides for a station that does not exist (999), a blank line, a "-" removal and a
    // "*" line; the expected report stops at the 6-103 over-ride, so the zone 7 line after the "*"
    // is not read.
    d.write("ovr.dat", crlf({"       4   102     12.50", "       4   999      5.00", "", "       4   104       850",
                             "-      3   101", "       5   101      3.00", "       6   103      4.00",
                             "* end of the over-rides", "       7   101      1.00"}));
    // Deletes zone 5, which makes the run skip its over-ride.
    d.write("del.dat", crlf({"    5", ""}));
}

}  // namespace vxtest
