/*
 * Takes the file lock by polling. Each try opens the lock file and asks for a non-blocking
 * exclusive lock. On success it reads up to 4096 bytes and the end offset, then keeps the
 * descriptor in `handle`, which the destructor closes to release the lock.
 */
#include "inter_process_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

InterProcessFileLock::InterProcessFileLock(const std::string& path) : path(path) {}

InterProcessFileLock::~InterProcessFileLock() {
    if (handle >= 0) close(handle);
}

int32_t InterProcessFileLock::lock(uint32_t pauseMs, uint32_t timeoutMs) {
    std::lock_guard<std::mutex> hold(mutex);
    // A call on an object that already holds the lock returns at once without reopening the file.
    if (handle >= 0) return 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // An existing file only; the exclusive whole-file lock keeps every
        // other holder (another process or another object) out while open.
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                char buffer[4096];
                ssize_t n;
                do {
                    n = read(fd, buffer, sizeof buffer);
                } while (n < 0 && errno == EINTR);
                const off_t end = lseek(fd, 0, SEEK_END);
                if (n >= 0 && end >= 0) {
                    handle = fd;
                    bytesRead = uint32_t(n);
                    lockOffset = uint32_t(end);
                    return 0;
                }
            }
            close(fd);
        }
        // The deadline is checked after each try, so a timeout of 0 still makes one attempt.
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
}
