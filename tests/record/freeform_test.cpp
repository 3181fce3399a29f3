// Free-format value lists read from a text, and free-format lines written to
// a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "vexlorn/conventions.hpp"
#include "record/channel.hpp"
#include "record/group.hpp"
#include "support/fixtures.hpp"

using fixtures::slurp;
using fixtures::TempDir;

namespace {

// Variables named by kinds ("i", "i2", "i1", "r", "l", "aN"), each holding a
// mark value first (99, 99.0, F, N tildes) so that an unchanged one shows.
struct Vars {
    // Each entry has a member of every kind, but only the one its kind names is bound for reading
    // and shown.
    struct V {
        std::string kind;
        std::int32_t i = 99;
        std::int16_t i2 = 99;
        std::int8_t i1 = 99;
        float r = 99.0f;
        std::int32_t l = 0;
        std::string a;
    };
    // A deque keeps its elements in place as more are added, and the entries in ins refer to
    // members of these elements.
    std::deque<V> vs;
    std::vector<rec::In> ins;

    explicit Vars(const std::string& kinds) {
        std::istringstream in(kinds);
        std::string k;
        // Kinds are separated by whitespace, and each one adds one variable.
        while (in >> k) {
            V& v = vs.emplace_back();
            v.kind = k;
            // For "aN" the text is N tildes long, so its length is fixed at N and unread columns
            // stay visible.
            if (k[0] == 'a') v.a.assign(std::stoul(k.substr(1)), '~');
        }
        // Binding is done in a second pass, after every entry exists.
        for (V& v : vs) {
            if (v.kind == "i") ins.emplace_back(v.i);
            else if (v.kind == "i2") ins.emplace_back(v.i2);
            else if (v.kind == "i1") ins.emplace_back(v.i1);
            else if (v.kind == "r") ins.emplace_back(v.r);
            else if (v.kind == "l") ins.push_back(rec::In::logical(v.l));
            else ins.emplace_back(rec::Text(v.a.data(), v.a.size()));
        }
    }
    // Values are joined by ';', and texts are put between bars so that their blanks show.
    std::string show() const {
        std::string out;
        for (const V& v : vs) {
            if (!out.empty()) out += ";";
            if (v.kind == "i") out += std::to_string(v.i);
            else if (v.kind == "i2") out += std::to_string(v.i2);
            else if (v.kind == "i1") out += std::to_string(v.i1);
            else if (v.kind == "l") out += std::to_string(v.l);
            else if (v.kind == "r") {
                char buf[32];
                // %.9g gives enough digits to tell floats apart, so 0.1f shows as 0.100000001.
                std::snprintf(buf, sizeof buf, "%.9g", double(v.r));
                out += buf;
            } else out += "|" + v.a + "|";
        }
        return out;
    }
};

// One read: the text, the kinds of the variables, the status expected, and what show() must give
// afterwards.
struct ListCase {
    std::string text;
    const char* kinds;
    int status;
    const char* after;
};

}  // namespace

TEST(FreeFormList, ReadsValuesByKind) {
    // The statuses are 0 when all is read, -1 when the text ends first, 59 for a token of the
    // wrong kind and 64 for an integer out of range. Integers take real forms and truncate toward
    // zero ("25D-1" is 2.5, giving 2). "r*v" repeats v r times. "r*" and an empty item between
    // commas are nulls that leave the variable alone. A repeat left over after the last variable
    // is ignored.
    const ListCase cases[] = {
        {"42", "i", 0, "42"},
        {"  -17  ", "i", 0, "-17"},
        {"+8", "i", 0, "8"},
        {"5.7", "i", 0, "5"},
        {"-5.7", "i", 0, "-5"},
        {"1.5E1", "i", 0, "15"},
        {"25D-1", "i", 0, "2"},
        {"-0.5", "i", 0, "0"},
        {"2147483647 -2147483648", "i i", 0, "2147483647;-2147483648"},
        {"12", "r", 0, "12"},
        {"0.1", "r", 0, "0.100000001"},
        {"-1.5D2", "r", 0, "-150"},
        {".5", "r", 0, "0.5"},
        {"T", "l", 0, "-1"},
        {".false.", "l", 0, "0"},
        {"true", "l", 0, "-1"},
        {"-300 40000", "i2 i2", 64, "-300;"},
        {"-128", "i1", 0, "-128"},
        // Texts: unquoted up to a blank, tab, comma or slash; quoted whole.
        {"BUILD 2007 RUN", "a20", 0, "|BUILD               |"},
        {"'BUILD 2007 RUN'", "a20", 0, "|BUILD 2007 RUN      |"},
        {"\"it's\" 'a''b'", "a5 a5", 0, "|it's |;|a'b  |"},
        {"ab!cd", "a6", 0, "|ab!cd |"},
        {"abc'def", "a8", 0, "|abc'def |"},
        {"abcdefgh", "a4", 0, "|abcd|"},
        {"''", "a3", 0, "|   |"},
        {"7", "a3", 0, "|7  |"},
        {"ab/cd", "a3 a3", 0, "|ab |;|~~~|"},
        // Separators.
        {"1,2", "i i", 0, "1;2"},
        {"1 , 2", "i i", 0, "1;2"},
        {"1\t2", "i i", 0, "1;2"},
        {"1   2", "i i", 0, "1;2"},
        {"'a','b'", "a1 a1", 0, "|a|;|b|"},
        // Repeats and nulls.
        {"2*5", "i", 0, "5"},
        {"2*5", "i i i", -1, "5;5;99"},
        {"2*", "i", 0, "99"},
        {"2* 4", "i i i", 0, "99;99;4"},
        {"3*'x'", "a2 a2 a2", 0, "|x |;|x |;|x |"},
        {", 5", "i i", 0, "99;5"},
        {"1,,3", "i i i", 0, "1;99;3"},
        {"1, ,3", "i i i", 0, "1;99;3"},
        // A slash ends the list.
        {"1 /", "i i", 0, "1;99"},
        {"1/2", "i i", 0, "1;99"},
        {"/", "i", 0, "99"},
        // The rest of the text is not looked at.
        {"42   junk", "i", 0, "42"},
        {"42 'unclosed", "i", 0, "42"},
        // The end of the text before all variables are filled.
        {"1", "i i", -1, "1;99"},
        {"1,", "i i", -1, "1;99"},
        {"", "i", -1, "99"},
        {"      ", "i", -1, "99"},
        {"\t", "a3", -1, "|~~~|"},
        // Tokens that are not values of the variable's kind.
        {"abc", "i", 59, "99"},
        {"!9", "i", 59, "99"},
        {"+", "i", 59, "99"},
        {"-", "r", 59, "99"},
        {".", "i", 59, "99"},
        {"1.2.3", "r", 59, "99"},
        {"T", "i", 59, "99"},
        {"'5'", "i", 59, "99"},
        {"7 x", "i i", 59, "7;99"},
        {"'abc", "a5", 59, "|~~~~~|"},
        {"'ab''", "a5", 59, "|~~~~~|"},
        // An integer out of range.
        {"3000000000", "i", 64, ""},
        {"1E10", "i", 64, ""},
        {"4 -2147483649", "i i", 64, "4;"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE("|" + c.text + "| into " + c.kinds);
        Vars v(c.kinds);
        // With Ask::Full, failures come back as the returned status.
        int st = rec::read_list(c.text, rec::Ask::Full, v.ins);
        EXPECT_EQ(st, c.status);
        // Example: "-300 40000" into two i2: 40000 exceeds int16_t, so only the first value,
        // "-300;", is compared.
        if (st == 64)  // the variable that gave it is undefined; those before keep their values
            EXPECT_EQ(v.show().substr(0, std::string(c.after).size()), c.after);
        else
            EXPECT_EQ(v.show(), c.after);
    }
}

TEST(FreeFormList, ArraysTakeOneValuePerElement) {
    std::int32_t a[3] = {9, 9, 9};
    float r = 0.0f;
    // The span gives one variable per element, so "2*4" fills a[1] and a[2].
    EXPECT_EQ(rec::read_list("1 2*4 2.5", rec::Ask::Full, {rec::In(std::span<std::int32_t>(a)), rec::In(r)}), 0);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[1], 4);
    EXPECT_EQ(a[2], 4);
    EXPECT_EQ(r, 2.5f);
}

TEST(FreeFormList, AFailureEndsTheRunWhenTheReadAsksForNothing) {
    // Ask::Nothing turns a failure into a RunEnd whose status comes from unhandled_status. Here
    // the end of the text maps to 24, while Ask::Full returned -1 for it.
    rec::start(vexlorn::CONVENTIONS, 0, nullptr);
    std::int32_t i = 0;
    const std::pair<const char*, int> cases[] = {{"", 24}, {"x", 59}, {"9999999999", 64}};
    for (const auto& [text, number] : cases) {
        try {
            rec::read_list(text, rec::Ask::Nothing, {rec::In(i)});
            ADD_FAILURE() << text << " ended nothing";
        } catch (const rec::RunEnd& e) {
            EXPECT_EQ(e.status, rec::unhandled_status(number)) << text;
        }
    }
    // A good read under Ask::Nothing returns 0 and throws nothing.
    EXPECT_EQ(rec::read_list("5", rec::Ask::Nothing, {rec::In(i)}), 0);
    EXPECT_EQ(i, 5);
    // Pairs with the start call at the top of the test.
    rec::finish();
}

// ---- free-format lines ------------------------------------------------------------

namespace {

// Every test runs between start with default conventions and finish, inside a temporary directory.
class FreeLines : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override { rec::start(rec::Conventions{}, 0, nullptr); }
    void TearDown() override { rec::finish(); }
    // The bytes of one statement written to a new file.
    std::string written(rec::Outs values) {
        // Unit 30 is opened for one write_list statement and closed, and the file's bytes are
        // returned.
        rec::open(30, "free.txt", rec::Way::OpenOrCreate);
        rec::write_list(30, values);
        rec::close(30);
        return slurp("free.txt");
    }
};

// s must be no longer than w; the blanks go on the left.
std::string pad(const std::string& s, std::size_t w) { return std::string(w - s.size(), ' ') + s; }

}  // namespace

TEST_F(FreeLines, RealsTakeSixDecimalsOrTheExponentForm) {
    // Reals take 16 columns with six decimals. The shown cases give the plain form from 1 up to
    // 9999999 and the E form below 1 and from 1.0e7 up. Zero and -0.0 both give an unsigned
    // 0.000000E+00. 1.0078125 is a tie that rounds to the even digit, giving 1.007812.
    const std::pair<float, const char*> cases[] = {
        {1.5f, "        1.500000"},
        {123.456f, "      123.456001"},
        {-1.0f, "       -1.000000"},
        {9999999.0f, "  9999999.000000"},
        {1.0e7f, "    1.000000E+07"},
        {0.0f, "    0.000000E+00"},
        {-0.0f, "    0.000000E+00"},
        {0.1f, "    1.000000E-01"},
        {-0.0025f, "   -2.500000E-03"},
        {12345678.0f, "    1.234568E+07"},
        {0.99999994f, "    9.999999E-01"},
        {3.4028235e38f, "    3.402823E+38"},
        {1.0e-45f, "    1.401298E-45"},
        // Rounded from the exact value, a tie to the even digit.
        {1.0078125f, "        1.007812"},
        {1.0234375f, "        1.023438"},
        {-1.0078125f, "       -1.007812"},
    };
    for (const auto& [v, field] : cases)
        EXPECT_EQ(written({v}), std::string(field) + "\r\n") << double(v);
}

TEST_F(FreeLines, IntegersTakeTwelveColumnsAndMoveToANewLine) {
    EXPECT_EQ(written({std::int32_t(-12)}), pad("-12", 12) + "\r\n");
    EXPECT_EQ(written({std::int32_t(-2147483647 - 1)}), pad("-2147483648", 12) + "\r\n");
    EXPECT_EQ(written({std::int16_t(-5), std::int8_t(7)}), pad("-5", 12) + pad("7", 12) + "\r\n");

    std::string want;
    // Six integers fill 72 columns; a seventh would end at column 84, past 79, so it starts a new
    // line.
    for (int k = 1; k <= 6; ++k) want += pad(std::to_string(k), 12);
    want += "\r\n" + pad("7", 12) + pad("8", 12) + "\r\n";
    const std::int32_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(written({std::span<const std::int32_t>(eight)}), want);
}

TEST_F(FreeLines, TheSixValueLineTakesTwoLines) {
    // 12+16+12+12+16 makes 68 columns; the last real needs 16 more, reaching 84, so it moves to
    // the next line.
    const std::string got = written({std::int32_t(1234), 12.5f, std::int32_t(2), std::int32_t(3), 0.5f, 123.456f});
    const std::string first = pad("1234", 12) + pad("12.500000", 16) + pad("2", 12) + pad("3", 12) +
                              pad("5.000000E-01", 16);
    EXPECT_EQ(first.size(), 68u);
    EXPECT_EQ(got, first + "\r\n" + pad("123.456001", 16) + "\r\n");
}

TEST_F(FreeLines, TextsStartWithABlankAndAreCutAtColumn79) {
    EXPECT_EQ(written({"Normal VEXLORN STOP"}), " Normal VEXLORN STOP\r\n");
    const std::string t78(78, 'x');
    // A blank and 78 characters end exactly at column 79.
    EXPECT_EQ(written({t78}), " " + t78 + "\r\n");
    const std::string t79 = std::string(78, 'x') + "y";
    // A 79th character goes on a new line, which again starts with a blank.
    EXPECT_EQ(written({t79}), " " + t78 + "\r\n y\r\n");
    const std::string t200(200, 'z'), z78(78, 'z'), z44(44, 'z');
    // 200 characters split into 78, 78 and 44, each line with its leading blank.
    EXPECT_EQ(written({t200}), " " + z78 + "\r\n " + z78 + "\r\n " + z44 + "\r\n");
    // Declared length counts, trailing blanks included.
    EXPECT_EQ(written({"ab  "}), " ab  \r\n");
}

TEST_F(FreeLines, TextsAndNumbersShareLinesWithoutSeparators) {
    // A text between numbers gets no blank; only a text that starts a line begins with one.
    EXPECT_EQ(written({std::int32_t(5), "abc", std::int32_t(6)}), pad("5", 12) + "abc" + pad("6", 12) + "\r\n");
    EXPECT_EQ(written({"STATION ", std::int32_t(0)}), " STATION " + pad("0", 12) + "\r\n");
    // A number that would end beyond column 79 starts a new line.
    const std::string t70(70, 'q');
    // The blank and 70 characters reach column 71, and a 12-column integer would end at 83, so it
    // moves to a new line.
    EXPECT_EQ(written({t70, std::int32_t(1)}), " " + t70 + "\r\n" + pad("1", 12) + "\r\n");
    // A text after six integers fills the line to column 79 and goes on.
    std::string want;
    for (int k = 0; k < 6; ++k) want += pad("1", 12);
    // Six integers reach column 72, so "abcdefg" fills columns 73 to 79, and "hij" goes on after a
    // blank on the next line.
    want += "abcdefg\r\n hij\r\n";
    EXPECT_EQ(written({std::int32_t(1), std::int32_t(1), std::int32_t(1), std::int32_t(1), std::int32_t(1),
                       std::int32_t(1), "abcdefghij"}),
              want);
    // Two texts run together; a full line moves the second to the next.
    const std::string a78(78, 'a');
    EXPECT_EQ(written({a78, "b"}), " " + a78 + "\r\n b\r\n");
    // Texts are joined with nothing between them.
    EXPECT_EQ(written({"ab", "cd"}), " abcd\r\n");
}

TEST_F(FreeLines, TextArraysGiveEachElement) {
    const char names[] = "ab  cd  ";
    // Two elements of 4 characters each are written back to back as one text, trailing blanks
    // included.
    EXPECT_EQ(written({rec::Out::texts(names, 4, 2)}), " ab  cd  \r\n");
}
