// Fixtures of the QUADRIX tests: print-file records laid out by columns, a
// run set up in a fresh working directory, and whole runs of the program.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "quadrix/conventions.hpp"
#include "quadrix/quadrix.hpp"
#include "record/channel.hpp"
#include "support/fixtures.hpp"

namespace qxtest {

inline std::string right(const std::string& s, std::size_t w) {
    return s.size() >= w ? s : std::string(w - s.size(), ' ') + s;
}
inline std::string left(const std::string& s, std::size_t w) {
    return s.size() >= w ? s : s + std::string(w - s.size(), ' ');
}

// A line row of a "REPORT LINES  UserClass=" section: name 1-14, mode 15-18,
// operator 19-22, stops 23-26, distance 30-38, time 39-47, passengers 48-58,
// passenger miles 59-69, passenger hours 70-77.
inline std::string line_row(const std::string& name, int mode, const std::string& pass,
                            const std::string& dist = "10.00", const std::string& time = "30.00",
                            const std::string& pass_dist = "0", const std::string& pass_hr = "0", int op = 1,
                            int stops = 12) {
    return left(name, 14) + right(std::to_string(mode), 4) + right(std::to_string(op), 4) +
           right(std::to_string(stops), 4) + "   " + right(dist, 9) + right(time, 9) + right(pass, 11) +
           right(pass_dist, 11) + right(pass_hr, 8);
}

// A node row of a line block: node 1-7, boardings 8-19, alightings 20-31,
// volume 32-43.
inline std::string node_row(const std::string& node, const std::string& on, const std::string& off,
                            const std::string& vol) {
    return right(node, 7) + right(on, 12) + right(off, 12) + right(vol, 12);
}

using fixtures::crlf;

// A line section: title, one header holding "Pass", the hyphen line, the
// rows, the "Total" record.
inline std::vector<std::string> line_section(const std::string& user_class, const std::vector<std::string>& rows) {
    std::vector<std::string> s{"REPORT LINES  UserClass=" + user_class,
                               "Name          Mode  Op Stp        Dist      Time       Pass   PassDist  PassHr",
                               std::string(77, '-')};
    s.insert(s.end(), rows.begin(), rows.end());
    s.push_back("Total");
    return s;
}

// A line-volume section: title, four records, then each block as its name
// record, one more record, its node rows and an empty closing record.
struct Block {
    std::string name;
    std::vector<std::string> nodes;
};
inline std::vector<std::string> volume_section(const std::vector<Block>& blocks) {
    std::vector<std::string> s{"REPORT LINEVOLS  UserClass=Total", "", "   Node       Board      Alight      Volume",
                               "  -----  ----------  ----------  ----------", ""};
    for (const auto& b : blocks) {
        s.push_back(b.name);
        s.push_back("");
        s.insert(s.end(), b.nodes.begin(), b.nodes.end());
        s.push_back("");
    }
    return s;
}

// A run in a fresh working directory, its listing channels open on files
// there, ready to scan records of the peak print file.
class RunFixture : public ::testing::Test {
protected:
    fixtures::TempDir dir;
    std::unique_ptr<quadrix::Run> run = std::make_unique<quadrix::Run>();
    quadrix::Run& r = *run;

    void SetUp() override {
        static const char* argv[] = {"quadrix"};
        rec::start(quadrix::CONVENTIONS, 1, argv);
        rec::open(quadrix::CH_LIST_LINES, "list1");
        rec::open(quadrix::CH_LIST_XFER, "list2");
        rec::open(quadrix::CH_LIST_VOLS, "list3");
        quadrix::start_print_file(r, quadrix::PEAK, quadrix::CH_PRINT[0]);
    }
    void TearDown() override { rec::finish(); }

    void feed(const std::vector<std::string>& lines) {
        for (const auto& l : lines) quadrix::scan_record(r, l);
    }
    // Starts the off-peak print file.
    void next_file() { quadrix::start_print_file(r, quadrix::OFFPEAK, quadrix::CH_PRINT[1]); }
    // What a listing holds so far.
    std::string listing(int channel) {
        const std::string name = rec::path_of(channel);
        rec::close(channel);
        return fixtures::slurp(name);
    }
    // Feeds the records and expects the run to stop with `status`; returns
    // what the error stream received.
    std::string feed_until_stop(const std::vector<std::string>& lines, std::uint32_t status) {
        fixtures::Capture err(2);
        try {
            feed(lines);
            ADD_FAILURE() << "the run did not stop";
        } catch (const rec::RunEnd& e) {
            EXPECT_EQ(e.status, status);
        }
        err.restore();
        return err.text();
    }
};

// The output of a whole run of the built program.
using Outcome = fixtures::Ran;

// Runs quadrix with the arguments in the folder "run" of the working
// directory, where a test lays out its files.
inline Outcome run_quadrix(const std::string& args) {
    return fixtures::run("cd run && '" + std::string(TT_BIN_DIR) + "/quadrix' " + args);
}

}  // namespace qxtest
