// Lock files: a file next to the item it claims, held under an exclusive
// whole-file lock while the claim lasts and removed when it ends. A lock file
// left behind by a process that ended without removing it holds no lock any
// more and is taken over by the next claimant.
#pragma once

#include <string>

namespace platform {

class LockFile {
  public:
    LockFile() = default;
    ~LockFile();
    LockFile(LockFile&& other) noexcept;
    LockFile& operator=(LockFile&& other) noexcept;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Creates or takes over the file at path and writes content into it.
    // False, with errorNumber set, when another holder has it (EWOULDBLOCK) or
    // the file cannot be created; an object that holds a lock keeps it and
    // refuses (EBUSY). A failed write of the content leaves the lock held and
    // is reported by ContentWritten.
    bool Acquire(const std::string& path, const std::string& content);
    // Removes the file and ends the claim; nothing happens when none is held.
    void Release();

    bool IsHeld() const { return fd_ >= 0; }
    bool ContentWritten() const { return contentWritten_; }
    int ErrorNumber() const { return errorNumber_; }
    const std::string& Path() const { return path_; }

  private:
    int fd_ = -1;
    bool contentWritten_ = false;
    int errorNumber_ = 0;
    std::string path_;
};

// The host name in a field of 32 bytes, NUL-terminated and NUL-padded (cut to
// 31 bytes), the content other claimants find in a lock file.
std::string HostNameLockContent();

}  // namespace platform
