// The fatal-error reporter: one fixed message for a code on the console and
// in the error log fort.25, then the numeric stop 17.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "record/values.hpp"

namespace common {

// The message table: every row, or the rows up to 100005 only, so that every
// code above it takes the name row.  A program's conventions choose it
// (common/conventions.hpp).
enum class DerrTable : std::uint8_t { Full, Short };

// The name item of a file that could not be opened, with why where the name
// alone does not tell it: "pivane.out (a directory)", "pivane.out (no file
// descriptor left)"; otherwise the name.
std::string refused_name(std::string_view name);

// Does not return.  A blank name is replaced in the caller's variable by
// "Filename not specified!".
[[noreturn]] void DERR(std::int32_t& code, rec::Text name);

}  // namespace common
