// The shared routine library: text helpers, travel measures, the input-file
// openers under the current file name, and the date-time stamp.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "record/values.hpp"

namespace common {

// Run-wide values of the library.
constexpr int FILE_CHANNEL = 11;  // OPENFILE's channel
constexpr int LOG_CHANNEL = 99;   // the caller's run log
constexpr std::size_t CURFILE_LEN = 100;

struct Library {
    char curfile[CURFILE_LEN];        // blank-padded
    std::int32_t ioerr = 0;
    Library();
    rec::Text CURFILE() { return rec::Text(curfile, CURFILE_LEN); }
};
Library& lib();     // the library's run-wide values
void reset_library();

void UPCASE(rec::Text t);
void DOWNCASE(rec::Text t);
void CLEARSTR(rec::Text t);
void CENTERSTR(rec::Text out, std::string_view in);

float VMT(float distance, std::int32_t volume);
float VHT(std::int32_t volume, float& time, std::int16_t tflag);
float VHD(std::int32_t volume, float vehicle_hours, float& base_time, std::int16_t tflag);
float SPEED(float distance, float& time, std::int16_t tflag);
float DTIME(float distance, float speed);

void OPENFILE(std::string_view name);
void OPENDBFFILE(std::string_view name, std::int32_t channel, std::int32_t log_channel);

// Fills the stamp with the local date and time, "MM-DD-YYYY     HH:MM:SS.mmm".
// A stamp shorter than 27 characters takes the leftmost part of it.
void DATE_TIME(rec::Text stamp);

// The local date and time as DATE_TIME reads them.
struct ClockReading {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
// Fixes the clock that DATE_TIME reads; std::nullopt returns to the system
// clock.  For tests.
void set_clock_for_test(std::optional<ClockReading> fixed);

}  // namespace common
