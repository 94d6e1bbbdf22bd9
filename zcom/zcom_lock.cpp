// ZcomLock: each Lock on a held lock draws ticket t = taken and waits until
// t unlocks have happened since the lock was last free, so holders are
// served in arrival order. Waiters sleep on a condition variable that every
// Unlock wakes and re-check the count under the mutex: no unlock can be
// lost between a waiter's check and its sleep, however many threads unlock.
#include "zcom_lock.h"

void ZcomLock::Lock() {
    std::unique_lock<std::mutex> hold(mutex_);
    if (released_ == taken_) {
        released_ = 0;
        taken_ = 1;
        return;
    }
    const int32_t ticket = taken_++;
    unlocked_.wait(hold, [&] { return released_ >= ticket; });
}

void ZcomLock::Unlock() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        ++released_;
    }
    unlocked_.notify_all();
}

bool ZcomLock::TryLock() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (released_ != taken_) return false;
    released_ = 0;
    taken_ = 1;
    return true;
}
