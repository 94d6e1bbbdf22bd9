// ZcomLock: a first-come-first-served ticket lock that any thread may
// release. It serves both as a lock handed between threads (a connection's
// send and receive locks) and as a one-shot signal (a caller locks its reply
// lock, then locks it again to wait until another thread unlocks it). A
// thread that locks a lock it already holds waits for an unlock by another.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

class ZcomLock {
  public:
    ZcomLock() = default;
    virtual ~ZcomLock() = default;
    ZcomLock(const ZcomLock&) = delete;
    ZcomLock& operator=(const ZcomLock&) = delete;

    // Waiters are served in the order in which they called Lock.
    void Lock();
    void Unlock();
    // Takes the lock only when it is free; never waits.
    bool TryLock();

  private:
    friend class ZcomLockProbe;  // lets tests see the queue

    struct Waiter {
        int32_t ticket = 0;
        bool go = false;
        std::condition_variable turn;
    };

    std::mutex mutex_;
    // The waiters in ticket order, each woken alone when its turn comes.
    std::deque<Waiter*> waiters_;
    // Unlocks and lock requests since the lock was last free; it is free
    // when the two are equal, and released <= taken.
    int32_t released_ = 0;
    int32_t taken_ = 0;
};
