// Remote calls against one kernel on loopback: many clients, each with a
// kernel and connection of its own, call a small method in a loop. Reports
// calls per second and the latency percentiles of single calls; a lost or
// wrong reply fails the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/zcom_test_objects.h"
#include "zcom_kernel.h"

namespace {

using namespace zcom_test;
using Clock = std::chrono::steady_clock;

void BM_ZcomCalls(benchmark::State& state) {
    const int clients = int(state.range(0));
    const int calls = int(state.range(1));
    ZcomKernel server_kernel(2, 5, 10);
    if (!server_kernel.Initialize(0, "127.0.0.1")) {
        state.SkipWithError("kernel did not start");
        return;
    }
    EchoServer server(&server_kernel);
    server.Announce();
    const std::string location = "127.0.0.1:" + std::to_string(server_kernel.GetPort());
    std::vector<double> latencies_us;
    int64_t total_calls = 0;
    double total_seconds = 0;
    for (auto _ : state) {
        std::atomic<int> good{0};
        std::vector<std::vector<double>> per_client(static_cast<size_t>(clients));
        std::vector<std::thread> threads;
        auto start = Clock::now();
        for (int c = 0; c < clients; ++c) {
            // Each client thread has its own kernel and proxy, so no connection is shared; a
            // failed Connect makes no calls, which the count of good replies then catches.
            threads.emplace_back([&, c] {
                ZcomKernel kernel(2, 5, 10);
                EchoProxy proxy(&kernel);
                if (!proxy.Connect(location.c_str(), 0)) return;
                // Reserving up front keeps vector growth out of the loop between timed calls.
                per_client[size_t(c)].reserve(size_t(calls));
                for (int i = 0; i < calls; ++i) {
                    int32_t sum = -1;
                    auto t0 = Clock::now();
                    // The base c * 1000000 makes a reply crossed between clients give a wrong sum;
                    // client 2, call 7 expects 2000007.
                    bool ok = proxy.Add(c * 1000000, i, sum);
                    auto t1 = Clock::now();
                    if (ok && sum == c * 1000000 + i) good.fetch_add(1);
                    per_client[size_t(c)].push_back(
                        std::chrono::duration<double, std::micro>(t1 - t0).count());
                }
            });
        }
        for (auto& t : threads) t.join();
        // Wall time for the round includes starting threads, connecting and joining, not only the
        // calls.
        total_seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (good.load() != clients * calls) {
            state.SkipWithError("a reply was lost or wrong");
            return;
        }
        total_calls += int64_t(clients) * calls;
        // Latencies are merged only after join, as each per_client vector is written by its own
        // thread alone.
        for (auto& v : per_client) latencies_us.insert(latencies_us.end(), v.begin(), v.end());
    }
    std::sort(latencies_us.begin(), latencies_us.end());
    auto percentile = [&](double p) {
        if (latencies_us.empty()) return 0.0;
        // The index is floor(p * n) clamped to the last sample; with 10,000 samples p = 0.99 picks
        // index 9900.
        size_t i = std::min(latencies_us.size() - 1, size_t(p * double(latencies_us.size())));
        return latencies_us[i];
    };
    state.counters["calls_per_s"] = total_seconds > 0 ? double(total_calls) / total_seconds : 0;
    state.counters["p50_us"] = percentile(0.50);
    state.counters["p90_us"] = percentile(0.90);
    state.counters["p99_us"] = percentile(0.99);
    state.counters["max_us"] = latencies_us.empty() ? 0 : latencies_us.back();
}

// Each configuration runs once: 10,000 calls from each of 1, 8 and 32 clients.
BENCHMARK(BM_ZcomCalls)
    ->Args({1, 10000})
    ->Args({8, 10000})
    ->Args({32, 10000})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
