// Waiting for a condition in the Zcom tests: polled, bounded in time.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace zcom_test {

// Polls the condition until it holds or the time is up; the result is the
// condition's last value.
inline bool Within(int ms, const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace zcom_test
