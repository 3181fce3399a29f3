// Failures: their descriptions, the exit status they give, where in a file
// a failure stands, and the diagnostic of an unhandled one.
#include "channel.hpp"

#include "channel_state.hpp"
#include "values.hpp"

namespace rec {
using namespace detail;

std::string_view describe_failure(int number) {
    switch (number) {
    case failure::end_of_file: return "end of file";
    case failure::access_denied: return "access to the file denied";
    case failure::group_syntax: return "syntax error in a keyword group";
    case failure::group_too_many: return "too many values for a keyword-group key";
    case failure::group_no_key: return "key not in the keyword group";
    case failure::end_unasked: return "end of file during read";
    case failure::not_found: return "file not found";
    case failure::open_failed: return "open failure";
    case failure::write_failed: return "failure while writing";
    case failure::read_failed: return "failure while reading";
    case failure::no_device: return "no such device";
    case failure::bad_name: return "bad file name";
    case failure::list_token: return "value not of the variable's kind in a list";
    case failure::conversion: return "input conversion error";
    case failure::internal_overflow: return "output record longer than its internal text";
    case failure::blocked_frame: return "bad record frame in a blocked record file";
    case failure::blocked_short: return "read beyond the end of a record";
    case failure::access_denied_600: return "access to the file denied";
    case failure::not_found_602: return "file not found";
    case failure::too_many_files_603: return "too many open files";
    default: return "input/output failure";
    }
}

int exit_code(std::uint32_t status) {
    if (status < 256) return static_cast<int>(status);
    if ((status & 0xC0000000u) == 0xC0000000u) return 128 + static_cast<int>((status - 0xC0000000u) % 128u);
    return 255;
}

const LastFailure& last_failure() { return st().last; }

std::string describe(const LastFailure& f) {
    if (f.number == 0 && f.what.empty()) return {};
    std::string d(f.what.empty() ? describe_failure(f.number) : std::string_view(f.what));
    d += ", channel ";
    d += f.channel == CONSOLE ? std::string("console") : std::to_string(f.channel);
    d += ", file ";
    d += f.path;
    d += f.place;
    return d;
}

void note_failure(const LastFailure& f) { st().last = f; }

void note_field(const FieldAt& f) { st().field = f; }

Chan* detail::chan_or_console(int channel) { return channel == CONSOLE ? &st().console_in : find_chan(channel); }

namespace {
// A failure of the text itself rather than of the file: the diagnostic
// names where in the file the text stands.
bool of_the_text(int status) {
    switch (status) {
    case failure::group_syntax:
    case failure::group_too_many:
    case failure::group_no_key:
    case failure::list_token:
    case failure::conversion: return true;
    default: return false;
    }
}

// The line of the file the modeller edits that record `n` of a channel
// stands on: a rewritten file's record maps to the input line it came from.
std::int64_t input_line_of(const Chan& c, std::int64_t n) {
    if (!c.rewritten) return n;
    const bool known = n >= 1 && static_cast<std::size_t>(n) <= c.input_lines.size();
    return known ? c.input_lines[static_cast<std::size_t>(n - 1)] : 0;
}

// The same for the record read last.
std::int64_t input_line(const Chan& c) { return input_line_of(c, c.lines); }

// The key as the file the modeller edits writes it: a rewrite may have
// spelt it otherwise.
std::string_view input_key(const Chan& c, std::string_view key) {
    for (const KeySpelling& k : c.input_keys)
        if (key == k.rewritten) return k.input;
    return key;
}

// The failure `number` of a statement on channel `channel` (`c`, when open)
// with where it stands: the line of a text file (for a rewritten file, the
// input's line and file), the columns of a fixed-column field that does not
// convert, the record of a binary file, and the key or field of the Origin
// `o`.  `texts`: the statement read a text taken from the file (an internal
// read or a list read), whose every failure is the text's.
LastFailure located(int number, int channel, const Chan* c, const Origin* o, bool texts) {
    LastFailure f{number, channel, c != nullptr ? c->path : std::string(), {}, {}};
    if (c == nullptr) return f;
    std::string& p = f.place;
    if (o != nullptr && o->by_record) {
        p = ", record " + std::to_string(o->record);
        if (o->declared > 0) p += " of the " + std::to_string(o->declared) + " its header declares";
        if (const std::string_view field = trim_right(o->key); !field.empty()) p += ", field " + std::string(field);
        return f;
    }
    if (c->form == Form::Blocked) {
        const bool of_a_record = number == failure::blocked_frame || number == failure::blocked_short ||
                                 number == failure::end_unasked;
        if (of_a_record && c->records > 0) p = ", record " + std::to_string(c->records);
        return f;
    }
    if (c->form != Form::Text || !(texts || of_the_text(number))) return f;
    const std::int64_t line = input_line(*c);
    std::string_view key = o != nullptr ? trim_right(o->key) : std::string_view();
    if (c->rewritten) {
        f.channel = c->input;
        f.path = c->input_path;
        key = input_key(*c, key);
    }
    if (line > 0) p = ", line " + std::to_string(line);
    // The columns of a field of the line itself; a text given under a key
    // is that key's value, whose columns are its own.
    const FieldAt& field = st().field;
    if (number == failure::conversion && field.first > 0 && key.empty()) {
        p += field.first == field.last ? ", column " + std::to_string(field.first)
                                       : ", columns " + std::to_string(field.first) + "-" + std::to_string(field.last);
        if (o != nullptr && field.var < o->fields.size()) p += ", field " + std::string(o->fields[field.var]);
    }
    if (!key.empty()) p += ", key " + std::string(key);
    if (const std::int64_t quote = o != nullptr ? input_line_of(*c, o->quote) : 0; quote > 0 && quote != line)
        p += ", whose quoted text began on line " + std::to_string(quote);
    return f;
}

// Whether a statement that asks as `ask` takes `status` back itself.
bool asks_for(int status, Ask ask) {
    return ask == Ask::Full || (ask == Ask::EndOnly && status == failure::end_of_file);
}

// The failure a status stands for: an end of file that the statement does
// not take back is failure 24.
int failure_of(int status, bool asked) {
    return asked || status != failure::end_of_file ? status : failure::end_unasked;
}

// The Origin of a statement on `channel`, if one is in scope.
const Origin* origin_on(int channel) {
    const Origin* o = Origin::innermost();
    return o != nullptr && o->channel == channel ? o : nullptr;
}
}  // namespace

int deliver(int status, Ask ask, int channel) {
    if (status == 0) return 0;
    const bool asked = asks_for(status, ask);
    const int number = failure_of(status, asked);
    LastFailure f = located(number, channel, chan_or_console(channel), origin_on(channel), false);
    if (!asked) unhandled_at(std::move(f));
    st().last = std::move(f);
    return status;
}

int deliver_internal(int status, Ask ask) {
    if (status == 0) return 0;
    const bool asked = asks_for(status, ask);
    const int number = failure_of(status, asked);
    // A text taken from a file names that file, whatever fails in it; a
    // record written too long is the program's own failure.
    LastFailure f{number, 0, asked ? std::string() : std::string("(internal record)"), {}, {}};
    if (const Origin* o = Origin::innermost(); o != nullptr && number != failure::internal_overflow) {
        const Chan* c = chan_or_console(o->channel);
        f = located(number, o->channel, c, o, true);
        if (c == nullptr) f.path = "(closed)";
    }
    if (!asked) unhandled_at(std::move(f));
    st().last = std::move(f);
    return status;
}

void rewritten_from(int scratch, int input, std::span<const std::int64_t> lines, std::span<const KeySpelling> keys) {
    Chan* c = find_chan(scratch);
    if (c == nullptr) return;  // nothing was rewritten
    const Chan* in = find_chan(input);
    c->rewritten = true;
    c->input = input;
    c->input_path = in != nullptr ? in->path : std::string("(closed)");
    c->input_lines = lines;
    c->input_keys = keys;
}

std::int64_t input_line(int channel) {
    const Chan* c = chan_or_console(channel);
    return c != nullptr ? input_line(*c) : 0;
}

void unhandled(int failure_number, int channel, std::string_view path) {
    unhandled_at(LastFailure{failure_number, channel, std::string(path), {}, {}});
}

// The diagnostic: the failure with its file and the place in it.
void detail::unhandled_at(LastFailure f) {
    const int number = f.number;
    st().last = std::move(f);
    error_line("run-time failure " + std::to_string(number) + ": " + describe(st().last));
    throw RunEnd{unhandled_status(number)};
}

}  // namespace rec
