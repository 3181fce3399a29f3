// Connector records: each line of the period's leg file is rewritten as a
// keyword group NT in an anonymous scratch file, read back by the group
// rules, and every connector that starts at a zone is filed under it.
#include <sys/stat.h>

#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>

#include "pivane.hpp"

#include "common/routines.hpp"

namespace pivane {

namespace {

const rec::Template T_LINE{"A"};
const rec::Template T_COUNT{"\"    line \", I5", rec::Overflow::WidenIntegers};
const rec::Template T_START{"\"&\", A"};
const rec::Template T_INSERT{"A, \",\", A"};
const rec::Template T_CLOSE{"A, \" /\""};
const rec::Template T_LIST_HEAD{"/, /, \" Listing of connectors for period = \", I1, /"};
const rec::Template T_LIST_COLS{"A5, A3, 2A10"};
const rec::Template T_LIST_ROW{"I5, I3, 2I10", rec::Overflow::WidenIntegers};

constexpr std::string_view SCRATCH_NAME[2] = {"pivaneam.scr", "pivanemd.scr"};
constexpr auto npos = std::string_view::npos;

std::string leg_file(Run& r) { return std::string(trimmed(r.legname, sizeof r.legname)); }

// " in FILE, line N": the line of the leg file that the scratch record read
// last was rewritten from.
std::string at_leg_line(Run& r) { return at_line(leg_file(r), rec::input_line(SCRATCH)); }

}  // namespace

Rewritten rewrite_line(std::string_view line, rec::Text work1, rec::Text work2) {
    const std::size_t nt = line.find("NT");
    if (nt == npos) return {"NT", work1};
    const std::string_view record = rec::trim_right(line.substr(nt));
    for (std::string_view word : {"MODE", "COST", "DIST", "ONEWAY"})
        if (record.find(word) == npos) return {word, work1};

    common::CLEARSTR(work1);
    common::CLEARSTR(work2);
    rec::write_internal(work1, T_START, {record});
    rec::Text cur = work1;
    rec::Text other = work2;
    // The text up to its last non-blank character.
    std::string_view t(cur.data(), 1 + record.size());

    // The "-" joining the two nodes of LEG, and a minus sign among them,
    // separate the two values.
    const std::size_t leg = t.find("LEG");
    const std::size_t mode = t.find("MODE");
    for (std::size_t c = (leg == npos ? 2 : leg + 3); c < mode; ++c)
        if (cur[c] == '-') cur[c] = ',';

    // Each insertion builds the new text in the other work text.
    auto insert_before = [&](std::string_view word) {
        const std::size_t at = t.find(word);
        common::CLEARSTR(other);
        rec::write_internal(other, T_INSERT, {t.substr(0, at), t.substr(at)});
        std::swap(cur, other);
        t = std::string_view(cur.data(), t.size() + 1);
    };
    for (std::string_view word : {"MODE", "COST", "DIST", "ONEWAY"}) insert_before(word);
    if (t.find("XN") != npos) {
        insert_before("XN");
        // The path nodes are separated by single blanks; each blank after the
        // last "XN=" separates two values.
        const std::size_t q = t.rfind("XN=");
        for (std::size_t c = (q == npos ? 2 : q + 3); c < t.size(); ++c)
            if (cur[c] == ' ') cur[c] = ',';
    }
    common::CLEARSTR(other);
    rec::write_internal(other, T_CLOSE, {t});
    return {"", other};
}

rec::GroupDef nt_group(NtGroup& g) {
    return {"NT",
            {{"LEG", rec::In(std::span<std::int32_t>(g.LEG))},
             {"MODE", rec::In(g.MODE)},
             {"COST", rec::In(g.COST)},
             {"DIST", rec::In(g.DIST)},
             {"ONEWAY", rec::In::logical(g.ONEWAY)},
             {"XN", rec::In(std::span<std::int32_t>(g.XN))}}};
}

void read_legs(Run& r) {
    auto& lib = common::lib();
    common::OPENFILE(std::string_view(r.value[r.period - 1], VALUE_LEN));
    std::memcpy(r.legname, lib.curfile, sizeof r.legname);

    // The scratch file is anonymous; its name serves only the error reports.
    common::CLEARSTR(lib.CURFILE());
    rec::set_text(lib.CURFILE(), SCRATCH_NAME[r.period - 1]);
    int st = rec::open(SCRATCH, std::string_view(lib.curfile, common::CURFILE_LEN), rec::Way::Temporary,
                       rec::Form::Text, rec::Ask::Full);
    if (st > 0) {
        // A name the modeller can find: the directory the scratch file is made in.
        const std::string dir = rec::temporary_directory();
        struct stat sb;
        if (::stat(dir.c_str(), &sb) == 0 && !S_ISDIR(sb.st_mode))
            fail_text(ERR_SCRATCH, "Scratch files cannot be made in " + dir + ": it is not a directory.");
        rec::set_text(lib.CURFILE(), dir);
        fail(st);
    }

    const rec::Text line(r.line, LINE_LEN);
    const rec::Text work1(r.work1, LINE_LEN);
    const rec::Text work2(r.work2, LINE_LEN);
    common::CLEARSTR(line);
    r.nlines = 0;
    r.scratch_line.clear();
    for (;;) {
        st = rec::read(common::FILE_CHANNEL, T_LINE, rec::Ask::Full, {line});
        if (st == rec::failure::end_of_file) break;
        if (st > 0) fail(st);
        ++r.nlines;
        if (r.nlines % 1000 == 0) both(T_COUNT, {r.nlines});
        const std::string_view text(r.line, LINE_LEN);
        // A line holding ";" is a comment; a line without "NT" holds no record.
        if (text.find(';') == npos) {
            const Rewritten g = rewrite_line(text, work1, work2);
            if (g.missing.empty()) {
                rec::write(SCRATCH, T_LINE, {g.text});
                r.scratch_line.push_back(r.nlines);
            } else if (g.missing != "NT")
                fail_text(ERR_LINE, "Line " + std::to_string(r.nlines) + " of " + leg_file(r) +
                                        " has NT but no " + std::string(g.missing) + ".");
        }
        common::CLEARSTR(line);
        common::CLEARSTR(work1);
        common::CLEARSTR(work2);
    }
    // A group that does not read names the connector file and its line.
    rec::rewritten_from(SCRATCH, common::FILE_CHANNEL, r.scratch_line);
    rec::close(common::FILE_CHANNEL);
    rec::rewind(SCRATCH);
}

void file_connectors(Run& r) {
    const int log = common::LOG_CHANNEL;
    progress(" Determining number of connectors per zone...");
    rec::write(log, T_LIST_HEAD, {r.period});
    rec::write(log, T_LIST_COLS, {" LegA", " #C", "      LegB", "     Xn1"});

    NtGroup& g = r.nt;
    const rec::GroupDef nt = nt_group(g);
    for (;;) {
        const int st = rec::read_group(SCRATCH, nt, rec::Ask::Full);
        if (st == rec::failure::end_of_file) break;
        if (st > 0) fail(st);
        const std::int32_t z = g.LEG[0];
        if (z <= r.ZONESA) {
            if (z < 1)
                fail_text(ERR_LIMIT, "Connector " + std::to_string(z) + "-" + std::to_string(g.LEG[1]) +
                                         at_leg_line(r) + ", starts at zone " + std::to_string(z) +
                                         ", outside 1 to " + std::to_string(MAXZONE) + ".");
            ZoneRec& zr = r.zl(z);
            if (zr.NumC >= MAXLEG)
                fail_text(ERR_LIMIT, "Zone " + std::to_string(z) + " has more than " + std::to_string(MAXLEG) +
                                         " connectors" + at_leg_line(r) + ".");
            const std::int32_t n = ++zr.NumC;
            zr.LegB[n - 1] = g.LEG[1];
            zr.Xn1[n - 1] = g.XN[0];
            zr.Cost[n - 1] = g.COST;
            zr.Dist[n - 1] = g.DIST;
            zr.Mode[n - 1] = g.MODE;
            zr.OneWay[n - 1] = g.ONEWAY;
            zr.Line[n - 1] = rec::input_line(SCRATCH);
            rec::write(log, T_LIST_ROW, {z, n, g.LEG[1], g.XN[0]});
        }
        // ONEWAY is kept: a group without it takes the one before.
        g.LEG[0] = 0;
        g.LEG[1] = 0;
        g.MODE = 0;
        for (std::int32_t& x : g.XN) x = 0;
        g.COST = 0.0f;
        g.DIST = 0.0f;
    }
    rec::close(SCRATCH);
}

}  // namespace pivane
