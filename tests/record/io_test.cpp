// Statements through templates on channels and internal records: arrays,
// statuses as asked for, failures that end the run, faults of the caller.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "record/channel.hpp"
#include "record/io.hpp"
#include "support/fixtures.hpp"

namespace {

using rec::Ask;
using rec::In;
using rec::Out;
using rec::Template;

// Each test runs between rec::start and rec::finish with a temporary directory; channel 20 is used
// for output and 21 for input.
class Io : public ::testing::Test {
protected:
    fixtures::TempDir dir;
    void SetUp() override { rec::start(rec::Conventions{}, 0, nullptr); }
    void TearDown() override { rec::finish(); }

    // Writes through channel 20 and returns the file's bytes.
    template <class F>
    std::string written(F&& statements) {
        // The channel is closed before the file is read back, so every written byte is in the file
        // when slurp reads it.
        rec::open(20, "out.txt");
        statements();
        rec::close(20);
        return fixtures::slurp("out.txt");
    }
    // Writes in.txt and opens it on channel 21 as an existing file; the status the open returns is
    // not checked.
    void input(const std::string& bytes) {
        fixtures::spit("in.txt", bytes);
        rec::open(21, "in.txt", rec::Way::Existing);
    }
};

// The exit status a statement ends the run with.
template <class F>
std::uint32_t run_end(F&& statement) {
    fixtures::Capture err(2);
    // A RunEnd thrown by the statement gives its status; a statement that returns normally gives
    // 0.
    try {
        statement();
    } catch (const rec::RunEnd& e) {
        return e.status;
    }
    return 0;
}

// The leading "/" writes an empty line, then come the literal and another "/"; the 23 values fill
// the 10I6 group twice, reversion to that group starts each new line, and the last line holds 21
// to 23.
TEST_F(Io, ArraysGiveTheirElementsInOrderWithReversion) {
    static const Template T_ZONES{"/, \" ZONES:\", /, (10I6)"};
    std::array<std::int32_t, 23> zones{};
    for (int k = 0; k < 23; ++k) zones[static_cast<std::size_t>(k)] = k + 1;
    const std::string bytes = written([&] { rec::write(20, T_ZONES, {std::span<const std::int32_t>(zones)}); });
    EXPECT_EQ(bytes,
              "\r\n ZONES:\r\n"
              "     1     2     3     4     5     6     7     8     9    10\r\n"
              "    11    12    13    14    15    16    17    18    19    20\r\n"
              "    21    22    23\r\n");
}

// The empty span gives no values, so 2I3 takes both elements of small; "xy" is right-aligned in
// A3, -7 in I4 is "  -7", 0.25 in F5.1 shows as "  0.2", true prints "T", and Out::texts gives
// "ab" and "cd" for 2A2.
TEST_F(Io, ScalarsAndArraysOfEveryKindMix) {
    static const Template T_ROW{"A3, 2I3, I4, 3F5.1, L1, 2A2"};
    const std::array<std::int16_t, 2> small{-1, 22};
    const std::array<float, 3> reals{0.25f, -1.0f, 12.5f};
    const char names[] = "abcd";
    const std::array<std::int16_t, 0> none{};
    const std::string bytes = written([&] {
        rec::write(20, T_ROW,
                   {"xy", std::span<const std::int16_t>(none), std::span<const std::int16_t>(small),
                    std::int8_t{-7}, std::span<const float>(reals), Out::logical(true),
                    Out::texts(names, 2, 2)});
    });
    EXPECT_EQ(bytes, " xy -1 22  -7  0.2 -1.0 12.5Tabcd\r\n");
}

TEST_F(Io, ReadFillsArraysAndTextArrays) {
    // 3I3 takes columns 1 to 9 and 2A2 "ab" and "cd"; the two L1 read 'T' into the 8-bit flag as
    // TRUE8 and 'F' into the 32-bit one, which goes from -1 to 0; F without a width reads "
    // 1234567" as 0.1234567.
    static const Template T_IN{"3I3, 2A2, L1, L1, F"};
    input("  1  2  3abcdTF   1234567\r\n");
    std::array<std::int16_t, 3> nums{};
    std::array<char, 4> names{};
    std::int8_t flag8 = 0;
    std::int32_t flag32 = -1;
    float r = 0.0f;
    const int st = rec::read(21, T_IN, Ask::Full,
                             {std::span<std::int16_t>(nums), In::texts(names.data(), 2, 2), In::logical(flag8),
                              In::logical(flag32), r});
    EXPECT_EQ(st, 0);
    EXPECT_EQ(nums, (std::array<std::int16_t, 3>{1, 2, 3}));
    EXPECT_EQ(std::string(names.data(), 4), "abcd");
    EXPECT_EQ(flag8, rec::TRUE8);
    EXPECT_EQ(flag32, 0);
    EXPECT_EQ(r, 0.1234567f);
}

TEST_F(Io, ManyThreeColumnFieldsFromAPaddedInternalText) {
    // 70I3 over a 120-character value followed by 90 blanks: the fields past
    // the given columns read as 0.
    static const Template T_70{"70I3"};
    std::string text = "  1  2  3";
    text.resize(210, ' ');
    std::array<std::int32_t, 70> v{};
    // Filled with -1, so a 0 shows that a field was assigned.
    v.fill(-1);
    EXPECT_EQ(rec::read_internal(text, T_70, Ask::Nothing, {std::span<std::int32_t>(v)}), 0);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[2], 3);
    EXPECT_EQ(v[3], 0);
    EXPECT_EQ(v[69], 0);
}

// With Full the conversion failure is returned, v keeps 5 and last_failure records it; the next
// read meets the end and returns -1, under EndOnly too. Under EndOnly the conversion failure ends
// the run, and under Nothing so does the end of file.
TEST_F(Io, StatusesAsTheStatementAsks) {
    static const Template T_I3{"I3"};
    std::int32_t v = 5;
    input("abc\n");
    EXPECT_EQ(rec::read(21, T_I3, Ask::Full, {v}), rec::failure::conversion);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(rec::last_failure().number, rec::failure::conversion);
    EXPECT_EQ(rec::last_failure().channel, 21);
    EXPECT_EQ(rec::read(21, T_I3, Ask::Full, {v}), -1);
    EXPECT_EQ(rec::read(21, T_I3, Ask::EndOnly, {v}), -1);

    // Opens channel 21 again on a new "abc\n", so the failure comes from the first line again.
    input("abc\n");
    EXPECT_EQ(run_end([&] { rec::read(21, T_I3, Ask::EndOnly, {v}); }), rec::unhandled_status(64));
    input("");
    EXPECT_EQ(run_end([&] { rec::read(21, T_I3, Ask::Nothing, {v}); }), rec::unhandled_status(24));
}

// "12" has one line, so the "/" meets the end: a is stored as 12, b keeps 7 and EndOnly returns
// -1. Nothing ends the run with 24 instead; "xx" fails in conversion first with 64, which only
// Full returns.
TEST_F(Io, InternalReadMeetsEndOfFileAtItsSecondLine) {
    static const Template T_TWO{"I2, /, I2"};
    std::int32_t a = 0, b = 7;
    EXPECT_EQ(rec::read_internal("12", T_TWO, Ask::EndOnly, {a, b}), -1);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(run_end([&] { rec::read_internal("12", T_TWO, Ask::Nothing, {a, b}); }), rec::unhandled_status(24));
    EXPECT_EQ(run_end([&] { rec::read_internal("xx", T_TWO, Ask::EndOnly, {a, b}); }), rec::unhandled_status(64));
    EXPECT_EQ(rec::read_internal("xx", T_TWO, Ask::Full, {a, b}), 64);
}

// The items cover 27 of the 35 characters (10, then TR5, then 12); the remaining 8 become blanks
// rather than '#'.
TEST_F(Io, InternalWriteFillsTheTextWithBlanks) {
    static const Template T_STAMP{"A2, \"-\", A2, \"-\", A4, TR5, A2, \":\", A2, \":\", A6, TR1"};
    std::array<char, 35> stamp{};
    stamp.fill('#');
    rec::write_internal(rec::Text(stamp), T_STAMP, {"06", "11", "2024", "14", "05", "09.123"});
    EXPECT_EQ(std::string(stamp.data(), stamp.size()), "06-11-2024     14:05:09.123        ");

    // "-42" in I3 fills the 3-character text exactly and gives no failure.
    std::array<char, 3> exact{};
    rec::write_internal(rec::Text(exact), Template("I3"), {std::int32_t{-42}});
    EXPECT_EQ(std::string(exact.data(), 3), "-42");
}

TEST_F(Io, InternalWriteFailsForALongerOrASecondLine) {
    // On a 4-character text, a 5-wide field, a "/" that asks for a second line, and a second value
    // that reverts to a new line each end the run with 66, and last_failure still holds that
    // number afterwards.
    std::array<char, 4> t{};
    const rec::Text text(t);
    EXPECT_EQ(run_end([&] { rec::write_internal(text, Template("I5"), {std::int32_t{1}}); }),
              rec::unhandled_status(66));
    EXPECT_EQ(run_end([&] { rec::write_internal(text, Template("I2, /"), {std::int32_t{1}}); }),
              rec::unhandled_status(66));
    EXPECT_EQ(run_end([&] { rec::write_internal(text, Template("I2"), {std::int32_t{1}, std::int32_t{2}}); }),
              rec::unhandled_status(66));
    EXPECT_EQ(rec::last_failure().number, 66);
}

TEST_F(Io, TheDiagnosticNamesTheFailure) {
    std::array<char, 2> t{};
    // restore is called before err.text() is read.
    fixtures::Capture err(2);
    try {
        // The literal "abc" is 3 characters written into a 2-character text.
        rec::write_internal(rec::Text(t), Template("\"abc\""));
        ADD_FAILURE() << "the write did not fail";
    } catch (const rec::RunEnd&) {
    }
    err.restore();
    EXPECT_NE(err.text().find("66"), std::string::npos) << err.text();
}

// A value whose kind does not match its item, or "I" with no width on a write, throws
// std::invalid_argument instead of giving a status, even under Ask::Full; in the last case r
// matches F1.0, so the throw comes from the literal in a read template.
TEST_F(Io, ValuesOfTheWrongKindAreAFaultOfTheCaller) {
    std::array<char, 8> t{};
    EXPECT_THROW(rec::write_internal(rec::Text(t), Template("I5"), {1.5f}), std::invalid_argument);
    EXPECT_THROW(rec::write_internal(rec::Text(t), Template("A5"), {std::int32_t{1}}), std::invalid_argument);
    EXPECT_THROW(rec::write_internal(rec::Text(t), Template("F5.1"), {std::int32_t{1}}), std::invalid_argument);
    EXPECT_THROW(rec::write_internal(rec::Text(t), Template("I"), {std::int32_t{1}}), std::invalid_argument);
    float r = 0.0f;
    EXPECT_THROW(rec::read_internal("1", Template("I1"), Ask::Full, {r}), std::invalid_argument);
    EXPECT_THROW(rec::read_internal("1", Template("\"x\", F1.0"), Ask::Full, {r}), std::invalid_argument);
}

// Without a width, A reads as many characters as its text is long: a takes "abcd", and b takes the
// remaining "efgh" and is filled with blanks to its six characters.
TEST_F(Io, AWithoutWidthReadsTheDeclaredLength) {
    std::array<char, 4> a{};
    std::array<char, 6> b{};
    EXPECT_EQ(rec::read_internal("abcdefgh", Template("A, A"), Ask::Full, {rec::Text(a), rec::Text(b)}), 0);
    EXPECT_EQ(std::string(a.data(), 4), "abcd");
    EXPECT_EQ(std::string(b.data(), 6), "efgh  ");
}

}  // namespace
