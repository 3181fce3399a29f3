// Files that may be read but not written, and files that may not be read.
// Root is not held back by permissions, so there each case runs in a child
// process as an unprivileged user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/derr.hpp"
#include "pelimard/conventions.hpp"
#include "pivane/conventions.hpp"
#include "record/channel.hpp"
#include "support/fixtures.hpp"
#include "vexlorn/conventions.hpp"

using fixtures::Capture;
using fixtures::slurp;
using fixtures::spit;
using fixtures::TempDir;

namespace {

// Runs `body` in a child process, as the user "nobody" (who then owns the
// directory's files) when this process is root; returns the child's exit status, or -1 when it could not be run.
template <class F>
int in_child(const TempDir& dir, F body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::geteuid() == 0) {
            ::chmod(dir.path().c_str(), 0777);
            for (const auto& e : std::filesystem::directory_iterator(dir.path()))
                if (::chown(e.path().c_str(), 65534, 65534) != 0) ::_exit(251);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(250);
        }
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

int run_as(const common::Conventions& p, int (*body)()) {
    const char* argv[] = {"prog"};
    return common::run(p, 1, argv, body);
}

}  // namespace

// An input that may only be read opens for reading and reads as usual; a file
// that may not be read fails to open (VEXLORN opens a write-only file for
// writing).
TEST(ReadOnly, OpeningByWhatThePermissionsAllow) {
    struct Case {
        rec::Conventions prog;
        mode_t mode;
        int status;  // of the open
    } cases[] = {
        {pivane::CONVENTIONS.record, 0444, 0},   {pelimard::CONVENTIONS.record, 0444, 0}, {vexlorn::CONVENTIONS, 0444, 0},
        {pivane::CONVENTIONS.record, 0200, 9},   {vexlorn::CONVENTIONS, 0200, 0},  {pivane::CONVENTIONS.record, 0000, 9},
        {vexlorn::CONVENTIONS, 0000, 600},
    };
    for (const Case& c : cases) {
        TempDir dir;
        spit("in.txt", "first\r\nsecond\r\n");
        ::chmod("in.txt", c.mode);
        static rec::Conventions prog;
        prog = c.prog;
        const int code = in_child(dir, [] {
            const char* argv[] = {"prog"};
            rec::start(prog, 1, argv);
            const int st = rec::open(11, "in.txt", rec::Way::Existing, rec::Form::Text, rec::Ask::Full);
            if (st != 0) return st % 256;
            if ((::access("in.txt", R_OK) != 0)) return 0;  // opened for writing only
            std::string_view line;
            if (rec::read_line(11, rec::Ask::Full, line) != 0 || line != "first") return 201;
            if (rec::read_line(11, rec::Ask::Full, line) != 0 || line != "second") return 202;
            if (rec::read_line(11, rec::Ask::Full, line) != -1) return 203;
            rec::finish();
            return 0;
        });
        EXPECT_EQ(code, c.status % 256) << "case " << &c - cases << " mode " << std::oct << c.mode;
        ::chmod("in.txt", 0644);
        EXPECT_EQ(slurp("in.txt"), "first\r\nsecond\r\n");
    }
}

// A record written on a channel that could only be opened for reading is a
// write failure; the file keeps its contents.
TEST(ReadOnly, WritingEndsTheRunWithFailure38) {
    TempDir dir;
    spit("in.txt", "kept\r\n");
    ::chmod("in.txt", 0444);
    Capture err(2);
    const int code = in_child(dir, [] {
        return run_as(pelimard::CONVENTIONS, []() -> int {
            rec::open(11, "in.txt", rec::Way::Existing);
            rec::write_line(11, "new");
            return 0;
        });
    });
    err.restore();
    EXPECT_EQ(code, rec::exit_code(rec::unhandled_status(38)));
    EXPECT_NE(err.text().find("run-time failure 38"), std::string::npos) << err.text();
    EXPECT_EQ(slurp("in.txt"), "kept\r\n");
}

// An error log of an earlier run that may not be written stays as it is; the
// message is on the console and the run ends with 17 all the same.
TEST(ReadOnly, ErrorLogThatMayNotBeWrittenStillStopsWith17) {
    TempDir dir;
    spit("fort.25", "earlier\r\n");
    ::chmod("fort.25", 0444);
    Capture out(1), err(2);
    const int code = in_child(dir, [] {
        return run_as(pivane::CONVENTIONS, []() -> int {
            std::int32_t number = 29;
            std::string name = "walkam.leg";
            common::DERR(number, rec::Text(name.data(), name.size()));
        });
    });
    out.restore();
    err.restore();
    EXPECT_EQ(code, 17);
    EXPECT_EQ(out.text(), "File: walkam.leg does not exist. Abnormal Stop!\r\n");
    EXPECT_EQ(err.text(), "17\r\n");
    EXPECT_EQ(slurp("fort.25"), "earlier\r\n");
}
