#include "values.hpp"

#include <algorithm>

namespace rec {

void set_text(Text dst, std::string_view src) {
    const std::size_t n = std::min(dst.size(), src.size());
    std::copy_n(src.data(), n, dst.data());
    std::fill(dst.begin() + static_cast<std::ptrdiff_t>(n), dst.end(), ' ');
}

std::string_view trim_right(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

bool text_equal(std::string_view a, std::string_view b) {
    return trim_right(a) == trim_right(b);
}

}  // namespace rec
