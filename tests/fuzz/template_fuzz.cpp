// Reading a line template's fields: every line of the input through the
// templates of the programs' text inputs, as an internal record and from a
// channel, with the numbers read written back through the same items.
#include <array>
#include <cstdint>
#include <span>

#include "fuzz_support.hpp"
#include "pivane/pivane.hpp"
#include "quadrix/quadrix.hpp"
#include "record/io.hpp"
#include "vexlorn/vexlorn.hpp"

namespace {

using pivane::T_KEYREC;
using pivane::T_PCW;
using quadrix::T_LINE_FIELDS;
using quadrix::T_NODE_FIELDS;
using vexlorn::T_NODE;

const rec::Template T_WIDE{"I255, F255.0"};
const rec::Template T_NO_WIDTH{"I, F, I, L1, A"};
const rec::Template T_GROUPED{"I2, 2(F5.1, TR1), L1, (I3)"};
const rec::Template T_SMALL_INTS{"I4, I6, I"};
const rec::Template T_TWO_LINES{"A5, /, I3, F4.1"};
const rec::Template T_REVERSION{"(10I6)"};
const rec::Template T_WIDE_OUT{"I12, F40.3"};
const rec::Template T_NARROW_OUT{"F12.0, F8.5"};

struct Vars {
    std::int32_t i[8];
    std::int16_t h;
    std::int8_t b;
    float f[6];
    std::int32_t l;
    char name[14], a11[11], b11[11], a8[8], key[29], value[120], txt[3];
    std::array<std::int32_t, 25> many;
};

// Reads with each template; where the fields were read, writes them back.
void read_all(Vars& v, auto&& read) {
    char out[512];
    const rec::Text dst(out);
    if (read(T_NODE, rec::Ins{v.i[0], v.f[0], v.f[1]}) == 0)
        rec::write_internal(dst, T_NODE, {v.i[0], v.f[0], v.f[1]});
    if (read(T_LINE_FIELDS, rec::Ins{rec::Text(v.name), v.i[1], v.i[2], v.i[3], v.f[2], v.f[3], rec::Text(v.a11),
                                  rec::Text(v.b11), rec::Text(v.a8)}) == 0)
        rec::write_internal(dst, T_LINE_FIELDS,
                            {rec::Text(v.name), v.i[1], v.i[2], v.i[3], v.f[2], v.f[3], rec::Text(v.a11),
                             rec::Text(v.b11), rec::Text(v.a8)});
    if (read(T_PCW, rec::Ins{v.i[0], v.i[1], v.i[2], v.i[3], v.i[4]}) == 0)
        rec::write_internal(dst, T_PCW, {v.i[0], v.i[1], v.i[2], v.i[3], v.i[4]});
    read(T_KEYREC, rec::Ins{rec::Text(v.key), rec::Text(v.value)});
    if (read(T_WIDE, rec::Ins{v.i[5], v.f[4]}) == 0) {
        rec::write_internal(dst, T_WIDE_OUT, {v.i[5], v.f[4]});
        rec::write_internal(dst, T_NARROW_OUT, {v.f[4], v.f[4]});
    }
    read(T_NO_WIDTH, rec::Ins{v.i[6], v.f[5], v.h, rec::In::logical(v.l), rec::Text(v.txt)});
    if (read(T_NODE_FIELDS, rec::Ins{v.i[7], v.f[0], v.f[1], v.f[2]}) == 0)
        rec::write_internal(dst, T_NODE_FIELDS, {v.i[7], v.f[0], v.f[1], v.f[2]});
    read(T_GROUPED, rec::Ins{v.b, v.f[0], v.f[1], rec::In::logical(v.l), v.i[0], v.i[1], v.i[2]});
    read(T_SMALL_INTS, rec::Ins{v.b, v.h, v.b});
    read(T_TWO_LINES, rec::Ins{rec::Text(v.txt), v.i[0], v.f[0]});
    read(T_REVERSION, rec::Ins{std::span<std::int32_t>(v.many)});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Vars v;
    v = Vars{};
    const std::string_view all = fuzz::text(data, size);

    // Each line as an internal record.
    fuzz::run({}, [&] {
        fuzz::for_each_line(all, [&](std::string_view line) {
            read_all(v, [&](const rec::Template& t, rec::Ins vars) {
                return rec::read_internal(line, t, rec::Ask::Full, vars);
            });
        });
    });

    // The whole input as a text file on a channel, statement after statement;
    // then again from its start with reads that ask for nothing, which end the
    // run at a field that does not convert or at the end of the file.
    const std::string name = fuzz::input_file(data, size);
    fuzz::run({}, [&] {
        rec::open(11, name, rec::Way::Existing);
        for (int rounds = 0; rounds < 64; ++rounds) {
            bool ended = false;
            read_all(v, [&](const rec::Template& t, rec::Ins vars) {
                const int st = rec::read(11, t, rec::Ask::Full, vars);
                if (st == rec::failure::end_of_file) ended = true;
                return st;
            });
            if (ended) break;
        }
        rec::rewind(11);
        for (;;) rec::read(11, T_NODE, rec::Ask::Nothing, {v.i[0], v.f[0], v.f[1]});
    });
    return 0;
}
