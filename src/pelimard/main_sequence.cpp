// PELIMARD's main sequence: command line, run log and banner, control file,
// link-file loop with the route matching, route finish, reports, close.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "common/derr.hpp"
#include "common/routines.hpp"
#include "pelimard/pelimard.hpp"
#include "record/channel.hpp"
#include "record/claims.hpp"
#include "record/io.hpp"

namespace pelimard {

namespace {

constexpr char BANNER[] = "PELIMARD - v0.86 - 5/15/2007            ";  // 40 characters

const rec::Template T_USAGE{"\"Usage: PELIMARD\", /"};
const rec::Template T_BANNER{"/, A, /, A, /"};
const rec::Template T_PARAMS{"/, TR2, \"Parameters from control file:\""};
const rec::Template T_CTLLINE{"A120"};
const rec::Template T_ALTCOLS{"TR5, A2, A1"};
const rec::Template T_ALTEXT{"A1, A2"};
const rec::Template T_ALTECHO{"/, TR2, \"Alt-specific extension:  \", A3, /"};
const rec::Template T_FILENAME{"TR5, A200"};
const rec::Template T_FILEECHO{"TR2, 2I3, TR1, A"};
const rec::Template T_ROUTECOUNT{"TR5, I5, \" unique routes after \", I2, \" of \", I2, \" files\""};
const rec::Template T_CLOSESTAMP{"/, /, A"};
const rec::Template T_NORMALSTOP{"\"Program normal stop.\""};
const rec::Template T_ERROR{"\" Error! \", A"};

common::Library& L() { return common::lib(); }

[[noreturn]] void derr() { common::DERR(L().ioerr, L().CURFILE()); }

void check_command_line() {
    if (rec::arg_count() != 0) {
        L().ioerr = 100001;
        rec::write(rec::CONSOLE, T_USAGE);
        derr();
    }
}

void open_run_log() {
    const int st = rec::open(RUNLOG, "PELIMARD.out", rec::Way::OpenOrCreate, rec::Form::Text,
                             rec::Ask::Full);
    if (st > 0) {
        L().ioerr = st;
        // No file has been named yet: the message names the run log, and why.
        rec::set_text(L().CURFILE(), common::refused_name("PELIMARD.out"));
        derr();
    }
}

// The same lines on the console, then in the run log.
void console_and_log(const rec::Template& tpl, rec::Outs values = {}) {
    rec::write(rec::CONSOLE, tpl, values);
    rec::write(RUNLOG, tpl, values);
}

// " in FILE, record N": where the current record stands, for messages.
std::string at_record(Run& t) {
    return " in " + file_name(t) + ", record " +
           std::to_string(t.CURREC);
}

// Route matching needs the 16-character names compared exactly.
bool same_name(const char* a, const char* b) { return std::memcmp(a, b, NAME_LEN) == 0; }

bool blank_name(const char* a) {
    return std::all_of(a, a + NAME_LEN, [](char c) { return c == ' '; });
}

// Opens a route for the current record, within the table's limits.
void open_route(Run& t) {
    const LinkRecord& k = t.LINKREC;
    if (t.NROUTES >= MAXROUTES) {
        stop_with(LIMIT_ERROR, "More than " + std::to_string(MAXROUTES) + " routes" + at_record(t) +
                                   " (route " + std::string(rec::trim_right({k.NAME, NAME_LEN})) + ")");
    }
    if (k.MODE < 1 || k.MODE > MAXMODE) {
        stop_with(LIMIT_ERROR, "MODE " + std::to_string(k.MODE) + " outside 1 to " +
                                   std::to_string(MAXMODE) + at_record(t));
    }
    if (k.OPERATOR < 1 || k.OPERATOR > MAXOPER) {
        stop_with(LIMIT_ERROR, "OPERATOR " + std::to_string(k.OPERATOR) + " outside 1 to " +
                                   std::to_string(MAXOPER) + at_record(t));
    }
    ADDROUTE(t);
    t.LASTROUTE = t.NROUTES;
}

void file_into(Run& t, std::int32_t r) {
    ADDLINK(t, r);
    t.LASTROUTE = r;
}

// The closing lines: the run log tells of a normal stop only once every other
// output is whole, and the console only once the run log is.
void close_run(Run& t) {
    rec::flush_all();
    common::DATE_TIME(rec::Text(t.STAMP, STAMP_LEN));
    const std::string_view stamp(t.STAMP, STAMP_LEN);
    rec::write(RUNLOG, T_CLOSESTAMP, {stamp});
    rec::write(RUNLOG, T_NORMALSTOP);
    rec::flush_all();
    rec::write(rec::CONSOLE, T_CLOSESTAMP, {stamp});
    rec::write(rec::CONSOLE, T_NORMALSTOP);
}

// The reports' names: "tasum_" and "tasroute_" with the alternative's
// extension, 16 characters.
std::string summary_name(const Run& t) { return "tasum_" + std::string(t.ALTEXT, 3) + ".prn   "; }
std::string route_name(const Run& t) { return "tasroute_" + std::string(t.ALTEXT, 3) + ".prn"; }

void refuse_file(std::string_view message) { stop_with(FILE_ERROR, std::string(message), false); }

// Both reports are opened together: when one cannot be opened, the other
// keeps what an earlier run wrote.
void open_reports(const rec::Output (&reports)[2]) {
    std::size_t failed = 0;
    const int st = rec::open_together(reports, rec::Ask::Full, &failed);
    if (st > 0) {
        L().ioerr = st;
        rec::set_text(L().CURFILE(), reports[failed].name);
        derr();
    }
}

}  // namespace

std::string adjusted(std::string_view name) {
    const std::string_view cut = rec::trim_right(name);
    const std::size_t lead = std::min(cut.find_first_not_of(' '), cut.size());
    return std::string(cut.substr(lead)) + std::string(lead, ' ');
}

std::string file_name(Run& t) { return adjusted(std::string_view(t.file().FILENAME, FILENAME_LEN)); }

void stop_with(std::int32_t code, const std::string& message, bool to_log) {
    if (to_log) rec::write(RUNLOG, T_ERROR, {std::string_view(message)});
    std::string name = message;
    L().ioerr = code;
    common::DERR(L().ioerr, rec::Text(name.data(), name.size()));
}

int main_sequence() {
    check_command_line();
    claim_fixed_files();
    open_run_log();

    const auto run = std::make_unique<Run>();
    Run& t = *run;

    common::DATE_TIME(rec::Text(t.STAMP, STAMP_LEN));
    console_and_log(T_BANNER, {std::string_view(BANNER, 40), std::string_view(t.STAMP, STAMP_LEN)});

    read_control_file(t);
    claim_files(t);
    link_file_loop(t);
    finish_routes(t);
    write_reports(t);
    close_run(t);
    return 0;
}

void read_control_file(Run& t) {
    common::OPENFILE("PELIMARD.Ctl");
    rec::write(RUNLOG, T_PARAMS);
    t.NFILES = 0;
    char line[CTLLINE_LEN];
    for (;;) {
        const int st = rec::read(IUNIT, T_CTLLINE, rec::Ask::Full, {rec::Text(line, CTLLINE_LEN)});
        L().ioerr = st;
        if (st == rec::failure::end_of_file) break;
        if (st > 0) derr();
        common::UPCASE(rec::Text(line, CTLLINE_LEN));
        const std::string_view text(line, CTLLINE_LEN);
        const char c = line[0];
        if (c == ';') continue;
        if (c == 'A') {
            char year[2];
            char letter[1];
            rec::read_internal(text, T_ALTCOLS, rec::Ask::Nothing,
                               {rec::Text(year, 2), rec::Text(letter, 1)});
            rec::write_internal(rec::Text(t.ALTEXT, 3), T_ALTEXT,
                                {std::string_view(letter, 1), std::string_view(year, 2)});
            rec::write(RUNLOG, T_ALTECHO, {std::string_view(t.ALTEXT, 3)});
        } else if (c == 'O' || c == 'P') {
            char name[FILENAME_LEN];
            rec::read_internal(text, T_FILENAME, rec::Ask::Nothing, {rec::Text(name, FILENAME_LEN)});
            // The link file is opened under the left-adjusted name, cut to
            // the width of CURFILE: a longer name would open another file.
            const std::string cut = rec::name_cut(
                rec::trim_right(adjusted(std::string_view(name, FILENAME_LEN))), common::CURFILE_LEN);
            if (!cut.empty()) {
                stop_with(LIMIT_ERROR, std::string("The ") + c + " line in PELIMARD.Ctl, line " +
                                           std::to_string(rec::lines_read(IUNIT)) + ", " + cut + ".");
            }
            if (t.NFILES >= MAXFILES) {
                stop_with(LIMIT_ERROR, "More than " + std::to_string(MAXFILES) +
                                           " link files in PELIMARD.Ctl, line " +
                                           std::to_string(rec::lines_read(IUNIT)) + ": file " +
                                           std::to_string(t.NFILES + 1) + " is " +
                                           adjusted(std::string_view(name, FILENAME_LEN)));
            }
            ++t.NFILES;
            DbfEntry& e = t.DBFTABLE[t.NFILES - 1];
            std::memcpy(e.FILENAME, name, FILENAME_LEN);
            e.FILEPERIOD = std::int8_t(c == 'O' ? 2 : 1);
            t.CTLLINE[t.NFILES - 1] = rec::lines_read(IUNIT);
            rec::write(RUNLOG, T_FILEECHO,
                       {t.NFILES, e.FILEPERIOD, adjusted(std::string_view(e.FILENAME, FILENAME_LEN))});
        }
    }
    rec::close(IUNIT);
}

void link_file_loop(Run& t) {
    t.MOSTROUTES = 0;
    for (t.CURK = 1; t.CURK <= t.NFILES; ++t.CURK) {
        DbfEntry& e = t.file();
        common::OPENDBFFILE(std::string_view(e.FILENAME, FILENAME_LEN), IUNIT, RUNLOG);
        READDBFHEADER(t, IUNIT, RUNLOG);
        t.NROUTES = 0;
        t.LASTROUTE = 0;
        const std::int32_t nrec = e.NREC;
        for (t.CURREC = 1; t.CURREC <= nrec; ++t.CURREC) {
            if (READDBFRECORD(t, IUNIT, RUNLOG)) match_route(t);
        }
        rec::close(IUNIT);
        rec::write(RUNLOG, T_ROUTECOUNT, {t.NROUTES, t.CURK, t.NFILES});
        t.MOSTROUTES = std::max(t.MOSTROUTES, t.NROUTES);
    }
    // The finish and both reports cover every entry that a link file filled.
    t.NROUTES = t.MOSTROUTES;
}

// Files the current record: the first record of a file opens a route; a
// record with a blank name joins the route opened last; any other record
// joins the route of its own name, or opens a new one.
void match_route(Run& t) {
    const LinkRecord& k = t.LINKREC;
    if (k.LINKSEQ < 1 || k.LINKSEQ > MAXLINKS) {
        stop_with(LIMIT_ERROR, "LINKSEQ " + std::to_string(k.LINKSEQ) + " outside 1 to " +
                                   std::to_string(MAXLINKS) + at_record(t));
    }
    if (t.NROUTES == 0) {
        open_route(t);
        return;
    }
    if (blank_name(k.NAME)) {
        file_into(t, t.NROUTES);
        return;
    }
    // Records of a route mostly follow one another: try the last route first.
    // At most one route carries a given name, so the order of the search
    // does not change the result.
    if (t.LASTROUTE > 0 && same_name(t.route(t.LASTROUTE).NAME, k.NAME)) {
        file_into(t, t.LASTROUTE);
        return;
    }
    for (std::int32_t r = 1; r <= t.NROUTES; ++r) {
        if (same_name(t.route(r).NAME, k.NAME)) {
            file_into(t, r);
            return;
        }
    }
    open_route(t);
}

void finish_routes(Run& t) {
    for (std::int32_t r = 1; r <= t.NROUTES; ++r) {
        RouteEntry& rt = t.route(r);
        RouteAcc& acc = t.ROUTEACC;
        acc = RouteAcc{};
        for (std::int32_t l = 1; l <= rt.NLINKS; ++l) CALCDAILY(t, r, l);
        rt.DIST = acc.DIST;
        for (int p = PEAK; p <= OFFPEAK; ++p) {
            rt.TIME[p] = acc.TIME[p];
            rt.PAX[p] = acc.PAX[p];
            rt.MAXLD[p] = acc.MAXLD[p];
        }
        for (int p = PEAK; p <= DAILY; ++p) {
            rt.AVGLEN[p] = 0.0f;
            rt.AVGTIME[p] = 0.0f;
            if (rt.PAX[p] > 0.0f) {
                rt.AVGLEN[p] = float(double(rt.PAXMI[p]) / rt.PAX[p]);
                rt.AVGTIME[p] = float(double(rt.PAXHR[p]) / rt.PAX[p] * 60.0);
            }
        }
        // MODE and OPERATOR were checked when the route was opened.
        for (SUMREC* s : {&t.MODESUM[rt.MODE - 1], &t.OPERSUM[rt.OPERATOR - 1]}) {
            s->DIST = plus(s->DIST, rt.DIST);
            for (int p = PEAK; p <= OFFPEAK; ++p) {
                s->TIME[p] = plus(s->TIME[p], rt.TIME[p]);
                s->PAX[p] = plus(s->PAX[p], rt.PAX[p]);
                s->PAXMI[p] = plus(s->PAXMI[p], rt.PAXMI[p]);
                s->PAXHR[p] = plus(s->PAXHR[p], rt.PAXHR[p]);
            }
        }
    }
}

// The files of fixed name, before the run log is opened: a run log that
// another run is writing is not touched.
void claim_fixed_files() {
    const rec::FileUse uses[] = {
        {"PELIMARD.Ctl", false, "control file", "", 0, ""},
        {"PELIMARD.out", true, "run log", "", 0, ""},
    };
    rec::claim_files(uses, &refuse_file);
}

// No output may be a link file, the control file or another output, nor one
// that another run is writing.  The link files' names as they are opened.
void claim_files(Run& t) {
    std::vector<rec::FileUse> uses = {
        {summary_name(t), true, "summary report", "", 0, ""},
        {route_name(t), true, "route-level report", "", 0, ""},
    };
    for (std::int32_t k = 0; k < t.NFILES; ++k) {
        const std::string name = adjusted(std::string_view(t.DBFTABLE[k].FILENAME, FILENAME_LEN));
        const bool peak = t.DBFTABLE[k].FILEPERIOD == 1;
        uses.push_back({name.substr(0, common::CURFILE_LEN), false,
                        peak ? "the peak link file" : "the off-peak link file",
                        "PELIMARD.Ctl, line " + std::to_string(t.CTLLINE[k]), 0, ""});
    }
    rec::claim_files(uses, &refuse_file);
}

void write_reports(Run& t) {
    const std::string sumname = summary_name(t);
    const std::string routename = route_name(t);
    open_reports({{SUMRPT, sumname}, {ROUTERPT, routename}});
    summary_head(t);
    route_head(t);
    for (std::int32_t r = 1; r <= t.NROUTES; ++r) {
        summary_line(t, r);
        route_block(t, r);
    }
    mode_summary(t);
    operator_summary(t);
}

}  // namespace pelimard
