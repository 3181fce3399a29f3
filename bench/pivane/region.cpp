// Writes a PIVANE region of 5000 zones with 25000 walk connectors per period
// (the size of the program's tables) into a directory: the master key file,
// the AM and MD leg files and the percent-walk file.
//
//   pivane_region DIR
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int ZONES = 5000;
constexpr int PER_ZONE = 5;  // 25000 connectors a period

// A 64-bit linear congruential generator with a fixed seed, so every run writes the same region.
// next(n) takes the high bits s >> 33 modulo n and gives 0 to n-1.
struct Lcg {
    std::uint64_t s = 20070226;
    unsigned next(unsigned n) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return unsigned((s >> 33) % n);
    }
};

// The name is padded or cut to 29 columns and followed by the value: "ZONESA", 23 blanks, then
// "5000".
std::string key(const char* k, const std::string& v) {
    std::string line(k);
    line.resize(29, ' ');
    return line + v + "\r\n";
}

// Each call draws from the shared generator. The region's contents therefore depend on the order
// in which main writes pcwalk.dat, the AM legs and the MD legs.
void legs(const std::string& path, Lcg& g, int period) {
    std::ofstream out(path, std::ios::binary);
    out << "; walk connectors, period " << period << "\r\n";
    char buf[160];
    for (int z = 1; z <= ZONES; ++z) {
        // Zones with all connectors on paths are one in ten.
        const bool paths = g.next(10) == 0;
        for (int n = 0; n < PER_ZONE; ++n) {
            // The far end of a connector is a node from 5001 to 25000, so it is never a zone; it
            // may repeat within a zone or across zones.
            const int b = ZONES + 1 + int(g.next(20000));
            // Distance runs 0.05 to 1.54 miles, and cost is the minutes at 3 miles an hour: 0.50
            // miles costs 10.00.
            const double dist = 0.05 + g.next(150) / 100.0;
            const double cost = dist / 3.0 * 60.0;
            const char ow = g.next(4) == 0 ? 'F' : 'T';
            // In path zones every connector carries two XN nodes, b+1 and b+2. Other zones
            // alternate a padded fixed-width line for even n with a compact one for odd n.
            if (paths)
                std::snprintf(buf, sizeof buf, "NT LEG=%d-%d MODE=1 COST=%.2f DIST=%.2f ONEWAY=%c XN=%d %d\r\n",
                              z, b, cost, dist, ow, b + 1, b + 2);
            else if (n % 2 == 0)
                std::snprintf(buf, sizeof buf, "NT LEG=%6d-%6d MODE=  2 DIST= %5.2f COST= %7.2f ONEWAY=%c\r\n", z,
                              b, dist, cost, ow);
            else
                std::snprintf(buf, sizeof buf, "NT LEG=%d-%d MODE=1 COST=%.2f DIST=%.2f ONEWAY=%c\r\n", z, b, cost,
                              dist, ow);
            out << buf;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pivane_region DIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    // One generator feeds pcwalk.dat, then walkam.leg, then walkmd.leg, so the AM and MD legs
    // differ from each other.
    Lcg g;
    {
        std::ofstream mas(dir + "Transit.Mas", std::ios::binary);
        mas << key("DESCRIPTION", "Benchmark region of 5000 zones") << key("FLEGINAM", "walkam.leg")
            << key("FLEGINMD", "walkmd.leg") << key("FLEGOUTAM", "walkam.out") << key("FLEGOUTMD", "walkmd.out")
            << key("FPCWALKIN", "pcwalk.dat") << key("FPCWALKOUT", "pcwalk.out") << key("WALKSPD", "3.0")
            << key("AVGWALK", "0.500") << key("ZONESA", "5000") << key("MINPCW", "15");
    }
    {
        std::ofstream pcw(dir + "pcwalk.dat", std::ios::binary);
        char buf[64];
        for (int z = 1; z <= ZONES; ++z) {
            const unsigned pick = g.next(10);
            // One zone in ten gets 100 and one in ten gets 96; the rest draw a second number from
            // 0 to 99. The three columns after it each run from 0 to 100.
            const int pk = pick == 0 ? 100 : pick == 1 ? 96 : int(g.next(100));
            std::snprintf(buf, sizeof buf, "%5d%6d%6d%6d%6d\r\n", z, pk, int(g.next(101)), int(g.next(101)),
                          int(g.next(101)));
            pcw << buf;
        }
    }
    legs(dir + "walkam.leg", g, 1);
    legs(dir + "walkmd.leg", g, 2);
    return 0;
}
