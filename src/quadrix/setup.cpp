// The run's frame: command line, control groups, opening of the files, and
// the order of scan and reports.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "quadrix/quadrix.hpp"
#include "record/channel.hpp"
#include "record/claims.hpp"
#include "record/group.hpp"

namespace quadrix {

namespace {

std::string_view view(const char* text, std::size_t len) { return std::string_view(text, len); }

void blank(char* text, std::size_t len) { std::memset(text, ' ', len); }

}  // namespace

Run::Run() {
    blank(set.CONTROL, FILELEN);
    blank(&set.FILEI[0][0], sizeof set.FILEI);
    blank(set.KESTRA, FILELEN);
    blank(set.TRNROUTE, FILELEN);
    blank(set.TRNXFER, FILELEN);
    blank(set.TITLE, TITLELEN);   // a title not given prints as blanks
    for (auto& period : LINESTATS)
        for (auto& row : period) blank(row.Name, NAMELEN);
    for (auto& block : NODEVOLS) blank(block.Name, NAMELEN);
    blank(scan.rec, RECLEN);
}

void halt(std::string_view message) {
    // One line on the error stream, ended like every line the system writes.
    const std::string line = "QUADRIX: " + std::string(message) + "\r\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    throw rec::RunEnd{1};
}

rec::GroupDef files_group(Settings& s) {
    return {"FILES",
            {{"FILEI", rec::In::texts(&s.FILEI[0][0], FILELEN, 2), s.FILEI_LINE, s.FILEI_GIVEN},
             {"KESTRA", rec::In(rec::Text(s.KESTRA)), std::span(&s.KESTRA_LINE, 1), std::span(&s.KESTRA_GIVEN, 1)},
             {"TRNROUTE", rec::In(rec::Text(s.TRNROUTE)), std::span(&s.TRNROUTE_LINE, 1),
              std::span(&s.TRNROUTE_GIVEN, 1)},
             {"TRNXFER", rec::In(rec::Text(s.TRNXFER))}}};
}

rec::GroupDef parms_group(Settings& s) {
    return {"PARMS",
            {{"TITLE", rec::In(rec::Text(s.TITLE))},
             {"PERIOD", rec::In(s.PERIOD)},
             {"USERCLASS", rec::In(s.USERCLASS)},
             {"ROUTE", rec::In(s.ROUTE)}}};
}

void read_controls(Run& r) {
    const rec::GroupDef files = files_group(r.set);
    const rec::GroupDef parms = parms_group(r.set);
    // The groups stand in this order; the second read goes on where the
    // first one stopped.
    rec::GroupEnd end;
    if (rec::read_group(CH_CONTROL, files, rec::Ask::EndOnly, &end) != 0)
        halt("control file " + rec::path_of(CH_CONTROL) + " holds no group &FILES");
    if (rec::read_group(CH_CONTROL, parms, rec::Ask::EndOnly) != 0) {
        // Without its "/", group FILES ends at the start of group PARMS,
        // which is then passed over.
        if (end.mark != '/' && end.next == "PARMS")
            halt("control file " + rec::path_of(CH_CONTROL) + ", line " + std::to_string(end.line) +
                 ": group &FILES is not closed by \"/\" before group " + end.mark + "PARMS");
        halt("control file " + rec::path_of(CH_CONTROL) + " holds no group &PARMS after its group &FILES");
    }
}

// A file name longer than the run keeps would name another file: the run
// stops before it opens any.
void check_names(const Run& r) {
    const std::string ctl(rec::trim_right(view(r.set.CONTROL, FILELEN)));
    const auto check = [&](const char* key, const std::string& given, std::int64_t line) {
        const std::string cut = rec::name_cut(given, FILELEN);
        if (!cut.empty()) halt(std::string(key) + " in " + ctl + ", line " + std::to_string(line) + ", " + cut + ".");
    };
    check("FILEI(1)", r.set.FILEI_GIVEN[0], r.set.FILEI_LINE[0]);
    check("FILEI(2)", r.set.FILEI_GIVEN[1], r.set.FILEI_LINE[1]);
    check("KESTRA", r.set.KESTRA_GIVEN, r.set.KESTRA_LINE);
    check("TRNROUTE", r.set.TRNROUTE_GIVEN, r.set.TRNROUTE_LINE);
}

void open_inputs(Run& r) {
    // A missing print file is an error, not an empty file.
    for (int i = 0; i < 2; ++i)
        rec::open(CH_PRINT[i], view(r.set.FILEI[i], FILELEN), rec::Way::Existing);
}

// No output may be the control file, a print file or another output, nor
// one that another run is writing.
void claim_files(Run& r) {
    const std::string ctl(rec::trim_right(view(r.set.CONTROL, FILELEN)));
    const auto line = [&](std::int64_t n) { return ctl + ", line " + std::to_string(n); };
    const rec::FileUse uses[] = {
        {ctl, false, "control file", "", 0, ""},
        {std::string(view(r.set.FILEI[0], FILELEN)), false, "FILEI(1)", line(r.set.FILEI_LINE[0]), 0, ""},
        {std::string(view(r.set.FILEI[1], FILELEN)), false, "FILEI(2)", line(r.set.FILEI_LINE[1]), 0, ""},
        {std::string(view(r.set.KESTRA, FILELEN)), true, "KESTRA", line(r.set.KESTRA_LINE), 0, ""},
        {std::string(view(r.set.TRNROUTE, FILELEN)), true, "TRNROUTE", line(r.set.TRNROUTE_LINE), 0, ""},
        {"dummy1", true, "listing", "", 0, ""},
        {"dummy2", true, "listing", "", 0, ""},
        {"dummy3", true, "listing", "", 0, ""},
        {"dummy4.prn", true, "user-class summary", "", 0, ""},
    };
    rec::claim_files(uses, &halt);
}

// The six outputs are opened together: one that cannot be opened leaves the
// others as an earlier run left them.
void open_outputs(Run& r) {
    const rec::Output outputs[] = {
        {CH_LIST_LINES, "dummy1"},
        {CH_LIST_XFER, "dummy2"},
        {CH_LIST_VOLS, "dummy3"},
        {CH_KESTRA, view(r.set.KESTRA, FILELEN)},
        {CH_TRNROUTE, view(r.set.TRNROUTE, FILELEN)},
        {CH_DUMMY4, "dummy4.prn"},
    };
    rec::open_together(outputs);
}

int main_sequence() {
    // The tables are large; one allocation holds them for the whole run.
    const auto run = std::make_unique<Run>();
    Run& r = *run;

    const std::string cut = rec::name_cut(rec::arg(1), FILELEN);
    if (!cut.empty()) halt("argument 1 " + cut + ".");
    rec::set_text(rec::Text(r.set.CONTROL), rec::arg(1).substr(0, FILELEN));
    rec::open(CH_CONTROL, view(r.set.CONTROL, FILELEN), rec::Way::Existing);
    read_controls(r);
    check_names(r);
    open_inputs(r);
    claim_files(r);
    open_outputs(r);

    // The listing files grow during the scan; a stop inside it leaves them
    // as far as they were written and the reports empty.
    scan_print_file(r, PEAK, CH_PRINT[0]);
    scan_print_file(r, OFFPEAK, CH_PRINT[1]);

    write_line_summary(r, CH_KESTRA);
    write_class_summary(r, CH_DUMMY4);
    write_node_tables(r, CH_TRNROUTE);
    return 0;
}

}  // namespace quadrix
