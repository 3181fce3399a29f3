// The three reports: line summary with its summary by mode, user-class
// summary, node tables.  Daily figures are formed here, for printed rows only,
// as peak plus off-peak; totals are sums over the whole table.
#include <span>
#include <string_view>

#include "quadrix/quadrix.hpp"
#include "record/io.hpp"

namespace quadrix {

namespace {

// Writes the three reports from the tables the scan filled, as fixed-format records through
// rec::write and the templates declared here. Most tables are walked by table_rows, which takes
// row k of the peak, off-peak and daily tables together. It prints that row when a test for that
// table picks it, and adds every row to a Figures total that is printed after the closing rule.
// Daily measures of a printed row are stored back into the daily table, so writing a report
// changes the tables it reads. The user-class summary walks its table by hand and prints no total.
const rec::Template T_TITLE{"A60, /"};
const rec::Template T_LINE_BANNER{
    "TR42, \"--------Peak Period----------|-------Off-peak Period--------|-----------Daily--------------\""};
const rec::Template T_LINE_HEAD{
    "\"Name          Mode Op Stp Distance   Time      Pass  PassDist    PassHr|      Pass  PassDist    PassHr|"
    "      Pass  PassDist    PassHr\""};
const rec::Template T_LINE_RULE{
    "\"-----------------------------------------------------------------------|------------------------------|"
    "------------------------------\""};
const rec::Template T_LINE_ROW{
    "A14, I4, I3, I4, F9.2, F7.2, 3F10.2, \"|\", 3F10.2, \"|\", 3F10.2"};
// The seven columns of text plus TR34 skip the 41 columns that a row's A14, I4, I3, I4, F9.2 and
// F7.2 take, so the totals sit under the Pass columns.
const rec::Template T_LINE_TOTAL{"\"  TOTAL\", TR34, 3F10.2, \"|\", 3F10.2, \"|\", 3F10.2, /, /"};

const rec::Template T_MODE_HEADING{"/, \"SUMMARY BY MODE\", /"};
const rec::Template T_MODE_BANNER{
    "TR9, \"--------Peak Period---------|--------Off-peak Period-------|------------Daily-------------\""};
const rec::Template T_MODE_HEAD{
    "\" Mode        Pass  PassDist    PassHr|     Pass   PassDist    PassHr|     Pass   PassDist    PassHr\""};
const rec::Template T_MODE_RULE{
    "\"-------------------------------------|------------------------------|------------------------------\""};
// I5 and TR2 take seven columns, as do the five letters of TOTAL and TR2 in the total line, so row
// figures and totals line up.
const rec::Template T_MODE_ROW{"I5, TR2, 3F10.2, \"|\", 3F10.2, \"|\", 3F10.2"};
const rec::Template T_MODE_TOTAL{"\"TOTAL\", TR2, 3F10.2, \"|\", 3F10.2, \"|\", 3F10.2"};

const rec::Template T_CLASS_HEAD{
    "\"Name          Mode Op Stp Distance   Time      UC=1    UC=2       UC=3 |      UC=1    UC=2       UC=3 |"
    "      UC=1    UC=2       UC=3 \""};

const rec::Template T_BLOCK_NAME{"/, A14, /"};
const rec::Template T_NODE_HEAD{
    "\" Node     PK ON    PK OFF    PK VOL     OP ON    OP OFF    OP VOL    TOT ON   TOT OFF   TOT VOL\""};
const rec::Template T_NODE_RULE{
    "\"-----------------------------------------------------------------------------------------------------------\""};
// The node is written in full; the loads keep their asterisks.
const rec::Template T_NODE_ROW{"I5, 9F10.2", rec::Overflow::WidenIntegers};
const rec::Template T_NODE_TOTAL{"\"TOTAL\", 9F10.2"};

// Table indexes of the peak, off-peak and daily periods: 0, 1 and 2.
constexpr int P1 = PEAK - 1;
constexpr int P2 = OFFPEAK - 1;
constexpr int P3 = DAILY - 1;

// Adds in double and rounds once to float; for example 12.5 and 7.25 give 19.75.
float both(float peak, float offpeak) { return float(double(peak) + double(offpeak)); }

// Peak, off-peak and daily figures in report order: three measures each.
using Figures = float[3][3];

// The three measures of a row of each table.
template <class T> struct Measures;
// Member pointers let one template reach the three measures by index i, so Pass, PassDist and
// PassHr of a line row, or On, Off and Vol of a node row, fill columns 0 to 2 of a period.
template <> struct Measures<LineRow> {
    static constexpr float LineRow::*m[3] = {&LineRow::Pass, &LineRow::PassDist, &LineRow::PassHr};
};
template <> struct Measures<ModeSums> {
    static constexpr float ModeSums::*m[3] = {&ModeSums::Pass, &ModeSums::PassDist, &ModeSums::PassHr};
};
template <> struct Measures<NodeRow> {
    static constexpr float NodeRow::*m[3] = {&NodeRow::On, &NodeRow::Off, &NodeRow::Vol};
};

// A printed row: its daily measures become peak plus off-peak; `f` receives
// the nine figures.
template <class T> void print_figures(const T* const row[3], T& day, Figures& f) {
    // The daily measure is stored before the copy loop, and `day` is the same row as row[2], so
    // f[2][i] receives the new daily value.
    for (int i = 0; i < 3; ++i) {
        const auto m = Measures<T>::m[i];
        day.*m = both(row[0]->*m, row[1]->*m);
        for (int p = 0; p < 3; ++p) f[p][i] = row[p]->*m;
    }
}

// Adds one row's figures of all three periods to the totals.
template <class T> void add_figures(const T* const row[3], Figures& total) {
    // Daily is added too, so the daily total sums whatever each daily row holds when it is
    // reached.
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 3; ++i) add_to(total[p][i], row[p]->*Measures<T>::m[i]);
}

// Walks a table of peak, off-peak and daily rows: prints the rows that
// `shown` picks, their daily figures formed first, and adds all rows to
// `total`.
template <class T, std::size_t N, class Shown, class Print>
void table_rows(T (&table)[3][N], Figures& total, Shown shown, Print print) {
    // Each of the N rows is visited, printed or not; printing comes first so that a printed row's
    // new daily figures enter the total.
    for (std::size_t k = 0; k < N; ++k) {
        const T* const row[3] = {&table[P1][k], &table[P2][k], &table[P3][k]};
        if (shown(row)) {
            Figures f{};
            print_figures(row, table[P3][k], f);
            print(k, f);
        }
        add_figures(row, total);
    }
}

// Figures is period-major, so its nine floats run peak Pass, PassDist, PassHr, then off-peak, then
// daily, matching the three 3F10.2 groups.
std::span<const float> all(const Figures& f) { return std::span<const float>(&f[0][0], 9); }

// All fourteen characters, trailing blanks included, so the A14 field is filled whole.
std::string_view name(const char (&text)[NAMELEN]) { return std::string_view(text, NAMELEN); }

void write_line_columns(int channel, const LineRow& line, const Figures& f) {
    rec::write(channel, T_LINE_ROW, {name(line.Name), line.Mode, line.Op, line.Stp, line.Distance, line.Time, all(f)});
}

}  // namespace

void write_line_summary(Run& r, int channel) {
    rec::write(channel, T_TITLE, {std::string_view(r.set.TITLE, TITLELEN)});
    rec::write(channel, T_LINE_BANNER);
    rec::write(channel, T_LINE_HEAD);
    rec::write(channel, T_LINE_RULE);
    Figures total{};
    // A line row prints when its peak mode is positive; rows the scan never filled keep mode 0.
    table_rows(
        r.LINESTATS, total, [](const LineRow* const row[3]) { return row[P1]->Mode > 0; },
        [&](std::size_t k, const Figures& f) { write_line_columns(channel, r.LINESTATS[P1][k], f); });
    rec::write(channel, T_LINE_RULE);
    rec::write(channel, T_LINE_TOTAL, {all(total)});

    rec::write(channel, T_MODE_HEADING);
    rec::write(channel, T_MODE_BANNER);
    rec::write(channel, T_MODE_HEAD);
    rec::write(channel, T_MODE_RULE);
    Figures mode_total{};
    table_rows(
        r.MODESTATS, mode_total,
        [](const ModeSums* const row[3]) { return row[P1]->Pass > 0.0f || row[P2]->Pass > 0.0f; },
        [&](std::size_t m, const Figures& f) { rec::write(channel, T_MODE_ROW, {std::int32_t(m + 1), all(f)}); });
    rec::write(channel, T_MODE_RULE);
    rec::write(channel, T_MODE_TOTAL, {all(mode_total)});
}

void write_class_summary(Run& r, int channel) {
    rec::write(channel, T_TITLE, {std::string_view(r.set.TITLE, TITLELEN)});
    rec::write(channel, T_LINE_BANNER);
    rec::write(channel, T_CLASS_HEAD);
    rec::write(channel, T_LINE_RULE);
    auto& uc = r.UCSTATS;
    // Class row k is paired by position with peak line row k, which gives the name, mode,
    // operator, stops, distance and time; the pick tests class 1's peak mode only.
    for (int k = 0; k < MAXLINE; ++k) {
        if (uc[P1][0][k].Mode <= 0) continue;
        Figures f{};
        // f[p][u] takes class u's passengers in period p, so each period group shows classes 1 to
        // 3.
        for (int u = 0; u < MAXUC; ++u) {
            uc[P3][u][k].Pass = both(uc[P1][u][k].Pass, uc[P2][u][k].Pass);
            for (int p = 0; p < 3; ++p) f[p][u] = uc[p][u][k].Pass;
        }
        write_line_columns(channel, r.LINESTATS[P1][k], f);
    }
    rec::write(channel, T_LINE_RULE);
}

void write_node_tables(Run& r, int channel) {
    for (LineBlock& block : r.NODEVOLS) {
        // A block whose first peak node is empty is skipped whole, its off-peak rows included.
        if (block.row[P1][0].Node <= 0) continue;
        rec::write(channel, T_BLOCK_NAME, {name(block.Name)});
        rec::write(channel, T_NODE_HEAD);
        rec::write(channel, T_NODE_RULE);
        Figures total{};
        // Node rows print when their peak node is positive; the total still covers all rows of the
        // block.
        table_rows(
            block.row, total, [](const NodeRow* const row[3]) { return row[P1]->Node > 0; },
            [&](std::size_t n, const Figures& f) { rec::write(channel, T_NODE_ROW, {block.row[P1][n].Node, all(f)}); });
        rec::write(channel, T_NODE_RULE);
        rec::write(channel, T_NODE_TOTAL, {all(total)});
    }
}

}  // namespace quadrix
