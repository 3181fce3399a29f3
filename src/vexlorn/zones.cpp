// The zone loop: pricing of the used stations, the choice within each station
// set, the acceptance chain and the over-rides of every internal zone.
#include <algorithm>
#include <cmath>

#include "record/record.hpp"
#include "vexlorn.hpp"

namespace vexlorn {

namespace {

const rec::Template T_LOOP_CON{"/, \" LOOP OVER INTERNAL ZONES\", /, \" ZONE: \", /"};
const rec::Template T_NSETS{"/, \" NUMBER OF SETS = \", I6, /"};
const rec::Template T_PROGRESS{"I5"};

// The candidate lists of the run: the used stations of each set, in station
// order.  Per-station values that no zone changes are worked out once.
void prepare_candidates(Run& r) {
    std::array<std::int32_t, MAXSET + 2> fill{};
    for (int s = 1; s <= r.NSTA; ++s)
        if (r.USE[s] != 0) ++r.setbeg[std::size_t(r.SETOF[s]) + 1];
    r.setbeg[1] = 0;
    for (int j = 1; j <= r.NSETS; ++j) r.setbeg[std::size_t(j) + 1] += r.setbeg[std::size_t(j)];
    for (int j = 1; j <= r.NSETS + 1; ++j) fill[std::size_t(j)] = r.setbeg[std::size_t(j)];
    for (int s = 1; s <= r.NSTA; ++s)
        if (r.USE[s] != 0) r.members[std::size_t(fill[std::size_t(r.SETOF[s])]++)] = s;

    for (int s = 1; s <= r.NSTA; ++s) {
        const double maxd = r.MAXD[s];
        r.range[s] = INT(maxd * 100.0);
        r.RNGH[s] = INT(maxd * 100.0 + 0.5);
        r.WPARKH[s] = INT(double(r.PARKCOST[s][r.period]) * 100.0 + 0.5);
        r.WACTH[s] = INT(double(r.ACCESSTIME[s][r.period]) * 100.0 + 0.5);
        if (r.NODE[s] >= 0 && r.NODE[s] <= MAXNODE) r.laststa[r.NODE[s]] = s;
    }
    for (int n = r.NREM; n >= 1; --n) {
        r.remnext[n] = r.remfirst[r.REMZ[n]];
        r.remfirst[r.REMZ[n]] = n;
    }
}

bool removed(const Run& r, std::int32_t zone, std::int32_t node) {
    for (std::int32_t n = r.remfirst[zone]; n != 0; n = r.remnext[n])
        if (r.REMN[n] == node) return true;
    return false;
}

bool override_node(const Run& r, std::int32_t zone, std::int32_t node) {
    for (int k = 1; k <= r.NOVR[zone]; ++k)
        if (r.OVRNODE[zone][k] == node) return true;
    return false;
}

// The acceptance chain of one chosen candidate of set j.
void accept(Run& r, std::int32_t z, int j, const Cand& c, float dcbd) {
    if (removed(r, z, c.NODE)) return;
    if (override_node(r, z, c.NODE)) return;
    std::int32_t back = 0;
    BACKTR(r, z, c.NODE, r.CBDZONE, r.BACKD, r.BACKPC, back);
    if (back == 1) {
        r.status[z] = r.SETRTE[j];
    } else if (r.SETPREM[j] == 0 && INT(double(dcbd) * 100.0) < c.DIST) {
        r.status[z] = r.SETRTE[j];
    } else if (c.TDAT >= 6000) {
        r.status[z] = 6;
    } else {
        write_connector(r, z, c);
    }
}

}  // namespace

float DISTANCE(const Run& r, std::int32_t a, std::int32_t b) {
    const double dx = std::fabs(double(r.XCOORD[a]) - double(r.XCOORD[b]));
    const double dy = std::fabs(double(r.YCOORD[a]) - double(r.YCOORD[b]));
    return float(std::sqrt(dx * dx + dy * dy));
}

void CONN2(const Run& r, std::int32_t nopt, std::int32_t j, std::int32_t n, std::int32_t& i1, std::int32_t& i2) {
    const std::int32_t* m = r.members.data() + r.setbeg[std::size_t(j)];
    // Skim distances in miles, held as 32-bit reals like the best ones they
    // are compared with, so that equal distances compare equal.
    std::array<float, MAXSTA> miles;
    for (std::int32_t k = 0; k < n; ++k) miles[std::size_t(k)] = float(double(r.cand[m[k]].DIST) / 100.0);
    i1 = 1;
    i2 = 0;
    float best1 = 99999.9f;
    for (std::int32_t k = 1; k <= n; ++k) {
        if (miles[std::size_t(k - 1)] < best1) {
            best1 = miles[std::size_t(k - 1)];
            i1 = k;
        }
    }
    float best2 = 99999.9f;
    for (std::int32_t k = 1; k <= n; ++k) {
        if (k != i1 && miles[std::size_t(k - 1)] < best2) {
            best2 = miles[std::size_t(k - 1)];
            i2 = k;
        }
    }
    if (nopt == 1 && i2 != 0) {
        // The second survives when the angle at the best station, between the
        // way to the zone and the way to the second, is at most 90 degrees.
        const float d12 = DISTANCE(r, r.cand[m[i1 - 1]].NODE, r.cand[m[i2 - 1]].NODE);
        if (double(best2) * best2 > double(best1) * best1 + double(d12) * d12) i2 = 0;
    }
}

void BACKTR(const Run& r, std::int32_t a, std::int32_t b, std::int32_t c, float backd, float backpc,
            std::int32_t& flag) {
    auto overshoot = [](double zone, double cbd, double sta) {
        const double lo = std::min(zone, cbd), hi = std::max(zone, cbd);
        if (sta >= lo && sta <= hi) return 0.0;
        // Beyond the CBD, or behind the zone.
        const bool beyond_cbd = cbd >= zone ? sta > hi : sta < lo;
        return beyond_cbd ? std::fabs(cbd - sta) : std::fabs(zone - sta);
    };
    const float s = float(overshoot(r.XCOORD[a], r.XCOORD[c], r.XCOORD[b]) + overshoot(r.YCOORD[a], r.YCOORD[c], r.YCOORD[b]));
    const float g = DISTANCE(r, a, c);
    const float ratio = g > 0 ? float(double(s) / double(g)) : 0.0f;
    flag = ratio > backpc || s > backd ? 1 : 0;
}

// Drive time of station s's candidate, with the penalty beyond its range.
void drive_time(Run& r, int s, std::int32_t tt, Cand& c) {
    if (c.DIST <= r.range[s]) {
        c.IDAT = tt;
        c.TDAT = tt;
        c.ODAT = 0;
        c.WODAT = 0;
        return;
    }
    const float maxd = r.MAXD[s];
    // Minutes of the trip inside the range, by the trip's average speed.
    const float rin = c.DIST > 0 ? float(double(tt) * double(maxd) / double(c.DIST)) : 0.0f;
    const float x = float(double(tt) * 0.01 - double(rin) + 1.0);   // minutes beyond the range, plus one
    const double x3 = double(x) * x * x;
    const float p = float(x3 + double(rin));
    rec::write_list(CH_RPT, {c.DIST, maxd, c.DIST, tt, rin, p});
    c.IDAT = INT(double(rin) * 100.0 + 0.5);
    c.ODAT = saturate(std::int64_t(tt) - c.IDAT);
    c.WODAT = INT(x3 * 100.0 + 0.5);
    c.TDAT = INT(double(p) * 100.0 + 0.5);
}

// Generalised cost in minutes: drive time, operating cost, parking cost,
// station access time and terminal time.
void generalised_cost(const Run& r, int s, Cand& c) {
    const float opc = float(double(c.DIST) / 100.0 * double(r.AOC));
    const float ao = float(double(r.INFLAOC) * opc * double(r.vot()) / double(r.autocc()));
    const float subt = float(double(c.TDAT) / 100.0 * double(r.aatratio()) + double(ao) +
                             double(r.PARKCOST[s][r.period]) + double(r.ACCESSTIME[s][r.period]));
    const float wt = float(double(r.TERM) * double(r.ovtratio()));
    c.GCOST = INT((double(subt) + double(wt)) * 100.0 + 0.5);
    c.AOCOST = INT(double(opc) * 100.0 + 0.5);
    c.WPARK = r.WPARKH[s];
    c.WACT = r.WACTH[s];
    c.WTERM = INT(double(wt) * 100.0 + 0.5);
    c.RNG = r.RNGH[s];
}

void zone_loop(Run& r) {
    rec::write(rec::CONSOLE, T_LOOP_CON);
    rec::write(CH_RPT, T_NSETS, {std::int32_t(r.NSETS)});
    prepare_candidates(r);
    const auto ttable = std::int16_t(time_table(r));
    const bool any_used = r.setbeg[std::size_t(r.NSETS) + 1] > 0;

    for (std::int32_t z = 1; z <= r.ZONESI; ++z) {
        if (z % 100 == 0) rec::write(rec::CONSOLE, T_PROGRESS, {z});
        INTAB(r, CH_SKIM, std::span<std::int32_t>(r.distrow), std::int16_t(z), 2);
        INTAB(r, CH_SKIM, std::span<std::int32_t>(r.timerow), std::int16_t(z), ttable);
        if (r.DEL[z] == 1) {
            r.status[z] = 2;
            continue;
        }
        bool zero = false;
        for (int s = 1; s <= r.NSTA; ++s) {
            if (r.USE[s] == 0) continue;
            Cand& c = r.cand[s];
            c.NODE = r.NODE[s];
            c.DIST = r.distrow[r.SZONE[s]];
            if (c.DIST == 0) {
                zero = true;
                break;
            }
            drive_time(r, s, r.timerow[r.SZONE[s]], c);
            generalised_cost(r, s, c);
        }
        if (zero || !any_used) {
            r.status[z] = 1;
            continue;
        }
        const float dcbd = DISTANCE(r, z, r.CBDZONE);
        for (int j = 1; j <= r.NSETS; ++j) {
            const std::int32_t n = r.setbeg[std::size_t(j) + 1] - r.setbeg[std::size_t(j)];
            if (n == 0) continue;
            std::int32_t i1 = 1, i2 = 0;
            if (n > 1) CONN2(r, r.NOPT, j, n, i1, i2);
            const std::int32_t* m = r.members.data() + r.setbeg[std::size_t(j)];
            accept(r, z, j, r.cand[m[i1 - 1]], dcbd);
            if (i2 != 0) accept(r, z, j, r.cand[m[i2 - 1]], dcbd);
        }
        for (int k = 1; k <= r.NOVR[z]; ++k) {
            r.status[z] = 3;
            const std::int32_t node = r.OVRNODE[z][k];
            const std::int32_t s = node >= 0 && node <= MAXNODE ? r.laststa[node] : 0;
            const std::int32_t sz = s != 0 ? r.SZONE[s] : 0;
            if (sz == 0) {
                write_not_found(node);
            } else {
                write_override(z, node, float(double(r.distrow[sz]) / 100.0), r.OVRCOST[z][k]);
            }
        }
    }
}

}  // namespace vexlorn
