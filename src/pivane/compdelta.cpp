// Zone categories: from its connectors and its production percent walk every
// zone of the period is dropped (1), shortened (2) or kept (0, 3).
#include "pivane.hpp"

namespace pivane {

void assign_categories(Run& r) {
    progress(" Applying categories...");
    for (r.zone = 1; r.zone <= r.ZONESA; ++r.zone) categorize(r);
}

namespace {

// Category 1: the zone's two percent walks of the period become 0.
void drop_zone(Run& r) {
    r.zl(r.zone).Cat = 1;
    r.PCW(r.zone, 1, r.period) = 0;
    r.PCW(r.zone, 2, r.period) = 0;
}

}  // namespace

void categorize(Run& r) {
    ZoneRec& zr = r.zl(r.zone);
    const std::int32_t w = r.PCW(r.zone, 1, r.period);
    if (zr.NumC == 0) {
        drop_zone(r);
        return;
    }
    bool all_paths = true;
    for (int n = 1; n <= zr.NumC; ++n)
        if (zr.Xn1[n - 1] == 0) all_paths = false;
    if (all_paths) {
        if (w >= 95) {
            zr.Cat = 3;
            COMPDELTA(r, 3);
        } else {
            drop_zone(r);
        }
    } else if (w == 100) {
        zr.Cat = 0;
    } else if (w < r.MINPCW) {
        drop_zone(r);
    } else {
        zr.Cat = 2;
        COMPDELTA(r, 2);
    }
}

void COMPDELTA(Run& r, std::int32_t category) {
    ZoneRec& zr = r.zl(r.zone);
    float shortest = 99.99f;
    float cost = 99.99f;
    for (int n = 1; n <= zr.NumC; ++n) {
        if (zr.Dist[n - 1] < shortest) {
            shortest = zr.Dist[n - 1];
            cost = zr.Cost[n - 1];
        }
    }
    if (shortest < r.AVGWALK) return;
    if (category == 3) {
        drop_zone(r);
    } else if (category == 2) {
        zr.Delta[0] = float(double(cost) - double(r.AvgWalkTime));
        zr.Delta[1] = float(double(shortest) - double(r.AVGWALK));
    }
}

}  // namespace pivane
