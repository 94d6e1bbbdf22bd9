// Memory of the demo trace producer, at its default limits, while many peers
// each send a SetFilter of up to 262,144 one-byte entries (1.75 MiB on the
// wire, within the filter's, the entries' and the frame's limits) at once,
// and after they have all gone. Counters: the producer's peak and final resident
// megabytes and how many filters were taken or refused.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/raw_peer.h"
#include "trace_producer.h"
#include "zcom_container.h"

extern char** environ;

namespace {

using namespace zcom_test;

// The demo producer as a child, on a port of the system's choice.
class Producer {
  public:
    Producer() {
        int from_child[2];
        if (::pipe2(from_child, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
        char* argv[] = {const_cast<char*>(TRACE_DEMO_PRODUCER), const_cast<char*>("0"),
                        const_cast<char*>("600"), nullptr};
        if (posix_spawn(&pid_, TRACE_DEMO_PRODUCER, &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(from_child[1]);
        out_ = ::fdopen(from_child[0], "r");
        unsigned p = 0;
        if (pid_ > 0 && out_ != nullptr && std::fscanf(out_, "trace producer on 127.0.0.1:%u", &p) == 1)
            port_ = uint16_t(p);
    }
    ~Producer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ != nullptr) std::fclose(out_);
    }
    uint16_t Port() const { return port_; }
    // "VmRSS" or "VmHWM" of the child in megabytes (10^6 bytes).
    double Megabytes(const char* field) const {
        std::FILE* status = std::fopen(("/proc/" + std::to_string(pid_) + "/status").c_str(), "r");
        if (status == nullptr) return 0;
        char line[256];
        unsigned long long kib = 0;
        const std::string format = std::string(field) + ": %llu kB";
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, format.c_str(), &kib) == 1) break;
        }
        std::fclose(status);
        return double(kib) * 1024.0 / 1e6;
    }

  private:
    pid_t pid_ = -1;
    std::FILE* out_ = nullptr;
    uint16_t port_ = 0;
};

// The raw SetFilter call, without the handle (bytes 1 to 4).
Bytes FilterCall(uint32_t entries) {
    Bytes b{3, 0, 0, 0, 0};
    Put16(b, ITraceProducer::kSetFilter);
    Put32(b, 1);
    PutText(b, "");
    Put32(b, entries);
    for (uint32_t i = 0; i < entries; ++i) {
        Put16(b, ZCOM_TYPE_UNSIGNED_CHAR);
        Put32(b, 0);
        Put8(b, 1);
    }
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
        Producer producer;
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
        double after = producer.Megabytes("VmRSS");
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            after = std::min(after, producer.Megabytes("VmRSS"));
        }
        state.counters["peak_MB"] = producer.Megabytes("VmHWM");
        state.counters["after_MB"] = after;
        state.counters["taken"] = taken.load();
        state.counters["refused"] = peers - taken.load();
    }
}
// Peers, entries: filters at the entry limit (each builds more than one
// caller may hold), and of half as many entries (each may be taken).
BENCHMARK(FilterFlood)
    ->Args({140, ZcomContainer::kMaxReadEntries - 1})
    ->Args({140, ZcomContainer::kMaxReadEntries / 2})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
