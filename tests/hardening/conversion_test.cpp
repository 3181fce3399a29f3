// Every message a program words itself says where the trouble stands, in
// the file the modeller edits: the channel and file, the line (for a binary
// file the record) and, where the program knows them, the columns and the
// key or field.  A value that does not convert ends the run with one
// diagnostic; the fatal-error reporter and the programs' own stops for a
// value beyond a limit name the same.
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

// Where a case looks for its diagnostic.
enum class Stream : std::uint8_t {
    Err,  // the error stream, the whole of it
    Out,  // a line of standard output (the run's progress stands around it)
};

struct Case {
    const Program& prog;
    std::string file;
    std::string (*damage)(std::string);
    int status;
    std::string text;  // "DIR/" stands for the working directory
    Stream where = Stream::Err;
    std::string work = "work";  // the working directory below the sandbox's root
};

// A model directory whose path runs well beyond 100 characters.
const std::string LONG_WORK = "scenarios/" + std::string(60, 'a') + "/" + std::string(40, 'b');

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
         "run-time failure 64: input conversion error, channel 13, file DIR/nodes.dat, line 3, columns 7-16, field x\r\n"},
        {QUADRIX, "quadrix.ctl",
         [](std::string t) { return replaced(t, "ROUTE = 0", "ROUTES = 0"); },
         128 + 19,
         "run-time failure 19: key not in the keyword group, channel 5, file DIR/quadrix.ctl, line 10, key ROUTES\r\n"},
        // Inputs that a program rewrites before reading them: the failure
        // names the input, its line and the key as the input writes it.
        {VEXLORN_AM, "transit.lin", [](std::string t) { return replaced(t, "N=2001, 2002", "N=2001, 2x02"); },
         128 + 17,
         "run-time failure 17: syntax error in a keyword group, channel 17, file DIR/transit.lin, line 7, key N\r\n"},
        // A quote left open runs on into the next line, where the group
        // fails: the line where the quoted text began is named as well.
        {VEXLORN_AM, "transit.lin", [](std::string t) { return replaced(t, "NAME=\"RED\",", "NAME=\"RED,"); },
         128 + 18,
         "run-time failure 18: too many values for a keyword-group key, channel 17, file DIR/transit.lin, line 3, "
         "key NAME, whose quoted text began on line 2\r\n"},
        {PIVANE, "walkam.leg", [](std::string t) { return replaced(t, "COST=5.80", "COST=abc"); }, 17,
         "Error   17: syntax error in a keyword group, channel 11, file DIR/walkam.leg, line 5, key COST.\r\n",
         Stream::Out},
        // The fatal-error reporter's generic row: the same place, uncut, and
        // the failure reported.
        {PIVANE, "pcwalk.dat", [](std::string t) { return replaced(t, "    2    41", "   2O    41"); }, 17,
         "Error   64: input conversion error, channel 11, file DIR/pcwalk.dat, line 2, columns 1-5, field zone.\r\n",
         Stream::Out, LONG_WORK},
        {PELIMARD, "peak_links.dbf",
         [](std::string t) { return replaced(t, std::string("VOL\0", 4), std::string("VOX\0", 4)); }, 17,
         "Error    0: mandatory field missing, channel 11, file DIR/peak_links.dbf, field VOL.\r\n", Stream::Out},
        // A misspelt file key: the blank name takes the period argument,
        // and the failed open says so and names the key.
        {VEXLORN_AM, "TRANSIT.MAS",
         [](std::string t) { return replaced(t, "NODESFILE                    ", "NODEFILE                     "); },
         128 + 602 % 128,
         "run-time failure 602: file not found, channel 13, file DIR/AM, the name from the command line, as key "
         "NODESFILE gives none\r\n"},
        // Every failure of a value read from a text names where it stands.
        {VEXLORN_AM, "TRANSIT.MAS",
         [](std::string t) { return replaced(t, "UNITS                        5280.0", "UNITS                        "); },
         128 + 24, "run-time failure 24: end of file during read, channel 2, file DIR/TRANSIT.MAS, line 28, key UNITS\r\n"},
        // Binary files name the record.
        {VEXLORN_AM, "rhskims.bin", [](std::string t) { return t.substr(0, t.size() / 2); }, 128 + 605 % 128,
         "run-time failure 605: bad record frame in a blocked record file, channel 11, file DIR/rhskims.bin, record 36\r\n"},
        {PELIMARD, "offpeak_links.dbf", [](std::string t) { return t.substr(0, t.size() - 300); }, 128 + 24,
         "run-time failure 24: end of file during read, channel 11, file DIR/offpeak_links.dbf, record 12 of the 13 its "
         "header declares\r\n"},
        // The programs' own stops for a value beyond their limits name the
        // line or record where the value stands.
        {PIVANE, "TRANSIT.MAS",
         [](std::string t) { return replaced(t, "WALKSPD                      3.0", "WALKSPD                      0.0"); },
         17, "WALKSPD in Transit.Mas, line 51, is not above 0: no walk time can be derived.\r\n", Stream::Out},
        {PIVANE, "pcwalk.dat", [](std::string t) { return replaced(t, "    5    54", " 5005    54"); },
         17, "Zone 5005 in pcwalk.dat, line 5, is outside 1 to 5000.\r\n", Stream::Out},
        // Two comment lines come before the first connector.
        {PIVANE, "walkam.leg", [](std::string t) { return replaced(t, "LEG=     3-  1031", "LEG=     0-  1031"); },
         17, "Connector 0-1031 in walkam.leg, line 8, starts at zone 0, outside 1 to 5000.\r\n", Stream::Out},
        // The header is record 1; record 5 gets a word count of 5000.
        {VEXLORN_AM, "rhskims.bin",
         [](std::string t) {
             std::size_t at = 1;  // past the leading 0x4B
             for (int record = 1; record < 5; ++record) {
                 while (std::uint8_t(t[at]) == 0x81) at += 130;  // the 128-byte blocks of a longer record
                 at += 2 + std::uint8_t(t[at]);
             }
             t[at + 1] = char(5000 & 0xFF);
             t[at + 2] = char(5000 >> 8);
             return t;
         },
         1, "*** WORD COUNT OF SKIM RECORD       5000 OUTSIDE 2 TO 1200 IN rhskims.bin, RECORD       5\r\n",
         Stream::Out},
        // The class stands in the section's title, four records before the
        // first row that uses it.
        {QUADRIX, "trnassign_pk.prn",
         [](std::string t) { return replaced(t, "REPORT LINES  UserClass=2", "REPORT LINES  UserClass=7"); },
         1, "QUADRIX: print file DIR/trnassign_pk.prn, record 34: user class 7 outside 1 to 3\r\n"},
        // A record length one byte short of the fields: refused with the
        // header, before a record is read shifted.
        {PELIMARD, "peak_links.dbf",
         [](std::string t) {
             t[10] = char(t[10] - 1);  // 246 becomes 245
             return t;
         },
         17, "Record length 245 of PEAK_LINKS.DBF is shorter than the deletion flag and its 22 fields (1 + 245 = 246 "
             "bytes)\r\n", Stream::Out},
        // 49 more link files after the example's two, below its six lines.
        {PELIMARD, "PELIMARD.Ctl",
         [](std::string t) {
             for (int k = 0; k < 49; ++k) t += "P    peak_links.dbf\r\n";
             return t;
         },
         17, "More than 50 link files in PELIMARD.Ctl, line 55: file 51 is PEAK_LINKS.DBF\r\n", Stream::Out},
    };
    for (const Case& c : cases) {
        Sandbox s(c.work);
        s.put(c.file, c.damage(s.file(c.file)));
        const Result r = s.run(c.prog);
        EXPECT_EQ(r.status, c.status) << c.prog.name << " " << c.file << "\n" << r.out << r.err;
        const std::string text = with_dir(s, c.text);
        if (c.where == Stream::Err)
            EXPECT_EQ(r.err, text) << c.prog.name << " " << c.file;
        else
            EXPECT_NE(r.out.find(text), std::string::npos) << c.prog.name << " " << c.file << "\n" << r.out;
        EXPECT_TRUE(s.temporaries_gone()) << c.prog.name;
    }
}

}  // namespace
}  // namespace hardening
