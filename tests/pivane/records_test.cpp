// The written connector record and the order of the sorted records.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pivane/pivane.hpp"

namespace {

// The record as written.
std::string record(std::int32_t a, std::int32_t b, std::int32_t mode, float cost, float dist, std::int32_t ow) {
    pivane::Record t;
    t.fill('#');
    pivane::leg_record(rec::Text(t), a, b, mode, cost, dist, ow);
    return std::string(pivane::record_text(t));
}

TEST(Records, Layout) {
    const std::string blanks(18, ' ');
    EXPECT_EQ(record(12, 345, 1, 3.5f, 0.2f, rec::TRUE32),
              "NT LEG=   12-  345 MODE= 1 COST= 3.50 DIST= 0.20 ONEWAY=T" + blanks);
    // ONEWAY=5 was stored as 5: its lowest bit makes it T.
    EXPECT_EQ(record(7, 99999, 42, 0.125f, 12.5f, 5),
              "NT LEG=    7-99999 MODE=42 COST= 0.12 DIST=12.50 ONEWAY=T" + blanks);
    // Numbers that do not fit are written in full, also after shortening:
    // the modelling software reads the record by its keys.
    EXPECT_EQ(record(100000, 3, 100, 99.995f, -10.0f, 0),
              "NT LEG=100000-    3 MODE=100 COST=100.00 DIST=-10.00 ONEWAY=F" + std::string(14, ' '));
    EXPECT_EQ(record(-2147483647 - 1, 101001, 1, 3.4028235e38f, 0.5f, 1),
              "NT LEG=-2147483648-101001 MODE= 1 COST=340282346638528859811704183484516925440.00 DIST= 0.50 ONEWAY=T");
}

TEST(Records, SortedByTheirBytes) {
    auto r = std::make_unique<pivane::Run>();
    const struct {
        std::int32_t a, b;
    } legs[] = {{101, 1}, {1, 101}, {2, 7}, {7, 2}, {1, 12}, {12, 1}, {1, 101}, {101, 1}};
    int n = 0;
    for (const auto& l : legs)
        pivane::leg_record(rec::Text(r->LegText[n++]), l.a, l.b, 1, 1.0f, 0.5f, 0);
    pivane::sort_records(*r, n);
    const char* expected[] = {"    1-   12", "    1-  101", "    1-  101", "    2-    7",
                              "    7-    2", "   12-    1", "  101-    1", "  101-    1"};
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(std::string(r->LegText[i].data() + 7, 11), expected[i]) << i;
}

}  // namespace
