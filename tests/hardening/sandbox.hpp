// Whole runs of the built programs on a copy of the example model, in a
// fresh working directory with a private temporary directory, so that a
// test can see every file a run leaves behind.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/fixtures.hpp"

namespace hardening {

namespace fs = std::filesystem;

inline const fs::path EXAMPLE = fs::path(TT_SOURCE_DIR) / "examples/model";

using fixtures::slurp;

// The example command of each program: program and arguments.
struct Program {
    const char* name;  // for messages
    const char* exe;
    const char* args;
};
inline const Program VEXLORN_AM{"vexlorn AM", "vexlorn", "AM"};
inline const Program VEXLORN_MD{"vexlorn MD", "vexlorn", "MD"};
inline const Program PIVANE{"pivane", "pivane", ""};
inline const Program PELIMARD{"pelimard", "pelimard", ""};
inline const Program QUADRIX{"quadrix", "quadrix", "quadrix.ctl"};
inline const Program ALL[] = {VEXLORN_AM, VEXLORN_MD, PIVANE, PELIMARD, QUADRIX};

using Result = fixtures::Ran;

class Sandbox {
    fixtures::ScratchDir scratch_{"tt-hard"};

public:
    // `work`: the working directory's path below the sandbox's root.
    explicit Sandbox(const std::string& work = "work") : dir(root / work) {
        fs::create_directory(tmp);
        fs::create_directories(dir.parent_path());
        fs::copy(EXAMPLE, dir);
        for (const auto& e : fs::directory_iterator(dir)) inputs.insert(e.path().filename().string());
    }
    ~Sandbox() {
        std::error_code ec;
        // A test may leave the working directory without write permission.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // Runs the program in the working directory, with nothing on its
    // standard input.
    Result run(const Program& p) const {
        return fixtures::run("cd '" + dir.string() + "' && TMPDIR='" + tmp.string() + "' '" + TT_BIN_DIR + "/" +
                             p.exe + "' " + p.args);
    }

    // Runs a shell script in the working directory with the program's
    // command line in $RUN; `private_mounts`: in a mount namespace of its own.
    Result run_script(const Program& p, const std::string& script, bool private_mounts = false) const {
        const fs::path out = root / "stdout", err = root / "stderr";
        std::string run = "'";
        run.append(TT_BIN_DIR).append("/").append(p.exe).append("' ").append(p.args);
        run.append(" > '").append(out.string()).append("' 2> '").append(err.string()).append("' < /dev/null");
        const fs::path file = root / "script.sh";
        std::ofstream(file) << "cd '" << dir.string() << "' || exit 99\nexport TMPDIR='" << tmp.string()
                            << "'\nRUN=\"" << run << "\"\n" << script << "\n";
        const std::string sh = private_mounts ? "unshare -m sh '" : "sh '";
        const int rc = std::system((sh + file.string() + "'").c_str());
        return {fixtures::exit_status(rc), slurp(out), slurp(err)};
    }

    std::string file(const std::string& name) const { return slurp(dir / name); }
    void put(const std::string& name, const std::string& bytes) const { fixtures::spit(dir / name, bytes); }
    bool has(const std::string& name) const { return fs::exists(fs::symlink_status(dir / name)); }

    // The regular files the run wrote (everything but the example's inputs).
    std::vector<std::string> outputs() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file() && !inputs.count(e.path().filename().string()))
                names.push_back(e.path().filename().string());
        return names;
    }
    // Whether the private temporary directory is empty.
    bool temporaries_gone() const { return fs::is_empty(tmp); }

    const fs::path root = scratch_.path(), dir, tmp = root / "tmp";
    std::set<std::string> inputs;
};

// An expected text with "DIR/" standing for the sandbox's working directory.
inline std::string with_dir(const Sandbox& s, std::string text) {
    const auto at = text.find("DIR/");
    if (at != std::string::npos) text.replace(at, 4, s.dir.string() + "/");
    return text;
}

// A text with the date and time of its run masked: the stamp of PIVANE and
// PELIMARD (12-31-2024     23:59:59.999) and VEXLORN's (12/31/24, 23:59:59,
// whose fields are blank-padded: " 1/ 2/26", " 9: 5: 3").
inline std::string masked(std::string text) {
    static const std::string shapes[] = {"99-99-9999     99:99:99.999", "99/99/99", "99:99:99"};
    for (const std::string& shape : shapes) {
        for (std::size_t i = 0; i + shape.size() <= text.size(); ++i) {
            bool fits = true;
            for (std::size_t k = 0; k < shape.size() && fits; ++k) {
                const char c = text[i + k];
                fits = shape[k] == '9' ? ((c >= '0' && c <= '9') || c == ' ') : c == shape[k];
            }
            if (fits) text.replace(i, shape.size(), std::string(shape.size(), '#'));
        }
    }
    return text;
}

// Every line of a text ends with CR LF: the text holds whole records.
inline bool whole_records(const std::string& text) {
    return text.empty() || (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
}

// Whether mount namespaces and mounts can be had here (root, util-linux).
inline bool can_mount() {
    static const bool yes =
        ::geteuid() == 0 &&
        std::system("unshare -m sh -c 'mount -t tmpfs -o size=4k tmpfs /mnt' > /dev/null 2>&1") == 0;
    return yes;
}

}  // namespace hardening
