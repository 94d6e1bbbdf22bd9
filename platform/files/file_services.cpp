#include "platform/files/file_services.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/exchange_file.h"
#include "platform/files/file_digest.h"
#include "platform/files/take_name.h"
#include "platform/files/temporary_name.h"
#include "platform/files/test_gate.h"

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

namespace {

// Writes the bytes to a new temporary file beside `path` with the
// permissions the file at `path` has (a new file's otherwise) and names it
// by `place` (descriptor, temporary, keep) -> 0 or a system error code;
// `keep` set says that the temporary name no longer holds this writer's
// file, which then stays.
template <typename Place>
int WriteThroughTemporary(const std::string& path, const unsigned char* data, size_t size, const char*& stage,
                          Place place, const char* placeStage) {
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
    bool keep = false;
    if (error == 0) {
        error = place(fd, temporary, keep);
        if (error != 0) stage = placeStage;
    }
    if (error != 0 && !keep) ::unlink(temporary.c_str());
    if (::close(fd) != 0 && error == 0) {
        stage = "close";
        error = errno;
    }
    return error;
}

int64_t Nanoseconds(const struct timespec& time) { return int64_t(time.tv_sec) * 1000000000 + time.tv_nsec; }

}  // namespace

int ReplaceFileContents(const std::string& path, const unsigned char* data, size_t size, const char*& stage) {
    return WriteThroughTemporary(
        path, data, size, stage,
        [&path](int, const std::string& temporary, bool&) {
            return ::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
        },
        "rename");
}

ExistingFile ExistingFileAt(const std::string& path) {
    ExistingFile file;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return file;
    file.exists = true;
    file.device = static_cast<uint64_t>(st.st_dev);
    file.inode = static_cast<uint64_t>(st.st_ino);
    file.size = static_cast<uint64_t>(st.st_size);
    file.modified = Nanoseconds(st.st_mtim);
    file.changed = Nanoseconds(st.st_ctim);
    return file;
}

int SaveFileContents(const std::string& path, const unsigned char* data, size_t size,
                     const ExistingFile& agreed, const char*& stage, std::string& why,
                     std::vector<std::string>* settled, FilesChanged* changed) {
    why.clear();
    if (changed != nullptr) *changed = FilesChanged();
    // What a killed save to this name left goes first: a file it had taken
    // from under the name comes back before the name is looked at.
    SettleExchangeNotesOf(path, settled);
    RemoveLeftTemporariesOf(path);
    const std::string own = Sha256Hex(data, size);
    const StepGate placing = [](const std::string& point) { PassTestGate(kSaveTakenOutTestGate, point); };
    return WriteThroughTemporary(
        path, data, size, stage,
        [&](int fd, const std::string& temporary, bool& keep) {
            if (!agreed.exists) return PlaceNew(temporary, path, own, placing);
            const ExistingFile now = ExistingFileAt(path);
            if (!now.exists) return PlaceNew(temporary, path, own, placing);
            if (now != agreed) return EEXIST;
            // The file agreed to is taken out in the same step as the new
            // one goes in, and checked as it came out: the same file (device
            // and inode) with the size and modification time agreed to (its
            // status change time is the move's own by then).
            AgreedReplace how;
            how.own = own;
            // The notes record no file of the user's as one that may go: a
            // save killed before it said it was done is settled by putting
            // the file that came out back under its name (or beside the file
            // that holds the name by then), and only this save's own bytes
            // are removed.
            how.recorded = how.own;
            how.isAgreed = [&agreed](const std::string& cameOut) {
                const ExistingFile out = ExistingFileAt(cameOut);
                return out.exists && out.device == agreed.device && out.inode == agreed.inode &&
                       out.size == agreed.size && out.modified == agreed.modified;
            };
            how.beforeExchange = [](const std::string& point) { PassTestGate(kSaveTestGate, point); };
            how.afterExchange = placing;
            switch (ReplaceAgreed(fd, temporary, path, how, why, keep, changed)) {
                case Replaced::kReplaced:
                    return 0;
                case Replaced::kNotAgreed:
                    return EEXIST;
                case Replaced::kGone:
                    return PlaceNew(temporary, path, own, placing);
                case Replaced::kFailed:
                    break;
            }
            return EIO;
        },
        "place");
}

}  // namespace platform
