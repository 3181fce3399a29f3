// Editing of single items on output and scanning of single fields on input.
#include "edit.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "channel.hpp"
#include "chars.hpp"

namespace rec {
namespace {

__extension__ typedef unsigned __int128 u128;  // exact products of a 24-bit mantissa and 10^d

// The first and the last sizeof(W) of n characters (n from sizeof(W) to
// 2 * sizeof(W)) in two overlapping moves: a short run without a call.
template <class W>
[[gnu::always_inline]] inline void move_ends(char* out, const char* from, int n) {
    constexpr int S = static_cast<int>(sizeof(W));
    W first, last;
    std::memcpy(&first, from, S);
    std::memcpy(&last, from + n - S, S);
    std::memcpy(out, &first, S);
    std::memcpy(out + n - S, &last, S);
}

// n characters from `from`.  Fields are short: up to 16 take two moves.
[[gnu::always_inline]] inline void copy(char* out, const char* from, int n) {
    if (n > 16) std::memcpy(out, from, static_cast<std::size_t>(n));
    else if (n >= 8) move_ends<std::uint64_t>(out, from, n);
    else if (n >= 4) move_ends<std::uint32_t>(out, from, n);
    else if (n >= 2) move_ends<std::uint16_t>(out, from, n);
    else if (n == 1) *out = *from;
}

// n copies of c.
[[gnu::always_inline]] inline void fill(char* out, int n, char c) {
    if (n > 16) {
        std::memset(out, c, static_cast<std::size_t>(n));
        return;
    }
    char run[16];
    std::memset(run, c, sizeof run);  // a constant c makes this a register
    copy(out, run, n);
}

constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Digits of v, written backwards ending just before p; returns where they begin.
template <class U>
[[gnu::always_inline]] inline char* pairs_back(U v, char* p) {
    while (v >= 100) {
        const U q = v / 100;
        p -= 2;
        std::memcpy(p, DIGIT_PAIRS + 2 * (v - 100 * q), 2);
        v = q;
    }
    if (v >= 10) {
        p -= 2;
        std::memcpy(p, DIGIT_PAIRS + 2 * v, 2);
    } else {
        *--p = static_cast<char>('0' + v);
    }
    return p;
}

// The number of decimal digits of v (1 for 0).
int digit_count(std::uint64_t v) {
    int n = 1;
    for (; v >= 10; v /= 10) ++n;
    return n;
}

int digits_back(std::uint64_t v, char* end) {
    // Most fields fit 32 bits, whose divisions are cheaper.
    const char* p = v <= 0xFFFFFFFFu ? pairs_back(static_cast<std::uint32_t>(v), end) : pairs_back(v, end);
    return static_cast<int>(end - p);
}

int digits_back(u128 v, char* end) {
    if (static_cast<std::uint64_t>(v >> 64) == 0) return digits_back(static_cast<std::uint64_t>(v), end);
    // Peel 19 digits at a time so that the 128-bit division runs rarely.
    constexpr std::uint64_t CHUNK = 10000000000000000000ull;  // 10^19
    int n = 0;
    while (static_cast<std::uint64_t>(v >> 64) != 0) {
        std::uint64_t low = static_cast<std::uint64_t>(v % CHUNK);
        v /= CHUNK;
        for (int k = 0; k < 19; ++k) {
            *--end = static_cast<char>('0' + low % 10);
            low /= 10;
        }
        n += 19;
    }
    return n + digits_back(static_cast<std::uint64_t>(v), end);
}

// The field of a rounded real: the integer digits (none when the integer part
// is zero), the first `flen` of the d decimals (the rest are zeros).  Returns
// the width it needs, as edit_f.
int place_f(bool negative, const char* idig, int ilen, const char* fdig, int flen, int w, int d,
            char* out) {
    int need = (negative ? 1 : 0) + ilen + 1 + d;
    if (need > w) {
        fill(out, w, '*');
        return need;
    }
    const bool lead_zero = ilen == 0 && need < w;
    if (lead_zero) ++need;
    char* p = out;
    fill(p, w - need, ' ');
    p += w - need;
    if (negative) *p++ = '-';
    if (lead_zero) *p++ = '0';
    copy(p, idig, ilen);
    p += ilen;
    *p++ = '.';
    copy(p, fdig, flen);
    fill(p + flen, d - flen, '0');
    return w;
}

// The field of n / 10^d (n already rounded): the d decimals, the point, the
// integer digits if the integer part is not zero.
template <class U>
int place_scaled(bool negative, U n, int w, int d, char* out) {
    char buf[64];
    char* const end = buf + sizeof buf;
    char* p = end;
    U ip = n;
    int k = d;
    for (; k >= 2; k -= 2) {
        const U q = ip / 100;
        p -= 2;
        std::memcpy(p, DIGIT_PAIRS + 2 * (ip - 100 * q), 2);
        ip = q;
    }
    if (k == 1) {
        const U q = ip / 10;
        *--p = static_cast<char>('0' + (ip - 10 * q));
        ip = q;
    }
    *--p = '.';
    if (ip != 0) p = pairs_back(ip, p);
    const bool minus = negative && n != 0;  // a value rounded to zero has no sign
    int len = static_cast<int>(end - p) + (minus ? 1 : 0);
    if (len > w) {
        fill(out, w, '*');
        return len;
    }
    if (ip == 0 && len < w) {  // a 0 before the point when a column is left
        *--p = '0';
        ++len;
    }
    if (minus) *--p = '-';
    fill(out, w - len, ' ');
    copy(out + (w - len), p, len);
    return w;
}

// 10^n for n <= 38.
u128 pow10_u128(int n) {
    u128 r = 1;
    for (int k = 0; k < n; ++k) r *= 10;
    return r;
}

constexpr int FAST_DECIMALS = 30;  // m * 10^d stays below 2^128 for a 24-bit m
constexpr int EXACT_DECIMALS = 150;  // a float has at most 149 binary fraction digits

// Fields with many decimals: the exact expansion through the C library, which
// prints the exact binary value rounded in the current (to-nearest-even) mode.
int edit_f_long(bool negative, double a, int w, int d, char* out) {
    const int shown = d < EXACT_DECIMALS ? d : EXACT_DECIMALS;
    char buf[EXACT_DECIMALS + 64];
    std::snprintf(buf, sizeof buf, "%.*f", shown, a);
    const char* point = std::strchr(buf, '.');
    int ilen = static_cast<int>(point - buf);
    const char* idig = buf;
    if (ilen == 1 && buf[0] == '0') ilen = 0;
    const char* fdig = point + 1;
    bool zero = ilen == 0;
    for (int k = 0; zero && k < shown; ++k) zero = fdig[k] == '0';
    return place_f(negative && !zero, idig, ilen, fdig, shown, w, d, out);
}

// ---- the common real: few decimals, a value below 2^31 -------------------------

constexpr std::uint32_t POW10_32[] = {1,      10,      100,      1000,      10000,
                                      100000, 1000000, 10000000, 100000000, 1000000000};

// Exactly `count` digits of v (leading zeros included), written backwards
// ending just before p.
template <int COUNT>
[[gnu::always_inline]] inline char* fixed_back(std::uint32_t v, char* p) {
    int k = COUNT;
    for (; k >= 2; k -= 2) {
        const std::uint32_t q = v / 100;
        p -= 2;
        std::memcpy(p, DIGIT_PAIRS + 2 * (v - 100 * q), 2);
        v = q;
    }
    if (k == 1) *--p = static_cast<char>('0' + v);
    return p;
}

// The field of ip + frac / 10^D, written straight into out from its right end.
template <int D>
[[gnu::always_inline]] inline int place_small(bool negative, std::uint32_t ip, std::uint32_t frac, int w,
                                              char* out) {
    const bool minus = negative && (ip | frac) != 0;  // a value rounded to zero has no sign
    const int room = w - 1 - D - (minus ? 1 : 0);     // columns left for the integer digits
    if (room < 0 || (room < 10 && ip >= POW10_32[room])) {
        fill(out, w, '*');
        return w - room + (ip != 0 ? digit_count(ip) : 0);
    }
    char* p = fixed_back<D>(frac, out + w);
    *--p = '.';
    if (ip != 0) p = pairs_back(ip, p);
    else if (room > 0) *--p = '0';  // a 0 before the point when a column is left
    if (minus) *--p = '-';
    fill(out, static_cast<int>(p - out), ' ');
    return w;
}

// A real below 2^31 (its bits) rounded to D decimals, ties to even.
template <int D>
int edit_f_small(std::uint32_t bits, int w, char* out) {
    const bool negative = (bits >> 31) != 0;
    const int field = static_cast<int>((bits >> 23) & 0xFF);
    const std::uint32_t m = (bits & 0x7FFFFF) | 0x800000;  // |v| = m * 2^(field - 150)
    std::uint32_t ip = 0;
    std::uint32_t frac = 0;
    if (field >= 150) {  // an integer
        ip = m << (field - 150);
    } else if (field > 86) {
        // n = m * 10^D / 2^k rounded to the nearest integer, ties to even:
        // the value in units of the last decimal place.  Adding half a unit
        // less one, plus one when the quotient is odd, carries into the
        // quotient exactly when it rounds up.
        const int k = 150 - field;  // 1 to 63
        const std::uint64_t prod = static_cast<std::uint64_t>(m) * POW10_32[D];  // below 2^54
        const std::uint64_t half = std::uint64_t{1} << (k - 1);
        const std::uint64_t n = (prod + (half - 1) + ((prod >> k) & 1)) >> k;
        const std::uint64_t q = n / POW10_32[D];  // below 2^24 + 1
        ip = static_cast<std::uint32_t>(q);
        frac = static_cast<std::uint32_t>(n - q * POW10_32[D]);
    }
    // else below 2^-40 (subnormals included): under half a unit of the ninth
    // decimal, so 0.
    return place_small<D>(negative, ip, frac, w, out);
}

using SmallEditor = int (*)(std::uint32_t, int, char*);
constexpr int SMALL_DECIMALS = 9;   // 10^d below 2^30
constexpr int SMALL_TOP_FIELD = 157;  // exponent field of the reals below 2^31
constexpr SmallEditor SMALL_EDITORS[SMALL_DECIMALS + 1] = {
    edit_f_small<0>, edit_f_small<1>, edit_f_small<2>, edit_f_small<3>, edit_f_small<4>,
    edit_f_small<5>, edit_f_small<6>, edit_f_small<7>, edit_f_small<8>, edit_f_small<9>};

// Any other real: huge values and many decimals, exactly.
[[gnu::noinline]] int edit_f_general(float v, int w, int d, char* out);

}  // namespace

int edit_i(std::int64_t v, int w, char* out) {
    const bool negative = v < 0;
    const std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const int room = w - (negative ? 1 : 0);  // columns for the digits
    if (mag <= 0xFFFFFFFFu) {  // every value of the system: straight into the field
        const auto m32 = static_cast<std::uint32_t>(mag);
        if (room < 1 || (room < 10 && m32 >= POW10_32[room])) {
            fill(out, w, '*');
            return w - room + digit_count(m32);
        }
        char* p = pairs_back(m32, out + w);
        if (negative) *--p = '-';
        fill(out, static_cast<int>(p - out), ' ');
        return w;
    }
    char buf[24];
    char* end = buf + sizeof buf;
    int n = digits_back(mag, end);
    if (negative) {
        *(end - n - 1) = '-';
        ++n;
    }
    if (n > w) {
        fill(out, w, '*');
        return n;
    }
    fill(out, w - n, ' ');
    copy(out + (w - n), end - n, n);
    return w;
}

int edit_f(float v, int w, int d, char* out) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    // Most reals: below 2^31 with a few decimals.
    if (static_cast<int>((bits >> 23) & 0xFF) <= SMALL_TOP_FIELD && static_cast<unsigned>(d) <= SMALL_DECIMALS)
        return SMALL_EDITORS[d](bits, w, out);
    return edit_f_general(v, w, d, out);
}

namespace {

int edit_f_general(float v, int w, int d, char* out) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    const bool negative = (bits >> 31) != 0;
    const int field = static_cast<int>((bits >> 23) & 0xFF);
    if (field == 0xFF) {  // infinite or not a number: no layout of its own, no field holds it
        fill(out, w, '*');
        return w;
    }
    std::uint32_t m = bits & 0x7FFFFF;
    int e;  // |v| = m * 2^e
    if (field == 0) {
        e = -149;
    } else {
        m |= 0x800000;
        e = field - 150;
    }

    if (e >= 0) {  // an integer: the decimals are all zeros
        char idig[48];
        char* iend = idig + sizeof idig;
        const int ilen = digits_back(static_cast<u128>(m) << e, iend);
        return place_f(negative, iend - ilen, ilen, nullptr, 0, w, d, out);
    }
    if (d > FAST_DECIMALS) return edit_f_long(negative, std::fabs(static_cast<double>(v)), w, d, out);

    // n = m * 10^d / 2^k rounded to the nearest integer, ties to even: the
    // value in units of the last decimal place.
    const int k = -e;
    std::uint64_t n64 = 0;
    u128 n128 = 0;
    bool wide = false;
    if (m == 0) {
        n64 = 0;
    } else if (k < 64 && d <= 11) {  // m * 10^d fits in 64 bits
        static constexpr std::uint64_t P10[] = {1,         10,         100,         1000,
                                                10000,     100000,     1000000,     10000000,
                                                100000000, 1000000000, 10000000000, 100000000000};
        const std::uint64_t prod = static_cast<std::uint64_t>(m) * P10[d];
        const std::uint64_t q = prod >> k;
        const std::uint64_t rem = prod & ((std::uint64_t{1} << k) - 1);
        const std::uint64_t half = std::uint64_t{1} << (k - 1);
        // Without branches: the halves fall either way at random.
        n64 = q + (static_cast<std::uint64_t>(rem > half) | (static_cast<std::uint64_t>(rem == half) & q & 1));
    } else if (k < 126) {  // else below a quarter of the last place: 0
        const u128 prod = static_cast<u128>(m) * pow10_u128(d);  // below 2^124
        const u128 q = prod >> k;
        const u128 rem = prod & ((u128{1} << k) - 1);
        const u128 half = u128{1} << (k - 1);
        n128 = q + ((rem > half || (rem == half && (q & 1) != 0)) ? 1 : 0);
        wide = static_cast<std::uint64_t>(n128 >> 64) != 0;
        n64 = static_cast<std::uint64_t>(n128);
    }

    if (!wide) {  // most fields need no more than 32 bits, whose divisions are cheaper
        if (n64 <= 0xFFFFFFFFu) return place_scaled(negative, static_cast<std::uint32_t>(n64), w, d, out);
        return place_scaled(negative, n64, w, d, out);
    }
    // Twenty digits or more, at least d + 1 of them; the last d are the decimals.
    char buf[48];
    char* end = buf + sizeof buf;
    int len = digits_back(n128, end);
    char* first = end - len;
    while (len < d + 1) {
        *--first = '0';
        ++len;
    }
    const int ilen = len - d;
    const bool int_zero = ilen == 1 && first[0] == '0';
    return place_f(negative, first, int_zero ? 0 : ilen, first + ilen, d, w, d, out);
}

}  // namespace

void edit_a(std::string_view v, int w, char* out) {
    const int len = static_cast<int>(v.size());
    if (w >= len) {
        fill(out, w - len, ' ');
        copy(out + (w - len), v.data(), len);
    } else {
        copy(out, v.data(), w);
    }
}

char edit_l(std::int64_t v) { return (v & 1) != 0 ? 'T' : 'F'; }

// ---- input ------------------------------------------------------------------------

Extent field_extent(std::string_view field) {
    const std::size_t comma = field.find(',');
    if (comma == std::string_view::npos) return {field.size(), false};
    return {comma, true};
}

namespace {

// A numeric field without its blanks, in a small buffer (fields are short;
// a longer one goes to the heap).
class Packed {
public:
    explicit Packed(std::string_view field) {
        char* dst = field.size() <= sizeof small_ ? small_ : (big_.resize(field.size()), big_.data());
        std::size_t n = 0;
        for (char c : field)
            if (c != ' ') dst[n++] = c;
        view_ = std::string_view(dst, n);
    }
    std::string_view view() const { return view_; }

private:
    char small_[64];
    std::string big_;
    std::string_view view_;
};

// Nothing but an optional sign and an optional point: reads as 0.
bool empty_number(std::string_view s) {
    std::size_t p = 0;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
    if (p < s.size() && s[p] == '.') ++p;
    return p == s.size();
}

}  // namespace

int scan_i(std::string_view field, int isize, std::int64_t& v) {
    const Packed packed(field);
    const std::string_view s = packed.view();
    if (empty_number(s)) {
        v = 0;
        return 0;
    }
    std::size_t p = 0;
    bool negative = false;
    if (s[p] == '+' || s[p] == '-') negative = s[p++] == '-';
    if (p == s.size()) return failure::conversion;
    const std::int64_t limit = isize == 1 ? 128 : isize == 2 ? 32768 : 2147483648LL;
    std::int64_t mag = 0;
    for (; p < s.size(); ++p) {
        if (!is_digit(s[p])) return failure::conversion;
        mag = mag * 10 + (s[p] - '0');
        if (mag > limit) return failure::conversion;
    }
    if (!negative && mag == limit) return failure::conversion;
    v = negative ? -mag : mag;
    return 0;
}

int scan_f(std::string_view field, int d, float& v) {
    const Packed packed(field);
    const std::string_view s = packed.view();
    if (empty_number(s)) {
        v = 0.0f;
        return 0;
    }
    std::size_t p = 0;
    bool negative = false;
    if (s[p] == '+' || s[p] == '-') negative = s[p++] == '-';

    // Mantissa: digits with at most one point.
    const std::size_t mant_begin = p;
    std::size_t point = std::string_view::npos;
    for (; p < s.size(); ++p) {
        if (is_digit(s[p])) continue;
        if (s[p] == '.') {
            if (point != std::string_view::npos) return failure::conversion;
            point = p;
            continue;
        }
        break;
    }
    const std::size_t mant_end = p;
    const bool has_digits = mant_end - mant_begin > (point != std::string_view::npos ? 1u : 0u);

    // Exponent: E or D and an optionally signed integer, or a sign directly
    // after the digits.  A letter or sign with nothing after it is 0.
    long long exp10 = 0;
    if (p < s.size()) {
        const char c = s[p];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            ++p;
            if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
        } else if (c == '+' || c == '-') {
            ++p;
        } else {
            return failure::conversion;
        }
        if (!has_digits) return failure::conversion;  // an exponent needs a number before it
        const bool exp_negative = s[p - 1] == '-';
        for (; p < s.size(); ++p) {
            if (!is_digit(s[p])) return failure::conversion;
            if (exp10 < 100000) exp10 = exp10 * 10 + (s[p] - '0');
        }
        if (exp_negative) exp10 = -exp10;
    }

    // Without a point the last d digits are decimals.
    if (point == std::string_view::npos) exp10 -= d;

    // The digits, without leading zeros, and the power of ten that scales them.
    char buf[96];
    std::string big;
    const std::size_t room = mant_end - mant_begin + 32;
    char* out = room <= sizeof buf ? buf : (big.resize(room), big.data());
    std::size_t n = 0;
    if (negative) out[n++] = '-';
    const std::size_t first_digit = n;
    long long scale = exp10;
    for (std::size_t q = mant_begin; q < mant_end; ++q) {
        if (s[q] == '.') continue;
        if (point != std::string_view::npos && q > point) --scale;
        if (n == first_digit && s[q] == '0') continue;
        out[n++] = s[q];
    }
    if (n == first_digit) {  // all zeros, or no digits at all
        v = negative ? -0.0f : 0.0f;
        return 0;
    }
    out[n++] = 'e';
    const auto [end, ec] = std::to_chars(out + n, out + room, scale);
    (void)ec;
    n = static_cast<std::size_t>(end - out);

    float r = 0.0f;
    const auto res = std::from_chars(out, out + n, r);
    if (res.ec != std::errc()) {
        // Out of the range of a real: an overflow does not convert; an
        // underflow is what the C library makes of it (a subnormal or zero).
        out[n] = '\0';
        r = std::strtof(out, nullptr);
        if (std::isinf(r)) return failure::conversion;
    }
    v = r;
    return 0;
}

int scan_l(std::string_view field, bool& v) {
    std::size_t p = 0;
    while (p < field.size() && field[p] == ' ') ++p;
    if (p == field.size()) {
        v = false;
        return 0;
    }
    if (field[p] == '.') ++p;
    if (p == field.size()) return failure::conversion;
    switch (field[p]) {
    case 'T': case 't': v = true; return 0;
    case 'F': case 'f': v = false; return 0;
    default: return failure::conversion;
    }
}

}  // namespace rec
