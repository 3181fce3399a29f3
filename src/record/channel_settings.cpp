// The settings of a run (its conventions and command line) and the run
// itself: its body, its end, and writing every channel out.
#include "channel.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <exception>

#include "channel_state.hpp"
#include "claims.hpp"

namespace rec {
using namespace detail;

namespace {

// An exception that escaped a program's body: its one diagnostic line.
std::uint32_t internal_fault(std::string_view what) noexcept {
    try {
        std::string line = "internal fault: " + std::string(what);
        std::replace(line.begin(), line.end(), '\n', ' ');
        std::replace(line.begin(), line.end(), '\r', ' ');
        error_line(line);
    } catch (...) {  // no room left for the text: the status alone tells
    }
    return internal_fault_status;
}

// What the run makes of the process it starts in, undone at its end.
class Process {
public:
    Process() {
        // A standard descriptor closed at the start stays closed to the run's
        // files: a stand-in that takes no bytes and gives none holds its
        // number, so that no file the run opens gets it.  Console lines then
        // fail as on a console that takes nothing, and diagnostics are dropped.
        for (int fd = 0; fd <= 2; ++fd) {
            if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
            const int stand_in = ::open("/", O_RDONLY | O_DIRECTORY);
            if (stand_in >= 0 && stand_in != fd) {
                ::dup2(stand_in, fd);
                ::close(stand_in);
            }
        }
        // A write past the file-size limit, or to a pipe whose reader has
        // gone, fails as a write to a full disk does; a standard stream that
        // is such a pipe still ends the run by its signal, once the run has
        // closed its files.
        file_size_ = std::signal(SIGXFSZ, SIG_IGN);
        pipe_ = std::signal(SIGPIPE, SIG_IGN);
        st().pipe_signal_ends = pipe_ == SIG_DFL;
    }
    ~Process() {
        std::signal(SIGXFSZ, file_size_);
        std::signal(SIGPIPE, pipe_);
        st().pipe_signal_ends = false;
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

private:
    void (*file_size_)(int);
    void (*pipe_)(int);
};

}  // namespace

void start(const Conventions& c, int argc, const char* const* argv) {
    finish();
    State& s = st();
    s.conv = c;
    s.args.clear();
    for (int i = 1; i < argc; ++i) s.args.emplace_back(argv[i]);
    s.next_arg = 0;
    s.console_first_line = true;
    s.console_row_held = false;
    // A console that failed in an earlier run of this process is tried anew.
    s.console_out.wbuf.clear();
    s.console_out.ends.clear();
    s.console_out.write_failed = false;
    s.pipe_closed = false;
    s.pipes_written.clear();
    s.last = LastFailure{};
    s.blank_names.clear();
}

const Conventions& conventions() { return st().conv; }
int arg_count() { return static_cast<int>(st().args.size()); }
std::string_view arg(int i) {
    if (i < 1 || i > arg_count()) return {};
    return st().args[static_cast<std::size_t>(i - 1)];
}

int run(const Conventions& conv, int argc, const char* const* argv, int (*body)()) {
    const Process process;
    std::uint32_t status;
    try {
        start(conv, argc, argv);
        status = static_cast<std::uint32_t>(body());
    } catch (const RunEnd& e) {
        status = e.status;
    } catch (const std::exception& e) {
        status = internal_fault(e.what());
    } catch (...) {
        status = internal_fault("an exception that is no std::exception");
    }
    // Channels, the console included, that could not be written out at the
    // end make a run that looked whole a failed one.
    if (status == 0) {
        try {
            flush_all();
        } catch (const RunEnd& e) {
            status = e.status;
        } catch (...) {  // no room left for the diagnostic
            status = unhandled_status(failure::write_failed);
        }
    }
    try {
        finish();
    } catch (...) {  // a run that looked whole is not
        if (status == 0) status = internal_fault("the end of the run failed");
    }
    if (st().pipe_closed) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    return exit_code(status);
}

void flush_all() {
    for (auto& [n, c] : st().chans) flush_or_fail(*c);
    flush_console();
    put_waiting_in_place();
}

void finish() {
    State& s = st();
    for (auto& [n, c] : s.chans) close_chan(*c, false);
    s.chans.clear();
    drop_waiting();
    claims::release();
    flush_console_quietly();
    drop_read_buffer(s.console_in);
}

}  // namespace rec
