// Files written beside the file they replace: the records of a channel
// opened with Start::Replace go to a new file in the same directory, which
// takes the old file's place, under its name and with its permissions, by one
// rename once every record is written.  Until then the old file is whole, for
// this run and for any other that reads or replaces it meanwhile.
#include "channel.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "channel_state.hpp"
#include "platform.hpp"

namespace rec {
using namespace detail;

namespace {

// The file replaced and what the new one takes over from it.
struct Place {
    std::string path;  // absolute, through any symbolic link
    mode_t mode = 0;
    bool owned = false;  // the owner below is the old file's
    uid_t uid = 0;
    gid_t gid = 0;
};

// A new file beside the one replaced, with its owner and permissions where
// they can be given; -1 when no file can be made there.
int make_beside(const Place& p, std::string& made) {
    const std::size_t slash = p.path.rfind('/');
    made = p.path.substr(0, slash + 1) + "." + p.path.substr(slash + 1) + "-XXXXXX";
    const int fd = ::mkostemp(made.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    if (p.owned && ::fchown(fd, p.uid, p.gid) != 0) {
        // A run that may not give it the old file's owner makes it its own.
    }
    if (::fchmod(fd, p.mode) != 0) {
        // Never refused to the file's own maker.
    }
    return fd;
}

// A new file's place: `path`, with the permissions a new file gets.
Place new_place(const std::string& path) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return Place{platform::full_path(path), static_cast<mode_t>(0666 & ~mask), false, 0, 0};
}

}  // namespace

int detail::open_beside(int channel, std::string_view given, Way way, Form form, Ask ask, bool follow) {
    State& s = st();
    const LastFailure before = s.last;
    const std::string name = prepare_name(given);
    // A blank name is named by the blank-name rule, once: no file beside.
    if (name.empty()) return open(channel, given, way, form, ask, Start::Keep);
    const std::string real = platform::resolve_case(name);
    struct stat lb;
    // A symbolic link that is itself replaced.
    const bool own_link = !follow && ::lstat(real.c_str(), &lb) == 0 && S_ISLNK(lb.st_mode);
    const int status = open(channel, given, Way::Existing, form, Ask::Full);
    if (status == 0) {
        Chan& c = *find_chan(channel);
        struct stat sb;
        if (::fstat(c.fd, &sb) != 0 || !S_ISREG(sb.st_mode) || read_only(c.fd))
            return 0;
        // A file of several names, or of another owner that this run could
        // not make the new file's, is written where it stands: a new file
        // would take one name of it only, or change its owner.
        if (follow && (sb.st_nlink > 1 || (::geteuid() != 0 && sb.st_uid != ::geteuid()))) return 0;
        Place place;
        if (own_link) {
            place = new_place(real);
        } else {
            char* target = ::realpath(c.path.c_str(), nullptr);
            if (target == nullptr) return 0;
            place = Place{target, static_cast<mode_t>(sb.st_mode & 07777), true, sb.st_uid, sb.st_gid};
            std::free(target);
        }
        const int fd = make_beside(place, c.beside);
        if (fd < 0) {
            c.beside.clear();
            return 0;
        }
        ::close(c.fd);
        c.fd = fd;
        c.replaces = place.path;
        return 0;
    }
    // A file that is not there yet is made beside its name and takes that
    // name when whole (a link that leads to none, the link's own name).  Any
    // other failure is the plain open's to report.
    s.last = before;
    if (status == s.conv.missing_file && way != Way::Existing && (own_link || ::lstat(real.c_str(), &lb) != 0)) {
        const Place place = new_place(real);
        std::string made;
        const int fd = make_beside(place, made);
        if (fd >= 0) {
            auto c = std::make_unique<Chan>();
            c->number = channel;
            c->form = form;
            c->fd = fd;
            c->path = place.path;
            c->beside = made;
            c->replaces = place.path;
            s.chans[channel] = std::move(c);
            return 0;
        }
    }
    return open(channel, given, way, form, ask, Start::Keep);
}

namespace {

// A closed channel's file written beside, waiting to take its place.
struct Waiting {
    int channel;
    std::string path;  // for the diagnostic
    std::string beside;
    std::string replaces;
};

std::vector<Waiting>& waiting() {
    static std::vector<Waiting> all;
    return all;
}

bool written_out(Chan& c) { return flush_chan(c) && ::fsync(c.fd) == 0; }

}  // namespace

bool detail::put_in_place(Chan& c) {
    const bool whole = written_out(c) && ::rename(c.beside.c_str(), c.replaces.c_str()) == 0;
    if (whole)
        c.beside.clear();
    else
        c.write_failed = true;
    return whole;
}

bool detail::wait_in_place(Chan& c) {
    if (!written_out(c)) {
        c.write_failed = true;
        return false;
    }
    waiting().push_back({c.number, c.path, c.beside, c.replaces});
    c.beside.clear();
    return true;
}

void detail::put_waiting_in_place() {
    auto& all = waiting();
    while (!all.empty()) {
        const Waiting w = all.front();
        all.erase(all.begin());
        if (::rename(w.beside.c_str(), w.replaces.c_str()) != 0) {
            ::unlink(w.beside.c_str());
            unhandled(failure::write_failed, w.channel, w.path);
        }
    }
}

void detail::drop_beside(Chan& c) {
    if (c.beside.empty()) return;
    ::unlink(c.beside.c_str());
    c.beside.clear();
}

void detail::drop_waiting() {
    for (const Waiting& w : waiting()) ::unlink(w.beside.c_str());
    waiting().clear();
}

bool close_quietly(int channel) {
    Chan* c = find_chan(channel);
    if (c == nullptr) return true;
    Chan keep = std::move(*c);
    st().chans.erase(channel);
    const bool whole = keep.beside.empty() ? flush_chan(keep) : put_in_place(keep);
    close_chan(keep, false);
    return whole;
}

}  // namespace rec
