// Statements: writing and reading lines through a template, on a channel or
// on a text held in memory (an internal record).
#pragma once

#include <span>

#include "channel.hpp"
#include "template.hpp"
#include "values.hpp"

namespace rec {

// Writes one or more lines (never asks for a status; a failure ends the run).
void write(int channel, const Template& t, std::span<const Out> values);
// Reads into the variables; the status is returned when `ask` covers it.
int read(int channel, const Template& t, Ask ask, std::span<const In> vars);

// The same on a text variable: one line whose length is the text's length.
// Writing fills the rest with blanks; a longer line or a second line is
// failure 66.
void write_internal(Text dst, const Template& t, std::span<const Out> values);
int read_internal(std::string_view src, const Template& t, Ask ask, std::span<const In> vars);

// The same with the values or variables listed in place.
inline void write(int channel, const Template& t, Outs values = {}) {
    write(channel, t, std::span<const Out>(values.begin(), values.size()));
}
inline int read(int channel, const Template& t, Ask ask, Ins vars) {
    return read(channel, t, ask, std::span<const In>(vars.begin(), vars.size()));
}
inline void write_internal(Text dst, const Template& t, Outs values = {}) {
    write_internal(dst, t, std::span<const Out>(values.begin(), values.size()));
}
inline int read_internal(std::string_view src, const Template& t, Ask ask, Ins vars) {
    return read_internal(src, t, ask, std::span<const In>(vars.begin(), vars.size()));
}

}  // namespace rec
