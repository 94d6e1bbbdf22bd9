// AppendFile on POSIX descriptors with an advisory exclusive lock.
#include "append_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Opens without O_TRUNC or O_APPEND, so existing bytes stay and writes go at the current offset:
// call SeekToEnd before Append to add at the end.
bool AppendFile::Open(const std::string& path) {
    Close();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    struct stat info {};
    // LOCK_NB makes a lock held by another writer fail at once instead of waiting; the descriptor
    // is closed so none leaks.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool AppendFile::SeekToEnd() { return fd_ >= 0 && ::lseek(fd_, 0, SEEK_END) >= 0; }

bool AppendFile::Append(const void* data, size_t size) {
    if (fd_ < 0) return false;
    const char* bytes = static_cast<const char*>(data);
    // A short write resumes at the first unwritten byte; EINTR retries, and a zero count counts as
    // failure.
    while (size > 0) {
        ssize_t n = ::write(fd_, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

uint64_t AppendFile::Size() const {
    struct stat info {};
    // Zero both when closed and when fstat fails, as for an empty file.
    return fd_ >= 0 && ::fstat(fd_, &info) == 0 ? uint64_t(info.st_size) : 0;
}

void AppendFile::Close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

bool EnsureFolder(const std::string& path) {
    // lstat rejects a symbolic link to a folder that already holds the name.
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace platform
