// Opening and closing channels: one file, the outputs of one step
// together, and the end of a channel.
#include "channel.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "channel_state.hpp"
#include "claims.hpp"
#include "platform.hpp"

namespace rec {
using namespace detail;

namespace {

int open_failure_number(int err) {
    const Conventions& conv = st().conv;
    switch (err) {
    case ENOENT: case ENOTDIR: return conv.missing_file;
    case EMFILE: case ENFILE: return conv.too_many_files;
    case EACCES: case EPERM: case EROFS: return conv.access_denied;
    case ENXIO: case ENODEV: return failure::no_device;
    case ENAMETOOLONG: case EINVAL: return failure::bad_name;
    default: return failure::open_failed;
    }
}

// A failed open, kept for the fatal-error reporter: its number when the
// statement asks for the full status, otherwise the end of the run.
int open_failed(int number, Ask ask, int channel, const std::string& path, std::string place = {}) {
    LastFailure f{number, channel, path, std::move(place), {}};
    if (ask == Ask::Full) {
        st().last = std::move(f);
        return number;
    }
    unhandled_at(std::move(f));
}

// A file opened to start empty that no statement has used yet: emptied now.
bool empty_if_pending(Chan& c) {
    if (!c.empty_pending) return true;
    c.empty_pending = false;
    c.touched = true;
    return ::ftruncate(c.fd, 0) == 0;
}

void empty_or_fail(Chan& c) {
    if (!empty_if_pending(c)) unhandled(failure::write_failed, c.number, c.path);
}

}  // namespace

int detail::make_file(const std::string& real, std::string& made) {
    int fd = ::open(real.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    struct stat sb;
    // A symbolic link to a file not there yet: the open makes that file.
    if (fd < 0 && errno == EEXIST && ::stat(real.c_str(), &sb) != 0)
        fd = ::open(real.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) {
        if (char* path = ::realpath(real.c_str(), nullptr)) {
            made = path;
            std::free(path);
        }
    }
    return fd;
}

bool detail::read_only(int fd) { return (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY; }

Chan* detail::find_chan(int channel) {
    auto it = st().chans.find(channel);
    return it == st().chans.end() ? nullptr : it->second.get();
}

void detail::close_chan(Chan& c, bool report) {
    bool ok = empty_if_pending(c);
    ok = flush_chan(c) && ok;
    if (c.own_fd && c.fd >= 0) close_fd(c);
    c.fd = -1;
    drop_beside(c);
    if (!ok && report) unhandled(failure::write_failed, c.number, c.path);
}

// The channel for a statement: an unopened channel opens "fort.N".
Chan& detail::use(int channel) {
    if (channel == CONSOLE) return st().console_out;
    if (Chan* c = find_chan(channel)) {
        empty_or_fail(*c);
        return *c;
    }
    open(channel, "fort." + std::to_string(channel), Way::OpenOrCreate, Form::Text, Ask::Nothing);
    return *find_chan(channel);
}

int open(int channel, std::string_view given, Way way, Form form, Ask ask, Start start_as) {
    if (start_as == Start::Replace || start_as == Start::ReplaceName)
        return open_beside(channel, given, way, form, ask, start_as == Start::Replace);
    State& s = st();
    if (Chan* old = find_chan(channel)) {
        close_chan(*old, true);
        s.chans.erase(channel);
    }
    auto c = std::make_unique<Chan>();
    c->number = channel;
    c->form = form;
    const Conventions& conv = s.conv;

    if (way == Way::Temporary) {
        const std::string dir = temporary_directory();
        std::string tmpl = dir + "/transit-XXXXXX";
        int fd = ::mkstemp(tmpl.data());
        if (fd < 0) return open_failed(open_failure_number(errno), ask, channel, platform::full_path(dir));
        ::unlink(tmpl.c_str());  // gone however the run ends
        c->fd = fd;
        // Its name is gone at once: a failure names the directory.
        c->path = platform::full_path(dir) + " (scratch directory)";
        c->temporary = true;
        s.chans[channel] = std::move(c);
        return 0;
    }

    std::string name = prepare_name(given);
    if (name.empty()) {
        if (!conv.blank_name_asks) return open_failed(conv.missing_file, ask, channel, platform::full_path(""));
        name = asked_blank_name(channel);
    }
    std::string real = platform::resolve_case(name);
    c->path = platform::full_path(real);

    int flags = O_RDWR;
    struct stat sb;
    // Whether this open made the file: only such a file may a stop that
    // leaves every file as it was remove again.  A file that the check of
    // the run's files made for this output is opened as it was made.
    int fd = claims::made_for(real, c->created);
    if (fd < 0 && way == Way::OpenOrCreate) {
        flags |= O_CREAT;
        fd = make_file(real, c->created);
    }
    if (fd < 0) fd = open_file(real, flags);
    if (fd < 0) {
        int err = errno;
        bool refused = err == EACCES || err == EPERM || err == EROFS;
        if (refused || (conv.retry_any_refusal && err != ENOENT)) {
            // Read-only fallback (with retries after any refusal, then also
            // for writing only).
            fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 && conv.retry_any_refusal) fd = ::open(real.c_str(), O_WRONLY | O_CLOEXEC);
        }
        if (fd < 0)
            return open_failed(open_failure_number(err), ask, channel, c->path, blank_name_place(channel, name));
    }
    if (::fstat(fd, &sb) == 0 && S_ISDIR(sb.st_mode)) {
        ::close(fd);
        return open_failed(conv.access_denied, ask, channel, c->path, blank_name_place(channel, name));
    }
    c->fd = fd;
    c->pipe = is_pipe(fd);
    Chan& ch = *c;
    s.chans[channel] = std::move(c);
    // Checked as the file it is and held before anything is emptied; a run
    // refused here closes the channel.
    claims::opened(fd, name);
    // A regular file that can be written is emptied before its first
    // statement: a run refused before then leaves it as it was.
    if (start_as == Start::Empty && ::fstat(fd, &sb) == 0 && S_ISREG(sb.st_mode) &&
        !read_only(fd)) {
        ch.empty_pending = true;
    } else if (start_as == Start::Empty) {
        if (!cut_back(fd, 0)) {
            const std::string path = ch.path;
            ::close(fd);
            s.chans.erase(channel);
            return open_failed(failure::write_failed, ask, channel, path, blank_name_place(channel, name));
        }
        ch.touched = true;
    }
    s.blank_names.erase(channel);
    return 0;
}

int open_together(std::span<const Output> outputs, Ask ask, std::size_t* failed) {
    State& s = st();
    const std::size_t n = outputs.size();
    const int missing = s.conv.missing_file;
    std::vector<std::string> names(n);
    std::vector<bool> mine(n, false), absent(n, false);
    std::size_t at = 0;  // the output that failed
    int status = 0;
    // An output that cannot be emptied is a failed write, which no statement
    // asks for.
    const auto cannot_empty = [&](std::size_t i) {
        const Chan& c = *find_chan(outputs[i].channel);
        s.last = LastFailure{failure::write_failed, c.number, c.path, {}, {}};
        at = i;
        return failure::write_failed;
    };
    // First the opens that change nothing: existing files as they are, the
    // missing ones only noted.
    for (std::size_t i = 0; status == 0 && i < n; ++i) {
        names[i] = prepare_name(outputs[i].name);
        if (names[i].empty() && s.conv.blank_name_asks) names[i] = asked_blank_name(outputs[i].channel);
        const LastFailure before = s.last;
        status = open(outputs[i].channel, names[i], Way::Existing, Form::Text, Ask::Full);
        if (status == 0) {
            mine[i] = true;
            // A file that could be opened for reading only (a pipe opens at
            // its reading end until it is written).
            const Chan& c = *find_chan(outputs[i].channel);
            if (!c.pipe && read_only(c.fd))
                status = cannot_empty(i);
        } else if (status == missing && !names[i].empty()) {
            absent[i] = true;
            s.last = before;
            status = 0;
        } else {
            at = i;
        }
    }
    // Then the missing ones are created and every output is emptied.
    for (std::size_t i = 0; status == 0 && i < n; ++i) {
        if (!absent[i]) continue;
        status = open(outputs[i].channel, names[i], Way::OpenOrCreate, Form::Text, Ask::Full);
        mine[i] = status == 0;
        if (status != 0) at = i;
    }
    // A device or a pipe has nothing to empty; its writes tell whether it
    // takes them.
    for (std::size_t i = 0; status == 0 && i < n; ++i) {
        if (!cut_back(find_chan(outputs[i].channel)->fd, 0)) status = cannot_empty(i);
        find_chan(outputs[i].channel)->touched = true;
    }
    if (status == 0) return 0;
    // A step that failed leaves no output of its own behind.
    for (std::size_t i = 0; i < n; ++i) {
        if (!mine[i]) continue;
        Chan* c = find_chan(outputs[i].channel);
        if (!c->created.empty()) ::unlink(c->created.c_str());
        close_fd(*c);
        s.chans.erase(outputs[i].channel);
    }
    if (failed != nullptr) *failed = at;
    if (ask == Ask::Full && status != failure::write_failed) return status;
    unhandled_at(s.last);
}

void close(int channel) {
    if (Chan* c = find_chan(channel)) {
        Chan keep = std::move(*c);
        st().chans.erase(channel);
        if (!keep.beside.empty()) wait_in_place(keep);
        close_chan(keep, true);
    }
}

void discard_untouched() {
    auto& chans = st().chans;
    for (auto it = chans.begin(); it != chans.end();) {
        Chan& c = *it->second;
        if (c.touched) {
            ++it;
            continue;
        }
        c.wbuf.clear();
        c.ends.clear();
        c.empty_pending = false;
        if (!c.created.empty()) claims::unmake(c.fd, c.created);
        close_chan(c, false);
        it = chans.erase(it);
    }
}

void rewind(int channel) {
    Chan* c = find_chan(channel);
    if (c == nullptr) return;
    empty_or_fail(*c);
    flush_or_fail(*c);
    drop_read_buffer(*c);
    ::lseek(c->fd, 0, SEEK_SET);
    c->cut_pending = true;
    c->blocked_started = false;
    c->records = 0;
    c->lines = 0;
}

bool is_open(int channel) { return find_chan(channel) != nullptr; }

bool exists(std::string& name, int channel) {
    std::string prepared = prepare_name(name);
    if (prepared.empty()) {
        prepared = st().conv.blank_name_asks ? asked_blank_name(channel) : std::string();
        name = prepared;
    }
    if (prepared.empty()) return false;
    struct stat sb;
    return ::stat(platform::resolve_case(prepared).c_str(), &sb) == 0;
}

std::int64_t lines_read(int channel) {
    const Chan* c = chan_or_console(channel);
    return c ? c->lines : 0;
}

std::string path_of(int channel) {
    Chan* c = find_chan(channel);
    return c ? c->path : std::string();
}

Form form_of(int channel) {
    Chan* c = find_chan(channel);
    return c ? c->form : Form::Text;
}

}  // namespace rec
