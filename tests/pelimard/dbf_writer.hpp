// A small dBase III writer for PELIMARD's tests, example and benchmark.
//
// It follows the published dBase III layout: a 32-byte header (version byte
// 3, date of the last change as year - 1900, month, day, record count,
// header length 33 + 32 per field, record length), 32-byte field
// descriptors (name NUL-padded to 11 bytes, type letter, length, decimal
// count), the 0x0D terminator, the records (each led by its deletion flag, a
// blank or "*"), and 0x1A at the end.  Character fields are left-aligned and
// blank-padded, numeric fields right-aligned, as dBase stores them.
//
// Each header value can be overridden, so that tests can build the files a
// real tool would not write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace dbf {

struct Field {
    std::string name;  // up to 10 characters; `raw_name` overrides the 11 bytes
    char type = 'N';
    int len = 10;      // 0 to 255
    int dec = 0;
    std::string raw_name;  // exactly 11 bytes when set
};

struct Table {
    std::uint8_t version = 3;
    std::uint8_t yy = 107, mm = 5, dd = 15;  // 15 May 2007
    std::vector<Field> fields;
    std::vector<std::string> records;        // laid out, deletion flag first
    int extra_header = 0;                    // bytes between terminator and records
    std::optional<int> hdrlen, reclen, nrec; // overrides of the header values
    bool terminator = true;
    bool end_mark = true;

    int record_length() const {
        int n = 1;
        for (const Field& f : fields) n += f.len;
        return n;
    }

    // Lays out one record from field texts given in field order.
    void add(const std::vector<std::string>& values, bool deleted = false) {
        std::string r(1, deleted ? '*' : ' ');
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            std::string v = i < values.size() ? values[i] : std::string();
            if (v.size() > std::size_t(f.len)) v.resize(std::size_t(f.len));
            const std::string pad(std::size_t(f.len) - v.size(), ' ');
            r += (f.type == 'C' || f.type == 'L' || f.type == 'D') ? v + pad : pad + v;
        }
        records.push_back(r);
    }

    std::string bytes() const {
        std::string b;
        auto put16 = [&b](int v) { b += char(v & 0xFF); b += char((v >> 8) & 0xFF); };
        auto put32 = [&b](std::int64_t v) { for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF); };
        const int nf = int(fields.size());
        b += char(version);
        b += char(yy);
        b += char(mm);
        b += char(dd);
        put32(nrec.value_or(int(records.size())));
        put16(hdrlen.value_or(33 + 32 * nf + extra_header));
        put16(reclen.value_or(record_length()));
        b += std::string(20, '\0');
        for (const Field& f : fields) {
            std::string name = f.raw_name.empty() ? f.name : f.raw_name;
            name.resize(11, '\0');
            b += name;
            b += f.type;
            b += std::string(4, '\0');
            b += char(f.len & 0xFF);
            b += char(f.dec & 0xFF);
            b += std::string(14, '\0');
        }
        if (terminator) b += '\x0D';
        b += std::string(std::size_t(extra_header), '\0');
        for (const std::string& r : records) b += r;
        if (end_mark) b += '\x1A';
        return b;
    }

    void write(const std::string& path) const {
        std::ofstream out(path, std::ios::binary);
        const std::string b = bytes();
        out.write(b.data(), std::streamsize(b.size()));
    }
};

// A number as dBase stores it in a numeric field of `dec` decimals.
inline std::string num(double v, int dec) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", dec, v);
    return buf;
}

// ---- link files ---------------------------------------------------------------

// The 22 link fields in record order, as a transit assignment writes them.
inline std::vector<Field> link_fields() {
    return {{"A", 'N', 10, 0, {}},       {"B", 'N', 10, 0, {}},        {"MODE", 'N', 5, 0, {}},
            {"OPERATOR", 'N', 5, 0, {}}, {"NAME", 'C', 16, 0, {}},     {"LONGNAME", 'C', 40, 0, {}},
            {"DIST", 'N', 10, 2, {}},    {"TIME", 'N', 10, 2, {}},     {"LINKSEQ", 'N', 5, 0, {}},
            {"HEADWAY", 'N', 10, 2, {}}, {"STOPA", 'N', 2, 0, {}},     {"STOPB", 'N', 2, 0, {}},
            {"VOL", 'N', 12, 2, {}},     {"ONA", 'N', 12, 2, {}},      {"OFFA", 'N', 12, 2, {}},
            {"ONB", 'N', 12, 2, {}},     {"OFFB", 'N', 12, 2, {}},     {"REV_VOL", 'N', 12, 2, {}},
            {"REV_ONA", 'N', 12, 2, {}}, {"REV_OFFA", 'N', 12, 2, {}}, {"REV_ONB", 'N', 12, 2, {}},
            {"REV_OFFB", 'N', 12, 2, {}}};
}

struct Link {
    int a = 0, b = 0, mode = 0, oper = 0;
    std::string name, longname;
    double dist = 0, time = 0;
    int seq = 0;
    double headway = 0;
    int stopa = 1, stopb = 1;
    double vol = 0, ona = 0, offa = 0, onb = 0, offb = 0;
    double rev_vol = 0, rev_ona = 0, rev_offa = 0, rev_onb = 0, rev_offb = 0;
};

// The field texts of a link, for the fields of `link_fields()`.
inline std::vector<std::string> link_values(const Link& l) {
    return {std::to_string(l.a),    std::to_string(l.b),   std::to_string(l.mode), std::to_string(l.oper),
            l.name,                 l.longname,            num(l.dist, 2),         num(l.time, 2),
            std::to_string(l.seq),  num(l.headway, 2),     std::to_string(l.stopa), std::to_string(l.stopb),
            num(l.vol, 2),          num(l.ona, 2),         num(l.offa, 2),         num(l.onb, 2),
            num(l.offb, 2),         num(l.rev_vol, 2),     num(l.rev_ona, 2),      num(l.rev_offa, 2),
            num(l.rev_onb, 2),      num(l.rev_offb, 2)};
}

inline Table link_table(const std::vector<Link>& links) {
    Table t;
    t.fields = link_fields();
    for (const Link& l : links) t.add(link_values(l));
    return t;
}

}  // namespace dbf
