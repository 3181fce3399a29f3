#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "pelimard/conventions.hpp"
#include "pivane/conventions.hpp"
#include "quadrix/conventions.hpp"
#include "vexlorn/conventions.hpp"
#include "record/channel.hpp"
#include "record/io.hpp"
#include "record/platform.hpp"
#include "support/fixtures.hpp"

using fixtures::Capture;
using fixtures::Feed;
using fixtures::slurp;
using fixtures::spit;
using fixtures::TempDir;

namespace {

void begin(const rec::Conventions& p, std::vector<const char*> args = {"prog"}) {
    rec::start(p, static_cast<int>(args.size()), args.data());
}

// Runs `f`, which must end the run, and returns the exit status it carried.
template <class F>
std::uint32_t ends_with(F f) {
    try {
        f();
    } catch (const rec::RunEnd& e) {
        return e.status;
    }
    ADD_FAILURE() << "the run did not end";
    return 0;
}

std::vector<std::string> lines_of(int ch) {
    std::vector<std::string> out;
    std::string_view line;
    while (rec::read_line(ch, rec::Ask::EndOnly, line) == 0) out.emplace_back(line);
    return out;
}

}  // namespace

TEST(PrepareName, CutsBlanksAndNuls) {
    struct Case { std::string given, want; } cases[] = {
        {"  abc  ", "abc"},
        {std::string("abc \0 \0", 7), "abc"},
        {"   ", ""},
        {"a b", "a b"},
        {std::string(300, 'x'), std::string(256, 'x')},
        {std::string(250, ' ') + "abcdefghij", "abcdef"},
    };
    for (const auto& c : cases) EXPECT_EQ(rec::prepare_name(c.given), c.want) << c.given;
}

TEST(ExitStatus, EveryFailureNumberStaysNonzeroAndDistinct) {
    const int numbers[] = {9, 17, 18, 19, 24, 29, 30, 38, 39, 42, 43, 59, 64, 66, 605, 620, 600, 602, 603};
    std::set<int> seen;
    for (int n : numbers) {
        int code = rec::exit_code(rec::unhandled_status(n));
        EXPECT_NE(code, 0) << n;
        EXPECT_GE(code, 128) << n;  // apart from the codes of the programs' own stops
        EXPECT_LE(code, 255) << n;
        EXPECT_TRUE(seen.insert(code).second) << "two failures share " << code;
    }
    EXPECT_EQ(rec::unhandled_status(24), 3221225496u);
    EXPECT_EQ(rec::unhandled_status(29), 3221225501u);
    EXPECT_EQ(rec::unhandled_status(64), 3221225536u);
    EXPECT_EQ(rec::unhandled_status(602), 3221226074u);
    EXPECT_EQ(rec::exit_code(0), 0);
    EXPECT_EQ(rec::exit_code(17), 17);
    EXPECT_EQ(rec::exit_code(13), 13);
}

TEST(CaseInsensitiveNames, FindsAnyMixOfCaseAndPrefersExactMatch) {
    TempDir dir;
    spit("transit.mas", "lower\n");
    EXPECT_EQ(rec::platform::resolve_case("TRANSIT.MAS"), "transit.mas");
    EXPECT_EQ(rec::platform::resolve_case("Transit.Mas"), "transit.mas");
    spit("TRANSIT.MAS", "upper\n");
    EXPECT_EQ(rec::platform::resolve_case("TRANSIT.MAS"), "TRANSIT.MAS");
    EXPECT_EQ(rec::platform::resolve_case("transit.mas"), "transit.mas");
    std::filesystem::create_directory("Sub");
    spit("Sub/Data.TXT", "x");
    EXPECT_EQ(rec::platform::resolve_case("sub/data.txt"), "Sub/Data.TXT");
    EXPECT_EQ(rec::platform::resolve_case("sub/new.txt"), "Sub/new.txt");
    EXPECT_EQ(rec::platform::resolve_case("none/new.txt"), "none/new.txt");
}

TEST(Open, WritingWhereAFileOfAnotherCaseExistsUsesThatFile) {
    TempDir dir;
    begin(pivane::CONVENTIONS.record);
    spit("report.out", "old\r\n");
    rec::open(10, "REPORT.OUT");
    rec::write_line(10, "new");
    rec::finish();
    EXPECT_EQ(slurp("report.out"), "new\r\n");
    EXPECT_FALSE(std::filesystem::exists("REPORT.OUT"));
}

TEST(Open, MissingExistingFileGivesTheProgramsNumber) {
    TempDir dir;
    struct Case { rec::Conventions p; int number; } cases[] = {
        {pivane::CONVENTIONS.record, 29}, {quadrix::CONVENTIONS, 29}, {vexlorn::CONVENTIONS, 602}};
    for (auto c : cases) {
        begin(c.p);
        EXPECT_EQ(rec::open(5, "nothere", rec::Way::Existing, rec::Form::Text, rec::Ask::Full), c.number);
        EXPECT_EQ(rec::last_failure().number, c.number);
        EXPECT_EQ(rec::last_failure().channel, 5);
        EXPECT_EQ(rec::last_failure().path, dir.path() + "/nothere");
        Capture err(2);
        EXPECT_EQ(ends_with([] { rec::open(5, "nothere", rec::Way::Existing); }),
                  rec::unhandled_status(c.number));
        std::string text = err.text();
        EXPECT_NE(text.find(std::to_string(c.number)), std::string::npos) << text;
        EXPECT_NE(text.find("channel 5"), std::string::npos) << text;
        EXPECT_NE(text.find(dir.path() + "/nothere"), std::string::npos) << text;
        EXPECT_FALSE(std::filesystem::exists("nothere"));
        rec::finish();
    }
}

TEST(Open, OpenOrCreateMakesAnEmptyFileThatReadsAsEmpty) {
    TempDir dir;
    begin(vexlorn::CONVENTIONS);
    rec::open(2, "TRANSIT.MAS");
    std::string_view line;
    EXPECT_EQ(rec::read_line(2, rec::Ask::EndOnly, line), -1);
    rec::finish();
    EXPECT_TRUE(std::filesystem::exists("TRANSIT.MAS"));
    EXPECT_EQ(slurp("TRANSIT.MAS"), "");
}

TEST(Open, BlankNameOutsideVexlornIsFileNotFound) {
    TempDir dir;
    begin(pelimard::CONVENTIONS.record);
    EXPECT_EQ(rec::open(11, "    ", rec::Way::Existing, rec::Form::Text, rec::Ask::Full), 29);
    begin(quadrix::CONVENTIONS);
    Capture err(2);
    EXPECT_EQ(ends_with([] { rec::open(5, "", rec::Way::OpenOrCreate); }), 3221225501u);
    rec::finish();
}

TEST(Open, VexlornBlankNamesTakeArgumentsThenAsk) {
    TempDir dir;
    begin(vexlorn::CONVENTIONS, {"vexlorn", "AM"});
    Feed in("\n   \nasked.txt\n");
    Capture out(1);
    rec::open(10, "  ");                        // takes the period argument
    rec::open(21, "");                          // asks, twice past the blank answers
    rec::write_line(21, "x");
    rec::finish();
    out.restore();
    EXPECT_TRUE(std::filesystem::exists("AM"));
    EXPECT_EQ(slurp("asked.txt"), "x\r\n");
    std::string prompt = "File name missing or blank - please enter file name\r\nUNIT 21? ";
    EXPECT_EQ(out.text(), prompt + prompt + prompt);
}

TEST(Open, VexlornBlankArgumentIsTakenAndAskedFor) {
    TempDir dir;
    spit("ovr.txt", "");
    begin(vexlorn::CONVENTIONS, {"vexlorn", "  ", " MD "});
    Feed in("asked.txt\novr.txt\n");
    Capture out(1);
    rec::open(10, "");  // takes the blank first argument, so asks
    rec::open(11, "");  // takes the second, prepared
    std::string name = " ";
    EXPECT_TRUE(rec::exists(name, 15));  // none left: asks again
    EXPECT_EQ(name, "ovr.txt");
    rec::finish();
    out.restore();
    EXPECT_TRUE(std::filesystem::exists("asked.txt"));
    EXPECT_TRUE(std::filesystem::exists("MD"));
    const std::string ask = "File name missing or blank - please enter file name\r\nUNIT ";
    EXPECT_EQ(out.text(), ask + "10? " + ask + "15? ");
}

TEST(Open, VexlornPromptAtEndOfInputIsAnUnhandledEndOfFile) {
    TempDir dir;
    begin(vexlorn::CONVENTIONS, {"vexlorn", "AM"});
    Feed in("");
    Capture out(1);
    Capture err(2);
    std::string name;
    EXPECT_TRUE(!rec::exists(name, 15));        // takes "AM", which does not exist
    EXPECT_EQ(name, "AM");
    EXPECT_EQ(ends_with([] { rec::open(16, ""); }), rec::unhandled_status(24));
    rec::finish();
}

TEST(Open, TemporaryFileLeavesNoName) {
    TempDir dir;
    begin(pivane::CONVENTIONS.record);
    rec::open(12, "pivaneam.scr", rec::Way::Temporary);
    rec::write_line(12, "&NT LEG=1,2 /");
    rec::rewind(12);
    std::string_view line;
    ASSERT_EQ(rec::read_line(12, rec::Ask::Full, line), 0);
    EXPECT_EQ(line, "&NT LEG=1,2 /");
    EXPECT_FALSE(std::filesystem::exists("pivaneam.scr"));
    std::string path = rec::path_of(12);
    EXPECT_FALSE(std::filesystem::exists(path));  // unlinked as soon as made
    rec::close(12);
    rec::finish();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Writing, FirstRecordCutsTheFileAndUnwrittenFilesKeepTheirLines) {
    TempDir dir;
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += "old line " + std::to_string(i) + "\r\n";
    spit("out.txt", hundred);
    spit("kept.txt", hundred);
    begin(pelimard::CONVENTIONS.record);
    rec::open(20, "out.txt");
    rec::open(21, "kept.txt");
    for (int i = 0; i < 10; ++i) rec::write_line(20, "new " + std::to_string(i));
    rec::finish();
    std::string want;
    for (int i = 0; i < 10; ++i) want += "new " + std::to_string(i) + "\r\n";
    EXPECT_EQ(slurp("out.txt"), want);
    EXPECT_EQ(slurp("kept.txt"), hundred);
}

TEST(Writing, StartEmptyEmptiesAtOpen) {
    TempDir dir;
    spit("conn.dat", "previous run\r\n");
    begin(vexlorn::CONVENTIONS);
    rec::open(21, "conn.dat", rec::Way::OpenOrCreate, rec::Form::Text, rec::Ask::Nothing, rec::Start::Empty);
    rec::finish();
    EXPECT_EQ(slurp("conn.dat"), "");
}

TEST(Writing, UnopenedChannelWritesFortN) {
    TempDir dir;
    spit("fort.25", "a much longer previous message\r\n");
    begin(pivane::CONVENTIONS.record);
    rec::write_line(25, "message");
    rec::write_line(7, "seven");
    rec::finish();
    EXPECT_EQ(slurp("fort.25"), "message\r\n");
    EXPECT_EQ(slurp("fort.7"), "seven\r\n");
}

// An output that takes no more ends the run with failure 38: a full disk,
// and a pipe whose reader has gone after 1000 bytes, which never holds the
// run up once the pipe is full, also where a second output of the run is the
// same pipe, with records not yet written out when the reader goes.
TEST(Writing, AnOutputThatTakesNoMoreEndsTheRunWithFailure38) {
    struct Case {
        std::string name;
        bool second;  // channel 31 is the same file, its records written out last
    };
    static Case output;
    for (const Case& c : {Case{"/dev/full", false}, Case{"pipe", false}, Case{"pipe", true}}) {
        const std::string& name = c.name;
        if (name == "/dev/full" && !std::filesystem::exists(name)) continue;
        TempDir dir;
        Capture err(2);
        std::thread reader;
        if (name == "pipe") {
            ASSERT_EQ(::mkfifo("pipe", 0600), 0);
            reader = std::thread([] {
                const int fd = ::open("pipe", O_RDONLY);
                char bytes[1000];
                for (std::size_t got = 0; got < sizeof bytes;) {
                    const ssize_t r = ::read(fd, bytes + got, sizeof bytes - got);
                    if (r <= 0) break;
                    got += static_cast<std::size_t>(r);
                }
                ::close(fd);
            });
        }
        output = c;
        ::alarm(60);  // a run that the pipe holds up ends the test
        const char* argv[] = {"pelimard"};
        int code = rec::run(pelimard::CONVENTIONS.record, 1, argv, [] {
            rec::open(30, output.name);
            if (output.second) {
                rec::open(31, output.name);
                for (int i = 0; i < 1000; ++i) rec::write_line(31, std::string(100, 'y'));
            }
            for (int i = 0; i < 1000; ++i) rec::write_line(30, std::string(100, 'x'));
            return 0;
        });
        ::alarm(0);
        if (reader.joinable()) reader.join();
        EXPECT_EQ(code, rec::exit_code(rec::unhandled_status(38))) << name;
        EXPECT_EQ(err.text(), "run-time failure 38: failure while writing, channel 30, file " +
                                  rec::platform::full_path(name) + "\r\n");
    }
}

TEST(Reading, LineEndsAndTheEndOfFileByte) {
    TempDir dir;
    spit("in.txt", std::string("one\r\ntwo\nthr\ree\r\n\x1a\r\nafter\nlast"));
    begin(quadrix::CONVENTIONS);
    rec::open(5, "in.txt", rec::Way::Existing);
    std::string_view line;
    ASSERT_EQ(rec::read_line(5, rec::Ask::EndOnly, line), 0);
    EXPECT_EQ(line, "one");
    ASSERT_EQ(rec::read_line(5, rec::Ask::EndOnly, line), 0);
    EXPECT_EQ(line, "two");
    ASSERT_EQ(rec::read_line(5, rec::Ask::EndOnly, line), 0);
    EXPECT_EQ(line, "thr\ree");
    EXPECT_EQ(rec::read_line(5, rec::Ask::EndOnly, line), -1);  // the 0x1A line
    ASSERT_EQ(rec::read_line(5, rec::Ask::EndOnly, line), 0);   // reading goes on after it
    EXPECT_EQ(line, "after");
    ASSERT_EQ(rec::read_line(5, rec::Ask::EndOnly, line), 0);
    EXPECT_EQ(line, "last");
    EXPECT_EQ(rec::read_line(5, rec::Ask::EndOnly, line), -1);
    rec::finish();
}

TEST(Reading, ReadOnlyFileOpensAndReads) {
    TempDir dir;
    spit("ro.txt", "a\nb\n");
    ::chmod("ro.txt", 0444);
    begin(pelimard::CONVENTIONS.record);
    ASSERT_EQ(rec::open(11, "ro.txt", rec::Way::Existing, rec::Form::Text, rec::Ask::Full), 0);
    EXPECT_EQ(lines_of(11), (std::vector<std::string>{"a", "b"}));
    rec::finish();
    EXPECT_EQ(slurp("ro.txt"), "a\nb\n");
}

TEST(Reading, KeptRestServesOnlyAResumedRead) {
    TempDir dir;
    spit("g.txt", "&A X=1 / tail\nnext\n");
    begin(quadrix::CONVENTIONS);
    rec::open(5, "g.txt");
    std::string_view line;
    rec::read_line(5, rec::Ask::EndOnly, line);
    rec::keep_rest(5, line.substr(8));
    ASSERT_EQ(rec::read_line(5, rec::Ask::EndOnly, line, true), 0);
    EXPECT_EQ(line, " tail");
    rec::keep_rest(5, "rest");
    ASSERT_EQ(rec::read_line(5, rec::Ask::EndOnly, line), 0);
    EXPECT_EQ(line, "next");
    rec::finish();
}

TEST(Statuses, DeliveredByWhatTheStatementAsks) {
    TempDir dir;
    begin(quadrix::CONVENTIONS);
    rec::open(5, "f.txt");
    EXPECT_EQ(rec::deliver(0, rec::Ask::Nothing, 5), 0);
    EXPECT_EQ(rec::deliver(64, rec::Ask::Full, 5), 64);
    EXPECT_EQ(rec::deliver(-1, rec::Ask::EndOnly, 5), -1);
    EXPECT_EQ(rec::last_failure().number, -1);
    Capture err(2);
    EXPECT_EQ(ends_with([] { rec::deliver(64, rec::Ask::EndOnly, 5); }), 3221225536u);
    EXPECT_EQ(ends_with([] { rec::deliver(-1, rec::Ask::Nothing, 5); }), 3221225496u);
    EXPECT_EQ(rec::last_failure().number, 24);
    EXPECT_NE(rec::describe(rec::last_failure()).find("channel 5"), std::string::npos);
    rec::finish();
}

TEST(Stops, NumericStopOnTheErrorStream) {
    TempDir dir;
    Capture out(1);
    Capture err(2);
    const char* argv[] = {"pivane"};
    int code = rec::run(pivane::CONVENTIONS.record, 1, argv, [] () -> int { rec::stop(17); });
    out.restore();
    err.restore();
    EXPECT_EQ(code, 17);
    EXPECT_EQ(err.text(), "17\r\n");
    EXPECT_EQ(out.text(), "");
}

// An exception that escapes a program's body ends the run as an internal
// fault: one line on the error stream, every file ending on its last whole
// record, and a status that no other end gives.
TEST(Stops, AnEscapingExceptionIsAnInternalFault) {
    struct Case { int (*body)(); std::string err; } cases[] = {
        {[]() -> int {
             static const rec::Template T_NUMBER{"I4"};
             rec::write_line(7, "whole");
             rec::write(7, T_NUMBER, {1.5f});
             return 0;
         },
         "internal fault: line template \"I4\": item I cannot take a real on output\r\n"},
        {[]() -> int {
             rec::write_line(7, "whole");
             throw 5;
         },
         "internal fault: an exception that is no std::exception\r\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        Capture out(1);
        Capture err(2);
        const char* argv[] = {"prog"};
        EXPECT_EQ(rec::run(rec::Conventions{}, 1, argv, c.body), 70);
        out.restore();
        err.restore();
        EXPECT_EQ(err.text(), c.err);
        EXPECT_EQ(out.text(), "");
        EXPECT_EQ(slurp("fort.7"), "whole\r\n");
        EXPECT_FALSE(rec::is_open(7));
    }
}

TEST(Stops, VexlornStopLinesOnItsConsole) {
    TempDir dir;
    struct Case { int (*body)(); int code; std::string console; } cases[] = {
        {[] () -> int { rec::stop(13); }, 13, "Return code 13\r\n"},
        {[] () -> int { rec::stop_text("Normal VEXLORN STOP"); }, 0, "Normal VEXLORN STOP\r\n"},
        {[] () -> int { rec::write_line(rec::CONSOLE, " X"); rec::stop_text("Abnormal VEXLORN STOP", 1); },
         1, "X\r\nAbnormal VEXLORN STOP\r\n"},
    };
    for (const auto& c : cases) {
        Capture out(1);
        Capture err(2);
        const char* argv[] = {"vexlorn", "AM"};
        EXPECT_EQ(rec::run(vexlorn::CONVENTIONS, 2, argv, c.body), c.code);
        out.restore();
        EXPECT_EQ(out.text(), c.console);
        EXPECT_EQ(err.text(), "");
    }
}

TEST(Console, VexlornCarriageControl) {
    struct Case { std::vector<std::string> lines; std::string bytes; } cases[] = {
        {{"", " VEXLORN PROGRAM", "", " READ COORDINATES", "  100"},
         "\r\nVEXLORN PROGRAM\r\n\r\nREAD COORDINATES\r\n 100\r"},
        {{"0first", "0second"}, "\r\nfirst\r\n\r\nsecond\r"},
        {{"1page", "1again"}, "\f\r \rpage\r\n\f\r \ragain\r"},
        {{" a", "+over", "$ask", " b"}, "a\rover\r\nask\nb\r"},
        {{"Xletter"}, "letter\r"},
    };
    for (const auto& c : cases) {
        Capture out(1);
        begin(vexlorn::CONVENTIONS);
        for (const auto& l : c.lines) rec::write_line(rec::CONSOLE, l);
        rec::finish();
        out.restore();
        EXPECT_EQ(out.text(), c.bytes);
    }
}

TEST(Console, OtherProgramsWriteLinesWhole) {
    Capture out(1);
    begin(pivane::CONVENTIONS.record);
    rec::write_line(rec::CONSOLE, " Reading: x");
    rec::write_line(rec::CONSOLE, "1st");
    rec::finish();
    out.restore();
    EXPECT_EQ(out.text(), " Reading: x\r\n1st\r\n");
}

TEST(Binary, ReadBytesAcrossTheBuffer) {
    TempDir dir;
    std::string data(3 << 20, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    spit("big.bin", data);
    begin(pelimard::CONVENTIONS.record);
    rec::open(11, "big.bin", rec::Way::Existing, rec::Form::Stream);
    std::string got(data.size() + 10, '\0');
    std::size_t a = rec::read_bytes(11, got.data(), 5);
    std::size_t b = rec::read_bytes(11, got.data() + 5, data.size());
    EXPECT_EQ(a, 5u);
    EXPECT_EQ(b, data.size() - 5);
    got.resize(data.size());
    EXPECT_EQ(got, data);
    rec::finish();
}

TEST(Reading, OnlyTheCrOfALineEndIsDropped) {
    struct Case { std::string file; std::vector<std::string> lines; } cases[] = {
        {"ab\r\n", {"ab"}},
        {"ab\r\r\n", {"ab\r"}},
        {"ab\r", {"ab\r"}},           // a last line without its LF keeps its CR
        {"ab\ncd\r", {"ab", "cd\r"}},
        // A UTF-8 byte order mark starts no line; only at the file's start
        // is it passed over, and only once.
        {"\xEF\xBB\xBF" "ab\r\n\xEF\xBB\xBF" "cd\n", {"ab", "\xEF\xBB\xBF" "cd"}},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" "ab", {"\xEF\xBB\xBF" "ab"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        spit("in.txt", c.file);
        begin(quadrix::CONVENTIONS);
        rec::open(5, "in.txt", rec::Way::Existing);
        EXPECT_EQ(lines_of(5), c.lines);
        rec::finish();
    }
}

// A rewind starts the file again, byte order mark and all; a name typed on
// the console after one is the name alone.
TEST(Reading, AByteOrderMarkAfterARewindAndOnTheConsole) {
    TempDir dir;
    spit("in.txt", "\xEF\xBB\xBF" "ab\ncd\n");
    begin(vexlorn::CONVENTIONS, {"vexlorn"});
    Feed in("\xEF\xBB\xBF" "asked.txt\n");
    Capture out(1);
    rec::open(5, "in.txt", rec::Way::Existing);
    EXPECT_EQ(lines_of(5), (std::vector<std::string>{"ab", "cd"}));
    rec::rewind(5);
    EXPECT_EQ(lines_of(5), (std::vector<std::string>{"ab", "cd"}));
    rec::open(10, "");  // no argument to take: asked for
    rec::finish();
    out.restore();
    EXPECT_TRUE(std::filesystem::exists("asked.txt"));
}

// One channel that is written and read in turn: what is read is what the file
// holds, and a record written after reading ends the file.
TEST(OneChannel, WrittenRewoundAndReadAsAScratchFile) {
    TempDir dir;
    begin(pivane::CONVENTIONS.record);
    rec::open(12, "pivanemd.scr", rec::Way::Temporary, rec::Form::Text, rec::Ask::Full);
    for (const char* l : {"&NT LEG=1,2 /", "&NT LEG=3,4 /", "&NT LEG=5,6 /"}) rec::write_line(12, l);
    rec::rewind(12);
    EXPECT_EQ(lines_of(12), (std::vector<std::string>{"&NT LEG=1,2 /", "&NT LEG=3,4 /", "&NT LEG=5,6 /"}));
    rec::rewind(12);
    std::string_view line;
    ASSERT_EQ(rec::read_line(12, rec::Ask::Full, line), 0);
    rec::write_line(12, "&NT LEG=7,8 /");  // cuts the file after it
    rec::rewind(12);
    EXPECT_EQ(lines_of(12), (std::vector<std::string>{"&NT LEG=1,2 /", "&NT LEG=7,8 /"}));
    rec::close(12);
    rec::finish();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(OneChannel, ReadingAfterWritingAndWritingAfterReading) {
    TempDir dir;
    spit("f.txt", "a\r\nb\r\nc\r\nd\r\ne\r\n");
    spit("g.txt", "a\r\nb\r\nc\r\nd\r\ne\r\n");
    begin(pelimard::CONVENTIONS.record);
    std::string_view line;
    // Written first: the old records after the new ones are gone.
    rec::open(20, "f.txt");
    rec::write_line(20, "one");
    rec::write_line(20, "two");
    EXPECT_EQ(rec::read_line(20, rec::Ask::Full, line), -1);
    rec::write_line(20, "three");  // at the end: appended
    // Read first: the record written takes the place of the unread ones.
    rec::open(21, "g.txt");
    ASSERT_EQ(rec::read_line(21, rec::Ask::Full, line), 0);
    ASSERT_EQ(rec::read_line(21, rec::Ask::Full, line), 0);
    EXPECT_EQ(line, "b");
    rec::write_line(21, "X");
    EXPECT_EQ(rec::read_line(21, rec::Ask::Full, line), -1);
    rec::write_line(21, "Y");
    rec::finish();
    EXPECT_EQ(slurp("f.txt"), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(slurp("g.txt"), "a\r\nb\r\nX\r\nY\r\n");
}

TEST(OneChannel, ClosedAndOpenedAgainOnAnotherFile) {
    TempDir dir;
    spit("first.txt", "f1\r\nf2\r\n");
    spit("second.txt", "s1\r\ns2\r\n");
    begin(pivane::CONVENTIONS.record);
    std::string_view line;
    ASSERT_EQ(rec::open(11, "first.txt", rec::Way::Existing, rec::Form::Text, rec::Ask::Full), 0);
    ASSERT_EQ(rec::read_line(11, rec::Ask::Full, line), 0);
    EXPECT_EQ(line, "f1");
    rec::close(11);
    EXPECT_FALSE(rec::is_open(11));
    ASSERT_EQ(rec::open(11, "second.txt", rec::Way::Existing, rec::Form::Text, rec::Ask::Full), 0);
    EXPECT_EQ(rec::path_of(11), dir.path() + "/second.txt");
    EXPECT_EQ(lines_of(11), (std::vector<std::string>{"s1", "s2"}));
    EXPECT_EQ(rec::last_failure().path, dir.path() + "/second.txt");  // its end of file
    rec::close(11);
    ASSERT_EQ(rec::open(11, "first.txt", rec::Way::Existing, rec::Form::Text, rec::Ask::Full), 0);
    EXPECT_EQ(lines_of(11), (std::vector<std::string>{"f1", "f2"}));  // from its start again
    rec::finish();
    EXPECT_EQ(slurp("first.txt"), "f1\r\nf2\r\n");
}

// The prompt for a blank name stands on a row of its own; after it, no line
// of VEXLORN's console is placed as the run's first.
TEST(Console, VexlornPromptAndTheLinesAroundIt) {
    const std::string prompt = "File name missing or blank - please enter file name\r\nUNIT 10? ";
    struct Case {
        const char* what;
        std::vector<std::string> before, after;
        std::string answers;
        std::string bytes;
    } cases[] = {
        {"prompt first", {}, {" X"}, "x.txt\n", prompt + "\nX\r"},
        {"prompt first, an empty line after it", {}, {"", " X"}, "x.txt\n", prompt + "\n\r\nX\r"},
        {"prompt after a line", {" A"}, {" B"}, "x.txt\n", "A\r\n" + prompt + "\nB\r"},
        {"asked twice", {}, {" B"}, "\nx.txt\n", prompt + prompt + "\nB\r"},
        {"'0' line after the prompt", {}, {"0B"}, "x.txt\n", prompt + "\n\r\nB\r"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        Feed in(c.answers);
        Capture out(1);
        begin(vexlorn::CONVENTIONS);  // no argument to take
        for (const auto& l : c.before) rec::write_line(rec::CONSOLE, l);
        rec::open(10, "");
        for (const auto& l : c.after) rec::write_line(rec::CONSOLE, l);
        rec::finish();
        out.restore();
        EXPECT_EQ(out.text(), c.bytes) << c.what;
        EXPECT_TRUE(std::filesystem::exists("x.txt")) << c.what;
    }
}

TEST(Console, VexlornStopLineAfterAPrompt) {
    TempDir dir;
    Feed in("x.txt\n");
    Capture out(1);
    const char* argv[] = {"vexlorn"};
    EXPECT_EQ(rec::run(vexlorn::CONVENTIONS, 1, argv, []() -> int {
                  rec::open(10, " ");
                  rec::stop(13);
              }),
              13);
    out.restore();
    EXPECT_EQ(out.text(), "File name missing or blank - please enter file name\r\nUNIT 10? \nReturn code 13\r\n");
}

// Standard output and the error stream into one file: every console line
// written before a stop or an unhandled failure comes before its line.
TEST(Console, StandardOutputComesOutBeforeTheErrorStream) {
    struct Case {
        rec::Conventions prog;
        const char* line;
        bool stop;  // a numeric stop; otherwise a missing file opened without a status
        std::string both;
    } cases[] = {
        {pivane::CONVENTIONS.record, "File: x does not exist. Abnormal Stop!", true,
         "File: x does not exist. Abnormal Stop!\r\n17\r\n"},
        {quadrix::CONVENTIONS, "progress", false,
         "progress\r\nrun-time failure 29: file not found, channel 5, file DIR/absent\r\n"},
        {vexlorn::CONVENTIONS, " READ STATION DATA", false,
         "READ STATION DATA\rrun-time failure 602: file not found, channel 5, file DIR/absent\r\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        static const Case* now;
        now = &c;
        std::string both;
        {
            Capture out(1);
            const int saved = ::dup(2);
            ::dup2(1, 2);
            const char* argv[] = {"prog"};
            rec::run(c.prog, 1, argv, []() -> int {
                rec::write_line(rec::CONSOLE, now->line);
                if (now->stop) rec::stop(17);
                rec::open(5, "absent", rec::Way::Existing);
                return 0;
            });
            ::dup2(saved, 2);
            ::close(saved);
            out.restore();
            both = out.text();
        }
        std::string want = c.both;
        if (auto at = want.find("DIR/"); at != std::string::npos) want.replace(at, 4, dir.path() + "/");
        EXPECT_EQ(both, want);
    }
}

// A file that the system refuses to read (here the process's own memory,
// whose first page is not mapped) is a failure of its own, not an end of file
// that would end a run as if the input were whole.
TEST(Reading, ARefusedReadIsNoEndOfFile) {
    if (::access("/proc/self/mem", R_OK) != 0) GTEST_SKIP();
    TempDir dir;
    begin(pivane::CONVENTIONS.record);
    ASSERT_EQ(rec::open(11, "/proc/self/mem", rec::Way::Existing, rec::Form::Text, rec::Ask::Full), 0);
    std::string_view line;
    EXPECT_EQ(rec::read_line(11, rec::Ask::Full, line), 39);
    EXPECT_EQ(rec::last_failure().number, 39);
    rec::finish();
    begin(pelimard::CONVENTIONS.record);
    rec::open(11, "/proc/self/mem", rec::Way::Existing, rec::Form::Stream);
    Capture err(2);
    char bytes[4];
    EXPECT_EQ(ends_with([&] { rec::read_bytes(11, bytes, sizeof bytes); }), rec::unhandled_status(39));
    rec::finish();
}
