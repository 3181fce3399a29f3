// Writers of VEXLORN's skim matrix files for tests and generated regions: the
// blocked record container, the packed row words and whole files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace vxtest {

// Packed row words.
inline std::int16_t column_word(int v) { return std::int16_t(v & 0x3FFF); }
inline std::int16_t low_word(int v) { return std::int16_t(0x4000 | (v & 0x3FFF)); }
inline std::int16_t middle_word(int v) { return std::int16_t(0x8000 | (v & 0x3FFF)); }
inline std::int16_t high_word(int v) { return std::int16_t(0xC000 | (v & 0x3FFF)); }

// The words of one column's value: high and middle only when needed.
inline void pack_value(std::vector<std::int16_t>& out, std::int32_t value) {
    const auto u = std::uint32_t(value);
    if (u >= (1u << 28)) out.push_back(high_word(int(u >> 28)));
    if (u >= (1u << 14)) out.push_back(middle_word(int((u >> 14) & 0x3FFF)));
    out.push_back(low_word(int(u & 0x3FFF)));
}

// A blocked record file under construction.
class Blocked {
public:
    Blocked() { bytes_.push_back(char(0x4B)); }
    void record(const void* data, std::size_t n) {
        const auto* p = static_cast<const char*>(data);
        while (n > 128) {
            bytes_.push_back(char(0x81));
            bytes_.append(p, 128);
            bytes_.push_back(char(0x81));
            p += 128;
            n -= 128;
        }
        bytes_.push_back(char(n));
        bytes_.append(p, n);
        bytes_.push_back(char(n));
    }
    void words(const std::vector<std::int16_t>& w) {
        std::string b;
        for (std::int16_t x : w) {
            b.push_back(char(x & 0xFF));
            b.push_back(char((std::uint16_t(x) >> 8) & 0xFF));
        }
        record(b.data(), b.size());
    }
    void end_mark() { bytes_.push_back(char(0x82)); }
    const std::string& bytes() const { return bytes_; }
    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
};

// The header record: 110 names of 8 characters and 60 words.
inline void header(Blocked& f, int zones, int mask) {
    std::vector<std::int16_t> w(440 + 60, 0);
    std::string names(880, ' ');
    for (int i = 0; i < 440; ++i)
        w[std::size_t(i)] = std::int16_t(std::uint8_t(names[std::size_t(2 * i)]) |
                                         (std::uint8_t(names[std::size_t(2 * i + 1)]) << 8));
    w[440] = std::int16_t(zones);
    w[440 + 21] = std::int16_t(mask);
    f.words(w);
}

// A data record: W, zone, table, then the packed words.
inline void data_record(Blocked& f, int zone, int table, const std::vector<std::int16_t>& packed) {
    std::vector<std::int16_t> w;
    w.reserve(packed.size() + 3);
    w.push_back(std::int16_t(packed.size() + 2));
    w.push_back(std::int16_t(zone));
    w.push_back(std::int16_t(table));
    w.insert(w.end(), packed.begin(), packed.end());
    f.words(w);
}

// One row (values of columns 1 to n) in records of at most `max_words`
// packed words; every record after the first starts with a column word.
inline void row_records(Blocked& f, int zone, int table, const std::vector<std::int32_t>& row,
                        std::size_t max_words = 1198) {
    std::vector<std::int16_t> packed;
    std::vector<std::int16_t> col;
    for (std::size_t c = 0; c < row.size(); ++c) {
        col.clear();
        pack_value(col, row[c]);
        if (packed.size() + col.size() > max_words) {
            data_record(f, zone, table, packed);
            packed.clear();
            packed.push_back(column_word(int(c + 1)));
        }
        packed.insert(packed.end(), col.begin(), col.end());
    }
    data_record(f, zone, table, packed);
}

// A whole skim file: `value(zone, table, column)` for every zone 1 to n and
// every table of `tables`.
inline Blocked skim_file(int n, int mask, const std::vector<int>& tables,
                         const std::function<std::int32_t(int, int, int)>& value) {
    Blocked f;
    header(f, n, mask);
    std::vector<std::int32_t> row(std::size_t(n), 0);
    for (int z = 1; z <= n; ++z) {
        for (int t : tables) {
            for (int c = 1; c <= n; ++c) row[std::size_t(c - 1)] = value(z, t, c);
            row_records(f, z, t, row);
        }
    }
    return f;
}

inline bool write_file(const std::string& path, const std::string& bytes) {
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    return std::fclose(fp) == 0 && ok;
}

}  // namespace vxtest
