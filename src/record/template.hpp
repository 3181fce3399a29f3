// Line templates: the notation in which every fixed-column line is given,
// parsed once into items, and the walker that hands the items out one at a
// time with repeat counts, groups and reversion expanded.
//
//   static const rec::Template T_ROW{"A14, I4, I3, F9.2, 3F10.2"};
//
// Notation: literals in double quotes (a doubled quote inside stands for one),
// A, Aw, I, Iw, F, Fw.d, L1, TRn, a slash, a count before a data item or a
// parenthesised group, and groups without a count.
//
// A number too wide for its item is written as asterisks.  A line whose
// numbers must never be lost says so when its template is made:
//
//   static const rec::Template T_NODE_ROW{"I5, 9F10.2", rec::Overflow::WidenIntegers};
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace rec {

// Deepest nesting of parenthesised groups that a template may have.
constexpr int MAX_GROUP_DEPTH = 16;

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// A library without std::source_location (libstdc++ under clang before 15):
// the compiler's builtins give the same two facts.
struct SourceLocation {
    static constexpr SourceLocation current(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return SourceLocation{file, line};
    }
    constexpr const char* file_name() const { return file_; }
    constexpr std::uint_least32_t line() const { return static_cast<std::uint_least32_t>(line_); }
    const char* file_;
    int line_;
};
#endif

enum class ItemType : std::uint8_t { Literal, A, I, F, L, TR, Slash, GroupBegin, GroupEnd };

// What a number too wide for its item becomes.  Asterisks, as a rule; a
// template whose numbers name things (nodes, zones, stations, lines) or are
// read back by key (connector records) has them written in full instead,
// the field widened for that line alone.  A line whose numbers fit is the
// same either way.
enum class Overflow : std::uint8_t {
    Asterisks,      // every item
    WidenIntegers,  // Iw widens; Fw.d keeps its asterisks (the figures of a report)
    Widen           // Iw and Fw.d widen
};

struct Item {
    ItemType type = ItemType::Literal;
    int width = 0;         // 0: without width (A, I, F); TRn: n
    int decimals = 0;      // Fw.d
    int repeat = 1;        // data items, TRn, slashes and groups
    std::size_t match = 0; // GroupBegin: index of its GroupEnd; GroupEnd: of its GroupBegin
    bool widen = false;    // Iw, Fw.d: a number too wide widens the field (Overflow)
    std::string literal;   // Literal
    bool is_data() const {
        return type == ItemType::A || type == ItemType::I || type == ItemType::F || type == ItemType::L;
    }
};

// Where a template is declared, and whether a statement has run through it
// with values of the right kinds.  Every template has one, shared by the
// templates made at one place (with the notation of the first); they live
// for the whole process, in the order they were made (see templates()).
struct TemplateSite {
    std::string file;
    std::uint_least32_t line = 0;
    std::string notation;
    bool ran = false;
};

class Template {
public:
    // Throws std::invalid_argument for a notation that does not parse.
    explicit Template(std::string_view notation, SourceLocation where = SourceLocation::current())
        : Template(notation, Overflow::Asterisks, where) {}
    Template(std::string_view notation, Overflow overflow, SourceLocation where = SourceLocation::current());
    const std::vector<Item>& items() const { return items_; }
    // Where reversion continues: the last top-level group, or the first item.
    std::size_t reversion() const { return reversion_; }
    bool has_data() const { return has_data_; }
    const std::string& notation() const { return notation_; }
    const TemplateSite& site() const { return *site_; }
    // A statement's values or variables have passed the kind checks.
    void mark_run() const { site_->ran = true; }

private:
    TemplateSite* site_ = nullptr;
    std::string notation_;
    std::vector<Item> items_;
    std::size_t reversion_ = 0;
    bool has_data_ = false;
};

// Every template made so far in this process.
const std::deque<TemplateSite>& templates();

// Walks a template, handing out one step at a time.  Inline: every item of
// every line written or read passes through next().
class Walker {
public:
    enum class Step : std::uint8_t {
        Literal,   // item(): a literal
        Data,      // item(): a data item, once per repetition
        Move,      // TRn: item()->width columns
        NewLine,   // a slash, or the line end before reversion
        End        // the end of the template with no more values wanted
    };
    explicit Walker(const Template& t)
        : t_(t), items_(t.items().data()), count_(t.items().size()) {}
    // `more` tells, at the end of the template, whether values or variables
    // remain: then the walker reverts (a NewLine step) instead of ending.
    Step next(bool more) {
        if (left_ > 0) {  // the next repetition of a counted data item
            --left_;
            return Step::Data;
        }
        for (;;) {
            if (pos_ >= count_) return at_end(more);
            const Item& it = items_[pos_++];
            switch (it.type) {
            case ItemType::A:
            case ItemType::I:
            case ItemType::F:
            case ItemType::L:
                item_ = &it;
                left_ = it.repeat - 1;
                data_since_revert_ = true;
                return Step::Data;
            case ItemType::Literal:
                item_ = &it;
                return Step::Literal;
            case ItemType::TR:
                item_ = &it;
                return Step::Move;
            case ItemType::Slash:
                item_ = &it;
                return Step::NewLine;
            case ItemType::GroupBegin:
                stack_[depth_++] = Frame{pos_, it.repeat};
                continue;
            case ItemType::GroupEnd: {
                Frame& f = stack_[depth_ - 1];
                if (--f.left > 0) pos_ = f.first;  // the group again
                else --depth_;
                continue;
            }
            }
        }
    }
    const Item* item() const { return item_; }

private:
    struct Frame { std::size_t first; int left; };  // first: the group's first inner item
    // The end of the template: reversion, or the end of the walk.
    Step at_end(bool more) {
        item_ = nullptr;
        // Another pass after one that handed out no data item would hand out
        // none either: the walk ends.
        if (!more || !data_since_revert_) return Step::End;
        data_since_revert_ = false;
        pos_ = t_.reversion();
        depth_ = 0;
        return Step::NewLine;
    }
    const Template& t_;
    const Item* items_;
    std::size_t count_;
    std::size_t pos_ = 0;
    int left_ = 0;              // repetitions left of the current item
    const Item* item_ = nullptr;
    Frame stack_[MAX_GROUP_DEPTH];
    int depth_ = 0;
    bool data_since_revert_ = false;
};

}  // namespace rec
