// Values handed to a write statement and variables filled by a read statement.
//
// A write statement takes a list of `Out` values; a read statement takes a list
// of `In` variables.  Both carry their kind and size, so that one walker can
// serve every statement of every program.  Whole arrays are given as spans and
// supply or receive their elements in index order, one item each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace rec {

// A fixed-length text variable: a blank-padded run of characters whose
// declared length is the span's size.  Routines that change a text change the
// caller's characters in place.
using Text = std::span<char>;

// Logical values are stored with all bits set for true and 0 for false; on
// output only the lowest bit decides.
constexpr std::int32_t TRUE32 = -1;
constexpr std::int8_t TRUE8 = -1;

// Kind::Text names the kind of a text value; it lives in the enum's own scope.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class Kind : std::uint8_t { Int, Real, Logical, Text };
#pragma GCC diagnostic pop

// One value of a write statement, or a whole array of them.
struct Out {
    Kind kind = Kind::Int;
    std::uint8_t isize = 4;       // bytes of an integer or logical element: 1, 2 or 4
    bool array = false;           // a whole array (possibly empty) rather than a scalar
    std::size_t count = 1;        // elements supplied (arrays)
    const void* data = nullptr;   // elements of an array
    std::int64_t i = 0;           // scalar integer or logical
    float r = 0.0f;               // scalar real
    std::string_view a;           // scalar text; for text arrays the element length is a.size()

    Out(std::int32_t v) : kind(Kind::Int), isize(4), i(v) {}
    Out(std::int16_t v) : kind(Kind::Int), isize(2), i(v) {}
    Out(std::int8_t v) : kind(Kind::Int), isize(1), i(v) {}
    Out(float v) : kind(Kind::Real), r(v) {}
    Out(std::string_view v) : kind(Kind::Text), a(v) {}
    Out(const char* v) : kind(Kind::Text), a(v) {}
    Out(const std::string& v) : kind(Kind::Text), a(v) {}
    Out(std::span<const char> v) : kind(Kind::Text), a(v.data(), v.size()) {}
    Out(std::span<char> v) : kind(Kind::Text), a(v.data(), v.size()) {}
    Out(std::span<const std::int32_t> v) : kind(Kind::Int), isize(4), array(true), count(v.size()), data(v.data()) {}
    Out(std::span<const std::int16_t> v) : kind(Kind::Int), isize(2), array(true), count(v.size()), data(v.data()) {}
    Out(std::span<const float> v) : kind(Kind::Real), array(true), count(v.size()), data(v.data()) {}
    Out(double) = delete;  // reals are stored in 32 bits: round once, explicitly
    Out(bool) = delete;    // use logical()

    static Out logical(bool v) { Out o(std::int32_t(v ? TRUE32 : 0)); o.kind = Kind::Logical; return o; }
    static Out logical(std::int32_t v) { Out o(v); o.kind = Kind::Logical; return o; }
    // `count` texts of `len` characters each, laid out one after another.
    static Out texts(const char* base, std::size_t len, std::size_t n) {
        Out o(std::string_view(base, len)); o.array = true; o.count = n; o.data = base; return o;
    }
    bool is_array() const { return array; }
    std::size_t elements() const { return is_array() ? count : 1; }

    // Element k of the value (0 for a scalar).
    std::int64_t integer_at(std::size_t k) const {
        if (!is_array()) return i;
        switch (isize) {
        case 1: return static_cast<const std::int8_t*>(data)[k];
        case 2: return static_cast<const std::int16_t*>(data)[k];
        default: return static_cast<const std::int32_t*>(data)[k];
        }
    }
    float real_at(std::size_t k) const { return is_array() ? static_cast<const float*>(data)[k] : r; }
    std::string_view text_at(std::size_t k) const {
        return is_array() ? std::string_view(static_cast<const char*>(data) + k * a.size(), a.size()) : a;
    }
};

// One variable of a read statement, or a whole array of them.
struct In {
    Kind kind = Kind::Int;
    std::uint8_t isize = 4;       // bytes of an integer or logical element: 1, 2 or 4
    bool array = false;           // a whole array rather than a scalar
    std::size_t count = 1;        // elements (1 for a scalar)
    std::size_t len = 0;          // declared length of a text element
    void* p = nullptr;

    In(std::int32_t& v) : kind(Kind::Int), isize(4), p(&v) {}
    In(std::int16_t& v) : kind(Kind::Int), isize(2), p(&v) {}
    In(std::int8_t& v) : kind(Kind::Int), isize(1), p(&v) {}
    In(float& v) : kind(Kind::Real), p(&v) {}
    In(Text v) : kind(Kind::Text), len(v.size()), p(v.data()) {}
    In(std::span<std::int32_t> v) : kind(Kind::Int), isize(4), array(true), count(v.size()), p(v.data()) {}
    In(std::span<std::int16_t> v) : kind(Kind::Int), isize(2), array(true), count(v.size()), p(v.data()) {}
    In(std::span<float> v) : kind(Kind::Real), array(true), count(v.size()), p(v.data()) {}
    In(double&) = delete;
    In(bool&) = delete;

    static In logical(std::int32_t& v) { In x(v); x.kind = Kind::Logical; return x; }
    static In logical(std::int8_t& v) { In x(v); x.kind = Kind::Logical; return x; }
    // `n` texts of `len` characters each, laid out one after another.
    static In texts(char* base, std::size_t len, std::size_t n) {
        In x(Text(base, len)); x.array = true; x.count = n; return x;
    }

    // Element k of the variable (0 for a scalar).  An integer or logical
    // value must lie in the element's range.
    void set_integer_at(std::size_t k, std::int64_t x) const {
        switch (isize) {
        case 1: static_cast<std::int8_t*>(p)[k] = static_cast<std::int8_t>(x); break;
        case 2: static_cast<std::int16_t*>(p)[k] = static_cast<std::int16_t>(x); break;
        default: static_cast<std::int32_t*>(p)[k] = static_cast<std::int32_t>(x); break;
        }
    }
    void set_real_at(std::size_t k, float x) const { static_cast<float*>(p)[k] = x; }
    Text text_at(std::size_t k) const { return Text(static_cast<char*>(p) + k * len, len); }
};

using Outs = std::initializer_list<Out>;
using Ins = std::initializer_list<In>;

// Helpers for fixed-length texts.
void set_text(Text dst, std::string_view src);        // left-aligned, blank-padded or cut
std::string_view trim_right(std::string_view s);      // without trailing blanks
bool text_equal(std::string_view a, std::string_view b);  // ignoring trailing blanks

}  // namespace rec
