// Memory of the demo trace producer, at its default limits, while many peers
// each send a SetFilter of up to 262,144 one-byte entries (1.75 MiB on the
// wire, within the filter's, the entries' and the frame's limits) at once,
// and after they have all gone. Counters: the producer's peak and final resident
// megabytes and how many filters were taken or refused.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/producer_child.h"
#include "tests/raw_peer.h"
#include "trace_producer.h"
#include "zcom_container.h"

namespace {

using namespace zcom_test;

constexpr double kMegabyte = 1e6;

// The raw SetFilter call, without the handle (bytes 1 to 4).
Bytes FilterCall(uint32_t entries) {
    Bytes b{3, 0, 0, 0, 0};
    Put16(b, ITraceProducer::kSetFilter);
    Put32(b, 1);
    const Bytes filter = ByteEntriesFilter(entries);
    b.insert(b.end(), filter.begin(), filter.end());
    return b;
}

// True when the filter was taken (its reply came), false when refused.
bool SendFilter(uint16_t port, const Bytes& filter) {
    RawPeer peer(port);
    Bytes connect{1};
    Put32(connect, kTraceProducerInterfaceId);
    Put32(connect, 0);
    Put32(connect, 1);
    if (!peer.Send(connect)) return false;
    Bytes reply = peer.Receive(13, 60000);
    if (reply.size() != 13) return false;
    Bytes call = filter;
    for (int i = 0; i < 4; ++i) call[1 + i] = reply[5 + i];
    if (!peer.Send(call)) return false;
    return peer.Receive(5, 120000).size() == 5;
}

void FilterFlood(benchmark::State& state) {
    const int peers = int(state.range(0));
    const Bytes filter = FilterCall(uint32_t(state.range(1)));
    for (auto _ : state) {
        ProducerChild producer;
        if (producer.Port() == 0) {
            state.SkipWithError("demo producer did not start");
            return;
        }
        std::atomic<int> taken{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < peers; ++i)
            threads.emplace_back([&] { taken += SendFilter(producer.Port(), filter) ? 1 : 0; });
        for (std::thread& t : threads) t.join();
        // Once every peer has gone, the freed heap goes back within moments.
        uint64_t after = producer.ResidentBytes();
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            after = std::min(after, producer.ResidentBytes());
        }
        state.counters["peak_MB"] = double(producer.PeakResidentBytes()) / kMegabyte;
        state.counters["after_MB"] = double(after) / kMegabyte;
        state.counters["taken"] = taken.load();
        state.counters["refused"] = peers - taken.load();
    }
}
BENCHMARK(FilterFlood)
    ->Args({140, ZcomContainer::kMaxReadEntries - 1})
    ->Args({140, ZcomContainer::kMaxReadEntries / 2})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
