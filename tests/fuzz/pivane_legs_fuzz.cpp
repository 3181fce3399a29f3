// PIVANE's leg-file rewrite: the input as the AM connector file, each line
// rewritten as a group NT into the scratch file and read back, the
// connectors filed by zone, the categories applied and the two-way
// connector file written.
#include <cstdint>
#include <cstring>

#include "common/derr.hpp"
#include "fuzz_support.hpp"
#include "pivane/conventions.hpp"
#include "pivane/pivane.hpp"

namespace {

constexpr std::int32_t ZONES = 60;

// What a period touches of the run's tables, afresh.
void prepare(pivane::Run& r, const std::string& leg_file) {
    using namespace pivane;
    for (auto& v : r.value) std::memset(v, ' ', VALUE_LEN);
    std::memcpy(r.value[FLEGINAM - 1], leg_file.data(), leg_file.size());
    std::memcpy(r.value[FLEGOUTAM - 1], "walkam.out", 10);
    r.WALKSPD = 3.0f;
    r.AVGWALK = 0.3f;
    r.ZONESA = ZONES;
    r.MINPCW = 15;
    r.AvgWalkTime = 6.0f;
    r.period = 1;
    // Percent walks that lead to every category.
    static constexpr std::int32_t PCW[] = {0, 10, 15, 50, 94, 95, 100};
    for (std::int32_t z = 1; z <= ZONES; ++z) {
        r.PCW(z, 1, 1) = PCW[z % 7];
        r.PCW(z, 2, 1) = PCW[(z + 3) % 7];
        r.zl(z) = ZoneRec{};
    }
    r.nt = NtGroup{};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name = fuzz::input_file(data, size, "walkam.leg");
    pivane::Run& r = fuzz::tables<pivane::Run>();
    prepare(r, name);
    fuzz::run(pivane::CONVENTIONS, [&] {
        rec::open(common::LOG_CHANNEL, "pivane.out", rec::Way::Temporary);
        pivane::read_legs(r);
        pivane::file_connectors(r);
        pivane::assign_categories(r);
        pivane::write_connectors(r);
    });
    return 0;
}
