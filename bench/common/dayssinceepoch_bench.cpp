// The day number is asked for by every seeded draw, many times in one frame.
#include "common/utilities.h"
#include "engine/clock.h"

#include <benchmark/benchmark.h>

namespace {

void CallsPerFrame(benchmark::State& state) {
    for (int i = 0; i < state.range(0); ++i) benchmark::DoNotOptimize(Utilities::DaysSinceEpoch());
}

void Report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Every call reads the device's clock.
void BM_DaysSinceEpoch_OutsideAFrame(benchmark::State& state) {
    for (auto _ : state) CallsPerFrame(state);
    Report(state);
}
BENCHMARK(BM_DaysSinceEpoch_OutsideAFrame)->Arg(1)->Arg(1000);

// As FrameLoop::Step runs them: one read of the device's clock per frame.
void BM_DaysSinceEpoch_InsideAFrame(benchmark::State& state) {
    for (auto _ : state) {
        const engine::Clock::FrameScope frame;
        CallsPerFrame(state);
    }
    Report(state);
}
BENCHMARK(BM_DaysSinceEpoch_InsideAFrame)->Arg(1)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
