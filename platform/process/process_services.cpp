// Linux implementation of the process facts: /proc/self/cmdline, getenv,
// localtime_r and malloc_trim.
#include "platform/process/process_services.h"

#include <malloc.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

namespace platform {

std::string ProgramPath() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string first;
    std::getline(in, first, '\0');
    return first;
}

const char* EnvironmentValue(const char* name) { return std::getenv(name); }

std::string LocalDateTimeText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    size_t n = std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S", &local);
    return std::string(text, n);
}

void ReturnFreeMemory() {
    // The allocator sets itself up on its first use and marks itself ready
    // before its lists are: a trim racing that first use on another thread
    // walks lists that are not there yet. An ordinary program has used the
    // allocator long before any thread can get here, but where another
    // allocator serves the program (a sanitizer's), this trim is the first
    // use. The first trim therefore runs alone (a function-local static is
    // initialised once, other threads waiting for it); later ones find the
    // allocator ready.
    static const int first = ::malloc_trim(0);
    (void)first;
    ::malloc_trim(0);
}

void KeepLargeBlocksMapped() {
    // Setting the size also ends the allocator's own adjustment of it.
    constexpr int kLargeBlockBytes = 128 * 1024;
    ::mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}

}  // namespace platform
