// Statements through a template: the walk over the items, with the values
// handed out or the variables filled one element at a time, on a channel or
// on an internal record.
#include "io.hpp"

#include <cstring>
#include <stdexcept>
#include <string>

#include "edit.hpp"

namespace rec {
namespace {

const char* item_name(ItemType t) {
    switch (t) {
    case ItemType::A: return "A";
    case ItemType::I: return "I";
    case ItemType::F: return "F";
    case ItemType::L: return "L";
    default: return "item";
    }
}

const char* kind_name(Kind k) {
    switch (k) {
    case Kind::Int: return "an integer";
    case Kind::Real: return "a real";
    case Kind::Logical: return "a logical";
    case Kind::Text: return "a text";
    }
    return "a value";
}

// A data item given a value or a variable of another kind is a fault of the
// calling program, not of the data.
[[noreturn]] void mismatch(const Template& t, const Item& it, Kind k, const char* what) {
    throw std::invalid_argument(std::string("line template \"") + t.notation() + "\": item " +
                                item_name(it.type) + " cannot take " + kind_name(k) + " " + what);
}

bool fits(ItemType type, Kind k) {
    switch (type) {
    case ItemType::A: return k == Kind::Text;
    case ItemType::I: return k == Kind::Int;
    case ItemType::F: return k == Kind::Real;
    case ItemType::L: return k == Kind::Logical || k == Kind::Int;
    default: return false;
    }
}

// ---- output ------------------------------------------------------------------------

// The values or variables of a statement, one element at a time; whole
// arrays give their elements in index order.
template <class T>
class Cursor {
public:
    explicit Cursor(std::span<const T> v) : v_(v) { skip_empty(); }
    bool more() const { return i_ < v_.size(); }
    void advance() {
        if (++k_ < v_[i_].count) return;
        ++i_;
        k_ = 0;
        skip_empty();
    }

    std::size_t index() const { return i_; }  // the current variable or value

protected:
    const T& current() const { return v_[i_]; }
    std::size_t k_ = 0;  // element of the current array

private:
    // `count` rather than elements(): an empty array may have no data
    // pointer and would pass for a scalar.
    void skip_empty() {
        while (i_ < v_.size() && v_[i_].count == 0) ++i_;
    }
    std::span<const T> v_;
    std::size_t i_ = 0;
};

class Values : public Cursor<Out> {
public:
    using Cursor::Cursor;
    const Out& out() const { return current(); }
    std::int64_t integer() const { return out().integer_at(k_); }
    float real() const { return out().real_at(k_); }
    std::string_view text() const { return out().text_at(k_); }
};

// The line being built, in a buffer kept for the whole run.  TRn only moves
// the column; the columns passed over become blanks when something is
// written after them.
class LineBuilder {
public:
    LineBuilder() : buf_(storage()), data_(buf_.data()), cap_(buf_.size()) {}
    // The next w columns, to be filled by the caller before the next call.
    [[gnu::always_inline]] char* field(std::size_t w) {
        if (w == 0) return data_;  // nothing is written: a TR before stays open
        const std::size_t need = col_ + w;
        if (need > cap_) grow(need);
        if (col_ > len_) std::memset(data_ + len_, ' ', col_ - len_);
        char* p = data_ + col_;
        col_ = need;
        len_ = need;
        return p;
    }
    // The field of w columns just taken, `extra` columns wider; its start.
    char* widen(std::size_t w, std::size_t extra) {
        field(extra);
        return data_ + col_ - w - extra;
    }
    void move(std::size_t n) { col_ += n; }
    std::string_view line() const { return std::string_view(data_, len_); }
    // After a line is handed on; the buffer is looked up again in case the
    // receiver wrote a statement of its own meanwhile.
    void reset() {
        len_ = col_ = 0;
        data_ = buf_.data();
        cap_ = buf_.size();
    }

private:
    static std::string& storage() {
        thread_local std::string s;
        return s;
    }
    void grow(std::size_t need) {
        buf_.resize(need < 256 ? 256 : 2 * need);
        data_ = buf_.data();
        cap_ = buf_.size();
    }
    std::string& buf_;
    char* data_;
    std::size_t cap_;
    std::size_t len_ = 0;
    std::size_t col_ = 0;
};

// A value of the wrong kind, or an item that only reads.
[[noreturn]] void cannot_put(const Template& t, const Item& it, Kind k) {
    if (!fits(it.type, k)) mismatch(t, it, k, "on output");
    throw std::invalid_argument("line template \"" + t.notation() + "\": " + item_name(it.type) +
                                " without a width is for input only");
}

// The current value into its item's field.  A number too wide for an item
// that widens is written again in the width it needs.
[[gnu::always_inline]] inline void put(const Template& t, const Item& it, const Values& v, LineBuilder& line) {
    const Out& o = v.out();
    const std::size_t w = static_cast<std::size_t>(it.width);
    switch (it.type) {
    case ItemType::F: {
        if (o.kind != Kind::Real || w == 0) break;
        const int need = edit_f(v.real(), it.width, it.decimals, line.field(w));
        if (need > it.width && it.widen)
            edit_f(v.real(), need, it.decimals, line.widen(w, static_cast<std::size_t>(need - it.width)));
        return;
    }
    case ItemType::I: {
        if (o.kind != Kind::Int || w == 0) break;
        const int need = edit_i(v.integer(), it.width, line.field(w));
        if (need > it.width && it.widen)
            edit_i(v.integer(), need, line.widen(w, static_cast<std::size_t>(need - it.width)));
        return;
    }
    case ItemType::A: {
        if (o.kind != Kind::Text) break;
        const std::string_view s = v.text();
        const std::size_t aw = w == 0 ? s.size() : w;
        edit_a(s, static_cast<int>(aw), line.field(aw));
        return;
    }
    default:  // L1
        if (!fits(it.type, o.kind)) break;
        *line.field(1) = edit_l(v.integer());
        return;
    }
    cannot_put(t, it, o.kind);
}

// Walks the template over the values; each finished line goes to `emit`.
template <class Emit>
void write_statement(const Template& t, std::span<const Out> values, Emit&& emit) {
    Walker w(t);
    Values v(values);
    LineBuilder line;
    for (;;) {
        const bool more = v.more();
        switch (w.next(more)) {
        case Walker::Step::Literal: {
            const std::string& s = w.item()->literal;
            char* dst = line.field(s.size());
            if (!s.empty()) std::memcpy(dst, s.data(), s.size());
            break;
        }
        case Walker::Step::Move:
            line.move(static_cast<std::size_t>(w.item()->width));
            break;
        case Walker::Step::NewLine:
            emit(line.line());
            line.reset();
            break;
        case Walker::Step::Data:
            if (!more) {  // no value left: the statement ends here
                t.mark_run();
                emit(line.line());
                return;
            }
            put(t, *w.item(), v, line);
            v.advance();
            break;
        case Walker::Step::End:
            t.mark_run();
            emit(line.line());
            return;
        }
    }
}

// ---- input --------------------------------------------------------------------------

class Vars : public Cursor<In> {
public:
    using Cursor::Cursor;
    const In& in() const { return current(); }
    void set_integer(std::int64_t x) const { in().set_integer_at(k_, x); }
    void set_real(float x) const { in().set_real_at(k_, x); }
    char* text() const { return in().text_at(k_).data(); }
};

int get_field(const Template& t, const Item& it, std::string_view line, std::size_t& col, const Vars& v,
              std::size_t w);

// Fills one variable from the field at `col`; moves `col` past the field.
// Returns 0 or failure 64, for which the field's columns are noted.
int get(const Template& t, const Item& it, std::string_view line, std::size_t& col, const Vars& v) {
    const In& in = v.in();
    if (!fits(it.type, in.kind)) mismatch(t, it, in.kind, "on input");
    std::size_t w = static_cast<std::size_t>(it.width);
    if (w == 0) {
        if (it.type == ItemType::A) w = in.len;
        else if (it.type == ItemType::I) w = in.isize == 4 ? 12 : 7;
        else w = 15;
    }
    const std::size_t at = col;
    const int st = get_field(t, it, line, col, v, w);
    if (st != 0) note_field({at + 1, at + w, v.index()});
    return st;
}

int get_field(const Template&, const Item& it, std::string_view line, std::size_t& col, const Vars& v,
              std::size_t w) {
    const In& in = v.in();
    // The field's columns on the line; a short line ends it early.
    const std::string_view field = col < line.size() ? line.substr(col, w) : std::string_view();
    switch (it.type) {
    case ItemType::A: {
        // Beyond the line's end the field holds blanks.
        char* dst = v.text();
        const std::size_t len = in.len;
        if (w >= len) {
            const std::size_t from = w - len;  // the rightmost len columns
            const std::size_t have = field.size() > from ? field.size() - from : 0;
            if (have != 0) std::memcpy(dst, field.data() + from, have);
            std::memset(dst + have, ' ', len - have);
        } else {
            if (!field.empty()) std::memcpy(dst, field.data(), field.size());
            std::memset(dst + field.size(), ' ', len - field.size());
        }
        col += w;
        return 0;
    }
    case ItemType::L: {
        bool b = false;
        col += w;
        if (const int st = scan_l(field, b)) return st;
        v.set_integer(b ? -1 : 0);
        return 0;
    }
    default:
        break;
    }
    const Extent e = field_extent(field);
    const std::string_view digits = field.substr(0, e.width);
    col += e.comma ? e.width + 1 : w;
    if (it.type == ItemType::I) {
        std::int64_t x = 0;
        if (const int st = scan_i(digits, in.isize, x)) return st;
        v.set_integer(x);
    } else {
        float x = 0.0f;
        if (const int st = scan_f(digits, it.width == 0 ? 7 : it.decimals, x)) return st;
        v.set_real(x);
    }
    return 0;
}

// Walks the template over the variables.  `next_line` gives the next line
// and its status, already delivered; `fail` delivers a failure of a field.
template <class NextLine, class Fail>
int read_statement(const Template& t, std::span<const In> vars, NextLine&& next_line, Fail&& fail) {
    note_field({});
    std::string_view line;
    if (const int st = next_line(line)) return st;
    Walker w(t);
    Vars v(vars);
    std::size_t col = 0;
    while (v.more()) {  // the statement ends when its last variable is filled
        switch (w.next(true)) {
        case Walker::Step::Literal:
            throw std::invalid_argument("line template \"" + t.notation() + "\": a literal cannot be read");
        case Walker::Step::Move:
            col += static_cast<std::size_t>(w.item()->width);
            break;
        case Walker::Step::NewLine:
            if (const int st = next_line(line)) return st;
            col = 0;
            break;
        case Walker::Step::Data:
            if (const int st = get(t, *w.item(), line, col, v)) return fail(st);
            v.advance();
            break;
        case Walker::Step::End:  // a template without data items
            t.mark_run();
            return 0;
        }
    }
    t.mark_run();
    return 0;
}

}  // namespace

void write(int channel, const Template& t, std::span<const Out> values) {
    write_statement(t, values, [channel](std::string_view line) { write_line(channel, line); });
}

int read(int channel, const Template& t, Ask ask, std::span<const In> vars) {
    return read_statement(
        t, vars, [channel, ask](std::string_view& line) { return read_line(channel, ask, line); },
        [channel, ask](int status) { return deliver(status, ask, channel); });
}

void write_internal(Text dst, const Template& t, std::span<const Out> values) {
    bool written = false;
    write_statement(t, values, [dst, &written](std::string_view line) {
        if (written || line.size() > dst.size())  // asked for nothing: the run ends here
            deliver_internal(failure::internal_overflow, Ask::Nothing);
        written = true;
        if (!line.empty()) std::memcpy(dst.data(), line.data(), line.size());
        std::memset(dst.data() + line.size(), ' ', dst.size() - line.size());
    });
}

int read_internal(std::string_view src, const Template& t, Ask ask, std::span<const In> vars) {
    bool taken = false;
    return read_statement(
        t, vars,
        [src, ask, &taken](std::string_view& line) {
            if (taken) return deliver_internal(failure::end_of_file, ask);
            taken = true;
            line = src;
            return 0;
        },
        [ask](int status) { return deliver_internal(status, ask); });
}

}  // namespace rec
