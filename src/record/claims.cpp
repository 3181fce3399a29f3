#include "claims.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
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
    mode_t kind = 0;  // the type bits of an existing file
    dev_t dev = 0;
    ino_t ino = 0;
    std::string absent;

    bool regular() const { return S_ISREG(kind); }
    bool operator==(const Identity& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && absent == o.absent;
    }
};

Identity identity(const struct stat& sb) { return {true, sb.st_mode & S_IFMT, sb.st_dev, sb.st_ino, {}}; }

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
        if (::stat(real.c_str(), &sb) == 0) return identity(sb);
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
    return {false, 0, 0, 0, folded(platform::full_path(name))};
}

struct Claimed {
    FileUse use;
    bool known = false;  // its name is known (a blank one once it is named)
    std::string named_on;  // a blank name: where it was named
    Identity id;
    int hold = -1;       // the descriptor that holds its lock
    std::string made;    // the file the check made for the output; empty: it was there
    bool given = false;  // a channel has opened the file made for it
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
    if (a.id.exists && !a.id.regular()) return false;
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
    const Claimed& c = all[k];
    // What the run reads back is what it wrote only in a regular file; a
    // directory fails its own open.
    const mode_t kind = c.id.kind;
    if (c.known && c.use.writes && c.use.reread && c.id.exists && !c.id.regular() && !S_ISDIR(kind))
        refuse(this_file(c) + (S_ISFIFO(kind) ? " a pipe" : S_ISSOCK(kind) ? " a socket" : " a device") +
               ", not a regular file: the run writes it and reads it back.");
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

// Whether `c` holds the file `id`.
bool holds(const Claimed& c, const Identity& id) {
    struct stat sb;
    return c.hold >= 0 && ::fstat(c.hold, &sb) == 0 && identity(sb) == id;
}

// The claim that holds the file `id` already, if any.
const Claimed* holder(const Identity& id) {
    for (const Claimed& c : claimed())
        if (holds(c, id)) return &c;
    return nullptr;
}

// Takes the lock of `c` through `fd`, which it keeps: an output's exclusive,
// an input's shared.  Another run's lock, or a file that another run held
// and removed meanwhile, stops the run.  A file system without locks lets
// the run go on, the file kept open all the same.
void lock(Claimed& c, int fd) {
    const bool taken = ::flock(fd, (c.use.writes ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
    bool written = true;  // another run writes the file, or reads it
    if (taken || errno != EWOULDBLOCK) {
        struct stat sb;
        if (!taken || ::fstat(fd, &sb) != 0 || sb.st_nlink > 0) {
            if (c.hold >= 0) ::close(c.hold);
            c.hold = fd;
            return;
        }
    } else {
        // Readers only, when a shared lock can still be had.
        written = !c.use.writes || ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    }
    ::close(fd);
    refuse(this_file(c) + (written ? " being written by another run." : " being read by another run."));
}

// Whether the run also reads the file of output `c` (one it reads whole
// before it writes it).
bool read_too(const Claimed& c) {
    for (const Claimed& other : claimed())
        if (!other.use.writes && other.known && other.id == c.id) return true;
    return false;
}

// Holds a file whose name is known: an output is opened, made where it is
// not there yet, and an input that is there is opened for reading; a
// regular file only (a device or a pipe is no file that a run could spoil),
// and one that the run holds already under another name stays so.  An
// output that is also an input is not made: the input's open must find it
// missing.  A file that cannot be opened is left to its own open, which
// reports why.
void hold(Claimed& c) {
    if (!c.known || c.hold >= 0) return;
    const std::string real = platform::resolve_case(c.use.name);
    struct stat sb;
    int fd = -1;
    // Made as its own open would make it.
    if (c.use.writes && !c.id.exists && !read_too(c)) fd = detail::make_file(real, c.made);
    // A file that is there, or that another run made meanwhile.
    if (fd < 0) {
        if (::stat(real.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode) || holder(identity(sb)) != nullptr) return;
        fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 && c.use.writes) fd = ::open(real.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return;
    }
    if (::fstat(fd, &sb) == 0) c.id = identity(sb);
    lock(c, fd);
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
    // The outputs first: an input that is also an output (one read whole
    // before it is written) is then held by the output's lock.
    for (std::size_t k = first; k < all.size(); ++k)
        if (all[k].use.writes) hold(all[k]);
    for (std::size_t k = first; k < all.size(); ++k)
        if (!all[k].use.writes) hold(all[k]);
}

bool of_the_run(std::string_view name, bool outputs) {
    struct stat sb;
    if (::stat(platform::resolve_case(prepare_name(name)).c_str(), &sb) != 0) return false;
    for (const Claimed& c : claimed())
        if (c.known && c.id == identity(sb) && (outputs || !c.use.writes)) return true;
    if (!outputs) return false;
    for (const auto& [number, chan] : detail::st().chans) {
        struct stat on_chan;
        if (!chan->temporary && chan->fd >= 0 && ::fstat(chan->fd, &on_chan) == 0 && detail::same_file(on_chan, sb))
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

int made_for(const std::string& real, std::string& made) {
    struct stat sb;
    if (::stat(real.c_str(), &sb) != 0) return -1;
    for (Claimed& c : claimed()) {
        if (c.made.empty() || c.given || !holds(c, identity(sb))) continue;
        const int fd = ::fcntl(c.hold, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) return -1;
        c.given = true;
        made = c.made;
        return fd;
    }
    return -1;
}

void opened(int fd, const std::string& name) {
    auto& all = claimed();
    struct stat sb;
    if (all.empty() || ::fstat(fd, &sb) != 0) return;
    const Identity now = identity(sb);
    // The use the open serves: an output rather than an input of one name.
    Claimed* use = nullptr;
    for (std::size_t k = 0; k < all.size(); ++k) {
        Claimed& c = all[k];
        if (!c.known || c.use.name != name) continue;
        c.id = now;
        check(k);
        if (use == nullptr || (c.use.writes && !use->use.writes)) use = &c;
    }
    if (use == nullptr || !now.regular() || holder(now) != nullptr) return;
    const int dup = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (dup >= 0) lock(*use, dup);
}

bool held(int fd) {
    struct stat sb;
    return ::fstat(fd, &sb) == 0 && holder(identity(sb)) != nullptr;
}

void unmake(int fd, const std::string& path) {
    struct stat mine, there;
    if (held(fd) && ::fstat(fd, &mine) == 0 && mine.st_size == 0 && ::stat(path.c_str(), &there) == 0 &&
        detail::same_file(there, mine))
        ::unlink(path.c_str());
}

void release() {
    for (Claimed& c : claimed()) {
        if (c.hold < 0) continue;
        // The run stopped before it opened the output.
        if (!c.made.empty() && !c.given) unmake(c.hold, c.made);
        ::close(c.hold);
    }
    claimed().clear();
    refusal() = nullptr;
}

void refuse_name(const std::string& message) { refuse(message); }

}  // namespace claims
}  // namespace rec
