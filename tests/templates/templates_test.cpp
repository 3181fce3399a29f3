// Every line template of the programs and of the shared routines is run with
// the kinds of its values: the four programs run in this process over the
// example model and small changes of it that reach their stops, messages and
// warnings; a run that hands a template a value of the wrong kind fails, and
// so does any template declared under src/ that no run has reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/conventions.hpp"
#include "common/derr.hpp"
#include "common/routines.hpp"
#include "pelimard/conventions.hpp"
#include "pivane/conventions.hpp"
#include "quadrix/conventions.hpp"
#include "record/channel.hpp"
#include "record/template.hpp"
#include "support/fixtures.hpp"
#include "vexlorn/conventions.hpp"
#include "vexlorn/vx_run.hpp"

namespace vexlorn { int main_sequence(); }
namespace pivane { int main_sequence(); }
namespace pelimard { int main_sequence(); }
namespace quadrix { int main_sequence(); }

namespace {

struct Program {
    const char* name;
    common::Conventions conventions;
    int (*main_sequence)();
};
const Program VEXLORN{"vexlorn", {vexlorn::CONVENTIONS}, &vexlorn::main_sequence};
const Program PIVANE{"pivane", pivane::CONVENTIONS, &pivane::main_sequence};
const Program PELIMARD{"pelimard", pelimard::CONVENTIONS, &pelimard::main_sequence};
const Program QUADRIX{"quadrix", {quadrix::CONVENTIONS}, &quadrix::main_sequence};

// The body of the run under way, and the text of the exception that ended
// it early, if one did.
int (*body)() = nullptr;
std::string fault;

int guarded_body() {
    try {
        return body();
    } catch (const std::exception& e) {
        fault = e.what();
        throw;
    }
}

// Runs `run_body` (by default the program's main sequence) in the working
// directory as the program's own executable would, with fresh run-wide
// values; returns the exit status, and leaves `fault` set when the run ended
// in an exception.
int run_program(const Program& p, const std::vector<std::string>& args, int (*run_body)()) {
    std::vector<const char*> argv{p.name};
    for (const std::string& a : args) argv.push_back(a.c_str());
    common::reset_library();
    body = run_body != nullptr ? run_body : p.main_sequence;
    fault.clear();
    return common::run(p.conventions, static_cast<int>(argv.size()), argv.data(), &guarded_body);
}

// A change of one file of the example model, made in the working directory.
using Change = std::function<void(const std::string& file)>;

struct Edit {
    std::string file;
    Change change;
};

// One run: the example model with a few changes.  `body`, when given, runs
// instead of the program's main sequence.
struct Case {
    const Program& prog;
    std::vector<std::string> args;
    std::vector<Edit> edits;
    int (*body)() = nullptr;
};

// The contents made from the old ones.
Change rewrite(std::function<std::string(const std::string&)> f) {
    return [f](const std::string& file) { fixtures::spit(file, f(fixtures::slurp(file))); };
}
// The first `from` becomes `to`.
Change replace(std::string from, std::string to) {
    return rewrite([from, to](const std::string& old) {
        std::string s = old;
        const std::size_t at = s.find(from);
        if (at == std::string::npos) ADD_FAILURE() << "\"" << from << "\" is not in the file";
        else s.replace(at, from.size(), to);
        return s;
    });
}
Change whole(std::string text) {
    return [text](const std::string& file) { fixtures::spit(file, text); };
}
Change removed() {
    return [](const std::string& file) { std::filesystem::remove(file); };
}
// A directory in the file's place.
Change directory() {
    return [](const std::string& file) {
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
    };
}
std::string times(int n, const std::string& s) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A skim matrix file of the example model's 40 zones holding the rows of
// the (zone, table) pairs in that order.
std::string skim_rows(const std::vector<std::pair<int, int>>& rows) {
    vxtest::Blocked f;
    vxtest::header(f, 40, 0x0A);
    for (auto [z, t] : rows) vxtest::row_records(f, z, t, std::vector<std::int32_t>(40, 300));
    return f.bytes();
}

// A link file whose header holds the example's first `count` field
// descriptors, then `extra` copies of descriptor `copy`, then the terminator
// when `terminated`.
Change dbf_fields(int count, int copy, int extra, bool terminated) {
    return rewrite([=](const std::string& old) {
        const auto field = [&](int n) { return old.substr(std::size_t(32 + 32 * n), 32); };
        std::string s = old.substr(0, 32);
        for (int n = 0; n < count; ++n) s += field(n);
        for (int n = 0; n < extra; ++n) s += field(copy);
        if (terminated) s += '\r';
        return s;
    });
}

// The master key file line of a key, with its line end.
std::string mas(const std::string& key, const std::string& value) { return vxtest::mas(key, value) + "\r\n"; }

// DERR with a code (run under PELIMARD's conventions: the full table of codes).
template <std::int32_t code>
int derr() {
    std::int32_t c = code;
    std::string name = "example.dat";
    common::DERR(c, rec::Text(name.data(), name.size()));
}

const std::vector<Case>& cases() {
    const std::string pcw_row = "    1    45    28    73    64";
    const std::string override = "       5  1001      7.50\r\n";
    const std::string skim = "rhskims.bin", mas_file = "TRANSIT.MAS", ctl = "PELIMARD.Ctl";
    const std::string peak = "peak_links.dbf", offpeak = "offpeak_links.dbf";
    static const std::vector<Case> all = {
        // The example runs.
        {VEXLORN, {"AM"}, {}},
        {VEXLORN, {"MD"}, {}},
        {PIVANE, {}, {}},
        {PELIMARD, {}, {}},
        {QUADRIX, {"quadrix.ctl"}, {}},
        // VEXLORN's stops: its argument, its parameters, its inputs.
        {VEXLORN, {"PM"}, {}},
        {VEXLORN, {"AM"}, {{mas_file, replace(mas("TERM", "2.0"), "")}}},
        {VEXLORN, {"AM"}, {{mas_file, replace(mas("UNITS", "5280.0"), mas("UNITS", "0"))}}},
        {VEXLORN, {"AM"}, {{mas_file, replace(mas("ZONESI", "36"), mas("ZONESI", "9002"))}}},
        {VEXLORN, {"AM"}, {{"transit.lin", replace("MODE=21", "MODE=0")}}},
        {VEXLORN, {"AM"}, {{"xtraam.dat", replace(override, times(11, override))}}},
        {VEXLORN, {"AM"}, {{skim, whole(skim_rows({{1, 2}, {1, 5}}))}}},
        {VEXLORN, {"AM"}, {{skim, whole(skim_rows({{1, 2}, {2, 2}}))}}},
        {VEXLORN, {"AM"}, {{skim, whole(skim_rows({{1, 2}}))}}},
        // An output named as an input.
        {VEXLORN, {"AM"}, {{mas_file, replace(mas("AUTOAM", "autoam.con"), mas("AUTOAM", "stations.dat"))}}},
        // A region of 100 zones: the zone loop's progress lines.
        {VEXLORN,
         {"AM"},
         {{mas_file, replace(mas("ZONESA", "40") + mas("ZONESI", "36"), mas("ZONESA", "100") + mas("ZONESI", "100"))},
          {skim, whole(vxtest::skim_file(100, 0x0A, {2, 4}, [](int, int, int) { return 300; }).bytes())}}},
        // PIVANE: its argument, a long connector file, failed opens and reads,
        // a parameter it cannot use.
        {PIVANE, {"X"}, {}},
        {PIVANE, {}, {{"walkam.leg", replace("; walk connectors, AM period\r\n", times(1000, ";\r\n"))}}},
        {PIVANE, {}, {{"pcwalk.dat", removed()}}},
        {PIVANE, {}, {{"pcwalk.dat", directory()}}},
        {PIVANE, {}, {{"pcwalk.dat", replace(pcw_row, "    1    4X    28    73    64")}}},
        {PIVANE, {}, {{mas_file, replace(mas("WALKSPD", "3.0"), mas("WALKSPD", "0.0"))}}},
        // PELIMARD: its argument, its control file, link file headers, a
        // route without headways.
        {PELIMARD, {"X"}, {}},
        {PELIMARD, {}, {{ctl, replace("P    peak_links.dbf\r\n", times(51, "P    peak_links.dbf\r\n"))}}},
        {PELIMARD, {}, {{peak, replace("\x03", "\x04")}}},
        {PELIMARD, {}, {{peak, replace(std::string("MODE\0", 5), std::string("MODX\0", 5))}}},
        {PELIMARD, {}, {{peak, dbf_fields(22, 9, 1, true)}}},
        {PELIMARD, {}, {{peak, dbf_fields(0, 0, 101, false)}}},
        {PELIMARD,
         {},
         {{peak, replace("      7.50 1 1", "      0.00 1 1")},
          {offpeak, replace("      3.25    1     15.00 1 1", "      3.25    1      0.00 1 1")}}},
        // Routines and messages of the shared library that no program reaches.
        {PELIMARD, {}, {}, derr<100002>},
        {PELIMARD, {}, {}, derr<100003>},
        {PELIMARD, {}, {}, derr<100004>},
        {PELIMARD, {}, {}, derr<100005>},
        {PELIMARD, {}, {}, derr<100007>},
        {PELIMARD, {}, {}, [] { float t = 1.0f; return int(common::VHT(1, t, 2)); }},
        {PELIMARD, {}, {}, [] { float t = 1.0f; return int(common::VHD(1, 1.0f, t, 2)); }},
        {PELIMARD, {}, {}, [] { float t = 1.0f; return int(common::SPEED(1.0f, t, 2)); }},
        {PELIMARD, {}, {}, [] { float t = 0.0f; return int(common::SPEED(1.0f, t, 0) + common::DTIME(1.0f, 0.0f)); }},
    };
    return all;
}

std::string describe(const Case& c) {
    std::string s = c.prog.name;
    for (const std::string& a : c.args) s += " " + a;
    for (const Edit& e : c.edits) s += ", " + e.file;
    return s;
}

TEST(Templates, EveryTemplateRunsWithTheKindsOfItsValues) {
    const std::filesystem::path model = std::filesystem::path(TT_SOURCE_DIR) / "examples" / "model";
    for (const Case& c : cases()) {
        fixtures::TempDir dir;
        for (const auto& e : std::filesystem::directory_iterator(model))
            std::filesystem::copy_file(e.path(), e.path().filename());
        for (const Edit& e : c.edits) e.change(e.file);
        {
            fixtures::Capture out(1), err(2);
            const fixtures::Feed in("");
            run_program(c.prog, c.args, c.body);
        }
        EXPECT_EQ(fault, "") << describe(c);
    }

    // Templates that no input reaches: VEXLORN's reading of the framework's
    // control file for an alternative extension (GETALT), which no step calls.
    const std::vector<std::string> unreachable = {"vexlorn/start.cpp  TR1, A5", "vexlorn/start.cpp  3A1"};
    const std::string src = std::string(TT_SOURCE_DIR) + "/src/";
    std::string unrun;
    int total = 0;
    for (const rec::TemplateSite& s : rec::templates()) {
        if (s.file.rfind(src, 0) != 0) continue;
        ++total;
        const std::string file = s.file.substr(src.size());
        if (std::find(unreachable.begin(), unreachable.end(), file + "  " + s.notation) != unreachable.end())
            continue;
        if (!s.ran) unrun += "  " + file + ":" + std::to_string(s.line) + "  " + s.notation + "\n";
    }
    EXPECT_GT(total, 200);
    EXPECT_EQ(unrun, "") << "templates that no run reached:\n" << unrun;
}

}  // namespace
