// The connector files, the component breakdown listing, the zone-outcome
// lists and the end of the run.
#include "record/record.hpp"
#include "vexlorn.hpp"

namespace vexlorn {

namespace {

// The modelling software reads a connector record by its keys: no number of
// it is lost.
const rec::Template T_LEG{
    "\"NT LEG=\", I6, \"-\", I6, \" MODE=  2 DIST= \", F5.2, \" COST= \", F7.2, \" ONEWAY=T\"", rec::Overflow::Widen};
const rec::Template T_TITLE{"/, \"DRIVE-ACCESS LEG COMPONENT BREAKDOWN\", /, /"};
const rec::Template T_HEAD1{
    "\"              STATION DATA                         DRIVE-ACCESS TIME                       AUTO OPERATING "
    "COST     WGTD PARK & ACCESS TIME  TOTAL\""};
const rec::Template T_HEAD2{
    "\"     I  NODE    RNG   DIST   IDAT   ODAT  WODAT   TDAT   AATR   WGTD   AOCR    AOC   INFL    VOT     AO   "
    "WGTD  WPARK   WACT  WTERM   SUBT   WGTD\""};
const rec::Template T_HEAD3{
    "\"   ---  ----    ---   ---+   ----   ----  -----   ----   ----   ---+   ----   ----   ----    ---    ---   "
    "---+  -----   ----  -----   ---+  ----+\", /"};
// Zone and node, then the 19 reals of v in write_connector.
const rec::Template T_ROW{"2I6, 19F7.2"};
// Puts dist in the DIST column and cost in the last, total, column. TR7 passes one 7-column field,
// so one field is skipped before dist and sixteen before cost.
const rec::Template T_OVR_ROW{"2I6, TR7, F7.2, 16(TR7), F7.2"};
const rec::Template T_NOT_FOUND{"\"OVER-RIDE STATION \", I6, \" NOT FOUND; IGNORED\""};
// Each (10I6) group writes ten zone numbers to a record.
const rec::Template T_LIST1{"/, /, \" ZONES WITH NO ACCEPTABLE VEXLORNS:\", /, (10I6)"};
const rec::Template T_LIST2{"/, /, \" ZONES DELETED AS BEING TOO CLOSE TO STATIONS:\", /, (10I6)"};
const rec::Template T_LIST3{"/, /, \" ZONES REPLACED BY OVER-RIDES:\", /, (10I6)"};
const rec::Template T_LIST5{"/, /, \" PREMIUM MODE CONNECTORS DELETED FOR BACKTRACKING:\", /, (10I6)"};
const rec::Template T_LIST6{"/, /, \" ZONES HAVING CONNECTORS DELETED FOR EXCESSIVE LENGTH:\", /, (10I6)"};
const rec::Template T_BUS{"/, /, \" BUS MODE CONNECTORS DELETED FOR BACKTRACKING:\""};
const rec::Template T_BUS_ZONE{"2I6"};

// Turns integer hundredths into a real: 1234 gives 12.34.
float hundredths(std::int32_t v) { return float(double(v) / 100.0); }

}  // namespace

// Called from open_outputs once the listing file is open.
void write_listing_head() {
    rec::write(CH_ACON, T_TITLE);
    rec::write(CH_ACON, T_HEAD1);
    rec::write(CH_ACON, T_HEAD2);
    rec::write(CH_ACON, T_HEAD3);
}

// Each connector goes to CH_AUTO with GCOST as its cost, to CH_AUTODAT with TDAT, and to CH_ACON
// as one row.
void write_connector(const Run& r, std::int32_t zone, const Cand& c) {
    const float dist = hundredths(c.DIST);
    rec::write(CH_AUTO, T_LEG, {zone, c.NODE, dist, hundredths(c.GCOST)});
    rec::write(CH_AUTODAT, T_LEG, {zone, c.NODE, dist, hundredths(c.TDAT)});

    const float tdat = hundredths(c.TDAT);
    const float wpark = hundredths(c.WPARK), wact = hundredths(c.WACT), wterm = hundredths(c.WTERM);
    // In listing order. The three derived entries are tdat times the ratio, the distance cost
    // product and wact + wpark + wterm; each is computed in double and rounded once.
    const float v[19] = {
        hundredths(c.RNG),
        dist,
        hundredths(c.IDAT),
        hundredths(c.ODAT),
        hundredths(c.WODAT),
        tdat,
        r.aatratio(),
        float(double(tdat) * double(r.aatratio())),
        r.AOC,
        hundredths(c.AOCOST),
        r.INFLAOC,
        r.vot(),
        r.autocc(),
        float(double(dist) * double(r.AOC) * double(r.INFLAOC) * double(r.vot()) / double(r.autocc())),
        wpark,
        wact,
        wterm,
        float(double(wact) + double(wpark) + double(wterm)),
        hundredths(c.GCOST),
    };
    rec::write(CH_ACON, T_ROW, {zone, c.NODE, std::span<const float>(v)});
}

// Over-rides carry their distance and cost as given, with no breakdown. They go to CH_AUTO and the
// listing, not to CH_AUTODAT.
void write_override(std::int32_t zone, std::int32_t node, float dist, float cost) {
    rec::write(CH_AUTO, T_LEG, {zone, node, dist, cost});
    rec::write(CH_ACON, T_OVR_ROW, {zone, node, dist, cost});
}

void write_not_found(std::int32_t node) { rec::write(CH_RPT, T_NOT_FOUND, {node}); }

void write_lists(Run& r) {
    struct Outcome {
        std::int32_t status;
        const rec::Template& t;
    };
    // Status 4 has no list here. Bus zones, above 6, are written after these with their status.
    const Outcome lists[] = {{1, T_LIST1}, {2, T_LIST2}, {3, T_LIST3}, {5, T_LIST5}, {6, T_LIST6}};
    for (const Outcome& o : lists) {
        std::size_t n = 0;
        // r.list is reused for each status and must hold up to ZONESI numbers; the span is passed
        // even when it is empty.
        for (std::int32_t z = 1; z <= r.ZONESI; ++z)
            if (r.status[z] == o.status) r.list[n++] = z;
        rec::write(CH_RPT, o.t, {std::span<const std::int32_t>(r.list.data(), n)});
    }
    rec::write(CH_RPT, T_BUS);
    for (std::int32_t z = 1; z <= r.ZONESI; ++z)
        if (r.status[z] > 6) rec::write(CH_RPT, T_BUS_ZONE, {z, r.status[z]});
}

void normal_end() {
    rec::flush_all();  // the report tells of a normal end only after whole outputs
    rec::write_list(CH_RPT, {"Normal VEXLORN STOP"});
    // Stop code 0, against 1 in abnormal_end.
    rec::stop_text("Normal VEXLORN STOP", 0);
}

}  // namespace vexlorn
