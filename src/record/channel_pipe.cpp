// The pipes of the channels: a named pipe, or one reached through /dev/fd,
// held by its name until a read or a write opens the end it takes, a pipe
// never used let go at its close, and a standard stream whose pipe has
// closed.
#include "channel.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "channel_state.hpp"

namespace rec {
using namespace detail;

// A pipe opened for reading and writing at once would make the run its own
// writer, so that it never read to an end, and its own reader, so that it
// never saw its reader go; so would an end that a channel holds without
// using it, for the run's other channels on that pipe.  A pipe is held by
// its name alone, which waits for nobody; the first read opens its reading
// end and the first records written out its writing end (pipe_end).
int detail::open_file(const std::string& real, int flags) {
    struct stat sb;
    if (::stat(real.c_str(), &sb) == 0 && S_ISFIFO(sb.st_mode)) {
        // One that may not be read is refused as such a file is.
        if (::faccessat(AT_FDCWD, real.c_str(), R_OK, AT_EACCESS) != 0) return -1;
        const int fd = ::open(real.c_str(), O_PATH | O_CLOEXEC);
        if (fd < 0 || is_pipe(fd)) return fd;
        ::close(fd);  // no pipe any more: opened as a file
    }
    return ::open(real.c_str(), flags | O_CLOEXEC, 0666);
}

bool detail::is_pipe(int fd) {
    struct stat sb;
    return ::fstat(fd, &sb) == 0 && S_ISFIFO(sb.st_mode);
}

namespace {

// Opens the pipe a channel holds once more, with `flags`; -1 where the name
// no longer leads to that pipe.
int same_pipe(const Chan& c, int flags) {
    struct stat was, is;
    if (::fstat(c.fd, &was) != 0) return -1;
    int fd;
    do {
        fd = ::open(c.path.c_str(), flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 && (::fstat(fd, &is) != 0 || !same_file(is, was))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether a pipe's channel has opened neither of its ends.
bool no_end_open(const Chan& c) { return (::fcntl(c.fd, F_GETFL) & O_PATH) != 0; }

// Whether the run has written to the pipe of `c`, on a standard stream or
// through a channel: a reader was there when that end opened.
bool written_before(const Chan& c) {
    struct stat pipe, out;
    if (::fstat(c.fd, &pipe) != 0) return false;
    for (const int fd : {1, 2}) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && ::fstat(fd, &out) == 0 && same_file(out, pipe))
            return true;
    }
    return st().pipes_written.count({pipe.st_dev, pipe.st_ino}) > 0;
}

}  // namespace

// The end of a pipe that a read (O_RDONLY) or a write (O_WRONLY) takes, in
// place of what the channel held of it.  Its open waits for the other end,
// as a shell's redirection does: a reading end for a writer, whose end is
// then the end of the input; a writing end for a reader, unless the run has
// written to that pipe before: its reader has gone then when none is there.
bool detail::pipe_end(Chan& c, int mode) {
    if (!no_end_open(c) && (::fcntl(c.fd, F_GETFL) & O_ACCMODE) == mode) return true;
    const bool waits = mode != O_WRONLY || !written_before(c);
    const int end = same_pipe(c, waits ? mode : mode | O_NONBLOCK);
    if (end < 0) return false;
    if (!waits) ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) & ~O_NONBLOCK);
    ::close(c.fd);
    c.fd = end;
    struct stat sb;
    if (mode == O_WRONLY && ::fstat(end, &sb) == 0) st().pipes_written.insert({sb.st_dev, sb.st_ino});
    return true;
}

// Closes a channel's descriptor.  A pipe whose ends the run never opened
// opens each for a moment: a reader that waits at it for a writer reads
// that it ended, and a writer that waits for a reader finds it gone.
void detail::close_fd(Chan& c) {
    if (c.pipe && no_end_open(c)) {
        const int reading = same_pipe(c, O_RDONLY | O_NONBLOCK);
        if (reading >= 0) {
            const int writing = same_pipe(c, O_WRONLY | O_NONBLOCK);
            if (writing >= 0) ::close(writing);
            ::close(reading);
        }
    }
    ::close(c.fd);
    c.fd = -1;
}

// A write to a standard stream failed: one that is a pipe whose reader has
// gone ends the run by the signal, where the run started with its default.
// The run ends as a failed write ends it, its files closed, and then by the
// signal (run).
void detail::closed_pipe() {
    if (errno == EPIPE && st().pipe_signal_ends) st().pipe_closed = true;
}

}  // namespace rec
