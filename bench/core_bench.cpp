// Micro-benchmarks of the G/T computations and the NOAA parser.

#include "flux/flux_file.h"
#include "gt/g_over_t.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The settings the three formula benchmarks share: all but the noise delta stay at TestSetup's
// defaults. The solar run takes 19.01 as it is, the other two put their own delta over it.
qlr::TestSetup Setup() {
    qlr::TestSetup setup;
    setup.m_noiseDelta = 19.01f;
    return setup;
}

void BM_SolarGt(benchmark::State& state) {
    const qlr::TestSetup setup = Setup();
    for (auto _ : state) {
        // DoNotOptimize makes the result count as used; without it the compiler could drop the
        // computation and the loop would time nothing.
        benchmark::DoNotOptimize(qlr::ComputeSolarGt(setup, 1, 100, 120));
    }
}
BENCHMARK(BM_SolarGt);

void BM_LunarGt(benchmark::State& state) {
    qlr::TestSetup setup = Setup();
    setup.m_noiseDelta = 1.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qlr::ComputeLunarGt(setup));
    }
}
BENCHMARK(BM_LunarGt);

void BM_CassAGt(benchmark::State& state) {
    qlr::TestSetup setup = Setup();
    setup.m_noiseDelta = 0.44f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qlr::ComputeCassAGt(setup, 2007));
    }
}
BENCHMARK(BM_CassAGt);

void BM_ParseFluxFile(benchmark::State& state) {
    // Read once, ahead of the timed loop, so that disk access stays out of the figure. A file that
    // cannot be opened gives an empty text.
    std::ifstream in(QLR_NOAA_FIXTURE, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (text.empty()) {
        state.SkipWithError("NOAA fixture not found");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(qlr::ParseFluxFile(text, qlr::kStationSanVito));
    }
    // Set after the loop, when iterations() holds the final count.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseFluxFile);

} // namespace

BENCHMARK_MAIN();
