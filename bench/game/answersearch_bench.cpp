#include "game/answersearch.h"

#include <benchmark/benchmark.h>

static void BM_Placeholder(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(game::NormaliseQuery(QStringLiteral("x")));
}
BENCHMARK(BM_Placeholder);
BENCHMARK_MAIN();
