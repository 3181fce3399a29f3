#include "claims.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "channel.hpp"
#include "channel_state.hpp"
#include "chars.hpp"
#include "platform.hpp"

namespace rec {
namespace {

// The file a name denotes: its device and inode where it exists; for one
// that does not exist yet, the file its creation would make: the device and
// inode of its directory and its name without regard to case (the name of a
// file whose directory is missing too stands alone, as a full path).
struct Identity {
    bool exists = false;
    bool regular = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string absent;

    bool operator==(const Identity& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && absent == o.absent;
    }
};

std::string folded(std::string s) {
    for (char& ch : s) ch = lower(ch);
    return s;
}

std::string dir_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

Identity identity_of(std::string name) {
    constexpr int MAX_LINKS = 16;  // links followed to the file a creation would make
    for (int depth = 0; depth < MAX_LINKS; ++depth) {
        const std::string real = platform::resolve_case(name);
        struct stat sb;
        if (::stat(real.c_str(), &sb) == 0) return {true, S_ISREG(sb.st_mode), sb.st_dev, sb.st_ino, {}};
        // A symbolic link to a file not there yet: writing it creates the
        // file it points to.
        if (::lstat(real.c_str(), &sb) == 0 && S_ISLNK(sb.st_mode)) {
            char target[PATH_MAX];
            const ssize_t n = ::readlink(real.c_str(), target, sizeof target);
            if (n > 0) {
                name = std::string(target, static_cast<std::size_t>(n));
                if (name[0] != '/') name = dir_of(real) + name;
                continue;
            }
        }
        const std::string dir = dir_of(real);
        Identity id;
        if (::stat(dir.empty() ? "." : dir.c_str(), &sb) == 0) {
            id.dev = sb.st_dev;
            id.ino = sb.st_ino;
            id.absent = folded(real.substr(dir.size()));
        } else {
            id.absent = folded(platform::full_path(real));
        }
        return id;
    }
    return {false, false, 0, 0, folded(platform::full_path(name))};
}

struct Claimed {
    FileUse use;
    bool known = false;  // its name is known (a blank one once it is named)
    std::string named_on;  // a blank name: where it was named
    Identity id;
    int hold = -1;       // the descriptor that holds its lock
};

std::vector<Claimed>& claimed() {
    static std::vector<Claimed> all;
    return all;
}

Refusal& refusal() {
    static Refusal r = nullptr;
    return r;
}

[[noreturn]] void refuse(const std::string& message) {
    // Nothing the run wrote so far is written out: every file stays as it was.
    discard_untouched();
    if (refusal() != nullptr) refusal()(message);
    stop_text(message, 1);  // a refusal that came back
}

// "OUTFILE in control.ctl, line 11, names x", "the run report x", or
// "INFILE, absent from control.ctl, takes x from the console".
std::string named_as(const Claimed& c) {
    if (c.use.where.empty()) return "the " + c.use.what + " " + c.use.name;
    if (!c.named_on.empty()) return c.use.what + ", " + c.use.where + ", takes " + c.use.name + " from " + c.named_on;
    return c.use.what + " in " + c.use.where + ", names " + c.use.name;
}

// "INFILE (control.ctl, line 4)", "the control file", or
// "INFILE (absent from control.ctl, named on the console)".
std::string given_as(const Claimed& c) {
    if (c.use.where.empty()) return "the " + c.use.what;
    if (!c.named_on.empty()) return c.use.what + " (" + c.use.where + ", named on " + c.named_on + ")";
    return c.use.what + " (" + c.use.where + ")";
}

// Whether a and b are one file that the run may not use as both.  A device
// or a pipe (/dev/null, say) takes any number of outputs.
bool clash(const Claimed& a, const Claimed& b) {
    if (!a.known || !b.known || !(a.use.writes || b.use.writes) || !(a.id == b.id)) return false;
    if (a.id.exists && !a.id.regular) return false;
    if (a.use.writes && !b.use.writes && !a.use.may_be.empty() && a.use.may_be == b.use.what) return false;
    if (b.use.writes && !a.use.writes && !b.use.may_be.empty() && b.use.may_be == a.use.what) return false;
    return true;
}

// "The scratch file x is" or "OUTFILE in control.ctl, line 11, names
// x, which is": the start of a message on a file.
std::string this_file(const Claimed& c) {
    std::string m = named_as(c) + (c.use.where.empty() ? " is" : ", which is");
    m[0] = upper(m[0]);
    return m;
}

// The message for a clash of `out`, an output, with `other`.
[[noreturn]] void refuse_clash(const Claimed& out, const Claimed& other) {
    std::string m = this_file(out);
    if (other.use.name != out.use.name) m += " " + other.use.name + ",";
    m += other.use.writes ? " also written as " : " read as ";
    m += given_as(other);
    m += other.use.writes ? ": one file cannot take two outputs." : ": an output of the run cannot be one of its inputs.";
    refuse(m);
}

void check(std::size_t k) {
    auto& all = claimed();
    for (std::size_t j = 0; j < all.size(); ++j) {
        if (j == k || !clash(all[k], all[j])) continue;
        // The output is reported; of two outputs, the one a control file
        // names rather than a fixed name, else the one given later.
        const bool k_named = !all[k].use.where.empty(), j_named = !all[j].use.where.empty();
        bool k_reports = k > j;
        if (!all[k].use.writes || !all[j].use.writes)
            k_reports = all[k].use.writes;
        else if (k_named != j_named)
            k_reports = k_named;
        if (k_reports)
            refuse_clash(all[k], all[j]);
        else
            refuse_clash(all[j], all[k]);
    }
}

[[noreturn]] void refuse_held(const Claimed& c) {
    refuse(this_file(c) + " being written by another run.");
}

// Takes the lock of an output through `fd`, which it keeps; false when
// another run holds it, or held it and removed the file meanwhile.  A file
// system without locks lets the run go on.
bool lock(Claimed& c, int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat sb;
        if (::fstat(fd, &sb) == 0 && sb.st_nlink == 0) {
            ::close(fd);
            return false;
        }
        c.hold = fd;
        return true;
    }
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return !held;
}

// Holds an output that exists; a regular file only (a device or a pipe is
// no file that a run could spoil).
void hold(Claimed& c) {
    if (!c.use.writes || !c.id.exists || !c.id.regular || c.hold >= 0) return;
    const std::string real = platform::resolve_case(c.use.name);
    int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) fd = ::open(real.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;  // its own open reports why
    if (!lock(c, fd)) refuse_held(c);
}

}  // namespace

void claim_files(std::span<const FileUse> uses, Refusal refuse) {
    refusal() = refuse;
    auto& all = claimed();
    const std::size_t first = all.size();
    for (const FileUse& u : uses) {
        Claimed c;
        c.use = u;
        c.use.name = prepare_name(u.name);
        if (!c.use.name.empty()) {
            c.known = true;
            c.id = identity_of(c.use.name);
        }
        all.push_back(std::move(c));
    }
    for (std::size_t k = first; k < all.size(); ++k) check(k);
    for (std::size_t k = first; k < all.size(); ++k) hold(all[k]);
}

bool of_the_run(std::string_view name, bool outputs) {
    struct stat sb;
    if (::stat(platform::resolve_case(prepare_name(name)).c_str(), &sb) != 0) return false;
    for (const Claimed& c : claimed())
        if (c.known && c.id.exists && c.id.dev == sb.st_dev && c.id.ino == sb.st_ino && (outputs || !c.use.writes))
            return true;
    if (!outputs) return false;
    for (const auto& [number, chan] : detail::st().chans) {
        struct stat on_chan;
        if (!chan->temporary && chan->fd >= 0 && ::fstat(chan->fd, &on_chan) == 0 && on_chan.st_dev == sb.st_dev &&
            on_chan.st_ino == sb.st_ino)
            return true;
    }
    return false;
}

namespace claims {

void named(int channel, const std::string& name, bool on_console) {
    auto& all = claimed();
    for (std::size_t k = 0; k < all.size(); ++k) {
        Claimed& c = all[k];
        if (c.known || c.use.channel != channel) continue;
        c.use.name = name;
        c.named_on = on_console ? "the console" : "the command line";
        c.known = true;
        c.id = identity_of(name);
        check(k);
        hold(c);
        return;
    }
}

void opened(int fd) {
    struct stat sb;
    bool looked = false;
    for (Claimed& c : claimed()) {
        if (!c.use.writes || !c.known || c.id.exists) continue;
        if (!looked && ::fstat(fd, &sb) != 0) return;
        looked = true;
        const Identity now = identity_of(c.use.name);
        if (!now.exists || now.dev != sb.st_dev || now.ino != sb.st_ino) continue;
        c.id = now;
        if (!now.regular) return;
        const int dup = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (dup >= 0 && !lock(c, dup)) refuse_held(c);
        return;
    }
}

bool held(int fd) {
    struct stat sb;
    if (::fstat(fd, &sb) != 0) return false;
    for (const Claimed& c : claimed())
        if (c.hold >= 0 && c.id.exists && c.id.dev == sb.st_dev && c.id.ino == sb.st_ino) return true;
    return false;
}

void release() {
    for (Claimed& c : claimed())
        if (c.hold >= 0) ::close(c.hold);
    claimed().clear();
    refusal() = nullptr;
}

}  // namespace claims
}  // namespace rec
