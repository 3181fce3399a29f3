// Run start: the master key file, the period, the opening of every file, the
// parameter check and the head of the run report.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <vector>

#include "common/routines.hpp"
#include "record/record.hpp"
#include "vexlorn.hpp"

namespace vexlorn {

namespace {

// Cuts s to n characters or pads it with blanks to n: with n 5, "ABC" gives "ABC  " and "ABCDEF"
// gives "ABCDE".
std::string pad(std::string_view s, std::size_t n) {
    std::string t(s.substr(0, n));
    t.resize(n, ' ');
    return t;
}

// A master record: the key in its first 29 columns, the value in the next 120.
const rec::Template T_MAS{"A29, A120"};
// Seventy 3-column integer fields, 210 columns in all.
const rec::Template T_MODES{"70I3"};
// Month, day and the last two digits of the year, each in two columns.
const rec::Template T_DATE{"I2, \"/\", I2, \"/\", I2"};
const rec::Template T_TIME{"I2, \":\", I2, \":\", I2"};
// Passes column 1 and takes the next five, which GETALT compares with "FILEI" or "FILEO".
const rec::Template T_CTL{"TR1, A5"};
// The three characters of the alternative extension, one field each.
const rec::Template T_EXT{"3A1"};
const rec::Template T_REFUSED{"\" *** \", A"};
const rec::Template T_BADARG{"\" ARGUMENT TO THE PROGRAM SHOULD BE EITHER AM OR MD\""};
const rec::Template T_MISSING{"\" *** PARAMETER NOT FOUND: \", A14"};
const rec::Template T_ZERO{"\" *** PARAMETER \", A, \" IS ZERO IN TRANSIT.MAS, LINE\", I8", rec::Overflow::WidenIntegers};
const rec::Template T_FAULT_AT{"\" *** \", A, I11, \" OUTSIDE \", A, \" IN \", A, \", \", A, I8",
                               rec::Overflow::WidenIntegers};
// A1 takes the form feed from write_report_head. TR1 and TR63 move right before the date and
// before the time.
const rec::Template T_HEAD1{"A1, \" VEXLORN PROGRAM\", /, TR1, A8, TR63, A8, /, /, \" RUN: \", A, /"};
const rec::Template T_HEAD2{"/, \" RUNNING \", A2, \" PERIOD VEXLORN PROGRAM.\", /"};
const rec::Template T_HEAD3{"/, \" NUMBER OF VEXLORN FILES READ FROM TRANSIT.MAS = \", I2, /"};
// Slot number, key and file name, matching the triples built in write_report_head.
const rec::Template T_FILES{"I3, TR2, A29, A120"};
const rec::Template T_HEAD5{"/, \" VEXLORN PARAMETERS USED\""};
const rec::Template T_P_I{"I3, TR1, A15, I10"};
const rec::Template T_P_A{"I3, TR1, A15, A40"};
const rec::Template T_P_UNITS{"I3, TR1, A15, F12.5"};
const rec::Template T_P_MODES{"I3, TR1, A15, 70I3"};
const rec::Template T_P_F{"I3, TR1, A15, F10.2"};
// Header row over the per-mode lists, showing the mode numbers themselves.
const rec::Template T_MODENUMS{"\"   \", TR1, A15, 70I3"};

// Converts the value text of parameter k, a P_ number, into its field of r. k comes from the key's
// position in parm_keys, so the names there must follow the P_ numbering.
void convert_parameter(Run& r, int k, rec::Text value) {
    auto list = [&](rec::In v) { rec::read_list(std::string_view(value.data(), value.size()), rec::Ask::Nothing, {v}); };
    auto per_mode = [&](Table<std::int32_t, MAXMODES>& t) {
        // 70 fields of 3 columns: the value field and 90 blanks after it.
        std::string text(value.data(), value.size());
        text.resize(210, ' ');
        // Only modes 1 to MAXMODE are read, capped at MAXMODES, so MAXMODE must come earlier in
        // TRANSIT.MAS than PREMIUMFLAG and MODEPRIORITY. A MAXMODE of 0 or less reads nothing.
        const int n = std::min(r.MAXMODE, MAXMODES);
        // Mode m lands in t[m]; t[0] is left alone.
        if (n > 0)
            rec::read_internal(text, T_MODES, rec::Ask::Nothing,
                               {rec::In(std::span<std::int32_t>(t.data() + 1, std::size_t(n)))});
    };
    switch (k) {
    case P_ZONESA: list(rec::In(r.ZONESA)); break;
    case P_ZONESI: list(rec::In(r.ZONESI)); break;
    case P_CBDZONE: list(rec::In(r.CBDZONE)); break;
    case P_DESCRIPTION: list(rec::In(rec::Text(r.DESCRIPTION))); break;
    case P_TERM: list(rec::In(r.TERM)); break;
    case P_NOPT: list(rec::In(r.NOPT)); break;
    case P_BACKD: list(rec::In(r.BACKD)); break;
    case P_BACKPC: list(rec::In(r.BACKPC)); break;
    case P_UNITS:
        list(rec::In(r.UNITS));
        // UNITS 100 gives 0.01. A UNITS of 0 gives infinity here, and check_values refuses it
        // afterwards.
        r.UNITSR = float(1.0 / double(r.UNITS));
        break;
    case P_MAXMODE: list(rec::In(r.MAXMODE)); break;
    case P_PREMIUMFLAG: per_mode(r.PREMIUMFLAG); break;
    case P_MODEPRIORITY: per_mode(r.MODEPRIORITY); break;
    case P_VOTAM:
    case P_VOTMD:
        // k - P_VOTAM + 1 is 1 for VOTAM and 2 for VOTMD, the period's index.
        list(rec::In(r.VOTIN[k - P_VOTAM + 1]));
        // Money per hour in units of 100 cents, turned into minutes per cent.
        r.VOT[k - P_VOTAM + 1] = float(1.0 / (double(r.VOTIN[k - P_VOTAM + 1]) * 100.0 / 60.0));
        break;
    case P_OVTRATIOAM: list(rec::In(r.OVTRATIO[1])); break;
    case P_OVTRATIOMD: list(rec::In(r.OVTRATIO[2])); break;
    case P_AATRATIOAM: list(rec::In(r.AATRATIO[1])); break;
    case P_AATRATIOMD: list(rec::In(r.AATRATIO[2])); break;
    case P_AUTOCCPNR: list(rec::In(r.AUTOCC[1])); break;
    case P_AUTOCCKNR: list(rec::In(r.AUTOCC[2])); break;
    case P_AOC: list(rec::In(r.AOC)); break;
    case P_INFLTRANSITFARE: list(rec::In(r.INFLTRANSITFARE)); break;
    case P_INFLAOC: list(rec::In(r.INFLAOC)); break;
    case P_INFLPARKINGCOST: list(rec::In(r.INFLPARKINGCOST)); break;
    // Other numbers change nothing.
    default: break;
    }
}

}  // namespace

// Slots 1 to NFILES hold the file keys in slot order, blank-padded to KEYLEN so that a key read
// whole compares equal. Slot 0 and any slot above NFILES stay blank. The table is built on first
// use.
const std::array<std::string, NSLOTS + 1>& file_keys() {
    static const std::array<std::string, NSLOTS + 1> keys = [] {
        const char* names[NFILES] = {"RHSKIMS",        "FHSKIMS",       "NODESFILE",     "STATDATAFILE",
                                     "XTRAAUTOFILEAM", "XTRAAUTOFILEMD", "AUTODELFILEAM", "AUTODELFILEMD",
                                     "AUTOAM",         "AUTOMD",        "VEXLORNRPT",    "TRANSITLINEFILE",
                                     "AUTODATAM",      "AUTODATMD",     "ACONLISTAM",    "ACONLISTMD"};
        std::array<std::string, NSLOTS + 1> k;
        for (int i = 0; i <= NSLOTS; ++i) k[i] = pad("", KEYLEN);
        for (int i = 0; i < NFILES; ++i) k[i + 1] = pad(names[i], KEYLEN);
        return k;
    }();
    return keys;
}

// The parameter keys at their P_ numbers, padded like the file keys; index 0 is blank.
const std::array<std::string, NPARMS + 1>& parm_keys() {
    static const std::array<std::string, NPARMS + 1> keys = [] {
        const char* names[NPARMS] = {"ZONESA",     "ZONESI",       "CBDZONE",    "DESCRIPTION",     "TERM",
                                     "NOPT",       "BACKD",        "BACKPC",     "UNITS",           "MAXMODE",
                                     "PREMIUMFLAG", "MODEPRIORITY", "VOTAM",     "VOTMD",           "OVTRATIOAM",
                                     "OVTRATIOMD", "AATRATIOAM",   "AATRATIOMD", "AUTOCCPNR",       "AUTOCCKNR",
                                     "AOC",        "INFLTRANSITFARE", "INFLAOC", "INFLPARKINGCOST"};
        std::array<std::string, NPARMS + 1> k;
        k[0] = pad("", KEYLEN);
        for (int i = 0; i < NPARMS; ++i) k[i + 1] = pad(names[i], KEYLEN);
        return k;
    }();
    return keys;
}

// Text fields start blank, as fixed-length texts hold them.
Run::Run() {
    for (auto& n : fname) n.fill(' ');
    DESCRIPTION.fill(' ');
    period_arg.fill(' ');
    rundate.fill(' ');
    runtime.fill(' ');
    alt_ext.fill(' ');
}

std::string Run::name_of(int slot) const {
    return rec::prepare_name(std::string_view(fname[slot].data(), NAMELEN));
}

// Truncates toward zero and saturates: 2.7 gives 2 and -2.7 gives -2. NaN and anything from
// 2147483647 up give INT32_MAX; anything at or below -2147483648 gives INT32_MIN.
std::int32_t INT(double v) {
    if (std::isnan(v) || v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return std::int32_t(v);
}

// Clamps to 32 bits: 3000000000 gives 2147483647.
std::int32_t saturate(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// ---- the master key file -------------------------------------------------------

void read_master_file(Run& r) {
    rec::open(CH_MAS, "TRANSIT.MAS");  // found in any letter case
    std::array<char, KEYLEN> key{};
    std::array<char, NAMELEN> value{};
    // Each record is read until end of file. Unknown keys are passed over, and a key given twice
    // keeps its last value and line.
    while (rec::read(CH_MAS, T_MAS, rec::Ask::EndOnly, {rec::Text(key), rec::Text(value)}) == 0) {
        // Comment records start with ';' in column 1.
        if (key[0] == ';') continue;
        // Only the key is upper-cased; names and values keep their case.
        common::UPCASE(rec::Text(key));
        const std::string_view k(key.data(), KEYLEN);
        bool file = false;
        // There is no break: at most one slot matches, since the keys differ.
        for (int s = 1; s <= NFILES; ++s) {
            if (k == file_keys()[s]) {
                r.fname[s] = value;
                r.fname_line[s] = line_no(CH_MAS);
                file = true;
            }
        }
        if (file) continue;
        for (int p = 1; p <= NPARMS; ++p) {
            if (k == parm_keys()[p]) {
                // Held only around the conversion of this value.
                const rec::Origin at(CH_MAS, k);
                convert_parameter(r, p, rec::Text(value));
                r.given[p] = true;
                r.given_line[p] = line_no(CH_MAS);
            }
        }
    }
    rec::close(CH_MAS);
}

// ---- date and time of the run ------------------------------------------------------

void DATTIM(rec::Text date, rec::Text time) {
    // Local time. tm_mon counts from 0 and tm_year from 1900, hence the +1, the +1900 and the last
    // two digits.
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    rec::write_internal(date, T_DATE,
                        {std::int32_t(t.tm_mon + 1), std::int32_t(t.tm_mday), std::int32_t((t.tm_year + 1900) % 100)});
    rec::write_internal(time, T_TIME, {std::int32_t(t.tm_hour), std::int32_t(t.tm_min), std::int32_t(t.tm_sec)});
}

// ---- the framework's alternative extension ------------------------------------------

void GETALT(Run& r, rec::Text name, std::int16_t flag) {
    std::string ctl = "GORVET.CTL";
    // Without GORVET.CTL the name is left as it is.
    if (!rec::exists(ctl)) return;
    rec::open(CH_CTL, ctl, rec::Way::Existing);
    // A nonzero flag looks for the FILEI record, zero for FILEO.
    const char want = flag != 0 ? 'I' : 'O';
    std::array<char, 5> head{};
    bool found = false;
    while (rec::read(CH_CTL, T_CTL, rec::Ask::EndOnly, {rec::Text(head)}) == 0) {
        if (std::string_view(head.data(), 4) == "FILE" && head[4] == want) {
            found = true;
            break;
        }
    }
    // The record after the matching one holds the extension. If none matches or that read fails,
    // alt_ext keeps what it held.
    if (found) {
        std::array<char, 3> ext{};
        if (rec::read(CH_CTL, T_EXT, rec::Ask::EndOnly,
                      {rec::Text(&ext[0], 1), rec::Text(&ext[1], 1), rec::Text(&ext[2], 1)}) == 0)
            r.alt_ext = ext;
    }
    rec::close(CH_CTL);
    // Once GORVET.CTL exists, the three characters after the first '.' within the first KEYLEN
    // columns become alt_ext's, even when no record matched. Names without a dot are left alone.
    const std::size_t n = std::min<std::size_t>(name.size(), KEYLEN);
    for (std::size_t i = 0; i < n; ++i) {
        if (name[i] != '.') continue;
        for (std::size_t j = 0; j < 3 && i + 1 + j < name.size(); ++j) name[i + 1 + j] = r.alt_ext[j];
        break;
    }
}

// ---- the files of the run ------------------------------------------------------------------

namespace {
// The period argument: its first two characters, upper-cased.
std::array<char, 2> period_chars(std::string_view arg) {
    // Blank where the argument is shorter: an empty argument gives two blanks, and "md" gives
    // "MD".
    std::array<char, 2> p{' ', ' '};
    for (std::size_t i = 0; i < 2 && i < arg.size(); ++i) p[i] = arg[i];
    common::UPCASE(rec::Text(p));
    return p;
}
// The period they name: 1 AM, 2 MD, 0 neither.
int period_of(const std::array<char, 2>& p) {
    const std::string_view s(p.data(), 2);
    return s == "AM" ? 1 : s == "MD" ? 2 : 0;
}
}  // namespace

void claim_files(Run& r) {
    // Worked out here on its own, because take_period runs only after the report is opened.
    const int period = period_of(period_chars(rec::arg(1)));
    std::vector<rec::FileUse> uses;
    // The master file comes first, read only, on channel 0.
    uses.push_back({"TRANSIT.MAS", false, "master key file", "", 0, ""});
    const auto keyed = [&](int slot, bool writes, int channel) {
        const std::string name = r.name_of(slot);
        const std::string line = "TRANSIT.MAS, line " + std::to_string(r.fname_line[slot]);
        const std::string where = r.fname_line[slot] == 0 ? "absent from TRANSIT.MAS"
                                  : name.empty()          ? "blank in " + line
                                                          : line;
        // Each use is labelled with its trimmed file key.
        uses.push_back({name, writes, std::string(rec::trim_right(file_keys()[slot])), where, channel, ""});
    };
    keyed(VEXLORNRPT, true, CH_RPT);
    // The files of the period the argument names.  A wrong argument ends the
    // run once the report is open: the report is checked against the inputs
    // of both periods, which are never opened.
    const auto period_input = [&](int am_slot, int channel) {
        // Period 1 takes am_slot and period 2 the slot after it, as FHSKIMS follows RHSKIMS in
        // file_keys.
        if (period != 0) return keyed(am_slot + period - 1, false, channel);
        keyed(am_slot, false, 0);
        keyed(am_slot + 1, false, 0);
    };
    period_input(RHSKIMS, CH_SKIM);
    keyed(NODESFILE, false, CH_NODES);
    keyed(STATDATAFILE, false, CH_STAT);
    period_input(XTRAAUTOFILEAM, CH_OVR);
    period_input(AUTODELFILEAM, CH_DEL);
    keyed(TRANSITLINEFILE, false, CH_LINE);
    // The outputs are claimed only for a valid period.
    if (period != 0) {
        keyed(AUTOAM + period - 1, true, CH_AUTO);
        keyed(AUTODATAM + period - 1, true, CH_AUTODAT);
        keyed(ACONLISTAM + period - 1, true, CH_ACON);
    }
    // Written, then read back as the line file's groups.
    uses.push_back({"dummy.lin", true, "scratch file", "", CH_DUMMY, "", true});
    rec::claim_files(uses, &refuse_file);
}

// ---- opening ---------------------------------------------------------------------------

// Each file is opened under its file key: a blank name that the blank-name
// rule replaces is then reported with the key that gave none (rec::open).

void open_report(Run& r) {
    // Opened before every other file of the run, so that later refusals and faults reach it too;
    // refuse_file checks is_open.
    const rec::Origin key(CH_RPT, file_keys()[VEXLORNRPT]);
    rec::open(CH_RPT, std::string_view(r.fname[VEXLORNRPT].data(), NAMELEN), rec::Way::OpenOrCreate,
              rec::Form::Text, rec::Ask::Nothing, rec::Start::Empty);
}

void take_period(Run& r) {
    // Kept for the report head, which shows these two characters.
    r.period_arg = period_chars(rec::arg(1));
    r.period = period_of(r.period_arg);
    if (r.period == 0) {
        rec::write(rec::CONSOLE, T_BADARG);
        // With the report open, a bad argument ends the run there too; abnormal_end writes its
        // stop line to the report.
        abnormal_end();
    }
}

namespace {
// Uses r.period, so it is valid only after take_period.
std::string_view period_name(const Run& r, int am_slot) {
    return std::string_view(r.fname[r.period_slot(am_slot)].data(), NAMELEN);
}
}  // namespace

void open_skim(Run& r) {
    {
        const rec::Origin key(CH_SKIM, file_keys()[r.period_slot(RHSKIMS)]);
        // Opened in blocked form; the origin ends before the header is read.
        rec::open(CH_SKIM, period_name(r, RHSKIMS), rec::Way::Existing, rec::Form::Blocked);
    }
    // Sets zone_count and table_mask, which INTAB and UNTAB use later.
    read_skim_header(r);
}

void open_inputs(Run& r) {
    const rec::Origin nodes(CH_NODES, file_keys()[NODESFILE]);
    const rec::Origin stations(CH_STAT, file_keys()[STATDATAFILE]);
    rec::open(CH_NODES, std::string_view(r.fname[NODESFILE].data(), NAMELEN), rec::Way::Existing);
    rec::open(CH_STAT, std::string_view(r.fname[STATDATAFILE].data(), NAMELEN), rec::Way::Existing);
}

void open_optional(Run& r) {
    const rec::Origin ovr(CH_OVR, file_keys()[r.period_slot(XTRAAUTOFILEAM)]);
    const rec::Origin del(CH_DEL, file_keys()[r.period_slot(AUTODELFILEAM)]);
    std::string name(period_name(r, XTRAAUTOFILEAM));
    // Both files are optional: one that does not exist is not opened, and its has_ flag is
    // untouched.
    if (rec::exists(name, CH_OVR)) {
        rec::open(CH_OVR, name, rec::Way::Existing);
        r.has_ovr = true;
    }
    name = std::string(period_name(r, AUTODELFILEAM));
    if (rec::exists(name, CH_DEL)) {
        rec::open(CH_DEL, name, rec::Way::Existing);
        r.has_del = true;
    }
}

void open_line_file(Run& r) {
    const rec::Origin key(CH_LINE, file_keys()[TRANSITLINEFILE]);
    rec::open(CH_LINE, std::string_view(r.fname[TRANSITLINEFILE].data(), NAMELEN), rec::Way::Existing);
}

void open_outputs(Run& r) {
    // Opened together: one that cannot be opened leaves the others untouched.
    const rec::Output outputs[] = {
        {CH_AUTO, period_name(r, AUTOAM)},
        {CH_AUTODAT, period_name(r, AUTODATAM)},
        {CH_ACON, period_name(r, ACONLISTAM)},
    };
    {
        const rec::Origin autos(CH_AUTO, file_keys()[r.period_slot(AUTOAM)]);
        const rec::Origin autodat(CH_AUTODAT, file_keys()[r.period_slot(AUTODATAM)]);
        const rec::Origin acon(CH_ACON, file_keys()[r.period_slot(ACONLISTAM)]);
        rec::open_together(outputs);
    }
    // The listing head goes out as soon as CH_ACON is open.
    write_listing_head();
}

// ---- parameters ----------------------------------------------------------------------------

void check_parameters(Run& r) {
    bool missing = false;
    // Every missing parameter is named, on the console and in the report, before the run ends.
    for (int p = 1; p <= NPARMS; ++p) {
        if (r.given[p]) continue;
        missing = true;
        // The key is written through A14, so only its first 14 columns appear.
        both(T_MISSING, {parm_keys()[p]});
    }
    if (missing) abnormal_end();
}

// Values the tables cannot hold, and the divisors of the run, are refused
// before anything is computed from them.
void check_values(Run& r) {
    // Keys without their padding blanks, for the messages.
    auto key = [](int p) { return rec::trim_right(parm_keys()[p]); };
    auto range = [&](int p, std::int32_t v, std::int32_t lo, std::int32_t hi) {
        check_range(std::string("PARAMETER ") + std::string(key(p)), v, lo, hi, "TRANSIT.MAS", r.given_line[p]);
    };
    auto zero = [&](int p, float v) {
        if (v != 0.0f) return;
        both(T_ZERO, {key(p), std::int32_t(r.given_line[p])});
        abnormal_end();
    };
    // ZONESI may be 0 and MAXMODE 0, but CBDZONE must be at least 1. Each failed check ends the
    // run, naming the value's master-file line.
    range(P_ZONESI, r.ZONESI, 0, MAXZONE);
    range(P_CBDZONE, r.CBDZONE, 1, MAXZONE);
    // Zero divisors are refused: UNITS, both VOTIN values, and the occupancy of the run's period,
    // which is AUTOCCPNR for period 1 and AUTOCCKNR otherwise.
    zero(P_UNITS, r.UNITS);
    range(P_MAXMODE, r.MAXMODE, 0, MAXMODES);
    zero(P_VOTAM, r.VOTIN[1]);
    zero(P_VOTMD, r.VOTIN[2]);
    zero(r.period == 1 ? P_AUTOCCPNR : P_AUTOCCKNR, r.autocc());
}

// ---- the head of the run report ------------------------------------------------------------------

void write_report_head(Run& r) {
    // A form feed for T_HEAD1's A1 field.
    const std::string ff(1, '\f');
    rec::write(CH_RPT, T_HEAD1,
               {ff, rec::Text(r.rundate), rec::Text(r.runtime), rec::Text(r.DESCRIPTION)});
    rec::write(CH_RPT, T_HEAD2, {rec::Text(r.period_arg)});
    rec::write(CH_RPT, T_HEAD3, {std::int32_t(NFILES)});
    std::vector<rec::Out> files;
    // Number, key and name of each slot in order, three values to each T_FILES record.
    for (int s = 1; s <= NFILES; ++s) {
        files.emplace_back(std::int32_t(s));
        files.emplace_back(file_keys()[s]);
        files.emplace_back(rec::Text(r.fname[s]));
    }
    rec::write(CH_RPT, T_FILES, files);
    rec::write(CH_RPT, T_HEAD5);

    const auto& k = parm_keys();
    auto pi = [&](int p, std::int32_t v) { rec::write(CH_RPT, T_P_I, {std::int32_t(p), k[p], v}); };
    auto pf = [&](int p, float v) { rec::write(CH_RPT, T_P_F, {std::int32_t(p), k[p], v}); };
    // Modes 21 to MAXMODE: the lists show only these.
    std::array<std::int32_t, MAXMODES + 1> modes{};
    for (int m = 0; m <= MAXMODES; ++m) modes[m] = m;
    // Modes 21 up to MAXMODE, capped at MAXMODES: a MAXMODE of 25 gives five, 21 to 25, and 20 or
    // less gives none.
    const std::size_t nm = std::size_t(std::clamp(r.MAXMODE - 20, 0, MAXMODES - 20));
    auto from21 = [&](const Table<std::int32_t, MAXMODES>& t) {
        return std::span<const std::int32_t>(t.data() + 21, nm);
    };

    pi(P_ZONESA, r.ZONESA);
    pi(P_ZONESI, r.ZONESI);
    pi(P_CBDZONE, r.CBDZONE);
    rec::write(CH_RPT, T_P_A, {std::int32_t(P_DESCRIPTION), k[P_DESCRIPTION], rec::Text(r.DESCRIPTION)});
    pf(P_TERM, r.TERM);
    pi(P_NOPT, r.NOPT);
    pf(P_BACKD, r.BACKD);
    pf(P_BACKPC, r.BACKPC);
    rec::write(CH_RPT, T_P_UNITS, {std::int32_t(P_UNITS), k[P_UNITS], r.UNITS});
    pi(P_MAXMODE, r.MAXMODE);
    rec::write(CH_RPT, T_MODENUMS, {"Mode Numbers", std::span<const std::int32_t>(modes.data() + 21, nm)});
    rec::write(CH_RPT, T_P_MODES, {std::int32_t(P_PREMIUMFLAG), k[P_PREMIUMFLAG], from21(r.PREMIUMFLAG)});
    rec::write(CH_RPT, T_P_MODES, {std::int32_t(P_MODEPRIORITY), k[P_MODEPRIORITY], from21(r.MODEPRIORITY)});
    pf(P_VOTAM, r.VOT[1]);
    pf(P_VOTMD, r.VOT[2]);
    pf(P_OVTRATIOAM, r.OVTRATIO[1]);
    pf(P_OVTRATIOMD, r.OVTRATIO[2]);
    pf(P_AATRATIOAM, r.AATRATIO[1]);
    pf(P_AATRATIOMD, r.AATRATIO[2]);
    pf(P_AUTOCCPNR, r.AUTOCC[1]);
    pf(P_AUTOCCKNR, r.AUTOCC[2]);
    pf(P_AOC, r.AOC);
    pf(P_INFLTRANSITFARE, r.INFLTRANSITFARE);
    pf(P_INFLAOC, r.INFLAOC);
    pf(P_INFLPARKINGCOST, r.INFLPARKINGCOST);
}

// ---- ends ----------------------------------------------------------------------------------------------

void both(const rec::Template& t, rec::Outs values) {
    rec::write(rec::CONSOLE, t, values);
    rec::write(CH_RPT, t, values);
}

void abnormal_end() {
    // Writes the stop line in the report, then stops with code 1 and the same text.
    rec::write_list(CH_RPT, {"Abnormal VEXLORN STOP"});
    rec::stop_text("Abnormal VEXLORN STOP", 1);
}

void refuse_file(std::string_view message) {
    // Before the report is open, the refusal goes to the console only.
    if (rec::is_open(CH_RPT)) {
        both(T_REFUSED, {message});
        abnormal_end();
    }
    rec::write(rec::CONSOLE, T_REFUSED, {message});
    rec::stop_text("Abnormal VEXLORN STOP", 1);
}

namespace {
// The input fault naming the place in the file: "LINE" or "RECORD" and its number.
[[noreturn]] void fault_at(std::string_view what, std::int64_t value, std::string_view range,
                           std::string_view file, std::string_view unit, std::int64_t number) {
    // Value and number are saturated to 32 bits for the I11 and I8 fields, so a value of
    // 3000000000 is shown as 2147483647.
    both(T_FAULT_AT, {what, saturate(value), range, file, unit, saturate(number)});
    abnormal_end();
}
}  // namespace

void input_fault(std::string_view what, std::int64_t value, std::string_view range, std::string_view file,
                 std::int64_t line) {
    // Never returns, because fault_at ends the run.
    fault_at(what, value, range, file, "LINE", line);
}

void record_fault(std::string_view what, std::int64_t value, std::string_view range, std::string_view file,
                  std::int64_t record) {
    fault_at(what, value, range, file, "RECORD", record);
}

// bounds(1, 9999) gives "1 TO 9999".
std::string bounds(std::int64_t lo, std::int64_t hi) {
    return std::to_string(lo) + " TO " + std::to_string(hi);
}

void check_range(std::string_view what, std::int64_t value, std::int64_t lo, std::int64_t hi,
                 std::string_view file, std::int64_t line) {
    // Both limits belong to the range: with lo 1 and hi 10, 0 and 11 end the run, while 1 and 10
    // pass.
    if (value < lo || value > hi) input_fault(what, value, bounds(lo, hi), file, line);
}

std::string file_label(const Run& r, int slot, int channel) {
    std::string n = r.name_of(slot);
    // Without a name from TRANSIT.MAS, the file is labelled by the last component of rec::path_of
    // for the channel.
    if (!n.empty()) return n;
    return std::filesystem::path(rec::path_of(channel)).filename().string();
}

}  // namespace vexlorn

namespace vexlorn {

bool next_record(int channel, std::string_view& line) {
    while (rec::read_line(channel, rec::Ask::EndOnly, line) == 0) {
        // Empty and all-blank lines are passed over. The result is false only once read_line stops
        // returning 0.
        if (line.find_first_not_of(' ') != std::string_view::npos) return true;
    }
    return false;
}

void fields(int channel, std::string_view line, const rec::Template& t, rec::Ins vars,
            std::span<const std::string_view> names) {
    // Held for this one parse.
    const rec::Origin at(channel, names);
    rec::read_internal(line, t, rec::Ask::Nothing, vars);
}

}  // namespace vexlorn
