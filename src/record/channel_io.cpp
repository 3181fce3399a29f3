// Low-level input and output of the channels: whole writes, buffered
// bytes written out and cut back to whole records, reads in growing chunks,
// and the console's own bytes.
#include "channel.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "channel_state.hpp"

namespace rec {
using namespace detail;

// Writes n bytes; `done` counts those the system took, also on failure.
bool detail::write_all(int fd, const char* p, std::size_t n, std::size_t& done) {
    done = 0;
    while (done < n) {
        ssize_t w = ::write(fd, p + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

bool detail::write_all(int fd, const char* p, std::size_t n) {
    std::size_t done = 0;
    return write_all(fd, p, n, done);
}

bool detail::cut_back(int fd, off_t length) {
    struct stat sb;
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) return true;
    return ::ftruncate(fd, length) == 0;
}

namespace {

// Reads what a channel has, up to n bytes.
ssize_t read_some(Chan& c, char* p, std::size_t n) {
    if (c.pipe && !pipe_end(c, O_RDONLY)) return -1;
    for (;;) {
        const ssize_t r = ::read(c.fd, p, n);
        if (r >= 0 || errno != EINTR) return r;
    }
}

}  // namespace

// Writes the channel's buffered bytes; false when the system refuses them.
// A file that took only part of them (a full disk) is cut back to the end of
// the last whole record it holds, so that it never ends inside a record.
bool detail::flush_chan(Chan& c) {
    if (c.wbuf.empty()) return !c.write_failed;
    bool ok = false;
    if (c.pipe && !c.write_failed && !pipe_end(c, O_WRONLY)) c.write_failed = true;
    if (c.cut_pending && !c.write_failed) {
        const off_t here = ::lseek(c.fd, 0, SEEK_CUR);
        // A device or a pipe has nothing to cut: its writes tell whether it
        // takes them.
        if (here >= 0 && !cut_back(c.fd, here)) c.write_failed = true;
        c.cut_pending = false;
    }
    if (!c.write_failed) {
        c.touched = true;
        const off_t start = ::lseek(c.fd, 0, SEEK_CUR);
        std::size_t done = 0;
        ok = write_all(c.fd, c.wbuf.data(), c.wbuf.size(), done);
        if (!ok && !c.own_fd) closed_pipe();
        if (!ok && c.own_fd && start >= 0 && done > 0) {
            const auto past = std::upper_bound(c.ends.begin(), c.ends.end(), done);
            const std::size_t whole = past == c.ends.begin() ? 0 : *(past - 1);
            if (whole < done && ::ftruncate(c.fd, start + static_cast<off_t>(whole)) == 0)
                ::lseek(c.fd, start + static_cast<off_t>(whole), SEEK_SET);
        }
    }
    c.wbuf.clear();
    c.ends.clear();
    if (!ok) c.write_failed = true;
    return ok;
}

void detail::flush_or_fail(Chan& c) {
    if (!flush_chan(c)) unhandled(failure::write_failed, c.number, c.path);
}

// The console is a channel like the others: a console that cannot take its
// bytes ends the run.  The diagnostic of that failure flushes the console
// quietly (error_line), so the report does not come back here.
void detail::flush_console() {
    Chan& c = st().console_out;
    if (!flush_chan(c)) unhandled(failure::write_failed, CONSOLE, c.path);
}

void detail::flush_console_quietly() { flush_chan(st().console_out); }

// Reads more bytes into the buffer; false at the end of the file.
bool detail::fill(Chan& c) {
    if (c.at_eof) return false;
    if (c.rpos > 0) {
        c.rbuf.erase(0, c.rpos);
        c.rpos = 0;
    }
    std::size_t old = c.rbuf.size();
    c.rbuf.resize(old + c.chunk);
    const ssize_t r = read_some(c, c.rbuf.data() + old, c.chunk);
    if (r <= 0) {
        c.rbuf.resize(old);
        c.at_eof = true;
        c.read_failed = r < 0;
        return false;
    }
    if (static_cast<std::size_t>(r) == c.chunk && c.chunk < READ_CHUNK) c.chunk *= 2;
    c.rbuf.resize(old + static_cast<std::size_t>(r));
    return true;
}

void detail::drop_read_buffer(Chan& c) {
    c.rbuf.clear();
    c.rpos = 0;
    c.at_eof = false;
    c.read_failed = false;
    c.has_pending = false;
    c.pending.clear();
}

// Before writing on a channel that was read: the file position goes back to
// the first unread byte.
void detail::switch_to_writing(Chan& c) {
    std::size_t unread = c.rbuf.size() - c.rpos;
    if (unread > 0) ::lseek(c.fd, -static_cast<off_t>(unread), SEEK_CUR);
    drop_read_buffer(c);
}

void detail::switch_to_reading(Chan& c) {
    if (!c.wbuf.empty()) flush_or_fail(c);
}

// One line from standard input for the blank-name prompt; false at its end.
bool detail::console_line(std::string& out) {
    std::string_view line;
    Chan& c = st().console_in;
    flush_console();
    for (;;) {
        auto nl = c.rbuf.find('\n', c.rpos);
        if (nl != std::string::npos) {
            line = std::string_view(c.rbuf).substr(c.rpos, nl - c.rpos);
            c.rpos = nl + 1;
            break;
        }
        if (!fill(c)) {
            if (c.rpos >= c.rbuf.size()) return false;
            line = std::string_view(c.rbuf).substr(c.rpos);
            c.rpos = c.rbuf.size();
            break;
        }
    }
    pass_byte_order_mark(c, line);
    ++c.lines;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.assign(line);
    return true;
}

void detail::console_raw(std::string_view bytes) {
    Chan& c = st().console_out;
    c.wbuf.append(bytes);
    if (c.wbuf.size() >= WRITE_FLUSH) flush_console();
}

}  // namespace rec
