#include "platform/files/take_name.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/files/exchange_file.h"
#include "platform/files/file_digest.h"
#include "platform/files/temporary_name.h"

namespace platform {

namespace {

// The digest of no bytes: what a temporary file made to take another from
// under a name holds until that file comes.
constexpr char kEmptyDigest[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr size_t kChunk = 1 << 16;
// Most bytes a note's copy announces a digest of.
constexpr uint64_t kMaxDigestBytes = uint64_t(1) << 40;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Gate(const StepGate& gate, const char* step, const std::string& path) {
    if (gate) gate(std::string(step) + " " + path);
}

bool CannotRenameNoReplace(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP; }

// Reads up to `size` bytes at `offset`, resuming after interruptions and
// short reads; the number read, -1 on an error.
ssize_t ReadAt(int fd, char* buffer, size_t size, uint64_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += size_t(n);
    }
    return ssize_t(done);
}

// Copies the bytes of `from` from `offset` on into `to` at the same
// offsets. 0 or the system error.
int CopyFrom(int from, int to, uint64_t offset) {
    std::vector<char> buffer(kChunk);
    for (;;) {
        const ssize_t n = ReadAt(from, buffer.data(), buffer.size(), offset);
        if (n < 0) return errno != 0 ? errno : EIO;
        if (n == 0) return 0;
        size_t done = 0;
        while (done < size_t(n)) {
            const ssize_t w = ::pwrite(to, buffer.data() + done, size_t(n) - done, off_t(offset + done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return errno != 0 ? errno : EIO;
            done += size_t(w);
        }
        offset += uint64_t(n);
    }
}

// Gives the copy `to` the permissions, owner (where this process may) and
// modification time of `from`, and flushes it. 0 or the system error; the
// permissions and the time are kept where the file system refuses them
// (FAT and exFAT store neither as asked).
int Finish(int from, int to) {
    struct stat source {};
    if (::fstat(from, &source) != 0) return errno;
    if (::fchown(to, source.st_uid, source.st_gid) != 0) (void)::fchown(to, uid_t(-1), source.st_gid);
    (void)::fchmod(to, source.st_mode & 07777);
    const timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    (void)::futimens(to, times);
    return ::fsync(to) == 0 ? 0 : errno;
}

// Takes the emptied copy `fd` from under `to` again while the name holds
// it. Another writer's file that came there meanwhile goes back under the
// name, or beside it when the name is taken again: where it is then; empty
// when the name held this copy or nothing.
std::string TakeBack(int fd, const std::string& to) {
    if (::ftruncate(fd, 0) != 0) return std::string();
    ExchangeNote note;
    note.recorded = kEmptyDigest;
    note.own = kEmptyDigest;
    note.name = NameOf(to);
    note.copies = true;
    note.placing = kEmptyDigest;
    Aside aside;
    if (MoveAside(to, note, aside) != 0) return std::string();
    if (NameHolds(fd, aside.path)) {
        DropAside(aside);
        return std::string();
    }
    const std::string at = PutBack(aside.path, to, aside.noteFd);
    if (at == aside.path)
        LeaveAside(aside);
    else
        SettleAside(aside);
    return at;
}

}  // namespace

bool NameHolds(int fd, const std::string& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

Taken TakeFreeName(int fromFd, const std::string& to, const StepGate& gate, int& err,
                   const MadeNotes& notes) {
    err = 0;
    const int fd = ::open(to.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        err = errno;
        return err == EEXIST ? Taken::kExists : Taken::kFailed;
    }
    // Held while it is written, so that no settling takes it for a copy a
    // killed writer cut off.
    ::flock(fd, LOCK_EX | LOCK_NB);
    for (const int note : notes)
        if (err == 0 && !RecordMade(note, fd)) err = errno != 0 ? errno : EIO;
    if (err == 0) {
        Gate(gate, "name taken", to);
        err = CopyFrom(fromFd, fd, 0);
    }
    if (err == 0) err = Finish(fromFd, fd);
    if (err != 0) {
        const std::string other = TakeBack(fd, to);
        ::close(fd);
        return other.empty() ? Taken::kFailed : Taken::kTakenOver;
    }
    Gate(gate, "placed", to);
    const bool held = NameHolds(fd, to);
    ::close(fd);
    return held ? Taken::kTaken : Taken::kTakenOver;
}

int ReopenForReading(int fd, const std::string& path) {
    const int reading = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (reading < 0) return -1;
    struct stat held {};
    struct stat opened {};
    if (::fstat(fd, &held) == 0 && ::fstat(reading, &opened) == 0 && held.st_dev == opened.st_dev &&
        held.st_ino == opened.st_ino)
        return reading;
    ::close(reading);
    errno = ESTALE;
    return -1;
}

Prefix CompareAsPrefix(int candidateFd, int wholeFd) {
    struct stat candidate {};
    struct stat whole {};
    if (::fstat(candidateFd, &candidate) != 0 || ::fstat(wholeFd, &whole) != 0) return Prefix::kUnreadable;
    if (!S_ISREG(candidate.st_mode) || !S_ISREG(whole.st_mode) || candidate.st_size > whole.st_size)
        return Prefix::kNot;
    std::vector<char> a(kChunk), b(kChunk);
    uint64_t offset = 0;
    for (;;) {
        const ssize_t n = ReadAt(candidateFd, a.data(), a.size(), offset);
        if (n < 0) return Prefix::kUnreadable;
        if (n == 0) break;
        const ssize_t m = ReadAt(wholeFd, b.data(), size_t(n), offset);
        if (m < 0) return Prefix::kUnreadable;
        if (m != n || !std::equal(a.begin(), a.begin() + n, b.begin())) return Prefix::kNot;
        offset += uint64_t(n);
    }
    char more = 0;
    const ssize_t rest = ReadAt(wholeFd, &more, 1, offset);
    if (rest < 0) return Prefix::kUnreadable;
    return rest == 0 ? Prefix::kWhole : Prefix::kProper;
}

Taken CompleteCutOff(int fromFd, const std::string& to, int noteFd, int& err) {
    err = 0;
    const int fd = OpenUnheld(to, true);
    if (fd < 0) return Taken::kExists;
    const Prefix prefix = IsMadeFor(noteFd, fd) ? CompareAsPrefix(fd, fromFd) : Prefix::kNot;
    if (prefix != Prefix::kProper) {
        ::close(fd);
        return prefix == Prefix::kWhole ? Taken::kTaken : Taken::kExists;
    }
    struct stat copy {};
    err = ::fstat(fd, &copy) == 0 ? CopyFrom(fromFd, fd, uint64_t(copy.st_size)) : errno;
    if (err == 0) err = Finish(fromFd, fd);
    if (err != 0) {
        ::close(fd);
        return Taken::kFailed;
    }
    const bool held = NameHolds(fd, to);
    ::close(fd);
    return held ? Taken::kTaken : Taken::kTakenOver;
}

int MoveAside(const std::string& path, const ExchangeNote& note, Aside& aside) {
    std::string temporary;
    const int fd = CreateTemporaryBeside(path, temporary);
    if (fd < 0) return errno;
    const std::string notePath = ExchangeNotePath(temporary);
    const int noteFd = WriteExchangeNote(notePath, note);
    if (noteFd < 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        ::close(fd);
        return err;
    }
    // The empty temporary file is the mover's own: the rename over it takes
    // exactly the entry under the name, whatever it is by then.
    if (::rename(path.c_str(), temporary.c_str()) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        CloseExchangeNote(noteFd, notePath, true);
        ::close(fd);
        return err;
    }
    ::close(fd);
    aside.path = temporary;
    aside.note = notePath;
    aside.noteFd = noteFd;
    return 0;
}

void DropAside(Aside& aside) {
    if (aside.noteFd < 0) return;
    ::unlink(aside.path.c_str());
    SettleAside(aside);
}

void SettleAside(Aside& aside) {
    CloseExchangeNote(aside.noteFd, aside.note, true);
    aside.noteFd = -1;
}

void LeaveAside(Aside& aside) {
    CloseExchangeNote(aside.noteFd, aside.note, false);
    aside.noteFd = -1;
}

int PlaceNew(const std::string& part, const std::string& to, const std::string& own, const StepGate& gate) {
    if (::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int err = errno;
    if (!CannotRenameNoReplace(err)) return err;
    // The note names the copy by its name in the part's folder.
    struct stat partFolder {};
    struct stat toFolder {};
    if (::stat(FolderOf(part).c_str(), &partFolder) != 0 || ::stat(FolderOf(to).c_str(), &toFolder) != 0)
        return errno;
    if (partFolder.st_dev != toFolder.st_dev || partFolder.st_ino != toFolder.st_ino) return EXDEV;
    const int fd = ::open(part.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    ExchangeNote note;
    note.own = own;
    std::string error;
    if (note.own.empty() && !Sha256OfOpenFile(fd, kMaxDigestBytes, note.own, error)) {
        ::close(fd);
        return EIO;
    }
    note.recorded = note.own;
    note.name = NameOf(to);
    note.copies = true;
    note.placing = note.own;
    const std::string notePath = ExchangeNotePath(part);
    const int noteFd = WriteExchangeNote(notePath, note);
    if (noteFd < 0) {
        const int noteError = errno;
        ::close(fd);
        return noteError;
    }
    int copyError = 0;
    const Taken taken = TakeFreeName(fd, to, gate, copyError, {noteFd});
    ::close(fd);
    int result = 0;
    switch (taken) {
        case Taken::kTaken:
            // The copy holds the name; the part goes before its note.
            ::unlink(part.c_str());
            break;
        case Taken::kExists:
        case Taken::kTakenOver:
            result = EEXIST;
            break;
        case Taken::kFailed:
            result = copyError;
            break;
    }
    CloseExchangeNote(noteFd, notePath, true);
    return result;
}

}  // namespace platform
