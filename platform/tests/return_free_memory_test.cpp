// Giving freed memory back is safe from many threads at once, also when
// it is the first thing to reach the C library's allocator (as in a
// program whose allocations a sanitizer serves).
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/process/process_services.h"

namespace {

// Starts `threads` threads that all give memory back at the same moment.
void ReturnFromManyThreadsAtOnce(int threads) {
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    bool go = false;
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) {
        pool.emplace_back([&] {
            {
                std::unique_lock<std::mutex> hold(mutex);
                ++waiting;
                changed.notify_all();
                changed.wait(hold, [&] { return go; });
            }
            platform::ReturnFreeMemory();
        });
    }
    {
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait(hold, [&] { return waiting == threads; });
        go = true;
    }
    changed.notify_all();
    for (std::thread& t : pool) t.join();
}

TEST(ReturnFreeMemory, FirstCallsFromManyThreadsAtOnceInAFreshProcess) {
    // Each death-test child is a fresh process in which nothing has given
    // memory back yet; the race of the first calls is hit in a fraction of
    // runs, so several processes race.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int run = 0; run < 8; ++run) {
        EXPECT_EXIT(
            {
                ReturnFromManyThreadsAtOnce(16);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << "run " << run;
    }
}

TEST(ReturnFreeMemory, LaterCallsFromManyThreads) {
    platform::ReturnFreeMemory();
    ReturnFromManyThreadsAtOnce(16);
}

}  // namespace
