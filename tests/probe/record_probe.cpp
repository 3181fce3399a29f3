// record-probe: runs record statements given on the command line, so that
// tables of cases can check every byte the record layer writes or reads.
//
// This file holds the entry point, the verb registry, the value and variable
// forms shared by all verbs, and the template verbs write, console, read and
// internal.  Other verbs live in probe_*.cpp and register themselves.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "vexlorn/conventions.hpp"
#include "probe.hpp"
#include "record/channel.hpp"
#include "record/io.hpp"
#include "record/template.hpp"

namespace probe {
namespace {

// One registered verb: its name is matched against argv[1], its function gets the words after the
// verb, and its usage text is printed by print_usage.
struct Verb {
    std::string name;
    VerbFn fn;
    std::string usage;
};

// The vector is a function-local static, so it is constructed on first call; registrations made by
// the `registered` constants of other files during static initialization find it ready whatever
// order those files initialize in.
std::vector<Verb>& registry() {
    static std::vector<Verb> verbs;  // filled by static registration
    return verbs;
}

// The command line, for verbs that restart the run under another program.
int g_argc = 0;
const char* const* g_argv = nullptr;
// Set by main to the verb named in argv[1]; body calls through it, and main ends with usage before
// rec::run when it stays null.
const Verb* g_verb = nullptr;
std::vector<std::string> g_args;

// Verbs are sorted by name because registry order follows the order in which files run their
// static registrations.
void print_usage() {
    std::vector<const Verb*> sorted;
    for (const Verb& v : registry()) sorted.push_back(&v);
    std::sort(sorted.begin(), sorted.end(), [](const Verb* a, const Verb* b) { return a->name < b->name; });
    std::fputs("usage: record-probe VERB ARGUMENT ...\n", stderr);
    for (const Verb* v : sorted) {
        std::fputs("\n  record-probe ", stderr);
        std::fputs(v->usage.c_str(), stderr);
        std::fputs("\n", stderr);
    }
    std::fputs("\nVALUE: i:N (32-bit), i2:N, i1:N, r:DECIMAL (nearest real) or r:0xHHHHHHHH (bit\n"
               "pattern), l:T or l:F, a:TEXT.  KIND: i, i2, i1, r, l, aN (a text of N characters).\n"
               "Printed: integers in decimal; reals as 0xHHHHHHHH and %.9g; logicals T or F;\n"
               "texts between vertical bars, their whole length.\n"
               "A failure that a statement does not ask for ends the probe as it ends a program\n"
               "(exit status 128 + failure mod 128); reads ask for the full status, so their\n"
               "status lines show 0, -1 or the failure number.  Exit status 2: a bad command.\n",
               stderr);
}

// Every command error goes through here; body catches the invalid_argument and turns it into a
// message and exit status 2.
[[noreturn]] void bad(const std::string& what) { throw std::invalid_argument(what); }

template <class T>
T parse_integer(std::string_view text, std::string_view form) {
    // The text is parsed as long long and only then compared with T's limits, so "i1:200" parses
    // as 200 and is refused as above 127. An empty text, a leading '+' or blank, or trailing
    // characters also fail.
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < std::numeric_limits<T>::min() ||
        v > std::numeric_limits<T>::max())
        bad("bad value " + std::string(form));
    return static_cast<T>(v);
}

float parse_real(std::string_view text, std::string_view form) {
    // Exactly "0x" or "0X" and eight hex digits: the digits become the float's bits unchanged
    // through bit_cast, so any pattern, signed zero or NaN included, can be given exactly.
    if (text.size() == 10 && (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X")) {
        std::uint32_t bits = 0;
        const auto [end, ec] = std::from_chars(text.data() + 2, text.data() + 10, bits, 16);
        if (ec != std::errc() || end != text.data() + 10) bad("bad value " + std::string(form));
        return std::bit_cast<float>(bits);
    }
    float v = 0.0f;
    // Decimal text rounds to the nearest float. A shorter hex form such as "0x1" stops parsing
    // after "0", so the end check refuses it.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) bad("bad value " + std::string(form));
    return v;
}

// The body of the run: the chosen verb with its arguments.
int body() {
    // Only invalid_argument is caught here; any other exception leaves body and reaches rec::run.
    try {
        return g_verb->fn(g_args);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "record-probe: %s\n", e.what());
        return 2;
    }
}

// ---- files -----------------------------------------------------------------------

constexpr int FILE_CHANNEL = 10;

// Copies all bytes; false when writing fails.
bool copy_fd(int from, int to) {
    // A 64 KiB buffer on the stack; reaching the end of input ends the copy with true.
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n <= 0) return true;
        ssize_t done = 0;
        // write may take fewer bytes than asked, so the loop resumes at `done` until the whole
        // chunk is written.
        while (done < n) {
            const ssize_t w = ::write(to, buf + done, static_cast<std::size_t>(n - done));
            if (w <= 0) return false;
            done += w;
        }
    }
}

// Exits with status 2 at once, outside the exception path that body handles.
[[noreturn]] void temp_failure() {
    std::perror("record-probe: temporary file");
    std::exit(2);
}

void copy_file_to_stdout(const std::string& name) {
    // stdout is flushed first because the file's bytes go straight to descriptor 1; otherwise text
    // still buffered in stdout would come out after them.
    std::fflush(stdout);
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0) return;
    copy_fd(fd, 1);
    ::close(fd);
}

// A template statement: the template and what follows it.
struct Statement {
    rec::Template tpl;
    std::vector<std::string> rest;
};

// Splits at ';' words and takes each group's first word as the template, e.g. "A 1 ; B" gives
// template A with {1} and template B with no values; an empty group such as in "A ;" is refused.
std::vector<Statement> template_statements(const std::vector<std::string>& args) {
    std::vector<Statement> out;
    for (const auto& s : statements(args)) {
        if (s.empty()) bad("a statement needs its template");
        out.push_back(Statement{rec::Template(s[0]), std::vector<std::string>(s.begin() + 1, s.end())});
    }
    if (out.empty()) bad("no statement given");
    return out;
}

// Each statement parses its values into its own Values, which lives across the rec::write call
// that uses its outs.
void write_statements(int channel, const std::vector<Statement>& stmts) {
    for (const Statement& s : stmts) {
        Values values;
        for (const std::string& v : s.rest) values.add(v);
        rec::write(channel, s.tpl, values.outs);
    }
}

// Reads fresh variables of the given kinds (numbers 0, texts blank) and
// prints the status and the variables.
template <class Read>
void read_and_print(const std::vector<std::string>& kinds, Read&& read) {
    // All variables are created before any In is taken from them; a deque also keeps element
    // addresses when emplace_back adds at the end.
    std::deque<Var> vars;
    std::vector<rec::In> ins;
    for (const std::string& k : kinds) vars.emplace_back(k);
    for (Var& v : vars) ins.push_back(v.in());
    print_result(read(std::span<const rec::In>(ins)), vars);
}

// ---- verbs ----------------------------------------------------------------------------

int verb_write(const std::vector<std::string>& args) {
    const auto stmts = template_statements(args);
    const std::string name = temp_file();
    // If writing ends by an exception, the file is still copied to stdout and removed, and the
    // exception is rethrown so the run ends as it would have.
    try {
        rec::open(FILE_CHANNEL, name, rec::Way::OpenOrCreate, rec::Form::Text, rec::Ask::Nothing,
                  rec::Start::Empty);
        write_statements(FILE_CHANNEL, stmts);
    } catch (...) {  // a stop: what was written still shows
        rec::finish();
        copy_file_to_stdout(name);
        ::unlink(name.c_str());
        throw;
    }
    // The channel is closed before its file is copied out and removed.
    rec::close(FILE_CHANNEL);
    copy_file_to_stdout(name);
    ::unlink(name.c_str());
    return 0;
}

int verb_console(const std::vector<std::string>& args) {
    const auto stmts = template_statements(args);
    // The console is started with VEXLORN's conventions and the saved command line; this is why
    // main keeps g_argc and g_argv.
    rec::start(vexlorn::CONVENTIONS, g_argc, g_argv);
    write_statements(rec::CONSOLE, stmts);
    return 0;
}

int verb_read(const std::vector<std::string>& args) {
    const auto stmts = template_statements(args);
    const std::string name = stdin_to_file();
    // Every statement reads through this one channel, in order.
    rec::open(FILE_CHANNEL, name, rec::Way::Existing);
    ::unlink(name.c_str());  // the open channel keeps it
    for (const Statement& s : stmts)
        read_and_print(s.rest, [&s](std::span<const rec::In> ins) {
            return rec::read(FILE_CHANNEL, s.tpl, rec::Ask::Full, ins);
        });
    return 0;
}

int verb_internal(const std::vector<std::string>& args) {
    // args[0] is the text and args[1] the template; with exactly two words no variables are read
    // and only the status line prints.
    if (args.size() < 2) bad("internal needs a text and a template");
    const rec::Template tpl(args[1]);
    read_and_print(std::vector<std::string>(args.begin() + 2, args.end()), [&](std::span<const rec::In> ins) {
        return rec::read_internal(args[0], tpl, rec::Ask::Full, ins);
    });
    return 0;
}

const bool registered =
    register_verb("write", verb_write,
                  "write TEMPLATE [VALUE ...] [';' TEMPLATE [VALUE ...] ...]\n"
                  "      writes each statement to one file; stdout receives the file's bytes") &&
    register_verb("console", verb_console,
                  "console TEMPLATE [VALUE ...] [';' TEMPLATE [VALUE ...] ...]\n"
                  "      writes the statements on VEXLORN's console; stdout receives its bytes") &&
    register_verb("read", verb_read,
                  "read TEMPLATE KIND ... [';' TEMPLATE KIND ...]\n"
                  "      reads standard input as a file; each statement reads fresh variables\n"
                  "      (numbers 0, texts blank) and prints \"status N\", then one line each") &&
    register_verb("internal", verb_internal,
                  "internal TEXT TEMPLATE KIND ...\n"
                  "      reads TEXT as an internal record; prints as read does");

}  // namespace

// ---- shared helpers -------------------------------------------------------------------

bool register_verb(std::string_view name, VerbFn fn, std::string_view usage) {
    // Returns true so that calls can be chained with && in each file's `registered` constant,
    // which runs them during static initialization.
    registry().push_back(Verb{std::string(name), fn, std::string(usage)});
    return true;
}

// Starts with one group and opens a new one at each ';', so "a ; ; b" gives {a}, {}, {b} and a
// trailing ';' leaves an empty last group.
std::vector<std::vector<std::string>> statements(const std::vector<std::string>& args) {
    std::vector<std::vector<std::string>> out(1);
    for (const std::string& a : args) {
        if (a == ";") out.emplace_back();
        else out.back().push_back(a);
    }
    // No words gives no statements rather than one empty statement, so callers can refuse an empty
    // command.
    if (args.empty()) out.clear();
    return out;
}

void Values::add(std::string_view value) {
    // Splits at the first colon only, so "a:x:y" is the text "x:y" and "a:" is an empty text.
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) bad("bad value " + std::string(value));
    const std::string_view kind = value.substr(0, colon);
    const std::string_view text = value.substr(colon + 1);
    if (kind == "i") {
        outs.emplace_back(parse_integer<std::int32_t>(text, value));
    } else if (kind == "i2") {
        outs.emplace_back(parse_integer<std::int16_t>(text, value));
    } else if (kind == "i1") {
        outs.emplace_back(parse_integer<std::int8_t>(text, value));
    } else if (kind == "r") {
        outs.emplace_back(parse_real(text, value));
    } else if (kind == "l") {
        if (text != "T" && text != "F") bad("bad value " + std::string(value));
        outs.push_back(rec::Out::logical(text == "T"));
    } else if (kind == "a") {
        // The text is stored in `texts` first, and the Out refers to that stored copy, not to the
        // argument.
        texts.emplace_back(text);
        outs.emplace_back(std::string_view(texts.back()));
    } else {
        bad("bad value " + std::string(value));
    }
}

Var::Var(std::string_view kind_text) : kind(kind_text) {
    if (kind == "i" || kind == "i2" || kind == "i1" || kind == "r" || kind == "l") return;
    if (kind.size() >= 2 && kind[0] == 'a') {
        // The count is parsed as a 32-bit integer and stored unsigned, so "a-5" becomes a huge n
        // and fails the range check, as does "a0"; a lone "a" fails the size test.
        const std::size_t n = parse_integer<std::int32_t>(std::string_view(kind).substr(1), kind_text);
        if (n >= 1 && n <= 100000) {
            text.assign(n, ' ');
            return;
        }
    }
    bad("bad kind " + std::string(kind_text));
}

// The returned In refers to this Var's own member, so the Var must outlive the read that fills it.
rec::In Var::in() {
    if (kind == "i") return rec::In(i32);
    if (kind == "i2") return rec::In(i16);
    if (kind == "i1") return rec::In(i8);
    if (kind == "r") return rec::In(r);
    if (kind == "l") return rec::In::logical(i32);
    return rec::In(rec::Text(text.data(), text.size()));
}

std::string Var::show() const {
    if (kind == "i") return std::to_string(i32);
    if (kind == "i2") return std::to_string(i16);
    if (kind == "i1") return std::to_string(i8);
    // Only the lowest bit of the stored integer decides T or F.
    if (kind == "l") return (i32 & 1) != 0 ? "T" : "F";
    if (kind == "r") {
        char buf[64];
        // Prints the exact bit pattern and nine significant digits, which is enough to tell any
        // two floats apart.
        std::snprintf(buf, sizeof buf, "0x%08X %.9g", std::bit_cast<std::uint32_t>(r), static_cast<double>(r));
        return buf;
    }
    return "|" + text + "|";
}

std::string temp_file() {
    const char* dir = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkstemp replaces the six X's and creates the
    // file.
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/record-probe-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) temp_failure();
    ::close(fd);
    // Only the name is returned, with its descriptor closed; the caller must unlink the file.
    return name;
}

std::string stdin_to_file() {
    std::string name = temp_file();
    const int fd = ::open(name.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0 || !copy_fd(0, fd)) temp_failure();
    ::close(fd);
    return name;
}

void print_result(int status, const std::deque<Var>& vars) {
    // The whole result is built first and written with one fwrite.
    std::string out = "status " + std::to_string(status) + "\n";
    for (const Var& v : vars) out += v.show() + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
}

}  // namespace probe

int main(int argc, char** argv) {
    using namespace probe;
    if (argc >= 2) {
        // Without a break, if two verbs share a name the last registered one is chosen.
        for (const Verb& v : registry())
            if (v.name == argv[1]) g_verb = &v;
    }
    // A missing or unknown verb prints usage and exits with status 2 before rec::run is entered.
    if (g_verb == nullptr) {
        print_usage();
        return 2;
    }
    g_argc = argc;
    g_argv = argv;
    // The verb's arguments exclude the program name and the verb word.
    g_args.assign(argv + 2, argv + argc);
    // The chosen verb runs as body inside rec::run with default conventions; stdout is flushed
    // before its status is returned.
    const int code = rec::run(rec::Conventions{}, argc, argv, body);
    std::fflush(stdout);
    return code;
}
