// QUADRIX: summarises the printed reports of a peak and an off-peak transit
// assignment.  It reads its control groups, scans both print files record by
// record with five section scanners into the run's tables, and writes the
// line summary with its summary by mode, the user-class summary, the
// node-table report and three listing files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "record/channel.hpp"
#include "record/group.hpp"
#include "record/template.hpp"
#include "record/values.hpp"

namespace quadrix {

// ---- table limits --------------------------------------------------------------
constexpr int MAXLINE = 49;    // line rows per period, rows per user class and period
constexpr int MAXUC = 3;       // user classes
constexpr int MAXMODE = 200;   // mode numbers
constexpr int MAXBLOCK = 50;   // line blocks per period
constexpr int MAXNODE = 400;   // node rows per line block and period
constexpr std::size_t RECLEN = 100;   // columns of a print-file record
constexpr std::size_t NAMELEN = 14;
constexpr std::size_t FILELEN = 100;
constexpr std::size_t TITLELEN = 60;

// Periods: 1 peak, 2 off-peak, 3 daily.  Tables keep them at index period-1.
constexpr int PEAK = 1;
constexpr int OFFPEAK = 2;
constexpr int DAILY = 3;

// ---- channels ------------------------------------------------------------------
constexpr int CH_CONTROL = 5;
constexpr int CH_PRINT[2] = {11, 12};   // peak, off-peak print file
// The listing files, filled during the scan.
constexpr int CH_LIST_LINES = 21;       // "dummy1"
constexpr int CH_LIST_XFER = 22;        // "dummy2"
constexpr int CH_LIST_VOLS = 23;        // "dummy3"
constexpr int CH_KESTRA = 31;
constexpr int CH_TRNROUTE = 32;
constexpr int CH_DUMMY4 = 34;

// ---- run settings from the control file ----------------------------------------
struct Settings {
    char CONTROL[FILELEN];       // the control file's name, from the command line
    char FILEI[2][FILELEN];      // peak and off-peak print file
    char KESTRA[FILELEN];        // line summary report
    char TRNROUTE[FILELEN];      // node-table report
    char TRNXFER[FILELEN];       // accepted, not used
    char TITLE[TITLELEN];
    std::int32_t PERIOD = 0;     // accepted, not used
    std::int32_t USERCLASS = 0;  // accepted, not used
    std::int32_t ROUTE = 0;      // accepted, not used
    // The lines of the control file that give the file names.
    std::int64_t FILEI_LINE[2] = {0, 0};
    std::int64_t KESTRA_LINE = 0;
    std::int64_t TRNROUTE_LINE = 0;
    // The file names as the control file gives them, whole.
    std::string FILEI_GIVEN[2];
    std::string KESTRA_GIVEN;
    std::string TRNROUTE_GIVEN;
};

// ---- tables --------------------------------------------------------------------
struct LineRow {
    char Name[NAMELEN];
    std::int32_t Mode = 0;
    std::int32_t Op = 0;
    std::int32_t Stp = 0;
    float Distance = 0.0f;
    float Time = 0.0f;
    float Pass = 0.0f;
    float PassDist = 0.0f;
    float PassHr = 0.0f;
};

struct ModeSums {
    float Pass = 0.0f;
    float PassDist = 0.0f;
    float PassHr = 0.0f;
};

struct UcRow {
    std::int32_t Mode = 0;
    float Pass = 0.0f;
};

struct NodeRow {
    std::int32_t Node = 0;
    float On = 0.0f;
    float Off = 0.0f;
    float Vol = 0.0f;
};

struct LineBlock {
    char Name[NAMELEN];            // the name read last for this block number
    NodeRow row[3][MAXNODE];       // [period-1][node row-1]
};

// ---- scanner state ---------------------------------------------------------------
struct ScanState {
    std::string_view line;         // the current record: its first 100 columns as read
    bool padded = false;           // whether `rec` holds it yet
    char rec[RECLEN];              // the current record, blank-padded, made when needed
    int period = 0;                // of the print file being scanned
    int channel = 0;               // its channel
    std::int64_t recno = 0;        // record number within the print file

    bool lines_open = false;       // line-section copier
    bool table_open = false;       // line-table scanner
    bool uc_open = false;          // user-class scanner
    bool xfer_open = false;        // transfer copier
    bool vols_open = false;        // line-volume scanner
    int table_counter = 0;
    int uc_counter = 0;
    int vols_counter = 0;
    std::int32_t uc_class = 0;     // current user class
    std::int64_t uc_title = 0;     // record of its title, which holds the class

    int line_rows = 0;             // of the current print file
    int uc_rows[MAXUC] = {0, 0, 0};
    int blocks = 0;
    int node_rows = 0;             // of the current block
};

// Everything a run keeps from its start to its end.
struct Run {
    Settings set;
    LineRow LINESTATS[3][MAXLINE];           // [period-1][row-1]
    ModeSums MODESTATS[3][MAXMODE];          // [period-1][mode-1]
    UcRow UCSTATS[3][MAXUC][MAXLINE];        // [period-1][class-1][row-1]
    LineBlock NODEVOLS[MAXBLOCK];            // [block-1]
    ScanState scan;
    Run();   // numbers 0, texts blank
};

// Adds a figure to a sum kept in 32 bits.
inline void add_to(float& sum, float v) { sum = float(double(sum) + double(v)); }

// ---- the run -------------------------------------------------------------------
int main_sequence();

// Control groups FILES and PARMS; a missing group ends the run with a message.
void read_controls(Run& r);
// The control groups over the settings of `s`.
rec::GroupDef files_group(Settings& s);
rec::GroupDef parms_group(Settings& s);
// A file name of the control groups longer than the run keeps ends the run.
void check_names(const Run& r);
// The print files, as existing files.
void open_inputs(Run& r);
// Every file of the run checked, and the outputs held to its end.
void claim_files(Run& r);
// The six outputs, emptied as they are opened, in their fixed order: the
// listing files, then the three reports.
void open_outputs(Run& r);

// ---- the scan ------------------------------------------------------------------
// The fields of a row of a line table and of a node table of a print file.
extern const rec::Template T_LINE_FIELDS;
extern const rec::Template T_NODE_FIELDS;
void scan_print_file(Run& r, int period, int channel);
// Scanner state as at the start of a print file.
void start_print_file(Run& r, int period, int channel);
// Takes one record as the current record and runs the five scanners on it.
void scan_record(Run& r, std::string_view line);

void copy_line_sections(Run& r);
void scan_line_table(Run& r);
void scan_user_classes(Run& r);
void copy_transfers(Run& r);
void scan_line_volumes(Run& r);

// A number text of a print file: left-adjusted in place, commas removed, read
// as a real (a figure without a point is a whole number).  `status` is 0, or
// the failure of the conversion.
float STR2REAL(rec::Text text, int& status);

// ---- the reports ---------------------------------------------------------------
void write_line_summary(Run& r, int channel);
void write_class_summary(Run& r, int channel);
void write_node_tables(Run& r, int channel);

// ---- stops of the program's own --------------------------------------------------
// Writes "QUADRIX: " and the message as one line on the error stream and ends
// the run with exit status 1.
[[noreturn]] void halt(std::string_view message);

}  // namespace quadrix
