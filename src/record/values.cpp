#include "values.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace rec {

void set_text(Text dst, std::string_view src) {
    const std::size_t n = std::min(dst.size(), src.size());
    std::copy_n(src.data(), n, dst.data());
    std::fill(dst.begin() + static_cast<std::ptrdiff_t>(n), dst.end(), ' ');
}

std::string_view trim_right(std::string_view s) {
    // Records are often padded with thousands of blanks: pass over them
    // 32 and then 8 columns at a time, the last few one by one.
    constexpr std::uint64_t BLANKS = 0x2020202020202020ull;
    const char* const p = s.data();
    std::size_t n = s.size();
    while (n >= 32) {
        std::uint64_t w[4];
        std::memcpy(w, p + n - 32, sizeof w);
        if (((w[0] ^ BLANKS) | (w[1] ^ BLANKS) | (w[2] ^ BLANKS) | (w[3] ^ BLANKS)) != 0) break;
        n -= 32;
    }
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p + n - 8, sizeof w);
        if (w != BLANKS) break;
        n -= 8;
    }
    while (n > 0 && p[n - 1] == ' ') --n;
    return s.substr(0, n);
}

bool text_equal(std::string_view a, std::string_view b) {
    return trim_right(a) == trim_right(b);
}

}  // namespace rec
