// Free-format value lists: every line of the input, and the whole input as
// one text, read into the variable lists VEXLORN reads its key values into
// and into lists of every kind and size.
#include <array>
#include <cstdint>
#include <span>

#include "fuzz_support.hpp"
#include "vexlorn/conventions.hpp"
#include "record/group.hpp"

namespace {

struct Vars {
    std::int32_t i, j, l32;
    std::int16_t h;
    std::int8_t b, l8;
    float r;
    char name[20], t3[3];
    std::array<std::int32_t, 40> flags;
    std::array<float, 5> reals;
    char texts[4][6];
};

void read_lists(Vars& v, std::string_view text, rec::Ask ask) {
    rec::read_list(text, ask, {v.i});
    rec::read_list(text, ask, {v.r});
    rec::read_list(text, ask, {rec::Text(v.name)});
    rec::read_list(text, ask, {std::span<std::int32_t>(v.flags)});
    rec::read_list(text, ask, {v.i, v.r, rec::Text(v.t3), rec::In::logical(v.l32), v.h, v.b});
    rec::read_list(text, ask, {std::span<float>(v.reals), rec::In::logical(v.l8)});
    rec::read_list(text, ask, {rec::In::texts(&v.texts[0][0], 6, 4), v.j});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Vars v;
    v = Vars{};
    const std::string_view all = fuzz::text(data, size);
    fuzz::run({}, [&] {
        fuzz::for_each_line(all, [&](std::string_view line) { read_lists(v, line, rec::Ask::Full); });
        read_lists(v, all, rec::Ask::Full);
    });
    // VEXLORN's reads ask for nothing: a list that does not read ends the run.
    fuzz::run({.record = vexlorn::CONVENTIONS}, [&] { read_lists(v, all, rec::Ask::Nothing); });
    return 0;
}
