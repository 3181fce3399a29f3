// Helpers of PELIMARD's tests: a fresh working directory per test, the run
// started in-process or the built executable run in it, files read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/derr.hpp"
#include "common/routines.hpp"
#include "pelimard/conventions.hpp"
#include "pelimard/dbf_writer.hpp"
#include "pelimard/pelimard.hpp"
#include "record/channel.hpp"
#include "record/io.hpp"
#include "support/fixtures.hpp"

namespace pltest {

namespace fs = std::filesystem;

using fixtures::mask_stamps;
using fixtures::slurp;
using fixtures::spit;

// Lines of a CR LF file, without their ends.
inline std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < s.size()) {
        std::size_t e = s.find("\r\n", at);
        if (e == std::string::npos) e = s.size();
        out.push_back(s.substr(at, e - at));
        at = e + 2;
    }
    return out;
}

// A fresh temporary directory that becomes the working directory.
class WorkDir : public ::testing::Test {
protected:
    void SetUp() override { dir_.emplace(); }
    void TearDown() override {
        rec::finish();
        dir_.reset();
    }
    std::optional<fixtures::TempDir> dir_;
};

// The run started in-process as PELIMARD starts it, with the run log open.
class InProcess : public WorkDir {
protected:
    void SetUp() override {
        WorkDir::SetUp();
        const char* argv[] = {"pelimard"};
        common::start(pelimard::CONVENTIONS, 1, argv);
        common::reset_library();
        ASSERT_EQ(rec::open(pelimard::RUNLOG, "PELIMARD.out", rec::Way::OpenOrCreate, rec::Form::Text,
                            rec::Ask::Full),
                  0);
        run_ = std::make_unique<pelimard::Run>();
    }
    pelimard::Run& t() { return *run_; }

    // Names link file `k` (1-based) with its period and makes it current.
    void name_file(int k, const std::string& name, int period) {
        t().NFILES = std::max(t().NFILES, k);
        pelimard::DbfEntry& e = t().DBFTABLE[k - 1];
        rec::set_text(rec::Text(e.FILENAME, pelimard::FILENAME_LEN), name);
        e.FILEPERIOD = std::int8_t(period);
        t().CURK = k;
    }
    // Writes the table, opens it as link file `k` and reads its header.
    void open_dbf(const dbf::Table& table, const std::string& name = "LINKS.DBF", int k = 1, int period = 1) {
        table.write(name);
        name_file(k, name, period);
        common::OPENDBFFILE(name, pelimard::IUNIT, pelimard::RUNLOG);
        pelimard::READDBFHEADER(t(), pelimard::IUNIT, pelimard::RUNLOG);
    }
    // Closes every channel and opens the run log afresh, for the next case.
    void restart() {
        rec::finish();
        ASSERT_EQ(rec::open(pelimard::RUNLOG, "PELIMARD.out", rec::Way::OpenOrCreate, rec::Form::Text,
                            rec::Ask::Full),
                  0);
    }
    // The run log and the error log as written so far (closes every channel).
    std::string log() {
        rec::finish();
        return slurp("PELIMARD.out");
    }
    std::string fort25() {
        rec::finish();
        return slurp("fort.25");
    }
    std::unique_ptr<pelimard::Run> run_;
};

// A link record of route `name` at place `seq`: nodes 100 x seq and the next
// hundred, 2.5 miles, 6 minutes, headway 10.
inline dbf::Link link_of(const std::string& name, int seq, double vol = 120.5, double ona = 40) {
    dbf::Link l;
    l.a = 100 * seq;
    l.b = 100 * seq + 100;
    l.mode = 22;
    l.oper = 3;
    l.name = name;
    l.longname = "Long " + name;
    l.dist = 2.5;
    l.time = 6;
    l.seq = seq;
    l.headway = 10;
    l.vol = vol;
    l.ona = ona;
    return l;
}

// Runs `body` and returns the exit status with which it ended the run (-1
// when it returned).
template <class F>
int stops_with(F body) {
    try {
        body();
    } catch (const rec::RunEnd& e) {
        return int(e.status);
    }
    return -1;
}

using Result = fixtures::Ran;

// Runs the built executable in the working directory.
inline Result run_program(const std::vector<std::string>& args = {}) {
    std::string cmd = std::string(TT_BIN_DIR) + "/pelimard";
    for (const std::string& a : args) cmd += " '" + a + "'";
    return fixtures::run(cmd);
}

}  // namespace pltest
