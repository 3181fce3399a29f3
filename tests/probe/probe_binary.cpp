// record-probe verbs of the binary forms:
//   blocked KIND ... [; KIND ...] [; rewind]
//   stream KIND ... [; KIND ...]
// Standard input is the file.  Each group of kinds is one read statement,
// printed as `read` prints it; `rewind` (blocked only) rewinds silently.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "probe.hpp"
#include "record/binary.hpp"
#include "record/channel.hpp"

namespace {

constexpr int CHANNEL = 20;

// Integers of 4, 2 and 1 bytes and texts of N characters.
bool binary_kind(const std::string& k) {
    return k == "i" || k == "i2" || k == "i1" || (k.size() > 1 && k[0] == 'a');
}


int read_statements(const std::vector<std::string>& args, rec::Form form) {
    const auto statements = probe::statements(args);
    if (statements.empty()) throw std::invalid_argument("no statement given");
    for (const auto& s : statements)
        for (const auto& k : s)
            if (!binary_kind(k) && !(form == rec::Form::Blocked && k == "rewind" && s.size() == 1))
                throw std::invalid_argument("bad kind of a binary read " + k);
    const std::string path = probe::stdin_to_file();
    rec::open(CHANNEL, path, rec::Way::Existing, form, rec::Ask::Nothing);
    ::unlink(path.c_str());  // the open channel keeps it
    for (const auto& s : statements) {
        if (s.size() == 1 && s[0] == "rewind") {
            rec::rewind(CHANNEL);
            continue;
        }
        std::deque<probe::Var> vars;
        std::vector<rec::In> ins;
        for (const auto& k : s) ins.push_back(vars.emplace_back(k).in());
        probe::print_result(rec::read_binary(CHANNEL, rec::Ask::Full, ins), vars);
    }
    rec::close(CHANNEL);
    return 0;
}

int blocked(const std::vector<std::string>& args) { return read_statements(args, rec::Form::Blocked); }
int stream(const std::vector<std::string>& args) { return read_statements(args, rec::Form::Stream); }

const bool registered =
    probe::register_verb("blocked", blocked,
                         "blocked KIND ... [';' KIND ...] [';' rewind]\n"
                         "      reads standard input as a blocked record file, one record a statement\n"
                         "      (kinds i, i2, i1, aN); prints as read does; rewind prints nothing") &&
    probe::register_verb("stream", stream,
                         "stream KIND ... [';' KIND ...]\n"
                         "      reads standard input as a byte stream (kinds i, i2, i1, aN); prints as\n"
                         "      read does");

}  // namespace
