// The bounds of one awaited reply at the older level: its results are read
// through a ZcomReplyStream, which takes at most a byte cap in all and
// nothing after the reply's deadline, and a ZcomReplyWatch ends the
// connection at that deadline, so that a read waiting on a peer that drips
// its bytes returns then instead of a read's wait after its last byte.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "zcom_stream.h"

namespace zcom_older {

using ReplyClock = std::chrono::steady_clock;

// Reads from another stream up to a total byte cap and a deadline; past
// either it fails with error 1 before reading on. Writes are refused.
class ZcomReplyStream : public ZcomStream {
  public:
    ZcomReplyStream(ZcomStream& in, uint64_t max_bytes, ReplyClock::time_point deadline)
        : in_(in), max_bytes_(max_bytes), deadline_(deadline) {}

    bool Read(void* buffer, uint32_t length) override;
    bool Write(const void*, uint32_t) override { return false; }
    bool Flush() override { return false; }
    // What the stream below knows to remain, never more than the cap left.
    int64_t BytesLeft() const override;

    uint64_t BytesRead() const { return read_; }

  private:
    ZcomStream& in_;
    const uint64_t max_bytes_;
    const ReplyClock::time_point deadline_;
    uint64_t read_ = 0;
};

// Runs an action at its deadline unless it was withdrawn first; one thread,
// started with the first watch, serves every watch of its owner.
class ZcomReplyWatch {
  public:
    ZcomReplyWatch() = default;
    ~ZcomReplyWatch();
    ZcomReplyWatch(const ZcomReplyWatch&) = delete;
    ZcomReplyWatch& operator=(const ZcomReplyWatch&) = delete;

    // An id for Withdraw; 0 when the watching thread cannot start.
    uint64_t Add(ReplyClock::time_point deadline, std::function<void()> action);
    // After it returns the action of the id does not run and is not running.
    void Withdraw(uint64_t id);

  private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::multimap<ReplyClock::time_point, std::pair<uint64_t, std::function<void()>>> due_;
    uint64_t next_id_ = 1;
    uint64_t running_ = 0;  // the id whose action runs now
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace zcom_older
