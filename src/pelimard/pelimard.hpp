// PELIMARD: transit assignment route report.
//
// Reads the loaded-link tables of peak and off-peak transit assignments
// (dBase III files, one record per link of a route) and writes a summary
// report with mode and operator summaries and a route-level report.
//
// Every table of the run lives in one struct, `Run`, that the main sequence
// allocates once and hands to each routine.  Tables are 0-based in memory:
// link file K is DBFTABLE[K-1], route R is ROUTETAB[R-1], link slot S is
// LINKS[S-1], mode M is MODESUM[M-1], operator O is OPERSUM[O-1]; a period
// code P (1 peak, 2 off-peak, 3 daily) indexes its arrays at P-1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "record/values.hpp"

namespace pelimard {

// ---- limits ----------------------------------------------------------------
constexpr int MAXFILES = 50;    // link files named by P and O lines
constexpr int MAXFIELDS = 100;  // field descriptors of a link file
constexpr int MAXRECLEN = 300;  // bytes of a link record, deletion flag included
constexpr int LINKFIELDS = 22;  // fields taken into LINKREC, by position
constexpr int MAXROUTES = 500;  // routes of one link file
constexpr int MAXLINKS = 500;   // link slots of a route (LINKSEQ 1 to 500)
constexpr int MAXMODE = 200;
constexpr int MAXOPER = 50;

// ---- channels ------------------------------------------------------------------
constexpr int IUNIT = 11;     // the control file, then each link file
constexpr int SUMRPT = 21;    // summary report
constexpr int ROUTERPT = 22;  // route-level report
constexpr int RUNLOG = 99;    // PELIMARD.out

// Period indexes of the per-period arrays.
constexpr int PEAK = 0, OFFPEAK = 1, DAILY = 2;

// Program error codes of PELIMARD's own stops (the reporter's name row: the
// message text takes the place of the file name).
constexpr std::int32_t LIMIT_ERROR = 100008;  // a table limit passed
constexpr std::int32_t FIELD_ERROR = 100009;  // a fractional integer field
constexpr std::int32_t HEADER_ERROR = 100010; // a header length or record length too short for what it describes
constexpr std::int32_t FILE_ERROR = 100011;   // a file the run must not write

constexpr std::size_t FILENAME_LEN = 200;
constexpr std::size_t FLDNAME_LEN = 11;
constexpr std::size_t NAME_LEN = 16;
constexpr std::size_t LONGNAME_LEN = 40;
constexpr std::size_t STAMP_LEN = 35;
constexpr std::size_t CTLLINE_LEN = 300;

// One link file: its name and period from the control file, its header and
// its field descriptors.
struct DbfEntry {
    char FILENAME[FILENAME_LEN];
    std::int8_t VERSION;
    std::int16_t YY, MM, DD;   // unsigned bytes of the header
    std::int16_t YEAR;         // 1900 + YY
    std::int32_t HDRLEN;       // unsigned 16-bit in the header
    std::int32_t RECLEN;       // unsigned 16-bit in the header
    std::int32_t NREC;
    std::int32_t NFIELDS;      // descriptors before the 0x0D terminator
    std::int8_t FILEPERIOD;    // 1 peak (P line), 2 off-peak (O line)
    char FLDNAME[MAXFIELDS][FLDNAME_LEN];
    char FLDTYPE[MAXFIELDS];
    std::int16_t FLDLEN[MAXFIELDS];  // unsigned bytes: 0 to 255
    std::int16_t FLDDEC[MAXFIELDS];
};

// The link record, overwritten by every record read.
struct LinkRecord {
    std::int32_t A, B, MODE, OPERATOR, LINKSEQ, STOPA, STOPB;
    char NAME[NAME_LEN];
    char LONGNAME[LONGNAME_LEN];
    float DIST, TIME, HEADWAY, VOL, ONA, OFFA, ONB, OFFB;
    float REV_VOL, REV_ONA, REV_OFFA, REV_ONB, REV_OFFB;
};

// One link slot of a route; per-period arrays hold peak, off-peak, daily.
struct LINKDATA {
    std::int32_t A, B;
    float TIME[3];
    float DIST;
    float VOL[3];
    float STOPA, STOPB;
    float ONA[3], OFFA[3], ONB[3], OFFB[3];
    float REV_VOL[3], REV_ONA[3], REV_OFFA[3], REV_ONB[3], REV_OFFB[3];
    float PAXMI[3], PAXHR[3];
};

struct RouteEntry {
    char NAME[NAME_LEN];
    char LONGNAME[LONGNAME_LEN];
    std::int32_t MODE, OPERATOR;
    std::int32_t NLINKS;   // highest LINKSEQ filed
    float HEADWAY[2];
    float DIST;
    float TIME[2];
    float PAX[3], MAXLD[3], PAXMI[3], PAXHR[3];
    float AVGLEN[3], AVGTIME[3];
    LINKDATA LINKS[MAXLINKS];
};

// Working totals of the route being finished.
struct RouteAcc {
    float DIST;
    float TIME[2], PAX[2], MAXLD[2];
};

// Totals by mode or operator.
struct SUMREC {
    float DIST;
    float TIME[2];
    float PAX[3], PAXMI[3], PAXHR[3];
};

// Every table of one run.  Zero when allocated (value-initialised).
struct Run {
    char STAMP[STAMP_LEN];
    char ALTEXT[3] = {'a', 'y', 'y'};   // without an A line the names keep "ayy"
    std::int32_t NFILES;
    std::int32_t NROUTES;      // routes of the current link file; afterwards the report count
    std::int32_t MOSTROUTES;   // the largest route count of all link files
    std::int32_t CURK;         // place of the current link file, 1 to NFILES
    std::int32_t CURREC;       // number of the current record in its file
    std::int32_t LASTROUTE;    // route the previous record was filed into
    DbfEntry DBFTABLE[MAXFILES];
    std::int64_t CTLLINE[MAXFILES];  // the line of PELIMARD.Ctl that names each link file
    LinkRecord LINKREC;
    char RECTEXT[MAXRECLEN];
    std::int32_t MANDCOUNT;
    RouteEntry ROUTETAB[MAXROUTES];
    RouteAcc ROUTEACC;
    SUMREC MODESUM[MAXMODE];
    SUMREC OPERSUM[MAXOPER];
    SUMREC ALLMODES, ALLOPS;

    DbfEntry& file() { return DBFTABLE[CURK - 1]; }
    RouteEntry& route(std::int32_t r) { return ROUTETAB[r - 1]; }
};

// A sum kept in 32 bits: evaluated in double, rounded once.
inline float plus(float a, double b) { return float(double(a) + b); }

// ---- main sequence (main.cpp calls it inside rec::run) -----------------------
int main_sequence();

// Steps of the main sequence, each on the run's tables.
void claim_fixed_files();
void read_control_file(Run& t);
void claim_files(Run& t);
void link_file_loop(Run& t);
void match_route(Run& t);
void finish_routes(Run& t);
void write_reports(Run& t);

// ---- link files ------------------------------------------------------------------
void READDBFHEADER(Run& t, int iunit, int iout);
// Fills LINKREC from the next record; false for a record marked deleted
// ("*"), which is passed over.
bool READDBFRECORD(Run& t, int iunit, int iout);
// Field conversions by kind: integers and decimals read over the field's
// whole width; an integer written with a point must be whole (field n of the
// current record, for the message).
std::int32_t integer_field(Run& t, std::string_view field, int n);
float decimal_field(std::string_view field);

// ---- route table ----------------------------------------------------------------
void ADDROUTE(Run& t);
void ADDLINK(Run& t, std::int32_t r);
void CALCDAILY(Run& t, std::int32_t r, std::int32_t i);

// ---- reports ----------------------------------------------------------------------
void SUMMARYCOLUMNS(int channel);
void summary_head(Run& t);
void summary_line(Run& t, std::int32_t r);
void mode_summary(Run& t);
void operator_summary(Run& t);
void route_head(Run& t);
void route_block(Run& t, std::int32_t r);

// ---- stops --------------------------------------------------------------------------
// Writes " Error! " and the message in the run log (when asked), then ends the
// run through DERR with the message in the place of the file name.
[[noreturn]] void stop_with(std::int32_t code, const std::string& message, bool to_log = true);
// The name of a link file as echoed: without trailing blanks, leading blanks
// moved behind it.
std::string adjusted(std::string_view name);
// The current link file's name, adjusted, for messages.
std::string file_name(Run& t);

}  // namespace pelimard
