// The blocked record file with VEXLORN's skim reader: the input as the AM
// skim matrix file, its header read and then, zone after zone, the distance
// and time rows by INTAB, as the zone loop takes them.
#include <cstdint>
#include <cstring>
#include <span>

#include "fuzz_support.hpp"
#include "vexlorn/conventions.hpp"
#include "vexlorn/vexlorn.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexlorn;
    const std::string name = fuzz::input_file(data, size, "skims.bin");
    // What the skim reader uses of the run's tables, afresh.
    Run& r = fuzz::tables<Run>();
    r.period = 1;
    r.zone_count = 0;
    r.table_mask = 0;
    r.tables.fill(0);
    r.words.fill(0);
    r.fname[RHSKIMS].fill(' ');
    std::memcpy(r.fname[RHSKIMS].data(), name.data(), name.size());
    fuzz::run({.record = vexlorn::CONVENTIONS}, [&] {
        rec::open(CH_RPT, "report.txt", rec::Way::Temporary);
        open_skim(r);
        UNTAB(r.table_mask, std::span<std::int32_t, 16>(r.tables));
        const auto ttable = std::int16_t(time_table(r));
        for (std::int32_t z = 1; z <= r.zone_count; ++z) {
            INTAB(r, CH_SKIM, std::span<std::int32_t>(r.distrow), std::int16_t(z), 2);
            INTAB(r, CH_SKIM, std::span<std::int32_t>(r.timerow), std::int16_t(z), ttable);
        }
    });
    return 0;
}
