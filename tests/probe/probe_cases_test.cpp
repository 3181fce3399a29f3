// Runs the tables of probe cases in tests/probe/cases/*.cases through the
// built record-probe and compares its bytes and exit status.
//
// A cases file is read line by line:
//   # ...        a comment; blank lines are ignored too
//   $ ARGS       starts a case: record-probe ARGS, words as the shell reads them
//                (the case runs in a fresh directory through /bin/sh)
//   < TEXT       standard input: TEXT exactly (several lines join up)
//   = TEXT       expected standard output: TEXT exactly (several lines join up)
//   > TEXT       expected standard output: TEXT and a LF (a line the probe prints)
//   ? N          expected exit status (0 when not given)
//   ! TEXT       the error stream must contain TEXT
// One blank after the mark is dropped.  Within TEXT: <CR> <LF> <FF> <TAB>
// <SUB> (0x1A) <xHH> (any byte) and <SPn> (n blanks) stand for those bytes;
// any other '<' is itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "record/chars.hpp"
#include "support/fixtures.hpp"

namespace {

namespace fs = std::filesystem;

struct Case {
    int line = 0;
    std::string args;
    std::string input;
    std::string expected;
    int status = 0;
    std::vector<std::string> errors;
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string decode(const std::string& text) {
    static const std::pair<const char*, char> NAMED[] = {
        {"<CR>", '\r'}, {"<LF>", '\n'}, {"<FF>", '\f'}, {"<TAB>", '\t'}, {"<SUB>", '\x1a'}};
    std::string out;
    std::size_t p = 0;
    while (p < text.size()) {
        if (text[p] != '<') {
            out += text[p++];
            continue;
        }
        bool done = false;
        for (const auto& [name, byte] : NAMED) {
            if (text.compare(p, std::strlen(name), name) == 0) {
                out += byte;
                p += std::strlen(name);
                done = true;
                break;
            }
        }
        if (done) continue;
        if (p + 4 < text.size() && text.compare(p, 2, "<x") == 0 && text[p + 4] == '>' && hex_digit(text[p + 2]) >= 0 && hex_digit(text[p + 3]) >= 0) {
            out += static_cast<char>(hex_digit(text[p + 2]) * 16 + hex_digit(text[p + 3]));
            p += 5;
            continue;
        }
        if (text.compare(p, 3, "<SP") == 0) {
            std::size_t q = p + 3;
            std::size_t n = 0;
            while (q < text.size() && rec::is_digit(text[q])) n = n * 10 + (text[q++] - '0');
            if (q > p + 3 && q < text.size() && text[q] == '>') {
                out.append(n, ' ');
                p = q + 1;
                continue;
            }
        }
        out += text[p++];
    }
    return out;
}

std::vector<Case> load(const fs::path& file) {
    std::ifstream in(file);
    std::vector<Case> cases;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const char mark = line[0];
        std::string rest = line.substr(1);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        if (mark == '$') {
            cases.push_back(Case{number, rest, {}, {}, 0, {}});
            continue;
        }
        if (cases.empty()) {
            ADD_FAILURE() << file << ":" << number << ": a line before the first case";
            continue;
        }
        Case& c = cases.back();
        switch (mark) {
        case '<': c.input += decode(rest); break;
        case '=': c.expected += decode(rest); break;
        case '>': c.expected += decode(rest) + "\n"; break;
        case '?': c.status = std::stoi(rest); break;
        case '!': c.errors.push_back(decode(rest)); break;
        default: ADD_FAILURE() << file << ":" << number << ": unknown mark '" << mark << "'";
        }
    }
    return cases;
}

// Bytes made visible for a failure message.
std::string visible(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\r') out += "<CR>";
        else if (c == '\n') out += "<LF>\n";
        else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "<x%02X>", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::vector<std::string> case_files() {
    std::vector<std::string> files;
    const fs::path dir = fs::path(TT_SOURCE_DIR) / "tests" / "probe" / "cases";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".cases") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class ProbeCases : public ::testing::TestWithParam<std::string> {};

TEST_P(ProbeCases, BytesAndStatusAsListed) {
    const fs::path file = GetParam();
    const std::vector<Case> cases = load(file);
    ASSERT_FALSE(cases.empty()) << file << " holds no case";
    const std::string probe = std::string(TT_BIN_DIR) + "/record-probe";
    ASSERT_TRUE(fs::exists(probe)) << "build record-probe first";
    for (const Case& c : cases) {
        SCOPED_TRACE(file.filename().string() + ":" + std::to_string(c.line) + ": $ " + c.args);
        fixtures::TempDir dir;
        const auto [status, out, err] = fixtures::run("\"" + probe + "\" " + c.args, c.input);
        EXPECT_EQ(visible(out), visible(c.expected)) << "error stream: " << err;
        EXPECT_EQ(status, c.status) << "error stream: " << err;
        for (const std::string& e : c.errors)
            EXPECT_NE(err.find(e), std::string::npos) << "error stream lacks \"" << e << "\": " << err;
    }
}

std::string case_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = fs::path(info.param).stem().string();
    for (char& ch : name)
        if (!rec::is_alnum(ch)) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, ProbeCases, ::testing::ValuesIn(case_files()), case_name);

}  // namespace
