// The timing loop of the benchmarks that run ZiridaCommandline as the hot
// folder starts it: one program run per iteration, its wall time the
// iteration's time (the benchmarks use manual time).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "program_run.h"

namespace enhancer_runs {

// Runs `args` once per iteration of `state`, `prepare` before each run
// (outside the time). Returns how the last run ended; a run that did not
// complete ends the loop and marks the benchmark.
template <class Prepare>
program_run::Ending TimeRuns(benchmark::State& state, const std::vector<std::string>& args, Prepare prepare) {
    program_run::Ending ending;
    for (auto _ : state) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        ending = program_run::Run(args, "/dev/null");
        if (ending.exitCode != 0) {
            state.SkipWithError("the enhancer did not complete");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return ending;
}

}  // namespace enhancer_runs
