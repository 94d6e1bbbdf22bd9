#include "platform/files/move_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files/take_name.h"
#include "platform/files/temporary_name.h"

namespace platform {

namespace {

int CopyBytes(int in, int out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        ssize_t done = 0;
        while (done < n) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return errno;
            done += w;
        }
    }
}

}  // namespace

int CopyFile(const std::string& from, const std::string& to, bool replace) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : (errno != 0 ? errno : EINVAL);
        ::close(in);
        return error;
    }
    // What a killed copy to this name left goes first.
    RemoveLeftTemporariesOf(to);
    if (!replace && ::access(to.c_str(), F_OK) == 0) {
        ::close(in);
        return EEXIST;
    }
    std::string temporary;
    const int out = CreateTemporaryBeside(to, temporary);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = CopyBytes(in, out);
    ::close(in);
    if (error == 0 && ::fchmod(out, st.st_mode & 0777) != 0) error = errno;
    // The data must be on disk before the name appears: the caller may
    // delete the source as soon as this returns.
    if (error == 0 && ::fsync(out) != 0) error = errno;
    if (error == 0) {
        if (replace)
            error = ::rename(temporary.c_str(), to.c_str()) == 0 ? 0 : errno;
        else
            error = PlaceNew(temporary, to);
    }
    if (error != 0) ::unlink(temporary.c_str());
    // The lock is held until the copy has its name or is gone.
    if (::close(out) != 0 && error == 0) error = errno;
    return error;
}

int MoveFile(const std::string& from, const std::string& to, bool replace) {
    int error = 0;
    if (replace) {
        if (::rename(from.c_str(), to.c_str()) == 0) return 0;
        error = errno;
    } else {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
        error = errno;
        if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
            // Without the no-replace rename a hard link fails on an existing
            // name just the same; where links are refused too (FAT and exFAT
            // through FUSE), the copy below takes the name by an exclusive
            // create.
            if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0 ? 0 : errno;
            error = errno;
            if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK) error = EXDEV;
        }
    }
    if (error != EXDEV) return error;
    error = CopyFile(from, to, replace);
    if (error != 0) return error;
    return ::unlink(from.c_str()) == 0 ? 0 : errno;
}

}  // namespace platform
