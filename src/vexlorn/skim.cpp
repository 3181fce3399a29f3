// The skim matrix file: its header, the table flags and the row reader.
#include <algorithm>

#include "record/record.hpp"
#include "vexlorn.hpp"

namespace vexlorn {

namespace {

const rec::Template T_TABLE_ORDER{
    "/, /, \" *** IN FILE\", I4, \" *** TABLE ORDER ERROR ***\", /, \" LOOKING FOR ZONE\", I5, \" AND TABLE\", I3, "
    "\"    -- FOUND ZONE\", I5, \" AND TABLE\", I3"};
const rec::Template T_ZONE_ORDER{
    "/, /, \" *** IN FILE\", I4, \" *** ZONAL ORDER ERROR ***\", /, \" LOOKING FOR ZONE\", I5, \" AND TABLE\", I3, "
    "\"    -- FOUND ZONE\", I5, \" AND TABLE\", I3"};
const rec::Template T_PREMATURE{"/, /, \" *** IN FILE\", I4, \" AT ZONE\", I5, \" AND TABLE\", I3, \" PREMATURE EOF ***\""};

[[noreturn]] void skim_stop() { rec::stop_text("Abnormal STOP", 1); }

// A column of the record read last that lies beyond the row.  The records
// are counted from the file's start, its header first.
[[noreturn]] void column_fault(const Run& r, int channel, std::int32_t column) {
    record_fault("COLUMN OF SKIM RECORD", column, "1 TO ITS ZONE COUNT", skim_label(r),
                 rec::blocked_records(channel));
}

}  // namespace

std::string skim_label(const Run& r) { return file_label(r, r.period_slot(RHSKIMS), CH_SKIM); }

void read_skim_header(Run& r) {
    std::array<char, 880> names{};
    std::array<std::int16_t, 60> w{};
    rec::read_binary(CH_SKIM, rec::Ask::Nothing,
                     {rec::In::texts(names.data(), 8, 110), rec::In(std::span<std::int16_t>(w))});
    r.zone_count = w[0];
    if (r.zone_count < 1 || r.zone_count > MAXZONE)
        record_fault("ZONE COUNT OF SKIM FILE", r.zone_count, bounds(1, MAXZONE), skim_label(r),
                     rec::blocked_records(CH_SKIM));
    r.table_mask = w[21];
}

void UNTAB(std::int16_t mask, std::span<std::int32_t, 16> flags) {
    const auto m = std::uint16_t(mask);
    for (int k = 1; k <= 15; ++k) flags[k] = (m >> (k - 1)) & 1;
}

int time_table(const Run& r) {
    if (r.tables[1] == 1) return 4;
    return r.period == 1 ? 4 : 3;
}

// Reads the row of `zone` in `table` into row(1 .. zone count).  Records of
// lower zones and tables are passed over; the file moves forward only.
void INTAB(Run& r, int channel, std::span<std::int32_t> row, std::int16_t zone, std::int16_t table) {
    const std::int32_t n = r.zone_count;
    if (n > 0) std::fill(row.begin() + 1, row.begin() + 1 + n, 0);
    std::int32_t c = 0;
    std::int16_t* const words = r.words.data();
    for (;;) {
        std::int16_t w = 0;
        rec::BinaryRead rd(channel, rec::Ask::EndOnly);
        if (rd.item(rec::In(w))) {
            if (w < 2 || w > ROWWORDS)
                record_fault("WORD COUNT OF SKIM RECORD", w, bounds(2, ROWWORDS), skim_label(r),
                             rec::blocked_records(channel));
            rd.item(rec::In(std::span<std::int16_t>(words, std::size_t(w))));
        }
        if (rd.end() == rec::failure::end_of_file) {
            rec::write(rec::CONSOLE, T_PREMATURE, {std::int32_t(channel), zone, table});
            skim_stop();
        }
        const std::int16_t rz = words[0];
        const std::int16_t rt = words[1];
        if (rz < zone) continue;
        if (rz > zone) {
            rec::write(rec::CONSOLE, T_ZONE_ORDER, {std::int32_t(channel), zone, table, rz, rt});
            skim_stop();
        }
        if (rt < table) continue;
        if (rt > table) {
            rec::write(rec::CONSOLE, T_TABLE_ORDER, {std::int32_t(channel), zone, table, rz, rt});
            skim_stop();
        }
        // The counter stays within 1 to the zone count at every value word:
        // it is checked where it is set (at the record's first word, unless
        // that is a column word, and at a column word), and a low word moves
        // it on only below the zone count.
        ++c;
        if (c > n && w > 2 && (std::uint16_t(words[2]) >> 14) != 0)
            column_fault(r, channel, c);
        for (int k = 2; k < w; ++k) {
            const auto word = std::uint16_t(words[k]);
            const std::int32_t v = word & 0x3FFF;
            switch (word >> 14) {
            case 1:   // low word: the column is complete
                row[c] |= v;
                if (c == n) return;
                ++c;
                break;
            case 0:   // column word
                c = v;
                if (c == 0) k = w;
                else if (c > n) column_fault(r, channel, c);
                break;
            case 2:   // middle word
                row[c] |= v << 14;
                break;
            default:  // high word
                row[c] = std::int32_t(std::uint32_t(v) << 28);
                break;
            }
        }
    }
}

}  // namespace vexlorn
