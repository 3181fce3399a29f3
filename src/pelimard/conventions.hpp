// PELIMARD's conventions: the plain ones in the record layer, the fatal-error
// reporter's full message table, and "  Reading: " before a file's name.
#pragma once

#include "common/conventions.hpp"

namespace pelimard {

inline constexpr common::Conventions CONVENTIONS{
    .record = {},
    .derr_table = common::DerrTable::Full,
    .echo_prefix = "  Reading: ",
};

}  // namespace pelimard
