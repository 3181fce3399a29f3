// Template notation and the walk over its items.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "record/template.hpp"

namespace {

using rec::ItemType;
using rec::Template;
using rec::Walker;

// The parsed items in a compact form: A14 I I6 F9.2 F "lit" TR5 / ( )
std::string items(const Template& t) {
    // Each item is shown as its letter and width, with "n*" before an item repeated n times; a
    // GroupEnd's repeat is not printed, since it holds its group's count. A width of 0 means none
    // was given, and decimals follow only an F with a width.
    std::string out;
    for (const rec::Item& it : t.items()) {
        if (!out.empty()) out += ' ';
        if (it.repeat != 1 && it.type != ItemType::GroupEnd) out += std::to_string(it.repeat) + '*';
        switch (it.type) {
        case ItemType::Literal: out += '"' + it.literal + '"'; break;
        case ItemType::A: out += 'A'; break;
        case ItemType::I: out += 'I'; break;
        case ItemType::F: out += 'F'; break;
        case ItemType::L: out += 'L'; break;
        case ItemType::TR: out += "TR"; break;
        case ItemType::Slash: out += '/'; break;
        case ItemType::GroupBegin: out += '('; break;
        case ItemType::GroupEnd: out += ')'; break;
        }
        if (it.width != 0) out += std::to_string(it.width);
        if (it.type == ItemType::F && it.width != 0) out += '.' + std::to_string(it.decimals);
    }
    return out;
}

// Each notation parses to the listed items, and notation() gives back the text as written, blanks
// included; a quoted literal keeps commas, parentheses and slashes, and a doubled quote becomes
// one.
TEST(TemplateParse, ItemsCountsAndGroups) {
    struct Row { const char* notation; const char* items; };
    const Row rows[] = {
        {"", ""},
        {"   ", ""},
        {"A14, I4, I3, F9.2, 3F10.2", "A14 I4 I3 F9.2 3*F10.2"},
        {"A, I, F, L1", "A I F L1"},
        {"\"NT LEG=\", I5, \"-\", I5", "\"NT LEG=\" I5 \"-\" I5"},
        {"\"say \"\"hi\"\"\"", "\"say \"hi\"\""},
        {"\"a, (b)/\"", "\"a, (b)/\""},
        {"/, /, \" Z:\", /, (10I6)", "/ / \" Z:\" / ( 10*I6 )"},
        {"2(F10.2, TR10)", "2*( F10.2 TR10 )"},
        {"I1,2(I2,(I3)),I4", "I1 2*( I2 ( I3 ) ) I4"},
        {" I3 , TR2 ,A29,  A120 ", "I3 TR2 A29 A120"},
        {"16(TR7)", "16*( TR7 )"},
        {"F5.0", "F5.0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.notation);
        const Template t(r.notation);
        EXPECT_EQ(items(t), r.items);
        EXPECT_EQ(t.notation(), r.notation);
    }
}

// The items are I1 ( I2 ( I3 ) ) I4 at indexes 0 to 7; each bracket's match is its partner's
// index, and the repeat count 2 is also kept on the closing item 6.
TEST(TemplateParse, GroupsKnowTheirPartners) {
    const Template t("I1, 2(I2, (I3)), I4");
    const auto& it = t.items();
    ASSERT_EQ(it.size(), 8u);
    EXPECT_EQ(it[1].match, 6u);
    EXPECT_EQ(it[6].match, 1u);
    EXPECT_EQ(it[3].match, 5u);
    EXPECT_EQ(it[5].match, 3u);
    EXPECT_EQ(it[6].repeat, 2);
}

// reversion is the index of the opening item of the last top-level group, or 0 when there is none:
// in "(I2), 2(I3, (I4)), I5" the items run ( I2 ) 2(..., so the later group opens at 3.
TEST(TemplateParse, ReversionAtTheLastTopLevelGroup) {
    EXPECT_EQ(Template("I3, TR2, A29, A120").reversion(), 0u);
    EXPECT_EQ(Template("/, /, \"T\", /, (10I6)").reversion(), 4u);
    EXPECT_EQ(Template("(I2), 2(I3, (I4)), I5").reversion(), 3u);
    EXPECT_EQ(Template("2(I3, (I4)), I5").reversion(), 0u);
}

// has_data is true only when an A, I, F or L item is present, inside a group or not; literals,
// slashes and TR are not data.
TEST(TemplateParse, DataItemsAreKnown) {
    EXPECT_FALSE(Template("").has_data());
    EXPECT_FALSE(Template("\"x\", /, TR3, (\"y\")").has_data());
    EXPECT_TRUE(Template("\"x\", (L1)").has_data());
}

// The refused forms include trailing or doubled commas, unclosed quotes or groups, empty groups,
// zero counts and widths, repeats on literals, TR and "/", F without a decimal part, L with any
// width but 1, lower-case letters, and nesting one level too deep.
TEST(TemplateParse, BadNotationIsRefused) {
    const char* bad[] = {
        "I5,", ",I5", "I5,,I5", "I5 I5", "\"abc", "abc", "(I5", "I5)", "()", "2()", "0I5",
        "3\"x\"", "2TR3", "2/", "TR", "TR0", "T5", "A0", "I0", "F10", "F10.", "F.2", "F0.0",
        "L", "L2", "X5", "i5", "5", "I5.2", "(((((((((((((((((I1)))))))))))))))))", "I99999999",
    };
    for (const char* n : bad) {
        SCOPED_TRACE(n);
        EXPECT_THROW(Template{n}, std::invalid_argument);
    }
    // Sixteen levels of groups are fine.
    EXPECT_NO_THROW(Template("((((((((((((((((I1))))))))))))))))"));
}

// The steps of a walk as text: "lit" D(I5) M3 / . ; `values` data items
// are given values, then the walk ends at the next data item or the end.
std::string walk(const Template& t, int values, int limit = 200) {
    // next is told true while values remain; a Data step reached with none left ends the text with
    // "D-", and limit caps the steps so that an endless walk shows as " ..." instead of hanging.
    Walker w(t);
    std::string out;
    for (int n = 0; n < limit; ++n) {
        const Walker::Step s = w.next(values > 0);
        if (!out.empty()) out += ' ';
        switch (s) {
        case Walker::Step::Literal: out += '"' + w.item()->literal + '"'; break;
        case Walker::Step::Data:
            if (values == 0) return out + "D-";
            --values;
            out += 'D' + std::to_string(w.item()->width);
            break;
        // A Move prints the width of its TR item.
        case Walker::Step::Move: out += 'M' + std::to_string(w.item()->width); break;
        case Walker::Step::NewLine: out += '/'; break;
        case Walker::Step::End: return out + '.';
        }
    }
    return out + " ...";
}

// "I3" with 3 values goes back to its start after each pass and gives "/" first; in "/, \"T\", /,
// (2I6)" reversion goes only to the group, so the leading slashes and literal appear once.
TEST(TemplateWalk, StepsWithRepeatsGroupsAndReversion) {
    struct Row { const char* notation; int values; const char* steps; };
    const Row rows[] = {
        {"", 0, "."},
        {"I5, 4I10", 3, "D5 D10 D10 D-"},
        {"I5, 4I10", 5, "D5 D10 D10 D10 D10 ."},
        {"I3, \"a\", I3, \"b\"", 1, "D3 \"a\" D-"},
        {"I3, \"a\", I3, \"b\"", 2, "D3 \"a\" D3 \"b\" ."},
        {"2(F10.2, TR10)", 0, "D-"},
        {"2(I1, TR2), I3", 3, "D1 M2 D1 M2 D3 ."},
        {"I3", 3, "D3 / D3 / D3 ."},
        {"\"x\", I2", 2, "\"x\" D2 / \"x\" D2 ."},
        {"/, \"T\", /, (2I6)", 5, "/ \"T\" / D6 D6 / D6 D6 / D6 D-"},
        {"/, \"T\", /, (2I6)", 0, "/ \"T\" / D-"},
        {"I1, 2(I2, (I3)), I4", 9, "D1 D2 D3 D2 D3 D4 / D2 D3 D2 D-"},
        {"/", 0, "/ ."},
        {"TR3, /", 0, "M3 / ."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.notation);
        EXPECT_EQ(walk(Template(r.notation), r.values), r.steps);
    }
}

// When a pass over the whole template would reach no data item, the walk ends instead of
// reverting; in "I2, (\"x\")" one reversion to the group prints "x" again and then stops.
TEST(TemplateWalk, NoEndlessReversionWithoutDataItems) {
    // Values remain, but another pass would hand out none of them.
    EXPECT_EQ(walk(Template("\"abc\", TR2"), 5), "\"abc\" M2 .");
    EXPECT_EQ(walk(Template(""), 5), ".");
    EXPECT_EQ(walk(Template("I2, (\"x\")"), 5), "D2 \"x\" / \"x\" .");
}

// Two walkers on one template keep their own places: after its two values a ends, told that none
// remain, while b reverts with NewLine.
TEST(TemplateWalk, WalkersOfOneTemplateAreIndependent) {
    const Template t("2I3");
    Walker a(t);
    Walker b(t);
    EXPECT_EQ(a.next(true), Walker::Step::Data);
    EXPECT_EQ(a.next(true), Walker::Step::Data);
    EXPECT_EQ(b.next(true), Walker::Step::Data);
    EXPECT_EQ(a.next(false), Walker::Step::End);
    EXPECT_EQ(b.next(true), Walker::Step::Data);
    EXPECT_EQ(b.next(true), Walker::Step::NewLine);
}

}  // namespace
