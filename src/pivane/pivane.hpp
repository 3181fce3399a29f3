// PIVANE: rebuilds the walk connectors and the zone percent-walk table, for
// the AM and then the MD period, in one run without dialogue.
//
// All run-wide tables live in one `Run`, created once by the main sequence
// and handed to every routine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record/record.hpp"

namespace pivane {

constexpr int MAXZONE = 5000;             // zones of the tables
constexpr int MAXLEG = 100;               // filed connectors of one zone
constexpr int MAXXN = 50;                 // path nodes of one connector record
constexpr int MAXREC = 50000;             // output records of one period
constexpr std::size_t KEY_LEN = 29;
constexpr std::size_t VALUE_LEN = 200;
constexpr std::size_t LINE_LEN = 5000;    // connector line and work texts
constexpr std::size_t REC_LEN = 75;       // output connector record
// Room for a connector record whose numbers are written in full, however
// wide: two nodes and a mode of at most 11 columns each, a cost and a length
// of at most 43 (the largest real with its sign and two decimals).
constexpr std::size_t REC_ROOM = 7 + 11 + 1 + 11 + 6 + 11 + 6 + 43 + 6 + 43 + 8 + 1;
constexpr std::size_t STAMP_LEN = 35;
constexpr std::size_t NKEYS = 11;

// Slots of the master key table.
enum Slot : int {
    FLEGINAM = 1, FLEGINMD, FLEGOUTAM, FLEGOUTMD, FPCWALKIN, FPCWALKOUT,
    WALKSPD_SLOT, AVGWALK_SLOT, ZONESA_SLOT, MINPCW_SLOT, DESCRIPTION_SLOT
};

// Channels besides OPENFILE's (11) and the run log (99).
constexpr int SCRATCH = 12;
constexpr int OUTFILE = 13;

// Program error codes handed to DERR (codes above 100007 print their text).
constexpr std::int32_t ERR_ARGS = 100001;
constexpr std::int32_t ERR_LINE = 100008;     // a connector line that cannot be rewritten
constexpr std::int32_t ERR_LIMIT = 100009;    // input beyond a table
constexpr std::int32_t ERR_PARAM = 100010;    // an unusable run parameter
constexpr std::int32_t ERR_FILES = 100011;    // a file the run must not write
constexpr std::int32_t ERR_SCRATCH = 100012;  // no scratch file can be made

// One output connector record, blank-padded.
using Record = std::array<char, REC_ROOM>;

// One zone's filed connectors (1-based slots n = 1..NumC are index n-1).
struct ZoneRec {
    std::int32_t LegB[MAXLEG];
    std::int32_t Xn1[MAXLEG];
    std::int32_t NumC;
    std::int32_t Cat;
    std::int32_t Mode[MAXLEG];
    float Cost[MAXLEG];
    float Dist[MAXLEG];
    float Delta[2];
    std::int32_t OneWay[MAXLEG];
    std::int64_t Line[MAXLEG];   // line of the leg file each connector was read from, for messages
};

// Variables of the keyword group NT.
struct NtGroup {
    std::int32_t LEG[2];
    std::int32_t MODE;
    float COST;
    float DIST;
    std::int32_t ONEWAY;   // logical
    std::int32_t XN[MAXXN];
};

struct Run {
    // Master key values: value texts of slots 1..11 (index slot-1).
    char value[NKEYS][VALUE_LEN];
    // Line of the master key file from which each slot's value was taken
    // (index slot-1); 0 when the key is absent.
    std::int64_t key_line[NKEYS] = {};
    // A line that starts with the key but holds more than blanks after it in
    // the key's columns, so that its value is not read (index slot-1): the
    // line (0: none), the first column after the key that is not blank, and
    // the character there.
    std::int64_t misplaced_line[NKEYS] = {};
    std::int32_t misplaced_column[NKEYS] = {};
    char misplaced_char[NKEYS] = {};
    float WALKSPD;
    float AVGWALK;
    std::int32_t ZONESA;
    std::int32_t MINPCW = 15;
    char DESCRIPTION[VALUE_LEN];
    float AvgWalkTime;

    // PCW(zone, side, period): side 1 production, 2 attraction; period 1 AM, 2 MD.
    std::int32_t pcw[MAXZONE][2][2];
    ZoneRec ZoneLegs[MAXZONE];
    NtGroup nt;

    // Working texts of the connector reading.
    char line[LINE_LEN];
    char work1[LINE_LEN];
    char work2[LINE_LEN];
    char legname[100];        // the period's leg file, for messages
    std::int32_t nlines;      // lines read from the period's leg file
    // For each record of the period's scratch file, in order, the line of the
    // leg file it was rewritten from.
    std::vector<std::int64_t> scratch_line;

    Record LegText[MAXREC];

    std::int32_t period;      // 1 AM, 2 MD
    std::int32_t zone;        // zone treated by the category pass
    char stamp[STAMP_LEN];

    std::int32_t& PCW(int z, int side, int p) { return pcw[z - 1][side - 1][p - 1]; }
    ZoneRec& zl(int z) { return ZoneLegs[z - 1]; }
    rec::Text val(int slot) { return rec::Text(value[slot - 1], VALUE_LEN); }
};

// ---- run start, keys and percent-walk table ----
extern const rec::Template T_KEYREC;   // a record of the master key file: key, value
extern const rec::Template T_PCW;      // a row of the percent-walk table: zone, four percentages
int main_sequence();
void check_command_line();
void open_run_log();
void write_banner(Run& r);
void claim_fixed_files();
void read_keys(Run& r);
void check_names(Run& r);
void claim_files(Run& r);
void list_parameters(Run& r);
void check_parameters(Run& r);
void read_pcw(Run& r);
void echo_pcw(Run& r);

// ---- connector records ----
// Rewrites one connector line as a group NT.  Returns "" when the group
// stands in the returned work text, "NT" when the line holds no record, or
// the word that the record lacks (the work text is then not used).
struct Rewritten {
    std::string_view missing;
    rec::Text text;
};
Rewritten rewrite_line(std::string_view line, rec::Text work1, rec::Text work2);
// The keyword group NT over the run's group variables.
rec::GroupDef nt_group(NtGroup& g);
void read_legs(Run& r);          // the leg file into the scratch file
void file_connectors(Run& r);    // the scratch file into ZoneLegs

// ---- zone categories ----
void assign_categories(Run& r);
void categorize(Run& r);         // the zone r.zone of period r.period
void COMPDELTA(Run& r, std::int32_t category);

// ---- output ----
void write_connectors(Run& r);
void leg_record(rec::Text dst, std::int32_t a, std::int32_t b, std::int32_t mode,
                float cost, float dist, std::int32_t oneway);
// A record as it is written: REC_LEN columns, or up to its last character
// when a number wider than its field made it longer.
std::string_view record_text(const Record& rec);
void sort_records(Run& r, int count);
void write_pcw(Run& r);
void close_run(Run& r);

// ---- shared helpers of the program ----
// A line first on the console, then in the run log.
void both(const rec::Template& t, rec::Outs values = {});
// A progress text: on the console, then after an empty line in the run log.
void progress(std::string_view text);
// Ends the run through DERR with IOERR = status and CURFILE.
[[noreturn]] void fail(std::int32_t status);
// Ends the run through DERR with a program code and a message of its own.
[[noreturn]] void fail_text(std::int32_t code, std::string_view message);
// A fixed-length text without trailing blanks.
std::string_view trimmed(const char* text, std::size_t len);
// The name an output is opened under: the first CURFILE columns of its
// value, as they stand.
std::string_view output_name(const Run& r, int slot);
// Where a value stands, for messages: " in FILE, line N".
std::string at_line(std::string_view file, std::int64_t line);

}  // namespace pivane
