// A value that does not convert ends the run with one diagnostic naming
// where the text came from: the channel and file, the line (for a dBase file
// the record) and, where the program knows it, the key or field.
#include <gtest/gtest.h>

#include <cstdint>

#include "sandbox.hpp"

namespace hardening {
namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The last byte of field MODE of record 7 of a dBase link file becomes a letter.
std::string letter_in_mode_of_record_7(std::string dbf) {
    const auto u16 = [&](std::size_t at) {
        return std::size_t(std::uint8_t(dbf[at])) | std::size_t(std::uint8_t(dbf[at + 1])) << 8;
    };
    const std::size_t header = u16(8), reclen = u16(10);
    std::size_t offset = 1;  // past the deletion flag
    for (std::size_t d = 32; d < header && dbf[d] != '\x0d'; d += 32) {
        const std::size_t len = std::uint8_t(dbf[d + 16]);
        if (dbf.compare(d, 5, std::string("MODE\0", 5)) == 0) {
            dbf[header + 6 * reclen + offset + len - 1] = 'x';
            return dbf;
        }
        offset += len;
    }
    ADD_FAILURE() << "no field MODE";
    return dbf;
}

struct Case {
    const Program& prog;
    std::string file;
    std::string (*damage)(std::string);
    int status;
    std::string err;  // "DIR/" stands for the working directory
};

TEST(ConversionFailure, NamesFileLineAndKey) {
    const Case cases[] = {
        {VEXLORN_AM, "TRANSIT.MAS",
         [](std::string t) { return replaced(t, "ZONESA                       40", "ZONESA                       forty"); },
         128 + 59,
         "run-time failure 59: value not of the variable's kind in a list, channel 2, file DIR/TRANSIT.MAS, "
         "line 20, key ZONESA\r\n"},
        {PIVANE, "TRANSIT.MAS",
         [](std::string t) { return replaced(t, "WALKSPD                      3.0", "WALKSPD                      abc"); },
         128 + 64,
         "run-time failure 64: input conversion error, channel 11, file DIR/TRANSIT.MAS, line 51, key WALKSPD\r\n"},
        {PELIMARD, "offpeak_links.dbf", letter_in_mode_of_record_7, 128 + 64,
         "run-time failure 64: input conversion error, channel 11, file DIR/offpeak_links.dbf, record 7, field MODE\r\n"},
        {VEXLORN_AM, "nodes.dat",
         [](std::string t) { return replaced(t, "     3  21120.00", "     3  21120.0x"); },
         128 + 64,
         "run-time failure 64: input conversion error, channel 13, file DIR/nodes.dat, line 3\r\n"},
        {QUADRIX, "quadrix.ctl",
         [](std::string t) { return replaced(t, "ROUTE = 0", "ROUTES = 0"); },
         128 + 19,
         "run-time failure 19: key not in the keyword group, channel 5, file DIR/quadrix.ctl, line 10, key ROUTES\r\n"},
    };
    for (const Case& c : cases) {
        Sandbox s;
        s.put(c.file, c.damage(s.file(c.file)));
        const Result r = s.run(c.prog);
        EXPECT_EQ(r.status, c.status) << c.prog.name << " " << c.file << "\n" << r.err;
        std::string err = c.err;
        err.replace(err.find("DIR/"), 4, s.dir.string() + "/");
        EXPECT_EQ(r.err, err) << c.prog.name << " " << c.file;
        EXPECT_TRUE(s.temporaries_gone()) << c.prog.name;
    }
}

}  // namespace
}  // namespace hardening
