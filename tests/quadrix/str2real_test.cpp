// The number cleaner of the print files' passenger figures.
#include <gtest/gtest.h>

#include <string>

#include "quadrix/quadrix.hpp"
#include "record/channel.hpp"

namespace {

struct Case {
    const char* text;  // 11 characters
    float value;
};

class QuadrixStr2Real : public ::testing::TestWithParam<Case> {};

TEST_P(QuadrixStr2Real, ReadsTheFigure) {
    std::string t = GetParam().text;
    ASSERT_EQ(t.size(), 11u);
    int status = -7;
    const float v = quadrix::STR2REAL(rec::Text(t.data(), t.size()), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(v, GetParam().value) << '|' << GetParam().text << '|';
}

INSTANTIATE_TEST_SUITE_P(
    Figures, QuadrixStr2Real,
    ::testing::Values(Case{"  12,345.67", 12345.67f}, Case{"--         ", 0.0f}, Case{"     --    ", 0.0f},
                      Case{"           ", 0.0f}, Case{"765.25     ", 765.25f},
                      // a figure without a point is a whole number
                      Case{"      1,234", 1234.0f}, Case{"        987", 987.0f},
                      // every separator goes, not only the first
                      Case{"1,234,567.8", 1234567.8f}, Case{"  1,084,022", 1084022.0f},
                      // all eleven columns count
                      Case{"12345678.25", 12345678.25f}, Case{"5,933.1    ", 5933.1f},
                      Case{"   -12.5   ", -12.5f}, Case{"1.5E3      ", 1500.0f}));

TEST(QuadrixStr2RealText, IsLeftAdjustedInPlace) {
    std::string t = "   1,234.50";
    int status = 0;
    quadrix::STR2REAL(rec::Text(t.data(), t.size()), status);
    EXPECT_EQ(t, "1234.50    ");
}

TEST(QuadrixStr2RealText, GivesTheFailureOfAFigureThatDoesNotRead) {
    std::string t = "   12a     ";
    int status = 0;
    quadrix::STR2REAL(rec::Text(t.data(), t.size()), status);
    EXPECT_EQ(status, rec::failure::conversion);
}

}  // namespace
