// File names: how a name is prepared, the asking rule for a blank name and
// where such a name came from, and the directory of temporary files.
#include "channel.hpp"

#include <cstdlib>

#include "channel_state.hpp"
#include "claims.hpp"
#include "values.hpp"

namespace rec {
using namespace detail;

namespace {

// The asking rule for a blank name: the arguments not yet taken, then the
// console.  The prompt starts on a row of its own; the answer typed after it
// ends the row, and every console line after it is placed as a later line,
// never as the run's first.
std::string ask_blank_name(int channel) {
    State& s = st();
    if (s.next_arg < s.args.size()) {
        std::string taken = prepare_name(s.args[s.next_arg++]);
        if (!taken.empty()) {
            s.blank_names[channel] = {taken, false};
            return taken;
        }
    }
    for (;;) {
        if (s.console_row_held) console_raw("\n");
        s.console_row_held = false;
        s.console_first_line = false;
        console_raw("File name missing or blank - please enter file name\r\n");
        console_raw("UNIT " + std::to_string(channel) + "? ");
        std::string answer;
        if (!console_line(answer)) unhandled(failure::end_unasked, channel, "(console)");
        answer = prepare_name(answer);
        if (!answer.empty()) {
            s.blank_names[channel] = {answer, true};
            return answer;
        }
    }
}

}  // namespace

// A blank name, named: a file the run claimed is checked before it is opened.
std::string detail::asked_blank_name(int channel) {
    std::string name = ask_blank_name(channel);
    claims::named(channel, name, st().blank_names[channel].typed);
    return name;
}

std::string prepare_name(std::string_view name) {
    name = name.substr(0, 256);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
    return std::string(name);
}

// Where `name` came from when the blank-name rule gave it for `channel`, and
// the key that gave none (of an Origin of the channel in scope); empty for a
// name the program gave.
std::string detail::blank_name_place(int channel, const std::string& name) {
    const auto it = st().blank_names.find(channel);
    if (it == st().blank_names.end() || it->second.name != name) return {};
    std::string p = it->second.typed ? ", the name typed on the console" : ", the name from the command line";
    std::string_view key;
    for (const Origin* o = Origin::innermost(); o != nullptr && key.empty(); o = o->outer())
        if (o->channel == channel) key = trim_right(o->key);
    return p + (key.empty() ? std::string(", as none was given") : ", as key " + std::string(key) + " gives none");
}

std::string temporary_directory() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

}  // namespace rec
