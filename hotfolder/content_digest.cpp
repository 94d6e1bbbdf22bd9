/*
 * Hashes a regular file through one descriptor and keeps the digest only when its size and
 * modification time match before and after reading.
 */
#include "hotfolder/content_digest.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/files/file_digest.h"

bool ContentDigest(const std::string& path, std::string& digest, struct stat* noted) {
    digest.clear();
    // O_NOFOLLOW makes a symbolic link fail to open, and O_NONBLOCK keeps a FIFO from blocking the
    // open before the regular-file test rejects it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat before {};
    struct stat after {};
    std::string error;
    const bool ok = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode) &&
                    platform::Sha256OfOpenFile(fd, static_cast<uint64_t>(before.st_size), digest, error) &&
                    ::fstat(fd, &after) == 0 && after.st_size == before.st_size &&
                    after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
                    after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
    ::close(fd);
    if (!ok) {
        digest.clear();
        return false;
    }
    if (noted != nullptr) *noted = before;
    return true;
}
