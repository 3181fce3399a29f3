// Helpers for fixed-length texts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "record/values.hpp"

namespace {

// Every length up to 80 with the last non-blank at every column (or none),
// so that every mix of the wide and the narrow steps is met; the character
// kept may be any that is not a blank.
TEST(TrimRight, DropsTheTrailingBlanksOnly) {
    for (std::size_t len = 0; len <= 80; ++len) {
        for (std::size_t last = 0; last <= len; ++last) {  // 0: blanks only
            for (const char c : {'x', '\t', '\0', static_cast<char>(0xA0)}) {
                std::string s(len, ' ');
                if (last > 0) s[last - 1] = c;
                if (last > 1) s[0] = 'a';
                const std::string_view t = rec::trim_right(s);
                ASSERT_EQ(t.size(), last) << "length " << len << ", last " << last;
                ASSERT_EQ(t.data(), s.data());
            }
        }
    }
    EXPECT_EQ(rec::trim_right(std::string_view()), std::string_view());
    const std::string padded = "&NT LEG=1,2 /" + std::string(4987, ' ');
    EXPECT_EQ(rec::trim_right(padded), "&NT LEG=1,2 /");
}

TEST(TextEqual, IgnoresTrailingBlanks) {
    EXPECT_TRUE(rec::text_equal("abc", "abc" + std::string(40, ' ')));
    EXPECT_FALSE(rec::text_equal(" abc", "abc"));
    EXPECT_FALSE(rec::text_equal("abc\t", "abc"));
}

}  // namespace
