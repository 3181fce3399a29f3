// Small fixtures shared by the tests: fresh directories, capture of a file
// descriptor, reading or writing whole files, and commands run through the
// shell with their status and output caught.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fixtures {

// A name template for a temporary file or directory in $TMPDIR, else /tmp.
inline std::string temporary(const std::string& prefix) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/" + prefix + "-XXXXXX";
}

// A fresh directory in $TMPDIR (else /tmp), removed with all it holds when
// the object ends.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix = "tt-test") {
        std::string tmpl = temporary(prefix);
        if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
        path_ = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Makes a fresh directory the working directory for the life of the object.
class TempDir {
public:
    TempDir() : old_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.path()); }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    ScratchDir dir_;
    std::string path_ = dir_.path().string();
    std::filesystem::path old_;
};

inline std::string slurp(const std::filesystem::path& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void spit(const std::filesystem::path& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Lines joined as a text file writes them: each ends with CR LF.
inline std::string crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// The date-time stamps of a run ("MM-DD-YYYY     HH:MM:SS.mmm") replaced by
// that fixed text, so that outputs compare byte for byte.
inline std::string mask_stamps(std::string s) {
    const std::string fixed = "MM-DD-YYYY     HH:MM:SS.mmm";
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i + fixed.size() <= s.size(); ++i) {
        bool stamp = true;
        for (std::size_t j = 0; j < fixed.size() && stamp; ++j) {
            const char f = fixed[j];
            const char c = s[i + j];
            if (f == '-' || f == ':' || f == '.' || f == ' ') stamp = c == f;
            else stamp = digit(c);
        }
        if (stamp) s.replace(i, fixed.size(), fixed);
    }
    return s;
}

// Sends a file descriptor (1 for standard output, 2 for the error stream) to
// a file while the object lives; text() returns what was written so far.
class Capture {
public:
    explicit Capture(int fd) : fd_(fd) {
        std::string tmpl = temporary("tt-capture");
        tmp_ = ::mkstemp(tmpl.data());
        name_ = tmpl;
        saved_ = ::dup(fd_);
        ::dup2(tmp_, fd_);
    }
    ~Capture() { restore(); ::close(tmp_); ::unlink(name_.c_str()); }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    std::string text() { return slurp(name_); }
    void restore() {
        if (saved_ >= 0) { ::dup2(saved_, fd_); ::close(saved_); saved_ = -1; }
    }

private:
    int fd_;
    int tmp_ = -1;
    int saved_ = -1;
    std::string name_;
};

// Feeds a text as standard input while the object lives.
class Feed {
public:
    explicit Feed(const std::string& text) {
        std::string tmpl = temporary("tt-feed");
        int fd = ::mkstemp(tmpl.data());
        name_ = tmpl;
        if (::write(fd, text.data(), text.size()) < 0) {}
        ::lseek(fd, 0, SEEK_SET);
        saved_ = ::dup(0);
        ::dup2(fd, 0);
        ::close(fd);
    }
    ~Feed() { ::dup2(saved_, 0); ::close(saved_); ::unlink(name_.c_str()); }
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

private:
    int saved_ = -1;
    std::string name_;
};

// The exit status (0 to 255) of a std::system result, or -1 when the command
// did not end by exiting.
inline int exit_status(int system_result) {
    return WIFEXITED(system_result) ? WEXITSTATUS(system_result) : -1;
}

// What a command left: its exit status, standard output and error stream.
struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a command line through the shell in the working directory with
// `input` as its standard input; its output is caught in files of a scratch
// directory of its own.
inline Ran run(const std::string& command, const std::string& input = "") {
    const ScratchDir io("tt-run");
    const std::filesystem::path in = io.path() / "in", out = io.path() / "out", err = io.path() / "err";
    spit(in, input);
    const int rc = std::system(("( " + command + "\n) < '" + in.string() + "' > '" + out.string() + "' 2> '" +
                                err.string() + "'")
                                   .c_str());
    return {exit_status(rc), slurp(out), slurp(err)};
}

}  // namespace fixtures
