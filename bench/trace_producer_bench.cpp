// Records per second from CTraceQvt::Printf on the tracing side to a reader
// that polls ITraceProducer::GetTraceData over a loopback connection, as the
// trace viewer does. The reader is a raw older-level peer in this process.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "trace_collector.h"
#include "trace_producer.h"
#include "trace_qvt.h"
#include "zcom_kernel.h"

namespace {

// Blocking reads with a time limit from a connected socket.
class LoopbackReader : public ZcomStream {
  public:
    // A failed socket or connect only leaves ok() false, which the benchmark checks before any
    // Write or Read.
    explicit LoopbackReader(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    ~LoopbackReader() override { ::close(fd_); }

    // Buffered as a real client's stream is, so the reader's many small
    // field reads do not each cost a system call.
    bool Read(void* buffer, uint32_t length) override {
        auto* out = static_cast<uint8_t*>(buffer);
        // Read returns only once exactly `length` bytes are copied, serving them from the buffer
        // and refilling it with one recv whenever it is empty.
        for (uint32_t done = 0; done < length;) {
            if (start_ == end_) {
                pollfd p{fd_, POLLIN, 0};
                // A poll timeout after 5 seconds, a poll error, a closed peer and a recv error all
                // end as got <= 0, so a stalled producer fails the run instead of hanging it.
                ssize_t got = ::poll(&p, 1, 5000) > 0 ? ::recv(fd_, buffer_, sizeof buffer_, 0) : -1;
                if (got <= 0) {
                    SetError(ZCOM_ERROR_NOT_CONNECTED);
                    return false;
                }
                start_ = 0;
                end_ = size_t(got);
            }
            // Copies whatever is smaller, the bytes still wanted or those buffered; a 13-byte read
            // against 8 buffered bytes copies 8, refills, then copies 5.
            size_t take = std::min(size_t(length - done), end_ - start_);
            std::memcpy(out + done, buffer_ + start_, take);
            start_ += take;
            done += uint32_t(take);
        }
        return true;
    }
    bool Write(const void* buffer, uint32_t length) override {
        // One send with no retry: a short send counts as failure, and MSG_NOSIGNAL turns a closed
        // peer into an error return instead of SIGPIPE.
        return ::send(fd_, buffer, length, MSG_NOSIGNAL) == ssize_t(length);
    }
    bool Flush() override { return true; }
    bool ok() const { return ok_; }

  private:
    int fd_ = -1;
    bool ok_ = false;
    uint8_t buffer_[65536];
    // Bytes from start_ up to end_ are received but not yet read; start_ == end_ means empty.
    size_t start_ = 0, end_ = 0;
};

// Appends the low `bytes` bytes of v, lowest first; Put(b, 0x0102, 2) appends 0x02 then 0x01, and
// higher bytes are dropped.
void Put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

void BM_PrintfToPollingReader(benchmark::State& state) {
    const int per_poll = int(state.range(0));
    CTraceCollector collector;
    if (!collector.Initialize(0, 0, "127.0.0.1", per_poll + 10, true)) {
        state.SkipWithError("kernel did not start on the loopback interface");
        return;
    }
    {
        // The inner scope closes the reader's socket before collector.Shutdown() runs.
        LoopbackReader reader(ZcomKernel::GetInstance()->GetPort());
        std::vector<uint8_t> connect;
        Put(connect, 1, 1);
        Put(connect, kTraceProducerInterfaceId, 4);
        Put(connect, 0, 4);
        Put(connect, 1, 4);
        uint8_t reply[13] = {};
        if (!reader.ok() || !reader.Write(connect.data(), uint32_t(connect.size())) ||
            !reader.Read(reply, 13)) {
            state.SkipWithError("no connection to the producer");
        } else {
            uint32_t handle = 0;
            // Every later call addresses the producer by the 4 bytes at offset 5 of this reply,
            // copied in host byte order.
            std::memcpy(&handle, reply + 5, 4);
            CTraceQvt trace;
            trace.Init("CBench", "one", true, &collector);
            ZcomContainer filter;
            filter.SetUInt("CBench/one/6", 0);
            collector.SetFilter(filter);
            // Pre-incremented below, so the first call carries 2 and each call a new value.
            uint32_t cookie = 1;
            int64_t records = 0;
            for (auto _ : state) {
                // Each iteration writes a burst of per_poll records and then polls once, so its
                // time covers both writing and reading the burst.
                for (int i = 0; i < per_poll; ++i) trace.Printf(TRACE_VERBOSE, "record %d of the burst", i);
                std::vector<uint8_t> call;
                Put(call, 3, 1);
                Put(call, handle, 4);
                Put(call, ITraceProducer::kGetTraceData, 2);
                Put(call, ++cookie, 4);
                uint8_t head[5];
                ZcomContainer data;
                // The 5-byte head of the reply is read and discarded; only the container after it
                // is counted.
                if (!reader.Write(call.data(), uint32_t(call.size())) || !reader.Read(head, 5) ||
                    !data.Read(reader)) {
                    state.SkipWithError("poll failed");
                    break;
                }
                // One entry of each reply container is not counted as a record.
                records += int64_t(data.GetCount()) - 1;
            }
            // Sums records over all iterations so the report gives records per second.
            state.SetItemsProcessed(records);
        }
    }
    collector.Shutdown();
}
// Bursts of 1, 50 and 500 records per poll, timed by wall clock so waits on the socket count.
BENCHMARK(BM_PrintfToPollingReader)->Arg(1)->Arg(50)->Arg(500)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
