// Keyword groups: the input as a text file read group after group with the
// definitions the programs use (VEXLORN's LINE, PIVANE's NT, QUADRIX's FILES
// and PARMS) and one with every kind and size of variable.
#include <array>
#include <cstdint>
#include <span>

#include "fuzz_support.hpp"
#include "pivane/pivane.hpp"
#include "record/group.hpp"

namespace {

struct Line {
    std::int32_t MODE, ONEWAY, XYSPEED, OPERATOR, CIRCULAR;
    char NAME[20], LONGNAME[50], USERA1[20];
    std::array<float, 3> HEADWAY;
    float TIMEFAC;
    std::array<std::int32_t, 600> NODES;
};

struct Files {
    char FILEI[2][100], KESTRA[100], TRNROUTE[100];
    char TITLE[60];
    std::int32_t PERIOD, ROUTE;
};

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
    Line line;
    pivane::NtGroup nt;
    Files files;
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

    Line& l = v.line;
    const rec::GroupDef line{"LINE",
                             {{"MODE", rec::In(l.MODE)},
                              {"ONEWAY", rec::In::logical(l.ONEWAY)},
                              {"NAME", rec::In(rec::Text(l.NAME))},
                              {"LONGNAME", rec::In(rec::Text(l.LONGNAME))},
                              {"HEADWAY", rec::In(std::span<float>(l.HEADWAY))},
                              {"XYSPEED", rec::In(l.XYSPEED)},
                              {"OPERATOR", rec::In(l.OPERATOR)},
                              {"NODES", rec::In(std::span<std::int32_t>(l.NODES))},
                              {"USERA1", rec::In(rec::Text(l.USERA1))},
                              {"CIRCULAR", rec::In::logical(l.CIRCULAR)},
                              {"TIMEFAC", rec::In(l.TIMEFAC)}}};
    const rec::GroupDef nt = pivane::nt_group(v.nt);
    Files& f = v.files;
    const rec::GroupDef files{"FILES",
                              {{"FILEI", rec::In::texts(&f.FILEI[0][0], 100, 2)},
                               {"KESTRA", rec::In(rec::Text(f.KESTRA))},
                               {"TRNROUTE", rec::In(rec::Text(f.TRNROUTE))}}};
    const rec::GroupDef parms{"PARMS",
                              {{"TITLE", rec::In(rec::Text(f.TITLE))},
                               {"PERIOD", rec::In(f.PERIOD)},
                               {"ROUTE", rec::In(f.ROUTE)}}};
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
