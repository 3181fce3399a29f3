/*
 * Checks the stop-with-message routine DERR by running a whole program that ends in it. Each run
 * happens in a fresh directory whose error log fort.25 already holds an older message. The test
 * then compares the console, the error stream, the exit status and the log against the expected
 * messages. The codes cover the named rows of each program's table, the generic row for any other
 * code, and the blank-name replacement. A last case shows that a run ending normally leaves the
 * older log alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/derr.hpp"
#include "pelimard/conventions.hpp"
#include "pivane/conventions.hpp"
#include "record/channel.hpp"
#include "record/io.hpp"
#include "record/template.hpp"
#include "support/fixtures.hpp"

using fixtures::Capture;
using fixtures::slurp;
using fixtures::spit;
using fixtures::TempDir;

namespace {

// A name of 100 characters: the 7 of "input.t" and 93 blanks. The named rows print it trimmed,
// while the fallback rows print it whole.
const std::string CUR = "input.t" + std::string(93, ' ');
// Longer than any expected message, so a log that was only partly overwritten would still show its
// tail and fail the comparison.
const std::string OLD_LOG = "an older message\r\nof an earlier run, longer than any of these\r\n\r\n\r\n";

// The call a whole run makes, for common::run.
std::int32_t the_code = 0;
// call_derr takes no arguments, so the code, the name and the hook reach it through these globals.
// the_name stays readable after the run, so a test can see what DERR wrote back into it.
std::string the_name;
void (*before)() = nullptr;
int call_derr() {
    // The hook runs inside the run, after the conventions are in force, so it can use channels and
    // record a failure before DERR reports it.
    if (before) before();
    common::DERR(the_code, rec::Text(the_name.data(), the_name.size()));
}

struct Outcome {
    int exit = -1;
    std::string out, err, log;
};

// A whole PELIMARD or PIVANE run that ends in DERR, in a fresh directory
// that holds an error log of an earlier run.
Outcome run_derr(std::int32_t code, std::string name, const common::Conventions& conv = pelimard::CONVENTIONS,
                 void (*first)() = nullptr) {
    TempDir dir;
    // Written before the run, so each comparison of r.log shows whether DERR replaced the earlier
    // log.
    spit("fort.25", OLD_LOG);
    the_code = code;
    the_name = std::move(name);
    before = first;
    Outcome r;
    {
        Capture o(1), e(2);
        const char* argv[] = {"prog"};
        // Console and error stream are restored before they are read, so the captured text is
        // complete.
        r.exit = common::run(conv, 1, argv, call_derr);
        o.restore();
        e.restore();
        r.out = o.text();
        r.err = e.text();
    }
    // Read after the TempDir's run ends but while the directory still exists.
    r.log = slurp("fort.25");
    return r;
}

// The generic row prints the code in a four-place field after "Error ". For example, 64 gives
// "Error   64", and -1 gives "Error   -1". Codes that need five places, such as -1000 and 100000,
// fill the field with "****". Codes 100008 and 2147483647 print the current file name on a line of
// its own.
TEST(Derr, EveryRowOfTheTable) {
    struct Case {
        std::int32_t code;
        const common::Conventions* conv;
        std::string message;
    } cases[] = {
        {29, &pelimard::CONVENTIONS, "File: input.t does not exist. Abnormal Stop!\r\n"},
        {30, &pelimard::CONVENTIONS, "Problem opening file: input.t. Abnormal Stop!\r\n"},
        {100001, &pelimard::CONVENTIONS, "Incorrect number of command-line arguments. Abnormal Stop!\r\n"},
        {100002, &pelimard::CONVENTIONS, "Error reading Tranplan matrix file. Abnormal Stop!\r\n"},
        {100003, &pelimard::CONVENTIONS, "Not a Tranplan matrix file. Abnormal Stop!\r\n"},
        {100004, &pelimard::CONVENTIONS, "Selected table exceeds # of tables in input.t. Abnormal Stop!\r\n"},
        {100005, &pelimard::CONVENTIONS, "No ReportFile specified! Abnormal Stop!\r\n"},
        {100006, &pelimard::CONVENTIONS, "This file is not a Dbase III file!input.t. Abnormal Stop!\r\n"},
        {100007, &pelimard::CONVENTIONS, "Header on this file is correct!input.t. Abnormal Stop!\r\n"},
        {100008, &pelimard::CONVENTIONS, CUR + "\r\nAbnormal Stop!\r\n"},
        {2147483647, &pelimard::CONVENTIONS, CUR + "\r\nAbnormal Stop!\r\n"},
        // Generic rows in a run that has recorded no failure.
        {0, &pelimard::CONVENTIONS, "Error    0: .\r\nAbnormal Stop!\r\n"},
        {64, &pelimard::CONVENTIONS, "Error   64: .\r\nAbnormal Stop!\r\n"},
        {-1, &pelimard::CONVENTIONS, "Error   -1: .\r\nAbnormal Stop!\r\n"},
        {-1000, &pelimard::CONVENTIONS, "Error ****: .\r\nAbnormal Stop!\r\n"},
        {100000, &pelimard::CONVENTIONS, "Error ****: .\r\nAbnormal Stop!\r\n"},
        // PIVANE's table ends at 100005.
        {29, &pivane::CONVENTIONS, "File: input.t does not exist. Abnormal Stop!\r\n"},
        {100001, &pivane::CONVENTIONS, "Incorrect number of command-line arguments. Abnormal Stop!\r\n"},
        {100005, &pivane::CONVENTIONS, "No ReportFile specified! Abnormal Stop!\r\n"},
        {100006, &pivane::CONVENTIONS, CUR + "\r\nAbnormal Stop!\r\n"},
        {100007, &pivane::CONVENTIONS, CUR + "\r\nAbnormal Stop!\r\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = run_derr(c.code, CUR, *c.conv);
        EXPECT_EQ(r.out, c.message) << c.code;
        EXPECT_EQ(r.log, c.message) << c.code;  // replaced, not extended
        EXPECT_EQ(r.err, "17\r\n") << c.code;
        EXPECT_EQ(r.exit, 17) << c.code;
    }
}

TEST(Derr, ABlankNameIsReplacedInTheCallersVariable) {
    struct Case {
        std::string name, after, message;
    } cases[] = {
        {std::string(100, ' '), "Filename not specified!" + std::string(77, ' '),
         "File: Filename not specified! does not exist. Abnormal Stop!\r\n"},
        {std::string(10, ' '), "Filename n", "File: Filename n does not exist. Abnormal Stop!\r\n"},
        {"", "", "File:  does not exist. Abnormal Stop!\r\n"},
        // Leading blanks move behind the name.
        {"  abc   ", "  abc   ", "File: abc   does not exist. Abnormal Stop!\r\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = run_derr(29, c.name);
        // DERR changes the caller's text in place. A 100-blank name becomes "Filename not
        // specified!" padded to 100. A 10-blank name keeps only the first 10 characters of that
        // phrase. An empty name stays empty.
        EXPECT_EQ(the_name, c.after) << '|' << c.name << '|';
        EXPECT_EQ(r.out, c.message) << '|' << c.name << '|';
        EXPECT_EQ(r.exit, 17);
    }
}

TEST(Derr, TheGenericRowDescribesTheLastFailure) {
    static const rec::Template T_NUMBER{"I5"};
    struct Case {
        std::string file;
    } cases[] = {{"in.t"}, {std::string(120, 'f')}};
    for (const Case& c : cases) {
        // Statics, because the hook has to become a plain function pointer and so cannot capture.
        static std::string file;
        static std::string description;
        static int read_status;
        static std::string full_path;
        file = c.file;
        const Outcome r = run_derr(64, CUR, pivane::CONVENTIONS, [] {
            spit(file, "12a45\r\n");
            // Reading "12a45" under I5 fails on the letter, which gives status 64 and records the
            // failure that the generic row then describes.
            rec::open(11, file, rec::Way::Existing, rec::Form::Text, rec::Ask::Full);
            std::int32_t v = 0;
            read_status = rec::read(11, T_NUMBER, rec::Ask::Full, {v});
            full_path = rec::path_of(11);
            description = rec::describe(rec::last_failure());
        });
        EXPECT_EQ(read_status, 64);
        // The whole description, however long the path: the place of the
        // field stands at its end.
        EXPECT_EQ(full_path.substr(full_path.size() - file.size()), file);
        const std::string text = "input conversion error, channel 11, file " + full_path + ", line 1, columns 1-5";
        EXPECT_EQ(description, text);
        EXPECT_EQ(r.out, "Error   64: " + text + ".\r\nAbnormal Stop!\r\n");
        EXPECT_EQ(r.log, r.out);
    }
}

// Both programs are checked. A normal end never touches fort.25, so the earlier log must come back
// byte for byte.
TEST(Derr, ARunThatEndsNormallyLeavesTheErrorLogOfAnEarlierRun) {
    for (const common::Conventions* conv : {&pelimard::CONVENTIONS, &pivane::CONVENTIONS}) {
        TempDir dir;
        spit("fort.25", OLD_LOG);
        Capture o(1);
        const char* argv[] = {"prog"};
        EXPECT_EQ(common::run(*conv, 1, argv, [] {
                      rec::write_line(rec::CONSOLE, " Program normal stop.");
                      return 0;
                  }),
                  0);
        o.restore();
        EXPECT_EQ(slurp("fort.25"), OLD_LOG);
    }
}

}  // namespace
