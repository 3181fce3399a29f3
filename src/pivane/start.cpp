// Run start: the command line, the run log and its banner, PIVANE's keys in
// the master key file, the parameter listing and the percent-walk table.
#include <cstring>
#include <memory>
#include <string>

#include "pivane.hpp"

#include "common/derr.hpp"
#include "common/routines.hpp"
#include "record/chars.hpp"

namespace pivane {

const rec::Template T_KEYREC{"A29, A120"};
const rec::Template T_PCW{"I5, 4I6"};
constexpr std::string_view PCW_FIELDS[] = {"zone", "PkProd", "PkAttr", "OpProd", "OpAttr"};

namespace {

const rec::Template T_USAGE{"\"Usage: PIVANE2\", /"};
const rec::Template T_BANNER{"/, A, /, A, /"};
const rec::Template T_WALKSPD{"F3.1"};
const rec::Template T_AVGWALK{"F5.3"};
const rec::Template T_ZONESA{"I4"};
const rec::Template T_MINPCW{"I2"};
const rec::Template T_LIST_CON{"/, \"Parameter listing:\""};
const rec::Template T_LIST_LOG{"/, /, \"Parameter listing:\""};
const rec::Template T_LIST_DESC{"\" Description:\", A"};
const rec::Template T_LIST_FILE{"\" File \", I2, \" = \", A120"};
const rec::Template T_LIST_SPD{"\" WalkSpeed = \", F3.1"};
const rec::Template T_LIST_AVG{"\" AvgWalkDistance = \", F5.3"};
const rec::Template T_LIST_ZON{"\" Zonesa = \", I4"};
const rec::Template T_LIST_MIN{"\" Min PCW = \", I3"};
const rec::Template T_ECHO_TITLE{"/, /, A"};
const rec::Template T_ECHO_HEAD{"A5, 4A10"};
const rec::Template T_ECHO_ROW{"I5, 4I10"};
const rec::Template T_TEXT{"A"};
const rec::Template T_LOG_TEXT{"/, A"};

constexpr std::string_view BANNER = "PIVANE - v1.10 - 2/26/2007              ";
constexpr std::string_view KEY_FILE = "Transit.Mas";
constexpr std::string_view KEYS[NKEYS] = {
    "FLEGINAM", "FLEGINMD", "FLEGOUTAM", "FLEGOUTMD", "FPCWALKIN", "FPCWALKOUT",
    "WALKSPD", "AVGWALK", "ZONESA", "MINPCW", "DESCRIPTION"};

// A value text without its leading and trailing blanks.
std::string_view left_adjusted(Run& r, int slot) {
    std::string_view v = trimmed(r.value[slot - 1], VALUE_LEN);
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    return v;
}

// A key and where its value stands, for messages: "WALKSPD in Transit.Mas,
// line 51," or, for a key the file does not give, "WALKSPD, absent from
// Transit.Mas,".
std::string key_place(const Run& r, int slot) {
    const std::string key(KEYS[slot - 1]);
    const std::int64_t line = r.key_line[slot - 1];
    if (line == 0) return key + ", absent from " + std::string(KEY_FILE) + ",";
    return key + at_line(KEY_FILE, line) + ",";
}

// Notes a line whose key field (upper-cased `k`, as written `as_written`)
// starts with one of the keys, followed by something other than a letter,
// digit or "_" (another key) and not by blanks alone (the key itself).
void note_misplaced(Run& r, std::string_view k, std::string_view as_written, std::int64_t line) {
    for (int slot = 1; slot <= int(NKEYS); ++slot) {
        const std::string_view key = KEYS[slot - 1];
        if (k.substr(0, key.size()) != key) continue;
        const char next = k[key.size()];
        if (rec::is_alnum(next) || next == '_') continue;
        const std::size_t c = k.find_first_not_of(' ', key.size());
        if (c == std::string_view::npos) continue;
        r.misplaced_line[slot - 1] = line;
        r.misplaced_column[slot - 1] = std::int32_t(c + 1);
        r.misplaced_char[slot - 1] = as_written[c];
    }
}

// A key the file does not give on a line of its own but on a line whose
// value is not where it is read stops the run, naming that line.
void check_misplaced(const Run& r, int slot) {
    const std::int64_t line = r.misplaced_line[slot - 1];
    if (r.key_line[slot - 1] != 0 || line == 0) return;
    const char c = r.misplaced_char[slot - 1];
    std::string what = "a tab";
    if (c != '\t') what = std::string{'"', c, '"'};
    fail_text(ERR_PARAM, std::string(KEYS[slot - 1]) + at_line(KEY_FILE, line) + ", is not read: column " +
                             std::to_string(r.misplaced_column[slot - 1]) + " holds " + what +
                             ", where only blanks may stand between the key and its value in column 30.");
}

}  // namespace

std::string_view output_name(const Run& r, int slot) {
    return std::string_view(r.value[slot - 1], common::CURFILE_LEN);
}

std::string at_line(std::string_view file, std::int64_t line) {
    return " in " + std::string(file) + ", line " + std::to_string(line);
}

std::string_view trimmed(const char* text, std::size_t len) {
    return rec::trim_right(std::string_view(text, len));
}

void both(const rec::Template& t, rec::Outs values) {
    rec::write(rec::CONSOLE, t, values);
    rec::write(common::LOG_CHANNEL, t, values);
}

void progress(std::string_view text) {
    rec::write(rec::CONSOLE, T_TEXT, {text});
    rec::write(common::LOG_CHANNEL, T_LOG_TEXT, {text});
}

void fail(std::int32_t status) {
    common::lib().ioerr = status;
    common::DERR(common::lib().ioerr, common::lib().CURFILE());
}

void fail_text(std::int32_t code, std::string_view message) {
    common::lib().ioerr = code;
    std::string text(message);
    common::DERR(common::lib().ioerr, rec::Text(text.data(), text.size()));
}

int main_sequence() {
    check_command_line();
    claim_fixed_files();
    open_run_log();
    // The tables are too large for the stack; they live for the whole run.
    auto run = std::make_unique<Run>();
    Run& r = *run;
    write_banner(r);
    read_keys(r);
    check_names(r);
    claim_files(r);
    list_parameters(r);
    check_parameters(r);
    r.AvgWalkTime = float(double(r.AVGWALK) * 1.0 / double(r.WALKSPD) * 60.0);
    read_pcw(r);
    echo_pcw(r);
    for (r.period = 1; r.period <= 2; ++r.period) {
        read_legs(r);
        file_connectors(r);
        assign_categories(r);
        write_connectors(r);
    }
    write_pcw(r);
    close_run(r);
    return 0;
}

void check_command_line() {
    if (rec::arg_count() == 0) return;
    rec::write(rec::CONSOLE, T_USAGE);
    fail(ERR_ARGS);
}

void open_run_log() {
    int st = rec::open(common::LOG_CHANNEL, "pivane.out", rec::Way::OpenOrCreate, rec::Form::Text,
                       rec::Ask::Full);
    if (st > 0) {
        // No file has been named yet: the message names the run log, and why.
        rec::set_text(common::lib().CURFILE(), common::refused_name("pivane.out"));
        fail(st);
    }
}

void write_banner(Run& r) {
    common::DATE_TIME(rec::Text(r.stamp, STAMP_LEN));
    both(T_BANNER, {BANNER, rec::Text(r.stamp, STAMP_LEN)});
}

void read_keys(Run& r) {
    for (int slot = 1; slot <= int(NKEYS); ++slot) common::CLEARSTR(r.val(slot));
    common::OPENFILE(KEY_FILE);
    char key[KEY_LEN];
    char value[VALUE_LEN];
    for (;;) {
        int st = rec::read(common::FILE_CHANNEL, T_KEYREC, rec::Ask::Full,
                           {rec::Text(key, KEY_LEN), rec::Text(value, VALUE_LEN)});
        if (st == rec::failure::end_of_file) break;
        if (st > 0) fail(st);
        const std::string as_written(key, KEY_LEN);
        common::UPCASE(rec::Text(key, KEY_LEN));
        const std::string_view k(key, KEY_LEN);
        const std::string_view v(value, VALUE_LEN);
        bool matched = false;
        for (int slot = 1; slot <= int(NKEYS); ++slot) {
            if (!rec::text_equal(k, KEYS[slot - 1])) continue;
            matched = true;
            const rec::Origin at(common::FILE_CHANNEL, KEYS[slot - 1]);
            r.key_line[slot - 1] = rec::lines_read(common::FILE_CHANNEL);
            switch (slot) {
            case WALKSPD_SLOT: rec::read_internal(v, T_WALKSPD, rec::Ask::Nothing, {r.WALKSPD}); break;
            case AVGWALK_SLOT: rec::read_internal(v, T_AVGWALK, rec::Ask::Nothing, {r.AVGWALK}); break;
            case ZONESA_SLOT: rec::read_internal(v, T_ZONESA, rec::Ask::Nothing, {r.ZONESA}); break;
            case MINPCW_SLOT: rec::read_internal(v, T_MINPCW, rec::Ask::Nothing, {r.MINPCW}); break;
            default: std::memcpy(r.value[slot - 1], value, VALUE_LEN); break;
            }
        }
        if (!matched) note_misplaced(r, k, as_written, rec::lines_read(common::FILE_CHANNEL));
    }
    rec::close(common::FILE_CHANNEL);
    rec::set_text(rec::Text(r.DESCRIPTION, VALUE_LEN), left_adjusted(r, DESCRIPTION_SLOT));
}

// A file name longer than the run keeps would open another file: an input's
// name is kept left-adjusted, an output's as its value starts, each to the
// width of CURFILE.
void check_names(Run& r) {
    for (int slot = FLEGINAM; slot <= FPCWALKOUT; ++slot) {
        const bool output = slot == FLEGOUTAM || slot == FLEGOUTMD || slot == FPCWALKOUT;
        const std::string_view given = output ? std::string_view(r.value[slot - 1], VALUE_LEN) : left_adjusted(r, slot);
        const std::string cut = rec::name_cut(given, common::CURFILE_LEN);
        if (!cut.empty()) fail_text(ERR_PARAM, key_place(r, slot) + " " + cut + ".");
    }
}

namespace {
void refuse_file(std::string_view message) { fail_text(ERR_FILES, message); }
}  // namespace

// The files of fixed name, before the run log is opened: a run log that
// another run is writing is not touched.
void claim_fixed_files() {
    const rec::FileUse uses[] = {
        {std::string(KEY_FILE), false, "master key file", "", 0, ""},
        {"pivane.out", true, "run log", "", 0, ""},
    };
    rec::claim_files(uses, &refuse_file);
}

// No output may be an input or another output, nor one that another run is
// writing; the percent-walk output may be its input, which is read whole
// first.  The names as each file is opened: an input's left-adjusted, an
// output's as its value starts.
void claim_files(Run& r) {
    const auto where = [&](int slot) {
        return r.key_line[slot - 1] == 0 ? std::string()
                                         : std::string(KEY_FILE) + ", line " + std::to_string(r.key_line[slot - 1]);
    };
    const auto input = [&](int slot) {
        return rec::FileUse{std::string(left_adjusted(r, slot).substr(0, common::CURFILE_LEN)), false,
                            std::string(KEYS[slot - 1]), where(slot), 0, ""};
    };
    const auto output = [&](int slot, std::string_view may_be = {}) {
        return rec::FileUse{std::string(output_name(r, slot)), true, std::string(KEYS[slot - 1]), where(slot), 0,
                            std::string(may_be)};
    };
    const rec::FileUse uses[] = {
        input(FLEGINAM),
        input(FLEGINMD),
        input(FPCWALKIN),
        output(FLEGOUTAM),
        output(FLEGOUTMD),
        output(FPCWALKOUT, KEYS[FPCWALKIN - 1]),
    };
    rec::claim_files(uses, &refuse_file);
}

void list_parameters(Run& r) {
    rec::write(rec::CONSOLE, T_LIST_CON);
    rec::write(common::LOG_CHANNEL, T_LIST_LOG);
    both(T_LIST_DESC, {rec::Text(r.DESCRIPTION, VALUE_LEN)});
    for (std::int32_t slot = FLEGINAM; slot <= FPCWALKOUT; ++slot)
        both(T_LIST_FILE, {slot, std::string_view(r.value[slot - 1], 120)});
    both(T_LIST_SPD, {r.WALKSPD});
    both(T_LIST_AVG, {r.AVGWALK});
    both(T_LIST_ZON, {r.ZONESA});
    both(T_LIST_MIN, {r.MINPCW});
}

// Without a walk speed, an average walk distance and a zone count the run
// cannot produce anything sound, and without its file names it cannot open
// its files: stop before any period is treated.
void check_parameters(Run& r) {
    // A value that is not read because its line does not give it where it
    // is read: that line is named.
    auto unusable = [&](int slot, const std::string& what) {
        check_misplaced(r, slot);
        fail_text(ERR_PARAM, key_place(r, slot) + what);
    };
    if (!(r.WALKSPD > 0.0f)) unusable(WALKSPD_SLOT, " is not above 0: no walk time can be derived.");
    if (!(r.AVGWALK > 0.0f)) unusable(AVGWALK_SLOT, " is not above 0: every connector would vanish.");
    if (r.ZONESA < 1 || r.ZONESA > MAXZONE)
        unusable(ZONESA_SLOT,
                 " is " + std::to_string(r.ZONESA) + ", not between 1 and " + std::to_string(MAXZONE) + ".");
    for (int slot = FLEGINAM; slot <= FPCWALKOUT; ++slot) check_misplaced(r, slot);
}

void read_pcw(Run& r) {
    common::OPENFILE(std::string_view(r.value[FPCWALKIN - 1], VALUE_LEN));
    for (;;) {
        std::string_view line;
        int st = rec::read_line(common::FILE_CHANNEL, rec::Ask::Full, line);
        if (st == rec::failure::end_of_file) break;
        if (st > 0) fail(st);
        // An entirely blank line holds no record; a line with anything on it
        // is a record, whatever its columns hold.
        if (rec::trim_right(line).empty()) continue;
        std::int32_t z = 0;
        std::int32_t v[4] = {0, 0, 0, 0};
        {
            const rec::Origin at(common::FILE_CHANNEL, PCW_FIELDS);
            st = rec::read_internal(line, T_PCW, rec::Ask::Full, {z, v[0], v[1], v[2], v[3]});
        }
        if (st != 0) fail(st);
        if (z < 1 || z > MAXZONE)
            fail_text(ERR_LIMIT, "Zone " + std::to_string(z) +
                                     at_line(trimmed(common::lib().curfile, common::CURFILE_LEN),
                                             rec::lines_read(common::FILE_CHANNEL)) +
                                     ", is outside 1 to " + std::to_string(MAXZONE) + ".");
        r.PCW(z, 1, 1) = v[0];
        r.PCW(z, 2, 1) = v[1];
        r.PCW(z, 1, 2) = v[2];
        r.PCW(z, 2, 2) = v[3];
    }
    rec::close(common::FILE_CHANNEL);
}

void echo_pcw(Run& r) {
    const int log = common::LOG_CHANNEL;
    rec::write(log, T_ECHO_TITLE, {" Percent Walk Echo"});
    rec::write(log, T_ECHO_HEAD, {" Zone", "  PkProd", "  PkAttr", "  OpProd", "  OpAttr"});
    for (std::int32_t z = 1; z <= r.ZONESA; ++z)
        rec::write(log, T_ECHO_ROW, {z, r.PCW(z, 1, 1), r.PCW(z, 2, 1), r.PCW(z, 1, 2), r.PCW(z, 2, 2)});
}

}  // namespace pivane
