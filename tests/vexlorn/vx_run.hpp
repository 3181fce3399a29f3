// Runs the built vexlorn in a fresh working directory and reads back what it
// wrote.
#pragma once

#include <filesystem>
#include <string>

#include "skim_file.hpp"
#include "support/fixtures.hpp"

namespace vxtest {

using fixtures::crlf;

// A master key file line: the key in columns 1-29, the value from column 30.
inline std::string mas(const std::string& key, const std::string& value) {
    std::string s = key;
    s.resize(29, ' ');
    return s + value;
}

using Result = fixtures::Ran;

class WorkDir {
public:
    const std::filesystem::path& path() const { return dir_.path(); }
    void write(const std::string& name, const std::string& bytes) const { fixtures::spit(path() / name, bytes); }
    std::string read(const std::string& name) const { return fixtures::slurp(path() / name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(path() / name); }
    void copy_from(const std::filesystem::path& src) const {
        for (const auto& e : std::filesystem::directory_iterator(src))
            std::filesystem::copy_file(e.path(), path() / e.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // Runs vexlorn with the arguments (a shell word list) and standard input.
    Result run(const std::string& args, const std::string& input = "") const {
        return fixtures::run("cd '" + path().string() + "' && '" + TT_BIN_DIR + "/vexlorn' " + args, input);
    }

private:
    fixtures::ScratchDir dir_{"vexlorn"};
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
