// record-probe: the command-line face of the record layer, so that tables of
// cases can drive it from a text file.  Each verb lives in its own file and
// registers itself here.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "record/channel.hpp"
#include "record/values.hpp"

namespace probe {

// A verb gets the arguments after its name; it returns the exit code.
using VerbFn = int (*)(const std::vector<std::string>& args);
bool register_verb(std::string_view name, VerbFn fn, std::string_view usage);

// Splits arguments into statements at the argument ";".
std::vector<std::vector<std::string>> statements(const std::vector<std::string>& args);

// VALUE forms: i:N, i2:N, i1:N, r:DECIMAL or r:0xHHHHHHHH, l:T or l:F, a:TEXT.
// The store keeps the texts and numbers the values refer to.
struct Values {
    std::deque<std::string> texts;
    std::vector<rec::Out> outs;
    void add(std::string_view value);   // exits with a usage message on a bad form
};

// KIND forms: i, i2, i1, r, l, aN.  A fresh variable: numbers 0, texts blank.
struct Var {
    std::string kind;
    std::int32_t i32 = 0;
    std::int16_t i16 = 0;
    std::int8_t i8 = 0;
    float r = 0.0f;
    std::string text;   // declared length N
    explicit Var(std::string_view kind_text);  // exits with a usage message on a bad form
    rec::In in();
    // Printed form: integers in decimal; reals as 0xHHHHHHHH and %.9g;
    // logicals T or F; texts between vertical bars.
    std::string show() const;
};

// Prints "status N" and then one line per variable.
void print_result(int status, const std::deque<Var>& vars);

// A new, empty temporary file (in $TMPDIR, else /tmp); returns its path.
// Exits with status 2 when none can be made.
std::string temp_file();
// Copies standard input into a new temporary file; returns its path.
std::string stdin_to_file();

}  // namespace probe
