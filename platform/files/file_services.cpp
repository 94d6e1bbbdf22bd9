#include "platform/files/file_services.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/temporary_name.h"

namespace platform {

int FileSize(const std::string& path, uint64_t& size) {
    size = 0;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    size = static_cast<uint64_t>(st.st_size);
    return 0;
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

void ReadOnlyFile::Close() {
    if (data_ != nullptr) ::munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

int ReadOnlyFile::Open(const std::string& path) {
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        error = EINVAL;
    } else if (st.st_size > 0) {
        void* mapped = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED) {
            error = errno;
        } else {
            data_ = static_cast<unsigned char*>(mapped);
            size_ = static_cast<uint64_t>(st.st_size);
        }
    }
    ::close(fd);
    return error;
}

int ReplaceFileContents(const std::string& path, const unsigned char* data, size_t size, const char*& stage) {
    stage = "create";
    std::string temporary;
    const int fd = CreateTemporaryBeside(path, temporary);
    if (fd < 0) return errno;
    int error = 0;
    stage = "write";
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (error == 0) {
        // A file replaced keeps its permissions, and its owner and group
        // where this process may give them; a new one gets what any new
        // file gets under the process's umask.
        struct stat existing {};
        mode_t mode = 0;
        if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
            if (::fchown(fd, existing.st_uid, existing.st_gid) != 0)
                (void)::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
            mode = existing.st_mode & 07777;
        } else {
            mode = ::umask(0);
            ::umask(mode);
            mode = 0666 & ~mode;
        }
        if (::fchmod(fd, mode) != 0) {
            stage = "permissions";
            error = errno;
        }
    }
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
        stage = "rename";
        error = errno;
    }
    if (error != 0) ::unlink(temporary.c_str());
    if (::close(fd) != 0 && error == 0) {
        stage = "close";
        error = errno;
    }
    return error;
}

}  // namespace platform
