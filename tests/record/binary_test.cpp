#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "record/binary.hpp"
#include "record/channel.hpp"
#include "support/fixtures.hpp"

using fixtures::Capture;
using fixtures::spit;
using fixtures::TempDir;

namespace {

constexpr int CH = 20;
using Bytes = std::vector<int>;

std::string bytes(const Bytes& b) {
    std::string s;
    for (int v : b) s.push_back(char(v));
    return s;
}

// A blocked file: its first byte, then `records`.
std::string blocked(const std::string& records) {
    std::string s(1, '\x4B');
    s += records;
    return s;
}

// One blocked record of `data`, framed as the form frames it.
std::string record(const std::string& data) {
    std::string s;
    std::size_t at = 0;
    while (data.size() - at > 128) {
        s += '\x81' + data.substr(at, 128) + '\x81';
        at += 128;
    }
    const char n = char(data.size() - at);
    return s + n + data.substr(at) + n;
}

std::string int16s(std::initializer_list<int> v) {
    std::string s;
    for (int x : v) s += bytes({x & 0xFF, (x >> 8) & 0xFF});
    return s;
}

class BinaryForms : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        const char* argv[] = {"prog"};
        rec::start(rec::Conventions{}, 1, argv);
    }
    void TearDown() override { rec::finish(); }
    void open(const std::string& content, rec::Form form) {
        spit("data.bin", content);
        ASSERT_EQ(rec::open(CH, "data.bin", rec::Way::Existing, form, rec::Ask::Full), 0);
    }
    int read16(std::int16_t& v) { return rec::read_binary(CH, rec::Ask::Full, {rec::In(v)}); }
};

const std::string ONE_TWO_THREE = blocked(bytes({6, 1, 0, 2, 0, 3, 0, 6}));

TEST_F(BinaryForms, ReadsARecordThenEndOfFile) {
    open(ONE_TWO_THREE, rec::Form::Blocked);
    std::int16_t a = 0, b = 0, c = 0;
    EXPECT_EQ(rec::read_binary(CH, rec::Ask::Full, {a, b, c}), 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(read16(a), -1);
}

TEST_F(BinaryForms, AnItemBeyondTheRecordIs620AndKeepsTheItemsBefore) {
    open(ONE_TWO_THREE, rec::Form::Blocked);
    std::int16_t a = 0, b = 0, c = 0, d = 77;
    EXPECT_EQ(rec::read_binary(CH, rec::Ask::Full, {a, b, c, d}), 620);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(d, 77);
    EXPECT_EQ(rec::last_failure().number, 620);
}

TEST_F(BinaryForms, TheRestOfARecordIsPassedOver) {
    open(ONE_TWO_THREE + record(int16s({9})), rec::Form::Blocked);
    std::int16_t a = 0;
    EXPECT_EQ(read16(a), 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(read16(a), 0);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(read16(a), -1);
}

TEST_F(BinaryForms, ItemsRunAcrossBlocks) {
    std::string data;
    for (int i = 0; i < 200; ++i) data += char(i);
    const std::string framed = record(data);
    ASSERT_EQ(framed.size(), 204u);
    EXPECT_EQ(framed[0], '\x81');
    EXPECT_EQ(framed[130], '\x48');  // 72 data bytes
    open(blocked(framed), rec::Form::Blocked);
    std::int16_t first = 0;
    std::array<std::int32_t, 49> words{};
    EXPECT_EQ(rec::read_binary(CH, rec::Ask::Full, {first, std::span<std::int32_t>(words)}), 0);
    EXPECT_EQ(first, 0x0100);
    // The 32nd word takes bytes 126 and 127 of the first block, 128 and 129
    // of the second.
    EXPECT_EQ(words[31], int32_t(0x81807F7E));
    EXPECT_EQ(words[48], int32_t(0xC5C4C3C2));
}

TEST_F(BinaryForms, TextsAndArraysAcrossManyBlocks) {
    // A record of 1000 bytes: seven blocks of 128 and one of 104.
    std::string data;
    for (int i = 0; i < 500; ++i) data += int16s({i * 3 - 700});
    const std::string framed = record(data);
    ASSERT_EQ(framed.size(), 1000u + 16u);
    EXPECT_EQ(framed[7 * 130], '\x68');
    open(blocked(framed + record("abcdef")), rec::Form::Blocked);
    std::vector<std::int16_t> row(500);
    EXPECT_EQ(rec::read_binary(CH, rec::Ask::Full, {std::span<std::int16_t>(row)}), 0);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(row[std::size_t(i)], i * 3 - 700) << i;
    char text[4];
    std::int8_t tail = 0;
    EXPECT_EQ(rec::read_binary(CH, rec::Ask::Full, {rec::Text(text, 4), tail}), 0);
    EXPECT_EQ(std::string(text, 4), "abcd");
    EXPECT_EQ(tail, 'e');
}

TEST_F(BinaryForms, ATrailingByteThatDiffersIs605AfterTheItems) {
    open(blocked(bytes({6, 1, 0, 2, 0, 3, 0, 5})), rec::Form::Blocked);
    std::int16_t a = 0, b = 0, c = 0;
    EXPECT_EQ(rec::read_binary(CH, rec::Ask::Full, {a, b, c}), 605);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
}

TEST_F(BinaryForms, StatusesOfTheFrame) {
    struct Case {
        const char* what;
        std::string file;
        int status;
    } cases[] = {
        {"first byte not 0x4B", bytes({0x4C, 2, 1, 0, 2}), 605},
        {"empty file", "", -1},
        {"only the first byte", "\x4B", -1},
        {"end mark", bytes({0x4B, 0x82}), -1},
        {"end mark where a continuation should begin", "\x4B\x81" + std::string(128, 'x') + bytes({0x81, 0x82}), -1},
        {"file ends where a continuation should begin", "\x4B\x81" + std::string(128, 'x') + "\x81", -1},
        {"leading byte above 0x82", bytes({0x4B, 0x83, 1, 0, 0x83}), 605},
        {"file ends inside a block", bytes({0x4B, 4, 1}), 605},
        {"file ends before the trailing byte", bytes({0x4B, 4, 1, 0, 2, 0}), 605},
        {"empty record", bytes({0x4B, 0, 0}), 620},
    };
    for (const Case& c : cases) {
        open(c.file, rec::Form::Blocked);
        std::int16_t v = 0;
        EXPECT_EQ(rec::read_binary(CH, rec::Ask::Full, {v, v}), c.status) << c.what;
        rec::close(CH);
    }
}

TEST_F(BinaryForms, AnEmptyRecordReadsWithNoItems) {
    open(bytes({0x4B, 0, 0}) + record(int16s({4})), rec::Form::Blocked);
    EXPECT_EQ(rec::read_binary(CH, rec::Ask::Full, {}), 0);
    std::int16_t v = 0;
    EXPECT_EQ(read16(v), 0);
    EXPECT_EQ(v, 4);
}

TEST_F(BinaryForms, TheEndMarkIsConsumed) {
    open(bytes({0x4B, 0x82}) + record(int16s({5})), rec::Form::Blocked);
    std::int16_t v = 0;
    EXPECT_EQ(read16(v), -1);
    EXPECT_EQ(read16(v), 0);
    EXPECT_EQ(v, 5);
}

TEST_F(BinaryForms, RewindReturnsToTheFirstRecord) {
    open(blocked(record(int16s({11, 12})) + record(int16s({21})) + record(int16s({31}))), rec::Form::Blocked);
    std::int16_t v = 0;
    EXPECT_EQ(read16(v), 0);
    EXPECT_EQ(read16(v), 0);
    EXPECT_EQ(v, 21);
    rec::rewind(CH);
    EXPECT_EQ(read16(v), 0);
    EXPECT_EQ(v, 11);
}

TEST_F(BinaryForms, ItemByItemWithAStatementLaterItemsDependOn) {
    open(blocked(record(int16s({3, 7, 8, 9, 99}))), rec::Form::Blocked);
    rec::BinaryRead r(CH, rec::Ask::Full);
    std::int16_t n = 0;
    ASSERT_TRUE(r.item(n));
    std::vector<std::int16_t> v(static_cast<std::size_t>(n));
    ASSERT_TRUE(r.item(std::span<std::int16_t>(v)));
    EXPECT_EQ(r.end(), 0);
    EXPECT_EQ(v, (std::vector<std::int16_t>{7, 8, 9}));
}

TEST_F(BinaryForms, AStreamEndsWithTheBegunItemsLowBytes) {
    open(bytes({1, 2, 3}), rec::Form::Stream);
    std::int16_t v = 0;
    EXPECT_EQ(read16(v), 0);
    EXPECT_EQ(v, 0x0201);
    v = 0x7F00;
    EXPECT_EQ(read16(v), -1);
    EXPECT_EQ(v, 0x7F03);
    EXPECT_EQ(read16(v), -1);
    EXPECT_EQ(v, 0x7F03);
}

TEST_F(BinaryForms, AStreamTakesExactlyItsItemsBytes) {
    open(bytes({0x78, 0x56, 0x34, 0x12, 'a', 'b', 'c', 0xFE, 0x10, 0x20}), rec::Form::Stream);
    std::int32_t w = 0;
    char text[3];
    std::int8_t b = 0;
    EXPECT_EQ(rec::read_binary(CH, rec::Ask::Full, {w, rec::Text(text, 3), b}), 0);
    EXPECT_EQ(w, 0x12345678);
    EXPECT_EQ(std::string(text, 3), "abc");
    EXPECT_EQ(b, -2);
    std::int32_t late = 0x55555555;
    std::int8_t after = 9;
    EXPECT_EQ(rec::read_binary(CH, rec::Ask::Full, {late, after}), -1);
    EXPECT_EQ(late, 0x55552010);
    EXPECT_EQ(after, 9);
}

TEST_F(BinaryForms, AStatusNotAskedForEndsTheRun) {
    struct Case {
        std::string file;
        rec::Form form;
        rec::Ask ask;
        int failure;
    } cases[] = {
        {bytes({0x4C}), rec::Form::Blocked, rec::Ask::EndOnly, 605},
        {ONE_TWO_THREE, rec::Form::Blocked, rec::Ask::EndOnly, 620},
        {bytes({1}), rec::Form::Stream, rec::Ask::Nothing, 24},
    };
    for (const Case& c : cases) {
        open(c.file, c.form);
        std::uint32_t status = 0;
        Capture err(2);
        try {
            std::int16_t v[4];
            rec::read_binary(CH, c.ask, {std::span<std::int16_t>(v)});
        } catch (const rec::RunEnd& e) {
            status = e.status;
        }
        err.restore();
        EXPECT_EQ(status, rec::unhandled_status(c.failure)) << c.failure;
        EXPECT_NE(err.text().find(std::to_string(c.failure)), std::string::npos) << err.text();
        rec::close(CH);
    }
}

}  // namespace
