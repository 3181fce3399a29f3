// A connector line rewritten into its group NT, and the group read back.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "pivane/conventions.hpp"
#include "pivane/pivane.hpp"
#include "support/fixtures.hpp"

namespace {

using pivane::LINE_LEN;

struct Texts {
    std::vector<char> w1 = std::vector<char>(LINE_LEN, ' ');
    std::vector<char> w2 = std::vector<char>(LINE_LEN, ' ');
    std::string line;
    explicit Texts(std::string_view text) : line(text) { line.resize(LINE_LEN, ' '); }
    pivane::Rewritten rewrite() { return pivane::rewrite_line(line, rec::Text(w1), rec::Text(w2)); }
};

std::string trimmed(rec::Text t) { return std::string(rec::trim_right(std::string_view(t.data(), t.size()))); }

struct Case {
    const char* line;
    const char* group;  // the rewritten record without its trailing blanks
};

TEST(Rewrite, LinesBecomeGroups) {
    const Case cases[] = {
        // The worked example.
        {"NT LEG=12-345 MODE=1 COST=3.5 DIST=0.2 ONEWAY=T XN=346 347",
         "&NT LEG=12,345 ,MODE=1 ,COST=3.5 ,DIST=0.2 ,ONEWAY=T ,XN=346,347 /"},
        // VEXLORN's layout: DIST before COST, numbers right-aligned.
        {"NT LEG=     1-   123 MODE=  2 DIST=  1.23 COST=    4.56 ONEWAY=T",
         "&NT LEG=     1,   123 ,MODE=  2 ,DIST=  1.23 ,COST=    4.56 ,ONEWAY=T /"},
        // A blank after "XN=" and two blanks between values become null elements.
        {"NT LEG=1-2 MODE=1 COST=1 DIST=1 ONEWAY=F XN= 5  6",
         "&NT LEG=1,2 ,MODE=1 ,COST=1 ,DIST=1 ,ONEWAY=F ,XN=,5,,6 /"},
        // Text before the first NT is dropped, and so are trailing blanks.
        {"junk 12-3 NT LEG=4-5 MODE=1 COST=2 DIST=0.1 ONEWAY=T   ",
         "&NT LEG=4,5 ,MODE=1 ,COST=2 ,DIST=0.1 ,ONEWAY=T /"},
        // A minus sign inside LEG separates like the joining "-"; after MODE it stays.
        {"NT LEG=-4-5 MODE=1 COST=-2 DIST=0.1 ONEWAY=T", "&NT LEG=,4,5 ,MODE=1 ,COST=-2 ,DIST=0.1 ,ONEWAY=T /"},
        // ONEWAY before COST and DIST.
        {"NT LEG=7-8 MODE=3 ONEWAY=F DIST=0.4 COST=2", "&NT LEG=7,8 ,MODE=3 ,ONEWAY=F ,DIST=0.4 ,COST=2 /"},
    };
    for (const Case& c : cases) {
        Texts t(c.line);
        const pivane::Rewritten g = t.rewrite();
        EXPECT_EQ(g.missing, "") << c.line;
        EXPECT_EQ(trimmed(g.text), c.group) << c.line;
    }
}

TEST(Rewrite, LinesWithoutRecordOrWithMissingWords) {
    const struct {
        const char* line;
        const char* missing;
    } cases[] = {
        {"", "NT"},
        {"      ", "NT"},
        {"nt leg=1-2 mode=1 cost=1 dist=1 oneway=t", "NT"},  // the words are upper case
        {"NT LEG=1-2 COST=1 DIST=1 ONEWAY=T", "MODE"},
        {"NT LEG=1-2 MODE=1 DIST=1 ONEWAY=T", "COST"},
        {"NT LEG=1-2 MODE=1 COST=1 ONEWAY=T", "DIST"},
        {"NT LEG=1-2 MODE=1 COST=1 DIST=1", "ONEWAY"},
        {"MODE=1 NT LEG=1-2 COST=1 DIST=1 ONEWAY=T", "MODE"},  // before NT it does not count
    };
    for (const auto& c : cases) {
        Texts t(c.line);
        EXPECT_EQ(t.rewrite().missing, c.missing) << c.line;
    }
}

// The rewritten record read back by the keyword-group rules.
class ReadBack : public ::testing::Test {
protected:
    void SetUp() override { common::start(pivane::CONVENTIONS, 0, nullptr); }
    void TearDown() override { rec::finish(); }
    int read(const std::string& line, pivane::NtGroup& g) {
        Texts t(line);
        const pivane::Rewritten r = t.rewrite();
        EXPECT_EQ(r.missing, "");
        const std::string path = (dir_.path() / "scratch").string();
        fixtures::spit(path, std::string(r.text.data(), r.text.size()) + "\r\n");
        EXPECT_EQ(rec::open(pivane::SCRATCH, path, rec::Way::Existing, rec::Form::Text, rec::Ask::Full), 0);
        const int st = rec::read_group(pivane::SCRATCH, pivane::nt_group(g), rec::Ask::Full);
        rec::close(pivane::SCRATCH);
        return st;
    }
    const fixtures::ScratchDir dir_{"pivane_rw"};
};

TEST_F(ReadBack, ItemsOfTheGroup) {
    const struct {
        const char* line;
        std::int32_t a, b, mode;
        float cost, dist;
        bool oneway;
        std::int32_t xn1;
    } cases[] = {
        {"NT LEG=12-345 MODE=1 COST=3.5 DIST=0.2 ONEWAY=T XN=346 347", 12, 345, 1, 3.5f, 0.2f, true, 346},
        {"NT LEG=     1-   123 MODE=  2 DIST=  1.23 COST=    4.56 ONEWAY=F", 1, 123, 2, 4.56f, 1.23f, false, 0},
        {"NT LEG=1-2 MODE=1 COST=1 DIST=1 ONEWAY=T XN= 5 6", 1, 2, 1, 1.0f, 1.0f, true, 0},
        {"NT LEG=1-2 MODE=1 COST=1 DIST=1 ONEWAY=T XN=0 6", 1, 2, 1, 1.0f, 1.0f, true, 0},
        {"NT LEG=1-2 MODE=1 COST=1 DIST=1 ONEWAY=T XN=9  6", 1, 2, 1, 1.0f, 1.0f, true, 9},
        {"xx NT LEG=4-5 MODE=7 COST=2 DIST=0.1 ONEWAY=T", 4, 5, 7, 2.0f, 0.1f, true, 0},
    };
    for (const auto& c : cases) {
        pivane::NtGroup g{};
        ASSERT_EQ(read(c.line, g), 0) << c.line;
        EXPECT_EQ(g.LEG[0], c.a) << c.line;
        EXPECT_EQ(g.LEG[1], c.b) << c.line;
        EXPECT_EQ(g.MODE, c.mode) << c.line;
        EXPECT_EQ(g.COST, c.cost) << c.line;
        EXPECT_EQ(g.DIST, c.dist) << c.line;
        EXPECT_EQ(g.ONEWAY != 0, c.oneway) << c.line;
        EXPECT_EQ(g.XN[0], c.xn1) << c.line;
    }
}

TEST_F(ReadBack, GroupErrors) {
    const struct {
        const char* line;
        int status;
    } cases[] = {
        {"NT LEG=-4-5 MODE=1 COST=2 DIST=0.1 ONEWAY=T", 18},        // a null and two nodes
        {"NT LEG=4-5 MODE=abc COST=2 DIST=0.1 ONEWAY=T", 17},       // letters for a number
        {"NT LEG=4-5 MODE=1 COST=2 DIST=0.1 ONEWAY=T SPEED=3", 19}, // a key NT does not have
    };
    for (const auto& c : cases) {
        pivane::NtGroup g{};
        EXPECT_EQ(read(c.line, g), c.status) << c.line;
    }
}

TEST_F(ReadBack, OnewayWithoutValueKeepsTheOneBefore) {
    pivane::NtGroup g{};
    g.ONEWAY = rec::TRUE32;
    ASSERT_EQ(read("NT LEG=8-801 MODE=3 COST=5 DIST=0.2 ONEWAY=", g), 0);
    EXPECT_EQ(g.ONEWAY, rec::TRUE32);
    EXPECT_EQ(g.LEG[1], 801);
}

}  // namespace
