// Keyword groups, free-format value lists and free-format lines.
//
// A group is defined once per program as data: its name and its items, each a
// key with the variable (scalar or array) that receives its values.
//
//   rec::GroupDef line{"LINE", {{"MODE", rec::In(t.mode)},
//                               {"NODES", rec::In(std::span(t.nodes))}}};
//   int st = rec::read_group(18, line, rec::Ask::EndOnly);
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "channel.hpp"
#include "values.hpp"

namespace rec {

struct GroupItem {
    std::string_view key;  // upper case; compared without regard to case
    In var;
    // Where given, if asked: element k receives the number of the line on
    // which the key that gave its value stands, or, with `value_lines`, the
    // value itself (the input's, for a rewritten file).
    std::span<std::int64_t> lines = {};
    // Where given, if asked, for a text: element k receives the text given
    // for it whole, also where its variable keeps fewer characters.
    std::span<std::string> whole = {};
    bool value_lines = false;
};

struct GroupDef {
    std::string_view name;  // upper case
    std::vector<GroupItem> items;
};

// How a group read ended, for a program that asks: the end character, the
// line it stands on (the input's, for a rewritten file) and, for "&" or "$",
// the name written right after it, upper-cased: a group that lacks its "/"
// is ended by the start of the next group.  Also where the group began.
struct GroupEnd {
    char mark = 0;  // "/", "&" or "$"; 0 when the read met no end
    std::int64_t line = 0;
    std::string next;
    std::int64_t start = 0;  // the line the group's name stands on (the input's, for a rewritten file)
};

// Reads the next group of this name from the channel.  Status: 0, -1, 17, 18,
// 19 or 64, returned as `ask` allows.  `end`, when given, receives how the
// group ended.
int read_group(int channel, const GroupDef& g, Ask ask, GroupEnd* end = nullptr);

// Reads a free-format value list from a text (one line).  Status: 0, -1, 59
// or 64, returned as `ask` allows.
int read_list(std::string_view text, Ask ask, std::span<const In> vars);
inline int read_list(std::string_view text, Ask ask, Ins vars) {
    return read_list(text, ask, std::span<const In>(vars.begin(), vars.size()));
}

// Writes one free-format statement: one or more lines of at most 79 columns.
void write_list(int channel, std::span<const Out> values);
inline void write_list(int channel, Outs values) {
    write_list(channel, std::span<const Out>(values.begin(), values.size()));
}

}  // namespace rec
