// The dBase III link file reader: header and descriptors, the echo, the
// header checks with their listings, fields by position and conversions.
#include "pelimard/support.hpp"
#include "record/chars.hpp"

namespace {

using pltest::InProcess;
using pltest::lines_of;
using pltest::slurp;
using pltest::stops_with;

using namespace pelimard;

// Every test builds its records with this. The tests below expect link(1) and link(2) to carry VOL
// 120.5 and MODE 22, and link(3) to carry A 300 and B 400.
dbf::Link link(int seq, const std::string& name = "R1") { return pltest::link_of(name, seq); }

// All the helpers the tests call come from InProcess: open_dbf, t(), log(), fort25(), stops_with
// and restart(). restart() is called between loop cases so that each case starts from a fresh
// state.
class PelimardReader : public InProcess {};

// The header values follow from the 22 link fields. HDRLEN is 33 + 32 * 22 = 737. RECLEN is 1 for
// the deletion flag plus the field lengths: 10+10+5+5+16+40+10+10+5+10+2+2 = 125, plus 10 * 12 =
// 120, giving 246.
TEST_F(PelimardReader, EchoesHeaderAndDescriptors) {
    open_dbf(dbf::link_table({link(1), link(2)}));
    const DbfEntry& e = t().DBFTABLE[0];
    EXPECT_EQ(e.NFIELDS, 22);
    EXPECT_EQ(e.HDRLEN, 737);
    EXPECT_EQ(e.RECLEN, 246);
    EXPECT_EQ(e.NREC, 2);
    // There are six heading lines (a blank line, the file, version and date, two size lines,
    // "Tables:") and then one line per descriptor, so l[6] to l[27] hold fields 1 to 22.
    const std::vector<std::string> l = lines_of(log());
    ASSERT_EQ(l.size(), 28u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], "  File  1: LINKS.DBF");
    // The default date bytes 107/5/15 show as year 1900 + 107.
    EXPECT_EQ(l[2], "  Dbase version: 3, Last modified:  5/15/2007");
    EXPECT_EQ(l[3], "  Header length (bytes):    737, Number of fields :     22");
    EXPECT_EQ(l[4], "  Record length (bytes):    246, Number of records:      2");
    EXPECT_EQ(l[5], "  Tables:");
    EXPECT_EQ(l[6], "    1  A            N   10.  0");
    EXPECT_EQ(l[10], "    5  NAME         C   16.  0");
    EXPECT_EQ(l[12], "    7  DIST         N   10.  2");
    EXPECT_EQ(l[27], "   22  REV_OFFB     N   12.  2");
}

// Date bytes, field lengths and decimal counts are unsigned bytes.
TEST_F(PelimardReader, DateAndLengthBytesAreUnsigned) {
    // Every value here is above 127 so that a signed byte would go negative. The year byte is 130
    // (2030), LONGNAME is 200 wide, and nonzero decimal counts become 130.
    dbf::Table table;
    // Numeric fields shrink to 4 bytes, so the record is 1 + 16 (NAME) + 200 (LONGNAME) + 20 * 4 =
    // 297, as asserted below.
    for (dbf::Field f : dbf::link_fields()) {
        if (f.name == "LONGNAME") f.len = 200;
        else if (f.type == 'N') f.len = 4, f.dec = f.dec ? 130 : 0;
        table.fields.push_back(f);
    }
    ASSERT_EQ(table.record_length(), 297);
    table.yy = 130;
    table.mm = 12;
    table.dd = 31;
    std::vector<std::string> v = dbf::link_values(link(1));
    // Only the first 40 bytes of the 200-byte LONGNAME reach the record. The trailing digits would
    // show if more were taken.
    v[5] = std::string(190, 'x') + "0123456789";
    // DIST is still read as 1.25 although its descriptor claims 130 decimals.
    v[6] = "1.25";
    table.add(v);
    open_dbf(table);
    ASSERT_TRUE(READDBFRECORD(t(), IUNIT, RUNLOG));
    EXPECT_EQ(t().LINKREC.DIST, 1.25f);
    EXPECT_EQ(std::string(t().LINKREC.LONGNAME, 40), std::string(40, 'x'));
    const std::vector<std::string> l = lines_of(log());
    EXPECT_EQ(l[2], "  Dbase version: 3, Last modified: 12/31/2030");
    EXPECT_EQ(l[11], "    6  LONGNAME     C  200.  0");
    EXPECT_EQ(l[12], "    7  DIST         N    4.130");
}

// Each version is expected to stop with status 17, print its version line last and write the same
// abnormal-stop message to fort25. 48 prints as " 48", while 131 and 0x8B both print as "***".
TEST_F(PelimardReader, RefusesOtherVersions) {
    const struct {
        std::uint8_t version;
        const char* line;
    } cases[] = {{48, "  Dbase version:  48"}, {131, "  Dbase version: ***"}, {0x8B, "  Dbase version: ***"}};
    for (const auto& c : cases) {
        dbf::Table table = dbf::link_table({link(1)});
        table.version = c.version;
        EXPECT_EQ(stops_with([&] { open_dbf(table); }), 17) << int(c.version);
        EXPECT_EQ(lines_of(log()).back(), c.line);
        EXPECT_EQ(fort25(), "This file is not a Dbase III file!LINKS.DBF. Abnormal Stop!\r\n");
        restart();
    }
}

// 22 link fields plus 79 one-byte fields make 101 descriptors. The log holds only the error line,
// so the count is checked before any header echo.
TEST_F(PelimardReader, StopsBeyondOneHundredDescriptors) {
    dbf::Table table = dbf::link_table({});
    for (int i = 0; i < 79; ++i) table.fields.push_back({std::string("X").append(std::to_string(i)), 'N', 1, 0, {}});
    ASSERT_EQ(table.fields.size(), 101u);
    EXPECT_EQ(stops_with([&] { open_dbf(table); }), 17);
    EXPECT_EQ(log(), " Error! Number of fields exceend limit!\r\n");  // no echo line
    EXPECT_EQ(fort25(), "More than 100 field descriptors in LINKS.DBF\r\nAbnormal Stop!\r\n");
}

// The 78 added fields have zero length, so 22 + 78 reaches exactly 100 while the record layout and
// the VOL value stay as for link(1).
TEST_F(PelimardReader, OneHundredDescriptorsPass) {
    dbf::Table table = dbf::link_table({link(1)});
    for (int i = 0; i < 78; ++i) table.fields.push_back({std::string("X").append(std::to_string(i)), 'N', 0, 0, {}});
    open_dbf(table);
    EXPECT_EQ(t().DBFTABLE[0].NFIELDS, 100);
    ASSERT_TRUE(READDBFRECORD(t(), IUNIT, RUNLOG));
    EXPECT_EQ(t().LINKREC.VOL, 120.5f);
}

// These lines are the expected tail of the mandatory-field error. The names come in this order,
// which differs from link_fields() (VOL comes before STOPA). Each name is indented 7 blanks and
// padded to 18 columns, e.g. "       A" followed by 10 blanks.
std::vector<std::string> mandatory_listing() {
    std::vector<std::string> l;
    for (const char* n : {"A", "B", "MODE", "OPERATOR", "NAME", "LONGNAME", "DIST", "TIME", "LINKSEQ", "HEADWAY",
                          "VOL", "STOPA", "ONA", "OFFA", "STOPB", "ONB", "OFFB", "REV_VOL", "REV_ONA", "REV_OFFA",
                          "REV_ONB", "REV_OFFB"}) {
        std::string line = std::string(7, ' ') + n;
        line.resize(18, ' ');
        l.push_back(line);
    }
    return l;
}

// The mandatory-field count and its two listings.
TEST_F(PelimardReader, MandatoryFieldCount) {
    // The error line shows the file name blank-padded to 200 characters.
    const std::string name200 = "LINKS.DBF" + std::string(191, ' ');
    const struct {
        const char* what;
        void (*change)(std::vector<dbf::Field>&);
        // A null first_line marks a case that must pass. Otherwise it is the tail of the error
        // line that opens the listing.
        const char* first_line;  // nullptr: the file passes
    } cases[] = {
        {"lower-case names", [](std::vector<dbf::Field>& f) { for (auto& x : f) for (auto& c : x.name) c = rec::lower(c); },
         " does not have at least one mandatory field:"},
        {"a further HEADWAY field",
         [](std::vector<dbf::Field>& f) { f.push_back({"PKHEADWAY", 'N', 5, 1, {}}); }, " reading fields:"},
        {"REV_OFFB replaced by HEADWAY2", [](std::vector<dbf::Field>& f) { f[21].name = "HEADWAY2"; }, nullptr},
        {"a name with bytes after a NUL",
         [](std::vector<dbf::Field>& f) { f[12].raw_name = std::string("VOL\0X", 5) + std::string(6, '\0'); },
         " does not have at least one mandatory field:"},
        {"a name padded with blanks", [](std::vector<dbf::Field>& f) { f[12].raw_name = "VOL        "; }, nullptr},
        {"further fields without mandatory names",
         [](std::vector<dbf::Field>& f) { f.push_back({"REMARK", 'C', 10, 0, {}}); }, nullptr},
        {"B before A", [](std::vector<dbf::Field>& f) { std::swap(f[0].name, f[1].name); }, nullptr},
    };
    // The cases show that the check counts matching names rather than taking them by position. An
    // extra PKHEADWAY fails with " reading fields:", while HEADWAY2 in place of REV_OFFB keeps the
    // count and passes. Bytes after a NUL in a name spoil the match, but blank padding does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dbf::Table table;
        table.fields = dbf::link_fields();
        c.change(table.fields);
        const int status = stops_with([&] { open_dbf(table); });
        const std::vector<std::string> l = lines_of(log());
        if (c.first_line == nullptr) {
            // -1 from stops_with marks a run that did not stop.
            EXPECT_EQ(status, -1);
        } else {
            EXPECT_EQ(status, 17);
            ASSERT_GE(l.size(), 23u);
            // The error line sits 23 lines from the end, directly above the 22-line listing.
            EXPECT_EQ(l[l.size() - 23], " Error! " + name200 + c.first_line);
            EXPECT_EQ(std::vector<std::string>(l.end() - 22, l.end()), mandatory_listing());
            EXPECT_EQ(fort25().substr(0, 11), "Error    0:");
        }
        restart();
    }
}

TEST_F(PelimardReader, FieldsAreTakenByPosition) {
    dbf::Table table;
    table.fields = dbf::link_fields();
    // Only the names are swapped, so A's value still sits in the first field. Values are expected
    // to follow position, not name.
    std::swap(table.fields[0].name, table.fields[1].name);  // "B", then "A"
    table.fields.push_back({"REMARK", 'C', 10, 0, {}});
    std::vector<std::string> v = dbf::link_values(link(3, "A-NAME-OF-20-CHARS"));
    v.push_back("remark");
    table.add(v);
    open_dbf(table);
    ASSERT_TRUE(READDBFRECORD(t(), IUNIT, RUNLOG));
    const LinkRecord& k = t().LINKREC;
    // A is 300 for link(3).
    EXPECT_EQ(k.A, 300);  // the first field, whatever its name
    EXPECT_EQ(k.B, 400);
    EXPECT_EQ(k.MODE, 22);
    EXPECT_EQ(k.OPERATOR, 3);
    // The 18-character route name is already cut to the 16-byte NAME field by the writer.
    EXPECT_EQ(std::string(k.NAME, 16), "A-NAME-OF-20-CHA");
    // "Long " plus the name is 23 characters, blank-padded to the 40 bytes of LONGNAME.
    EXPECT_EQ(std::string(k.LONGNAME, 40), "Long A-NAME-OF-20-CHARS" + std::string(17, ' '));
    EXPECT_EQ(k.LINKSEQ, 3);
    EXPECT_EQ(k.HEADWAY, 10.0f);
    EXPECT_EQ(k.STOPA, 1);
    EXPECT_EQ(k.TIME, 6.0f);
    EXPECT_EQ(k.ONA, 40.0f);
}

TEST_F(PelimardReader, NameFieldOfTwentyCharactersKeepsSixteen) {
    dbf::Table table;
    table.fields = dbf::link_fields();
    // NAME widened from 16 to 20 bytes.
    table.fields[4].len = 20;
    table.add(dbf::link_values(link(1, "ABCDEFGHIJKLMNOPQRST")));
    open_dbf(table);
    ASSERT_TRUE(READDBFRECORD(t(), IUNIT, RUNLOG));
    EXPECT_EQ(std::string(t().LINKREC.NAME, 16), "ABCDEFGHIJKLMNOP");
}

TEST_F(PelimardReader, RecordOfTheDeletionFlagAloneReadsBlank) {
    dbf::Table table;
    table.fields = dbf::link_fields();
    // With every field zero wide, each record is the deletion flag alone. Numbers then read as 0
    // and texts as blanks.
    for (auto& f : table.fields) f.len = 0;
    table.records = {" "};
    open_dbf(table);
    ASSERT_TRUE(READDBFRECORD(t(), IUNIT, RUNLOG));
    const LinkRecord& k = t().LINKREC;
    EXPECT_EQ(k.A, 0);
    EXPECT_EQ(k.VOL, 0.0f);
    EXPECT_EQ(std::string(k.NAME, 16), std::string(16, ' '));
}

// A record flagged "*" makes READDBFRECORD return false but does not end reading. The next call
// returns the third record (LINKSEQ 3).
TEST_F(PelimardReader, DeletedRecordsArePassedOver) {
    dbf::Table table;
    table.fields = dbf::link_fields();
    table.add(dbf::link_values(link(1)));
    table.add(dbf::link_values(link(2)), true);
    table.add(dbf::link_values(link(3)));
    open_dbf(table);
    EXPECT_TRUE(READDBFRECORD(t(), IUNIT, RUNLOG));
    EXPECT_FALSE(READDBFRECORD(t(), IUNIT, RUNLOG));
    EXPECT_TRUE(READDBFRECORD(t(), IUNIT, RUNLOG));
    EXPECT_EQ(t().LINKREC.LINKSEQ, 3);
}

// Header bytes after the terminator: the records start at the header length.
TEST_F(PelimardReader, RecordsStartAtTheHeaderLength) {
    dbf::Table table = dbf::link_table({link(1), link(2)});
    table.extra_header = 263;
    open_dbf(table);
    EXPECT_EQ(t().DBFTABLE[0].NFIELDS, 22);
    EXPECT_EQ(t().DBFTABLE[0].HDRLEN, 1000);
    ASSERT_TRUE(READDBFRECORD(t(), IUNIT, RUNLOG));
    ASSERT_TRUE(READDBFRECORD(t(), IUNIT, RUNLOG));
    EXPECT_EQ(t().LINKREC.LINKSEQ, 2);
    EXPECT_EQ(t().LINKREC.VOL, 120.5f);
}

// 705 is 737 - 32, one descriptor short of what 22 fields need.
TEST_F(PelimardReader, StopsAtAHeaderShorterThanItsDescriptors) {
    dbf::Table table = dbf::link_table({link(1)});
    table.hdrlen = 705;
    EXPECT_EQ(stops_with([&] { open_dbf(table); }), 17);
    EXPECT_EQ(fort25(),
              "Header length 705 of LINKS.DBF is shorter than its 22 field descriptors (737 bytes)\r\n"
              "Abnormal Stop!\r\n");
}

// The record buffer holds 300 bytes. In the first case the natural length of 246 is overridden to
// 301. In the second, LONGNAME 95 makes the fields end at 1 + 245 - 40 + 95 = 301 while the header
// claims 300.
TEST_F(PelimardReader, StopsAtRecordsBeyondTheRecordBuffer) {
    const struct {
        const char* what;
        int longname_len;
        std::optional<int> reclen;
        const char* message;
    } cases[] = {
        {"record length", 40, 301, "Record length 301 of LINKS.DBF exceeds 300 bytes"},
        {"field end", 95, 300,
         "Field 22 (REV_OFFB) of LINKS.DBF ends at byte 301, beyond byte 300 of the record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dbf::Table table;
        table.fields = dbf::link_fields();
        table.fields[5].len = c.longname_len;
        table.reclen = c.reclen;
        EXPECT_EQ(stops_with([&] { open_dbf(table); }), 17);
        EXPECT_EQ(lines_of(log()).back(), std::string(" Error! ") + c.message);
        EXPECT_EQ(fort25(), std::string(c.message) + "\r\nAbnormal Stop!\r\n");
        restart();
    }
}

// LONGNAME 94 gives 1 + 245 - 40 + 94 = 300, the largest record that fits.
TEST_F(PelimardReader, ExactlyThreeHundredBytesFit) {
    dbf::Table table;
    table.fields = dbf::link_fields();
    table.fields[5].len = 94;
    ASSERT_EQ(table.record_length(), 300);
    table.add(dbf::link_values(link(1)));
    open_dbf(table);
    ASSERT_TRUE(READDBFRECORD(t(), IUNIT, RUNLOG));
    EXPECT_EQ(t().LINKREC.VOL, 120.5f);
}

// Numbers are read over the field's whole width, as written.
TEST_F(PelimardReader, DecimalFieldsReadAsWritten) {
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"125", 125.0f},          {"125.0", 125.0f},       {"125.50", 125.5f},
        {"", 0.0f},               {"     ", 0.0f},         {"-2.5", -2.5f},
        {"1.5E2", 150.0f},        {"  12  5.5", 125.5f},   {"                 123456.25", 123456.25f},
        {"                     7", 7.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(decimal_field(c.text), c.value) << '|' << c.text << '|';
}

// The file's name is given first, presumably for use in messages. The 9 passed to integer_field is
// the field number of LINKSEQ.
TEST_F(PelimardReader, IntegerFieldsReadAsWritten) {
    name_file(1, "LINKS.DBF", 1);
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"12", 12},        {"   -7", -7},        {"", 0},        {"12.0", 12},       {"  12.", 12},
        {" 500.000", 500}, {"-3.00 ", -3},       {".0", 0},      {"            123", 123},
        {"                  99999", 99999},
    };
    for (const auto& c : cases) EXPECT_EQ(integer_field(t(), c.text, 9), c.value) << '|' << c.text << '|';
}

TEST_F(PelimardReader, FractionalIntegerEndsTheRun) {
    dbf::Table table;
    table.fields = dbf::link_fields();
    // LINKSEQ gets a decimal count of 1, so the writer can carry "2.5" in it. The first record
    // still holds "1".
    table.fields[8].dec = 1;
    std::vector<std::string> v = dbf::link_values(link(1));
    table.add(v);
    v[8] = "2.5";
    table.add(v);
    open_dbf(table, "PEAK.DBF");
    // CURREC is set by hand because the error message reports the record number from it.
    t().CURREC = 1;
    ASSERT_TRUE(READDBFRECORD(t(), IUNIT, RUNLOG));
    t().CURREC = 2;
    EXPECT_EQ(stops_with([&] { READDBFRECORD(t(), IUNIT, RUNLOG); }), 17);
    const std::string message = "Fractional value 2.5 in integer field 9 (LINKSEQ) of record 2 of PEAK.DBF";
    EXPECT_EQ(lines_of(log()).back(), " Error! " + message);
    EXPECT_EQ(fort25(), message + "\r\nAbnormal Stop!\r\n");
}

TEST_F(PelimardReader, UnconvertibleNumberIsAnUnhandledFailure) {
    dbf::Table table;
    table.fields = dbf::link_fields();
    std::vector<std::string> v = dbf::link_values(link(1));
    v[12] = "12x";
    table.add(v);
    open_dbf(table);
    // "12x" goes into VOL, field 13. The run is expected to end with the unhandled-failure status
    // for code 64, not with 17.
    EXPECT_EQ(stops_with([&] { READDBFRECORD(t(), IUNIT, RUNLOG); }), int(rec::unhandled_status(64)));
}

TEST_F(PelimardReader, FileEndingInsideARecordIsAnUnhandledEndOfFile) {
    dbf::Table table = dbf::link_table({link(1)});
    // The header claims 2 records but only one follows and no end mark. The second read runs off
    // the file and is expected to end with the unhandled status for code 24.
    table.nrec = 2;
    table.end_mark = false;
    open_dbf(table);
    ASSERT_TRUE(READDBFRECORD(t(), IUNIT, RUNLOG));
    EXPECT_EQ(stops_with([&] { READDBFRECORD(t(), IUNIT, RUNLOG); }), int(rec::unhandled_status(24)));
}

// A file written by a standard tool (shapelib's dbfcreate and dbfadd; see
// data/README.md) reads as written.
TEST_F(PelimardReader, ReadsAFileOfAStandardTool) {
    const std::string fixture = std::string(TT_SOURCE_DIR) + "/tests/pelimard/data/shapelib_link.dbf";
    pltest::spit("SHAPELIB.DBF", slurp(fixture));
    name_file(1, "SHAPELIB.DBF", 1);
    // The file is opened and its header read directly, rather than through open_dbf, since the
    // bytes come from the fixture and not from dbf::Table.
    common::OPENDBFFILE("SHAPELIB.DBF", IUNIT, RUNLOG);
    READDBFHEADER(t(), IUNIT, RUNLOG);
    const DbfEntry& e = t().DBFTABLE[0];
    EXPECT_EQ(e.NFIELDS, 22);
    EXPECT_EQ(e.NREC, 3);
    // 218 is 28 bytes less than the writer's 246. The NAME echo below shows 20 bytes, and the
    // remaining widths differ too.
    EXPECT_EQ(e.RECLEN, 218);
    ASSERT_TRUE(READDBFRECORD(t(), IUNIT, RUNLOG));
    ASSERT_TRUE(READDBFRECORD(t(), IUNIT, RUNLOG));
    const LinkRecord& k = t().LINKREC;
    EXPECT_EQ(k.A, 1002);
    EXPECT_EQ(k.B, 1003);
    EXPECT_EQ(k.MODE, 22);
    EXPECT_EQ(k.OPERATOR, 3);
    EXPECT_EQ(std::string(k.NAME, 16), "GREEN LINE      ");
    EXPECT_EQ(rec::trim_right(std::string_view(k.LONGNAME, 40)), "Green Line - Harbour to Airport");
    EXPECT_EQ(k.DIST, 0.75f);
    EXPECT_EQ(k.TIME, 2.0f);
    EXPECT_EQ(k.LINKSEQ, 2);
    EXPECT_EQ(k.HEADWAY, 7.5f);
    EXPECT_EQ(k.VOL, 115.25f);
    EXPECT_EQ(k.OFFA, 15.25f);
    EXPECT_EQ(k.REV_VOL, 1.5f);
    ASSERT_TRUE(READDBFRECORD(t(), IUNIT, RUNLOG));
    // The third record is a link that does not stop at its A node.
    EXPECT_EQ(t().LINKREC.STOPA, 0);
    EXPECT_EQ(t().LINKREC.TIME, 9.25f);
    const std::vector<std::string> l = lines_of(log());
    EXPECT_EQ(l[2], "  Dbase version: 3, Last modified:  7/26/1995");
    EXPECT_EQ(l[10], "    5  NAME         C   20.  0");
}

}  // namespace
