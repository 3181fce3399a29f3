// Stations, station sets, deleted zones and over-rides.
#include "record/record.hpp"
#include "vexlorn.hpp"

namespace vexlorn {

namespace {

// Ten fields in the order of STATION_FIELDS: station, node, zone, MAXD, gate, two parking costs,
// two access times and the use flag.
const rec::Template T_STATION{"I4, 2I6, F6.2, I6, 2F6.0, 2F6.1, I3"};
const rec::Template T_STATIONS_CON{"\" READ STATION DATA\""};
const rec::Template T_COUNT{"/, \" NUMBER OF STATIONS: \", I6, /, \" STA   NODE   ZONE   MAXD    USE    RTE\", /"};
const rec::Template T_NO_SERVICE{
    "\" *** WARNING: STATION \", I3, TR1, I5, \" FLAGGED AS USED\", \" BUT NO SERVICE FOUND ***\", /",
    rec::Overflow::WidenIntegers};
const rec::Template T_ROW{"I4, 5I7"};
const rec::Template T_ELIGIBILITY{"\" ROUTE ELIGIBILITY\""};
const rec::Template T_DELETED{"I5"};
const rec::Template T_ACTION{"A1"};
const rec::Template T_OVERRIDE{"A1, TR1, 2I6, F10.2"};
// The names of the fields, for the diagnostic of one that does not read.
constexpr std::string_view STATION_FIELDS[] = {"STA",        "NODE",          "SZONE",         "MAXD",
                                               "GATE",       "PARKCOST AM",   "PARKCOST MD",   "ACCESSTIME AM",
                                               "ACCESSTIME MD", "USE"};
constexpr std::string_view DELETED_FIELDS[] = {"zone"};
constexpr std::string_view OVERRIDE_FIELDS[] = {"action", "zone", "node", "cost"};
const rec::Template T_OVR_TITLE{"/, \" OVER-RIDES\""};
const rec::Template T_TOO_MANY{"\" *** TOO MANY OVER-RIDES FOR\", I6"};
const rec::Template T_ADD{"TR3, \"Add:\", I5, \"-\", I5, \", COST=\", F10.2", rec::Overflow::WidenIntegers};
const rec::Template T_REMOVE{"TR3, \"Remove Link:\", I5, \", \", I5, \"-\", I5", rec::Overflow::WidenIntegers};

}  // namespace

// Reads stations one record at a time, each stored under its own station number. NSTA ends as the
// number on the last record, not the largest one, and later loops run from 1 to NSTA.
void read_stations(Run& r) {
    rec::write(rec::CONSOLE, T_STATIONS_CON);
    const std::string file = file_label(r, STATDATAFILE, CH_STAT);
    const std::string nodes = "THE NODES OF " + file_label(r, NODESFILE, CH_NODES);
    std::string_view line;
    while (next_record(CH_STAT, line)) {
        std::int32_t s = 0, node = 0, zone = 0, gate = 0, use = 0;
        float maxd = 0;
        std::array<float, 2> park{}, access{};
        fields(CH_STAT, line, T_STATION,
               {s, node, zone, maxd, gate, park[0], park[1], access[0], access[1], use}, STATION_FIELDS);
        // Zero is tested before the general range check so that it gets its own fatal message and
        // stop code 13.
        if (s == 0) {
            rec::write_list(rec::CONSOLE, {"**FATAL ERROR - STATION NUMBER=0"});
            rec::stop(13);
        }
        check_range("STATION NUMBER", s, 1, MAXSTA, file, line_no(CH_STAT));
        r.NODE[s] = node;
        r.SZONE[s] = zone;
        r.GATE[s] = gate;
        r.MAXD[s] = maxd;
        for (int p = 1; p <= 2; ++p) {
            float cost = park[p - 1];
            // A cost of 9999 counts as no parking cost.
            if (cost == 9999.0f) cost = 0.0f;
            // Parking cost in cents, turned into weighted minutes of the run's period.
            r.PARKCOST[s][p] =
                float(double(r.INFLTRANSITFARE) * cost / (2.0 * double(r.autocc())) * double(r.vot()));
            // The access time is weighted by the period's out-of-vehicle ratio. For example, 4.0
            // with a ratio of 2.5 gives 10.0.
            r.ACCESSTIME[s][p] = float(double(access[p - 1]) * double(r.ovtratio()));
        }
        // A positive use flag without a gate, and any use of 2, become unused. Negative values are
        // kept.
        if (use > 0 && gate == 0) use = 0;
        if (use == 2) use = 0;
        r.USE[s] = use;
        // A used station is looked up by its node and its skim zone.
        const bool used = use != 0;
        // An unused station may carry node or zone 0. A used one needs both to be at least 1.
        check_range("NODE OF STATION", node, used ? 1 : 0, MAXNODE, file, line_no(CH_STAT));
        check_range("ZONE OF STATION", zone, used ? 1 : 0, MAXZONE, file, line_no(CH_STAT));
        // Beyond the skim's zones its distance from every zone would read 0,
        // which makes every zone the station's own.
        if (used && zone > r.zone_count)
            input_fault("ZONE OF STATION " + std::to_string(s), zone,
                        "THE " + std::to_string(r.zone_count) + " ZONES OF " + skim_label(r), file,
                        line_no(CH_STAT));
        // A node the node file lacks would place the station at 0,0.
        if (used && !r.listed[node])
            input_fault("NODE OF STATION " + std::to_string(s), node, nodes, file, line_no(CH_STAT));
        r.NSTA = s;
    }
}

// Must run after the route codes are set and before build_sets, which groups stations by the RTE
// and PREM set here.
void list_stations(Run& r) {
    rec::write(CH_RPT, T_COUNT, {std::int32_t(r.NSTA)});
    for (int s = 1; s <= r.NSTA; ++s) {
        r.RTE[s] = 0;
        if (r.USE[s] == 0) continue;
        const std::int32_t code = r.NODELINE[r.NODE[s]];
        // Only a positive use flag warns. A negative one still takes the node's code, possibly 0.
        if (r.USE[s] > 0 && code == 0) {
            both(T_NO_SERVICE, {std::int32_t(s), r.NODE[s]});
        }
        r.RTE[s] = code;
        // The premium flag is indexed by the code divided by 1000. For example, code 12034 looks
        // up PREMIUMFLAG[12].
        r.PREM[s] = code != 0 && r.PREMIUMFLAG[code / 1000] == 1 ? 1 : 0;
    }
    for (int s = 1; s <= r.NSTA; ++s)
        rec::write(CH_RPT, T_ROW,
                   {std::int32_t(s), r.NODE[s], r.SZONE[s], INT(double(r.MAXD[s]) * 100.0), r.USE[s], r.RTE[s]});
}

// Groups stations by route code with a linear search over the sets found so far. A new set takes
// the premium flag of its first station. Unused stations all have RTE 0 and share one set. For
// example, RTE 5, 0, 5 gives set 1 with two members and set 2 with one.
void build_sets(Run& r) {
    rec::write(rec::CONSOLE, T_ELIGIBILITY);
    for (int s = 1; s <= r.NSTA; ++s) {
        int j = 1;
        while (j <= r.NSETS && r.SETRTE[j] != r.RTE[s]) ++j;
        if (j > r.NSETS) {
            r.NSETS = j;
            r.SETRTE[j] = r.RTE[s];
            r.NINSET[j] = 0;
            r.SETPREM[j] = r.PREM[s];
        }
        r.SETOF[s] = j;
        ++r.NINSET[j];
    }
}

// Listing a zone twice only sets its flag again.
void read_deleted(Run& r) {
    if (!r.has_del) return;
    const std::string file = file_label(r, r.period_slot(AUTODELFILEAM), CH_DEL);
    std::string_view line;
    while (next_record(CH_DEL, line)) {
        std::int32_t zone = 0;
        fields(CH_DEL, line, T_DELETED, {zone}, DELETED_FIELDS);
        check_range("ZONE NUMBER", zone, 1, MAXZONE, file, line_no(CH_DEL));
        r.DEL[zone] = 1;
    }
}

// Blank-action records add a connector to a zone, up to MAXOVR per zone. Records with '-' queue a
// removal, up to MAXREM in all. The first record with any other action ends the reading.
void read_overrides(Run& r) {
    if (!r.has_ovr) return;
    both(T_OVR_TITLE);
    r.NREM = 0;
    const std::string file = file_label(r, r.period_slot(XTRAAUTOFILEAM), CH_OVR);
    std::string_view line;
    while (next_record(CH_OVR, line)) {
        char action = ' ';
        // The action is converted on its own first, so a closing record need not hold valid
        // numbers.
        fields(CH_OVR, line, T_ACTION, {rec::Text(&action, 1)}, OVERRIDE_FIELDS);
        if (action != ' ' && action != '-') break;
        std::int32_t zone = 0, node = 0;
        float cost = 0;
        fields(CH_OVR, line, T_OVERRIDE, {rec::Text(&action, 1), zone, node, cost}, OVERRIDE_FIELDS);
        check_range("ZONE NUMBER", zone, 1, MAXZONE, file, line_no(CH_OVR));
        if (action == ' ') {
            const std::int32_t k = ++r.NOVR[zone];
            if (k > MAXOVR) {
                both(T_TOO_MANY, {zone});
                abnormal_end();
            }
            r.OVRNODE[zone][k] = node;
            r.OVRCOST[zone][k] = cost;
            rec::write(CH_RPT, T_ADD, {zone, node, cost});
        } else {
            // The count is checked before it is raised, so NREM never goes past MAXREM.
            check_range("COUNT OF REMOVALS", r.NREM + 1, 1, MAXREM, file, line_no(CH_OVR));
            const std::int32_t n = ++r.NREM;
            r.REMZ[n] = zone;
            r.REMN[n] = node;
            rec::write(CH_RPT, T_REMOVE, {n, zone, node});
        }
    }
}

}  // namespace vexlorn
