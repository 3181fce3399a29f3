// Editing of single items: pure functions from a value to its characters and
// from a field's characters to a value.  The walker calls them one item at a
// time; they allocate nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rec {

// ---- output: each writes exactly w characters at out -----------------------
// A number that does not fit is w asterisks.  edit_i and edit_f return the
// width the number needs: w when it fits, else the least width that holds
// it (w again for a real that is not a number or infinite, which no width
// holds).
int edit_i(std::int64_t v, int w, char* out);
// Rounded from the exact binary value, ties to even; no minus for a value
// that rounds to zero.
int edit_f(float v, int w, int d, char* out);
void edit_a(std::string_view v, int w, char* out);  // right-aligned or cut to the left w
char edit_l(std::int64_t v);                        // 'T' when the lowest bit is set

// ---- input ------------------------------------------------------------------
// Each takes the field's columns (already cut to the item's width, shorter at
// the end of a line) and returns 0 or failure 64.  A comma ends a numeric
// field: field_extent gives the columns the field really takes and whether a
// comma ended it (the next item then starts after the comma).
struct Extent { std::size_t width; bool comma; };
Extent field_extent(std::string_view field);
// `isize`: 1, 2 or 4 bytes; a value outside its range is failure 64.
int scan_i(std::string_view field, int isize, std::int64_t& v);
// `d`: implied decimals when the field has no point.
int scan_f(std::string_view field, int d, float& v);
int scan_l(std::string_view field, bool& v);

}  // namespace rec
