// Output: every kept connector in both directions, sorted as text, in the
// period's leg file; after both periods the percent-walk file and the
// closing lines.
#include <algorithm>
#include <cstring>
#include <string>

#include "pivane.hpp"

#include "common/routines.hpp"
#include "record/claims.hpp"

namespace pivane {

namespace {

const rec::Template T_CAT_HEAD{"/, /, \"Zone-category assignment for period = \", I1, /"};
const rec::Template T_CAT_LEGEND{
    "\"  0 = no modifications\", /, "
    "\"  1 = PCWs set to zero, no connectors output\", /, "
    "\"  2 = modified length on connectors\", /, "
    "\"  3 = no modifications (special case)\", /"};
const rec::Template T_CAT_COLS{"3A5"};
const rec::Template T_CAT_ROW{"3I5"};
// The modelling software reads a record by its keys: no number of it is lost.
const rec::Template T_RECORD{
    "\"NT LEG=\", I5, \"-\", I5, \" MODE=\", I2, \" COST=\", F5.2, \" DIST=\", F5.2, \" ONEWAY=\", L1",
    rec::Overflow::Widen};
const rec::Template T_PT{"\";;<<PT>>;;\""};
const rec::Template T_A{"A"};
const rec::Template T_STAMP{"/, /, A"};
const rec::Template T_STOP{"\"Program normal stop.\""};

// Opens an output file under the name of a slot, kept in CURFILE.
void open_output(Run& r, int slot, rec::Start start = rec::Start::Keep) {
    auto& lib = common::lib();
    common::CLEARSTR(lib.CURFILE());
    const std::string_view name = output_name(r, slot);
    std::memcpy(lib.curfile, name.data(), name.size());
    const int st = rec::open(OUTFILE, std::string_view(lib.curfile, common::CURFILE_LEN), rec::Way::OpenOrCreate,
                             rec::Form::Text, rec::Ask::Full, start);
    if (st > 0) fail(st);
}

}  // namespace

void leg_record(rec::Text dst, std::int32_t a, std::int32_t b, std::int32_t mode, float cost, float dist,
                std::int32_t oneway) {
    rec::write_internal(dst, T_RECORD, {a, b, mode, cost, dist, rec::Out::logical(oneway)});
}

std::string_view record_text(const Record& rec) {
    const std::string_view all(rec.data(), rec.size());
    const std::size_t last = all.find_last_not_of(' ');
    return all.substr(0, std::max(REC_LEN, last == std::string_view::npos ? 0 : last + 1));
}

void write_connectors(Run& r) {
    const int log = common::LOG_CHANNEL;
    progress(" Writing connectors...");
    rec::write(log, T_CAT_HEAD, {r.period});
    rec::write(log, T_CAT_LEGEND);
    rec::write(log, T_CAT_COLS, {" Zone", "  NumC", "  Cat"});

    int count = 0;
    for (std::int32_t z = 1; z <= r.ZONESA; ++z) {
        ZoneRec& zr = r.zl(z);
        rec::write(log, T_CAT_ROW, {z, zr.NumC, zr.Cat});
        if (zr.Cat != 1) {
            for (int n = 1; n <= zr.NumC; ++n) {
                const int i = n - 1;
                if (zr.LegB[i] <= 0) continue;
                if (zr.Cat == 2) {
                    zr.Cost[i] = float(double(zr.Cost[i]) - double(zr.Delta[0]));
                    zr.Dist[i] = float(double(zr.Dist[i]) - double(zr.Delta[1]));
                }
                if (count + 2 > MAXREC)
                    fail_text(ERR_LIMIT, "Period " + std::to_string(r.period) + " gives more than " +
                                             std::to_string(MAXREC) + " connector records: connector " +
                                             std::to_string(z) + "-" + std::to_string(zr.LegB[i]) +
                                             at_line(trimmed(r.legname, sizeof r.legname), zr.Line[i]) +
                                             ", passes the limit.");
                leg_record(rec::Text(r.LegText[count]), z, zr.LegB[i], zr.Mode[i], zr.Cost[i],
                           zr.Dist[i], zr.OneWay[i]);
                leg_record(rec::Text(r.LegText[count + 1]), zr.LegB[i], z, zr.Mode[i], zr.Cost[i],
                           zr.Dist[i], zr.OneWay[i]);
                count += 2;
            }
        }
        zr = ZoneRec{};
    }

    progress(" Sorting connectors...");
    sort_records(r, count);

    open_output(r, r.period == 1 ? FLEGOUTAM : FLEGOUTMD);
    rec::write(OUTFILE, T_PT);
    for (int i = 0; i < count; ++i) rec::write(OUTFILE, T_A, {record_text(r.LegText[i])});
    rec::close(OUTFILE);
}

// Ascending order of the bytes taken as unsigned values, all compared (a
// record that fits is blank beyond its 75).
void sort_records(Run& r, int count) {
    std::sort(r.LegText, r.LegText + count,
              [](const Record& x, const Record& y) { return std::memcmp(x.data(), y.data(), REC_ROOM) < 0; });
}

void write_pcw(Run& r) {
    progress(" Writing percent walks...");
    // Over its own input, the new table is written beside it and takes its
    // place only when whole: a run that fails leaves the input as it was.
    const bool update = rec::of_the_run(output_name(r, FPCWALKOUT), false);
    open_output(r, FPCWALKOUT, update ? rec::Start::Replace : rec::Start::Keep);
    for (std::int32_t z = 1; z <= r.ZONESA; ++z)
        rec::write(OUTFILE, T_PCW, {z, r.PCW(z, 1, 1), r.PCW(z, 2, 1), r.PCW(z, 1, 2), r.PCW(z, 2, 2)});
    rec::close(OUTFILE);
}

// The closing lines: the run log tells of a normal stop only once every other
// output is whole, and the console only once the run log is.
void close_run(Run& r) {
    rec::flush_all();
    common::DATE_TIME(rec::Text(r.stamp, STAMP_LEN));
    const rec::Text stamp(r.stamp, STAMP_LEN);
    rec::write(common::LOG_CHANNEL, T_STAMP, {stamp});
    rec::write(common::LOG_CHANNEL, T_STOP);
    rec::flush_all();
    rec::write(rec::CONSOLE, T_STAMP, {stamp});
    rec::write(rec::CONSOLE, T_STOP);
}

}  // namespace pivane
