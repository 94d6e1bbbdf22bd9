// ZcomLock: each Lock on a held lock draws ticket t = taken and waits until
// t unlocks have happened since the lock was last free, so holders are
// served in arrival order. Every waiter sleeps on a condition variable of
// its own, queued in ticket order; an Unlock wakes only the waiter whose
// turn has come, so a lock with many waiters costs one wake-up per hand-over.
// The hand-over is decided under the mutex: no unlock can be lost between a
// waiter's check and its sleep, however many threads unlock.
#include "zcom_lock.h"

void ZcomLock::Lock() {
    std::unique_lock<std::mutex> hold(mutex_);
    if (released_ == taken_) {
        released_ = 0;
        taken_ = 1;
        return;
    }
    Waiter self;
    self.ticket = taken_++;
    waiters_.push_back(&self);
    self.turn.wait(hold, [&] { return self.go; });
}

void ZcomLock::Unlock() {
    std::lock_guard<std::mutex> hold(mutex_);
    ++released_;
    // Notified under the mutex: the waiter's record lives on its stack and
    // goes as soon as it sees its flag.
    while (!waiters_.empty() && waiters_.front()->ticket <= released_) {
        Waiter* next = waiters_.front();
        waiters_.pop_front();
        next->go = true;
        next->turn.notify_one();
    }
}

bool ZcomLock::TryLock() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (released_ != taken_) return false;
    released_ = 0;
    taken_ = 1;
    return true;
}
