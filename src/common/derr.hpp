// The fatal-error reporter: one fixed message for a code on the console and
// in the error log fort.25, then the numeric stop 17.
#pragma once

#include <cstdint>

#include "record/values.hpp"

namespace common {

// PELIMARD knows every row of the message table; PIVANE's reporter stops at
// 100005, so that every code above it takes the name row.
enum class DerrTable : std::uint8_t { Full, Short };
void set_derr_table(DerrTable t);

// Does not return.  A blank name is replaced in the caller's variable by
// "Filename not specified!".
[[noreturn]] void DERR(std::int32_t& code, rec::Text name);

}  // namespace common
