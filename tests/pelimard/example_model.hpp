// The link files of the example model (examples/model/peak_links.dbf and
// examples/model/offpeak_links.dbf), written by the dBase III writer.
// example_test.cpp checks that the committed files are exactly these and
// rewrites them when PELIMARD_WRITE_EXAMPLE is set.
//
// Five routes, listed in the same order in both files:
//   GREEN LINE   light rail (mode 22, operator 3), both periods;
//   BUS 12       crosstown bus (mode 31, operator 4), both periods, it does
//                not stop at node 2102;
//   EXPRESS 90X  express bus (mode 24, operator 3), peak only;
//   NIGHT OWL N1 bus (mode 31, operator 5), off-peak only;
//   SHUTTLE 3    local shuttle (mode 5, operator 4), both periods.
#pragma once

#include <vector>

#include "pelimard/dbf_writer.hpp"

namespace example {

struct Stop {  // one link: nodes, length, time, loads
    int a, b;
    double dist, time;
    int stopa;
    double vol, ona, offa, onb, offb;
};

inline void add_route(std::vector<dbf::Link>& out, const char* name, const char* longname, int mode, int oper,
                      double headway, const std::vector<Stop>& stops) {
    int seq = 0;
    for (const Stop& s : stops) {
        dbf::Link l;
        l.a = s.a;
        l.b = s.b;
        l.mode = mode;
        l.oper = oper;
        l.name = name;
        l.longname = longname;
        l.dist = s.dist;
        l.time = s.time;
        l.seq = ++seq;
        l.headway = headway;
        l.stopa = s.stopa;
        l.stopb = 1;
        l.vol = s.vol;
        l.ona = s.ona;
        l.offa = s.offa;
        l.onb = s.onb;
        l.offb = s.offb;
        // The reverse direction carries a share of the load.
        l.rev_vol = s.vol * 0.5;
        l.rev_ona = s.offb * 0.5;
        l.rev_offa = s.onb * 0.5;
        out.push_back(l);
    }
}

inline dbf::Table dated(const std::vector<dbf::Link>& links) {
    dbf::Table t = dbf::link_table(links);
    t.yy = 125;  // 2025
    t.mm = 3;
    t.dd = 14;
    return t;
}

inline dbf::Table peak() {
    std::vector<dbf::Link> l;
    add_route(l, "GREEN LINE", "Green Line - Harbour to Airport", 22, 3, 7.5,
              {{1001, 1002, 1.20, 3.00, 1, 120.0, 120.0, 0.0, 45.0, 30.0},
               {1002, 1003, 0.85, 2.25, 1, 135.0, 45.0, 30.0, 20.0, 60.0},
               {1003, 1004, 1.50, 3.75, 1, 95.0, 20.0, 60.0, 10.0, 40.0},
               {1004, 1005, 2.05, 4.50, 1, 65.0, 10.0, 40.0, 0.0, 65.0}});
    add_route(l, "BUS 12", "Crosstown 12 - Mill Road", 31, 4, 15.0,
              {{2101, 2102, 0.60, 2.40, 1, 24.0, 24.0, 0.0, 0.0, 0.0},
               {2102, 2103, 0.95, 3.80, 0, 24.0, 0.0, 0.0, 11.5, 6.5},
               {2103, 2104, 1.10, 4.10, 1, 29.0, 11.5, 6.5, 0.0, 29.0}});
    add_route(l, "EXPRESS 90X", "Express 90X - Park and Ride to Downtown", 24, 3, 20.0,
              {{3001, 3002, 6.40, 11.50, 1, 88.0, 88.0, 0.0, 0.0, 0.0},
               {3002, 3003, 3.25, 7.75, 1, 88.0, 0.0, 0.0, 0.0, 88.0}});
    add_route(l, "NIGHT OWL N1", "Night Owl N1 - Depot Loop", 31, 5, 0.0,
              {{4001, 4002, 2.20, 6.60, 1, 0.0, 0.0, 0.0, 0.0, 0.0},
               {4002, 4001, 2.30, 6.90, 1, 0.0, 0.0, 0.0, 0.0, 0.0}});
    add_route(l, "SHUTTLE 3", "Hospital Shuttle 3", 5, 4, 10.0,
              {{5001, 5002, 0.45, 2.00, 1, 14.0, 14.0, 0.0, 3.0, 14.0},
               {5002, 5001, 0.45, 2.00, 1, 3.0, 3.0, 14.0, 0.0, 3.0}});
    return dated(l);
}

inline dbf::Table offpeak() {
    std::vector<dbf::Link> l;
    add_route(l, "GREEN LINE", "Green Line - Harbour to Airport", 22, 3, 15.0,
              {{1001, 1002, 1.20, 3.25, 1, 52.5, 52.5, 0.0, 18.0, 12.5},
               {1002, 1003, 0.85, 2.50, 1, 58.0, 18.0, 12.5, 9.0, 24.0},
               {1003, 1004, 1.50, 4.00, 1, 43.0, 9.0, 24.0, 6.5, 17.25},
               {1004, 1005, 2.05, 4.75, 1, 32.25, 6.5, 17.25, 0.0, 32.25}});
    add_route(l, "BUS 12", "Crosstown 12 - Mill Road", 31, 4, 30.0,
              {{2101, 2102, 0.60, 2.20, 1, 9.0, 9.0, 0.0, 0.0, 0.0},
               {2102, 2103, 0.95, 3.50, 0, 9.0, 0.0, 0.0, 4.0, 2.5},
               {2103, 2104, 1.10, 3.90, 1, 10.5, 4.0, 2.5, 0.0, 10.5}});
    add_route(l, "EXPRESS 90X", "Express 90X - Park and Ride to Downtown", 24, 3, 0.0,
              {{3001, 3002, 6.40, 10.25, 1, 0.0, 0.0, 0.0, 0.0, 0.0},
               {3002, 3003, 3.25, 6.50, 1, 0.0, 0.0, 0.0, 0.0, 0.0}});
    add_route(l, "NIGHT OWL N1", "Night Owl N1 - Depot Loop", 31, 5, 60.0,
              {{4001, 4002, 2.20, 6.00, 1, 7.0, 7.0, 0.0, 2.0, 4.0},
               {4002, 4001, 2.30, 6.25, 1, 5.0, 2.0, 4.0, 0.0, 5.0}});
    add_route(l, "SHUTTLE 3", "Hospital Shuttle 3", 5, 4, 20.0,
              {{5001, 5002, 0.45, 2.00, 1, 6.0, 6.0, 0.0, 1.0, 6.0},
               {5002, 5001, 0.45, 2.00, 1, 1.0, 1.0, 6.0, 0.0, 1.0}});
    return dated(l);
}

}  // namespace example
