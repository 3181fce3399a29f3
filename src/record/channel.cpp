#include "channel.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>

#include "claims.hpp"
#include "platform.hpp"
#include "values.hpp"

namespace rec {
namespace {

constexpr std::size_t READ_CHUNK = 1 << 20;   // bytes asked of the system per read, at most
constexpr std::size_t FIRST_CHUNK = 1 << 14;  // the first read of a channel: small files stay cheap
constexpr std::size_t WRITE_FLUSH = 1 << 18;  // buffered bytes that trigger a write

struct Chan {
    int number = 0;
    int fd = -1;
    bool own_fd = true;       // the console's descriptors are not closed
    std::string path;         // full path, for diagnostics
    Form form = Form::Text;
    bool temporary = false;
    // reading
    std::string rbuf;         // bytes read and not yet consumed start at rpos
    std::size_t rpos = 0;
    std::size_t chunk = FIRST_CHUNK;  // grows to READ_CHUNK while reads come back full
    bool at_eof = false;
    bool read_failed = false;  // the system refused a read: no end of file to report
    std::int64_t lines = 0;   // lines read since the open or the last rewind
    std::string pending;      // the rest of a line kept for a resumed read
    bool has_pending = false;
    // writing
    std::string wbuf;
    std::vector<std::size_t> ends;  // where each record in wbuf ends (after its line end)
    bool cut_pending = true;  // the next records written out cut the file after them
    bool touched = false;     // the run has changed the file: emptied it or written to it
    std::string created;      // the file the open created, through any link; empty: it existed
    bool blocked_started = false;
    std::int64_t records = 0;  // records begun on a blocked file since the open or the last rewind
    bool write_failed = false;
    // A scratch file rewritten from an input: where its records came from.
    bool rewritten = false;
    int input = 0;
    std::string input_path;
    std::span<const std::int64_t> input_lines;
    std::span<const KeySpelling> input_keys;
};

struct State {
    Conventions conv;
    std::vector<std::string> args;
    std::size_t next_arg = 0;  // the next argument a blank name may take
    std::map<int, std::unique_ptr<Chan>> chans;
    Chan console_out;
    Chan console_in;
    // A console with carriage control: nothing has been shown yet in this
    // run; a line written by the placement rule still waits for the LF that
    // moves past it.
    bool console_first_line = true;
    bool console_row_held = false;
    LastFailure last;
    FieldAt field;  // the field of the last read statement that did not convert
    // The names the blank-name rule gave, by channel, and whether each was
    // typed on the console (otherwise it is a command-line argument).
    struct Given {
        std::string name;
        bool typed = false;
    };
    std::map<int, Given> blank_names;
    State() {
        console_out.fd = 1; console_out.own_fd = false; console_out.path = "(console)";
        console_in.fd = 0; console_in.own_fd = false; console_in.path = "(console)";
        console_out.cut_pending = false;
    }
};

State& st() {
    static State s;
    return s;
}

// ---- low-level I/O ---------------------------------------------------------

// Writes n bytes; `done` counts those the system took, also on failure.
bool write_all(int fd, const char* p, std::size_t n, std::size_t& done) {
    done = 0;
    while (done < n) {
        ssize_t w = ::write(fd, p + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

bool write_all(int fd, const char* p, std::size_t n) {
    std::size_t done = 0;
    return write_all(fd, p, n, done);
}

// Writes the channel's buffered bytes; false when the system refuses them.
// A file that took only part of them (a full disk) is cut back to the end of
// the last whole record it holds, so that it never ends inside a record.
bool flush_chan(Chan& c) {
    if (c.wbuf.empty()) return !c.write_failed;
    bool ok = false;
    if (c.cut_pending && !c.write_failed) {
        const off_t here = ::lseek(c.fd, 0, SEEK_CUR);
        struct stat sb;
        // A device has nothing to cut: its writes tell whether it takes them.
        if (here >= 0 && ::ftruncate(c.fd, here) != 0 && ::fstat(c.fd, &sb) == 0 && S_ISREG(sb.st_mode))
            c.write_failed = true;
        c.cut_pending = false;
    }
    if (!c.write_failed) {
        c.touched = true;
        const off_t start = ::lseek(c.fd, 0, SEEK_CUR);
        std::size_t done = 0;
        ok = write_all(c.fd, c.wbuf.data(), c.wbuf.size(), done);
        if (!ok && c.own_fd && start >= 0 && done > 0) {
            const auto past = std::upper_bound(c.ends.begin(), c.ends.end(), done);
            const std::size_t whole = past == c.ends.begin() ? 0 : *(past - 1);
            if (whole < done && ::ftruncate(c.fd, start + static_cast<off_t>(whole)) == 0)
                ::lseek(c.fd, start + static_cast<off_t>(whole), SEEK_SET);
        }
    }
    c.wbuf.clear();
    c.ends.clear();
    if (!ok) c.write_failed = true;
    return ok;
}

void flush_or_fail(Chan& c) {
    if (!flush_chan(c)) unhandled(failure::write_failed, c.number, c.path);
}

// The console is a channel like the others: a console that cannot take its
// bytes ends the run.  The diagnostic of that failure flushes the console
// quietly (error_line), so the report does not come back here.
void flush_console() {
    Chan& c = st().console_out;
    if (!flush_chan(c)) unhandled(failure::write_failed, CONSOLE, c.path);
}

void flush_console_quietly() { flush_chan(st().console_out); }

// Reads more bytes into the buffer; false at the end of the file.
bool fill(Chan& c) {
    if (c.at_eof) return false;
    if (c.rpos > 0) {
        c.rbuf.erase(0, c.rpos);
        c.rpos = 0;
    }
    std::size_t old = c.rbuf.size();
    c.rbuf.resize(old + c.chunk);
    ssize_t r;
    do {
        r = ::read(c.fd, c.rbuf.data() + old, c.chunk);
    } while (r < 0 && errno == EINTR);
    if (r <= 0) {
        c.rbuf.resize(old);
        c.at_eof = true;
        c.read_failed = r < 0;
        return false;
    }
    if (static_cast<std::size_t>(r) == c.chunk && c.chunk < READ_CHUNK) c.chunk *= 2;
    c.rbuf.resize(old + static_cast<std::size_t>(r));
    return true;
}

void drop_read_buffer(Chan& c) {
    c.rbuf.clear();
    c.rpos = 0;
    c.at_eof = false;
    c.read_failed = false;
    c.has_pending = false;
    c.pending.clear();
}

// Before writing on a channel that was read: the file position goes back to
// the first unread byte.
void switch_to_writing(Chan& c) {
    std::size_t unread = c.rbuf.size() - c.rpos;
    if (unread > 0) ::lseek(c.fd, -static_cast<off_t>(unread), SEEK_CUR);
    drop_read_buffer(c);
}

void switch_to_reading(Chan& c) {
    if (!c.wbuf.empty()) flush_or_fail(c);
}

// ---- names -------------------------------------------------------------------

int open_failure_number(int err) {
    const Conventions& conv = st().conv;
    switch (err) {
    case ENOENT: case ENOTDIR: return conv.missing_file;
    case EMFILE: case ENFILE: return conv.too_many_files;
    case EACCES: case EPERM: case EROFS: return conv.access_denied;
    case ENXIO: case ENODEV: return failure::no_device;
    case ENAMETOOLONG: case EINVAL: return failure::bad_name;
    default: return failure::open_failed;
    }
}

// One line from standard input for the blank-name prompt; false at its end.
bool console_line(std::string& out) {
    std::string_view line;
    Chan& c = st().console_in;
    flush_console();
    for (;;) {
        auto nl = c.rbuf.find('\n', c.rpos);
        if (nl != std::string::npos) {
            line = std::string_view(c.rbuf).substr(c.rpos, nl - c.rpos);
            c.rpos = nl + 1;
            break;
        }
        if (!fill(c)) {
            if (c.rpos >= c.rbuf.size()) return false;
            line = std::string_view(c.rbuf).substr(c.rpos);
            c.rpos = c.rbuf.size();
            break;
        }
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.assign(line);
    return true;
}

void console_raw(std::string_view bytes) {
    Chan& c = st().console_out;
    c.wbuf.append(bytes);
    if (c.wbuf.size() >= WRITE_FLUSH) flush_console();
}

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

// A blank name, named: a file the run claimed is checked before it is opened.
std::string asked_blank_name(int channel) {
    std::string name = ask_blank_name(channel);
    claims::named(channel, name, st().blank_names[channel].typed);
    return name;
}

Chan* find_chan(int channel) {
    auto it = st().chans.find(channel);
    return it == st().chans.end() ? nullptr : it->second.get();
}

void close_chan(Chan& c, bool report) {
    bool ok = flush_chan(c);
    if (c.own_fd && c.fd >= 0) ::close(c.fd);
    c.fd = -1;
    if (!ok && report) unhandled(failure::write_failed, c.number, c.path);
}

// The channel for a statement: an unopened channel opens "fort.N".
Chan& use(int channel) {
    if (channel == CONSOLE) return st().console_out;
    if (Chan* c = find_chan(channel)) return *c;
    open(channel, "fort." + std::to_string(channel), Way::OpenOrCreate, Form::Text, Ask::Nothing);
    return *find_chan(channel);
}

}  // namespace

// ---- failures ------------------------------------------------------------------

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

namespace {
[[noreturn]] void unhandled_at(LastFailure f);

Chan* chan_or_console(int channel) { return channel == CONSOLE ? &st().console_in : find_chan(channel); }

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

// ---- run-wide settings ------------------------------------------------------------

void start(const Conventions& c, int argc, const char* const* argv) {
    finish();
    State& s = st();
    s.conv = c;
    s.args.clear();
    for (int i = 1; i < argc; ++i) s.args.emplace_back(argv[i]);
    s.next_arg = 0;
    s.console_first_line = true;
    s.console_row_held = false;
    // A console that failed in an earlier run of this process is tried anew.
    s.console_out.wbuf.clear();
    s.console_out.ends.clear();
    s.console_out.write_failed = false;
    s.last = LastFailure{};
    s.blank_names.clear();
}

const Conventions& conventions() { return st().conv; }
int arg_count() { return static_cast<int>(st().args.size()); }
std::string_view arg(int i) {
    if (i < 1 || i > arg_count()) return {};
    return st().args[static_cast<std::size_t>(i - 1)];
}

namespace {
void error_line(std::string_view text);

// An exception that escaped a program's body: its one diagnostic line.
std::uint32_t internal_fault(std::string_view what) noexcept {
    try {
        std::string line = "internal fault: " + std::string(what);
        std::replace(line.begin(), line.end(), '\n', ' ');
        std::replace(line.begin(), line.end(), '\r', ' ');
        error_line(line);
    } catch (...) {  // no room left for the text: the status alone tells
    }
    return internal_fault_status;
}
}  // namespace

int run(const Conventions& conv, int argc, const char* const* argv, int (*body)()) {
    std::uint32_t status;
    try {
        start(conv, argc, argv);
        status = static_cast<std::uint32_t>(body());
    } catch (const RunEnd& e) {
        status = e.status;
    } catch (const std::exception& e) {
        status = internal_fault(e.what());
    } catch (...) {
        status = internal_fault("an exception that is no std::exception");
    }
    // Channels, the console included, that could not be written out at the
    // end make a run that looked whole a failed one.
    if (status == 0) {
        try {
            flush_all();
        } catch (const RunEnd& e) {
            status = e.status;
        } catch (...) {  // no room left for the diagnostic
            status = unhandled_status(failure::write_failed);
        }
    }
    try {
        finish();
    } catch (...) {  // a run that looked whole is not
        if (status == 0) status = internal_fault("the end of the run failed");
    }
    return exit_code(status);
}

void flush_all() {
    for (auto& [n, c] : st().chans) flush_or_fail(*c);
    flush_console();
}

void finish() {
    State& s = st();
    for (auto& [n, c] : s.chans) close_chan(*c, false);
    s.chans.clear();
    claims::release();
    flush_console_quietly();
    drop_read_buffer(s.console_in);
}

// ---- stopping ------------------------------------------------------------------------

namespace {
void error_line(std::string_view text) {
    flush_console_quietly();
    std::string line(text);
    line += "\r\n";
    write_all(2, line.data(), line.size());
}

void console_stop_line(std::string_view text) {
    // One blank as the control character, so the line is shown whole, ended
    // with CR LF.
    State& s = st();
    if (!s.console_first_line) console_raw("\n");
    s.console_first_line = false;
    s.console_row_held = false;
    console_raw(text);
    console_raw("\r\n");
    flush_console();
}
}  // namespace

void stop(int code) {
    if (st().conv.stop_code_on_console)
        console_stop_line("Return code " + std::to_string(code));
    else
        error_line(std::to_string(code));
    throw RunEnd{static_cast<std::uint32_t>(code)};
}

void stop_text(std::string_view text, int status) {
    // The stop line is written only once every other output is known to be
    // whole.
    flush_all();
    console_stop_line(text);
    throw RunEnd{static_cast<std::uint32_t>(status)};
}

void unhandled(int failure_number, int channel, std::string_view path) {
    unhandled_at(LastFailure{failure_number, channel, std::string(path), {}, {}});
}

namespace {
// The diagnostic: the failure with its file and the place in it.
void unhandled_at(LastFailure f) {
    const int number = f.number;
    st().last = std::move(f);
    error_line("run-time failure " + std::to_string(number) + ": " + describe(st().last));
    throw RunEnd{unhandled_status(number)};
}
}  // namespace

// ---- opening and closing -----------------------------------------------------------

std::string prepare_name(std::string_view name) {
    name = name.substr(0, 256);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
    return std::string(name);
}

namespace {
// A failed open, kept for the fatal-error reporter: its number when the
// statement asks for the full status, otherwise the end of the run.
int open_failed(int number, Ask ask, int channel, const std::string& path, std::string place = {}) {
    LastFailure f{number, channel, path, std::move(place), {}};
    if (ask == Ask::Full) {
        st().last = std::move(f);
        return number;
    }
    unhandled_at(std::move(f));
}

// Where `name` came from when the blank-name rule gave it for `channel`, and
// the key that gave none (of an Origin of the channel in scope); empty for a
// name the program gave.
std::string blank_name_place(int channel, const std::string& name) {
    const auto it = st().blank_names.find(channel);
    if (it == st().blank_names.end() || it->second.name != name) return {};
    std::string p = it->second.typed ? ", the name typed on the console" : ", the name from the command line";
    std::string_view key;
    for (const Origin* o = Origin::innermost(); o != nullptr && key.empty(); o = o->outer())
        if (o->channel == channel) key = trim_right(o->key);
    return p + (key.empty() ? std::string(", as none was given") : ", as key " + std::string(key) + " gives none");
}
}  // namespace

int open(int channel, std::string_view given, Way way, Form form, Ask ask, Start start_as) {
    State& s = st();
    if (Chan* old = find_chan(channel)) {
        close_chan(*old, true);
        s.chans.erase(channel);
    }
    auto c = std::make_unique<Chan>();
    c->number = channel;
    c->form = form;
    const Conventions& conv = s.conv;

    if (way == Way::Temporary) {
        const std::string dir = temporary_directory();
        std::string tmpl = dir + "/transit-XXXXXX";
        int fd = ::mkstemp(tmpl.data());
        if (fd < 0) return open_failed(open_failure_number(errno), ask, channel, platform::full_path(dir));
        ::unlink(tmpl.c_str());  // gone however the run ends
        c->fd = fd;
        c->path = tmpl;
        c->temporary = true;
        s.chans[channel] = std::move(c);
        return 0;
    }

    std::string name = prepare_name(given);
    if (name.empty()) {
        if (!conv.blank_name_asks) return open_failed(conv.missing_file, ask, channel, platform::full_path(""));
        name = asked_blank_name(channel);
    }
    std::string real = platform::resolve_case(name);
    c->path = platform::full_path(real);

    int flags = O_RDWR;
    struct stat sb;
    int fd = -1;
    // Whether this open made the file: only such a file may a stop that
    // leaves every file as it was remove again.
    bool creates = false;
    if (way == Way::OpenOrCreate) {
        flags |= O_CREAT;
        fd = ::open(real.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        creates = fd >= 0;
        // A symbolic link to a file not there yet: the open below makes it.
        if (fd < 0 && errno == EEXIST && ::stat(real.c_str(), &sb) != 0) {
            fd = ::open(real.c_str(), flags | O_CLOEXEC, 0666);
            creates = fd >= 0;
        }
    }
    if (fd < 0) fd = ::open(real.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        int err = errno;
        bool refused = err == EACCES || err == EPERM || err == EROFS;
        if (refused || (conv.retry_any_refusal && err != ENOENT)) {
            // Read-only fallback (with retries after any refusal, then also
            // for writing only).
            fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 && conv.retry_any_refusal) fd = ::open(real.c_str(), O_WRONLY | O_CLOEXEC);
        }
        if (fd < 0)
            return open_failed(open_failure_number(err), ask, channel, c->path, blank_name_place(channel, name));
    }
    if (::fstat(fd, &sb) == 0 && S_ISDIR(sb.st_mode)) {
        ::close(fd);
        return open_failed(conv.access_denied, ask, channel, c->path, blank_name_place(channel, name));
    }
    if (creates) {
        if (char* made = ::realpath(real.c_str(), nullptr)) {
            c->created = made;
            std::free(made);
        }
    }
    c->fd = fd;
    Chan& ch = *c;
    s.chans[channel] = std::move(c);
    // Held before anything is emptied; a run refused here closes the channel.
    claims::opened(fd);
    if (start_as == Start::Empty) {
        if (::ftruncate(fd, 0) != 0) {
            const std::string path = ch.path;
            ::close(fd);
            s.chans.erase(channel);
            return open_failed(failure::write_failed, ask, channel, path, blank_name_place(channel, name));
        }
        ch.touched = true;
    }
    s.blank_names.erase(channel);
    return 0;
}

int open_together(std::span<const Output> outputs, Ask ask, std::size_t* failed) {
    State& s = st();
    const std::size_t n = outputs.size();
    const int missing = s.conv.missing_file;
    std::vector<std::string> names(n);
    std::vector<bool> mine(n, false), absent(n, false);
    std::size_t at = 0;  // the output that failed
    int status = 0;
    // An output that cannot be emptied is a failed write, which no statement
    // asks for.
    const auto cannot_empty = [&](std::size_t i) {
        const Chan& c = *find_chan(outputs[i].channel);
        s.last = LastFailure{failure::write_failed, c.number, c.path, {}, {}};
        at = i;
        return failure::write_failed;
    };
    // First the opens that change nothing: existing files as they are, the
    // missing ones only noted.
    for (std::size_t i = 0; status == 0 && i < n; ++i) {
        names[i] = prepare_name(outputs[i].name);
        if (names[i].empty() && s.conv.blank_name_asks) names[i] = asked_blank_name(outputs[i].channel);
        const LastFailure before = s.last;
        status = open(outputs[i].channel, names[i], Way::Existing, Form::Text, Ask::Full);
        if (status == 0) {
            mine[i] = true;
            // A file that could be opened for reading only.
            if ((::fcntl(find_chan(outputs[i].channel)->fd, F_GETFL) & O_ACCMODE) == O_RDONLY)
                status = cannot_empty(i);
        } else if (status == missing && !names[i].empty()) {
            absent[i] = true;
            s.last = before;
            status = 0;
        } else {
            at = i;
        }
    }
    // Then the missing ones are created and every output is emptied.
    for (std::size_t i = 0; status == 0 && i < n; ++i) {
        if (!absent[i]) continue;
        status = open(outputs[i].channel, names[i], Way::OpenOrCreate, Form::Text, Ask::Full);
        mine[i] = status == 0;
        if (status != 0) at = i;
    }
    // A device or a pipe has nothing to empty; its writes tell whether it
    // takes them.
    for (std::size_t i = 0; status == 0 && i < n; ++i) {
        const int fd = find_chan(outputs[i].channel)->fd;
        struct stat sb;
        if (::fstat(fd, &sb) == 0 && S_ISREG(sb.st_mode) && ::ftruncate(fd, 0) != 0) status = cannot_empty(i);
        find_chan(outputs[i].channel)->touched = true;
    }
    if (status == 0) return 0;
    // A step that failed leaves no output of its own behind.
    for (std::size_t i = 0; i < n; ++i) {
        if (!mine[i]) continue;
        Chan* c = find_chan(outputs[i].channel);
        if (!c->created.empty()) ::unlink(c->created.c_str());
        ::close(c->fd);
        s.chans.erase(outputs[i].channel);
    }
    if (failed != nullptr) *failed = at;
    if (ask == Ask::Full && status != failure::write_failed) return status;
    unhandled_at(s.last);
}

void close(int channel) {
    if (Chan* c = find_chan(channel)) {
        Chan keep = std::move(*c);
        st().chans.erase(channel);
        close_chan(keep, true);
    }
}

void discard_untouched() {
    auto& chans = st().chans;
    for (auto it = chans.begin(); it != chans.end();) {
        Chan& c = *it->second;
        if (c.touched) {
            ++it;
            continue;
        }
        c.wbuf.clear();
        c.ends.clear();
        // A file this run made, holds and left empty; one that another run
        // opened meanwhile is that run's.
        struct stat mine, there;
        if (!c.created.empty() && claims::held(c.fd) && ::fstat(c.fd, &mine) == 0 && mine.st_size == 0 &&
            ::stat(c.created.c_str(), &there) == 0 && there.st_dev == mine.st_dev && there.st_ino == mine.st_ino)
            ::unlink(c.created.c_str());
        close_chan(c, false);
        it = chans.erase(it);
    }
}

void rewind(int channel) {
    Chan* c = find_chan(channel);
    if (c == nullptr) return;
    flush_or_fail(*c);
    drop_read_buffer(*c);
    ::lseek(c->fd, 0, SEEK_SET);
    c->cut_pending = true;
    c->blocked_started = false;
    c->records = 0;
    c->lines = 0;
}

bool is_open(int channel) { return find_chan(channel) != nullptr; }

bool exists(std::string& name, int channel) {
    std::string prepared = prepare_name(name);
    if (prepared.empty()) {
        prepared = st().conv.blank_name_asks ? asked_blank_name(channel) : std::string();
        name = prepared;
    }
    if (prepared.empty()) return false;
    struct stat sb;
    return ::stat(platform::resolve_case(prepared).c_str(), &sb) == 0;
}

std::int64_t lines_read(int channel) {
    const Chan* c = chan_or_console(channel);
    return c ? c->lines : 0;
}

std::string path_of(int channel) {
    Chan* c = find_chan(channel);
    return c ? c->path : std::string();
}

std::string temporary_directory() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

Form form_of(int channel) {
    Chan* c = find_chan(channel);
    return c ? c->form : Form::Text;
}

// ---- records ---------------------------------------------------------------------------

int read_line(int channel, Ask ask, std::string_view& line, bool resume) {
    Chan& c = channel == CONSOLE ? st().console_in : use(channel);
    if (channel == CONSOLE) flush_console();
    switch_to_reading(c);
    if (c.has_pending) {
        c.has_pending = false;
        if (resume) {
            line = c.pending;
            return 0;
        }
    }
    for (;;) {
        std::size_t nl = c.rbuf.find('\n', c.rpos);
        if (nl != std::string::npos) {
            line = std::string_view(c.rbuf).substr(c.rpos, nl - c.rpos);
            c.rpos = nl + 1;
            // The CR of a CR LF line end; a CR anywhere else is a character.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            break;
        }
        if (!fill(c)) {
            if (c.read_failed) {
                // A file the system cannot read is no file that ended.
                line = {};
                return deliver(failure::read_failed, ask, channel);
            }
            if (c.rpos >= c.rbuf.size()) {
                line = {};
                return deliver(failure::end_of_file, ask, channel);
            }
            line = std::string_view(c.rbuf).substr(c.rpos);  // a last line without its end
            c.rpos = c.rbuf.size();
            break;
        }
    }
    ++c.lines;
    c.cut_pending = true;
    if (line.size() == 1 && line[0] == '\x1a') {
        line = {};
        return deliver(failure::end_of_file, ask, channel);
    }
    return 0;
}

void keep_rest(int channel, std::string_view rest) {
    Chan& c = channel == CONSOLE ? st().console_in : use(channel);
    c.pending.assign(rest);
    c.has_pending = true;
}

void write_line(int channel, std::string_view text) {
    if (channel == CONSOLE) {
        State& s = st();
        if (!s.conv.console_carriage_control) {
            console_raw(text);
            console_raw("\r\n");
            return;
        }
        // Carriage control: the first character places the line.
        char control = text.empty() ? ' ' : text[0];
        std::string_view rest = text.empty() ? text : text.substr(1);
        bool first = s.console_first_line;
        s.console_first_line = false;
        s.console_row_held = true;
        switch (control) {
        case '0': console_raw(first ? "\r\n" : "\n\r\n"); break;
        case '1': console_raw(first ? "\f\r \r" : "\n\f\r \r"); break;
        case '+': break;
        default: if (!first) console_raw("\n"); break;
        }
        console_raw(rest);
        if (control != '$') console_raw("\r");
        return;
    }
    Chan& c = use(channel);
    if (!c.rbuf.empty() || c.at_eof || c.has_pending) switch_to_writing(c);
    // The file is cut when the first records are written out; a channel that
    // may only be read fails at its first record.
    if (c.cut_pending && c.wbuf.empty() && (::fcntl(c.fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        struct stat sb;
        if (::fstat(c.fd, &sb) == 0 && S_ISREG(sb.st_mode)) c.write_failed = true;
    }
    c.wbuf.append(text);
    c.wbuf.append("\r\n");
    c.ends.push_back(c.wbuf.size());
    if (c.write_failed || c.wbuf.size() >= WRITE_FLUSH) flush_or_fail(c);
}

std::size_t read_bytes(int channel, void* dst, std::size_t n) {
    Chan& c = use(channel);
    switch_to_reading(c);
    auto* out = static_cast<char*>(dst);
    std::size_t got = 0;
    while (got < n) {
        std::size_t avail = c.rbuf.size() - c.rpos;
        if (avail == 0) {
            if (!fill(c)) {
                if (c.read_failed) unhandled(failure::read_failed, channel, c.path);
                break;
            }
            continue;
        }
        std::size_t take = std::min(avail, n - got);
        std::memcpy(out + got, c.rbuf.data() + c.rpos, take);
        c.rpos += take;
        got += take;
    }
    return got;
}

bool& blocked_started(int channel) { return use(channel).blocked_started; }
std::int64_t& blocked_records(int channel) { return use(channel).records; }

}  // namespace rec
