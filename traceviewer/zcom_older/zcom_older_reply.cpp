// Byte cap, deadline and deadline watch of an awaited reply.
#include "zcom_older_reply.h"

#include <system_error>

namespace zcom_older {

// Both limits are checked before anything is read, so past either one nothing more is taken from
// in_. A failure from the limits or from in_ sets the same error, and IsOk then stops every later
// read at once.
bool ZcomReplyStream::Read(void* buffer, uint32_t length) {
    if (!IsOk()) return false;
    if (length > max_bytes_ - read_ || ReplyClock::now() >= deadline_) {
        SetError(ZCOM_ERROR_NOT_CONNECTED);
        return false;
    }
    // Counted before the read. With a cap of 100 and 90 already read, a request for 20 fails at
    // the check, while a request for 10 is counted even if in_ then fails.
    read_ += length;
    if (in_.Read(buffer, length)) return true;
    SetError(ZCOM_ERROR_NOT_CONNECTED);
    return false;
}

int64_t ZcomReplyStream::BytesLeft() const {
    const int64_t below = in_.BytesLeft();
    const uint64_t cap_left = max_bytes_ - read_;
    if (below < 0) return -1;
    // An unknown count (-1) from below stays unknown. Otherwise the smaller value wins: 500 left
    // below with 100 of cap left gives 100.
    return uint64_t(below) < cap_left ? below : int64_t(cap_left);
}

// stop_ is only checked at the top of Loop, so an action already running finishes before join
// returns. Entries still waiting in due_ never run.
ZcomReplyWatch::~ZcomReplyWatch() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

uint64_t ZcomReplyWatch::Add(ReplyClock::time_point deadline, std::function<void()> action) {
    std::lock_guard<std::mutex> hold(mutex_);
    // The thread starts on the first Add, under the lock. Ids start at 1, so 0 never names a
    // watch, and running_ uses 0 to mean that nothing runs.
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { Loop(); });
        } catch (const std::system_error&) {
            return 0;
        }
    }
    const uint64_t id = next_id_++;
    due_.emplace(deadline, std::make_pair(id, std::move(action)));
    changed_.notify_all();
    return id;
}

void ZcomReplyWatch::Withdraw(uint64_t id) {
    // The action goes outside the lock: what it holds may take time to end.
    std::function<void()> dropped;
    std::unique_lock<std::mutex> hold(mutex_);
    for (auto it = due_.begin(); it != due_.end(); ++it) {
        if (it->second.first == id) {
            dropped = std::move(it->second.second);
            due_.erase(it);
            hold.unlock();
            return;
        }
    }
    // An id missing from due_ has already run, was never issued, or is running now. Only in the
    // last case does this wait, until Loop resets running_ after the action returns.
    changed_.wait(hold, [&] { return running_ != id; });
}

void ZcomReplyWatch::Loop() {
    std::unique_lock<std::mutex> hold(mutex_);
    while (!stop_) {
        if (due_.empty()) {
            changed_.wait(hold);
            continue;
        }
        const auto first = due_.begin();
        // A copy: the entry may go while this thread waits.
        const ReplyClock::time_point next = first->first;
        if (ReplyClock::now() < next) {
            changed_.wait_until(hold, next);
            continue;
        }
        const uint64_t id = first->second.first;
        std::function<void()> action = std::move(first->second.second);
        due_.erase(first);
        running_ = id;
        hold.unlock();
        // The action runs, and is destroyed on the next line, with the lock released, so it can
        // call Add or Withdraw for another id.
        action();
        action = nullptr;
        hold.lock();
        running_ = 0;
        changed_.notify_all();
    }
}

}  // namespace zcom_older
