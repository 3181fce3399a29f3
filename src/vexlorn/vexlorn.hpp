// VEXLORN: builds the drive-access connectors between zones and transit
// stations for one period, AM or MD.
//
// Every table of the run lives in one `Run`, made once by the main sequence
// and handed to each step.  Tables are indexed from 1, as the files number
// zones, nodes, stations and sets; entry 0 is not used.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record/channel.hpp"
#include "record/group.hpp"
#include "record/template.hpp"
#include "record/values.hpp"

namespace vexlorn {

// ---- table sizes ----------------------------------------------------------------
constexpr int MAXZONE = 9001;      // zones, skim columns
constexpr int MAXNODE = 120001;    // nodes
constexpr int MAXSTA = 1000;       // stations
constexpr int MAXSET = 1000;       // station sets
constexpr int MAXLINES = 1000;     // lines with service in the period
constexpr int MAXREM = 500;        // removals
constexpr int MAXOVR = 10;         // added connectors per zone
constexpr int MAXMODES = 70;       // modes of the per-mode lists
constexpr int LINENODES = 600;     // nodes of one transit line
constexpr int ROWWORDS = 1200;     // words of one skim data record
constexpr int NFILES = 16;         // file keys known
constexpr int NSLOTS = 20;         // slots of the file-key table
constexpr int NPARMS = 24;         // parameter keys
constexpr int KEYLEN = 29;
constexpr int NAMELEN = 120;

// ---- channels -------------------------------------------------------------------
constexpr int CH_MAS = 2;
constexpr int CH_RPT = 10;
constexpr int CH_SKIM = 11;
constexpr int CH_NODES = 13;
constexpr int CH_STAT = 14;
constexpr int CH_OVR = 15;
constexpr int CH_DEL = 16;
constexpr int CH_LINE = 17;
constexpr int CH_DUMMY = 18;
constexpr int CH_AUTO = 21;
constexpr int CH_AUTODAT = 22;
constexpr int CH_ACON = 23;
constexpr int CH_CTL = 99;

// File-key slots (1-based, as listed in the report).
enum Slot : int {
    RHSKIMS = 1, FHSKIMS, NODESFILE, STATDATAFILE, XTRAAUTOFILEAM, XTRAAUTOFILEMD,
    AUTODELFILEAM, AUTODELFILEMD, AUTOAM, AUTOMD, VEXLORNRPT, TRANSITLINEFILE,
    AUTODATAM, AUTODATMD, ACONLISTAM, ACONLISTMD
};

// Parameter numbers (1-based, as listed in the report).
enum Parm : int {
    P_ZONESA = 1, P_ZONESI, P_CBDZONE, P_DESCRIPTION, P_TERM, P_NOPT, P_BACKD, P_BACKPC,
    P_UNITS, P_MAXMODE, P_PREMIUMFLAG, P_MODEPRIORITY, P_VOTAM, P_VOTMD, P_OVTRATIOAM,
    P_OVTRATIOMD, P_AATRATIOAM, P_AATRATIOMD, P_AUTOCCPNR, P_AUTOCCKNR, P_AOC,
    P_INFLTRANSITFARE, P_INFLAOC, P_INFLPARKINGCOST
};

// The key texts, blank-padded to 29 characters (slots 17 to 20 are blank).
const std::array<std::string, NSLOTS + 1>& file_keys();
const std::array<std::string, NPARMS + 1>& parm_keys();

// One candidate of a station set for the zone being visited (hundredths).
struct Cand {
    std::int32_t NODE, DIST, IDAT, ODAT, WODAT, TDAT, AOCOST, WPARK, WACT, WTERM, GCOST, RNG;
};

template <typename T, int N> using Table = std::array<T, N + 1>;

struct Run {
    Run();

    // ---- master key file --------------------------------------------------
    Table<std::array<char, NAMELEN>, NSLOTS> fname{};   // file names by slot
    Table<int, NSLOTS> fname_line{};                    // line of TRANSIT.MAS it came from
    Table<bool, NPARMS> given{};                        // parameter read
    Table<int, NPARMS> given_line{};                    // line of TRANSIT.MAS it came from

    std::int32_t ZONESA = 0, ZONESI = 0, CBDZONE = 0, NOPT = 0, MAXMODE = 0;
    std::array<char, NAMELEN> DESCRIPTION{};
    float TERM = 0, BACKD = 0, BACKPC = 0, UNITS = 0, UNITSR = 0;  // UNITSR = 1 / UNITS
    Table<std::int32_t, MAXMODES> PREMIUMFLAG{}, MODEPRIORITY{};
    std::array<float, 3> VOT{}, OVTRATIO{}, AATRATIO{}, AUTOCC{};  // by period 1, 2
    std::array<float, 3> VOTIN{};      // VOTAM and VOTMD as read
    float AOC = 0, INFLTRANSITFARE = 0, INFLAOC = 0, INFLPARKINGCOST = 0;

    // ---- run start ------------------------------------------------------------
    int period = 0;                       // 1 AM, 2 MD
    std::array<char, 2> period_arg{};     // upper-cased
    std::array<char, 8> rundate{}, runtime{};
    bool has_ovr = false, has_del = false;  // optional files opened
    std::array<char, 3> alt_ext{};          // GETALT's extension, kept between calls

    // ---- skim matrix file -----------------------------------------------------
    std::int32_t zone_count = 0;
    std::int16_t table_mask = 0;
    Table<std::int32_t, 15> tables{};     // table-present flags
    std::array<std::int16_t, ROWWORDS> words{};   // one data record
    Table<std::int32_t, MAXZONE> distrow{}, timerow{};

    // ---- nodes and routes -------------------------------------------------------
    Table<float, MAXNODE> XCOORD{}, YCOORD{};
    Table<std::int32_t, MAXNODE> NODELINE{};
    Table<bool, MAXNODE> listed{};        // the node file lists the node
    std::int32_t highest_node = 0;
    // The line of the transit line file that each record of dummy.lin came
    // from, so that a group that does not read names the line file.
    std::vector<std::int64_t> dummy_from;

    // ---- stations and sets --------------------------------------------------------
    int NSTA = 0, NSETS = 0;
    Table<std::int32_t, MAXSTA> NODE{}, SZONE{}, GATE{}, USE{}, RTE{}, PREM{}, SETOF{};
    Table<float, MAXSTA> MAXD{};
    Table<std::array<float, 3>, MAXSTA> PARKCOST{}, ACCESSTIME{};   // by period 1, 2
    Table<std::int32_t, MAXSET> SETRTE{}, NINSET{}, SETPREM{};

    // ---- deleted zones, over-rides, removals -------------------------------------------
    Table<std::int32_t, MAXZONE> DEL{}, NOVR{};
    Table<std::array<std::int32_t, MAXOVR + 1>, MAXZONE> OVRNODE{};
    Table<std::array<float, MAXOVR + 1>, MAXZONE> OVRCOST{};
    int NREM = 0;
    Table<std::int32_t, MAXREM> REMZ{}, REMN{};

    // ---- zone loop -------------------------------------------------------------------
    Table<std::int32_t, MAXZONE> status{};   // zone status
    Table<Cand, MAXSTA> cand{};              // candidate record of each used station
    // The candidate lists: the used stations of set J, in station order, are
    // members[setbeg[J] .. setbeg[J+1]-1].
    std::array<std::int32_t, MAXSET + 2> setbeg{};
    std::array<std::int32_t, MAXSTA> members{};
    // Per-station values that do not change from zone to zone.
    Table<std::int32_t, MAXSTA> range{}, RNGH{}, WPARKH{}, WACTH{};
    // Removals by zone: first removal of a zone, next removal of the same zone.
    Table<std::int32_t, MAXZONE> remfirst{};
    Table<std::int32_t, MAXREM> remnext{};
    // The last station of each node, for the over-ride lookup (0 = none).
    Table<std::int32_t, MAXNODE> laststa{};
    std::array<std::int32_t, MAXZONE> list{};   // zones of one outcome list

    // The run period's weights.
    float vot() const { return VOT[period]; }
    float ovtratio() const { return OVTRATIO[period]; }
    float aatratio() const { return AATRATIO[period]; }
    float autocc() const { return AUTOCC[period]; }
    // The run period's slot of an AM/MD pair of file keys, given the AM slot.
    int period_slot(int am_slot) const { return am_slot + period - 1; }
    // Name of a file slot without its blanks.
    std::string name_of(int slot) const;
};

// ---- the run ------------------------------------------------------------------------
int main_sequence();

// Run start (master key file, opening, parameters, report head).
void read_master_file(Run& r);
void DATTIM(rec::Text date, rec::Text time);
void GETALT(Run& r, rec::Text name, std::int16_t flag);
// Every file of the run checked, and its outputs held to its end.
void claim_files(Run& r);
void open_report(Run& r);
void take_period(Run& r);
void open_skim(Run& r);
void open_inputs(Run& r);
void open_optional(Run& r);
void open_line_file(Run& r);
void open_outputs(Run& r);
void check_parameters(Run& r);
void check_values(Run& r);
void write_report_head(Run& r);

// A line first on the console, then in the run report.
void both(const rec::Template& t, rec::Outs values = {});
// The abnormal end: the report line and the stop text, exit status 1.
[[noreturn]] void abnormal_end();
// The abnormal end for a file the run must not write: the message on the
// console, and in the run report where it is open.
[[noreturn]] void refuse_file(std::string_view message);
// Input outside the tables: one message naming the value, the file and the
// line, on the console and in the report, then the abnormal end.
[[noreturn]] void input_fault(std::string_view what, std::int64_t value, std::string_view range,
                              std::string_view file, std::int64_t line);
// The same for a value of a binary file: the message names the record.
[[noreturn]] void record_fault(std::string_view what, std::int64_t value, std::string_view range,
                               std::string_view file, std::int64_t record);
// The range of such a message: "LO TO HI".
std::string bounds(std::int64_t lo, std::int64_t hi);
// The input fault for a value outside lo to hi; nothing for a value within.
void check_range(std::string_view what, std::int64_t value, std::int64_t lo, std::int64_t hi,
                 std::string_view file, std::int64_t line);
// The name of an input for messages: its name in TRANSIT.MAS, or the file
// the channel was opened on.
std::string file_label(const Run& r, int slot, int channel);

// Text inputs read by columns.  The next line that holds a record (an
// entirely blank line holds none); false at the end of the file.
bool next_record(int channel, std::string_view& line);
// The number of the line read last on a channel, for messages.
inline int line_no(int channel) { return static_cast<int>(rec::lines_read(channel)); }
// Converts a record's fields; a field that does not convert ends the run as
// an unhandled failure naming the channel, the line, the field's columns and
// its name (`names`: of the variables, in order).
void fields(int channel, std::string_view line, const rec::Template& t, rec::Ins vars,
            std::span<const std::string_view> names);

// Skim matrix file.
std::string skim_label(const Run& r);   // its name, for messages
void read_skim_header(Run& r);
void UNTAB(std::int16_t mask, std::span<std::int32_t, 16> flags);
void INTAB(Run& r, int channel, std::span<std::int32_t> row, std::int16_t zone, std::int16_t table);
int time_table(const Run& r);

// Nodes, line file and route codes.
extern const rec::Template T_NODE;   // a record of the node file: number, x, y
void read_nodes(Run& r);
// Variables of the keyword group LINE of the line file.
struct LineGroup {
    std::int32_t MODE = 0, ONEWAY = 0, XYSPEED = 0, OPERATOR = 0, CIRCULAR = 0;
    std::array<char, 20> NAME{}, USERA1{}, USERA2{}, USERA3{}, USERA4{};
    std::array<char, 50> LONGNAME{};
    std::array<float, 3> HEADWAY{};
    float TIMEFAC = 0;
    std::array<std::int32_t, LINENODES> NODES{};
    // The line of the line file each value of MODE and NODES stands on.
    std::array<std::int64_t, 1> mode_line{};
    std::array<std::int64_t, LINENODES> node_line{};
};
// The keyword group LINE over the variables of `g`.
rec::GroupDef line_group(LineGroup& g);
// One line of the line file as it goes to "dummy.lin"; false when the line
// is dropped.  `starts_group` tells whether it holds LINE.
bool rewrite_line(std::string_view in, std::string& out, bool& starts_group);
void rewrite_line_file(Run& r);
void code_routes(Run& r);

// Stations, sets, deleted zones, over-rides.
void read_stations(Run& r);
void list_stations(Run& r);
void build_sets(Run& r);
void read_deleted(Run& r);
void read_overrides(Run& r);

// Zone loop.
float DISTANCE(const Run& r, std::int32_t a, std::int32_t b);
void CONN2(const Run& r, std::int32_t nopt, std::int32_t j, std::int32_t n, std::int32_t& i1,
           std::int32_t& i2);
void BACKTR(const Run& r, std::int32_t a, std::int32_t b, std::int32_t c, float backd, float backpc,
            std::int32_t& flag);
void drive_time(Run& r, int s, std::int32_t tt, Cand& c);
void generalised_cost(const Run& r, int s, Cand& c);
void zone_loop(Run& r);

// Outputs.
void write_listing_head();
void write_connector(const Run& r, std::int32_t zone, const Cand& c);
void write_override(std::int32_t zone, std::int32_t node, float dist, float cost);
void write_not_found(std::int32_t node);
void write_lists(Run& r);
[[noreturn]] void normal_end();

// INT: the integer part, toward zero; a value beyond the 32-bit
// range is held at its nearest end (a NaN at the largest integer).
std::int32_t INT(double v);
// A 64-bit integer held within the 32-bit range at its nearest end.
std::int32_t saturate(std::int64_t v);

}  // namespace vexlorn
