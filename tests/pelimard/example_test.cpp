// The example model's link files are the writer's output for the data of
// example_model.hpp; with PELIMARD_WRITE_EXAMPLE set this test writes them.
#include "pelimard/example_model.hpp"
#include "pelimard/support.hpp"

namespace {

using pltest::fs::path;

TEST(PelimardExample, LinkFilesAreTheWritersOutput) {
    const path model = path(TT_SOURCE_DIR) / "examples" / "model";
    const struct {
        const char* name;
        dbf::Table table;
    } files[] = {{"peak_links.dbf", example::peak()}, {"offpeak_links.dbf", example::offpeak()}};
    for (const auto& f : files) {
        if (std::getenv("PELIMARD_WRITE_EXAMPLE") != nullptr) f.table.write((model / f.name).string());
        EXPECT_EQ(pltest::slurp(model / f.name), f.table.bytes()) << f.name;
    }
}

}  // namespace
