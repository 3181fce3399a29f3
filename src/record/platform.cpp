/*
 * Maps a file name to the entry on disk by walking it one component at a time. resolve_case keeps
 * each prefix that lstat finds. Otherwise it scans the directory resolved so far for a name equal
 * without regard to ASCII case, and it stops at the first component that matches nothing.
 * full_path only prefixes the working directory.
 */
#include "platform.hpp"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string_view>

namespace rec::platform {
namespace {

bool entry_exists(const std::string& path) {
    struct stat sb;
    return ::lstat(path.c_str(), &sb) == 0;
}

// The entry of `dir` whose name equals `want` without regard to ASCII case;
// empty when there is none.
std::string find_in_dir(const std::string& dir, const std::string& want) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return {};
    std::string best;
    while (const dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        // Among several case-insensitive matches the smallest in byte order is kept, so the choice
        // does not depend on the order readdir returns entries.
        if (::strcasecmp(n, want.c_str()) == 0 && (best.empty() || best > n)) best = n;
    }
    ::closedir(d);
    return best;
}

}  // namespace

std::string resolve_case(const std::string& name) {
    if (name.empty() || entry_exists(name)) return name;
    std::string done;  // the resolved prefix, ending with '/' unless empty
    std::size_t pos = 0;
    if (name[0] == '/') { done = "/"; pos = 1; }
    while (pos <= name.size()) {
        std::size_t slash = name.find('/', pos);
        if (slash == std::string::npos) slash = name.size();
        std::string part = name.substr(pos, slash - pos);
        std::string next = done + part;
        // Empty parts from doubled or trailing slashes, ".", and ".." are kept as written; so in
        // "a//b" the "b" is looked up inside "a//".
        if (!part.empty() && part != "." && part != ".." && !entry_exists(next)) {
            std::string found = find_in_dir(done, part);
            if (found.empty()) return done + name.substr(pos);  // the rest as given
            next = done + found;
        }
        if (slash == name.size()) return next;
        done = next + "/";
        pos = slash + 1;
    }
    return name;
}

std::string full_path(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf) == nullptr) return name;
    std::string dir(buf);
    if (dir.size() > 1) dir += '/';
    return dir + name;
}

}  // namespace rec::platform
