// The number cleaner of the print files' passenger figures.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "quadrix/quadrix.hpp"
#include "record/channel.hpp"

namespace {

struct Case {
    const char* what;  // the test's name
    const char* text;  // 11 characters
    float value;
};

void PrintTo(const Case& c, std::ostream* os) { *os << '|' << c.text << '|'; }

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
    ::testing::Values(Case{"separator_and_point", "  12,345.67", 12345.67f},
                      Case{"dashes_first", "--         ", 0.0f}, Case{"dashes_inside", "     --    ", 0.0f},
                      Case{"blank", "           ", 0.0f}, Case{"left_adjusted", "765.25     ", 765.25f},
                      // a figure without a point is a whole number
                      Case{"whole_with_separator", "      1,234", 1234.0f},
                      Case{"whole_without_separator", "        987", 987.0f},
                      // every separator goes, not only the first
                      Case{"two_separators", "1,234,567.8", 1234567.8f},
                      Case{"two_separators_whole", "  1,084,022", 1084022.0f},
                      // all eleven columns count
                      Case{"eleven_digits", "12345678.25", 12345678.25f},
                      Case{"separator_left_adjusted", "5,933.1    ", 5933.1f},
                      Case{"negative", "   -12.5   ", -12.5f}, Case{"exponent", "1.5E3      ", 1500.0f}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.what); });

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
