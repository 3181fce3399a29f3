// The section scan: every record of a print file passes through five
// scanners, each recognising its section by literal text at fixed columns.
#include <algorithm>
#include <cstring>
#include <string>

#include "quadrix/quadrix.hpp"
#include "record/channel.hpp"
#include "record/chars.hpp"
#include "record/edit.hpp"
#include "record/io.hpp"

namespace quadrix {

const rec::Template T_LINE_FIELDS{"A14, 3I4, TR3, 2F9.2, A11, A11, A8"};
const rec::Template T_NODE_FIELDS{"I7, 3F12.2"};

namespace {

const rec::Template T_RECORD{"A100"};
const rec::Template T_SECTION_END{"A100, /"};
const rec::Template T_EMPTY{""};
const rec::Template T_CLASS_ROW{"TR14, I4, TR29, A11"};
// The names of the fields of the rows, for the diagnostic of one that does
// not read.
constexpr std::string_view LINE_FIELDS[] = {"Name", "Mode", "Op",   "Stp",     "Distance",
                                            "Time", "Pass", "PassDist", "PassHr"};
constexpr std::string_view CLASS_FIELDS[] = {"Mode", "Pass"};
constexpr std::string_view NODE_FIELDS[] = {"Node", "On", "Off", "Vol"};
constexpr std::string_view CLASS_TITLE_FIELDS[] = {"UserClass"};
const rec::Template T_BLOCK_NAME{"A14"};
const rec::Template T_PERIOD_END{"/, \"END OF PEIORD \", I1"};
const rec::Template T_NUMBER{"F11.0"};

constexpr std::string_view LINES_TITLE = "REPORT LINES  UserClass=";
constexpr std::string_view LINES_TOTAL_TITLE = "REPORT LINES  UserClass=Total";
constexpr std::string_view XFER_TITLE = "REPORT  XFERSUM=";
constexpr std::string_view VOLS_TITLE = "REPORT LINEVOLS  UserClass=Total";
constexpr std::string_view HYPHENS = "----------";

// Whether the current record holds `text` from column `col` on; the columns
// beyond the end of a short record are blanks.
inline bool at(const ScanState& s, std::size_t col, std::string_view text) {
    const std::size_t from = col - 1;
    const std::size_t have = s.line.size() > from ? std::min(s.line.size() - from, text.size()) : 0;
    if (have > 0 && (s.line[from] != text[0] || std::memcmp(s.line.data() + from, text.data(), have) != 0))
        return false;
    return text.find_first_not_of(' ', have) == std::string_view::npos;
}

// The current record blank-padded to its 100 columns.  Most records belong
// to no section, so it is made only when a scanner needs it whole.
std::string_view record(ScanState& s) {
    if (!s.padded) {
        if (!s.line.empty()) std::memcpy(s.rec, s.line.data(), s.line.size());
        std::memset(s.rec + s.line.size(), ' ', RECLEN - s.line.size());
        s.padded = true;
    }
    return std::string_view(s.rec, RECLEN);
}

// Removes every thousands separator from a field, closing up to the left and
// padding with blanks, so that the field is read within its own columns.
void drop_commas(char* field, std::size_t width) {
    char* end = std::remove(field, field + width, ',');
    std::fill(end, field + width, ' ');
}

// A field of the current record that does not convert ends the run, naming
// the print file, the line, and the field's columns and name (`names`: of
// the statement's variables, in order).
void check(const ScanState& s, int status, std::span<const std::string_view> names = {}) {
    if (status == 0) return;
    const rec::Origin at(s.channel, names);
    rec::deliver(status, rec::Ask::Nothing, s.channel);
}

// The same for a field converted out of its record, whose columns are given.
void check(const ScanState& s, int status, const rec::FieldAt& field, std::span<const std::string_view> names) {
    if (status == 0) return;
    rec::note_field(field);
    check(s, status, names);
}

// A value beyond a table ends the run, naming the record that holds it (by
// default the current one).
[[noreturn]] void beyond_limit(const ScanState& s, const std::string& what, std::int64_t recno = 0) {
    halt("print file " + rec::path_of(s.channel) + ", record " + std::to_string(recno > 0 ? recno : s.recno) +
         ": " + what);
}

// A number text of a row, taken from the columns of `field`.
float number(const ScanState& s, char (&text)[11], const rec::FieldAt& field, std::span<const std::string_view> names) {
    int status = 0;
    const float v = STR2REAL(rec::Text(text), status);
    check(s, status, field, names);
    return v;
}

// The user class of a "REPORT LINES  UserClass=" title: the whole number
// that starts in column 25.  A blank there reads as class 0.
std::int32_t user_class(ScanState& s) {
    const std::string_view title = record(s);
    std::size_t end = 24;
    while (end < RECLEN && rec::is_digit(title[end])) ++end;
    const std::size_t width = std::max<std::size_t>(end - 24, 1);
    std::int64_t v = 0;
    check(s, rec::scan_i(title.substr(24, width), 4, v), {25, 24 + width, 0}, CLASS_TITLE_FIELDS);
    return static_cast<std::int32_t>(v);
}

}  // namespace

float STR2REAL(rec::Text text, int& status) {
    status = 0;
    char* t = text.data();
    const std::size_t n = text.size();
    // Left-adjust in place.
    std::size_t first = 0;
    while (first < n && t[first] == ' ') ++first;
    std::memmove(t, t + first, n - first);
    std::memset(t + n - first, ' ', first);
    std::size_t len = n;
    while (len > 0 && t[len - 1] == ' ') --len;
    if (len == 0) return 0.0f;
    if (len == 2 && t[0] == '-' && t[1] == '-') return 0.0f;
    drop_commas(t, len);
    float v = 0.0f;
    status = rec::read_internal(std::string_view(t, n), T_NUMBER, rec::Ask::Full, {v});
    return v;
}

void start_print_file(Run& r, int period, int channel) {
    // Every scanner starts afresh: nothing of one print file carries over
    // into the next.
    r.scan = ScanState{};
    r.scan.period = period;
    r.scan.channel = channel;
}

void scan_record(Run& r, std::string_view line) {
    ScanState& s = r.scan;
    ++s.recno;
    s.line = line.substr(0, RECLEN);
    s.padded = false;
    copy_line_sections(r);
    scan_line_table(r);
    scan_user_classes(r);
    copy_transfers(r);
    scan_line_volumes(r);
}

void scan_print_file(Run& r, int period, int channel) {
    start_print_file(r, period, channel);
    std::string_view line;
    while (rec::read_line(channel, rec::Ask::EndOnly, line) == 0) scan_record(r, line);
}

void copy_line_sections(Run& r) {
    ScanState& s = r.scan;
    if (at(s, 1, LINES_TITLE)) s.lines_open = true;
    if (at(s, 1, "Total") && s.lines_open) {
        s.lines_open = false;
        rec::write(CH_LIST_LINES, T_SECTION_END, {record(s)});
    }
    if (s.lines_open) rec::write(CH_LIST_LINES, T_RECORD, {record(s)});
}

void scan_line_table(Run& r) {
    ScanState& s = r.scan;
    if (at(s, 1, LINES_TOTAL_TITLE)) {
        s.table_open = true;
        s.table_counter = -3;
    }
    if (at(s, 1, "Total") && s.table_open) s.table_open = false;
    if (!s.table_open) return;
    ++s.table_counter;
    if (at(s, 1, HYPHENS)) s.table_counter = 0;
    if (s.table_counter < 1) return;

    if (s.line_rows == MAXLINE) beyond_limit(s, "more than 49 line rows");
    const int p = s.period - 1;
    LineRow& row = r.LINESTATS[p][s.line_rows++];
    // Distance and Time are read within their own columns, separators removed.
    char work[RECLEN];
    std::memcpy(work, record(s).data(), RECLEN);
    drop_commas(work + 29, 9);
    drop_commas(work + 38, 9);
    char pass[11], dist[11], hours[11];
    check(s,
          rec::read_internal(std::string_view(work, RECLEN), T_LINE_FIELDS, rec::Ask::Full,
                             {rec::Text(row.Name), row.Mode, row.Op, row.Stp, row.Distance, row.Time,
                              rec::Text(pass), rec::Text(dist), rec::Text(hours)}),
          LINE_FIELDS);
    if (row.Mode < 1 || row.Mode > MAXMODE)
        beyond_limit(s, "mode " + std::to_string(row.Mode) + " outside 1 to 200");
    row.Pass = number(s, pass, {48, 58, 6}, LINE_FIELDS);
    row.PassDist = number(s, dist, {59, 69, 7}, LINE_FIELDS);
    row.PassHr = number(s, hours, {70, 77, 8}, LINE_FIELDS);
    ModeSums& m = r.MODESTATS[p][row.Mode - 1];
    add_to(m.Pass, row.Pass);
    add_to(m.PassDist, row.PassDist);
    add_to(m.PassHr, row.PassHr);
}

void scan_user_classes(Run& r) {
    ScanState& s = r.scan;
    if (at(s, 1, LINES_TITLE)) {
        s.uc_open = true;
        if (at(s, 25, "Total"))
            s.uc_open = false;
        else
            s.uc_class = user_class(s);
        s.uc_title = s.recno;
        s.uc_counter = -3;
    }
    if (at(s, 1, "Total") && s.uc_open) s.uc_open = false;
    if (!s.uc_open) return;
    ++s.uc_counter;
    if (s.uc_counter == -1 && record(s).find("Pass") == std::string_view::npos) {
        s.uc_open = false;
        return;
    }
    if (at(s, 1, HYPHENS)) s.uc_counter = 0;
    if (s.uc_counter < 1) return;

    if (s.uc_class < 1 || s.uc_class > MAXUC)
        beyond_limit(s, "user class " + std::to_string(s.uc_class) + " outside 1 to 3", s.uc_title);
    const int u = s.uc_class - 1;
    if (s.uc_rows[u] == MAXLINE)
        beyond_limit(s, "more than 49 rows of user class " + std::to_string(s.uc_class));
    UcRow& row = r.UCSTATS[s.period - 1][u][s.uc_rows[u]++];
    char pass[11];
    check(s, rec::read_internal(record(s), T_CLASS_ROW, rec::Ask::Full, {row.Mode, rec::Text(pass)}), CLASS_FIELDS);
    row.Pass = number(s, pass, {48, 58, 1}, CLASS_FIELDS);
}

void copy_transfers(Run& r) {
    ScanState& s = r.scan;
    if (at(s, 1, XFER_TITLE)) s.xfer_open = true;
    if (at(s, 1, "MODE names:") || at(s, 1, "OPERATOR names:")) {
        s.xfer_open = false;
        rec::write(CH_LIST_XFER, T_EMPTY);
    }
    if (s.xfer_open) rec::write(CH_LIST_XFER, T_RECORD, {record(s)});
}

void scan_line_volumes(Run& r) {
    ScanState& s = r.scan;
    if (at(s, 1, VOLS_TITLE)) {
        s.vols_open = true;
        s.vols_counter = -5;
    }
    if (at(s, 1, LINES_TITLE) || at(s, 46, "Page ")) s.vols_open = false;
    if (at(s, 18, "ReturnCode = ")) {
        s.vols_open = false;
        rec::write(CH_LIST_VOLS, T_PERIOD_END, {std::int32_t(s.period)});
    }
    if (!s.vols_open) return;
    ++s.vols_counter;

    if (s.vols_counter == 1) {
        if (s.blocks == MAXBLOCK) beyond_limit(s, "more than 50 line blocks");
        LineBlock& block = r.NODEVOLS[s.blocks++];
        s.node_rows = 0;
        std::memcpy(block.Name, record(s).data(), NAMELEN);
        rec::write(CH_LIST_VOLS, T_BLOCK_NAME, {std::string_view(block.Name, NAMELEN)});
    }
    if (s.vols_counter <= 2) return;

    // A node row: node, boardings, alightings, volume, each read within its
    // own columns with separators removed.
    char work[RECLEN];
    std::memcpy(work, record(s).data(), RECLEN);
    drop_commas(work, 7);
    drop_commas(work + 7, 12);
    drop_commas(work + 19, 12);
    drop_commas(work + 31, 12);
    NodeRow row;
    check(s, rec::read_internal(std::string_view(work, RECLEN), T_NODE_FIELDS, rec::Ask::Full,
                                {row.Node, row.On, row.Off, row.Vol}), NODE_FIELDS);
    if (row.Node == 0) {
        // The closing row ends the block and adds nothing.
        s.vols_counter = 0;
        return;
    }
    if (s.node_rows == MAXNODE)
        beyond_limit(s, "more than 400 node rows in line block " + std::to_string(s.blocks));
    r.NODEVOLS[s.blocks - 1].row[s.period - 1][s.node_rows++] = row;
    rec::write(CH_LIST_VOLS, T_NODE_FIELDS, {row.Node, row.On, row.Off, row.Vol});
}

}  // namespace quadrix
