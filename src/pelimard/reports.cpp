// The two reports: the summary report (one line per route, then the mode and
// operator summaries) and the route-level report (one block per route).
#include <string_view>

#include "pelimard/pelimard.hpp"
#include "record/io.hpp"

namespace pelimard {

namespace {

// Wraps a fixed-length character field as a view of exactly n characters, without looking for a
// terminator, so trailing blanks are kept and every field keeps its full width.
std::string_view text(const char* s, std::size_t n) { return std::string_view(s, n); }

// ---- summary report -----------------------------------------------------------

const rec::Template T_SUMTITLE{"\"Transit Assignment Summary Report\""};
// Both reports write this stamp line straight after their titles, summary_head and route_head
// alike.
const rec::Template T_STAMPLINE{"A, /, /"};
// The two skips of 20 columns pass over the 30 columns of name, mode and operator and the 10 of
// Dist. Each period banner then spans 60 columns (Time plus 5×10 for Freq and the four figures),
// and the daily banner spans the 40 columns of the four daily figures.
const rec::Template T_HEAD1{"TR20, TR20, 2A60, A40"};
const rec::Template T_HEAD2{"A16, TR4, 2A5, A10, 2(6A10), 4A10, A40"};
const rec::Template T_HEAD3{"TR30, 2A10, 2(6A10), 4A10, /"};

// Route lines by the route's headways: both periods, peak only, off-peak
// only, neither.
const rec::Template T_ROUTE_BOTH{"A16, TR4, 2I5, F10.2, 2(F10.2, 5F10.1), 4F10.1, TR2, A40"};
// The off-peak frequency and its four figures (5×10 = 50 columns) are left blank by TR50, but the
// off-peak time is still written. The other single-period layouts below follow the same pattern.
const rec::Template T_ROUTE_PEAK{"A16, TR4, 2I5, 2F10.2, 5F10.1, F10.2, TR50, 4F10.1, TR2, A40"};
const rec::Template T_ROUTE_OFFPEAK{"A16, TR4, 2I5, 2F10.2, TR50, F10.2, 5F10.1, 4F10.1, TR2, A40"};
const rec::Template T_ROUTE_NEITHER{"A16, TR4, 2I5, 2F10.2, TR50, F10.2, TR50, 4F10.1, TR2, A40"};

const rec::Template T_SUMMARYTITLE{"/, /, /, A40, /"};
// Freq and MaxLd columns are skipped in each period, and MaxLd in the daily part. Only the mode
// number is filled (I5); the operator column is blank.
const rec::Template T_MODEROW{
    "A20, I5, TR5, F10.2, 2(F10.2, TR10, F10.1, TR10, 2F10.1), F10.1, TR10, 2F10.1"};
const rec::Template T_OPERROW{
    "A20, TR5, I5, F10.2, 2(F10.2, TR10, F10.1, TR10, 2F10.1), F10.1, TR10, 2F10.1"};
const rec::Template T_ALLROW{
    "A20, TR10, F10.2, 2(F10.2, TR10, F10.1, TR10, 2F10.1), F10.1, TR10, 2F10.1"};

// Forms the daily members of one mode or operator record, writes its row
// when it has a length, and adds it into the totals record.
void summary_row(const rec::Template& row, std::string_view label, std::int32_t number, SUMREC& s,
                 SUMREC& all) {
    // Only passengers, passenger miles and passenger hours get daily values. Distance and time
    // have none.
    for (float* v : {s.PAX, s.PAXMI, s.PAXHR}) v[DAILY] = plus(v[PEAK], v[OFFPEAK]);
    // A record whose distance is not positive writes no row, yet its figures still go into the
    // totals below.
    if (s.DIST > 0.0f) {
        rec::write(SUMRPT, row,
                   {label, number, s.DIST, s.TIME[PEAK], s.PAX[PEAK], s.PAXMI[PEAK], s.PAXHR[PEAK],
                    s.TIME[OFFPEAK], s.PAX[OFFPEAK], s.PAXMI[OFFPEAK], s.PAXHR[OFFPEAK], s.PAX[DAILY],
                    s.PAXMI[DAILY], s.PAXHR[DAILY]});
    }
    // Time is summed for peak and off-peak only. The other measures also carry their daily values
    // into the totals.
    all.DIST = plus(all.DIST, s.DIST);
    for (int p = PEAK; p <= OFFPEAK; ++p) all.TIME[p] = plus(all.TIME[p], s.TIME[p]);
    for (int p = PEAK; p <= DAILY; ++p) {
        all.PAX[p] = plus(all.PAX[p], s.PAX[p]);
        all.PAXMI[p] = plus(all.PAXMI[p], s.PAXMI[p]);
        all.PAXHR[p] = plus(all.PAXHR[p], s.PAXHR[p]);
    }
}

// In the totals row, TR10 replaces the two five-column number fields, so no number is printed.
void totals_row(std::string_view label, const SUMREC& s) {
    rec::write(SUMRPT, T_ALLROW,
               {label, s.DIST, s.TIME[PEAK], s.PAX[PEAK], s.PAXMI[PEAK], s.PAXHR[PEAK], s.TIME[OFFPEAK],
                s.PAX[OFFPEAK], s.PAXMI[OFFPEAK], s.PAXHR[OFFPEAK], s.PAX[DAILY], s.PAXMI[DAILY],
                s.PAXHR[DAILY]});
}

// ---- route-level report ---------------------------------------------------------

const rec::Template T_ROUTETITLE{"\"Transit Assignment Route-Level Report\""};
const rec::Template T_NAMES{"\"Route name : \", A16, /, \"Long name  : \", A40"};
const rec::Template T_MODELINE{
    "\"Mode:\", I3, TR5, \"Operator:\", I3, TR5, \"Peak Freq:\", F6.2, TR5, \"Off-peak Freq:\", F6.2, /"};
const rec::Template T_BANNERS{"TR7, TR20, 2A50, A30"};
const rec::Template T_LABELS{"A7, 15A10"};
const rec::Template T_UNITS{"A7, 15A10, /"};
// Nodes are written in full; the figures keep their asterisks.
const rec::Template T_LINKLINE{"I7, 4F10.2, 3F10.1, 2F10.2, 6F10.1", rec::Overflow::WidenIntegers};
const rec::Template T_ENDNODE{"I7, TR40, 3F10.1, TR20, 6F10.1", rec::Overflow::WidenIntegers};
// "Totals" sits in the Node column and the Dist column is skipped. Each period's passengers and
// maximum load land under its Off and Load columns, and the cumulative distance and times land
// under CumDist and CumTime.
const rec::Template T_TOTALS{"/, A7, TR10, F10.2, 2(TR10, F10.2, TR10, 2F10.1), TR10, 2F10.1"};
const rec::Template T_FIRSTMEASURE{"/, A27, 2(TR30, F10.2, TR10), TR10, F10.2"};
// The 27 characters cover Node, Dist and CumDist. Each value then falls under a period's Off
// column: TR30 skips Time, CumTime and On, and TR10 skips Load.
const rec::Template T_MEASURE{"A27, 2(TR30, F10.2, TR10), TR10, F10.2"};
const rec::Template T_LASTMEASURE{"A27, 2(TR30, F10.2, TR10), TR10, F10.2, /, /, /"};

// Called only for a route's first link, so a route with no links gets totals and measures but no
// heading.
void block_heading(const RouteEntry& rt) {
    rec::write(ROUTERPT, T_NAMES, {text(rt.NAME, NAME_LEN), text(rt.LONGNAME, LONGNAME_LEN)});
    rec::write(ROUTERPT, T_MODELINE, {rt.MODE, rt.OPERATOR, rt.HEADWAY[PEAK], rt.HEADWAY[OFFPEAK]});
    // Skipping 7 + 20 columns puts the period banners over the five 10-column period columns (50)
    // and the daily banner over On, Off and Load (30).
    rec::write(ROUTERPT, T_BANNERS,
               {"------------------- Peak -------------------", "----------------- Off-peak -----------------",
                "--------- Daily ---------"});
    rec::write(ROUTERPT, T_LABELS,
               {"Node", "Dist", "CumDist", "Time", "CumTime", "On", "Off", "Load", "Time", "CumTime", "On", "Off",
                "Load", "On", "Off", "Load"});
    rec::write(ROUTERPT, T_UNITS,
               {"    ", "(mi)", "   (mi)", "(min)", "(min)", "", "", "", "(min)", "(min)", "", "", "", "", "",
                ""});
}

// v must hold the peak, off-peak and daily values at indices PEAK, OFFPEAK and DAILY.
void measure(const rec::Template& tpl, std::string_view label, const float v[3]) {
    rec::write(ROUTERPT, tpl, {label, v[PEAK], v[OFFPEAK], v[DAILY]});
}

}  // namespace

// Takes a channel, unlike the other writers here. Within this file it is called with SUMRPT before
// the route lines and before each of the two summaries.
void SUMMARYCOLUMNS(int channel) {
    rec::write(channel, T_HEAD1,
               {"------------------------ Peak ------------------------",
                "---------------------- Off-peak ----------------------", "-------------- Daily --------------"});
    rec::write(channel, T_HEAD2,
               {"Route Name ", "Mode", "Optr", "Dist", "Time", "Freq", "Pax", "MaxLd", "PaxMi", "PaxHr", "Time",
                "Freq", "Pax", "MaxLd", "PaxMi", "PaxHr", "Pax", "MaxLd", "PaxMi", "PaxHr",
                "Route LongName                        "});
    rec::write(channel, T_HEAD3,
               {"(mi)", "(min)", "(min)", " ", " ", " ", " ", "(min)", "(min)", " ", " ", " ", " ", " ", " ", " ",
                " "});
}

void summary_head(Run& t) {
    rec::write(SUMRPT, T_SUMTITLE);
    rec::write(SUMRPT, T_STAMPLINE, {text(t.STAMP, STAMP_LEN)});
    SUMMARYCOLUMNS(SUMRPT);
}

// The layout depends on the two headways. Example: peak 10, off-peak 0 gives T_ROUTE_PEAK. A
// negative headway matches none of the first three tests, so a route with peak 5 and off-peak −1
// gets T_ROUTE_NEITHER.
void summary_line(Run& t, std::int32_t r) {
    const RouteEntry& rt = t.route(r);
    const std::string_view name = text(rt.NAME, NAME_LEN);
    const std::string_view longname = text(rt.LONGNAME, LONGNAME_LEN);
    const float hp = rt.HEADWAY[PEAK];
    const float ho = rt.HEADWAY[OFFPEAK];
    if (hp > 0.0f && ho > 0.0f) {
        rec::write(SUMRPT, T_ROUTE_BOTH,
                   {name, rt.MODE, rt.OPERATOR, rt.DIST, rt.TIME[PEAK], hp, rt.PAX[PEAK], rt.MAXLD[PEAK],
                    rt.PAXMI[PEAK], rt.PAXHR[PEAK], rt.TIME[OFFPEAK], ho, rt.PAX[OFFPEAK], rt.MAXLD[OFFPEAK],
                    rt.PAXMI[OFFPEAK], rt.PAXHR[OFFPEAK], rt.PAX[DAILY], rt.MAXLD[DAILY], rt.PAXMI[DAILY],
                    rt.PAXHR[DAILY], longname});
    } else if (hp > 0.0f && ho == 0.0f) {
        rec::write(SUMRPT, T_ROUTE_PEAK,
                   {name, rt.MODE, rt.OPERATOR, rt.DIST, rt.TIME[PEAK], hp, rt.PAX[PEAK], rt.MAXLD[PEAK],
                    rt.PAXMI[PEAK], rt.PAXHR[PEAK], rt.TIME[OFFPEAK], rt.PAX[DAILY], rt.MAXLD[DAILY],
                    rt.PAXMI[DAILY], rt.PAXHR[DAILY], longname});
    } else if (hp == 0.0f && ho > 0.0f) {
        rec::write(SUMRPT, T_ROUTE_OFFPEAK,
                   {name, rt.MODE, rt.OPERATOR, rt.DIST, rt.TIME[PEAK], rt.TIME[OFFPEAK], ho, rt.PAX[OFFPEAK],
                    rt.MAXLD[OFFPEAK], rt.PAXMI[OFFPEAK], rt.PAXHR[OFFPEAK], rt.PAX[DAILY], rt.MAXLD[DAILY],
                    rt.PAXMI[DAILY], rt.PAXHR[DAILY], longname});
    } else {
        rec::write(SUMRPT, T_ROUTE_NEITHER,
                   {name, rt.MODE, rt.OPERATOR, rt.DIST, rt.TIME[PEAK], rt.TIME[OFFPEAK], rt.PAX[DAILY],
                    rt.MAXLD[DAILY], rt.PAXMI[DAILY], rt.PAXHR[DAILY], longname});
    }
}

void mode_summary(Run& t) {
    rec::write(SUMRPT, T_SUMMARYTITLE, {"Mode-Level Summary"});
    SUMMARYCOLUMNS(SUMRPT);
    // Modes 1 to 20 are neither listed nor counted.
    for (std::int32_t m = 21; m <= MAXMODE; ++m) {
        // MODESUM is indexed from zero, so mode m is slot m−1. summary_row also fills that
        // record's daily members in place.
        summary_row(T_MODEROW, "Mode", m, t.MODESUM[m - 1], t.ALLMODES);
    }
    totals_row("All Modes", t.ALLMODES);
}

void operator_summary(Run& t) {
    rec::write(SUMRPT, T_SUMMARYTITLE, {"Operator-Level Summary"});
    SUMMARYCOLUMNS(SUMRPT);
    for (std::int32_t o = 1; o <= MAXOPER; ++o) {
        // Every operator from 1 to MAXOPER is added into ALLOPS, including operators whose row is
        // not written because their distance is 0.
        summary_row(T_OPERROW, "Operator", o, t.OPERSUM[o - 1], t.ALLOPS);
    }
    totals_row("All Operators", t.ALLOPS);
}

void route_head(Run& t) {
    rec::write(ROUTERPT, T_ROUTETITLE);
    rec::write(ROUTERPT, T_STAMPLINE, {text(t.STAMP, STAMP_LEN)});
}

void route_block(Run& t, std::int32_t r) {
    const RouteEntry& rt = t.route(r);
    // These running sums supply the CumDist and CumTime columns of each link line and end as the
    // route's totals.
    float cumdist = 0.0f;
    float cumtime[2] = {0.0f, 0.0f};
    for (std::int32_t l = 1; l <= rt.NLINKS; ++l) {
        const LINKDATA& s = rt.LINKS[l - 1];
        if (l == 1) block_heading(rt);
        // A node that is not a stop is printed negated. Example: A = 1234 with STOPA 0 prints as
        // −1234.
        const std::int32_t node = s.STOPA == 0.0f ? -s.A : s.A;
        cumdist = plus(cumdist, s.DIST);
        for (int p = PEAK; p <= OFFPEAK; ++p) cumtime[p] = plus(cumtime[p], s.TIME[p]);
        rec::write(ROUTERPT, T_LINKLINE,
                   {node, s.DIST, cumdist, s.TIME[PEAK], cumtime[PEAK], s.ONA[PEAK], s.OFFA[PEAK], s.VOL[PEAK],
                    s.TIME[OFFPEAK], cumtime[OFFPEAK], s.ONA[OFFPEAK], s.OFFA[OFFPEAK], s.VOL[OFFPEAK],
                    s.ONA[DAILY], s.OFFA[DAILY], s.VOL[DAILY]});
        // The last link adds a line for its B node, with that node's boardings, alightings and the
        // load that stays on.
        if (l == rt.NLINKS) {
            float stay[3];
            // The load left after alighting at the end node is computed in double. Example: volume
            // 40 and 35 off leaves 5.
            for (int p = PEAK; p <= DAILY; ++p) stay[p] = float(double(s.VOL[p]) - s.OFFB[p]);
            rec::write(ROUTERPT, T_ENDNODE,
                       {s.B, s.ONB[PEAK], s.OFFB[PEAK], stay[PEAK], s.ONB[OFFPEAK], s.OFFB[OFFPEAK],
                        stay[OFFPEAK], s.ONB[DAILY], s.OFFB[DAILY], stay[DAILY]});
        }
    }
    rec::write(ROUTERPT, T_TOTALS,
               {"Totals", cumdist, cumtime[PEAK], rt.PAX[PEAK], rt.MAXLD[PEAK], cumtime[OFFPEAK],
                rt.PAX[OFFPEAK], rt.MAXLD[OFFPEAK], rt.PAX[DAILY], rt.MAXLD[DAILY]});
    // The first measure opens with a blank line, and the last one adds trailing blank lines that
    // separate this route's block from the next.
    measure(T_FIRSTMEASURE, "Passenger Miles", rt.PAXMI);
    measure(T_MEASURE, "Passenger Hours", rt.PAXHR);
    measure(T_MEASURE, "Ave Trip Length (miles)", rt.AVGLEN);
    measure(T_LASTMEASURE, "Ave Trip Length (minutes)", rt.AVGTIME);
}

}  // namespace pelimard
