/*
 * Tests the shared library routines of the programs: text case and layout helpers, the
 * travel-measure functions, the date stamp, and opening input files. Each test starts a run with
 * PIVANE's conventions in a fresh directory and resets the library state. observe runs a piece of
 * code with the console and error stream captured. It also catches the exception that ends a run,
 * so a stop with 17 can be checked without leaving the test. TearDown finishes the channels and
 * removes any fixed clock, so no state leaks into the next test.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/routines.hpp"
#include "pelimard/conventions.hpp"
#include "pivane/conventions.hpp"
#include "record/channel.hpp"
#include "support/fixtures.hpp"

using fixtures::Capture;
using fixtures::slurp;
using fixtures::spit;
using fixtures::TempDir;

namespace {

// The routines write into the string's own buffer, so the test sees the changed text in s.
rec::Text text(std::string& s) { return rec::Text(s.data(), s.size()); }

// What a piece of a run left: its exit status (0 when it did not end the
// run), its console and its error stream.
struct Outcome {
    std::uint32_t status = 0;
    bool ended = false;
    std::string out, err;
};

// Runs `f` with the console and the error stream captured, then ends the
// run's channels, so that files are complete.
template <class F>
Outcome observe(F f) {
    Outcome r;
    Capture o(1), e(2);
    // An ending run arrives here as rec::RunEnd, carrying the exit status that a real run would
    // return.
    try {
        f();
    } catch (const rec::RunEnd& end) {
        r.status = end.status;
        r.ended = true;
    }
    // Finishing the channels before reading flushes files such as run.out and fort.25.
    rec::finish();
    o.restore();
    e.restore();
    r.out = o.text();
    r.err = e.text();
    return r;
}

void begin(const common::Conventions& p) {
    const char* argv[] = {"prog"};
    common::start(p, 1, argv);
    // Clears state a previous run left behind, such as the current file name and the last I/O
    // status.
    common::reset_library();
}

// The library's fixed-length current-file buffer, read whole, including its padding blanks.
std::string curfile() { return std::string(common::lib().curfile, common::CURFILE_LEN); }

// Each test runs in a fresh working directory as PIVANE unless it says
// otherwise.
class Routines : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override { begin(pivane::CONVENTIONS); }
    void TearDown() override {
        rec::finish();
        common::reset_library();
        common::set_clock_for_test(std::nullopt);
    }
};

TEST_F(Routines, CaseConversionTouchesTheAsciiLettersOnly) {
    // Bytes above 127 and the punctuation next to the letter ranges ('@', '[', '`', '{') stay as
    // they are.
    std::string s = "abz AZ 09 {}@[`~ \xE4\xC4\xFF mixed";
    common::UPCASE(text(s));
    EXPECT_EQ(s, "ABZ AZ 09 {}@[`~ \xE4\xC4\xFF MIXED");
    common::DOWNCASE(text(s));
    EXPECT_EQ(s, "abz az 09 {}@[`~ \xE4\xC4\xFF mixed");
}

TEST_F(Routines, ClearstrBlanksTheWholeText) {
    std::string s = "abc  xyz";
    common::CLEARSTR(text(s));
    EXPECT_EQ(s, std::string(8, ' '));
}

// The input starts at out_len/2 − in_len/2. For example, 10/2 − 3/2 = 5 − 1 = 4 leading blanks for
// "abc". A negative start cuts from the input instead: 3/2 − 7/2 = −2 gives "cde".
TEST_F(Routines, CenterstrPlacesTheInputByIntegerHalves) {
    struct Case {
        std::size_t out_len;
        std::string in, want;
    } cases[] = {
        {10, "abc", "    abc   "},
        {9, "abcd", "  abcd   "},
        {5, "ab ", " ab  "},
        {4, "abcd", "abcd"},
        // An input longer than the output keeps its middle.
        {3, "abcdefg", "cde"},
        {4, "abcdefg", "bcde"},
    };
    for (const Case& c : cases) {
        std::string o(c.out_len, '#');
        common::CENTERSTR(text(o), c.in);
        EXPECT_EQ(o, c.want) << c.in << " into " << c.out_len;
    }
}

TEST_F(Routines, TravelMeasures) {
    // Valid flags produce no console output.
    const Outcome silent = observe([] {
        float t = 30.0f;
        common::SPEED(10.0f, t, 1);
        common::VHD(10, 8.0f, t, 0);
    });
    EXPECT_EQ(silent.out, "");

    EXPECT_FLOAT_EQ(common::VMT(2.5f, 40), 100.0f);

    float minutes = 90.0f;
    // Flag 1 turns the caller's 90 minutes into 1.5 hours in place, and 10 × 1.5 = 15. Flag 0
    // takes the value as hours already and leaves it unchanged.
    EXPECT_FLOAT_EQ(common::VHT(10, minutes, 1), 15.0f);
    EXPECT_FLOAT_EQ(minutes, 1.5f);  // the caller's time now holds hours
    float hours = 2.0f;
    EXPECT_FLOAT_EQ(common::VHT(10, hours, 0), 20.0f);
    EXPECT_FLOAT_EQ(hours, 2.0f);

    float base = 30.0f;
    EXPECT_FLOAT_EQ(common::VHD(10, 8.0f, base, 1), 3.0f);
    EXPECT_FLOAT_EQ(base, 0.5f);
    base = 1.0f;
    EXPECT_FLOAT_EQ(common::VHD(10, 8.0f, base, 0), 0.0f);  // negative delay gives 0

    float t = 30.0f;
    // 30 minutes become 0.5 hours, and 10 / 0.5 = 20. DTIME gives 10 / 40 = 0.25.
    EXPECT_FLOAT_EQ(common::SPEED(10.0f, t, 1), 20.0f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(common::DTIME(10.0f, 40.0f), 0.25f);
}

// Dividing by zero prints a warning, returns 0 and lets the run go on.
TEST_F(Routines, AZeroDivisorWarnsAndGivesZero) {
    float speed = -1.0f, time = -1.0f;
    const Outcome r = observe([&] {
        float t = 0.0f;
        speed = common::SPEED(10.0f, t, 1);
        time = common::DTIME(10.0f, 0.0f);
    });
    EXPECT_EQ(speed, 0.0f);
    EXPECT_EQ(time, 0.0f);
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(r.out, "Warning! Time=0 => Speed=0.\r\nWarning! Speed=0 => Time=0.\r\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(Routines, AWrongTflagStopsWith17) {
    struct Case {
        const char* name;
        void (*call)();
    } cases[] = {
        {"VHT", [] { float x = 1.0f; common::VHT(1, x, 2); }},
        {"VHD", [] { float x = 1.0f; common::VHD(1, 1.0f, x, -1); }},
        {"SPEED", [] { float x = 1.0f; common::SPEED(1.0f, x, 60); }},
    };
    for (const Case& c : cases) {
        // Each case starts a new PELIMARD run, because the previous one ended.
        begin(pelimard::CONVENTIONS);
        const Outcome r = observe(c.call);
        EXPECT_TRUE(r.ended) << c.name;
        EXPECT_EQ(r.status, 17u) << c.name;
        EXPECT_EQ(rec::exit_code(r.status), 17);
        EXPECT_EQ(r.out, "Incorrect TFLAG in " + std::string(c.name) + " Function! Abnormal Stop.\r\n");
        EXPECT_EQ(r.err, "17\r\n");
    }
}

TEST_F(Routines, DateTimeStamp) {
    // A fixed clock makes the stamp exact: month-day-year, five blanks, then hours, minutes,
    // seconds and three-digit milliseconds, padded with blanks to 35.
    common::set_clock_for_test(common::ClockReading{2024, 3, 7, 14, 5, 9, 250});
    std::string stamp(35, '#');
    common::DATE_TIME(text(stamp));
    EXPECT_EQ(stamp, "03-07-2024     14:05:09.250" + std::string(8, ' '));

    common::set_clock_for_test(common::ClockReading{1999, 12, 31, 0, 0, 0, 5});
    common::DATE_TIME(text(stamp));
    EXPECT_EQ(stamp, "12-31-1999     00:00:00.005" + std::string(8, ' '));

    // A shorter stamp holds the left part.
    std::string short_stamp(12, '#');
    common::DATE_TIME(text(short_stamp));
    // The stamp is cut at the text's length, with no error.
    EXPECT_EQ(short_stamp, "12-31-1999  ");
}

TEST_F(Routines, DateTimeFromTheSystemClockHasTheLayout) {
    std::string stamp(35, '#');
    common::DATE_TIME(text(stamp));
    // The real clock's values are unknown, so only digit places and separators are checked.
    const std::string layout = "99-99-9999     99:99:99.999" + std::string(8, ' ');
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (layout[i] == '9')
            EXPECT_TRUE(stamp[i] >= '0' && stamp[i] <= '9') << stamp << " at " << i;
        else
            EXPECT_EQ(stamp[i], layout[i]) << stamp << " at " << i;
    }
}

TEST_F(Routines, OpenfileRemembersTheNameAndEchoes) {
    struct Case {
        const common::Conventions& conv;
        const char* prefix;
    } cases[] = {{pivane::CONVENTIONS, " Reading: "}, {pelimard::CONVENTIONS, "  Reading: "}};
    for (const Case& c : cases) {
        TempDir own;
        begin(c.conv);
        spit("input.t", "line\r\n");
        bool opened = false;
        const Outcome r = observe([&] {
            rec::open(common::LOG_CHANNEL, "run.out");
            common::OPENFILE("   input.t   ");
            opened = rec::is_open(common::FILE_CHANNEL);
        });
        // The name is trimmed on both sides, then padded to 100 characters.
        const std::string cur = "input.t" + std::string(93, ' ');
        EXPECT_EQ(curfile(), cur);
        EXPECT_EQ(common::lib().ioerr, 0);
        EXPECT_TRUE(opened);
        EXPECT_FALSE(r.ended);
        const std::string echo = std::string(c.prefix) + cur + "\r\n";
        // Prefix, the 100-character name and CR LF.
        EXPECT_EQ(echo.size(), std::string(c.prefix).size() + 102);
        EXPECT_EQ(r.out, echo);
        // The log file gets an empty line before the echo.
        EXPECT_EQ(slurp("run.out"), "\r\n" + echo);
    }
}

TEST_F(Routines, OpenfileTakesTheFirst100CharactersOfALongName) {
    const std::string name(100, 'n');
    spit(name, "x\r\n");
    const Outcome r = observe([&] {
        rec::open(common::LOG_CHANNEL, "run.out");
        // Leading blanks are dropped before the first 100 characters are taken, so the tail never
        // reaches the name.
        common::OPENFILE("  " + name + "tail_beyond");
    });
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(common::lib().ioerr, 0);
    EXPECT_EQ(curfile(), name);
}

TEST_F(Routines, AFailedOpenEndsTheRunThroughDerr) {
    struct Case {
        std::string name, message_name;
    } cases[] = {{"missing.t", "missing.t"}, {"    ", "Filename not specified!"}};
    for (const Case& c : cases) {
        TempDir own;
        begin(pivane::CONVENTIONS);
        const Outcome r = observe([&] {
            rec::open(common::LOG_CHANNEL, "run.out");
            common::OPENFILE(c.name);
        });
        EXPECT_EQ(r.status, 17u);
        EXPECT_EQ(common::lib().ioerr, 29);
        // The blank name is stored as "Filename not specified!", the same replacement DERR makes.
        EXPECT_EQ(curfile(), c.message_name + std::string(100 - c.message_name.size(), ' '));
        const std::string msg = "File: " + c.message_name + " does not exist. Abnormal Stop!\r\n";
        EXPECT_EQ(r.out, msg);
        EXPECT_EQ(slurp("fort.25"), msg);
        EXPECT_EQ(r.err, "17\r\n");
        // The echo comes only after a successful open.
        EXPECT_EQ(slurp("run.out"), "");  // no echo for a file that did not open
    }
}

TEST_F(Routines, OpendbffileOpensAByteStreamWithoutEcho) {
    spit("links.dbf", "\x03\x01\x02");
    rec::Form form = rec::Form::Text;
    const Outcome r = observe([&] {
        // The file is opened on the given channel as a byte stream, and it is not echoed to the
        // console.
        common::OPENDBFFILE(" links.dbf ", 12, 99);
        form = rec::form_of(12);
    });
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(common::lib().ioerr, 0);
    EXPECT_EQ(curfile(), "links.dbf" + std::string(91, ' '));
    EXPECT_EQ(form, rec::Form::Stream);
    EXPECT_EQ(r.out, "");

    // The failing open ends the run, so it gets a run of its own.
    begin(pelimard::CONVENTIONS);
    const Outcome missing = observe([] { common::OPENDBFFILE("absent.dbf", 11, 99); });
    EXPECT_EQ(missing.status, 17u);
    EXPECT_EQ(missing.out, "File: absent.dbf does not exist. Abnormal Stop!\r\n");
}

}  // namespace
