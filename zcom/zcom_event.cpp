// ZcomEvent on a condition variable; timed waits use the steady clock.
#include "zcom_event.h"

#include <chrono>

void ZcomEvent::Set() {
    std::lock_guard<std::mutex> hold(mutex_);
    set_ = true;
    signalled_.notify_all();
}

void ZcomEvent::Reset() {
    std::lock_guard<std::mutex> hold(mutex_);
    set_ = false;
}

bool ZcomEvent::Wait(uint32_t ms) {
    std::unique_lock<std::mutex> hold(mutex_);
    if (ms == ZCOM_INFINITE) {
        signalled_.wait(hold, [this] { return set_; });
        return true;
    }
    return signalled_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return set_; });
}
