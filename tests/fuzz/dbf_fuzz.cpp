// PELIMARD's dBase reader: the input as the one link file of a run, its
// header and field descriptors read, every record read and filed into the
// route table, the routes finished and both reports written.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/derr.hpp"
#include "fuzz_support.hpp"
#include "pelimard/conventions.hpp"
#include "pelimard/pelimard.hpp"

namespace {

// What a run touches of the run's tables, afresh.
void reset(pelimard::Run& t) {
    using namespace pelimard;
    const std::int32_t used = std::clamp(std::max(t.NROUTES, t.MOSTROUTES), 0, MAXROUTES);
    for (std::int32_t r = 0; r < used; ++r) t.ROUTETAB[r] = RouteEntry{};
    t.NROUTES = t.MOSTROUTES = t.CURK = t.CURREC = t.LASTROUTE = t.MANDCOUNT = 0;
    t.DBFTABLE[0] = DbfEntry{};
    t.LINKREC = LinkRecord{};
    t.ROUTEACC = RouteAcc{};
    std::fill(std::begin(t.MODESUM), std::end(t.MODESUM), SUMREC{});
    std::fill(std::begin(t.OPERSUM), std::end(t.OPERSUM), SUMREC{});
    t.ALLMODES = t.ALLOPS = SUMREC{};
    std::memcpy(t.ALTEXT, "ayy", 3);
    std::memset(t.STAMP, ' ', STAMP_LEN);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelimard;
    const std::string name = fuzz::input_file(data, size, "links.dbf");
    Run& t = fuzz::tables<Run>();
    reset(t);
    t.NFILES = 1;
    DbfEntry& e = t.DBFTABLE[0];
    std::memset(e.FILENAME, ' ', FILENAME_LEN);
    std::memcpy(e.FILENAME, name.data(), name.size());
    e.FILEPERIOD = 1;
    fuzz::run(pelimard::CONVENTIONS, [&] {
        rec::open(RUNLOG, "PELIMARD.out", rec::Way::Temporary);
        link_file_loop(t);
        finish_routes(t);
        write_reports(t);
    });
    return 0;
}
