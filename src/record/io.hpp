// Statements: writing and reading lines through a template, on a channel or
// on a text held in memory (an internal record).
#pragma once

#include "channel.hpp"
#include "template.hpp"
#include "values.hpp"

namespace rec {

// Writes one or more lines (never asks for a status; a failure ends the run).
void write(int channel, const Template& t, Outs values = {});
// Reads into the variables; the status is returned when `ask` covers it.
int read(int channel, const Template& t, Ask ask, Ins vars);

// The same on a text variable: one line whose length is the text's length.
// Writing fills the rest with blanks; a longer line or a second line is
// failure 66.
void write_internal(Text dst, const Template& t, Outs values = {});
int read_internal(std::string_view src, const Template& t, Ask ask, Ins vars);

}  // namespace rec
