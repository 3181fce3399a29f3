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

constexpr std::size_t PREPARED_LEN = 256;  // characters of a name that a prepared name keeps

// The asking rule for a blank name: the arguments not yet taken, then the
// console.  The prompt starts on a row of its own; the answer typed after it
// ends the row, and every console line after it is placed as a later line,
// never as the run's first.
// The key of an Origin of `channel` in scope: the key that gave no name.
std::string_view blank_key(int channel) {
    std::string_view key;
    for (const Origin* o = Origin::innermost(); o != nullptr && key.empty(); o = o->outer())
        if (o->channel == channel) key = trim_right(o->key);
    return key;
}

// A name longer than a prepared name keeps stops the run the program's way
// for a file it may not use: "Argument 2, taken as the name of NODESFILE,
// names a file of 300 characters: at most 256 are kept."
void check_length(int channel, std::string_view given, const std::string& source) {
    const std::string cut = name_cut(given, PREPARED_LEN);
    if (cut.empty()) return;
    const std::string_view key = blank_key(channel);
    claims::refuse_name(source + ", taken as " +
                        (key.empty() ? std::string("a file name") : "the name of " + std::string(key)) + ", " + cut +
                        ".");
}

std::string ask_blank_name(int channel) {
    State& s = st();
    if (s.next_arg < s.args.size()) {
        check_length(channel, s.args[s.next_arg], "Argument " + std::to_string(s.next_arg + 1));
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
        check_length(channel, answer, "The name typed on the console");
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
    name = name.substr(0, PREPARED_LEN);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
    return std::string(name);
}

std::string name_cut(std::string_view given, std::size_t kept) {
    std::size_t end = given.size();
    while (end > 0 && (given[end - 1] == ' ' || given[end - 1] == '\0')) --end;
    if (end <= kept) return {};
    const std::size_t lead = std::min(given.find_first_not_of(' '), end);
    const std::string n = std::to_string(kept);
    if (lead == 0) return "names a file of " + std::to_string(end) + " characters: at most " + n + " are kept";
    return "names a file of " + std::to_string(end - lead) + " characters after " + std::to_string(lead) +
           (lead == 1 ? " blank" : " blanks") + ": at most " + n + " characters are kept, the blanks included";
}

// Where `name` came from when the blank-name rule gave it for `channel`, and
// the key that gave none (of an Origin of the channel in scope); empty for a
// name the program gave.
std::string detail::blank_name_place(int channel, const std::string& name) {
    const auto it = st().blank_names.find(channel);
    if (it == st().blank_names.end() || it->second.name != name) return {};
    std::string p = it->second.typed ? ", the name typed on the console" : ", the name from the command line";
    const std::string_view key = blank_key(channel);
    return p + (key.empty() ? std::string(", as none was given") : ", as key " + std::string(key) + " gives none");
}

std::string temporary_directory() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

}  // namespace rec
