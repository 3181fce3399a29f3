// VEXLORN's line-file rewrite: the input as the transit line file, each line
// rewritten into "dummy.lin" and read back as groups LINE, whose nodes get
// their route codes.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fuzz_support.hpp"
#include "vexlorn/conventions.hpp"
#include "vexlorn/vexlorn.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexlorn;
    const std::string name = fuzz::input_file(data, size, "transit.lin");
    // What the line steps use of the run's tables, afresh.
    Run& r = fuzz::tables<Run>();
    r.period = 1 + int(size % 2);
    r.MAXMODE = MAXMODES;
    for (int m = 0; m <= MAXMODES; ++m) r.MODEPRIORITY[m] = 1 + m % 9;
    r.NODELINE.fill(0);
    r.fname[TRANSITLINEFILE].fill(' ');
    std::memcpy(r.fname[TRANSITLINEFILE].data(), name.data(), name.size());
    fuzz::run({.record = vexlorn::CONVENTIONS}, [&] {
        rec::open(CH_RPT, "report.txt", rec::Way::Temporary);
        open_line_file(r);
        rewrite_line_file(r);
        code_routes(r);
    });
    return 0;
}
