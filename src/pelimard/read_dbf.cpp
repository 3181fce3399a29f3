// The dBase III link file: header, field descriptors, records.
//
// A link file is read as a byte stream in one forward pass: the 32-byte
// header, the 32-byte field descriptors up to the 0x0D terminator, any
// further header bytes up to the header length, then the records.  Fields
// are taken by their position among the descriptors; positions 1 to 22 fill
// LINKREC.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/derr.hpp"
#include "common/routines.hpp"
#include "pelimard/pelimard.hpp"
#include "record/binary.hpp"
#include "record/io.hpp"

namespace pelimard {

namespace {

constexpr char TERMINATOR = 0x0D;
constexpr char DELETED = '*';

// The 22 mandatory field names, 11 characters each, in their stored order.
constexpr std::string_view MANDFIELDS =
    "A          B          MODE       OPERATOR   NAME       LONGNAME   DIST       "
    "TIME       LINKSEQ    HEADWAY    VOL        STOPA      ONA        OFFA       "
    "STOPB      ONB        OFFB       REV_VOL    REV_ONA    REV_OFFA   REV_ONB    "
    "REV_OFFB   ";
constexpr int NMAND = 22;
static_assert(MANDFIELDS.size() == NMAND * FLDNAME_LEN);

const rec::Template T_VERSION{"\"  Dbase version: \", I3"};
const rec::Template T_TOOMANY{"\" Error! Number of fields exceend limit!\""};
const rec::Template T_FILELINE{"/, \"  File \", I2, \": \", A"};
const rec::Template T_DATELINE{"\"  Dbase version: \", I1, \", Last modified: \", I2, \"/\", I2, \"/\", I4"};
const rec::Template T_HDRLINE{"\"  Header length (bytes):\", I7, \", Number of fields :\", I7"};
const rec::Template T_RECLINE{"\"  Record length (bytes):\", I7, \", Number of records:\", I7"};
const rec::Template T_TABLES{"TR2, \"Tables:\""};
const rec::Template T_FIELDROW{"TR2, I3, TR2, A11, TR2, A1, TR2, I3, \".\", I3"};
const rec::Template T_MISSING{"\" Error! \", A, \" does not have at least one mandatory field:\""};
const rec::Template T_EXTRA{"\" Error! \", A, \" reading fields:\""};
const rec::Template T_MANDLIST{"TR7, A11"};

// Field conversions: each an internal read of the field's text.  The widths
// cover the widest field a descriptor can give (255), so a field is read
// over its whole width; a decimal field without a point is a whole number.
const rec::Template T_INTEGER{"I255"};
const rec::Template T_DECIMAL{"F255.0"};
const rec::Template T_NAME{"A16"};
const rec::Template T_LONGNAME{"A40"};

// What each of the positions 1 to 22 fills.
enum class Kind : std::uint8_t { Integer, Decimal, Name, LongName };
struct Position {
    Kind kind;
    std::int32_t LinkRecord::*integer;
    float LinkRecord::*decimal;
};
constexpr Position I(std::int32_t LinkRecord::*m) { return {Kind::Integer, m, nullptr}; }
constexpr Position F(float LinkRecord::*m) { return {Kind::Decimal, nullptr, m}; }
constexpr Position POSITIONS[LINKFIELDS] = {
    I(&LinkRecord::A),       I(&LinkRecord::B),        I(&LinkRecord::MODE),
    I(&LinkRecord::OPERATOR), {Kind::Name, nullptr, nullptr}, {Kind::LongName, nullptr, nullptr},
    F(&LinkRecord::DIST),    F(&LinkRecord::TIME),     I(&LinkRecord::LINKSEQ),
    F(&LinkRecord::HEADWAY), I(&LinkRecord::STOPA),    I(&LinkRecord::STOPB),
    F(&LinkRecord::VOL),     F(&LinkRecord::ONA),      F(&LinkRecord::OFFA),
    F(&LinkRecord::ONB),     F(&LinkRecord::OFFB),     F(&LinkRecord::REV_VOL),
    F(&LinkRecord::REV_ONA), F(&LinkRecord::REV_OFFA), F(&LinkRecord::REV_ONB),
    F(&LinkRecord::REV_OFFB)};

std::string trimmed(std::string_view s) {
    s = rec::trim_right(s);
    return std::string(s.substr(std::min(s.find_first_not_of(' '), s.size())));
}

bool only_of(std::string_view s, std::string_view chars) {
    return s.find_first_not_of(chars) == std::string_view::npos;
}

void read_bytes(int iunit, char* dst, std::size_t n) {
    rec::read_binary(iunit, rec::Ask::Nothing, {rec::Text(dst, n)});
}

std::int16_t unsigned_byte(std::int8_t b) { return std::int16_t(std::uint8_t(b)); }

// Reads descriptors up to the terminator into the file's entry.
void read_descriptors(Run& t, int iunit, int iout) {
    DbfEntry& e = t.file();
    e.NFIELDS = 0;
    for (;;) {
        char first = 0;
        read_bytes(iunit, &first, 1);
        if (first == TERMINATOR) return;
        if (e.NFIELDS == MAXFIELDS) {
            rec::write(iout, T_TOOMANY);
            stop_with(LIMIT_ERROR, "More than " + std::to_string(MAXFIELDS) + " field descriptors in " +
                                       file_name(t), false);
        }
        const int n = e.NFIELDS;
        char* name = e.FLDNAME[n];
        name[0] = first;
        char address[4];
        std::int8_t len = 0;
        std::int8_t dec = 0;
        char reserved[14];
        rec::read_binary(iunit, rec::Ask::Nothing,
                         {rec::Text(name + 1, FLDNAME_LEN - 1), rec::Text(&e.FLDTYPE[n], 1),
                          rec::Text(address, 4), len, dec, rec::Text(reserved, 14)});
        std::replace(name, name + FLDNAME_LEN, '\0', ' ');
        e.FLDLEN[n] = unsigned_byte(len);
        e.FLDDEC[n] = unsigned_byte(dec);
        ++e.NFIELDS;
    }
}

void write_echo(Run& t, int iout) {
    DbfEntry& e = t.file();
    rec::write(iout, T_FILELINE, {t.CURK, rec::trim_right({common::lib().curfile, common::CURFILE_LEN})});
    rec::write(iout, T_DATELINE, {e.VERSION, e.MM, e.DD, e.YEAR});
    rec::write(iout, T_HDRLINE, {e.HDRLEN, e.NFIELDS});
    rec::write(iout, T_RECLINE, {e.RECLEN, e.NREC});
    rec::write(iout, T_TABLES);
    for (int n = 0; n < e.NFIELDS; ++n) {
        rec::write(iout, T_FIELDROW,
                   {std::int32_t(n + 1), std::string_view(e.FLDNAME[n], FLDNAME_LEN),
                    std::string_view(&e.FLDTYPE[n], 1), e.FLDLEN[n], e.FLDDEC[n]});
    }
}

// The m-th mandatory field name (0-based), without its blanks.
std::string_view mandatory_field(int m) {
    return rec::trim_right(MANDFIELDS.substr(std::size_t(m) * FLDNAME_LEN, FLDNAME_LEN));
}

// Which mandatory name a field stands for: every name holding HEADWAY
// stands for HEADWAY.
std::string_view mandatory_name(std::string_view field) {
    return field.find("HEADWAY") != std::string_view::npos ? std::string_view("HEADWAY") : rec::trim_right(field);
}

bool mandatory(std::string_view field) {
    const std::string_view name = mandatory_name(field);
    for (int m = 0; m < NMAND; ++m) {
        if (mandatory_field(m) == name) return true;
    }
    return false;
}

// The names that make the count of mandatory fields differ, for the fatal
// error's description: the mandatory fields the file lacks, or the fields it
// has beyond one of each.
std::string mandatory_mismatch(const DbfEntry& e, bool lacking) {
    std::vector<std::string_view> names;
    std::vector<std::string_view> seen;
    for (int n = 0; n < e.NFIELDS; ++n) {
        const std::string_view field(e.FLDNAME[n], FLDNAME_LEN);
        if (!mandatory(field)) continue;
        const std::string_view m = mandatory_name(field);
        if (std::find(seen.begin(), seen.end(), m) != seen.end()) {
            if (!lacking) names.push_back(rec::trim_right(field));
        } else {
            seen.push_back(m);
        }
    }
    for (int m = 0; lacking && m < NMAND; ++m) {
        if (std::find(seen.begin(), seen.end(), mandatory_field(m)) == seen.end()) names.push_back(mandatory_field(m));
    }
    std::string list = names.size() == 1 ? ", field " : ", fields ";
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (k > 0) list += k + 1 == names.size() ? " and " : ", ";
        list += names[k];
    }
    return names.empty() ? std::string() : list;
}

void check_mandatory(Run& t, int iunit, int iout) {
    DbfEntry& e = t.file();
    t.MANDCOUNT = 0;
    for (int n = 0; n < e.NFIELDS; ++n) {
        if (mandatory(std::string_view(e.FLDNAME[n], FLDNAME_LEN))) ++t.MANDCOUNT;
    }
    if (t.MANDCOUNT == NMAND) return;
    const bool lacking = t.MANDCOUNT < NMAND;
    rec::write(iout, lacking ? T_MISSING : T_EXTRA, {std::string_view(e.FILENAME, FILENAME_LEN)});
    rec::write(iout, T_MANDLIST, {rec::Out::texts(MANDFIELDS.data(), FLDNAME_LEN, NMAND)});
    rec::note_failure({0, iunit, rec::path_of(iunit), mandatory_mismatch(e, lacking),
                       lacking ? "mandatory field missing" : "mandatory field given more than once"});
    common::DERR(common::lib().ioerr, common::lib().CURFILE());
}

// A record must fit the record buffer, and so must the fields it fills.
void check_limits(Run& t) {
    DbfEntry& e = t.file();
    if (e.RECLEN > MAXRECLEN) {
        stop_with(LIMIT_ERROR, "Record length " + std::to_string(e.RECLEN) + " of " + file_name(t) +
                                   " exceeds " + std::to_string(MAXRECLEN) + " bytes");
    }
    int last = 1;  // the deletion flag
    for (int n = 0; n < std::min(e.NFIELDS, LINKFIELDS); ++n) {
        last += e.FLDLEN[n];
        if (last > MAXRECLEN) {
            stop_with(LIMIT_ERROR, "Field " + std::to_string(n + 1) + " (" +
                                       std::string(rec::trim_right({e.FLDNAME[n], FLDNAME_LEN})) +
                                       ") of " + file_name(t) + " ends at byte " + std::to_string(last) +
                                       ", beyond byte " + std::to_string(MAXRECLEN) + " of the record");
        }
    }
}

// A record holds the deletion flag and every field; a longer one is padded,
// and the reader steps over the rest.
void check_record_length(Run& t) {
    DbfEntry& e = t.file();
    std::int32_t sum = 0;
    for (int n = 0; n < e.NFIELDS; ++n) sum += e.FLDLEN[n];
    if (e.RECLEN < 1 + sum) {
        stop_with(HEADER_ERROR, "Record length " + std::to_string(e.RECLEN) + " of " + file_name(t) +
                                    " is shorter than the deletion flag and its " + std::to_string(e.NFIELDS) +
                                    " fields (1 + " + std::to_string(sum) + " = " + std::to_string(1 + sum) +
                                    " bytes)");
    }
}

// The records start at the header length: pass over any header bytes after
// the terminator.
void skip_to_records(Run& t, int iunit) {
    DbfEntry& e = t.file();
    const std::int32_t read_so_far = 32 + 32 * e.NFIELDS + 1;
    if (e.HDRLEN < read_so_far) {
        stop_with(HEADER_ERROR, "Header length " + std::to_string(e.HDRLEN) + " of " + file_name(t) +
                                    " is shorter than its " + std::to_string(e.NFIELDS) +
                                    " field descriptors (" + std::to_string(read_so_far) + " bytes)");
    }
    char scratch[256];
    for (std::int32_t left = e.HDRLEN - read_so_far; left > 0;) {
        const std::int32_t n = std::min<std::int32_t>(left, std::int32_t(sizeof scratch));
        read_bytes(iunit, scratch, std::size_t(n));
        left -= n;
    }
}

}  // namespace

void READDBFHEADER(Run& t, int iunit, int iout) {
    DbfEntry& e = t.file();
    std::int8_t yy = 0, mm = 0, dd = 0;
    std::int16_t hdrlen = 0, reclen = 0;
    char reserved[20];
    rec::read_binary(iunit, rec::Ask::Nothing,
                     {e.VERSION, yy, mm, dd, e.NREC, hdrlen, reclen, rec::Text(reserved, 20)});
    e.YY = unsigned_byte(yy);
    e.MM = unsigned_byte(mm);
    e.DD = unsigned_byte(dd);
    e.YEAR = std::int16_t(1900 + e.YY);
    e.HDRLEN = std::uint16_t(hdrlen);
    e.RECLEN = std::uint16_t(reclen);
    if (e.VERSION != 3) {
        rec::write(iout, T_VERSION, {e.VERSION});
        common::lib().ioerr = 100006;
        common::DERR(common::lib().ioerr, common::lib().CURFILE());
    }
    read_descriptors(t, iunit, iout);
    write_echo(t, iout);
    check_mandatory(t, iunit, iout);
    check_limits(t);
    check_record_length(t);
    skip_to_records(t, iunit);
}

bool READDBFRECORD(Run& t, int iunit, int /*iout*/) {
    DbfEntry& e = t.file();
    std::memset(t.RECTEXT, ' ', MAXRECLEN);
    if (e.RECLEN > 0) {
        const rec::Origin at(iunit, t.CURREC, {}, e.NREC);  // a file that ends before its records do
        read_bytes(iunit, t.RECTEXT, std::size_t(e.RECLEN));
    }
    if (t.RECTEXT[0] == DELETED) return false;

    LinkRecord& k = t.LINKREC;
    std::size_t first = 1;  // the deletion flag is byte 0
    const int nfields = std::min(e.NFIELDS, LINKFIELDS);
    for (int n = 0; n < nfields; ++n) {
        const std::string_view field(t.RECTEXT + first, std::size_t(e.FLDLEN[n]));
        first += field.size();
        const rec::Origin at(iunit, t.CURREC, std::string_view(e.FLDNAME[n], FLDNAME_LEN));
        const Position& pos = POSITIONS[n];
        switch (pos.kind) {
            case Kind::Integer: k.*pos.integer = integer_field(t, field, n + 1); break;
            case Kind::Decimal: k.*pos.decimal = decimal_field(field); break;
            case Kind::Name:
                rec::read_internal(field, T_NAME, rec::Ask::Nothing, {rec::Text(k.NAME, NAME_LEN)});
                break;
            case Kind::LongName:
                rec::read_internal(field, T_LONGNAME, rec::Ask::Nothing,
                                   {rec::Text(k.LONGNAME, LONGNAME_LEN)});
                break;
        }
    }
    return true;
}

std::int32_t integer_field(Run& t, std::string_view field, int n) {
    std::string_view digits = field;
    const std::size_t point = field.find('.');
    if (point != std::string_view::npos) {
        const std::string_view fraction = field.substr(point + 1);
        if (only_of(fraction, "0 ")) {
            digits = field.substr(0, point);  // a whole number written with a point
        } else if (only_of(fraction, "0123456789 ")) {
            const DbfEntry& e = t.file();
            stop_with(FIELD_ERROR,
                      "Fractional value " + trimmed(field) +
                          " in integer field " + std::to_string(n) + " (" +
                          std::string(rec::trim_right({e.FLDNAME[n - 1], FLDNAME_LEN})) + ") of record " +
                          std::to_string(t.CURREC) + " of " + file_name(t));
        }
        // Anything else after the point fails the conversion below.
    }
    std::int32_t v = 0;
    rec::read_internal(digits, T_INTEGER, rec::Ask::Nothing, {v});
    return v;
}

float decimal_field(std::string_view field) {
    float v = 0.0f;
    rec::read_internal(field, T_DECIMAL, rec::Ask::Nothing, {v});
    return v;
}

}  // namespace pelimard
