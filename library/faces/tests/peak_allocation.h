// Peak memory a piece of work takes above what the process held when the
// measure began. Under AddressSanitizer the allocator's hooks count every
// block (its quarantine keeps freed memory resident, so the resident set
// says nothing there); otherwise the resident set's high-water mark, reset
// when the measure begins, less the resident set at that moment.
#pragma once

#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator interface (its header is not installed
// with the compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

namespace peak {

#if defined(__SANITIZE_ADDRESS__)
inline std::atomic<bool> counting{false};
inline std::atomic<int64_t> current{0};
inline std::atomic<int64_t> highest{0};

inline void OnMalloc(const volatile void*, size_t size) {
    if (!counting.load(std::memory_order_relaxed)) return;
    const int64_t now = current.fetch_add(int64_t(size)) + int64_t(size);
    int64_t seen = highest.load();
    while (now > seen && !highest.compare_exchange_weak(seen, now)) {
    }
}

inline void OnFree(const volatile void* p) {
    if (p == nullptr || !counting.load(std::memory_order_relaxed)) return;
    current.fetch_sub(int64_t(__sanitizer_get_allocated_size(p)));
}
#else
// A "kB" field of /proc/self/status in bytes; -1 when absent.
inline int64_t StatusBytes(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0) return std::stoll(line.substr(key.size())) * 1024;
    return -1;
}
#endif

class PeakAllocation {
  public:
    // False when the platform offers no measure (the caller skips).
    bool Start() {
#if defined(__SANITIZE_ADDRESS__)
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        current = 0;
        highest = 0;
        counting = true;
        return installed;
#else
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        reset.close();
        if (!reset) return false;
        base_ = StatusBytes("VmRSS");
        return base_ >= 0;
#endif
    }
    // Bytes above the start at the highest point since.
    int64_t Stop() {
#if defined(__SANITIZE_ADDRESS__)
        counting = false;
        return highest.load();
#else
        return StatusBytes("VmHWM") - base_;
#endif
    }

  private:
    int64_t base_ = 0;
};

}  // namespace peak
