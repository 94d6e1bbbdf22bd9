// Linux implementation of lock files on flock. The lock belongs to the open
// file, so the kernel drops it when the holder's process ends; a file found
// without lock is stale. Release unlinks before closing, so a claimant that
// opened the old file meanwhile sees that its lock is on a removed file (the
// path no longer names the locked inode) and tries again on a fresh one.
#include "platform/lockfile/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {
namespace {

// Attempts when the file is replaced between open and lock.
constexpr int kAttempts = 8;

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

LockFile::~LockFile() { Release(); }

LockFile::LockFile(LockFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      contentWritten_(other.contentWritten_),
      errorNumber_(other.errorNumber_),
      path_(std::move(other.path_)) {}

LockFile& LockFile::operator=(LockFile&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        contentWritten_ = other.contentWritten_;
        errorNumber_ = other.errorNumber_;
        path_ = std::move(other.path_);
    }
    return *this;
}

bool LockFile::Acquire(const std::string& path, const std::string& content) {
    if (fd_ >= 0) {
        errorNumber_ = EBUSY;
        return false;
    }
    errorNumber_ = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            errorNumber_ = errno;
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            errorNumber_ = errno == EINTR ? EWOULDBLOCK : errno;
            ::close(fd);
            return false;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            fd_ = fd;
            path_ = path;
            // A stale file may hold an older claimant's content.
            contentWritten_ = ::ftruncate(fd, 0) == 0 && WriteAll(fd, content);
            return true;
        }
        ::close(fd);
    }
    errorNumber_ = EWOULDBLOCK;
    return false;
}

void LockFile::Release() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
    contentWritten_ = false;
}

std::string HostNameLockContent() {
    std::string field(32, '\0');
    if (::gethostname(&field[0], field.size() - 1) != 0) field.assign(32, '\0');
    field[31] = '\0';
    return field;
}

}  // namespace platform
