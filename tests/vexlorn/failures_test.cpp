// The ways a VEXLORN run ends early, on the hand-made region with one file
// changed: the argument, missing or unusable parameters, input outside the
// tables, the skim reader's faults, station 0, too many over-rides, the
// blank-name rule; and the outputs a stopped run leaves behind.
#include <gtest/gtest.h>

#include "hand_region.hpp"

namespace {

using vxtest::crlf;
using vxtest::mas;

void append(const vxtest::WorkDir& d, const std::string& file, const std::string& lines) {
    d.write(file, d.read(file) + lines);
}

std::string replace(std::string s, const std::string& from, const std::string& to) {
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

std::string last_lines(const std::string& s, int n) {
    std::size_t at = s.size();
    for (int i = 0; i <= n && at != std::string::npos && at > 0; ++i) at = s.rfind("\r\n", at - 1);
    return at == std::string::npos ? s : s.substr(at + 2);
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The console ends with a fault's line (shown without its control blank),
// as its first line or after others, then the abnormal stop.
bool ends_with_fault(const std::string& out, const std::string& message) {
    const std::string tail = message.substr(1) + "\r\nAbnormal VEXLORN STOP\r\n";
    return out == tail || ends_with(out, "\n" + tail);
}

const char* const CONSOLE_TO_STATIONS =
    "\r\nVEXLORN PROGRAM\r\n\r\nREAD COORDINATES\r\nREAD TRANSIT LINE\r\nREAD STATION DATA\r";

TEST(VexlornEnd, ArgumentOtherThanAmOrMdStopsWithItsMessage) {
    for (const char* arg : {"PM", "", "A"}) {
        vxtest::WorkDir d;
        vxtest::hand_region(d);
        const vxtest::Result r = d.run(arg);
        EXPECT_EQ(r.status, 1) << arg;
        EXPECT_EQ(r.out, "ARGUMENT TO THE PROGRAM SHOULD BE EITHER AM OR MD\r\nAbnormal VEXLORN STOP\r\n") << arg;
        EXPECT_EQ(d.read("report.txt"), " Abnormal VEXLORN STOP\r\n") << arg;
        EXPECT_FALSE(d.exists("auto.con")) << arg;
    }
}

TEST(VexlornEnd, PeriodArgumentTakesItsFirstTwoLettersInAnyCase) {
    for (const char* arg : {"md", "MDX", "mD"}) {
        vxtest::WorkDir d;
        vxtest::hand_region(d);
        const vxtest::Result r = d.run(arg);
        EXPECT_EQ(r.status, 0) << arg << r.out;
        EXPECT_NE(d.read("report.txt").find("\r\n RUNNING MD PERIOD VEXLORN PROGRAM.\r\n"), std::string::npos);
        // The MD time row is table 3 (no table 1 in the file): three times the AM time.
        EXPECT_EQ(d.read("autodatmd.con").substr(0, 66),
                  "NT LEG=     1-   102 MODE=  2 DIST=  5.00 COST=   30.00 ONEWAY=T\r\n");
    }
}

TEST(VexlornEnd, MissingParametersAreAllReportedBeforeTheAbnormalEnd) {
    vxtest::WorkDir d;
    vxtest::hand_region(d);
    std::string m = d.read("TRANSIT.MAS");
    m = replace(m, mas("UNITS", "1.0") + "\r\n", "");
    m = replace(m, mas("INFLTRANSITFARE", "1.0") + "\r\n", "; " + mas("INFLTRANSITFARE", "1.0") + "\r\n");
    d.write("TRANSIT.MAS", m);
    // Outputs of an earlier run must not survive a run that stops.
    for (const char* f : {"auto.con", "autodat.con", "acon.lst", "report.txt"}) d.write(f, "old contents\r\n");

    const vxtest::Result r = d.run("AM");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "*** PARAMETER NOT FOUND: UNITS         \r\n*** PARAMETER NOT FOUND: INFLTRANSITFAR\r\n"
              "Abnormal VEXLORN STOP\r\n");
    EXPECT_EQ(d.read("report.txt"), crlf({" *** PARAMETER NOT FOUND: UNITS         ",
                                          " *** PARAMETER NOT FOUND: INFLTRANSITFAR", " Abnormal VEXLORN STOP"}));
    EXPECT_EQ(d.read("auto.con"), "");
    EXPECT_EQ(d.read("autodat.con"), "");
    const std::string title = "\r\nDRIVE-ACCESS LEG COMPONENT BREAKDOWN\r\n\r\n\r\n";
    EXPECT_EQ(d.read("acon.lst").substr(0, title.size()), title);
    EXPECT_EQ(d.read("acon.lst").size(), title.size() + 3 * 147 + 2);
}

TEST(VexlornEnd, MissingMasterKeyFileIsCreatedEmptyAndEveryBlankNameIsAskedFor) {
    vxtest::WorkDir d;
    // The first blank name (the skim file) takes the period argument; the
    // report, the first one opened, is "AM".  Then the console is asked.
    const vxtest::Result r = d.run("AM", "");
    EXPECT_TRUE(d.exists("TRANSIT.MAS"));
    EXPECT_EQ(d.read("TRANSIT.MAS"), "");
    EXPECT_EQ(r.out, "File name missing or blank - please enter file name\r\nUNIT 11? ");
    EXPECT_EQ(r.status, 128 + 24);  // standard input ended: unhandled end of file
}

TEST(VexlornEnd, BlankNamesTakeTheArgumentThenTheConsole) {
    vxtest::WorkDir d;
    vxtest::hand_region(d);
    std::string m = d.read("TRANSIT.MAS");
    m = replace(m, mas("VEXLORNRPT", "report.txt"), mas("VEXLORNRPT", ""));
    m = replace(m, mas("NODESFILE", "nodes.dat"), mas("NODESFILE", " "));
    d.write("TRANSIT.MAS", m);
    const vxtest::Result r = d.run("AM", "\n   nodes.dat\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string prompt = "File name missing or blank - please enter file name\r\nUNIT 13? ";
    EXPECT_EQ(r.out.substr(0, 2 * prompt.size()), prompt + prompt);
    EXPECT_NE(d.read("AM").find(" NEXT NODE:    201\r\n"), std::string::npos);
}

// A name from the command line or the console longer than the 256
// characters kept stops the run before the file is opened.
TEST(VexlornEnd, BlankNamesLongerThanKeptStop) {
    const struct {
        std::string args, input;
        bool blank_report;  // the report takes the period argument, and the console is asked
        std::string message;
    } cases[] = {
        {"AM" + std::string(255, 'x'), "", false,
         " *** Argument 1, taken as the name of NODESFILE, names a file of 257 characters: at most 256 are kept."},
        {"AM", std::string(250, ' ') + "nodes.dat\n", true,
         " *** The name typed on the console, taken as the name of NODESFILE, names a file of 9 characters after 250 "
         "blanks: at most 256 characters are kept, the blanks included."},
    };
    for (const auto& c : cases) {
        vxtest::WorkDir d;
        vxtest::hand_region(d);
        std::string m = replace(d.read("TRANSIT.MAS"), mas("NODESFILE", "nodes.dat"), mas("NODESFILE", ""));
        if (c.blank_report) m = replace(m, mas("VEXLORNRPT", "report.txt"), mas("VEXLORNRPT", ""));
        d.write("TRANSIT.MAS", m);
        const vxtest::Result r = d.run(c.args, c.input);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_TRUE(ends_with_fault(r.out, c.message)) << r.out;
        // A refusal leaves every file as it was: the report this run made is
        // gone again, and no output was created.
        EXPECT_FALSE(d.exists(c.blank_report ? "AM" : "report.txt")) << c.message;
        EXPECT_FALSE(d.exists("auto.con")) << c.message;
    }
}

struct Fault {
    const char* file;
    const char* from;   // text of the file to replace ("" appends `to`)
    const char* to;
    const char* message;
};

// Input the tables cannot hold, and divisors of zero: one message naming the
// value, the file and the line, on the console and in the report.
TEST(VexlornEnd, InputOutsideTheTablesStopsWithOneClearMessage) {
    const Fault faults[] = {
        {"TRANSIT.MAS", "", "ZONESI                       9002\r\n",
         " *** PARAMETER ZONESI       9002 OUTSIDE 0 TO 9001 IN TRANSIT.MAS, LINE      44"},
        {"TRANSIT.MAS", "", "ZONESI                       -1\r\n",
         " *** PARAMETER ZONESI         -1 OUTSIDE 0 TO 9001 IN TRANSIT.MAS, LINE      44"},
        {"TRANSIT.MAS", "", "CBDZONE                      0\r\n",
         " *** PARAMETER CBDZONE          0 OUTSIDE 1 TO 9001 IN TRANSIT.MAS, LINE      44"},
        // A CBD without its node: every zone's backtracking test would
        // measure from 0,0.
        {"TRANSIT.MAS", "", "CBDZONE                      8\r\n",
         " *** PARAMETER CBDZONE          8 OUTSIDE THE NODES OF nodes.dat IN TRANSIT.MAS, LINE      44"},
        {"TRANSIT.MAS", "", "MAXMODE                      71\r\n",
         " *** PARAMETER MAXMODE         71 OUTSIDE 0 TO 70 IN TRANSIT.MAS, LINE      44"},
        {"TRANSIT.MAS", "", "UNITS                        0\r\n",
         " *** PARAMETER UNITS IS ZERO IN TRANSIT.MAS, LINE      44"},
        {"TRANSIT.MAS", "", "VOTMD                        0.0\r\n",
         " *** PARAMETER VOTMD IS ZERO IN TRANSIT.MAS, LINE      44"},
        {"TRANSIT.MAS", "", "AUTOCCPNR                    0\r\n",
         " *** PARAMETER AUTOCCPNR IS ZERO IN TRANSIT.MAS, LINE      44"},
        {"nodes.dat", "   106", "120002",
         " *** NODE NUMBER     120002 OUTSIDE 1 TO 120001 IN nodes.dat, LINE      14"},
        {"nodes.dat", "     1     10.00", "    -1     10.00",
         " *** NODE NUMBER         -1 OUTSIDE 1 TO 120001 IN nodes.dat, LINE       1"},
        {"lines.lin", "MODE=5", "MODE=22",
         " *** MODE OF TRANSIT LINE BUS         22 OUTSIDE 1 TO MAXMODE IN lines.lin, LINE       3"},
        {"lines.lin", "MODE=5", "MODE=0",
         " *** MODE OF TRANSIT LINE BUS          0 OUTSIDE 1 TO MAXMODE IN lines.lin, LINE       3"},
        // The line of the node itself, not of its group's LINE or of N=.
        {"lines.lin", "N=101, 102, 103", "N=101, 102,\r\n 120002, 103",
         " *** NODE NUMBER OF TRANSIT LINE RED     120002 OUTSIDE 1 TO 120001 IN lines.lin, LINE       3"},
        {"stations.dat", "   6   106", "1001   106",
         " *** STATION NUMBER       1001 OUTSIDE 1 TO 1000 IN stations.dat, LINE       6"},
        {"stations.dat", "   6   106", "  -6   106",
         " *** STATION NUMBER         -6 OUTSIDE 1 TO 1000 IN stations.dat, LINE       6"},
        {"stations.dat", "   5   105", "   5     0",
         " *** NODE OF STATION          0 OUTSIDE 1 TO 120001 IN stations.dat, LINE       5"},
        {"stations.dat", "   6   106    11", "   6   106  9002",
         " *** ZONE OF STATION       9002 OUTSIDE 0 TO 9001 IN stations.dat, LINE       6"},
        // A used station beyond the skim's zones: every zone would take it
        // for its own and get no connector.
        {"stations.dat", "   5   105     6", "   5   105    12",
         " *** ZONE OF STATION 5         12 OUTSIDE THE 11 ZONES OF skim.bin IN stations.dat, LINE       5"},
        // A used station without its node would stand at 0,0.
        {"nodes.dat", "   105", "   107",
         " *** NODE OF STATION 5        105 OUTSIDE THE NODES OF nodes.dat IN stations.dat, LINE       5"},
        {"del.dat", "    5", " 9002", " *** ZONE NUMBER       9002 OUTSIDE 1 TO 9001 IN del.dat, LINE       1"},
        {"ovr.dat", "       6   103", "       0   103",
         " *** ZONE NUMBER          0 OUTSIDE 1 TO 9001 IN ovr.dat, LINE       7"},
        {"ovr.dat", "-      3   101", "-  90001   101",
         " *** ZONE NUMBER      90001 OUTSIDE 1 TO 9001 IN ovr.dat, LINE       5"},
    };
    for (const Fault& f : faults) {
        vxtest::WorkDir d;
        vxtest::hand_region(d);
        if (*f.from == '\0')
            append(d, f.file, f.to);
        else
            d.write(f.file, replace(d.read(f.file), f.from, f.to));
        const vxtest::Result r = d.run("AM");
        EXPECT_EQ(r.status, 1) << f.message;
        EXPECT_TRUE(ends_with_fault(r.out, f.message)) << r.out;
        EXPECT_EQ(last_lines(d.read("report.txt"), 2), std::string(f.message) + "\r\n Abnormal VEXLORN STOP\r\n");
        EXPECT_EQ(d.read("auto.con"), "") << f.message;
    }
}

TEST(VexlornEnd, MoreThan500RemovalsAndMoreThan1000LinesWithService) {
    {
        vxtest::WorkDir d;
        vxtest::hand_region(d);
        std::string ovr;
        for (int i = 0; i < 501; ++i) ovr += "-      3   101\r\n";
        d.write("ovr.dat", ovr);
        const vxtest::Result r = d.run("AM");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(last_lines(d.read("report.txt"), 3),
                  crlf({"   Remove Link:  500,     3-  101",
                        " *** COUNT OF REMOVALS        501 OUTSIDE 1 TO 500 IN ovr.dat, LINE     501",
                        " Abnormal VEXLORN STOP"}));
    }
    {
        vxtest::WorkDir d;
        vxtest::hand_region(d);
        std::string lines;
        for (int i = 0; i < 1001; ++i) lines += "LINE MODE=5, N=104\r\n";
        d.write("lines.lin", lines);
        const vxtest::Result r = d.run("AM");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(last_lines(d.read("report.txt"), 2),
                  crlf({" *** COUNT OF LINES WITH SERVICE       1001 OUTSIDE 1 TO 1000 IN lines.lin, LINE    1001",
                        " Abnormal VEXLORN STOP"}));
    }
}

TEST(VexlornEnd, StationNumberZeroEndsWithReturnCode13) {
    vxtest::WorkDir d;
    vxtest::hand_region(d);
    d.write("stations.dat", replace(d.read("stations.dat"), "   3   103", "   0   103"));
    const vxtest::Result r = d.run("AM");
    EXPECT_EQ(r.status, 13);
    EXPECT_EQ(r.out, std::string(CONSOLE_TO_STATIONS) + "\n**FATAL ERROR - STATION NUMBER=0\r\nReturn code 13\r\n");
    EXPECT_EQ(last_lines(d.read("report.txt"), 1),
              " Reading mode:  5  line:                    BUS                 \r\n");
}

TEST(VexlornEnd, TenOverridesForAZoneAreAcceptedTheEleventhStops) {
    vxtest::WorkDir d;
    vxtest::hand_region(d);
    std::string ovr;
    for (int i = 0; i < 10; ++i) ovr += "      12   102      1.00\r\n";
    d.write("ovr.dat", ovr);
    d.write("TRANSIT.MAS", replace(d.read("TRANSIT.MAS"), mas("zonesi", "7"), mas("zonesi", "12")));
    // Twelve zones need a skim of twelve; ten over-rides run through.
    vxtest::Blocked f;
    vxtest::header(f, 12, 0x0A);
    for (int z = 1; z <= 12; ++z)
        for (int t : {2, 4}) vxtest::row_records(f, z, t, std::vector<std::int32_t>(12, 100 * t));
    d.write("skim.bin", f.bytes());
    EXPECT_EQ(d.run("AM").status, 0);
    EXPECT_NE(d.read("report.txt").find(" ZONES REPLACED BY OVER-RIDES:\r\n    12\r\n"), std::string::npos);

    append(d, "ovr.dat", "      12   102      1.00\r\n");
    const vxtest::Result r = d.run("AM");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(ends_with(r.out, "\n\r\nOVER-RIDES\r\n*** TOO MANY OVER-RIDES FOR    12\r\nAbnormal VEXLORN STOP\r\n"))
        << r.out;
    EXPECT_EQ(last_lines(d.read("report.txt"), 3),
              crlf({"   Add:   12-  102, COST=      1.00", " *** TOO MANY OVER-RIDES FOR    12", " Abnormal VEXLORN STOP"}));
    EXPECT_EQ(d.read("auto.con"), "");
}

TEST(VexlornEnd, OverrideFileStartingWithALetterStoresNothing) {
    vxtest::WorkDir d;
    vxtest::hand_region(d);
    d.write("ovr.dat", "X over-rides of the period\r\n       4   102     12.50\r\n");
    const vxtest::Result r = d.run("AM");
    EXPECT_EQ(r.status, 0);
    const std::string rpt = d.read("report.txt");
    EXPECT_NE(rpt.find("\r\n OVER-RIDES\r\n\r\n NUMBER OF SETS =      3\r\n"), std::string::npos);
    EXPECT_EQ(d.read("auto.con").find("COST=   12.50"), std::string::npos);
}

// The skim reader's own faults: the message on the console only, then
// "Abnormal STOP".
TEST(VexlornEnd, SkimOrderErrorsAndPrematureEnd) {
    struct Case {
        std::vector<std::pair<int, int>> records;   // (zone, table) in file order
        const char* message;
    };
    const Case cases[] = {
        {{{1, 2}, {1, 5}},
         "\n\r\n\r\n*** IN FILE  11 *** TABLE ORDER ERROR ***\r\nLOOKING FOR ZONE    1 AND TABLE  4    -- FOUND ZONE    "
         "1 AND TABLE  5\r"},
        {{{1, 2}, {1, 3}, {2, 2}},
         "\n\r\n\r\n*** IN FILE  11 *** ZONAL ORDER ERROR ***\r\nLOOKING FOR ZONE    1 AND TABLE  4    -- FOUND ZONE    "
         "2 AND TABLE  2\r"},
        {{{1, 2}, {1, 3}}, "\n\r\n\r\n*** IN FILE  11 AT ZONE    1 AND TABLE  4 PREMATURE EOF ***\r"},
    };
    for (const Case& c : cases) {
        vxtest::WorkDir d;
        vxtest::hand_region(d);
        vxtest::Blocked f;
        vxtest::header(f, 11, 0x0E);
        for (auto [z, t] : c.records) vxtest::row_records(f, z, t, std::vector<std::int32_t>(11, 300));
        d.write("skim.bin", f.bytes());
        const vxtest::Result r = d.run("AM");
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_TRUE(ends_with(r.out, "\nLOOP OVER INTERNAL ZONES\r\nZONE: \r\n\r" + std::string(c.message) +
                                         "\nAbnormal STOP\r\n"))
            << r.out;
        EXPECT_EQ(last_lines(d.read("report.txt"), 1), "\r\n") << c.message;   // after " NUMBER OF SETS ="
    }
}

TEST(VexlornEnd, SkimFileBeyondTheReaderStopsWithOneClearMessage) {
    auto with = [](int zones, const std::vector<std::int16_t>& record, const std::vector<std::int16_t>& next = {}) {
        vxtest::Blocked f;
        vxtest::header(f, zones, 0x0E);
        f.words(record);
        if (!next.empty()) f.words(next);
        return f.bytes();
    };
    std::vector<std::int16_t> long_record(1202, 0);
    long_record[0] = 1201;
    const std::pair<std::string, const char*> cases[] = {
        {with(9002, {}), " *** ZONE COUNT OF SKIM FILE       9002 OUTSIDE 1 TO 9001 IN skim.bin, RECORD       1"},
        {with(11, {1, 1}), " *** WORD COUNT OF SKIM RECORD          1 OUTSIDE 2 TO 1200 IN skim.bin, RECORD       2"},
        {with(11, long_record), " *** WORD COUNT OF SKIM RECORD       1201 OUTSIDE 2 TO 1200 IN skim.bin, RECORD       2"},
        {with(11, {4, 1, 2, vxtest::column_word(12), vxtest::low_word(5)}),
         " *** COLUMN OF SKIM RECORD         12 OUTSIDE 1 TO ITS ZONE COUNT IN skim.bin, RECORD       2"},
        // A record ending on a column word of the last column moves the
        // counter beyond the row for the next record's value word.
        {with(11, {3, 1, 2, vxtest::column_word(11)}, {3, 1, 2, vxtest::low_word(5)}),
         " *** COLUMN OF SKIM RECORD         12 OUTSIDE 1 TO ITS ZONE COUNT IN skim.bin, RECORD       3"},
        {with(11, {4, 1, 2, vxtest::column_word(11), vxtest::low_word(5)}), nullptr},   // fine: column 11 is the last
    };
    for (const auto& [bytes, message] : cases) {
        vxtest::WorkDir d;
        vxtest::hand_region(d);
        d.write("skim.bin", bytes);
        const vxtest::Result r = d.run("AM");
        if (message == nullptr) {
            // Row 1 of table 2 is complete; the table-4 row is missing.
            EXPECT_NE(r.out.find("PREMATURE EOF"), std::string::npos);
            continue;
        }
        EXPECT_EQ(r.status, 1) << message;
        EXPECT_EQ(last_lines(d.read("report.txt"), 2), std::string(message) + "\r\n Abnormal VEXLORN STOP\r\n");
        EXPECT_TRUE(ends_with_fault(r.out, message)) << r.out;
    }
}

TEST(VexlornEnd, LongLineFileLinesKeepEveryCharacter) {
    vxtest::WorkDir d;
    vxtest::hand_region(d);
    // "N=104" ends in column 118: the rewritten line is 123 columns and the
    // whole node number is still read.
    const std::string bus = vxtest::pad("LINE NAME=\"BUS\", MODE=5,", 113) + "N=104";
    d.write("lines.lin", replace(d.read("lines.lin"), "LINE NAME=\"BUS\", MODE=5, N=104", bus));
    const vxtest::Result r = d.run("AM");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(d.read("dummy.lin").find("\r\n" + vxtest::pad("&LINE NAME=\"BUS\", MODE=5,", 114) + "NODES=104\r\n"),
              std::string::npos);
    EXPECT_NE(d.read("report.txt").find("   4    104     11    500      1   5001\r\n"), std::string::npos);
}

}  // namespace
