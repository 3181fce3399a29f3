// Whole runs of the built program in a fresh directory: the example region
// with every output compared byte for byte, and the fatal paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "support/fixtures.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path DATA = fs::path(TT_SOURCE_DIR) / "tests/pivane/data";

using fixtures::mask_stamps;
using fixtures::slurp;

std::string key(const std::string& k, const std::string& v) {
    std::string line = k;
    line.resize(29, ' ');
    return line + v + "\r\n";
}

// A working directory holding the example region's inputs.
class Sandbox {
public:
    Sandbox() {
        for (const auto& e : fs::directory_iterator(DATA / "run")) fs::copy(e.path(), dir / e.path().filename());
    }
    void put(const std::string& name, const std::string& text) const { fixtures::spit(dir / name, text); }
    void append(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary | std::ios::app) << text;
    }
    int run(const std::string& args = "") {
        fixtures::Ran r = fixtures::run("cd '" + dir.string() + "' && " + env + " '" TT_BIN_DIR "/pivane' " + args);
        out = std::move(r.out);
        err = std::move(r.err);
        return r.status;
    }
    std::string file(const std::string& name) const { return slurp(dir / name); }
    bool has(const std::string& name) const { return fs::exists(dir / name); }

    const fixtures::ScratchDir scratch{"pivane_run"};
    const fs::path dir = scratch.path();
    std::string env;  // settings of the run's environment, as NAME=value
    std::string out;
    std::string err;
};

TEST(Run, ExampleRegionByteForByte) {
    Sandbox s;
    ASSERT_EQ(s.run(), 0) << s.err;
    EXPECT_EQ(s.err, "");
    EXPECT_EQ(mask_stamps(s.out), slurp(DATA / "expected/stdout.txt"));
    for (const char* name : {"pivane.out", "walkam.out", "walkmd.out", "pcw.dat"})
        EXPECT_EQ(mask_stamps(s.file(name)), slurp(DATA / "expected" / name)) << name;
    // The scratch files are anonymous, and a normal end writes no error log.
    for (const char* name : {"pivaneam.scr", "pivanemd.scr", "fort.25"}) EXPECT_FALSE(s.has(name)) << name;
}

TEST(Run, ProgressLinesEveryThousandLines) {
    Sandbox s;
    std::string comments;
    for (int i = 0; i < 1986; ++i) comments += "; comment\r\n";
    s.append("walkam.leg", comments);  // 14 + 1986 lines: the 1000th and the 2000th
    s.put("walkmd.leg", comments.substr(0, 999 * 11));  // 999 lines: none
    ASSERT_EQ(s.run(), 0) << s.err;
    const std::string lines = "    line  1000\r\n    line  2000\r\n";
    const std::size_t at = s.out.find("    line ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(s.out.substr(at, lines.size()), lines);
    EXPECT_EQ(s.out.find("    line ", at + lines.size()), std::string::npos);
    // In the run log each follows the console line directly, without an empty line.
    const std::string log = s.file("pivane.out");
    EXPECT_NE(log.find(lines), std::string::npos);
    EXPECT_EQ(log.find("    line ", log.find(lines) + lines.size()), std::string::npos);
}

// Numbers of the master key file come from fixed columns with implied
// decimals; a key in any case counts, and the last record of a key wins.
TEST(Run, KeyValuesFromFixedColumns) {
    const struct {
        const char* key;
        const char* value;
        const char* listed;
    } cases[] = {
        {"WALKSPD", "3", " WalkSpeed = 0.3\r\n"},
        {"walkspd", "30", " WalkSpeed = 3.0\r\n"},
        {"AVGWALK", "25", " AvgWalkDistance = 0.025\r\n"},
        {"AVGWALK", "0.25 miles", " AvgWalkDistance = 0.250\r\n"},
        {"MinPcw", " 7", " Min PCW =   7\r\n"},
    };
    for (const auto& c : cases) {
        Sandbox s;
        s.append("transit.mas", key(c.key, c.value));
        ASSERT_EQ(s.run(), 0) << c.key << " " << c.value << s.err;
        EXPECT_NE(s.out.find(c.listed), std::string::npos) << c.key << " " << c.value;
    }
}

// A run that ends through DERR: the message on the console and in fort.25,
// "17" on the error stream, exit status 17.
struct Fatal {
    const char* name;
    std::function<void(Sandbox&)> setup;
    std::string message;  // the message lines as DERR writes them
};

std::string many_connectors(int zones, int per_zone) {
    std::string legs;
    for (int z = 1; z <= zones; ++z)
        for (int n = 0; n < per_zone; ++n)
            legs += "NT LEG=" + std::to_string(z) + "-" + std::to_string(6000 + n) +
                    " MODE=1 COST=5 DIST=0.2 ONEWAY=T\r\n";
    return legs;
}

TEST(Run, FatalPaths) {
    const std::string stop = "Abnormal Stop!\r\n";
    const Fatal cases[] = {
        {"run log not openable", [](Sandbox& s) { fs::create_directory(s.dir / "pivane.out"); },
         "Problem opening file: pivane.out (a directory). Abnormal Stop!\r\n"},
        {"output leg file not openable", [](Sandbox& s) { fs::create_directory(s.dir / "walkam.out"); },
         "Problem opening file: walkam.out. Abnormal Stop!\r\n"},
        {"missing master key file", [](Sandbox& s) { fs::remove(s.dir / "transit.mas"); },
         "File: Transit.Mas does not exist. Abnormal Stop!\r\n"},
        {"missing leg file", [](Sandbox& s) { fs::remove(s.dir / "walkmd.leg"); },
         "File: walkmd.leg does not exist. Abnormal Stop!\r\n"},
        // An update in place of a file that is not there: the output's hold
        // does not make the input.
        {"missing percent-walk file to update",
         [](Sandbox& s) { s.append("transit.mas", key("FPCWALKIN", "new.dat") + key("FPCWALKOUT", "new.dat")); },
         "File: new.dat does not exist. Abnormal Stop!\r\n"},
        {"blank leg file name", [](Sandbox& s) { s.append("transit.mas", key("FLEGINAM", "")); },
         "File: Filename not specified! does not exist. Abnormal Stop!\r\n"},
        // The scratch files have no name the modeller can find: their directory is named.
        {"scratch directory missing", [](Sandbox& s) { s.env = "TMPDIR=no-such-dir"; },
         "File: no-such-dir does not exist. Abnormal Stop!\r\n"},
        {"scratch directory a file", [](Sandbox& s) { s.env = "TMPDIR=pcw.dat"; },
         "Scratch files cannot be made in pcw.dat: it is not a directory.\r\n" + stop},
        {"line without MODE",
         [](Sandbox& s) { s.put("walkam.leg", "; AM\r\n\r\nNT LEG=1-101 MOD=1 COST=14 DIST=0.7 ONEWAY=T\r\n"); },
         "Line 3 of walkam.leg has NT but no MODE.\r\n" + stop},
        {"line without ONEWAY", [](Sandbox& s) { s.append("walkmd.leg", "\r\nNT LEG=1-9 MODE=1 COST=1 DIST=1\r\n"); },
         "Line 11 of walkmd.leg has NT but no ONEWAY.\r\n" + stop},
        {"connector at zone 0", [](Sandbox& s) { s.append("walkam.leg", "NT LEG=0-17 MODE=1 COST=1 DIST=1 ONEWAY=T\r\n"); },
         "Connector 0-17 in walkam.leg, line 15, starts at zone 0, outside 1 to 5000.\r\n" + stop},
        {"connector without LEG", [](Sandbox& s) { s.append("walkam.leg", "NT MODE=1 COST=1 DIST=1 ONEWAY=T\r\n"); },
         "Connector 0-0 in walkam.leg, line 15, starts at zone 0, outside 1 to 5000.\r\n" + stop},
        {"101 connectors of a zone", [](Sandbox& s) { s.append("walkam.leg", many_connectors(1, 101)); },
         "Zone 1 has more than 100 connectors in walkam.leg, line 113.\r\n" + stop},
        {"more than 50000 records",
         [](Sandbox& s) {
             s.append("transit.mas", key("ZONESA", "5000"));
             std::string pcw;
             char line[32];
             for (int z = 1; z <= 251; ++z) {
                 std::snprintf(line, sizeof line, "%5d%6d\r\n", z, 100);
                 pcw += line;
             }
             s.put("pcw.dat", pcw);
             s.put("walkam.leg", many_connectors(251, 100));
         },
         "Period 1 gives more than 50000 connector records: connector 251-6000 in walkam.leg, line 25001, passes "
         "the limit.\r\n" + stop},
        {"ZONESA above 5000", [](Sandbox& s) { s.append("transit.mas", key("ZONESA", "5001")); },
         "ZONESA in Transit.Mas, line 15, is 5001, not between 1 and 5000.\r\n" + stop},
        {"ZONESA 0", [](Sandbox& s) { s.append("transit.mas", key("ZONESA", "   0")); },
         "ZONESA in Transit.Mas, line 15, is 0, not between 1 and 5000.\r\n" + stop},
        {"WALKSPD 0", [](Sandbox& s) { s.append("transit.mas", key("WALKSPD", "0.0")); },
         "WALKSPD in Transit.Mas, line 15, is not above 0: no walk time can be derived.\r\n" + stop},
        {"AVGWALK blank", [](Sandbox& s) { s.append("transit.mas", key("AVGWALK", "")); },
         "AVGWALK in Transit.Mas, line 15, is not above 0: every connector would vanish.\r\n" + stop},
        // A key the file does not give is named as absent, wherever a
        // misspelt one stands.
        {"AVGWALK misspelt",
         [](Sandbox& s) {
             std::string keys = s.file("transit.mas");
             keys.replace(keys.find("AVGWALK "), 8, "AVGWLK  ");
             s.put("transit.mas", keys);
         },
         "AVGWALK, absent from Transit.Mas, is not above 0: every connector would vanish.\r\n" + stop},
        // A key whose line does not give the value where it is read is not
        // absent: that line is named, and what stands where it should not.
        {"WALKSPD followed by a tab",
         [](Sandbox& s) {
             std::string keys = s.file("transit.mas");
             keys.replace(keys.find("WALKSPD "), 32, "WALKSPD\t3.0");
             s.put("transit.mas", keys);
         },
         "WALKSPD in Transit.Mas, line 9, is not read: column 8 holds a tab, where only blanks may stand between the "
         "key and its value in column 30.\r\n" + stop},
        // A name longer than the 100 characters kept would open another
        // file (here walkam.leg): an input's name counts from its first
        // character, an output's from column 30.
        {"leg file name of 102 characters",
         [](Sandbox& s) {
             std::string name;
             for (int i = 0; i < 45; ++i) name += "./";
             s.append("transit.mas", key("FLEGINAM", name + "walkam.leg_B"));
         },
         "FLEGINAM in Transit.Mas, line 15, names a file of 102 characters: at most 100 are kept.\r\n" + stop},
        {"output name past column 129",
         [](Sandbox& s) {
             std::string name;
             for (int i = 0; i < 44; ++i) name += "./";
             s.append("transit.mas", key("FLEGOUTAM", "  " + name + "walkam.out_"));
         },
         "FLEGOUTAM in Transit.Mas, line 15, names a file of 99 characters after 2 blanks: at most 100 characters "
         "are kept, the blanks included.\r\n" + stop},
        {"percent-walk zone above 5000", [](Sandbox& s) { s.append("pcw.dat", " 5001    10\r\n"); },
         "Zone 5001 in pcw.dat, line 13, is outside 1 to 5000.\r\n" + stop},
        {"percent-walk zone 0", [](Sandbox& s) { s.append("pcw.dat", "    0    10\r\n"); },
         "Zone 0 in pcw.dat, line 13, is outside 1 to 5000.\r\n" + stop},
        // Blank in the columns of a record but not a blank line: zone 0.
        {"percent-walk line blank in its columns",
         [](Sandbox& s) { s.append("pcw.dat", std::string(29, ' ') + "   12\r\n"); },
         "Zone 0 in pcw.dat, line 13, is outside 1 to 5000.\r\n" + stop},
    };
    for (const Fatal& c : cases) {
        Sandbox s;
        c.setup(s);
        EXPECT_EQ(s.run(), 17) << c.name;
        EXPECT_EQ(s.err, "17\r\n") << c.name;
        EXPECT_EQ(s.file("fort.25"), c.message) << c.name;
        ASSERT_GE(s.out.size(), c.message.size()) << c.name;
        EXPECT_EQ(s.out.substr(s.out.size() - c.message.size()), c.message) << c.name;
        EXPECT_TRUE(s.has("pivane.out")) << c.name;
    }
}

TEST(Run, ArgumentGiven) {
    Sandbox s;
    EXPECT_EQ(s.run("AM"), 17);
    EXPECT_EQ(s.out, "Usage: PIVANE2\r\n\r\nIncorrect number of command-line arguments. Abnormal Stop!\r\n");
    EXPECT_EQ(s.err, "17\r\n");
    EXPECT_FALSE(s.has("pivane.out"));
}

// A failed read hands its status to DERR with the last failure's description.
TEST(Run, ReadFailuresThroughDerr) {
    const struct {
        const char* name;
        const char* file;
        const char* text;
        const char* first_line;  // up to the file's path
        const char* place;       // after the file's path: the line the modeller edits, not a scratch file's
    } cases[] = {
        {"group error", "walkam.leg", "NT LEG=1-101 MODE=abc COST=14 DIST=0.7 ONEWAY=T\r\n",
         "Error   17: syntax error in a keyword group, channel 11, file ", "/walkam.leg, line 15, key MODE"},
        {"percent walk not a number", "pcw.dat", "    1   abc\r\n", "Error   64: input conversion error, channel 11, file ",
         "/pcw.dat, line 13, columns 6-11, field PkProd"},
    };
    for (const auto& c : cases) {
        Sandbox s;
        s.append(c.file, c.text);
        EXPECT_EQ(s.run(), 17) << c.name;
        const std::string log = s.file("fort.25");
        EXPECT_EQ(log.rfind(c.first_line, 0), 0u) << c.name << ": " << log;
        EXPECT_NE(log.find(std::string(c.place) + ".\r\nAbnormal Stop!\r\n"), std::string::npos) << c.name << ": " << log;
    }
}

// An AM output already written stays whole when MD fails.
TEST(Run, FailureInMdKeepsTheAmOutput) {
    Sandbox s;
    fs::remove(s.dir / "walkmd.leg");
    EXPECT_EQ(s.run(), 17);
    EXPECT_EQ(s.file("walkam.out"), slurp(DATA / "expected/walkam.out"));
}

// A number that the master key template cannot convert is not DERR's: the
// run ends with the record layer's diagnostic.
TEST(Run, KeyValueThatDoesNotConvert) {
    Sandbox s;
    s.append("transit.mas", key("WALKSPD", "abc"));
    const int status = s.run();
    EXPECT_NE(status, 0);
    EXPECT_NE(status, 17);
    EXPECT_FALSE(s.has("fort.25"));
    EXPECT_NE(s.err.find("input conversion error"), std::string::npos) << s.err;
}

}  // namespace
