// Keyword groups, free-format value lists and free-format lines.
//
// A group read walks the channel line by line, each line once: raw values are
// views into the current line, and only a quoted text (which may run over a
// line end) is gathered in a buffer kept for the whole run and never longer
// than its variable.  Every loop advances over the line or takes the next one,
// so no input, however malformed, keeps a read from ending.
#include "group.hpp"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "chars.hpp"
#include "edit.hpp"

namespace rec {
namespace {

// ---- characters ----------------------------------------------------------------

bool is_group_end(char c) { return c == '/' || c == '&' || c == '$'; }
bool is_quote(char c) { return c == '\'' || c == '"'; }

bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// ---- numbers and logicals ------------------------------------------------------

constexpr std::int64_t BIG = std::int64_t(1) << 40;  // beyond every integer kind
constexpr std::int64_t EXP_LIMIT = 100000;           // beyond every real exponent

// A number token: optional sign, digits with at most one point, optional
// exponent with E or D (a letter with nothing after it is an exponent of 0).
struct Number {
    bool valid = false;
    bool negative = false;
    bool fraction = false;  // a point or an exponent
    std::string_view lead;  // digits before the point
    std::string_view frac;  // digits after the point
    std::int64_t exp = 0;   // saturated at EXP_LIMIT
};

Number scan_number(std::string_view t) {
    Number n;
    std::size_t i = 0;
    const std::size_t e = t.size();
    if (i < e && (t[i] == '+' || t[i] == '-')) n.negative = t[i++] == '-';
    std::size_t b = i;
    while (i < e && is_digit(t[i])) ++i;
    n.lead = t.substr(b, i - b);
    if (i < e && t[i] == '.') {
        n.fraction = true;
        b = ++i;
        while (i < e && is_digit(t[i])) ++i;
        n.frac = t.substr(b, i - b);
    }
    if (n.lead.empty() && n.frac.empty()) return n;
    if (i < e && (upper(t[i]) == 'E' || upper(t[i]) == 'D')) {
        n.fraction = true;
        ++i;
        bool neg = false;
        bool sign = false;
        if (i < e && (t[i] == '+' || t[i] == '-')) {
            neg = t[i++] == '-';
            sign = true;
        }
        b = i;
        while (i < e && is_digit(t[i])) {
            if (n.exp < EXP_LIMIT) n.exp = n.exp * 10 + (t[i] - '0');
            ++i;
        }
        if (sign && i == b) return n;
        if (neg) n.exp = -n.exp;
    }
    n.valid = i == e;
    return n;
}

// Digits as a magnitude, saturated at BIG.
std::int64_t digits_value(std::string_view d) {
    std::int64_t v = 0;
    for (char c : d) {
        v = v * 10 + (c - '0');
        if (v >= BIG) return BIG;
    }
    return v;
}

// The integer part of a number, truncated toward zero from its exact decimal
// value; the magnitude saturates at BIG.
std::int64_t truncated(const Number& n) {
    const std::int64_t lead = static_cast<std::int64_t>(n.lead.size());
    const std::int64_t all = lead + static_cast<std::int64_t>(n.frac.size());
    const std::int64_t ip = lead + n.exp;  // digits before the point, exponent applied
    std::int64_t v = 0;
    for (std::int64_t k = 0; k < ip; ++k) {
        if (k >= all && v == 0) break;  // only zeros remain
        char c = k < lead ? n.lead[static_cast<std::size_t>(k)]
               : k < all  ? n.frac[static_cast<std::size_t>(k - lead)]
                          : '0';
        v = v * 10 + (c - '0');
        if (v >= BIG) { v = BIG; break; }
    }
    return n.negative ? -v : v;
}

// The nearest single-precision value of a number.
float to_real(const Number& n) {
    static thread_local std::string buf;
    buf.clear();
    if (n.negative) buf += '-';
    buf += n.lead.empty() ? std::string_view("0") : n.lead;
    buf += '.';
    buf += n.frac;
    char e[24];
    int k = std::snprintf(e, sizeof e, "e%lld", static_cast<long long>(n.exp));
    buf.append(e, static_cast<std::size_t>(k));
    float v = 0.0f;
    auto r = std::from_chars(buf.data(), buf.data() + buf.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        double d = std::strtod(buf.c_str(), nullptr);
        const float inf = std::numeric_limits<float>::infinity();
        v = std::fabs(d) > double(FLT_MAX) ? (d > 0 ? inf : -inf) : static_cast<float>(d);
    }
    return v;
}

// A logical token: an optional point, then T or F in either case, and anything
// after it.  Sets `v` and returns true when the token is one.
bool scan_logical(std::string_view t, bool& v) {
    std::size_t i = !t.empty() && t[0] == '.' ? 1 : 0;
    if (i >= t.size()) return false;
    char c = upper(t[i]);
    if (c != 'T' && c != 'F') return false;
    v = c == 'T';
    return true;
}

// ---- integer ranges ----------------------------------------------------------------

std::int64_t int_min(int isize) {
    return isize == 1 ? INT8_MIN : isize == 2 ? INT16_MIN : INT32_MIN;
}
std::int64_t int_max(int isize) {
    return isize == 1 ? INT8_MAX : isize == 2 ? INT16_MAX : INT32_MAX;
}

// Copies a quoted text whose opening quote has been passed, up to its closing
// quote, a doubled quote standing for one; at most `room` characters are kept
// in `out`.  Returns the position after the closing quote, or npos when the
// text ends first (all of it then copied).
std::size_t copy_quoted(std::string_view s, std::size_t pos, char q, std::string& out, std::size_t room) {
    auto keep = [&](std::string_view part) {
        if (out.size() < room) out.append(part.substr(0, room - out.size()));
    };
    for (;;) {
        std::size_t k = s.find(q, pos);
        if (k == std::string_view::npos) {
            keep(s.substr(pos));
            return std::string_view::npos;
        }
        keep(s.substr(pos, k - pos));
        if (k + 1 < s.size() && s[k + 1] == q) {
            keep(s.substr(k, 1));
            pos = k + 2;
            continue;
        }
        return k + 1;
    }
}

// ---- keyword groups ----------------------------------------------------------------

// What a value token of a group gives for an item of its kind.
struct GroupValue {
    std::int64_t i = 0;
    float r = 0.0f;
    std::string_view text;
};

// Converts an unquoted token for the item's kind: 0 or 17.
int group_convert(const In& var, std::string_view t, GroupValue& out) {
    bool lv = false;
    switch (var.kind) {
    case Kind::Text:
        out.text = t;
        return 0;
    case Kind::Real:
        if (scan_logical(t, lv)) {
            out.r = lv ? -1.0f : 0.0f;
            return 0;
        } else {
            Number n = scan_number(t);
            if (!n.valid) return failure::group_syntax;
            out.r = to_real(n);
            return 0;
        }
    case Kind::Int:
    case Kind::Logical:
        if (scan_logical(t, lv)) {
            out.i = lv ? -1 : 0;
            return 0;
        } else {
            // Only the digits before the first other character count; a
            // negative value must be a plain integer.
            Number n = scan_number(t);
            if (!n.valid || (n.negative && n.fraction)) return failure::group_syntax;
            std::int64_t m = digits_value(n.lead);
            std::int64_t x = n.negative ? -m : m;
            if (x < int_min(var.isize)) x = int_min(var.isize);
            if (x > int_max(var.isize)) x = int_max(var.isize);
            out.i = x;
            return 0;
        }
    }
    return failure::group_syntax;
}

void group_store(const In& var, std::size_t k, const GroupValue& g) {
    switch (var.kind) {
    case Kind::Text: set_text(var.text_at(k), g.text); break;
    case Kind::Real: var.set_real_at(k, g.r); break;
    case Kind::Int:
    case Kind::Logical: var.set_integer_at(k, g.i); break;
    }
}

// The first "&" or "$" of a line from `pos` on, or npos.  Records padded
// with thousands of blanks are passed over by the C library's fast scans.
std::size_t find_start(std::string_view line, std::size_t pos) {
    if (pos >= line.size()) return std::string_view::npos;
    const char* const b = line.data() + pos;
    std::size_t n = line.size() - pos;
    const void* amp = std::memchr(b, '&', n);
    if (amp != nullptr) n = static_cast<std::size_t>(static_cast<const char*>(amp) - b);
    const void* dollar = std::memchr(b, '$', n);
    const void* first = dollar != nullptr ? dollar : amp;
    return first == nullptr ? std::string_view::npos
                            : pos + static_cast<std::size_t>(static_cast<const char*>(first) - b);
}

class GroupReader {
public:
    GroupReader(int channel, const GroupDef& g, GroupEnd* end) : ch_(channel), g_(g), end_(end) {}

    int read() {
        int st = fetch(true);
        if (st != 0) return st;
        if ((st = search()) != 0) return st;
        return items();
    }

    // The key of the item being read, as the line writes it; empty before
    // the first key.
    std::string_view item_key() const { return {key_, key_len_}; }
    // The line on which a quoted text of that item began, when it ran on
    // into a later line; 0 otherwise.
    std::int64_t quote_line() const { return quote_line_; }

private:
    int ch_;
    const GroupDef& g_;
    GroupEnd* end_;  // filled at the group's end when a program asks
    // A copy: the line it stands on may be gone when a later line fails.
    char key_[64] = {};
    std::size_t key_len_ = 0;
    std::int64_t quote_line_ = 0;
    std::string_view line_;
    std::size_t pos_ = 0;
    const In* var_ = nullptr;  // the item being filled
    std::size_t at_ = 0;       // its next element
    const GroupItem* item_ = nullptr;
    std::int64_t key_line_ = 0;  // the line its key stands on

    static constexpr int DONE = 1;  // internal: the group's end was met

    int fetch(bool resume) {
        pos_ = 0;
        return read_line(ch_, Ask::Full, line_, resume);
    }
    bool at_end_of_line() const { return pos_ >= line_.size(); }
    char here() const { return line_[pos_]; }

    // Passes over everything up to "&" or "$" and the group's whole name.
    int search() {
        for (;;) {
            const std::size_t k = find_start(line_, pos_);
            if (k == std::string_view::npos) {
                int st = fetch(false);
                if (st != 0) return st;
                continue;
            }
            std::size_t e = k + 1;
            while (e < line_.size() && is_alnum(line_[e])) ++e;
            if (equal_nocase(line_.substr(k + 1, e - k - 1), g_.name)) {
                pos_ = e;
                if (end_ != nullptr) end_->start = input_line(ch_);
                if (e < line_.size() && !is_blank(line_[e]) && !is_group_end(line_[e]))
                    return failure::group_syntax;
                return 0;
            }
            pos_ = k + 1;
        }
    }

    // Passes over blanks, tabs, comments and line ends up to the next
    // character; -1 (or a read failure) at the end of the file.
    int skip() {
        for (;;) {
            while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
            if (pos_ < line_.size() && line_[pos_] == '!') pos_ = line_.size();
            if (pos_ < line_.size()) return 0;
            int st = fetch(false);
            if (st != 0) return st;
        }
    }

    // The end character at the current position ends the read; the rest of
    // its line is kept for the next search.  A rest without "&" or "$" (as a
    // blank-padded record's) could only be passed over: nothing is kept.
    int end_group() {
        if (end_ != nullptr) {
            end_->mark = here();
            end_->line = input_line(ch_);
            std::size_t e = pos_ + 1;
            while (e < line_.size() && is_alnum(line_[e])) ++e;
            end_->next.clear();
            if (here() != '/')
                for (char c : line_.substr(pos_ + 1, e - pos_ - 1)) end_->next += upper(c);
        }
        const std::string_view rest = line_.substr(pos_ + 1);
        const bool group_ahead = find_start(rest, 0) != std::string_view::npos;
        keep_rest(ch_, group_ahead ? rest : std::string_view());
        return 0;
    }

    int items() {
        // Before the first key: separators only.
        for (;;) {
            if (int st = skip(); st != 0) return st;
            if (is_group_end(here())) return end_group();
            if (here() != ',') break;
            ++pos_;
        }
        if (int st = key(); st != 0) return st;
        for (;;) {
            int st = value();
            if (st == DONE) return end_group();
            if (st != 0) return st;
        }
    }

    // A key, an optional subscript and the equals sign.
    int key() {
        key_len_ = 0;
        quote_line_ = 0;
        if (!is_letter(here())) return failure::group_syntax;
        std::size_t b = pos_;
        while (pos_ < line_.size() && (is_alnum(here()) || here() == '_')) ++pos_;
        std::string_view name = line_.substr(b, pos_ - b);
        key_len_ = std::min(name.size(), sizeof key_);
        std::memcpy(key_, name.data(), key_len_);
        const In* var = nullptr;
        for (const GroupItem& it : g_.items)
            if (equal_nocase(name, it.key)) {
                var = &it.var;
                item_ = &it;
                break;
            }
        if (var == nullptr) return failure::group_no_key;
        key_line_ = item_->lines.empty() ? 0 : input_line(ch_);
        skip_blanks();
        std::size_t start = 0;
        if (!at_end_of_line() && here() == '(') {
            if (!var->array) return failure::group_syntax;  // a scalar
            ++pos_;
            skip_blanks();
            bool neg = false;
            if (!at_end_of_line() && (here() == '+' || here() == '-')) neg = line_[pos_++] == '-';
            b = pos_;
            while (pos_ < line_.size() && is_digit(here())) ++pos_;
            if (pos_ == b) return failure::group_syntax;
            std::int64_t sub = digits_value(line_.substr(b, pos_ - b));
            skip_blanks();
            if (at_end_of_line() || here() != ')') return failure::group_syntax;
            ++pos_;
            skip_blanks();
            if (neg || sub < 1 || sub > static_cast<std::int64_t>(var->count)) return failure::group_no_key;
            start = static_cast<std::size_t>(sub - 1);
        }
        if (at_end_of_line() || here() != '=') return failure::group_syntax;
        ++pos_;
        var_ = var;
        at_ = start;
        return 0;
    }

    void skip_blanks() {
        while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
    }

    // Whether a key starts here rather than another value: a name followed
    // by "=", or by a parenthesised subscript and "=" (|md(1).prn| is a text).
    bool key_ahead() const {
        if (!is_letter(here())) return false;
        std::size_t e = pos_;
        while (e < line_.size() && (is_alnum(line_[e]) || line_[e] == '_')) ++e;
        while (e < line_.size() && is_blank(line_[e])) ++e;
        if (e < line_.size() && line_[e] == '(') {
            e = line_.find(')', e);
            if (e == std::string_view::npos) return false;
            ++e;
            while (e < line_.size() && is_blank(line_[e])) ++e;
        }
        return e < line_.size() && line_[e] == '=';
    }

    // One value, null or repeat for the current item, with the separator
    // after it; DONE at the group's end.
    int value() {
        if (int st = skip(); st != 0) return st;
        char c = here();
        if (is_group_end(c)) return DONE;
        if (c == ',') {  // a null: nothing before this comma
            ++pos_;
            return skip_elements(1);
        }
        if (key_ahead()) return key();
        // The line the value, or its key, stands on, for an item that asks.
        const std::int64_t value_line =
            item_->lines.empty() ? 0 : item_->value_lines ? input_line(ch_) : key_line_;

        // A repeat count: digits and "*".
        std::int64_t repeat = 1;
        std::size_t b = pos_;
        while (b < line_.size() && is_digit(line_[b])) ++b;
        if (b > pos_ && b < line_.size() && line_[b] == '*') {
            repeat = digits_value(line_.substr(pos_, b - pos_));
            if (repeat == 0) return failure::group_syntax;
            pos_ = b + 1;
        }

        if (at_end_of_line() || is_blank(here()) || here() == ',' || here() == '!' || is_group_end(here())) {
            // r* alone: r nulls.
            if (int st = skip_elements(repeat); st != 0) return st;
            return separator();
        }
        if (at_ >= var_->count) return failure::group_too_many;

        GroupValue v;
        if (is_quote(here())) {
            if (var_->kind != Kind::Text) return failure::conversion;
            static thread_local std::string text;
            text.clear();
            const char q = here();
            ++pos_;
            const std::int64_t from = lines_read(ch_);
            const std::size_t room = item_->whole.empty() ? var_->len : std::string::npos;
            for (;;) {
                std::size_t e = copy_quoted(line_, pos_, q, text, room);
                if (e != std::string_view::npos) {
                    pos_ = e;
                    break;
                }
                // The line end inside the quotes is dropped.
                if (int st = fetch(false); st != 0) return st;
                quote_line_ = from;
            }
            v.text = text;
        } else {
            std::size_t e = pos_;
            while (e < line_.size() && !is_blank(line_[e]) && line_[e] != ',' && line_[e] != '!' &&
                   !is_group_end(line_[e]))
                ++e;
            std::string_view tok = line_.substr(pos_, e - pos_);
            if (int st = group_convert(*var_, tok, v); st != 0) return st;
            pos_ = e;
            // A number or logical followed only by its line end is stored only
            // when another line follows.
            if (var_->kind != Kind::Text && at_end_of_line()) {
                int st = fetch(false);
                if (st == failure::end_of_file) return failure::group_syntax;
                if (st != 0) return st;
            }
        }
        for (std::int64_t r = 0; r < repeat; ++r) {
            if (at_ >= var_->count) return failure::group_too_many;
            if (at_ < item_->lines.size()) item_->lines[at_] = value_line;
            if (at_ < item_->whole.size()) item_->whole[at_] = v.text;
            group_store(*var_, at_++, v);
        }
        return separator();
    }

    // Null elements: skipped, keeping their values.
    int skip_elements(std::int64_t n) {
        std::size_t left = var_->count - std::min(at_, var_->count);
        if (n > static_cast<std::int64_t>(left)) return failure::group_too_many;
        at_ += static_cast<std::size_t>(n);
        return 0;
    }

    // Blanks, line ends and comments, then at most one comma.
    int separator() {
        if (int st = skip(); st != 0) return st;
        if (here() == ',') ++pos_;
        return 0;
    }
};

// ---- free-format lists ------------------------------------------------------------

// The variables of a list read, one element at a time.
class Elements {
public:
    explicit Elements(std::span<const In> vars) : vars_(vars) { settle(); }
    bool done() const { return v_ >= vars_.size(); }
    const In& var() const { return vars_[v_]; }
    std::size_t index() const { return k_; }
    void next() {
        ++k_;
        settle();
    }

private:
    std::span<const In> vars_;
    std::size_t v_ = 0;
    std::size_t k_ = 0;
    void settle() {
        while (v_ < vars_.size() && k_ >= vars_[v_].count) {
            ++v_;
            k_ = 0;
        }
    }
};

bool ends_list_token(char c) { return is_blank(c) || c == ',' || c == '/'; }

// Stores one list value (quoted or not) into an element: 0, 59 or 64.
int list_store(const In& var, std::size_t k, std::string_view tok, bool quoted) {
    if (var.kind == Kind::Text) {
        if (!quoted) {
            set_text(var.text_at(k), tok);
        } else {
            static thread_local std::string text;
            text.clear();
            copy_quoted(tok, 1, tok[0], text, var.len);
            set_text(var.text_at(k), text);
        }
        return 0;
    }
    if (quoted) return failure::list_token;
    bool lv = false;
    if (var.kind == Kind::Logical) {
        if (!scan_logical(tok, lv)) return failure::list_token;
        var.set_integer_at(k, lv ? -1 : 0);  // all bits set for true, at every size
        return 0;
    }
    Number n = scan_number(tok);
    if (!n.valid) return failure::list_token;
    if (var.kind == Kind::Real) {
        var.set_real_at(k, to_real(n));
        return 0;
    }
    std::int64_t x = truncated(n);
    if (x < int_min(var.isize) || x > int_max(var.isize)) return failure::conversion;
    var.set_integer_at(k, x);
    return 0;
}

int list_read(std::string_view s, std::span<const In> vars) {
    Elements el(vars);
    std::size_t pos = 0;
    auto skip_blanks = [&] {
        while (pos < s.size() && is_blank(s[pos])) ++pos;
    };
    skip_blanks();
    if (pos >= s.size()) return failure::end_of_file;
    while (!el.done()) {
        skip_blanks();
        if (pos >= s.size()) return failure::end_of_file;
        if (s[pos] == '/') return 0;
        if (s[pos] == ',') {  // a null
            ++pos;
            el.next();
            continue;
        }
        std::int64_t repeat = 1;
        std::size_t b = pos;
        while (b < s.size() && is_digit(s[b])) ++b;
        if (b > pos && b < s.size() && s[b] == '*') {
            repeat = digits_value(s.substr(pos, b - pos));
            if (repeat == 0) return failure::list_token;
            pos = b + 1;
        }
        std::string_view tok;
        bool quoted = false;
        bool null = pos >= s.size() || ends_list_token(s[pos]);
        if (!null && is_quote(s[pos])) {
            std::size_t e = s.find(s[pos], pos + 1);
            while (e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == s[pos])
                e = s.find(s[pos], e + 2);
            if (e == std::string_view::npos) return failure::list_token;
            tok = s.substr(pos, e + 1 - pos);
            quoted = true;
            pos = e + 1;
        } else if (!null) {
            std::size_t e = pos;
            while (e < s.size() && !ends_list_token(s[e])) ++e;
            tok = s.substr(pos, e - pos);
            pos = e;
        }
        for (std::int64_t r = 0; r < repeat && !el.done(); ++r) {
            if (!null)
                if (int st = list_store(el.var(), el.index(), tok, quoted); st != 0) return st;
            el.next();
        }
        // The separator: blanks and at most one comma.
        skip_blanks();
        if (pos < s.size() && s[pos] == ',') ++pos;
    }
    return 0;
}

// ---- free-format lines --------------------------------------------------------------

constexpr std::size_t LINE_MAX = 79;
constexpr int INT_FIELD = 12;
constexpr int REAL_FIELD = 16;

class LineWriter {
public:
    explicit LineWriter(int channel) : ch_(channel) {}

    void number(const char* digits, int n, int width) {
        if (len_ + static_cast<std::size_t>(width) > LINE_MAX) flush();
        std::size_t pad = n < width ? static_cast<std::size_t>(width - n) : 0;
        std::memset(buf_ + len_, ' ', pad);
        std::memcpy(buf_ + len_ + pad, digits, static_cast<std::size_t>(width) - pad);
        len_ += static_cast<std::size_t>(width);
    }

    void text(std::string_view t) {
        if (len_ == 0) buf_[len_++] = ' ';
        for (;;) {
            std::size_t room = LINE_MAX - len_;
            std::size_t n = std::min(room, t.size());
            std::memcpy(buf_ + len_, t.data(), n);
            len_ += n;
            t.remove_prefix(n);
            if (t.empty()) return;
            flush();
            buf_[len_++] = ' ';
        }
    }

    void end() {
        if (len_ > 0 || !wrote_) flush();
    }

private:
    int ch_;
    char buf_[LINE_MAX + 1];
    std::size_t len_ = 0;
    bool wrote_ = false;

    void flush() {
        write_line(ch_, std::string_view(buf_, len_));
        len_ = 0;
        wrote_ = true;
    }
};

void write_int(LineWriter& w, std::int64_t v) {
    char d[24];
    const auto r = std::to_chars(d, d + sizeof d, v);
    w.number(d, static_cast<int>(r.ptr - d), INT_FIELD);
}

void write_real(LineWriter& w, float v) {
    char d[64];
    int n;
    double x = v;
    if (std::isnan(x)) {
        n = std::snprintf(d, sizeof d, "NaN");
    } else if (std::isinf(x)) {
        n = std::snprintf(d, sizeof d, x < 0 ? "-Infinity" : "Infinity");
    } else {
        if (x == 0.0) x = 0.0;  // a negative zero is written as zero
        double m = std::fabs(x);
        if (m >= 1.0 && m < 1.0e7) {
            // Six decimals: the fixed-column editing of F16.6, which always
            // fits here, without its leading blanks.
            edit_f(v, REAL_FIELD, 6, d);
            const char* p = d;
            while (*p == ' ') ++p;
            w.number(p, static_cast<int>(d + REAL_FIELD - p), REAL_FIELD);
            return;
        }
        // d.ddddddE+dd, rounded from the exact value.
        const auto r = std::to_chars(d, d + sizeof d, x, std::chars_format::scientific, 6);
        for (char* c = d; c != r.ptr; ++c)
            if (*c == 'e') *c = 'E';
        n = static_cast<int>(r.ptr - d);
    }
    w.number(d, n, REAL_FIELD);
}

void write_logical(LineWriter& w, std::int64_t v) {
    char d[1] = {edit_l(v)};
    w.number(d, 1, INT_FIELD);
}

}  // namespace

int read_group(int channel, const GroupDef& g, Ask ask, GroupEnd* end) {
    note_field({});
    if (end != nullptr) *end = GroupEnd{};
    GroupReader r(channel, g, end);
    const int status = r.read();
    if (status == 0) return 0;
    const Origin at(channel, r.item_key(), r.quote_line());
    return deliver(status, ask, channel);
}

int read_list(std::string_view text, Ask ask, std::span<const In> vars) {
    note_field({});
    return deliver_internal(list_read(text, vars), ask);
}

void write_list(int channel, std::span<const Out> values) {
    LineWriter w(channel);
    for (const Out& o : values) {
        for (std::size_t k = 0; k < o.elements(); ++k) {
            switch (o.kind) {
            case Kind::Int: write_int(w, o.integer_at(k)); break;
            case Kind::Logical: write_logical(w, o.integer_at(k)); break;
            case Kind::Real: write_real(w, o.real_at(k)); break;
            case Kind::Text: w.text(o.text_at(k)); break;
            }
        }
    }
    w.end();
}

}  // namespace rec
