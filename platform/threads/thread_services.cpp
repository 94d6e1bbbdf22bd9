// Linux implementation of the thread services: gettid, nanosleep through the
// standard library, and per-thread nice values through setpriority.
#include "platform/threads/thread_services.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace platform {

uint64_t CurrentThreadId() { return uint64_t(::syscall(SYS_gettid)); }

void SleepMilliseconds(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool SetCurrentThreadPriority(int code) {
    int raise_by;
    if (code == -2) {
        raise_by = 10;
    } else if (code == -1) {
        raise_by = 5;
    } else {
        return true;
    }
    int process_nice = ::getpriority(PRIO_PROCESS, 0);
    return ::setpriority(PRIO_PROCESS, id_t(CurrentThreadId()), process_nice + raise_by) == 0;
}

}  // namespace platform
