// Keyword groups: the input as a text file read group after group with the
// definitions the programs use (VEXLORN's LINE, PIVANE's NT, QUADRIX's FILES
// and PARMS) and one with every kind and size of variable.
#include <array>
#include <cstdint>
#include <span>

#include "fuzz_support.hpp"
#include "pivane/pivane.hpp"
#include "quadrix/quadrix.hpp"
#include "record/group.hpp"
#include "vexlorn/vexlorn.hpp"

namespace {

struct Kinds {
    std::int8_t B;
    std::int16_t H;
    std::array<std::int16_t, 4> HS;
    std::int8_t L8;
    std::int32_t L32;
    std::array<float, 2> R;
    char T1[1];
    char TS[3][4];
};

struct Vars {
    vexlorn::LineGroup line;
    pivane::NtGroup nt;
    quadrix::Settings settings;
    Kinds kinds;
};

constexpr int CHANNEL = 11;

// Reads groups from the start of the file until the status is not 0; every
// read takes at least one character, so the loop ends.
void read_groups(const rec::GroupDef& g) {
    rec::rewind(CHANNEL);
    while (rec::read_group(CHANNEL, g, rec::Ask::Full) == 0) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Vars v;
    v = Vars{};
    const std::string name = fuzz::input_file(data, size);

    const rec::GroupDef line = vexlorn::line_group(v.line);
    const rec::GroupDef nt = pivane::nt_group(v.nt);
    const rec::GroupDef files = quadrix::files_group(v.settings);
    const rec::GroupDef parms = quadrix::parms_group(v.settings);
    Kinds& k = v.kinds;
    const rec::GroupDef kinds{"K",
                              {{"B", rec::In(k.B)},
                               {"H", rec::In(k.H)},
                               {"HS", rec::In(std::span<std::int16_t>(k.HS))},
                               {"L8", rec::In::logical(k.L8)},
                               {"L32", rec::In::logical(k.L32)},
                               {"R", rec::In(std::span<float>(k.R))},
                               {"T1", rec::In(rec::Text(k.T1))},
                               {"TS", rec::In::texts(&k.TS[0][0], 4, 3)}}};

    fuzz::run({}, [&] {
        rec::open(CHANNEL, name, rec::Way::Existing);
        read_groups(line);
        read_groups(nt);
        read_groups(kinds);
        // QUADRIX's order: FILES, then PARMS where FILES stopped.  They ask
        // for end of file only: any other status ends the run.
        rec::rewind(CHANNEL);
        if (rec::read_group(CHANNEL, files, rec::Ask::EndOnly) == 0)
            rec::read_group(CHANNEL, parms, rec::Ask::EndOnly);
    });
    return 0;
}
