// The example model of examples/model/: its skim files are those of the
// generator, and `vexlorn AM` then `vexlorn MD` in one working directory write
// the outputs kept in data/example/ (reviewed line by line; the report
// without its date line).
#include <gtest/gtest.h>

#include "example_model.hpp"
#include "vx_run.hpp"

namespace {

const std::filesystem::path MODEL = std::filesystem::path(TT_SOURCE_DIR) / "examples" / "model";
const std::filesystem::path EXPECTED = std::filesystem::path(TT_SOURCE_DIR) / "tests" / "vexlorn" / "data" / "example";

using fixtures::slurp;

TEST(ExampleModel, SkimFilesAreTheGeneratorsOutput) {
    EXPECT_EQ(slurp(MODEL / "rhskims.bin"), vxtest::example_rhskims().bytes());
    EXPECT_EQ(slurp(MODEL / "fhskims.bin"), vxtest::example_fhskims().bytes());
}

TEST(ExampleModel, AmThenMdWriteTheReviewedOutputs) {
    vxtest::WorkDir d;
    d.copy_from(MODEL);
    const vxtest::Result am = d.run("AM");
    ASSERT_EQ(am.status, 0) << am.out << am.err;
    EXPECT_EQ(am.out, slurp(EXPECTED / "console_am.out"));
    for (const char* f : {"autoam.con", "autodatam.con", "aconam.lst", "dummy.lin"})
        EXPECT_EQ(d.read(f), slurp(EXPECTED / f)) << f;
    EXPECT_EQ(vxtest::without_date(d.read("vexlorn.rpt")), slurp(EXPECTED / "vexlorn_am.rpt"));

    const vxtest::Result md = d.run("MD");
    ASSERT_EQ(md.status, 0) << md.out << md.err;
    EXPECT_EQ(md.out, slurp(EXPECTED / "console_md.out"));
    for (const char* f : {"automd.con", "autodatmd.con", "aconmd.lst", "dummy.lin", "autoam.con"})
        EXPECT_EQ(d.read(f), slurp(EXPECTED / f)) << f;
    EXPECT_EQ(vxtest::without_date(d.read("vexlorn.rpt")), slurp(EXPECTED / "vexlorn_md.rpt"));
}

}  // namespace
