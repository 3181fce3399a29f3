// The shared routine library: text helpers, travel measures, the input-file
// openers under the current file name, and the date-time stamp.
#include "common/routines.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "common/conventions.hpp"
#include "common/derr.hpp"
#include "record/channel.hpp"
#include "record/chars.hpp"
#include "record/io.hpp"
#include "record/template.hpp"

namespace common {

namespace {

// The reading echo: the program's prefix, then CURFILE in its whole width.
const rec::Template T_ECHO{"A, A"};
const rec::Template T_ECHO_LOG{"/, A, A"};

const rec::Template T_VHT_TFLAG{"\"Incorrect TFLAG in VHT Function! Abnormal Stop.\""};
const rec::Template T_VHD_TFLAG{"\"Incorrect TFLAG in VHD Function! Abnormal Stop.\""};
const rec::Template T_SPEED_TFLAG{"\"Incorrect TFLAG in SPEED Function! Abnormal Stop.\""};
const rec::Template T_SPEED_ZERO{"\"Warning! Time=0 => Speed=0.\""};
const rec::Template T_DTIME_ZERO{"\"Warning! Speed=0 => Time=0.\""};

// month, day, year, hours, minutes, seconds with milliseconds
const rec::Template T_STAMP{"A2, \"-\", A2, \"-\", A4, TR5, A2, \":\", A2, \":\", A6, TR1"};
constexpr std::size_t STAMP_LEN = 27;

std::optional<ClockReading> fixed_clock;

// A time in minutes (TFLAG 1) becomes hours in the caller's variable; a time
// in hours (TFLAG 0) stays; any other flag stops the run.
void to_hours(float& time, std::int16_t tflag, const rec::Template& bad_flag) {
    if (tflag == 1) {
        time = float(double(time) / 60.0);
    } else if (tflag != 0) {
        rec::write(rec::CONSOLE, bad_flag);
        rec::stop(17);
    }
}

// A quotient whose zero divisor gives a warning line and 0.
float quotient(float a, float b, const rec::Template& warning) {
    if (b == 0.0f) {
        rec::write(rec::CONSOLE, warning);
        return 0.0f;
    }
    return float(double(a) / double(b));
}

// Steps 1 and 2 of the openers: CURFILE takes the name without its leading
// and trailing blanks, cut to its width.
void take_name(std::string_view name) {
    rec::Text cur = lib().CURFILE();
    CLEARSTR(cur);
    const auto first = name.find_first_not_of(' ');
    name = first == std::string_view::npos ? std::string_view{} : rec::trim_right(name.substr(first));
    rec::set_text(cur, name);
}

// Open under CURFILE, asking for the full status; a failure goes to DERR.
void open_current(int channel, rec::Form form) {
    Library& l = lib();
    l.ioerr = rec::open(channel, rec::trim_right(std::string_view(l.curfile, CURFILE_LEN)),
                        rec::Way::Existing, form, rec::Ask::Full);
    if (l.ioerr > 0) DERR(l.ioerr, l.CURFILE());
}

// The lowest n decimal digits of v, with leading zeros.
void put_digits(char* out, int v, int n) {
    for (int k = n - 1; k >= 0; --k, v /= 10) out[k] = char('0' + v % 10);
}

ClockReading read_clock() {
    if (fixed_clock) return *fixed_clock;
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&secs, &tm);
    return ClockReading{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                        int(ms)};
}

}  // namespace

Library::Library() { std::fill(std::begin(curfile), std::end(curfile), ' '); }

Library& lib() {
    static Library l;
    return l;
}

void reset_library() { lib() = Library(); }

namespace {
Conventions& current() {
    static Conventions c;
    return c;
}
}  // namespace

const Conventions& conventions() { return current(); }

void start(const Conventions& c, int argc, const char* const* argv) {
    current() = c;
    rec::start(c.record, argc, argv);
}

int run(const Conventions& c, int argc, const char* const* argv, int (*body)()) {
    current() = c;
    return rec::run(c.record, argc, argv, body);
}

// ---- texts ------------------------------------------------------------------

void UPCASE(rec::Text t) {
    for (char& c : t) c = rec::upper(c);
}

void DOWNCASE(rec::Text t) {
    for (char& c : t) c = rec::lower(c);
}

void CLEARSTR(rec::Text t) { std::fill(t.begin(), t.end(), ' '); }

// The input goes HO - HT columns from the left.  An input longer than the
// output keeps its middle: the same placement, cut at both ends.
void CENTERSTR(rec::Text out, std::string_view in) {
    const auto shift = std::ptrdiff_t(out.size() / 2) - std::ptrdiff_t(in.size() / 2);
    for (std::size_t j = 0; j < out.size(); ++j) {
        const std::ptrdiff_t k = std::ptrdiff_t(j) - shift;
        out[j] = k >= 0 && k < std::ptrdiff_t(in.size()) ? in[std::size_t(k)] : ' ';
    }
}

// ---- travel measures ----------------------------------------------------------

float VMT(float distance, std::int32_t volume) { return float(double(volume) * double(distance)); }

float VHT(std::int32_t volume, float& time, std::int16_t tflag) {
    to_hours(time, tflag, T_VHT_TFLAG);
    return float(double(volume) * double(time));
}

float VHD(std::int32_t volume, float vehicle_hours, float& base_time, std::int16_t tflag) {
    to_hours(base_time, tflag, T_VHD_TFLAG);
    const float base_hours = float(double(volume) * double(base_time));
    const float delay = float(double(vehicle_hours) - double(base_hours));
    return delay < 0.0f ? 0.0f : delay;
}

float SPEED(float distance, float& time, std::int16_t tflag) {
    to_hours(time, tflag, T_SPEED_TFLAG);
    return quotient(distance, time, T_SPEED_ZERO);
}

float DTIME(float distance, float speed) { return quotient(distance, speed, T_DTIME_ZERO); }

// ---- openers --------------------------------------------------------------------

void OPENFILE(std::string_view name) {
    take_name(name);
    open_current(FILE_CHANNEL, rec::Form::Text);
    Library& l = lib();
    const std::string_view cur(l.curfile, CURFILE_LEN);
    const std::string_view prefix = conventions().echo_prefix;
    rec::write(rec::CONSOLE, T_ECHO, {prefix, cur});
    rec::write(LOG_CHANNEL, T_ECHO_LOG, {prefix, cur});
}

void OPENDBFFILE(std::string_view name, std::int32_t channel, std::int32_t /*log_channel*/) {
    take_name(name);
    open_current(channel, rec::Form::Stream);
}

// ---- date-time stamp ---------------------------------------------------------------

void set_clock_for_test(std::optional<ClockReading> fixed) { fixed_clock = fixed; }

void DATE_TIME(rec::Text stamp) {
    CLEARSTR(stamp);
    const ClockReading c = read_clock();
    // The clock's date CCYYMMDD and time hhmmss.sss, handed out in pieces.
    char date[8];
    char time[10];
    put_digits(date, c.year, 4);
    put_digits(date + 4, c.month, 2);
    put_digits(date + 6, c.day, 2);
    put_digits(time, c.hour, 2);
    put_digits(time + 2, c.minute, 2);
    put_digits(time + 4, c.second, 2);
    time[6] = '.';
    put_digits(time + 7, c.millisecond, 3);
    const std::string_view d(date, 8);
    const std::string_view t(time, 10);
    // The stamp itself is 27 characters; a shorter variable takes its left part.
    char line[STAMP_LEN];
    rec::write_internal(rec::Text(line, STAMP_LEN), T_STAMP,
                        {d.substr(4, 2), d.substr(6, 2), d.substr(0, 4), t.substr(0, 2), t.substr(2, 2), t.substr(4, 6)});
    rec::set_text(stamp, std::string_view(line, STAMP_LEN));
}

}  // namespace common
