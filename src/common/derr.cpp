// The fatal-error reporter: one fixed message for a code on the console and
// in the error log fort.25, then the numeric stop 17.
#include "common/derr.hpp"
#include "common/conventions.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "record/channel.hpp"
#include "record/claims.hpp"
#include "record/io.hpp"
#include "record/platform.hpp"
#include "record/template.hpp"

namespace common {

namespace {

constexpr int ERROR_LOG = 25;  // never opened: written as fort.25
constexpr std::string_view NO_NAME = "Filename not specified!";

// What a message is given besides its literals.
enum class Fill : std::uint8_t {
    Nothing,    // no value
    Name,       // the name item N
    WholeName,  // the file name in its whole declared width
    Generic     // the code and the description of the last failure
};

const rec::Template T_NOT_FOUND{"\"File: \", A, \" does not exist. Abnormal Stop!\""};
const rec::Template T_OPEN{"\"Problem opening file: \", A, \". Abnormal Stop!\""};
const rec::Template T_ARGS{"\"Incorrect number of command-line arguments. Abnormal Stop!\""};
const rec::Template T_MATRIX_READ{"\"Error reading Tranplan matrix file. Abnormal Stop!\""};
const rec::Template T_NOT_MATRIX{"\"Not a Tranplan matrix file. Abnormal Stop!\""};
const rec::Template T_TABLE{"\"Selected table exceeds # of tables in \", A, \". Abnormal Stop!\""};
const rec::Template T_NO_REPORT{"\"No ReportFile specified! Abnormal Stop!\""};
const rec::Template T_NOT_DBASE{"\"This file is not a Dbase III file!\", A, \". Abnormal Stop!\""};
const rec::Template T_HEADER{"\"Header on this file is correct!\", A, \". Abnormal Stop!\""};
const rec::Template T_PROGRAM{"A, /, \"Abnormal Stop!\""};
const rec::Template T_GENERIC{"\"Error \", I4, \": \", A, \".\", /, \"Abnormal Stop!\""};

struct Row {
    std::int32_t code;
    const rec::Template* message;
    Fill fill;
};

// The named codes in the order they are tested.
const Row ROWS[] = {
    {29, &T_NOT_FOUND, Fill::Name},          {30, &T_OPEN, Fill::Name},
    {100001, &T_ARGS, Fill::Nothing},        {100002, &T_MATRIX_READ, Fill::Nothing},
    {100003, &T_NOT_MATRIX, Fill::Nothing},  {100004, &T_TABLE, Fill::Name},
    {100005, &T_NO_REPORT, Fill::Nothing},   {100006, &T_NOT_DBASE, Fill::Name},
    {100007, &T_HEADER, Fill::Name},
};
constexpr std::int32_t FULL_LAST = 100007;
constexpr std::int32_t SHORT_LAST = 100005;

Row find_row(std::int32_t code) {
    const std::int32_t last = conventions().derr_table == DerrTable::Full ? FULL_LAST : SHORT_LAST;
    if (code > last) return {code, &T_PROGRAM, Fill::WholeName};
    for (const Row& r : ROWS)
        if (r.code == code) return r;
    return {code, &T_GENERIC, Fill::Generic};
}

// A text without its trailing blanks, its leading blanks moved behind it.
std::string left_adjusted(std::string_view s) {
    s = rec::trim_right(s);
    const auto first = std::min(s.find_first_not_of(' '), s.size());
    std::string out(s.substr(first));
    out.append(first, ' ');
    return out;
}

// The description of the last failure of the run, as DERR's error text:
// the file and the place in it, as the diagnostic of an unhandled failure
// gives them, whole however long the path.
std::string error_text() { return left_adjusted(rec::describe(rec::last_failure())); }

// The message goes to the console, then to the error log.  A working
// directory that cannot take the error log (read-only, full, or a directory
// of that name), an error log that may only be read, or one that is a file
// the run reads or writes, under any name or link, leaves the message on the
// console alone: the run still ends with 17.  The error log is written beside
// itself and replaces the old one whole, so that runs stopping at once each
// leave one whole message; a symbolic link named fort.25 is replaced itself,
// never the file it leads to.
void write_both(const rec::Template& t, rec::Outs values) {
    rec::write(rec::CONSOLE, t, values);
    const std::string name = "fort." + std::to_string(ERROR_LOG);
    if (rec::of_the_run(name, true)) return;
    if (rec::open(ERROR_LOG, name, rec::Way::OpenOrCreate, rec::Form::Text, rec::Ask::Full, rec::Start::ReplaceName) != 0)
        return;
    const std::string path = rec::path_of(ERROR_LOG);
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) return;  // for reading only
    rec::write(ERROR_LOG, t, values);
    rec::close_quietly(ERROR_LOG);
}

}  // namespace

std::string refused_name(std::string_view name) {
    std::string n(name);
    struct stat sb;
    if (::stat(rec::platform::resolve_case(n).c_str(), &sb) == 0 && S_ISDIR(sb.st_mode)) return n + " (a directory)";
    const int fd = ::open("/", O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    else if (errno == EMFILE || errno == ENFILE)
        return n + " (no file descriptor left)";
    return n;
}

void DERR(std::int32_t& code, rec::Text name) {
    if (std::all_of(name.begin(), name.end(), [](char c) { return c == ' '; })) rec::set_text(name, NO_NAME);
    const Row row = find_row(code);
    switch (row.fill) {
        case Fill::Nothing:
            write_both(*row.message, {});
            break;
        case Fill::Name: {
            const std::string n = left_adjusted(std::string_view(name.data(), name.size()));
            write_both(*row.message, {n});
            break;
        }
        case Fill::WholeName:
            write_both(*row.message, {name});
            break;
        case Fill::Generic: {
            const std::string t = error_text();
            write_both(*row.message, {code, t});
            break;
        }
    }
    rec::stop(17);
}

}  // namespace common
