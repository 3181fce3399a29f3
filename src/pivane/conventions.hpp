// PIVANE's conventions: the plain ones in the record layer, the fatal-error
// reporter's short message table, and " Reading: " before a file's name.
#pragma once

#include "common/conventions.hpp"

namespace pivane {

inline constexpr common::Conventions CONVENTIONS{
    .record = {},
    .derr_table = common::DerrTable::Short,
    .echo_prefix = " Reading: ",
};

}  // namespace pivane
