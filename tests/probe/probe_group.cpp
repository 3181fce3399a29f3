// record-probe verbs of keyword groups and free-format lists and lines:
//   list TEXT KIND ...       a free-format list read of TEXT into fresh variables
//   group NAME ITEM ...      reads group NAME from standard input (the console
//                            channel) until a status other than 0; ITEM is
//                            KEY:KIND or KEY:KIND:DIM; NAME,NAME... reads the
//                            named groups in turn, the last one for the rest
//   freewrite VALUE ...      one free-format statement to a file, its bytes on stdout
#include <algorithm>
#include <cstdio>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "probe.hpp"
#include "record/channel.hpp"
#include "record/group.hpp"
#include "../support/fixtures.hpp"

namespace {

constexpr int CHANNEL = 21;

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

int list(const std::vector<std::string>& args) {
    if (args.empty()) throw std::invalid_argument("list needs a text");
    std::deque<probe::Var> vars;
    std::vector<rec::In> ins;
    for (std::size_t k = 1; k < args.size(); ++k) ins.push_back(vars.emplace_back(args[k]).in());
    probe::print_result(rec::read_list(args[0], rec::Ask::Full, ins), vars);
    return 0;
}

// One item of a group: its variable (DIM elements of one kind) and how to
// print it.
struct Item {
    std::string key;
    probe::Var shown;  // the kind, and one element at a time for printing
    std::size_t dim = 1;
    std::vector<std::int32_t> i32;
    std::vector<std::int16_t> i16;
    std::vector<std::int8_t> i8;
    std::vector<float> r;
    std::string text;  // dim texts one after another

    Item(std::string k, const std::string& kind, std::size_t n) : key(upper(std::move(k))), shown(kind), dim(n) {
        if (kind == "i" || kind == "l") i32.assign(n, 0);
        else if (kind == "i2") i16.assign(n, 0);
        else if (kind == "i1") i8.assign(n, 0);
        else if (kind == "r") r.assign(n, 0.0f);
        else text.assign(n * shown.text.size(), ' ');
    }
    bool array = false;  // KEY:KIND:DIM, as against a scalar KEY:KIND
    rec::In in() {
        rec::In v = element_in();
        v.array = array;
        return v;
    }
    rec::In element_in() {
        const std::string& k = shown.kind;
        if (k == "i") return rec::In(std::span<std::int32_t>(i32));
        if (k == "l") {
            rec::In v{std::span<std::int32_t>(i32)};
            v.kind = rec::Kind::Logical;
            return v;
        }
        if (k == "i2") return rec::In(std::span<std::int16_t>(i16));
        if (k == "i1") {
            rec::In v(i8[0]);
            v.count = dim;
            return v;
        }
        if (k == "r") return rec::In(std::span<float>(r));
        return rec::In::texts(text.data(), shown.text.size(), dim);
    }
    std::string show() {
        std::string out = key + "=";
        const std::size_t len = shown.text.size();
        for (std::size_t e = 0; e < dim; ++e) {
            if (!i32.empty()) shown.i32 = i32[e];
            if (!i16.empty()) shown.i16 = i16[e];
            if (!i8.empty()) shown.i8 = i8[e];
            if (!r.empty()) shown.r = r[e];
            if (!text.empty()) shown.text.assign(text, e * len, len);
            if (e) out += ',';
            out += shown.show();
        }
        return out;
    }
};

int group(const std::vector<std::string>& args) {
    if (args.empty()) throw std::invalid_argument("group needs a name");
    std::deque<Item> items;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& a = args[k];
        const std::size_t c1 = a.find(':');
        const std::size_t c2 = c1 == std::string::npos ? c1 : a.find(':', c1 + 1);
        if (c1 == std::string::npos || c1 == 0) throw std::invalid_argument("bad item " + a);
        std::size_t dim = 1;
        if (c2 != std::string::npos) {
            const std::string d = a.substr(c2 + 1);
            if (d.empty() || d.size() > 6 || d.find_first_not_of("0123456789") != std::string::npos ||
                std::stoul(d) == 0)
                throw std::invalid_argument("bad dimension in " + a);
            dim = std::stoul(d);
        }
        items.emplace_back(a.substr(0, c1), a.substr(c1 + 1, c2 == std::string::npos ? c2 : c2 - c1 - 1), dim);
        items.back().array = c2 != std::string::npos;
    }
    std::vector<std::string> names;
    for (std::size_t b = 0;;) {
        const std::size_t e = args[0].find(',', b);
        names.push_back(upper(args[0].substr(b, e == std::string::npos ? e : e - b)));
        if (e == std::string::npos) break;
        b = e + 1;
    }
    rec::GroupDef def{{}, {}};
    for (Item& it : items) def.items.push_back(rec::GroupItem{it.key, it.in()});

    // Standard input is read as the file: the console channel.
    for (std::size_t read = 0;; ++read) {
        def.name = names[std::min(read, names.size() - 1)];
        const int status = rec::read_group(rec::CONSOLE, def, rec::Ask::Full);
        std::string out = "status ";
        out += std::to_string(status) + "\n";
        for (Item& it : items) out += it.show() + "\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
        if (status != 0) break;
    }
    return 0;
}

int freewrite(const std::vector<std::string>& args) {
    probe::Values values;
    for (const std::string& v : args) values.add(v);
    fixtures::TempDir dir;  // the file lives in a fresh directory, removed after
    rec::open(CHANNEL, "freewrite.txt", rec::Way::OpenOrCreate, rec::Form::Text, rec::Ask::Nothing, rec::Start::Empty);
    rec::write_list(CHANNEL, values.outs);
    rec::close(CHANNEL);
    const std::string bytes = fixtures::slurp("freewrite.txt");
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return 0;
}

const bool registered =
    probe::register_verb("list", list,
                         "list TEXT KIND ...\n"
                         "      a free-format list read of TEXT into fresh variables; prints\n"
                         "      \"status N\", then the variables") &&
    probe::register_verb("group", group,
                         "group NAME ITEM ...\n"
                         "      reads group NAME from standard input (a file) until a status other\n"
                         "      than 0; ITEM is KEY:KIND or KEY:KIND:DIM; the variables start as 0\n"
                         "      or blank and keep their values; after each read prints \"status N\"\n"
                         "      and KEY= with every element, separated by commas; NAME,NAME...\n"
                         "      reads the named groups in turn, the last one for the reads after") &&
    probe::register_verb("freewrite", freewrite,
                         "freewrite VALUE ...\n"
                         "      one free-format statement to a file; stdout receives its bytes");

}  // namespace
