// Rebuilding the sharpening tables: what a strength change costs (the tables
// are rebuilt only when the strength moves by more than 0.001).  The table
// rule has no vector form; throughput in table megabytes per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "analysis/sharpening_tables.h"

namespace {

void BM_BuildSharpeningTables(benchmark::State& state) {
    std::vector<uint8_t> storage(kSharpeningTableCount * kSharpeningTableBytes);
    uint8_t* tables[kSharpeningTableCount];
    for (int t = 0; t < kSharpeningTableCount; ++t) tables[t] = storage.data() + t * kSharpeningTableBytes;
    float c = 0.0f;
    for (auto _ : state) {
        BuildSharpeningTables(tables, kDefaultSharpeningParams, 0.8f, c);
        c = c > 0.9f ? 0.0f : c + 0.01f;
        benchmark::DoNotOptimize(storage.data());
    }
    state.counters["MB"] = benchmark::Counter(kSharpeningTableCount * kSharpeningTableBytes / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_BuildSharpeningTables);

BENCHMARK_MAIN();
