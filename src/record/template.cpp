// Parsing of line templates and the walk over their items.
#include "template.hpp"

#include <map>
#include <stdexcept>
#include <utility>

#include "chars.hpp"

namespace rec {
namespace {

// Bounds every number in a template; number() checks after each digit, so the largest value it
// ever reaches, 10000009, stays well inside an int.
constexpr int MAX_NUMBER = 1000000;  // counts, widths, decimals, moves

class Parser {
public:
    Parser(std::string_view text, std::vector<Item>& out) : s_(text), out_(out) {}

    void parse() {
        skip_blanks();
        // A template of blanks alone, or of nothing, yields no items.
        if (at_end()) return;  // the empty template
        list(0);
        // list() returns at the first character after an item that is not a comma, so "I5 I6"
        // fails here on its second item.
        if (!at_end()) fail("unexpected character");
    }

private:
    std::string_view s_;
    std::size_t p_ = 0;
    std::vector<Item>& out_;

    [[noreturn]] void fail(const char* what) const {
        throw std::invalid_argument(std::string("line template \"") + std::string(s_) + "\": " + what +
                                    " at column " + std::to_string(p_ + 1));
    }
    bool at_end() const { return p_ >= s_.size(); }
    char peek() const { return at_end() ? '\0' : s_[p_]; }
    void skip_blanks() {
        while (!at_end() && is_blank(s_[p_])) ++p_;
    }

    int number() {
        if (!is_digit(peek())) fail("number expected");
        int n = 0;
        while (is_digit(peek())) {
            n = n * 10 + (s_[p_++] - '0');
            if (n > MAX_NUMBER) fail("number too large");
        }
        return n;
    }

    // items separated by commas, up to the end or a closing parenthesis
    void list(int depth) {
        for (;;) {
            skip_blanks();
            item(depth);
            skip_blanks();
            if (peek() != ',') return;
            ++p_;
        }
    }

    // A literal or slash takes no count: the quote and slash are tested before digits, so "3"x""
    // reaches the default case below and fails after its count; a count of zero, as in "0I5", is
    // refused.
    void item(int depth) {
        Item it;
        if (peek() == '"') {
            literal(it);
            out_.push_back(std::move(it));
            return;
        }
        if (peek() == '/') {
            ++p_;
            it.type = ItemType::Slash;
            out_.push_back(std::move(it));
            return;
        }
        bool counted = false;
        if (is_digit(peek())) {
            it.repeat = number();
            if (it.repeat < 1) fail("count must be at least 1");
            counted = true;
            skip_blanks();
        }
        const char c = peek();
        if (c == '(') {
            group(depth, it.repeat);
            return;
        }
        if (c == 'T') {
            if (counted) fail("a count stands only before a data item or a group");
            ++p_;
            if (peek() != 'R') fail("TR expected");
            ++p_;
            it.type = ItemType::TR;
            it.width = number();
            if (it.width < 1) fail("TR needs a move of at least 1");
            out_.push_back(std::move(it));
            return;
        }
        ++p_;
        switch (c) {
        case 'A':
            it.type = ItemType::A;
            if (is_digit(peek())) positive_width(it);
            break;
        case 'I':
            it.type = ItemType::I;
            if (is_digit(peek())) positive_width(it);
            break;
        case 'F':
            it.type = ItemType::F;
            if (is_digit(peek())) {
                positive_width(it);
                // F without a width keeps decimals 0; with one, the point and decimals are
                // required, so "F7" fails.
                if (peek() != '.') fail("F with a width needs its decimals, as F7.2");
                ++p_;
                it.decimals = number();
            }
            break;
        case 'L':
            it.type = ItemType::L;
            // L has no default width: a bare "L" fails in number(), and any width but 1 fails
            // below.
            it.width = number();
            if (it.width != 1) fail("only L1 is known");
            break;
        default:
            // Steps back so the message names the column of the unknown character rather than the
            // one after it.
            --p_;
            fail(counted ? "data item or group expected after a count" : "item expected");
        }
        out_.push_back(std::move(it));
    }

    void positive_width(Item& it) {
        it.width = number();
        if (it.width < 1) fail("width must be at least 1");
    }

    void literal(Item& it) {
        it.type = ItemType::Literal;
        ++p_;  // opening quote
        for (;;) {
            if (at_end()) fail("literal without its closing quote");
            const char c = s_[p_++];
            if (c == '"') {
                if (peek() != '"') return;
                ++p_;  // a doubled quote stands for one
            }
            it.literal.push_back(c);
        }
    }

    void group(int depth, int repeat) {
        // depth counts the groups enclosing this one, so a top-level group has depth 1; the limit
        // matches the walker's fixed stack of frames.
        if (depth + 1 > MAX_GROUP_DEPTH) fail("groups nested too deeply");
        ++p_;  // '('
        // The begin's index is taken before the inner items are pushed, so the two ends can point
        // at each other once the end's index is known.
        const std::size_t begin = out_.size();
        Item b;
        b.type = ItemType::GroupBegin;
        b.repeat = repeat;
        out_.push_back(std::move(b));
        skip_blanks();
        if (peek() == ')') fail("empty group");
        list(depth + 1);
        skip_blanks();
        if (peek() != ')') fail("closing parenthesis expected");
        ++p_;
        Item e;
        e.type = ItemType::GroupEnd;
        e.repeat = repeat;
        e.match = begin;
        out_[begin].match = out_.size();
        out_.push_back(std::move(e));
    }
};

// One site for each place in the source; a template made again at the same
// place (one built from a text, say) shares it, so the sites never outgrow
// the source.
struct Sites {
    std::deque<TemplateSite> all;  // in the order made; elements never move
    // Keys view the file string inside a deque element, which never moves, so they stay valid;
    // files are told apart by the name's characters, not its pointer.
    std::map<std::pair<std::string_view, std::uint_least32_t>, TemplateSite*> at;
};

Sites& sites() {
    static Sites s;
    return s;
}

TemplateSite* site_of(std::string_view notation, const SourceLocation& where) {
    Sites& s = sites();
    const auto found = s.at.find({where.file_name(), where.line()});
    if (found != s.at.end()) return found->second;
    // A new site keeps the notation of the first template made at this place; later templates
    // there reuse it whatever their own notation.
    TemplateSite& site = s.all.emplace_back(TemplateSite{where.file_name(), where.line(), std::string(notation), false});
    s.at.emplace(std::pair<std::string_view, std::uint_least32_t>{site.file, site.line}, &site);
    return &site;
}

}  // namespace

const std::deque<TemplateSite>& templates() { return sites().all; }

Template::Template(std::string_view notation, Overflow overflow, SourceLocation where) : notation_(notation) {
    // Parsing comes first, so a notation that throws leaves no site behind.
    Parser(notation, items_).parse();
    site_ = site_of(notation, where);
    int depth = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item& it = items_[i];
        if (it.is_data()) has_data_ = true;
        // With WidenIntegers, I5 widens and F7.2 does not; with Asterisks neither does; A, L and
        // the other items never widen.
        it.widen = (it.type == ItemType::I && overflow != Overflow::Asterisks) ||
                   (it.type == ItemType::F && overflow == Overflow::Widen);
        if (it.type == ItemType::GroupBegin) {
            // Only top-level groups count; with none, reversion stays at the first item, index 0.
            if (depth == 0) reversion_ = i;  // the last top-level group wins
            ++depth;
        } else if (it.type == ItemType::GroupEnd) {
            --depth;
        }
    }
}

}  // namespace rec
