// Region generator of VEXLORN.
//
//   vexlorn_region example DIR   the skim files of the example model
//                                (examples/model/rhskims.bin, fhskims.bin)
//   vexlorn_region bench DIR [wide]
//                                the benchmark region: 9001 zones, 1000
//                                stations on 300 lines (300 station sets), a
//                                skim file with tables 1 to 4 for every zone;
//                                station ranges of 10 to 40 miles, or with
//                                "wide" 99.99 miles (no trip beyond a range)
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "example_model.hpp"
#include "skim_file.hpp"

namespace {

constexpr int ZONES = 9001;
// 9001 zones fill 94 whole rows of 95, and the last row holds only 71 zones.
constexpr int SIDE = 95;        // zones on a 95 x 95 grid, half a mile apart
constexpr int STATIONS = 1000;
constexpr int LINES = 300;
// Zone 4513 sits at column 47 and row 47, the middle of the grid.
constexpr int CBD = 47 * SIDE + 48;

// Columns and rows start at zero: zone 96 is at (0, 1).
int gx(int z) { return (z - 1) % SIDE; }
int gy(int z) { return (z - 1) / SIDE; }

// Hundredths of miles: 1.2 times the grid distance; a zone is a quarter of
// a mile from itself.
std::int32_t distance(int a, int b) {
    if (a == b) return 25;
    // Each grid step is 0.5 miles × 1.2 = 60 hundredths, so zones 1 and 97, one step apart each
    // way, are 120 apart.
    return 60 * (std::abs(gx(a) - gx(b)) + std::abs(gy(a) - gy(b)));
}

// For d = 120, tables 1 to 4 give 60, 120, 300 and 240.
std::int32_t value(int a, int table, int b) {
    const std::int32_t d = distance(a, b);
    switch (table) {
    case 1: return d / 2;
    case 2: return d;
    case 3: return d * 5 / 2;
    default: return d * 2;   // 30 miles an hour, hundredths of minutes
    }
}

// True only if every byte was written.
bool put(std::FILE* f, const std::string& s) { return std::fwrite(s.data(), 1, s.size(), f) == s.size(); }

std::string key(const std::string& k, const std::string& v) {
    std::string s = k;
    s.resize(29, ' ');
    return s + v + "\r\n";
}

int bench(const std::string& dir, bool wide) {
    // The skim file, zone by zone.
    std::FILE* f = std::fopen((dir + "/skims.bin").c_str(), "wb");
    if (f == nullptr) return 1;
    {
        vxtest::Blocked head;
        vxtest::header(head, ZONES, 0x0F);
        if (!put(f, head.bytes())) return 1;
    }
    std::vector<std::int32_t> row(ZONES);
    // Each zone's four table rows are gathered in one buffer and written with a single fwrite. The
    // row vector is reused for every zone and table.
    for (int z = 1; z <= ZONES; ++z) {
        vxtest::Blocked part;
        part.bytes().clear();
        for (int t = 1; t <= 4; ++t) {
            for (int c = 1; c <= ZONES; ++c) row[std::size_t(c - 1)] = value(z, t, c);
            vxtest::row_records(part, z, t, row);
        }
        if (!put(f, part.bytes())) return 1;
    }
    std::fclose(f);

    // A fixed seed, with draws in a fixed order: station zones, station data, overrides, then
    // deleted zones. Any draw added earlier shifts every value after it.
    std::mt19937 rng(20240501);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    // Nodes: the zone centroids, then one node per station.
    std::string nodes;
    char buf[256];
    auto node_line = [&](int n, double xmiles, double ymiles) {
        // Miles become feet at 5280 a mile.
        std::snprintf(buf, sizeof buf, "%6d%10.2f%10.2f\r\n", n, xmiles * 5280.0, ymiles * 5280.0);
        nodes += buf;
    };
    for (int z = 1; z <= ZONES; ++z) node_line(z, 0.5 * gx(z), 0.5 * gy(z));
    std::vector<int> szone(STATIONS + 1);
    for (int s = 1; s <= STATIONS; ++s) {
        szone[std::size_t(s)] = uniform(1, ZONES);
        // Station node 10000+s lies 0.1 miles along each axis from its zone's centroid, and
        // several stations may share a zone.
        node_line(10000 + s, 0.5 * gx(szone[std::size_t(s)]) + 0.1, 0.5 * gy(szone[std::size_t(s)]) + 0.1);
    }

    // Stations: every one used.
    std::string stations;
    for (int s = 1; s <= STATIONS; ++s) {
        // Without "wide", a station's range is 10.00 to 40.00 miles in steps of 0.01.
        const double maxd = wide ? 99.99 : uniform(1000, 4000) / 100.0;
        const double park_am = uniform(0, 4) * 100, park_md = uniform(0, 2) * 100;
        const double access_am = uniform(5, 50) / 10.0, access_md = uniform(5, 50) / 10.0;
        std::snprintf(buf, sizeof buf, "%4d%6d%6d%6.2f%6d%6.0f%6.0f%6.1f%6.1f%3d\r\n", s, 10000 + s,
                      szone[std::size_t(s)], maxd, 1, park_am, park_md, access_am, access_md, 1);
        stations += buf;
    }

    // Lines: line k serves the stations k, k + 300, k + 600 (and k + 900).
    std::string lines = "; benchmark lines\r\n";
    for (int k = 1; k <= LINES; ++k) {
        // Every third line gets a mode from 21 to 25; the others get modes from 1 to 10.
        const int mode = k % 3 == 0 ? 21 + k % 5 : 1 + k % 10;
        std::snprintf(buf, sizeof buf, "LINE NAME=\"L%d\", MODE=%d, HEADWAY[1]=%d, HEADWAY[2]=%d,\r\n", k, mode,
                      10 + k % 20, 20 + k % 10);
        lines += buf;
        std::string n = " N=";
        for (int s = k; s <= STATIONS; s += LINES) {
            if (s != k) n += ", ";
            n += std::to_string(10000 + s);
        }
        lines += n + "\r\n";
    }

    std::string prem, pri;
    // Thirty three-column entries, one per mode: premium is 1 only for modes 21 to 25, and
    // priority is 1 from mode 21 up and 5 below it.
    for (int m = 1; m <= 30; ++m) {
        std::snprintf(buf, sizeof buf, "%3d", m >= 21 && m <= 25 ? 1 : 0);
        prem += buf;
        std::snprintf(buf, sizeof buf, "%3d", m >= 21 ? 1 : 5);
        pri += buf;
    }
    std::string mas;
    const char* files[][2] = {{"RHSKIMS", "skims.bin"},       {"FHSKIMS", "skims.bin"},
                              {"NODESFILE", "nodes.dat"},     {"STATDATAFILE", "stations.dat"},
                              {"AUTOAM", "autoam.con"},       {"AUTOMD", "automd.con"},
                              {"VEXLORNRPT", "vexlorn.rpt"},  {"TRANSITLINEFILE", "lines.lin"},
                              {"AUTODATAM", "autodatam.con"}, {"AUTODATMD", "autodatmd.con"},
                              {"ACONLISTAM", "aconam.lst"},   {"ACONLISTMD", "aconmd.lst"},
                              {"XTRAAUTOFILEAM", "xtraam.dat"}, {"XTRAAUTOFILEMD", "xtramd.dat"},
                              {"AUTODELFILEAM", "delam.dat"}, {"AUTODELFILEMD", "delmd.dat"}};
    for (auto& kv : files) mas += key(kv[0], kv[1]);
    const std::string parms[][2] = {{"ZONESA", "9001"},      {"ZONESI", "9001"},       {"CBDZONE", std::to_string(CBD)},
                                    {"DESCRIPTION", "'BENCHMARK REGION'"},
                                    {"TERM", "2.0"},         {"NOPT", "1"},            {"BACKD", "3.0"},
                                    {"BACKPC", "0.3"},       {"UNITS", "5280.0"},      {"MAXMODE", "30"},
                                    {"PREMIUMFLAG", prem},   {"MODEPRIORITY", pri},    {"VOTAM", "12.0"},
                                    {"VOTMD", "9.0"},        {"OVTRATIOAM", "2.0"},    {"OVTRATIOMD", "1.5"},
                                    {"AATRATIOAM", "1.0"},   {"AATRATIOMD", "1.0"},    {"AUTOCCPNR", "1.1"},
                                    {"AUTOCCKNR", "1.5"},    {"AOC", "12.5"},          {"INFLTRANSITFARE", "1.0"},
                                    {"INFLAOC", "1.05"},     {"INFLPARKINGCOST", "1.0"}};
    for (auto& kv : parms) mas += key(kv[0], kv[1]);

    // A few over-rides and deleted zones.
    std::string ovr, del;
    for (int i = 0; i < 200; ++i) {
        const int zone = uniform(1, ZONES), station = uniform(1, STATIONS);
        const double cost = uniform(500, 3000) / 100.0;
        // Every fourth override line, where i % 4 == 3, starts with '-'. Zones and stations may
        // repeat among the 200 lines.
        std::snprintf(buf, sizeof buf, "%c %6d%6d%10.2f\r\n", i % 4 == 3 ? '-' : ' ', zone, 10000 + station, cost);
        ovr += buf;
    }
    for (int i = 0; i < 100; ++i) {
        std::snprintf(buf, sizeof buf, "%5d\r\n", uniform(1, ZONES));
        del += buf;
    }

    const std::pair<const char*, std::string*> out[] = {{"TRANSIT.MAS", &mas}, {"nodes.dat", &nodes},
                                                         {"stations.dat", &stations}, {"lines.lin", &lines},
                                                         {"xtraam.dat", &ovr}, {"delam.dat", &del}};
    // Writing stops at the first file that fails and returns 1.
    for (auto& [name, text] : out)
        if (!vxtest::write_file(dir + "/" + name, *text)) return 1;
    return 0;
}

int example(const std::string& dir) {
    // The && means fhskims.bin is tried only after rhskims.bin succeeds; the result is 0 only if
    // both were written.
    return vxtest::write_file(dir + "/rhskims.bin", vxtest::example_rhskims().bytes()) &&
                   vxtest::write_file(dir + "/fhskims.bin", vxtest::example_fhskims().bytes())
               ? 0
               : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // "wide" is accepted only as the fourth argument of bench mode; any other fourth word falls
    // through to the usage message.
    if ((argc == 3 || (argc == 4 && std::strcmp(argv[3], "wide") == 0)) && std::strcmp(argv[1], "bench") == 0)
        return bench(argv[2], argc == 4);
    if (argc == 3 && std::strcmp(argv[1], "example") == 0) return example(argv[2]);
    std::fprintf(stderr, "usage: vexlorn_region bench DIR [wide] | example DIR\n");
    return 2;
}
