// A disk that fills part way through a file: the system takes some of the
// bytes written and refuses the rest.  A file size limit stands in for it.
// The file is cut back to its last whole record and the run ends with
// failure 38.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "pivane/conventions.hpp"
#include "record/channel.hpp"
#include "support/fixtures.hpp"

using fixtures::Capture;
using fixtures::slurp;
using fixtures::TempDir;

namespace {

// Files written by this process are refused beyond `bytes`.
class SizeLimit {
public:
    explicit SizeLimit(rlim_t bytes) {
        old_signal_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lower = old_;
        lower.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~SizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_signal_);
    }

private:
    rlimit old_{};
    void (*old_signal_)(int) = nullptr;
};

// Record n: its number in 8 columns and `len - 8` letters.
std::string record(int n, std::size_t len) {
    char number[16];
    std::snprintf(number, sizeof number, "%8d", n);
    return number + std::string(len - 8, 'a' + char(n % 26));
}

std::string records(int count, std::size_t len) {
    std::string s;
    for (int n = 1; n <= count; ++n) s += record(n, len) + "\r\n";
    return s;
}

}  // namespace

TEST(DiskFills, TheFileKeepsItsWholeRecordsOnly) {
    struct Case {
        int count;          // records written
        std::size_t len;    // characters of a record, without its line end
        rlim_t limit;       // bytes the system takes
        int kept;           // whole records within the limit
    } cases[] = {
        {60, 28, 1000, 33},            // refused when the channel is closed
        {4000, 98, 300050, 3000},      // a first part written whole on the way
        {10, 28, 30, 1},               // the limit right after a record
        {10, 28, 29, 0},               // the limit inside the first record
    };
    for (const Case& c : cases) {
        TempDir dir;
        Capture err(2);
        std::uint32_t status = 0;
        {
            SizeLimit limit(c.limit);
            rec::start(pivane::CONVENTIONS.record, 0, nullptr);
            try {
                rec::open(13, "out.con");
                for (int n = 1; n <= c.count; ++n) rec::write_line(13, record(n, c.len));
                rec::close(13);
            } catch (const rec::RunEnd& e) {
                status = e.status;
            }
            rec::finish();
        }
        EXPECT_EQ(status, rec::unhandled_status(38)) << c.count;
        EXPECT_EQ(slurp("out.con"), records(c.kept, c.len)) << c.count;
        EXPECT_NE(err.text().find("failure 38"), std::string::npos) << err.text();
    }
}

// A console that takes nothing fails its run, and only that run: the next
// run of the same process writes its console lines as usual.
TEST(ConsoleFails, OnlyTheRunItFailed) {
    const char* argv[] = {"prog"};
    const auto say = []() -> int {
        rec::write_line(rec::CONSOLE, "line");
        return 0;
    };
    Capture err(2);
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    ::dup2(full, 1);
    const int first = rec::run(rec::Conventions{}, 1, argv, say);
    ::dup2(saved, 1);
    ::close(full);
    ::close(saved);
    EXPECT_EQ(first, 166);
    EXPECT_EQ(err.text(), "run-time failure 38: failure while writing, channel console, file (console)\r\n");
    Capture out(1);
    EXPECT_EQ(rec::run(rec::Conventions{}, 1, argv, say), 0);
    out.restore();
    EXPECT_EQ(out.text(), "line\r\n");
}
