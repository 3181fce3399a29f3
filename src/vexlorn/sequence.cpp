// VEXLORN's main sequence.
#include <memory>

#include "record/record.hpp"
#include "vexlorn.hpp"

namespace vexlorn {

int main_sequence() {
    const auto run = std::make_unique<Run>();
    Run& r = *run;

    // Run start.
    read_master_file(r);
    DATTIM(rec::Text(r.rundate), rec::Text(r.runtime));
    claim_files(r);
    open_report(r);
    take_period(r);
    open_skim(r);
    open_inputs(r);
    open_optional(r);
    open_line_file(r);
    open_outputs(r);
    UNTAB(r.table_mask, std::span<std::int32_t, 16>(r.tables));
    check_parameters(r);
    check_values(r);
    write_report_head(r);

    // Nodes, lines and route codes.
    read_nodes(r);
    rewrite_line_file(r);
    code_routes(r);

    // Stations, sets, deleted zones and over-rides.
    read_stations(r);
    list_stations(r);
    build_sets(r);
    read_deleted(r);
    read_overrides(r);

    // Zones, then the lists and the end.
    zone_loop(r);
    write_lists(r);
    normal_end();
}

}  // namespace vexlorn
