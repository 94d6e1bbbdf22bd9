// A lock between processes through an existing lock file: the holder keeps
// the file open with an exclusive lock until it is destroyed. Within the
// process, callers of one object are serialised by its mutex; two objects on
// the same file exclude each other like two processes.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

class InterProcessFileLock {
  public:
    explicit InterProcessFileLock(const std::string& path);
    ~InterProcessFileLock();
    InterProcessFileLock(const InterProcessFileLock&) = delete;
    InterProcessFileLock& operator=(const InterProcessFileLock&) = delete;

    // Opens the lock file, reads its first bytes (up to 4096), remembers the
    // end offset and takes the exclusive lock, retrying every `pauseMs`
    // milliseconds. Returns 0 when the lock is held, -1 when it could not be
    // taken within `timeoutMs` (the file missing or held by another holder);
    // the object is then unchanged.
    int32_t lock(uint32_t pauseMs, uint32_t timeoutMs = 5000);
    bool locked() const { return handle >= 0; }

    std::string path;
    int handle = -1;
    uint32_t bytesRead = 0;
    uint32_t lockOffset = 0;

  private:
    std::mutex mutex;
};
