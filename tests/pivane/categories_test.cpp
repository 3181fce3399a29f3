// Zone categories and COMPDELTA, branch by branch with their boundaries.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pivane/pivane.hpp"

namespace {

// One connector of the zone: its distance in miles, its cost and its first XN value.
struct Leg {
    float dist;
    float cost;
    std::int32_t xn1;
};

// One row of the table: the percent walk given, the connectors, and the category, zeroing and the
// two COMPDELTA values expected after categorize.
struct Case {
    const char* name;
    std::int32_t w;          // production percent walk of the period
    std::vector<Leg> legs;
    std::int32_t cat;
    bool zeroed;             // both percent walks of the period set to 0
    float delta_cost;
    float delta_dist;
};

// MINPCW 15, AVGWALK 0.5 miles, AvgWalkTime 10 minutes; the MD period.
std::unique_ptr<pivane::Run> zone_with(const Case& c) {
    auto r = std::make_unique<pivane::Run>();
    r->ZONESA = 1;
    r->MINPCW = 15;
    r->AVGWALK = 0.5f;
    r->AvgWalkTime = 10.0f;
    r->period = 2;
    r->zone = 1;
    // Only the first of these is varied per case; the constant 33 and 44 show which percent walks
    // categorize may zero and which it must leave alone.
    r->PCW(1, 1, 2) = c.w;
    r->PCW(1, 2, 2) = 33;
    r->PCW(1, 1, 1) = 44;
    pivane::ZoneRec& z = r->zl(1);
    for (const Leg& l : c.legs) {
        // NumC counts the connectors, so `n` is each connector's 0-based slot; LegB gives each one
        // a distinct node.
        const int n = z.NumC++;
        z.LegB[n] = 100 + n;
        z.Dist[n] = l.dist;
        z.Cost[n] = l.cost;
        z.Xn1[n] = l.xn1;
    }
    return r;
}

TEST(Categories, EveryBranch) {
    // Near is under AVGWALK (0.3 < 0.5) and far above it; the path forms differ only by a nonzero
    // Xn1.
    const Leg near{0.3f, 6.0f, 0};
    const Leg far{0.8f, 16.0f, 0};
    const Leg near_path{0.3f, 6.0f, 7};
    const Leg far_path{0.8f, 16.0f, 7};
    // Expected deltas are worked from the shortest connector, e.g. "ordinary, long": 0.8 miles at
    // cost 16 gives 16 − 10 = 6 and 0.8 − 0.5 in double, rounded back to float.
    const Case cases[] = {
        {"no connectors", 100, {}, 1, true, 0, 0},
        {"paths, W 94", 94, {near_path}, 1, true, 0, 0},
        {"paths, W 95, short", 95, {near_path, far_path}, 3, false, 0, 0},
        {"paths, W 95, long", 95, {far_path}, 1, true, 0, 0},
        {"paths, W 95, exactly AVGWALK", 95, {{0.5f, 9.0f, 3}}, 1, true, 0, 0},
        {"ordinary, W 100, long", 100, {far, far_path}, 0, false, 0, 0},
        {"ordinary, W 100 before MINPCW", 100, {near}, 0, false, 0, 0},
        {"ordinary, W equal to MINPCW, short", 15, {near_path, near}, 2, false, 0, 0},
        {"ordinary, W one below MINPCW", 14, {far}, 1, true, 0, 0},
        {"ordinary, long", 50, {far, {1.5f, 30.0f, 0}}, 2, false, 6.0f, float(double(0.8f) - 0.5)},
        {"ordinary, shortest exactly AVGWALK", 50, {{0.5f, 12.5f, 0}}, 2, false, 2.5f, 0.0f},
        {"ordinary, equal shortest: first cost", 50, {{0.9f, 20.0f, 0}, {0.9f, 25.0f, 0}}, 2, false, 10.0f,
         float(double(0.9f) - 0.5)},
        {"ordinary, all beyond 99.99", 50, {{120.0f, 150.0f, 0}}, 2, false, float(double(99.99f) - 10.0),
         float(double(99.99f) - 0.5)},
    };
    for (const Case& c : cases) {
        // Each case builds its own Run, so nothing from one case carries into the next.
        auto r = zone_with(c);
        pivane::categorize(*r);
        const pivane::ZoneRec& z = r->zl(1);
        EXPECT_EQ(z.Cat, c.cat) << c.name;
        EXPECT_EQ(r->PCW(1, 1, 2), c.zeroed ? 0 : c.w) << c.name;
        EXPECT_EQ(r->PCW(1, 2, 2), c.zeroed ? 0 : 33) << c.name;
        EXPECT_EQ(r->PCW(1, 1, 1), 44) << c.name;  // the other period is not touched
        EXPECT_EQ(z.Delta[0], c.delta_cost) << c.name;
        EXPECT_EQ(z.Delta[1], c.delta_dist) << c.name;
    }
}

}  // namespace
