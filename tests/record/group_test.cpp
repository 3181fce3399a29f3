// Keyword groups read from a file channel: the search, the item grammar, the
// assignment by kind and the statuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "record/channel.hpp"
#include "record/group.hpp"
#include "support/fixtures.hpp"

using fixtures::spit;
using fixtures::TempDir;

namespace {

// Channel number shared by every test here; run_cases closes it after each case so that the next
// case can open it again.
constexpr int CH = 18;

// A group with one item of every kind: scalars, arrays, texts.
struct Line {
    // Zero, blanks and zeros are the starting values that show() treats as untouched, so a read
    // that stores 0 into an item is not told apart from one that never reached it.
    std::int32_t mode = 0;
    // Six elements, so a seventh value or a subscript of 7 falls past the end, as the failure
    // cases check.
    std::int32_t nodes[6] = {};
    float xyspeed = 0.0f;
    std::int32_t oneway = 0;  // logical
    // Twelve characters with no initializer; the constructor fills them with blanks, and show()
    // prints them between bars so that trailing blanks can be seen.
    char name[12];
    std::int16_t h = 0;
    std::int8_t b = 0;  // 8-bit logical
    // Two texts of four characters each, given to In::texts as one run of 8 characters.
    char names[2][4];
    // Binds each key to a field of this object; read_group stores the values it reads into those
    // fields by key.
    rec::GroupDef def;

    Line() {
        std::fill(std::begin(name), std::end(name), ' ');
        std::fill(&names[0][0], &names[0][0] + 8, ' ');
        // The keys are written here in upper case, and the cases show them matched whatever the
        // case used in the file.
        def = {"LINE",
               {{"MODE", rec::In(mode)},
                {"NODES", rec::In(std::span<std::int32_t>(nodes))},
                {"XYSPEED", rec::In(xyspeed)},
                {"ONEWAY", rec::In::logical(oneway)},
                {"NAME", rec::In(rec::Text(name, sizeof name))},
                {"H", rec::In(h)},
                {"B", rec::In::logical(b)},
                {"NAMES", rec::In::texts(&names[0][0], 4, 2)}}};
    }
    // Copying and assignment are deleted because def is made from this object's own members, so
    // each Line must keep its own def.
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    // The items that no longer hold their first values, as "KEY=values".
    std::string show() const {
        // Builds space-separated "KEY=value" pairs in the fixed order of the fields, whatever
        // their order in the file: "&LINE NAME=ab,MODE=2 /" shows as "MODE=2 NAME=|ab          |".
        std::string out;
        auto add = [&](const char* key, const std::string& v) {
            out += (out.empty() ? "" : " ") + std::string(key) + "=" + v;
        };
        if (mode != 0) add("MODE", std::to_string(mode));
        std::string n;
        bool any = false;
        // All six elements are printed once any of them is nonzero, so a single value 1 shows as
        // "1,0,0,0,0,0".
        for (int v : nodes) {
            n += (n.empty() ? "" : ",") + std::to_string(v);
            any = any || v != 0;
        }
        if (any) add("NODES", n);
        if (xyspeed != 0.0f) {
            char buf[32];
            // %.9g prints enough digits to tell floats apart, so 0.1 read into the float shows as
            // 0.100000001.
            std::snprintf(buf, sizeof buf, "%.9g", double(xyspeed));
            add("XYSPEED", buf);
        }
        if (oneway != 0) add("ONEWAY", std::to_string(oneway));
        // NAME counts as changed only when some character is not a blank, so a stored empty text
        // '' leaves it out.
        if (std::string(name, sizeof name) != std::string(sizeof name, ' '))
            add("NAME", "|" + std::string(name, sizeof name) + "|");
        if (h != 0) add("H", std::to_string(h));
        if (b != 0) add("B", std::to_string(b));
        // NAMES is printed as its two 4-character halves, each between bars, e.g. "|cd  |cd  |".
        std::string all(&names[0][0], 8);
        if (all != std::string(8, ' ')) add("NAMES", "|" + all.substr(0, 4) + "|" + all.substr(4) + "|");
        return out;
    }
};

// Each test runs between rec::start with default conventions and rec::finish, and dir lasts as
// long as the test.
class Groups : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override { rec::start(rec::Conventions{}, 0, nullptr); }
    void TearDown() override { rec::finish(); }
    // Writes the bytes to groups.txt and opens them on CH as an existing text file; a failed
    // ASSERT returns only from this helper, so the calling test goes on.
    void file(const std::string& bytes) {
        spit("groups.txt", bytes);
        ASSERT_EQ(rec::open(CH, "groups.txt", rec::Way::Existing, rec::Form::Text, rec::Ask::Full), 0);
    }
};

// One file's content, the statuses expected from successive read_group calls on it, and what
// show() gives after the last of them.
struct Case {
    const char* file;
    std::vector<int> statuses;  // of successive reads
    const char* state;          // Line::show() afterwards
};

// For each case: write and open the file, read with a fresh Line so that every value starts from
// zero, check each status and then the state, and close CH. Only as many reads are made as
// statuses are listed, so {0} checks the first group alone.
void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        spit("groups.txt", c.file);
        ASSERT_EQ(rec::open(CH, "groups.txt", rec::Way::Existing, rec::Form::Text, rec::Ask::Full), 0);
        Line t;
        for (std::size_t k = 0; k < c.statuses.size(); ++k)
            EXPECT_EQ(rec::read_group(CH, t.def, rec::Ask::Full), c.statuses[k]) << "read " << k + 1;
        EXPECT_EQ(t.show(), c.state);
        rec::close(CH);
    }
}

}  // namespace

// The name is found after "&" or "$", in any case; "&LINEX", "&LIN", "&LINE2" and "& LINE" are
// passed over. "/", a second "&" or "$END" ends the group, and a file without such a group gives
// -1, while ",", "(" or "_" right after the name gives 17.
TEST_F(Groups, SearchPassesOverEverythingUpToTheWholeName) {
    run_cases({
        {"junk line\n&OTHER MODE=9 /\n  xx &LINE MODE=5 /\n", {0}, "MODE=5"},
        {"$LINE MODE=6 $END\n", {0}, "MODE=6"},
        {"&line mode=7, name=abc /\n", {0}, "MODE=7 NAME=|abc         |"},
        {"&LiNe MODE=8 /", {0}, "MODE=8"},
        {"&LINEX MODE=1 / &LIN MODE=2 /\n&LINE2 MODE=3 /\n& LINE MODE=4 /\n&LINE MODE=5 /", {0}, "MODE=5"},
        {"&LINE/\n", {0}, ""},
        {"&LINE&", {0}, ""},
        {"&LINE\tMODE=3/", {0}, "MODE=3"},
        {"&LINE\nMODE=3\n/", {0}, "MODE=3"},
        {"", {-1}, ""},
        {"no group here\n&OTHER MODE=1 /\n", {-1}, ""},
        // A wrong character right after the name.
        {"&LINE, MODE=1 /", {17}, ""},
        {"&LINE(1) /", {17}, ""},
        {"&LINE_A MODE=1 /", {17}, ""},
    });
}

// All reads of a case fill one Line, so the state is what the reads left together, and the last
// status shows the search running out after the last group.
TEST_F(Groups, EachReadGoesOnAfterTheEndOfThePreviousGroup) {
    run_cases({
        // "/END" after the end: passed over by the next search.
        {"&LINE MODE=5 /END\n&LINE MODE=6 /END\n", {0, 0, -1}, "MODE=6"},
        // Two groups on one line.
        {"&LINE MODE=1 / &LINE MODE=2 /", {0, 0, -1}, "MODE=2"},
        // The second "&" ends the group; what follows is no group of this name.
        {"&LINE MODE=5 & NAME=x /\n", {0, -1}, "MODE=5"},
        // The "$" that ended the first group is not found again.
        {"&LINE MODE=5 $LINE MODE=6 /\n", {0, -1}, "MODE=5"},
        // Values keep from one read to the next: nulls leave them.
        {"&LINE NAME=abc MODE=1 NODES=1,2,3 /\n&LINE NAME=, MODE=3 NODES=,,9 /\n", {0, 0},
         "MODE=3 NODES=1,2,9,0,0,0 NAME=|abc         |"},
        // A template-style line read after the group is not confused with it.
        {"&LINE MODE=5 /\n\n&LINE\n MODE=7\n /", {0, 0}, "MODE=7"},
    });
}

// The search for FILES reads past the PARMS group, so the later search for PARMS starts after it,
// returns -1 and leaves parms at its first values; the two Lines differ only in their group names.
TEST_F(Groups, ReadingOneGroupPassesOverAnotherThatIsThenNotFoundAgain) {
    file("&PARMS MODE=2 /\n&FILES NAME='in.prn' /\n");
    Line files;
    Line parms;
    files.def.name = "FILES";
    parms.def.name = "PARMS";
    EXPECT_EQ(rec::read_group(CH, files.def, rec::Ask::Full), 0);
    EXPECT_EQ(rec::read_group(CH, parms.def, rec::Ask::Full), -1);
    EXPECT_EQ(files.show(), "NAME=|in.prn      |");
    EXPECT_EQ(parms.show(), "");
}

// Cases for repeat counts ("3*7"), null repeats ("2*"), subscripts counted from 1 that start the
// values at that element, and separators made of commas, blanks, tabs and line ends, where an
// empty place leaves its element as it was.
TEST_F(Groups, ItemsSubscriptsRepeatsAndNulls) {
    run_cases({
        {"&LINE NODES=3*7, XYSPEED=1 /", {0}, "NODES=7,7,7,0,0,0 XYSPEED=1"},
        {"&LINE NODES=2*,5 /", {0}, "NODES=0,0,5,0,0,0"},
        {"&LINE NODES=2* 5 /", {0}, "NODES=0,0,5,0,0,0"},
        {"&LINE NODES(2)=8,9 NODES(1)=4 /", {0}, "NODES=4,8,9,0,0,0"},
        {"&LINE NODES=1 2 3 /", {0}, "NODES=1,2,3,0,0,0"},
        {"&LINE NODES=1,2,\n3,4 /", {0}, "NODES=1,2,3,4,0,0"},
        {"&LINE NODES=1,2\n,3 /", {0}, "NODES=1,2,3,0,0,0"},
        {"&LINE NODES=1 , 2 ,3\t,\t4/", {0}, "NODES=1,2,3,4,0,0"},
        {"&LINE NODES=1,,3 /", {0}, "NODES=1,0,3,0,0,0"},
        {"&LINE NODES=1, ,, 4 /", {0}, "NODES=1,0,0,4,0,0"},
        {"&LINE NODES(5)=2*9 /", {0}, "NODES=0,0,0,0,9,9"},
        {"&LINE NODES ( 3 ) = 6 /", {0}, "NODES=0,0,6,0,0,0"},
        {"&LINE NAMES(2)='ab' NAMES='x' /", {0}, "NAMES=|x   |ab  |"},
        {"&LINE NAMES=2*'cd' /", {0}, "NAMES=|cd  |cd  |"},
        // An item given twice: the last value wins.
        {"&LINE MODE=1 MODE=2 NODES=5,6 NODES=7 /", {0}, "MODE=2 NODES=7,6,0,0,0,0"},
        {"&LINE MODE=5/", {0}, "MODE=5"},
        {"&LINE MODE=\n5 /", {0}, "MODE=5"},
        {"&LINE MODE= , NAME=q /", {0}, "NAME=|q           |"},
        {"&LINE\n  mode = 4\n  xySpeed= 2.5 ,\n  oneway=T\n/\n", {0}, "MODE=4 XYSPEED=2.5 ONEWAY=-1"},
    });
}

// Quoted texts double their quote to hold it, drop a line end inside them, and are cut to the 12
// characters of NAME; unquoted texts end at a blank, comma, "&", "/" or "!", and any value, a
// number included, is taken as text.
TEST_F(Groups, TextsQuotedAndUnquoted) {
    run_cases({
        {"&LINE NAME='it''s a b' /", {0}, "NAME=|it's a b    |"},
        {"&LINE NAME=\"x\"\"y'z\" /", {0}, "NAME=|x\"y'z       |"},
        // A line end inside the quotes is dropped.
        {"&LINE NAME='ab\ncd' /", {0}, "NAME=|abcd        |"},
        {"&LINE NAME='a/b&c$d!e' /", {0}, "NAME=|a/b&c$d!e   |"},
        {"&LINE NAME='' /", {0}, ""},
        {"&LINE NAME='abcdefghijklmnopq' /", {0}, "NAME=|abcdefghijkl|"},
        {"&LINE NAME=abcdefghijklmnopq /", {0}, "NAME=|abcdefghijkl|"},
        {"&LINE NAME=5 /", {0}, "NAME=|5           |"},
        {"&LINE NAME=-1.5E3 /", {0}, "NAME=|-1.5E3      |"},
        {"&LINE NAME=a'b /", {0}, "NAME=|a'b         |"},
        // Unquoted texts end at the listed characters.
        {"&LINE NAME=ab&cd", {0}, "NAME=|ab          |"},
        {"&LINE NAME=ab/cd", {0}, "NAME=|ab          |"},
        {"&LINE NAME=ab!cd\n/", {0}, "NAME=|ab          |"},
        {"&LINE NAME=ab,MODE=2 /", {0}, "MODE=2 NAME=|ab          |"},
        // A second word is a second value.
        {"&LINE NAME=a b /", {18}, "NAME=|a           |"},
        // Parentheses make no key without the "=" after them.
        {"&LINE NAME=Run(2007) MODE=2 /", {0}, "MODE=2 NAME=|Run(2007)   |"},
        {"&LINE NAMES=ab c(1) NODES ( 2 ) =5 /", {0}, "NODES=0,5,0,0,0,0 NAMES=|ab  |c(1)|"},
        {"&LINE NAMES=ab c(1 /", {0}, "NAMES=|ab  |c(1 |"},
    });
}

// Inside a group "!" hides the rest of its line, "/" included: in the first case "MODE=6 / &LINE"
// is hidden, so NODES=1 belongs to the first group. Outside a group the "!" is ordinary text, so
// the group after it is found.
TEST_F(Groups, CommentsRunToTheEndOfTheirLine) {
    run_cases({
        {"&LINE MODE=5 ! MODE=6 / &LINE\n NODES=1 /", {0}, "MODE=5 NODES=1,0,0,0,0,0"},
        {"&LINE ! the group\n MODE=5! five\n/", {0}, "MODE=5"},
        // Outside a group "!" means nothing: anything may stand before the "&".
        {"! &LINE MODE=1 /\n&LINE MODE=2 /", {0}, "MODE=1"},
        {"&LINE NODES=1,!c\n,3 /", {0}, "NODES=1,0,3,0,0,0"},
    });
}

// For integers only a leading sign and digits count (5.7 gives 5, 5E1 gives 5), yet "-5.5" and
// "-5E1" give 17; T and F store -1 and 0 in any numeric item; a quoted value gives 64 for numbers
// and logicals; logicals take their first letter after an optional dot, and a number is stored as
// it is.
TEST_F(Groups, AssignmentByKind) {
    run_cases({
        // Integers: only the digits before the first other character count.
        {"&LINE MODE=5.7 /", {0}, "MODE=5"},
        {"&LINE MODE=0.5 MODE=7 MODE=0.5 /", {0}, ""},
        {"&LINE MODE=5E1 /", {0}, "MODE=5"},
        {"&LINE MODE=+3 /", {0}, "MODE=3"},
        {"&LINE MODE=-12 /", {0}, "MODE=-12"},
        {"&LINE MODE=T /", {0}, "MODE=-1"},
        {"&LINE MODE=3 MODE=.false. /", {0}, ""},
        {"&LINE H=-7 B=5 /", {0}, "H=-7 B=5"},
        {"&LINE MODE=-5.5 /", {17}, ""},
        {"&LINE MODE=-5E1 /", {17}, ""},
        {"&LINE MODE=abc /", {17}, ""},
        {"&LINE MODE=- /", {17}, ""},
        {"&LINE MODE=\"5\" /", {64}, ""},
        // Reals.
        {"&LINE XYSPEED=12 /", {0}, "XYSPEED=12"},
        {"&LINE XYSPEED=1.5E1 /", {0}, "XYSPEED=15"},
        {"&LINE XYSPEED=2D0 /", {0}, "XYSPEED=2"},
        {"&LINE XYSPEED=-.5 /", {0}, "XYSPEED=-0.5"},
        {"&LINE XYSPEED=0.1 /", {0}, "XYSPEED=0.100000001"},
        {"&LINE XYSPEED=.t /", {0}, "XYSPEED=-1"},
        {"&LINE XYSPEED='1' /", {64}, ""},
        {"&LINE XYSPEED=x1 /", {17}, ""},
        {"&LINE XYSPEED=1.2.3 /", {17}, ""},
        // Logicals.
        {"&LINE ONEWAY=.TRUE. /", {0}, "ONEWAY=-1"},
        {"&LINE ONEWAY=tx /", {0}, "ONEWAY=-1"},
        {"&LINE ONEWAY=5 /", {0}, "ONEWAY=5"},
        {"&LINE ONEWAY=T ONEWAY=.f /", {0}, ""},
        {"&LINE B=T /", {0}, "B=-1"},
        {"&LINE ONEWAY='T' /", {64}, ""},
        {"&LINE ONEWAY=yes /", {17}, ""},
    });
}

// A failure stops storing at the value that caused it: "NODES(5)=3*7" stores elements 5 and 6 and
// returns 18 for the third 7. Too many values give 18, an unknown key or a subscript outside 1 to
// 6 gives 19, and a break in the item grammar gives 17.
TEST_F(Groups, FailuresEndTheReadWithTheValuesBeforeThemStored) {
    run_cases({
        {"&LINE NODES=1,2,3,4,5,6,7 /", {18}, "NODES=1,2,3,4,5,6"},
        {"&LINE NODES(5)=3*7 /", {18}, "NODES=0,0,0,0,7,7"},
        {"&LINE MODE=1, 2 /", {18}, "MODE=1"},
        {"&LINE MODE=1 NODES(7)=1 /", {19}, "MODE=1"},
        {"&LINE NODES(0)=1 /", {19}, ""},
        {"&LINE NODES(-1)=1 /", {19}, ""},
        {"&LINE MODE=1 BOGUS=1 /", {19}, "MODE=1"},
        {"&LINE mode(1)=5 /", {17}, ""},
        {"&LINE NAME(1)=5 /", {17}, ""},
        {"&LINE MODE 5 /", {17}, ""},
        {"&LINE MODE\n=5 /", {17}, ""},
        {"&LINE NODES(2=5 /", {17}, ""},
        {"&LINE NODES()=5 /", {17}, ""},
        {"&LINE 5 /", {17}, ""},
        {"&LINE =5 /", {17}, ""},
        {"&LINE NODES=0*5 /", {17}, ""},
        {"&LINE MODE=1 NODES=1 ONEWAY=\"a\" XYSPEED=2 /", {64}, "MODE=1 NODES=1,0,0,0,0,0"},
    });
}

// At end of file a number or logical that stops exactly at its line end is dropped and gives 17; a
// blank, comma or comment after it, or a following line, lets it be stored and gives -1.
// "NODES=1,2\n" keeps the 1 and drops only the 2.
TEST_F(Groups, EndOfFileInsideAGroup) {
    run_cases({
        // A number or logical followed only by its line end: not stored, 17.
        {"&LINE MODE=5\n", {17}, ""},
        {"&LINE MODE=5", {17}, ""},
        {"&LINE NODES=1,2\n", {17}, "NODES=1,0,0,0,0,0"},
        {"&LINE ONEWAY=T\n", {17}, ""},
        {"&LINE NODES=3*7\n", {17}, ""},
        // Anything else: -1, the values stored.
        {"&LINE MODE=5 \n", {-1}, "MODE=5"},
        {"&LINE MODE=5\n\n", {-1}, "MODE=5"},
        {"&LINE MODE=5,\n", {-1}, "MODE=5"},
        {"&LINE MODE=5 ! five\n", {-1}, "MODE=5"},
        {"&LINE NAME=abc\n", {-1}, "NAME=|abc         |"},
        {"&LINE NAME='abc\n", {-1}, ""},
        {"&LINE NODES=2*\n", {-1}, ""},
        {"&LINE\n", {-1}, ""},
        {"&LINE MODE=\n", {-1}, ""},
        // The number is stored as soon as another line follows.
        {"&LINE MODE=5\nNODES=1 \n", {-1}, "MODE=5 NODES=1,0,0,0,0,0"},
    });
}

// With EndOnly the statuses 0 and -1 are returned, but 17 throws RunEnd with unhandled_status(17),
// and last_failure still records the number and the channel; with Nothing even the end of file
// throws, with unhandled_status(24). The rewind lets the second search run over "&OTHER /" again
// from the start.
TEST_F(Groups, StatusesGoAsTheStatementAsks) {
    Line t;
    file("&LINE MODE=5 /\n&LINE MODE=x /\n");
    EXPECT_EQ(rec::read_group(CH, t.def, rec::Ask::EndOnly), 0);
    try {
        rec::read_group(CH, t.def, rec::Ask::EndOnly);
        ADD_FAILURE() << "a syntax error ended nothing";
    } catch (const rec::RunEnd& e) {
        EXPECT_EQ(e.status, rec::unhandled_status(17));
    }
    EXPECT_EQ(rec::last_failure().number, 17);
    EXPECT_EQ(rec::last_failure().channel, CH);

    rec::close(CH);
    file("&OTHER /\n");
    EXPECT_EQ(rec::read_group(CH, t.def, rec::Ask::EndOnly), -1);
    rec::rewind(CH);
    try {
        rec::read_group(CH, t.def, rec::Ask::Nothing);
        ADD_FAILURE() << "end of file ended nothing";
    } catch (const rec::RunEnd& e) {
        EXPECT_EQ(e.status, rec::unhandled_status(24));
    }
}

// After two reads, rewind makes the next search start again at the file's first group, so mode
// becomes 1 instead of the 2 from the second group.
TEST_F(Groups, RewindFindsTheFirstGroupAgain) {
    Line t;
    file("&LINE MODE=1 /\n&LINE MODE=2 /\n");
    EXPECT_EQ(rec::read_group(CH, t.def, rec::Ask::Full), 0);
    EXPECT_EQ(rec::read_group(CH, t.def, rec::Ask::Full), 0);
    rec::rewind(CH);
    EXPECT_EQ(rec::read_group(CH, t.def, rec::Ask::Full), 0);
    EXPECT_EQ(t.mode, 1);
}

// Each group is preceded by a line that is not a group and ended by "/END" with a CR LF line end;
// the loop stops at the first status other than 0.
TEST_F(Groups, ManyGroupsOneAfterAnother) {
    std::string bytes;
    for (int k = 1; k <= 5000; ++k)
        bytes += "NT LEG=" + std::to_string(k) + "\n&LINE MODE=" + std::to_string(k) + " NODES=" +
                 std::to_string(k) + "," + std::to_string(k + 1) + " /END\r\n";
    file(bytes);
    Line t;
    long sum = 0;
    int reads = 0;
    while (rec::read_group(CH, t.def, rec::Ask::Full) == 0) {
        // nodes[1] is the second value, k + 1, so for k = 1 this adds 1 + 2 = 3.
        sum += t.mode + t.nodes[1];
        ++reads;
    }
    EXPECT_EQ(reads, 5000);
    EXPECT_EQ(sum, 5000L * 5001 + 5000);  // the sum of k + (k + 1)
}

// Malformed input of every kind: each read ends, with one of the group's
// statuses, and never touches anything outside the variables (the sanitizer
// build checks the bounds).
TEST_F(Groups, ArbitraryBytesAlwaysEndTheRead) {
    // Grammar characters, the letters of the keys, digits, signs and exponent letters, so the
    // random strings often come close to valid items.
    const std::string alphabet = "&$/!,=*()'\" \t\n\rLINEMODESlinemodesXY0123456789.+-TFtfDE_";
    // A fixed seed makes the same 2000 files on every run, so a failing file can be found again.
    std::mt19937 gen(12345);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> len(0, 120);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        int n = len(gen);
        // Every third file starts with "&LINE ", so its random bytes are read as a group body and
        // not only searched through.
        bytes = round % 3 == 0 ? "&LINE " : "";
        for (int k = 0; k < n; ++k) bytes += alphabet[pick(gen)];
        spit("groups.txt", bytes);
        ASSERT_EQ(rec::open(CH, "groups.txt", rec::Way::Existing, rec::Form::Text, rec::Ask::Full), 0);
        Line t;
        int reads = 0;
        int st = 0;
        while ((st = rec::read_group(CH, t.def, rec::Ask::Full)) == 0) ASSERT_LT(++reads, 200) << bytes;
        // The read must end with -1 or with one of the statuses the other cases produce.
        EXPECT_TRUE(st == -1 || st == 17 || st == 18 || st == 19 || st == 64) << st << " for " << bytes;
        rec::close(CH);
    }
}
