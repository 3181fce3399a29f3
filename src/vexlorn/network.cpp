// Node coordinates, the transit line file and the route codes of the stops.
#include <algorithm>
#include <string>

#include "record/record.hpp"
#include "vexlorn.hpp"

namespace vexlorn {

// An I6 node number, then x and y in two F10.2 fields.
const rec::Template T_NODE{"I6, 2F10.2"};
constexpr std::string_view NODE_FIELDS[] = {"node", "x", "y"};

namespace {

const rec::Template T_NODES_CON{"/, \" VEXLORN PROGRAM\", /, /, \" READ COORDINATES\""};
const rec::Template T_NEXT{"/, \" NEXT NODE: \", I6"};
const rec::Template T_LINES_CON{"\" READ TRANSIT LINE\""};
const rec::Template T_A{"A"};
const rec::Template T_END_OPEN{"\"/END\", /"};
const rec::Template T_END{"\"/END\""};
const rec::Template T_READING{"\" Reading mode:\", I3, TR1, \" line:\", A40"};

constexpr std::size_t LINECOLS = 120;

}  // namespace

// Needs CH_NODES open and UNITSR set from the master file. Blank records are passed over, and a
// node number outside 1 to MAXNODE ends the run through input_fault.
void read_nodes(Run& r) {
    rec::write(rec::CONSOLE, T_NODES_CON);
    const std::string file = file_label(r, NODESFILE, CH_NODES);
    std::string_view line;
    while (next_record(CH_NODES, line)) {
        std::int32_t node = 0;
        float x = 0, y = 0;
        fields(CH_NODES, line, T_NODE, {node, x, y}, NODE_FIELDS);
        check_range("NODE NUMBER", node, 1, MAXNODE, file, line_no(CH_NODES));
        // Scaled by UNITSR, the reciprocal of UNITS, in double and rounded once: with UNITS 100 an
        // x of 2500.00 becomes 25.
        r.XCOORD[node] = float(double(x) * double(r.UNITSR));
        r.YCOORD[node] = float(double(y) * double(r.UNITSR));
        r.listed[node] = true;
        r.highest_node = std::max(r.highest_node, node);
    }
    // The first number of the next free hundred: a highest node of 347 gives 401, and 400 gives
    // 501.
    rec::write(CH_RPT, T_NEXT, {std::int32_t(100 * (r.highest_node / 100) + 101)});
    // Every zone's backtracking test measures from the CBD's node: one the
    // node file lacks would stand at 0,0.
    if (!r.listed[r.CBDZONE])
        input_fault("PARAMETER CBDZONE", r.CBDZONE, "THE NODES OF " + file, "TRANSIT.MAS", r.given_line[P_CBDZONE]);
}

// The line is taken whole: "&LINE" for LINE and "NODES=" for "N=" push the
// rest of it on.  The result is at least 120 columns, blank-padded.
bool rewrite_line(std::string_view in, std::string& out, bool& starts_group) {
    starts_group = false;
    // A line holding ';' anywhere is dropped whole, and out is left unchanged.
    if (in.find(';') != std::string_view::npos) return false;
    out.assign(in);
    if (out.size() < LINECOLS) out.resize(LINECOLS, ' ');
    std::size_t grown = 0;
    const std::size_t k = out.find("LINE");
    if (k != std::string::npos) {
        starts_group = true;
        out.insert(k, 1, '&');
        grown += 1;
    }
    // Only the first "N=" is respelled, and it is found after the '&' went in; this widens the
    // line by four.
    const std::size_t j = out.find("N=");
    if (j != std::string::npos) {
        out.replace(j, 2, "NODES=");
        grown += 4;
    }
    std::replace(out.begin(), out.end(), '[', '(');
    std::replace(out.begin(), out.end(), ']', ')');
    // Cuts back only padding: a 50-column line with both changes is 125 long here and returns to
    // 120, while a 130-column one stays at 135.
    out.resize(std::max(LINECOLS, in.size() + grown));
    return true;
}

// The rewrite spells the line file's "N=" as "NODES=".
constexpr rec::KeySpelling AS_WRITTEN[] = {{"NODES", "N"}};

// dummy_from gets one entry per record written to dummy.lin: the count of line-file lines read
// when that record was made. Records and entries must stay in step.
void rewrite_line_file(Run& r) {
    rec::write(rec::CONSOLE, T_LINES_CON);
    rec::open(CH_DUMMY, "dummy.lin", rec::Way::OpenOrCreate, rec::Form::Text, rec::Ask::Nothing, rec::Start::Empty);
    r.dummy_from.clear();
    bool open_group = false;
    std::string_view in;
    std::string out;
    while (rec::read_line(CH_LINE, rec::Ask::EndOnly, in) == 0) {
        bool starts = false;
        if (!rewrite_line(in, out, starts)) continue;
        const std::int64_t from = rec::lines_read(CH_LINE);
        if (starts) {
            if (open_group) {
                rec::write(CH_DUMMY, T_END_OPEN);  // two records
                r.dummy_from.insert(r.dummy_from.end(), 2, from);
            }
            open_group = true;
        }
        rec::write(CH_DUMMY, T_A, {out});
        r.dummy_from.push_back(from);
    }
    rec::write(CH_DUMMY, T_END);
    r.dummy_from.push_back(rec::lines_read(CH_LINE));
    // Rewound so that code_routes reads the groups from the first record.
    rec::rewind(CH_DUMMY);
    rec::rewritten_from(CH_DUMMY, CH_LINE, r.dummy_from, AS_WRITTEN);
}

// Binds each member to a field of g, so the definition is usable only while g lives.
rec::GroupDef line_group(LineGroup& g) {
    return {"LINE",
            {{"MODE", rec::In(g.MODE), std::span<std::int64_t>(g.mode_line), {}, true},
             {"ONEWAY", rec::In::logical(g.ONEWAY)},
             {"NAME", rec::In(rec::Text(g.NAME))},
             {"LONGNAME", rec::In(rec::Text(g.LONGNAME))},
             {"HEADWAY", rec::In(std::span<float>(g.HEADWAY))},
             {"XYSPEED", rec::In(g.XYSPEED)},
             {"OPERATOR", rec::In(g.OPERATOR)},
             {"NODES", rec::In(std::span<std::int32_t>(g.NODES)), std::span<std::int64_t>(g.node_line), {}, true},
             {"USERA1", rec::In(rec::Text(g.USERA1))},
             {"USERA2", rec::In(rec::Text(g.USERA2))},
             {"USERA3", rec::In(rec::Text(g.USERA3))},
             {"USERA4", rec::In(rec::Text(g.USERA4))},
             {"CIRCULAR", rec::In::logical(g.CIRCULAR)},
             {"TIMEFAC", rec::In(g.TIMEFAC)}}};
}

void code_routes(Run& r) {
    LineGroup g;
    // Blanked once, not for each group as NAME is.
    g.USERA1.fill(' ');
    g.USERA2.fill(' ');
    g.USERA3.fill(' ');
    g.USERA4.fill(' ');
    g.LONGNAME.fill(' ');
    const rec::GroupDef def = line_group(g);
    const std::size_t p = std::size_t(r.period - 1);
    const std::string file = file_label(r, TRANSITLINEFILE, CH_LINE);
    std::int32_t index = 0;
    rec::GroupEnd end;
    for (;;) {
        // Defaults for a group: mode 4, a headway of 30 in this period, no name and no nodes.
        g.MODE = 4;
        g.mode_line[0] = 0;
        g.HEADWAY[p] = 30.0f;
        g.NAME.fill(' ');
        g.NODES.fill(0);
        if (rec::read_group(CH_DUMMY, def, rec::Ask::EndOnly, &end) == rec::failure::end_of_file) break;
        rec::write(CH_RPT, T_READING, {g.MODE, rec::Text(g.NAME)});

        // A fault names the line of the line file that holds the value, or
        // the line where the group begins.
        auto fault = [&](std::string_view what, std::int64_t v, std::string_view range, std::int64_t line) {
            std::string name(rec::trim_right(std::string_view(g.NAME.data(), g.NAME.size())));
            if (name.empty()) name = "WITHOUT NAME";
            input_fault(std::string(what) + " OF TRANSIT LINE " + name, v, range, file, line > 0 ? line : end.start);
        };
        if (g.MODE < 1 || g.MODE > r.MAXMODE) fault("MODE", g.MODE, "1 TO MAXMODE", g.mode_line[0]);
        // A zero headway means no service in this period, so the line gets no code and uses no
        // index. A bad mode has already ended the run above.
        if (g.HEADWAY[p] == 0.0f) continue;
        check_range("COUNT OF LINES WITH SERVICE", index + 1, 1, MAXLINES, file, end.start);
        // The third served line of mode 4 gets 4002, and at / 1000 gives 4 back.
        const std::int32_t code = 1000 * g.MODE + index;
        ++index;
        for (std::size_t k = 0; k < g.NODES.size(); ++k) {
            const std::int32_t n = g.NODES[k];
            // Zeros fill the unused node slots.
            if (n <= 0) continue;
            if (n > MAXNODE) fault("NODE NUMBER", n, bounds(1, MAXNODE), g.node_line[k]);
            std::int32_t& at = r.NODELINE[n];
            // A later line takes the node when its mode's priority number is no higher, so ties go
            // to the later line: mode 5 at priority 1 replaces mode 4 at priority 2, but not the
            // reverse.
            if (at == 0 || r.MODEPRIORITY[g.MODE] <= r.MODEPRIORITY[at / 1000]) at = code;
        }
    }
}

}  // namespace vexlorn
