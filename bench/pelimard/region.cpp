// Writes a PELIMARD region at the table limits into a directory: a peak and
// an off-peak link file of 500 routes with 500 links each, and the control
// file that names them.
//   pelimard_region DIR
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "pelimard/dbf_writer.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelimard_region DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    constexpr int ROUTES = 500;
    constexpr int LINKS = 500;
    // Period 1 writes PEAK.DBF with headways of 5 to 24. Period 2 writes OFFPEAK.DBF with headways
    // of 10 to 49, and every boarding and alighting count is divided by the period, so the
    // off-peak counts are half the peak ones.
    for (int period = 1; period <= 2; ++period) {
        dbf::Table t;
        t.fields = dbf::link_fields();
        // Room for all 500 × 500 = 250000 link records of one period.
        t.records.reserve(std::size_t(ROUTES) * LINKS);
        for (int r = 1; r <= ROUTES; ++r) {
            dbf::Link l;
            l.mode = 21 + r % 180;
            l.oper = 1 + r % 50;
            l.name = "ROUTE " + std::to_string(r);
            l.longname = "Benchmark route " + std::to_string(r) + (period == 1 ? " (peak)" : " (off-peak)");
            l.headway = period == 1 ? 5 + r % 20 : 10 + r % 40;
            double load = 0;
            for (int k = 1; k <= LINKS; ++k) {
                // Route r chains nodes r*1000+1 to r*1000+501, so the routes never share a node:
                // route 3 runs 3001-3002, 3002-3003, and on up to 3500-3501.
                l.a = r * 1000 + k;
                l.b = r * 1000 + k + 1;
                l.seq = k;
                l.dist = 0.25 + (k % 7) * 0.05;
                l.time = 0.75 + (k % 5) * 0.25;
                l.stopa = k % 9 != 0;
                l.ona = (k * 37 + r) % 23 / double(period);
                // The first link has no alightings, so the load starts at that link's boardings.
                l.offa = k == 1 ? 0 : (k * 29 + r) % 19 / double(period);
                // Load runs as boardings minus alightings and is held at zero or more. For route 1
                // in the peak, link 1 gives on 38 % 23 = 15, so load 15; link 2 gives on 75 % 23 =
                // 6 and off 59 % 19 = 2, so load 19.
                load = std::max(0.0, load + l.ona - l.offa);
                l.vol = load;
                l.onb = (k * 41 + r) % 17 / double(period);
                l.offb = (k * 31 + r) % 13 / double(period);
                l.rev_vol = load / 2;
                t.add(dbf::link_values(l));
            }
        }
        t.write(dir + (period == 1 ? "/PEAK.DBF" : "/OFFPEAK.DBF"));
    }
    // Binary mode writes the CRLF line ends exactly as given; the P and O entries name the two
    // link files by their bare names inside DIR.
    std::ofstream ctl(dir + "/PELIMARD.Ctl", std::ios::binary);
    ctl << "; PELIMARD benchmark region\r\nA    26z\r\nP    PEAK.DBF\r\nO    OFFPEAK.DBF\r\n";
    return 0;
}
