// ZcomEvent: a manual-reset event, created not signalled. Once set it stays
// set, releasing every waiter, until Reset.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

constexpr uint32_t ZCOM_INFINITE = 0xFFFFFFFFu;

class ZcomEvent {
  public:
    ZcomEvent() = default;
    virtual ~ZcomEvent() = default;
    ZcomEvent(const ZcomEvent&) = delete;
    ZcomEvent& operator=(const ZcomEvent&) = delete;

    void Set();
    void Reset();
    // Waits up to ms milliseconds (ZCOM_INFINITE: without limit) on the
    // monotonic clock; true unless the wait timed out.
    bool Wait(uint32_t ms);

  private:
    std::mutex mutex_;
    std::condition_variable signalled_;
    bool set_ = false;
};
