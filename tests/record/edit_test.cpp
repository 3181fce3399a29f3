// Editing of single items: reals against an exact reference over many
// values, integers and texts at their edges, and the scanning of fields.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "record/channel.hpp"
#include "record/edit.hpp"

namespace {

// The field, and in `need` the width edit_f says the value needs.
std::string f_field(float v, int w, int d, int* need = nullptr) {
    // The field starts as question marks, so any column that edit_f leaves unwritten shows up when
    // it is compared with the reference.
    std::string s(static_cast<std::size_t>(w), '?');
    const int n = rec::edit_f(v, w, d, s.data());
    if (need != nullptr) *need = n;
    return s;
}

// The characters of a finite value without blanks and without the optional
// 0 before the point, built from the C library's exact expansion (printf
// prints the exact binary value, rounded to nearest with ties to even); in
// `zero_ip` whether its integer part is zero.
std::string f_body(float v, int d, bool& zero_ip, bool& negative) {
    char buf[512];
    // The sign is dropped here and handled apart. The float widens to double exactly, so %.*f
    // rounds the exact binary value of v.
    std::snprintf(buf, sizeof buf, "%.*f", d, std::fabs(static_cast<double>(v)));
    std::string digits = buf;
    // With d of 0, %.*f prints no point, so one is appended. For example, 2.5 with d=0 prints "2"
    // (the tie goes to the even digit) and becomes "2.".
    if (d == 0) digits += '.';
    const std::size_t point = digits.find('.');
    std::string ip = digits.substr(0, point);
    const std::string fp = digits.substr(point + 1);
    // The value counts as zero when the rounded text holds only zeros and the point. For example,
    // -0.004 with d=2 prints "0.00", so it gets no minus sign, and neither does -0.0.
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    negative = std::signbit(v) && !zero;
    // The integer part "0" is dropped so that the body is the shortest form; f_reference puts the
    // 0 back only when the width has room for it.
    if (ip == "0") ip.clear();
    zero_ip = ip.empty();
    return (negative ? "-" : "") + ip + "." + fp;
}

// The field built from that expansion.
std::string f_reference(float v, int w, int d) {
    // NaN and the infinities fill the whole field with asterisks.
    if (!std::isfinite(v)) return std::string(static_cast<std::size_t>(w), '*');
    bool zero_ip = false, negative = false;
    std::string body = f_body(v, d, zero_ip, negative);
    // A body longer than the field gives asterisks in every column.
    if (static_cast<int>(body.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    // Example: v=-0.25 with d=2 gives the body "-.25". With w=5 it becomes "-0.25", and with w=4
    // it stays "-.25". The substr skips the "-." or "." that is rebuilt in front.
    if (zero_ip && static_cast<int>(body.size()) < w) body = (negative ? "-0." : "0.") + body.substr(negative ? 2 : 1);
    // Blanks on the left right-align the body in w columns.
    return std::string(static_cast<std::size_t>(w) - body.size(), ' ') + body;
}

// The width a field needs: w when the value fits, else the least width that
// holds it (w for a value that is not finite).
int f_need(float v, int w, int d) {
    // For a value that is not finite the width needed is w itself, matching the field of
    // asterisks.
    if (!std::isfinite(v)) return w;
    bool zero_ip = false, negative = false;
    const int len = static_cast<int>(f_body(v, d, zero_ip, negative).size());
    // The length counted is that of the body without the optional 0, so -0.25 with d=2 needs 4
    // columns even though 5 would show the 0.
    return len > w ? len : w;
}

TEST(EditF, MatchesTheExactExpansionOverManyValues) {
    // A fixed seed makes every run draw the same values, so a reported bit pattern can be checked
    // again.
    std::mt19937 gen(20240611);
    std::uniform_int_distribution<std::uint32_t> any_bits;
    std::uniform_int_distribution<int> decimals(0, 12);
    std::uniform_int_distribution<int> exponent(-30, 40);  // around the values the programs write
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    for (int n = 0; n < 300000; ++n) {
        float v;
        // One value in three is a random bit pattern, which also reaches NaNs, infinities and
        // subnormals. The rest are a mantissa in [-1, 1) scaled by a power of two.
        if (n % 3 == 0) v = std::bit_cast<float>(any_bits(gen));
        else v = static_cast<float>(std::ldexp(mantissa(gen), exponent(gen)));
        const int d = decimals(gen);
        // A field of d+1 holds only the point and the decimals, so the narrowest widths drive both
        // the asterisk path and the returned width. A width of 45 holds most values whole.
        for (const int w : {d + 1, d + 2, d + 4, 45}) {
            int need = 0;
            const std::string got = f_field(v, w, d, &need);
            const std::string want = f_reference(v, w, d);
            // Both the field and the returned width must match the reference.
            if (got != want || need != f_need(v, w, d)) {
                ADD_FAILURE() << std::hex << std::bit_cast<std::uint32_t>(v) << std::dec << " F" << w << "."
                              << d << ": |" << got << "| want |" << want << "|, width " << need << " want "
                              << f_need(v, w, d);
                // The test stops at the first mismatch, printing the value's bits in hex, rather
                // than reporting every later value.
                return;
            }
        }
    }
}

TEST(EditF, HalfwayValuesGoToTheEvenDigit) {
    // Every multiple of 1/16 in [-4, 4] with one to three decimals: the ties
    // are exact in binary.
    for (int k = -64; k <= 64; ++k) {
        // k/16 is exact in binary, so some cases are true ties. For example, 0.0625 with d=3 lies
        // halfway between .062 and .063 and must give .062, and 0.5 with d=0 must give "0.".
        const float v = static_cast<float>(k) / 16.0f;
        for (int d = 0; d <= 3; ++d) {
            SCOPED_TRACE(std::to_string(v) + " d=" + std::to_string(d));
            EXPECT_EQ(f_field(v, 8, d), f_reference(v, 8, d));
        }
    }
}

TEST(EditF, ManyDecimalsAndHugeValuesAreExact) {
    // Fixed bit patterns, negative ones included, are reinterpreted as floats and checked against
    // the exact expansion at many decimal counts.
    const std::uint32_t patterns[] = {0x00000001, 0x00800000, 0x3DCCCCCD, 0x7F7FFFFF, 0xFF7FFFFF,
                                      0x80000001, 0x4B7FFFFF, 0x5F000000, 0x3F800001};
    for (const std::uint32_t bits : patterns) {
        const float v = std::bit_cast<float>(bits);
        for (const int d : {0, 11, 12, 25, 30, 31, 40, 60, 149, 150, 160}) {
            SCOPED_TRACE(std::to_string(bits) + " d=" + std::to_string(d));
            // The 45 extra columns hold the sign, the point and the 39 integer digits of the
            // largest finite float. The comparison then checks digits rather than asterisks.
            const int w = d + 45;
            EXPECT_EQ(f_field(v, w, d), f_reference(v, w, d));
        }
    }
}

TEST(EditI, DigitsSignAndAsterisks) {
    // need: the width returned, the field's own or the least that holds the value.
    struct Row { std::int64_t v; int w; const char* field; int need; };
    // Example: -7 in I1 gives "*" and returns 2, the width of "-7". The int64 minimum needs 20
    // columns, 19 digits and a sign, so in I19 it becomes 19 asterisks.
    const Row rows[] = {
        {0, 1, "0", 1},           {7, 3, "  7", 3},           {-7, 2, "-7", 2},           {-7, 1, "*", 2},
        {-2147483648LL, 11, "-2147483648", 11}, {-2147483648LL, 10, "**********", 11},
        {2147483647, 12, "  2147483647", 12},  {99999, 5, "99999", 5},  {100000, 5, "*****", 6},
        {-9223372036854775807LL - 1, 19, "*******************", 20},
    };
    for (const Row& r : rows) {
        std::string s(static_cast<std::size_t>(r.w), '?');
        // edit_i returns the width needed, not the width written.
        EXPECT_EQ(rec::edit_i(r.v, r.w, s.data()), r.need) << r.v << " I" << r.w;
        EXPECT_EQ(s, r.field) << r.v << " I" << r.w;
    }
}

TEST(EditA, RightAlignedOrCutFromTheLeft) {
    std::string s(5, '?');
    // A shorter text is right-aligned behind blanks; a longer one keeps its leftmost w characters.
    rec::edit_a("abc", 5, s.data());
    EXPECT_EQ(s, "  abc");
    s.assign(2, '?');
    rec::edit_a("abc", 2, s.data());
    EXPECT_EQ(s, "ab");
    s.assign(3, '?');
    rec::edit_a("", 3, s.data());
    EXPECT_EQ(s, "   ");
    // Both -1 and 3 give T and 2 gives F, so -1 is not the only value edit_l treats as true.
    EXPECT_EQ(rec::edit_l(-1), 'T');
    EXPECT_EQ(rec::edit_l(2), 'F');
    EXPECT_EQ(rec::edit_l(3), 'T');
}

// ---- input ----------------------------------------------------------------------------

TEST(FieldExtent, ACommaEndsTheField) {
    // The width counts the characters before the first comma, and the flag tells whether a comma
    // ended the field.
    EXPECT_EQ(rec::field_extent("12345").width, 5u);
    EXPECT_FALSE(rec::field_extent("12345").comma);
    EXPECT_EQ(rec::field_extent("1,234").width, 1u);
    EXPECT_TRUE(rec::field_extent("1,234").comma);
    EXPECT_EQ(rec::field_extent(",").width, 0u);
    EXPECT_EQ(rec::field_extent("").width, 0u);
}

TEST(ScanI, SignsDigitsRangesAndFailures) {
    constexpr int BAD = rec::failure::conversion;
    struct Row { const char* field; int isize; int status; std::int64_t v; };
    // isize is the byte size of the target: 4, 2 and 1 bound the value at the int32, int16 and
    // int8 ranges. Blanks anywhere are skipped ("  1 2" is 12, "- 5" is -5). An empty field, a
    // blank field or a lone sign or point reads as 0. A point, a tab or an exponent fails. Leading
    // zeros never overflow.
    const Row rows[] = {
        {"", 4, 0, 0},          {"   ", 4, 0, 0},         {"-", 4, 0, 0},        {".", 4, 0, 0},
        {"+.", 4, 0, 0},        {" - . ", 4, 0, 0},       {"  1 2", 4, 0, 12},   {"+7", 4, 0, 7},
        {"-0042", 4, 0, -42},   {"2147483647", 4, 0, 2147483647},
        {"-2147483648", 4, 0, -2147483648LL},             {"2147483648", 4, BAD, 0},
        {"-2147483649", 4, BAD, 0},                       {"999999999999", 4, BAD, 0},
        {"32767", 2, 0, 32767}, {"-32768", 2, 0, -32768}, {"32768", 2, BAD, 0},  {"127", 1, 0, 127},
        {"-128", 1, 0, -128},   {"128", 1, BAD, 0},       {"1.0", 4, BAD, 0},    {"1.", 4, BAD, 0},
        {"12a", 4, BAD, 0},     {"1\t2", 4, BAD, 0},      {"1-2", 4, BAD, 0},    {"--1", 4, BAD, 0},
        {"1E2", 4, BAD, 0},     {"- 5", 4, 0, -5},        {"00000000000000000000001", 4, 0, 1},
    };
    for (const Row& r : rows) {
        // The value starts at -99 so that a failed scan can be shown to leave it untouched.
        std::int64_t v = -99;
        const int st = rec::scan_i(r.field, r.isize, v);
        EXPECT_EQ(st, r.status) << "|" << r.field << "|";
        if (st == 0) {
            EXPECT_EQ(v, r.v) << "|" << r.field << "|";
        } else {
            EXPECT_EQ(v, -99) << "a failed field leaves the value alone: |" << r.field << "|";
        }
    }
}

TEST(ScanF, FormsAndFailures) {
    constexpr int BAD = rec::failure::conversion;
    struct Row { const char* field; int d; int status; float v; };
    // Without a point, d implied decimals apply: "125" is 1.25 with d=2. An explicit point
    // overrides d. The exponent starts with E, e, D or a bare sign. With d=1, "1E-2" is 0.1 times
    // 10^-2, which is 0.001. An empty exponent counts as zero, as in "7E". Overflow fails, and
    // underflow gives 0.
    const Row rows[] = {
        {"", 2, 0, 0.0f},          {"+.", 2, 0, 0.0f},        {"125", 2, 0, 1.25f},
        {"125", 7, 0, 0.0000125f}, {"125.0", 2, 0, 125.0f},   {"  12  5   ", 2, 0, 1.25f},
        {"1E-2", 1, 0, 0.001f},    {"1e-2", 1, 0, 0.001f},    {"1D3", 0, 0, 1000.0f},
        {"1-2", 0, 0, 0.01f},      {"1.5+2", 0, 0, 150.0f},   {"7E", 2, 0, 0.07f},
        {"7E+", 0, 0, 7.0f},       {"-.5", 2, 0, -0.5f},      {"5.", 2, 0, 5.0f},
        {".", 2, 0, 0.0f},         {"0000.000125", 2, 0, 0.000125f},
        {"1.2.3", 2, BAD, 0},      {"1.5x", 2, BAD, 0},      {"E5", 2, BAD, 0},
        {"-E5", 2, BAD, 0},        {"1E5.", 2, BAD, 0},      {"1E1E1", 2, BAD, 0},
        {"1\t", 2, BAD, 0},        {"1E39", 0, BAD, 0},      {"--1", 2, BAD, 0},
        {"1E-50", 0, 0, 0.0f},     {"1E99999999999999", 0, BAD, 0},
        {"1E-99999999999999", 0, 0, 0.0f},
    };
    for (const Row& r : rows) {
        // The -99 mark shows that a failed scan writes nothing.
        float v = -99.0f;
        const int st = rec::scan_f(r.field, r.d, v);
        EXPECT_EQ(st, r.status) << "|" << r.field << "|";
        if (st == 0) {
            EXPECT_EQ(v, r.v) << "|" << r.field << "|";
        } else {
            EXPECT_EQ(v, -99.0f) << "|" << r.field << "|";
        }
    }
}

TEST(ScanF, NearestRealOverManyDecimals) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> len(1, 25);
    std::uniform_int_distribution<int> exp10(-50, 45);
    std::uniform_int_distribution<int> coin(0, 3);
    for (int n = 0; n < 100000; ++n) {
        std::string digits;
        const int count = len(gen);
        for (int k = 0; k < count; ++k) digits += static_cast<char>('0' + digit(gen));
        // -1 means no point (one draw in four); otherwise the point goes before digit pointed, and
        // pointed == count puts it after the last digit.
        const int pointed = coin(gen) == 0 ? -1 : std::uniform_int_distribution<int>(0, count)(gen);
        const int e = exp10(gen);
        const int d = coin(gen);
        std::string field = coin(gen) == 0 ? "-" : "";
        std::string plain = field;  // the same number for the C library
        for (int k = 0; k < count; ++k) {
            if (k == pointed) field += '.';
            field += digits[static_cast<std::size_t>(k)];
        }
        if (pointed == count) field += '.';
        field += 'E';
        field += std::to_string(e);
        // The field's value equals the digits read as an integer times 10^scale. For example,
        // digits "125" with the point at 1 and E3 gives "1.25E3", with scale 3-2=1, so 125e1 =
        // 1250. With no point, the d implied decimals take the place of count-pointed.
        const int scale = e - (pointed < 0 ? d : count - pointed);
        plain += digits + "e" + std::to_string(scale);
        // strtof rounds the plain decimal string to the nearest float, which is the result scan_f
        // must reach.
        const float want = std::strtof(plain.c_str(), nullptr);
        float got = 0.0f;
        const int st = rec::scan_f(field, d, got);
        // A value that overflows a float must fail with the conversion code instead of giving
        // infinity.
        if (std::isinf(want)) {
            EXPECT_EQ(st, rec::failure::conversion) << field;
        } else if (st != 0 || std::bit_cast<std::uint32_t>(got) != std::bit_cast<std::uint32_t>(want)) {
            ADD_FAILURE() << field << " d=" << d << ": " << got << " want " << want;
            return;
        }
    }
}

TEST(ScanL, PointLetterAndTheRestIgnored) {
    constexpr int BAD = rec::failure::conversion;
    struct Row { const char* field; int status; bool v; };
    const Row rows[] = {
        {"T", 0, true},   {"t", 0, true},  {"F", 0, false}, {"f", 0, false}, {".T", 0, true},
        {".false", 0, false}, {"TRUE", 0, true}, {"Txyz", 0, true}, {"", 0, false}, {"   ", 0, false},
        {"  T", 0, true}, {"x", BAD, false}, {".", BAD, false}, {"..T", BAD, false}, {"1", BAD, false},
    };
    for (const Row& r : rows) {
        // The value starts as the opposite of the expected one, so a success that wrote nothing
        // would show.
        bool v = !r.v;
        const int st = rec::scan_l(r.field, v);
        EXPECT_EQ(st, r.status) << "|" << r.field << "|";
        if (st == 0) {
            EXPECT_EQ(v, r.v) << "|" << r.field << "|";
        }
    }
}

}  // namespace
