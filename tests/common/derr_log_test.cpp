// The error log is the reporter's second copy of its message: a working
// directory that cannot take it leaves the message on the console alone, and
// the run still ends with 17.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/derr.hpp"
#include "pivane/conventions.hpp"
#include "record/channel.hpp"
#include "support/fixtures.hpp"

using fixtures::Capture;
using fixtures::TempDir;

TEST(Derr, ErrorLogThatCannotBeWrittenStillStopsWith17) {
    TempDir dir;
    std::filesystem::create_directory("fort.25");
    std::string out, err;
    int exit = -1;
    {
        Capture o(1), e(2);
        const char* argv[] = {"pivane"};
        exit = common::run(pivane::CONVENTIONS, 1, argv, []() -> int {
            std::int32_t code = 29;
            std::string name = "walkam.leg";
            common::DERR(code, rec::Text(name.data(), name.size()));
        });
        o.restore();
        e.restore();
        out = o.text();
        err = e.text();
    }
    EXPECT_EQ(exit, 17);
    EXPECT_EQ(out, "File: walkam.leg does not exist. Abnormal Stop!\r\n");
    EXPECT_EQ(err, "17\r\n");
    EXPECT_TRUE(std::filesystem::is_directory("fort.25"));
}
