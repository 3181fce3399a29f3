// What a program that uses the shared routines hands over when its run
// starts: its record conventions and the routines' own.
#pragma once

#include <string_view>

#include "common/derr.hpp"
#include "record/channel.hpp"

namespace common {

struct Conventions {
    rec::Conventions record;
    // The fatal-error reporter's message table.
    DerrTable derr_table = DerrTable::Full;
    // What the reading echo writes before the current file name.
    std::string_view echo_prefix = " Reading: ";
};

// The conventions of the run (a default-constructed set until a run starts).
const Conventions& conventions();

// rec::start and rec::run with the record conventions, after the routines
// have taken their own.
void start(const Conventions& c, int argc, const char* const* argv);
int run(const Conventions& c, int argc, const char* const* argv, int (*body)());

}  // namespace common
