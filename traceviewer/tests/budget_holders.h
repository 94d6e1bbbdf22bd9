// Peers that hold shares of a trace producer's frame budget, for the tests
// that show what the viewer does while the producer keeps its filter
// waiting for room: a framed call of the newer level that stops part way,
// a raw SetFilter of one-byte entries that goes on a byte at a time, and a
// thread that sends their bytes at a steady pace. Built byte by byte from
// the wire tables, on plain sockets.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include "receiver/trace_producer_proxy.h"
#include "zcom/tests/raw_peer.h"

namespace quillwatch_test {

// Bytes written to loopback connections of `port` that their reader has not
// taken yet, from the system's table of TCP sockets. The table is not read
// at one instant: a socket that changes meanwhile may be missed or counted
// twice, so callers look more than once (Steadily).
inline uint64_t UnreadBytesOnPort(uint16_t port) {
    std::FILE* table = std::fopen("/proc/net/tcp", "r");
    if (table == nullptr) return UINT64_MAX;
    char line[512];
    uint64_t unread = 0;
    while (std::fgets(line, sizeof line, table) != nullptr) {
        unsigned local_port = 0, remote_port = 0, state = 0;
        unsigned long sending = 0, receiving = 0;
        if (std::sscanf(line, " %*u: %*8X:%4X %*8X:%4X %2X %8lX:%8lX", &local_port, &remote_port, &state,
                        &sending, &receiving) != 5 ||
            state != 1)  // established
            continue;
        if (local_port == port) unread += receiving;
        if (remote_port == port) unread += sending;
    }
    std::fclose(table);
    return unread;
}

// True once `condition` has held on three looks in a row (within 60 s).
inline bool Steadily(const std::function<bool()>& condition) {
    int in_a_row = 0;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         std::chrono::steady_clock::now() < end;) {
        in_a_row = condition() ? in_a_row + 1 : 0;
        if (in_a_row == 3) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// True once the producer on `port` has read every byte sent to it.
inline bool AllBytesRead(uint16_t port) {
    return Steadily([port] { return UnreadBytesOnPort(port) == 0; });
}

// The trace producer's object connected over the peer, as the viewer asks
// for it; its handle, 0 when none was given.
inline uint32_t ConnectProducer(zcom_test::RawPeer& peer) {
    using namespace zcom_test;
    Bytes connect{1};
    Put32(connect, quillwatch::ITraceProducer::kInterfaceId);
    Put32(connect, 0);
    Put32(connect, 1);
    if (!peer.Connected() || !peer.Send(connect)) return 0;
    const Bytes reply = peer.Receive(13);
    return reply.size() == 13 && reply[0] == 2 ? Get32(reply, 5) : 0;
}

// A peer of the producer at the newer level that announces a framed call of
// `frame` bytes and sends only `sent` of them.
inline bool HoldFrame(zcom_test::RawPeer& peer, uint32_t frame, uint32_t sent) {
    using namespace zcom_test;
    Bytes hello{6, 0, 0, 0, 0, 30, 0, 0, 0};
    PutText(hello, "Tarvik Component Object Model");
    if (!peer.Connected() || !peer.Send(hello) || peer.Receive(9).size() != 9) return false;
    const uint32_t handle = ConnectProducer(peer);
    if (handle == 0) return false;
    Bytes call{8};
    Put32(call, frame);
    Put32(call, handle);
    Put16(call, quillwatch::ITraceProducer::kGetTraceData);
    Put32(call, 2);
    call.resize(1 + 4 + sent, 0x77);
    return peer.Send(call);
}

// A raw SetFilter whose container of one-byte entries (7 bytes each on the
// wire) never ends: Begin sends its head and `first` bytes of entries,
// SendNext one more byte each time.
class RawFilterHolder {
  public:
    explicit RawFilterHolder(uint16_t port) : peer(port) {}

    bool Begin(size_t first) {
        using namespace zcom_test;
        const uint32_t handle = ConnectProducer(peer);
        if (handle == 0) return false;
        Bytes call{3};
        Put32(call, handle);
        Put16(call, quillwatch::ITraceProducer::kSetFilter);
        Put32(call, 3);
        PutText(call, "");
        Put32(call, 200000);  // entries announced, within what one container may hold
        const Bytes entries = Next(first);
        call.insert(call.end(), entries.begin(), entries.end());
        return peer.Send(call);
    }
    bool SendNext() { return peer.Send(Next(1)); }

    zcom_test::RawPeer peer;

  private:
    // The next n bytes of the entries: type 4, an empty name, the value 1.
    zcom_test::Bytes Next(size_t n) {
        static const uint8_t kEntry[7] = {4, 0, 0, 0, 0, 0, 1};
        zcom_test::Bytes bytes;
        for (size_t i = 0; i < n; ++i) bytes.push_back(kEntry[next_++ % sizeof kEntry]);
        return bytes;
    }
    size_t next_ = 0;
};

// Runs `step` every `every` on a thread of its own until destroyed.
class Pacer {
  public:
    Pacer(std::chrono::milliseconds every, std::function<void()> step)
        : thread_([this, every, step = std::move(step)] {
              std::unique_lock<std::mutex> hold(mutex_);
              while (!changed_.wait_for(hold, every, [this] { return stop_; })) step();
          }) {}
    ~Pacer() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Pacer(const Pacer&) = delete;
    Pacer& operator=(const Pacer&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace quillwatch_test
