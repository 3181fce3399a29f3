// Runs the built vexlorn in a fresh working directory and reads back what it
// wrote.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "skim_file.hpp"

namespace vxtest {

// Lines joined with CR LF, the last one included.
inline std::string crlf(std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// A master key file line: the key in columns 1-29, the value from column 30.
inline std::string mas(const std::string& key, const std::string& value) {
    std::string s = key;
    s.resize(29, ' ');
    return s + value;
}

struct Result {
    int status = -1;
    std::string out;   // standard output
    std::string err;   // standard error
};

class WorkDir {
public:
    WorkDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vexlorn-XXXXXX").string();
        dir_ = ::mkdtemp(tmpl.data());
    }
    ~WorkDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    const std::filesystem::path& path() const { return dir_; }
    void write(const std::string& name, const std::string& bytes) const { write_file((dir_ / name).string(), bytes); }
    std::string read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
    void copy_from(const std::filesystem::path& src) const {
        for (const auto& e : std::filesystem::directory_iterator(src))
            std::filesystem::copy_file(e.path(), dir_ / e.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // Runs vexlorn with the arguments (a shell word list) and standard input.
    Result run(const std::string& args, const std::string& input = "") const {
        write(".stdin", input);
        const std::string bin = std::string(TT_BIN_DIR) + "/vexlorn";
        const std::string cmd = "cd '" + dir_.string() + "' && '" + bin + "' " + args +
                                " < .stdin > .stdout 2> .stderr";
        const int w = std::system(cmd.c_str());
        Result r;
        r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
        r.out = read(".stdout");
        r.err = read(".stderr");
        return r;
    }

private:
    std::filesystem::path dir_;
};

// The report without its second line (the run's date and time).
inline std::string without_date(const std::string& report) {
    const auto a = report.find("\r\n");
    if (a == std::string::npos) return report;
    const auto b = report.find("\r\n", a + 2);
    if (b == std::string::npos) return report;
    return report.substr(0, a + 2) + report.substr(b + 2);
}

}  // namespace vxtest
