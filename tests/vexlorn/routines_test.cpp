// VEXLORN's routines in process: the skim row reader and its flags, the drive
// time of a candidate, the choice within a set, the backtracking test, the
// rewriting of line-file lines, the run date and GETALT.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cmath>
#include <limits>
#include <memory>

#include "vexlorn/conventions.hpp"
#include "record/record.hpp"
#include "skim_file.hpp"
#include "vexlorn/vexlorn.hpp"
#include "vx_run.hpp"

namespace {

using vexlorn::Run;
using Words = std::vector<std::int16_t>;

class Routines : public ::testing::Test {
protected:
    void SetUp() override {
        const char* argv[] = {"vexlorn", "AM"};
        rec::start(vexlorn::CONVENTIONS, 2, argv);
        r->period = 1;
        rec::open(vexlorn::CH_RPT, (d.path() / "report.txt").string(), rec::Way::OpenOrCreate, rec::Form::Text,
                  rec::Ask::Nothing, rec::Start::Empty);
    }
    void TearDown() override { rec::finish(); }

    // A blocked file of data records (zone, table, packed words) on channel 11.
    void skim(const std::vector<Words>& records) {
        vxtest::Blocked f;
        for (const Words& w : records) {
            Words rec{std::int16_t(w.size())};
            rec.insert(rec.end(), w.begin(), w.end());
            f.words(rec);
        }
        d.write("skim.bin", f.bytes());
        rec::open(vexlorn::CH_SKIM, (d.path() / "skim.bin").string(), rec::Way::Existing, rec::Form::Blocked);
    }
    std::vector<std::int32_t> row(std::int16_t zone, std::int16_t table) {
        vexlorn::INTAB(*r, vexlorn::CH_SKIM, std::span<std::int32_t>(r->distrow), zone, table);
        return {r->distrow.begin() + 1, r->distrow.begin() + 1 + r->zone_count};
    }

    vxtest::WorkDir d;
    std::unique_ptr<vexlorn::Run> r = std::make_unique<vexlorn::Run>();
};

using vxtest::column_word;
using vxtest::high_word;
using vxtest::low_word;
using vxtest::middle_word;

TEST_F(Routines, IntabDecodesPackedRowWords) {
    struct Case {
        int zones;
        std::vector<Words> records;
        std::vector<std::int32_t> row;
    };
    const Case cases[] = {
        {3, {{5, 2, low_word(120), low_word(95), low_word(7)}}, {120, 95, 7}},
        {7, {{5, 2, column_word(7), low_word(300)}}, {0, 0, 0, 0, 0, 0, 300}},
        {1, {{5, 2, high_word(1), middle_word(2), low_word(3)}}, {268468227}},
        {2, {{5, 2, middle_word(16383), low_word(16383), high_word(15), middle_word(0), low_word(1)}},
         {268435455, -268435455}},
        // The counter moves at every record of the row: a record that ran
        // out after a low word passes a column over ...
        {5, {{5, 2, low_word(1), low_word(2)}, {5, 2, low_word(4), low_word(5)}}, {1, 2, 0, 4, 5}},
        // ... after a column word 0 the next record starts at column 1 ...
        {2, {{5, 2, low_word(1), column_word(0)}, {5, 2, low_word(6), low_word(8)}}, {7, 8}},
        // ... and a record that starts with a column word goes where it says.
        {3, {{5, 2, low_word(1), low_word(2)}, {5, 2, column_word(3), low_word(3)}}, {1, 2, 3}},
        // Lower zones and tables are passed over; words after the last column are not looked at.
        {2, {{4, 2, low_word(9), low_word(9)}, {5, 1, low_word(9), low_word(9)}, {5, 2, low_word(1), low_word(2), low_word(99)}},
         {1, 2}},
    };
    for (const Case& c : cases) {
        r->zone_count = c.zones;
        skim(c.records);
        EXPECT_EQ(row(5, 2), c.row);
        rec::close(vexlorn::CH_SKIM);
    }
}

TEST_F(Routines, IntabReadsOneForwardPassAndClearsEachRow) {
    r->zone_count = 2;
    skim({{1, 1, low_word(11), low_word(12)},
          {1, 2, low_word(21), low_word(22)},
          {1, 3, low_word(31), low_word(32)},
          {1, 4, low_word(41), low_word(42)},
          {2, 2, column_word(2), low_word(5)},
          {2, 4, low_word(6), low_word(7)}});
    EXPECT_EQ(row(1, 2), (std::vector<std::int32_t>{21, 22}));
    EXPECT_EQ(row(1, 4), (std::vector<std::int32_t>{41, 42}));
    EXPECT_EQ(row(2, 2), (std::vector<std::int32_t>{0, 5}));
    EXPECT_EQ(row(2, 4), (std::vector<std::int32_t>{6, 7}));
}

TEST_F(Routines, UntabAndTheChoiceOfTheTimeTable) {
    std::array<std::int32_t, 16> flags{};
    vexlorn::UNTAB(std::int16_t(0x8005), flags);
    EXPECT_EQ(flags, (std::array<std::int32_t, 16>{0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    struct Case { int flag1, period, table; };
    for (const Case c : {Case{0, 1, 4}, Case{0, 2, 3}, Case{1, 1, 4}, Case{1, 2, 4}}) {
        r->tables[1] = c.flag1;
        r->period = c.period;
        EXPECT_EQ(vexlorn::time_table(*r), c.table);
    }
}

TEST_F(Routines, DriveTimeInsideAndBeyondTheRange) {
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::int32_t tt;
        float maxd;
        std::int32_t dist, idat, odat, wodat, tdat;
    };
    const Case cases[] = {
        {1000, 5.10f, 509, 1000, 0, 0, 1000},         // at the range: 5.10 holds 509
        {1000, 5.10f, 510, 1000, 0, 100, 1100},       // one minute of penalty
        {1200, 5.0f, 600, 1000, 200, 2700, 3700},     // R 10, X 3
        // X is kept as a 32-bit real: 2.0369768 cubed plus R gives 19.244999
        // (1924), where X unrounded would give 1925 ...
        {1183, 5.10f, 559, 1079, 104, 845, 1924},
        // ... and 5.8867173 cubed gives 204.00 (20400), not 20399.
        {2107, 5.10f, 664, 1618, 489, 20400, 22018},
        {5999, 6.0f, 400, 5999, 0, 0, 5999},
        {100000, 5.0f, 900, 55556, 44444, MAX, MAX},  // X cubed far beyond 32 bits: held at the largest
        {2000000000, 1.0f, 200, 1000000000, 1000000000, MAX, MAX},
    };
    for (const Case& c : cases) {
        r->MAXD[1] = c.maxd;
        r->range[1] = vexlorn::INT(double(c.maxd) * 100.0);
        vexlorn::Cand k{};
        k.DIST = c.dist;
        vexlorn::drive_time(*r, 1, c.tt, k);
        EXPECT_EQ(k.IDAT, c.idat) << c.tt;
        EXPECT_EQ(k.ODAT, c.odat) << c.tt;
        EXPECT_EQ(k.WODAT, c.wodat) << c.tt;
        EXPECT_EQ(k.TDAT, c.tdat) << c.tt;
    }
    rec::close(vexlorn::CH_RPT);
    EXPECT_EQ(d.read("report.txt"),
              vxtest::crlf({"         510        5.100000         510        1000       10.000000", "       11.000000",
                            "         600        5.000000         600        1200       10.000000", "       37.000000",
                            "         559        5.100000         559        1183       10.793023", "       19.244999",
                            "         664        5.100000         664        2107       16.183283", "      220.178299",
                            "         900        5.000000         900      100000      555.555542", "    8.838598E+07",
                            "         200        1.000000         200  2000000000    1.000000E+07", "    1.000000E+21"}));
}

TEST_F(Routines, GeneralisedCostKeepsEachPartAs32BitReal) {
    // The hand region's weights: AOC 10 cents a mile, VOT 0.1, two a car,
    // AATRATIO 1.25, TERM 1 weighted by 2.
    r->AOC = 10.0f;
    r->INFLAOC = 1.0f;
    r->VOT[1] = float(1.0 / (6.0 * 100.0 / 60.0));
    r->AUTOCC[1] = 2.0f;
    r->AATRATIO[1] = 1.25f;
    r->TERM = 1.0f;
    r->OVTRATIO[1] = 2.0f;
    struct Case {
        float aoc, park, access;
        std::int32_t dist, tdat, aocost, gcost;
    };
    const Case cases[] = {
        {10.0f, 5.0f, 3.0f, 500, 1000, 5000, 2500},   // 12.50 + 2.50 + 5 + 3 + 2
        {10.0f, 0.0f, 2.0f, 300, 900, 3000, 1675},
        // SUBT 0.15 + 0.025 + 2 is stored as 2.1749999: 4.17, not 4.18.
        {10.0f, 0.0f, 2.0f, 5, 12, 50, 417},
        // OPC 0.29 x 12.5 is stored as 3.625: AOCOST 363, not 362.
        {12.5f, 0.0f, 2.0f, 29, 100, 363, 543},
    };
    for (const Case& c : cases) {
        r->AOC = c.aoc;
        r->PARKCOST[1][1] = c.park;
        r->ACCESSTIME[1][1] = c.access;
        vexlorn::Cand k{};
        k.DIST = c.dist;
        k.TDAT = c.tdat;
        vexlorn::generalised_cost(*r, 1, k);
        EXPECT_EQ(k.AOCOST, c.aocost) << c.dist;
        EXPECT_EQ(k.GCOST, c.gcost) << c.dist;
        EXPECT_EQ(k.WTERM, 200) << c.dist;
    }
}

TEST_F(Routines, IntHoldsValuesBeyond32BitsAtTheEnds) {
    EXPECT_EQ(vexlorn::INT(2.9), 2);
    EXPECT_EQ(vexlorn::INT(-2.9), -2);
    EXPECT_EQ(vexlorn::INT(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(vexlorn::INT(-1e12), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(vexlorn::INT(std::nan("")), std::numeric_limits<std::int32_t>::max());
}

// One set of candidates at the given nodes and skim distances.
void one_set(Run& r, const std::vector<std::pair<std::int32_t, std::int32_t>>& nodes_and_dist) {
    r.NSETS = 1;
    r.setbeg[1] = 0;
    r.setbeg[2] = std::int32_t(nodes_and_dist.size());
    for (std::size_t k = 0; k < nodes_and_dist.size(); ++k) {
        const auto s = std::int32_t(k + 1);
        r.members[k] = s;
        r.cand[s].NODE = nodes_and_dist[k].first;
        r.cand[s].DIST = nodes_and_dist[k].second;
    }
}

TEST_F(Routines, Conn2ChoosesNearestAndSecondWithTheAngleTest) {
    // Zone at (0,0); nodes 1 (3,0), 2 (5,0), 3 (0,4).
    r->XCOORD[1] = 3;
    r->XCOORD[2] = 5;
    r->YCOORD[3] = 4;
    struct Case {
        std::vector<std::pair<std::int32_t, std::int32_t>> cands;
        std::int32_t nopt, i1, i2;
    };
    const Case cases[] = {
        {{{1, 300}, {2, 500}}, 1, 1, 0},             // 25 > 9 + 4: the second is dropped
        {{{1, 300}, {3, 400}}, 1, 1, 2},             // 16 <= 9 + 25: it stays
        {{{2, 500}, {1, 300}}, 2, 2, 1},             // without the angle test it stays
        {{{2, 500}, {1, 300}}, 0, 2, 1},
        {{{1, 400}, {2, 400}, {3, 400}}, 0, 1, 2},   // equal distances: the earlier station
        // 2.40 miles is not exact in 32 bits (2.4000001): equal distances still
        // compare equal, for the best and for the second.
        {{{1, 240}, {2, 240}}, 0, 1, 2},
        {{{2, 500}, {1, 240}, {3, 240}}, 0, 2, 3},
        {{{1, 10}, {2, 240}, {3, 240}}, 0, 1, 2},
        {{{1, 10000000}, {2, 10000000}}, 1, 1, 0},   // none below 99999.9 miles
    };
    for (const Case& c : cases) {
        one_set(*r, c.cands);
        std::int32_t i1 = -1, i2 = -1;
        vexlorn::CONN2(*r, c.nopt, 1, std::int32_t(c.cands.size()), i1, i2);
        EXPECT_EQ(i1, c.i1);
        EXPECT_EQ(i2, c.i2);
    }
}

TEST_F(Routines, BacktrackingByOvershootOutsideZoneAndCbd) {
    struct Case {
        float zx, zy, cx, cy, sx, sy, backd, backpc;
        std::int32_t flag;
    };
    const Case cases[] = {
        {0, 0, 10, 0, 12, 1, 99, 0.29f, 1},   // overshoots 2 and 1: S 3, ratio 0.3
        {0, 0, 10, 0, 12, 1, 3, 0.3f, 0},     // both tests are strict
        {0, 0, 10, 0, 12, 1, 2.9f, 99, 1},
        {0, 0, 10, 0, 5, 0, 0, 0, 0},         // between zone and CBD
        {0, 0, 10, 0, -2, 0, 1.9f, 99, 1},    // behind the zone
        {0, 0, 10, 0, -2, 0, 2, 99, 0},
        {10, 0, 10, 0, 7, 4, 7, 0, 0},        // zone on the CBD: only BACKD
        {10, 0, 10, 0, 7, 4, 6.9f, 99, 1},
        {20, 0, 10, 0, 5, 0, 5, 0.5f, 0},     // behind the CBD seen from the zone
        // RATIO is a 32-bit real: 7 / 10 is stored as the BACKPC read as 0.7,
        // so it does not exceed it.
        {0, 0, 10, 0, 17, 0, 99, 0.7f, 0},
        {0, 0, 10, 0, 17, 0, 99, 0.69f, 1},
    };
    for (const Case& c : cases) {
        r->XCOORD[1] = c.zx; r->YCOORD[1] = c.zy;
        r->XCOORD[2] = c.cx; r->YCOORD[2] = c.cy;
        r->XCOORD[3] = c.sx; r->YCOORD[3] = c.sy;
        std::int32_t flag = -1;
        vexlorn::BACKTR(*r, 1, 3, 2, c.backd, c.backpc, flag);
        EXPECT_EQ(flag, c.flag) << c.sx << "," << c.sy << " " << c.backd << " " << c.backpc;
    }
    r->XCOORD[1] = -1; r->YCOORD[1] = 2;
    r->XCOORD[3] = 2; r->YCOORD[3] = -2;
    EXPECT_EQ(vexlorn::DISTANCE(*r, 1, 3), 5.0f);
}

std::string pad(std::string s, std::size_t n) {
    s.resize(std::max(n, s.size()), ' ');
    return s;
}

TEST(RewriteLine, LineFileLinesBecomeKeywordGroupLines) {
    struct Case {
        std::string in;
        bool kept, starts;
        std::string out;
    };
    const std::string long115 = pad("LINE MODE=5,", 110) + "N=123";
    const std::string long118 = pad("LINE MODE=5,", 113) + "N=123";
    const Case cases[] = {
        {"LINE NAME='L1', MODE=21, HEADWAY[1]=10, HEADWAY[2]=0, N=101,-102,103", true, true,
         pad("&LINE NAME='L1', MODE=21, HEADWAY(1)=10, HEADWAY(2)=0, NODES=101,-102,103", 120)},
        {"   N=5, 6 ; comment", false, false, ""},
        {";", false, false, ""},
        {"line name='x'", true, false, pad("line name='x'", 120)},
        {"  NAME='SKYLINE', N=4", true, true, pad("  NAME='SKY&LINE', NODES=4", 120)},
        {"  NODES=1, 2 N=3", true, false, pad("  NODES=1, 2 NODES=3", 120)},
        {"", true, false, pad("", 120)},
        // 115 columns: exactly 120 as ever; longer lines keep every character.
        {long115, true, true, pad("&LINE MODE=5,", 111) + "NODES=123"},
        {long118, true, true, pad("&LINE MODE=5,", 114) + "NODES=123"},
        {pad("X", 130) + "Y", true, false, pad("X", 130) + "Y"},
    };
    for (const Case& c : cases) {
        std::string out;
        bool starts = false;
        EXPECT_EQ(vexlorn::rewrite_line(c.in, out, starts), c.kept) << c.in;
        if (!c.kept) continue;
        EXPECT_EQ(starts, c.starts) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
    std::string out;
    bool starts = false;
    vexlorn::rewrite_line(long115, out, starts);
    EXPECT_EQ(out.size(), 120u);
    vexlorn::rewrite_line(long118, out, starts);
    EXPECT_EQ(out.size(), 123u);
}

// Each character of `text` is one of the characters listed for its column.
bool matches(const std::array<char, 8>& text, const std::array<std::string_view, 8>& allowed) {
    for (std::size_t i = 0; i < 8; ++i)
        if (allowed[i].find(text[i]) == std::string_view::npos) return false;
    return true;
}

TEST_F(Routines, DattimGivesDateAndTimeInTwoColumnFields) {
    std::array<char, 8> date{}, time{};
    vexlorn::DATTIM(rec::Text(date), rec::Text(time));
    const std::string_view digit = "0123456789";
    EXPECT_TRUE(matches(date, {" 1", digit, "/", " 123", digit, "/", " 123456789", digit}));
    EXPECT_TRUE(matches(time, {" 12", digit, ":", " 12345", digit, ":", " 12345", digit}));
}

TEST_F(Routines, GetaltPutsTheControlFileExtensionBehindThePoint) {
    char old_dir[4096];
    ASSERT_NE(::getcwd(old_dir, sizeof old_dir), nullptr);
    ASSERT_EQ(::chdir(d.path().c_str()), 0);
    auto name = [](const std::string& s) {
        std::string t = s;
        t.resize(40, ' ');
        return t;
    };
    std::string n = name("trips.dat");
    vexlorn::GETALT(*r, rec::Text(n.data(), n.size()), 1);
    EXPECT_EQ(n, name("trips.dat"));   // no control file

    d.write("GORVET.CTL", vxtest::crlf({" RUN", " FILEO", "OUT", " FILEI", "a07", "tail"}));
    vexlorn::GETALT(*r, rec::Text(n.data(), n.size()), 1);
    EXPECT_EQ(n, name("trips.a07"));
    vexlorn::GETALT(*r, rec::Text(n.data(), n.size()), 0);
    EXPECT_EQ(n, name("trips.OUT"));

    // No matching line: the extension held from before.
    d.write("GORVET.CTL", vxtest::crlf({" RUN"}));
    n = name("plan.x");
    vexlorn::GETALT(*r, rec::Text(n.data(), n.size()), 1);
    EXPECT_EQ(n, name("plan.OUT"));
    n = name("noextension");
    vexlorn::GETALT(*r, rec::Text(n.data(), n.size()), 1);
    EXPECT_EQ(n, name("noextension"));
    ASSERT_EQ(::chdir(old_dir), 0);
}

}  // namespace
