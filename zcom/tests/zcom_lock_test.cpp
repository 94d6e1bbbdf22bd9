// ZcomMutex, ZcomEvent and ZcomLock across threads: recursion, the
// manual-reset event, first-come-first-served release and unlocking from
// another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "zcom_event.h"
#include "zcom_lock.h"
#include "zcom_mutex.h"

// Lets the tests see how many requests a lock has queued.
class ZcomLockProbe {
  public:
    static int32_t Taken(ZcomLock& lock) {
        std::lock_guard<std::mutex> hold(lock.mutex_);
        return lock.taken_;
    }
};

namespace {

void WaitUntilTaken(ZcomLock& lock, int32_t taken) {
    while (ZcomLockProbe::Taken(lock) < taken) std::this_thread::yield();
}

TEST(ZcomMutex, OwnerMayLockAgain) {
    ZcomMutex m;
    m.Lock();
    m.Lock();
    m.Unlock();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        ZcomMutexHolder hold(m);
        entered = true;
    });
    EXPECT_FALSE(entered);
    m.Unlock();
    other.join();
    EXPECT_TRUE(entered);
}

TEST(ZcomEvent, ManualResetStaysSetUntilReset) {
    ZcomEvent e;
    EXPECT_FALSE(e.Wait(0));
    e.Set();
    EXPECT_TRUE(e.Wait(0));
    EXPECT_TRUE(e.Wait(0));  // no automatic reset
    e.Reset();
    EXPECT_FALSE(e.Wait(0));
}

TEST(ZcomEvent, SetReleasesEveryWaiter) {
    ZcomEvent e;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (e.Wait(ZCOM_INFINITE)) ++released;
        });
    }
    e.Set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(released, 3);
}

TEST(ZcomEvent, TimedWaitEndsWhenSetFromAnotherThread) {
    ZcomEvent e;
    std::thread setter([&] { e.Set(); });
    EXPECT_TRUE(e.Wait(60000));
    setter.join();
}

TEST(ZcomLock, WaitersAreReleasedInCallOrder) {
    ZcomLock lock;
    lock.Lock();
    std::mutex order_mutex;
    std::vector<int> order;
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&, i] {
            lock.Lock();
            {
                std::lock_guard<std::mutex> hold(order_mutex);
                order.push_back(i);
            }
            lock.Unlock();
        });
        // Thread i has drawn its ticket before thread i + 1 starts.
        WaitUntilTaken(lock, 2 + i);
    }
    lock.Unlock();
    for (auto& t : threads) t.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(lock.TryLock());  // free again
}

TEST(ZcomLock, AnotherThreadMayUnlock) {
    ZcomLock lock;
    lock.Lock();  // held by this thread ("A")
    std::atomic<bool> c_passed{false};
    std::thread c([&] {
        lock.Lock();
        c_passed = true;
    });
    WaitUntilTaken(lock, 2);
    EXPECT_FALSE(c_passed);
    std::thread b([&] { lock.Unlock(); });
    b.join();
    c.join();
    EXPECT_TRUE(c_passed);
}

TEST(ZcomLock, SecondLockByHolderWaitsForAnotherThreadsUnlock) {
    // The reply-lock pattern: lock, hand the lock to a signaller, lock
    // again to wait for its unlock.
    ZcomLock reply;
    reply.Lock();
    std::thread signaller([&] {
        WaitUntilTaken(reply, 2);
        reply.Unlock();
    });
    reply.Lock();
    signaller.join();
    EXPECT_FALSE(reply.TryLock());
    reply.Unlock();
    EXPECT_TRUE(reply.TryLock());
}

}  // namespace
