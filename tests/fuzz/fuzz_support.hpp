// What every fuzz target shares: a private working directory, the input
// bytes put into a file where a reader needs a channel, and one program run
// per input that may end like any run ends.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/conventions.hpp"
#include "common/routines.hpp"
#include "record/channel.hpp"

namespace fuzz {

// The working directory of this fuzzing process: files the code under test
// creates by name (fort.N, outputs) land here and nowhere else.
inline const std::string& workdir() {
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tt-fuzz-XXXXXX";
        if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
        return tmpl;
    }();
    return dir;
}

// Once per process: into the private directory; standard output (progress
// lines, messages) is thrown away.  Run the targets with -close_fd_mask=3 to
// silence the error stream as well.
inline void setup() {
    if (::chdir(workdir().c_str()) != 0) std::abort();
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        ::dup2(null, 1);
        ::close(null);
    }
}

// Writes the bytes into a file of the working directory; returns its name.
inline std::string input_file(const std::uint8_t* data, std::size_t size, const char* name = "input.dat") {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t w = ::write(fd, data + done, size - done);
        if (w <= 0) std::abort();
        done += static_cast<std::size_t>(w);
    }
    ::close(fd);
    return name;
}

// One run under conventions `conv` over `body`, with `args` as its command line: a
// run ending by a stop or an unhandled failure (rec::RunEnd) is a normal
// outcome for malformed input.  Every channel is closed afterwards and the
// shared routines start afresh.
template <class Body>
void run(const common::Conventions& conv, Body&& body, std::initializer_list<const char*> args = {}) {
    std::vector<const char*> argv{"fuzz"};
    argv.insert(argv.end(), args.begin(), args.end());
    common::start(conv, static_cast<int>(argv.size()), argv.data());
    common::reset_library();
    try {
        body();
    } catch (const rec::RunEnd&) {
    }
    rec::finish();
}

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Calls `f` with each line of a text (split at LF), the last one included.
template <class F>
void for_each_line(std::string_view all, F&& f) {
    for (std::size_t at = 0; at <= all.size();) {
        std::size_t nl = all.find('\n', at);
        if (nl == std::string_view::npos) nl = all.size();
        f(all.substr(at, nl - at));
        at = nl + 1;
    }
}

// One T for the whole process: the programs' run tables are too large to be
// made afresh for every input.
template <class T>
T& tables() {
    static const auto t = std::make_unique<T>();
    return *t;
}

}  // namespace fuzz

// Each target is one translation unit that includes this header once.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setup();
    return 0;
}
