// The skim matrix files of the example model in examples/model/: 40 zones,
// 36 of them internal on a 6 x 6 grid two miles apart, four external zones
// far out.  Distances are 1.2 times the grid (Manhattan) distance, in
// hundredths of miles; a zone is half a mile from itself, except zone 8,
// which holds a station and is at distance 0 from itself.  Drive times in
// hundredths of minutes: 2.4 minutes a mile in the AM file (table 4), 2.0 in
// the MD file (table 3; its table 4 is never read).
#pragma once

#include <cstdlib>

#include "skim_file.hpp"

namespace vxtest {

struct Miles { int x, y; };

inline Miles example_zone(int z) {
    if (z >= 1 && z <= 36) return {2 * ((z - 1) % 6), 2 * ((z - 1) / 6)};
    switch (z) {
    case 37: return {-30, 5};
    case 38: return {40, 5};
    case 39: return {5, -30};
    default: return {5, 40};
    }
}

inline std::int32_t example_distance(int a, int b) {
    if (a == b) return a == 8 ? 0 : 50;
    const Miles p = example_zone(a), q = example_zone(b);
    return 120 * (std::abs(p.x - q.x) + std::abs(p.y - q.y));
}

inline std::int32_t example_value(int a, int table, int b) {
    const std::int32_t d = example_distance(a, b);
    switch (table) {
    case 2: return d;
    case 3: return d * 2;
    default: return d * 12 / 5;
    }
}

// AM: tables 2 and 4 (mask bits 1 and 3).  MD: tables 2, 3 and 4.
inline Blocked example_rhskims() { return skim_file(40, 0x0A, {2, 4}, example_value); }
inline Blocked example_fhskims() { return skim_file(40, 0x0E, {2, 3, 4}, example_value); }

}  // namespace vxtest
