// Memory of the demo trace producer, at its default limits, while many peers
// each send a SetFilter (within the filter's, the entries' and the frame's
// limits) at once, and after they have all gone. The filters hold one kind
// of entry each: one-byte values (262,144 of them are 1.75 MiB on the wire),
// empty wide texts, or wide texts of 31 characters, which just pass the
// inline room and get a buffer of their own. Counters: the producer's peak
// and final resident megabytes and how many filters were taken or refused.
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

enum FilterKind {
    kByteEntries = 0,
    kEmptyWideTexts = 1,
    kWideTextsOf31 = 2,
    kTextsOf1 = 3,
    kByteArraysOf3 = 4
};

// A filter of `entries` one-character texts.
Bytes OneCharacterTextsFilter(uint32_t entries) {
    Bytes b;
    PutText(b, "");
    Put32(b, entries);
    for (uint32_t i = 0; i < entries; ++i) {
        Put16(b, ZCOM_TYPE_STRING);
        Put32(b, 0);
        Put32(b, 2);
        Put8(b, 'a');
        Put8(b, 0);
    }
    return b;
}

// A filter of `entries` arrays of three bytes.
Bytes ThreeByteArraysFilter(uint32_t entries) {
    Bytes b;
    PutText(b, "");
    Put32(b, entries);
    for (uint32_t i = 0; i < entries; ++i) {
        Put16(b, ZCOM_TYPE_UNSIGNED_CHAR_ARRAY);
        Put32(b, 0);
        Put32(b, 3);
        for (int c = 0; c < 3; ++c) Put8(b, uint8_t(c));
    }
    return b;
}

// A filter of `entries` wide texts of `length` characters.
Bytes WideTextsFilter(uint32_t entries, uint32_t length) {
    Bytes b;
    PutText(b, "");
    Put32(b, entries);
    for (uint32_t i = 0; i < entries; ++i) {
        Put16(b, ZCOM_TYPE_WSTRING);
        Put32(b, 0);
        Put32(b, length + 1);
        for (uint32_t c = 0; c < length; ++c) Put16(b, 0x00e9);
        Put16(b, 0);
    }
    return b;
}

// The raw SetFilter call, without the handle (bytes 1 to 4).
Bytes FilterCall(uint32_t entries, int kind) {
    Bytes b{3, 0, 0, 0, 0};
    Put16(b, ITraceProducer::kSetFilter);
    Put32(b, 1);
    const Bytes filter = kind == kByteEntries      ? ByteEntriesFilter(entries)
                         : kind == kEmptyWideTexts ? WideTextsFilter(entries, 0)
                         : kind == kWideTextsOf31  ? WideTextsFilter(entries, 31)
                         : kind == kTextsOf1       ? OneCharacterTextsFilter(entries)
                                                   : ThreeByteArraysFilter(entries);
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

// `peers` peers each send the filter at once; returns how many were taken
// and sets *after to the producer's resident bytes once they have gone
// (the freed heap goes back within moments).
int Flood(const ProducerChild& producer, int peers, const Bytes& filter, uint64_t* after) {
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < peers; ++i)
        threads.emplace_back([&] { taken += SendFilter(producer.Port(), filter) ? 1 : 0; });
    for (std::thread& t : threads) t.join();
    *after = producer.ResidentBytes();
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        *after = std::min(*after, producer.ResidentBytes());
    }
    return taken.load();
}

void FilterFlood(benchmark::State& state) {
    const int peers = int(state.range(0));
    const Bytes filter = FilterCall(uint32_t(state.range(1)), int(state.range(2)));
    for (auto _ : state) {
        ProducerChild producer({}, TRACE_DEMO_PRODUCER, 3600);
        if (producer.Port() == 0) {
            state.SkipWithError("demo producer did not start");
            return;
        }
        uint64_t after = 0;
        const int taken = Flood(producer, peers, filter, &after);
        state.counters["peak_MB"] = double(producer.PeakResidentBytes()) / kMegabyte;
        state.counters["after_MB"] = double(after) / kMegabyte;
        state.counters["taken"] = taken;
        state.counters["refused"] = peers - taken;
    }
}
// Arguments: peers, entries per filter, FilterKind. 50,000 wide texts of 31
// characters are 3.7 MB on the wire, within the filter's 4 MiB.
BENCHMARK(FilterFlood)
    ->ArgNames({"peers", "entries", "kind"})
    ->Args({140, ZcomContainer::kMaxReadEntries - 1, kByteEntries})
    ->Args({140, ZcomContainer::kMaxReadEntries / 2, kByteEntries})
    ->Args({16, ZcomContainer::kMaxReadEntries - 1, kEmptyWideTexts})
    ->Args({140, ZcomContainer::kMaxReadEntries - 1, kEmptyWideTexts})
    ->Args({140, ZcomContainer::kMaxReadEntries / 2, kEmptyWideTexts})
    ->Args({140, 50000, kWideTextsOf31})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Rounds of peers sending filters at once to one producer that already
// keeps an accepted filter (of `kept` empty wide texts; each later accepted
// filter is kept in its place). Counters: the peak over all rounds, the
// most resident after any round once its peers had gone, and the filters
// taken and refused in all.
void FilterRounds(benchmark::State& state) {
    const int peers = int(state.range(0));
    const Bytes filter = FilterCall(uint32_t(state.range(1)), int(state.range(2)));
    const int rounds = int(state.range(3));
    const Bytes kept = FilterCall(uint32_t(state.range(4)), kEmptyWideTexts);
    for (auto _ : state) {
        ProducerChild producer({}, TRACE_DEMO_PRODUCER, 3600);
        if (producer.Port() == 0) {
            state.SkipWithError("demo producer did not start");
            return;
        }
        if (!SendFilter(producer.Port(), kept)) {
            state.SkipWithError("the first filter was refused");
            return;
        }
        int taken = 0;
        uint64_t most_after = 0;
        for (int round = 0; round < rounds; ++round) {
            uint64_t after = 0;
            taken += Flood(producer, peers, filter, &after);
            most_after = std::max(most_after, after);
        }
        state.counters["peak_MB"] = double(producer.PeakResidentBytes()) / kMegabyte;
        state.counters["after_MB"] = double(most_after) / kMegabyte;
        state.counters["taken"] = taken;
        state.counters["refused"] = peers * rounds - taken;
    }
}
// Arguments: peers, entries per filter, FilterKind, rounds, entries of the
// filter kept before (90,000 empty wide texts build about 14 MiB).
BENCHMARK(FilterRounds)
    ->ArgNames({"peers", "entries", "kind", "rounds", "kept"})
    ->Args({16, 110000, kTextsOf1, 4, 90000})
    ->Args({140, 110000, kTextsOf1, 4, 90000})
    ->Args({140, 110000, kByteArraysOf3, 4, 90000})
    ->Args({140, 98000, kEmptyWideTexts, 4, 90000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
