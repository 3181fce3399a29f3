// Small fixtures shared by the tests: a fresh working directory, capture of
// a file descriptor, and reading or writing whole files.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fixtures {

// Makes a fresh directory the working directory for the life of the object.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/tt-test-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        path_ = made ? made : "/tmp";
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::filesystem::path old_;
};

inline std::string slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void spit(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Sends a file descriptor (1 for standard output, 2 for the error stream) to
// a file while the object lives; text() returns what was written so far.
class Capture {
public:
    explicit Capture(int fd) : fd_(fd) {
        char tmpl[] = "/tmp/tt-capture-XXXXXX";
        tmp_ = ::mkstemp(tmpl);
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
        char tmpl[] = "/tmp/tt-feed-XXXXXX";
        int fd = ::mkstemp(tmpl);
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

// Runs a command line through the shell in the working directory; returns
// the exit status (0 to 255).
inline int shell(const std::string& command) {
    int r = std::system(command.c_str());
    return WIFEXITED(r) ? WEXITSTATUS(r) : 255;
}

}  // namespace fixtures
