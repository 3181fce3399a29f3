// Lines per second through the template engine: a report line of many real
// fields written to a file, and a short mixed line read back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "record/channel.hpp"
#include "record/io.hpp"

namespace {

constexpr int LINES = 1000000;
constexpr int OUT_CHANNEL = 20;
constexpr int IN_CHANNEL = 21;

// One text, three integers and eleven reals, in the same order as the values passed to rec::write
// below.
const rec::Template T_REPORT{
    "A14, I4, I3, I4, F9.2, F7.2, 3F10.2, \"|\", 3F10.2, \"|\", 3F10.2"};
const rec::Template T_INPUT{"I6, F10.2, A20"};

// The process id keeps concurrent runs from sharing a scratch file; an empty TMPDIR falls back to
// /tmp.
std::string scratch(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name + "-" + std::to_string(::getpid());
}

// Reals of every size that a report shows, fixed per run.
std::vector<float> sample_reals() {
    // A fixed seed gives the same 4096 reals on every run. The top 24 bits give a size from 0 to
    // just under 1, bit 0 scales it up to 99999 or 999, and bit 1 makes it negative.
    std::vector<float> r(4096);
    std::uint32_t x = 12345;
    for (float& v : r) {
        x = x * 1103515245u + 12345u;
        const double mag = static_cast<double>(x >> 8) / 16777216.0;
        v = static_cast<float>(mag * ((x & 1) ? 99999.0 : 999.0) * ((x & 2) ? -1.0 : 1.0));
    }
    return r;
}

void BM_WriteReportLines(benchmark::State& state) {
    // The record layer is started before any channel is used and finished after the scratch file
    // is removed.
    rec::start(rec::Conventions{}, 0, nullptr);
    const std::string path = scratch("template-bench-out");
    const std::vector<float> reals = sample_reals();
    const std::array<const char*, 4> names{"LOCAL BUS", "EXPRESS", "LIGHT RAIL 12", "COMMUTER RAIL"};
    for (auto _ : state) {
        // The open and close are inside each timed iteration, so their cost is part of the
        // measured rate.
        rec::open(OUT_CHANNEL, path, rec::Way::OpenOrCreate, rec::Form::Text, rec::Ask::Nothing,
                  rec::Start::Empty);
        for (int n = 0; n < LINES; ++n) {
            // The window start stays at least 16 below the end, so r[0] to r[10] are always inside
            // the vector.
            const float* r = &reals[static_cast<std::size_t>(n) % (reals.size() - 16)];
            rec::write(OUT_CHANNEL, T_REPORT,
                       {names[static_cast<std::size_t>(n) & 3], std::int32_t(n % 10000), std::int32_t(n % 200),
                        std::int32_t(n % 50), r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8],
                        r[9], r[10]});
        }
        rec::close(OUT_CHANNEL);
    }
    state.SetItemsProcessed(state.iterations() * LINES);
    // The counter reports LINES per iteration divided by the elapsed time, that is, lines per
    // second.
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(LINES), benchmark::Counter::kIsIterationInvariantRate);
    ::unlink(path.c_str());
    rec::finish();
}
// Three fixed iterations, timed on the wall clock.
BENCHMARK(BM_WriteReportLines)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReadMixedLines(benchmark::State& state) {
    rec::start(rec::Conventions{}, 0, nullptr);
    const std::string path = scratch("template-bench-in");
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        for (int n = 0; n < LINES; ++n)
            std::fprintf(f, "%6d%10.2f%20s\r\n", n % 999999, (n % 77777) * 0.37 - 9000.0, "NODE NAME HERE");
        std::fclose(f);
    }
    std::int32_t node = 0;
    float value = 0.0f;
    std::array<char, 20> name{};
    std::int64_t sum = 0;
    for (auto _ : state) {
        rec::open(IN_CHANNEL, path, rec::Way::Existing);
        int lines = 0;
        // Reading stops on the first nonzero result, the end of the file included, so a short
        // count below means a read failed early.
        while (rec::read(IN_CHANNEL, T_INPUT, rec::Ask::EndOnly, {node, value, rec::Text(name)}) == 0) {
            sum += node;
            ++lines;
        }
        rec::close(IN_CHANNEL);
        if (lines != LINES) state.SkipWithError("not every line was read");
    }
    // This keeps the sum of the node values live, so the reads cannot be optimised away.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * LINES);
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(LINES), benchmark::Counter::kIsIterationInvariantRate);
    ::unlink(path.c_str());
    rec::finish();
}
BENCHMARK(BM_ReadMixedLines)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
