#include "hotfolder/move_entry.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "hotfolder/content_digest.h"
#include "platform/files/move_file.h"
#include "platform/files/temporary_name.h"

namespace {

// The link's target text; false with errno when it cannot be read.
bool LinkTarget(const std::string& path, std::string& target) {
    std::vector<char> buffer(256);
    for (;;) {
        // readlink does not add a terminator, and a result that fills the buffer may be cut off.
        // The buffer therefore doubles from 256 up to 65536 bytes, after which ENAMETOOLONG is
        // reported, so targets of up to 65535 bytes are read.
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return false;
        if (static_cast<size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<size_t>(n));
            return true;
        }
        if (buffer.size() >= 65536) {
            errno = ENAMETOOLONG;
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// A new link at `to` with the target of the link `from`, made beside `to`
// first under a name no other entry has and renamed into place.
int PlaceLinkCopy(const std::string& from, const std::string& to, bool replace) {
    std::string target;
    if (!LinkTarget(from, target)) return errno;
    std::string temporary;
    int error = EEXIST;
    // Up to 64 fresh names are tried while symlink fails with EEXIST; any other error stops the
    // loop at once.
    for (int attempt = 0; attempt < 64 && error == EEXIST; ++attempt) {
        temporary = platform::TemporaryPathBeside(to);
        error = ::symlink(target.c_str(), temporary.c_str()) == 0 ? 0 : errno;
    }
    if (error != 0) return error;
    if (replace) {
        if (::rename(temporary.c_str(), to.c_str()) != 0) error = errno;
    } else if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        error = errno;
    }
    // On failure the temporary link is removed, so no stray entry stays beside `to`.
    if (error != 0) ::unlink(temporary.c_str());
    return error;
}

}  // namespace

bool IsSymbolicLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int MoveEntry(const std::string& from, const std::string& to, bool replace) {
    // An entry that lstat cannot examine, a missing one included, is not a link and goes to
    // platform::MoveFile.
    if (!IsSymbolicLink(from)) return platform::MoveFile(from, to, replace);
    int error = 0;
    if (replace) {
        if (::rename(from.c_str(), to.c_str()) == 0) return 0;
        error = errno;
    } else {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
        error = errno;
    }
    // Only a move across file systems falls back to copying. If the final unlink fails, the link
    // exists at both paths and unlink's error is returned.
    if (error != EXDEV) return error;
    error = PlaceLinkCopy(from, to, replace);
    if (error != 0) return error;
    return ::unlink(from.c_str()) == 0 ? 0 : errno;
}

int CopyEntry(const std::string& from, const std::string& to, bool replace) {
    if (!IsSymbolicLink(from)) return platform::CopyFile(from, to, replace);
    return PlaceLinkCopy(from, to, replace);
}

bool SameCopy(const std::string& original, const std::string& copy) {
    if (IsSymbolicLink(original)) {
        std::string target, copyTarget;
        // A link never matches a copy that is not a link.
        return IsSymbolicLink(copy) && LinkTarget(original, target) && LinkTarget(copy, copyTarget) &&
               target == copyTarget;
    }
    std::string ours, theirs;
    return ContentDigest(original, ours) && ContentDigest(copy, theirs) && ours == theirs;
}
