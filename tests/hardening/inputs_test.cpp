// The programs' inputs: a read-only input opens and reads as any other, and
// no run changes an input file.
#include <gtest/gtest.h>

#include <map>

#include "sandbox.hpp"

namespace hardening {
namespace {

struct Snapshot {
    std::string bytes;
    fs::file_time_type written;
    fs::perms perms;
    bool operator==(const Snapshot&) const = default;
};

std::map<std::string, Snapshot> inputs_of(const Sandbox& s) {
    std::map<std::string, Snapshot> m;
    for (const std::string& name : s.inputs) {
        const fs::path p = s.dir / name;
        m[name] = {slurp(p), fs::last_write_time(p), fs::status(p).permissions()};
    }
    return m;
}

// Outputs with their dates and times masked, to compare across runs.
std::map<std::string, std::string> outputs_of(const Sandbox& s) {
    std::map<std::string, std::string> m;
    for (const std::string& name : s.outputs()) m[name] = masked(s.file(name));
    return m;
}

TEST(Inputs, NoRunChangesAnInputFile) {
    for (const Program& p : ALL) {
        Sandbox s;
        const auto before = inputs_of(s);
        ASSERT_EQ(s.run(p).status, 0) << p.name;
        EXPECT_TRUE(inputs_of(s) == before) << p.name;
    }
}

// Every input without write permission; for root, whom permissions do not
// hold back, each input is also mounted read-only in a mount namespace of the
// run's own, so that opening it for writing is refused.
TEST(Inputs, ReadOnlyInputsOpenAndRead) {
    const bool mounts = can_mount();
    for (const Program& p : ALL) {
        Sandbox normal;
        ASSERT_EQ(normal.run(p).status, 0) << p.name;

        Sandbox s;
        for (const std::string& name : s.inputs)
            fs::permissions(s.dir / name, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        std::string script;
        if (mounts)
            script = "for f in $(ls -A); do mount --bind \"$f\" \"$f\" && mount -o remount,ro,bind \"$f\" || exit 98; "
                     "done\n"
                     "echo x 2> /dev/null >> pcwalk.dat && exit 97\n";  // the mounts must bind
        const Result r = s.run_script(p, script + "eval \"$RUN\"", mounts);
        EXPECT_EQ(r.status, 0) << p.name << "\n" << r.out << r.err;
        EXPECT_EQ(r.err, "") << p.name;
        EXPECT_TRUE(outputs_of(s) == outputs_of(normal)) << p.name;
    }
}

}  // namespace
}  // namespace hardening
