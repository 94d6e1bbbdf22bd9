#include "platform/files/exchange_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/file_digest.h"
#include "platform/files/temporary_name.h"

namespace platform {

namespace {

// The digest of no bytes: what a temporary file made for a file moved
// aside holds until that file takes its name.
constexpr char kEmptyDigest[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

std::string NameOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Reason(const char* what, const std::string& path, int err) {
    return std::string(what) + " " + path + ": " + std::strerror(err);
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Writes a note, flushed to disk and locked until the move it announces is
// settled. The descriptor; -1 with errno when it cannot be written.
int WriteNote(const std::string& note, const std::string& text) {
    const int fd = ::open(note.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NewFileMode());
    if (fd < 0) return -1;
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
        const int err = errno != 0 ? errno : EIO;
        ::unlink(note.c_str());
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

// Removes a note once what it announced is settled, or leaves it for the
// clean-up.
void CloseNote(int fd, const std::string& note, bool settled) {
    if (fd < 0) return;
    if (settled) ::unlink(note.c_str());
    ::close(fd);
}

// Whether `path` still names the open file `fd`.
bool Names(int fd, const std::string& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

bool CannotExchange(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP; }

void Gate(const std::function<void(const std::string&)>& gate, const char* what, const std::string& path) {
    if (gate) gate(std::string(what) + " " + path);
}

// Without an exchange: the file under the name moves aside under a locked
// temporary name of its own (announced by a note), is checked there, and
// the part then takes the free name without replacing anything. The test
// gate before it was passed by the exchange tried first.
Replaced ReplaceThroughAside(int partFd, const std::string& part, const std::string& path,
                             const AgreedReplace& how, std::string& why) {
    (void)partFd;
    std::string aside;
    const int asideFd = CreateTemporaryBeside(path, aside);
    if (asideFd < 0) {
        why = Reason("cannot create a temporary file beside", path, errno);
        return Replaced::kFailed;
    }
    const std::string note = ExchangeNotePath(aside);
    const int noteFd = WriteNote(note, ExchangeNoteText(how.recorded, kEmptyDigest, NameOfPath(path)));
    if (noteFd < 0) {
        why = Reason("cannot write the note", note, errno);
        ::unlink(aside.c_str());
        ::close(asideFd);
        return Replaced::kFailed;
    }
    Replaced result = Replaced::kFailed;
    bool settled = true;
    // The empty temporary file is this writer's own: the rename over it
    // takes exactly the entry under the name, whatever it is by then.
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        const int err = errno;
        ::unlink(aside.c_str());
        if (err == ENOENT) {
            result = Replaced::kGone;
        } else {
            why = Reason("cannot move aside", path, err);
        }
    } else if (how.isAgreed(aside)) {
        const int err = PlaceNew(part, path);
        if (err == 0) {
            ::unlink(aside.c_str());
            result = Replaced::kReplaced;
        } else {
            // The new file has no name: the file agreed to goes back where
            // it was, or beside the file that came there meanwhile.
            const bool back = PlaceNew(aside, path) == 0;
            const std::string kept = back ? path : KeepBeside(aside, path);
            settled = !kept.empty();
            why = (err == EEXIST ? "another file came under " + path + " while it was replaced"
                                 : Reason("cannot rename the temporary file to", path, err)) +
                  (back           ? "; the file agreed to be replaced stays under its name"
                   : kept.empty() ? "; the file agreed to be replaced is kept as " + aside
                                  : "; the file agreed to be replaced is kept as " + kept);
        }
    } else {
        // Not the file agreed to: back under its name, or beside the file
        // that came there meanwhile.
        if (PlaceNew(aside, path) == 0) {
            result = Replaced::kNotAgreed;
        } else {
            const std::string kept = KeepBeside(aside, path);
            settled = !kept.empty();
            why = "the files changed while " + path +
                  " was checked; the file taken from under it is kept as " + (kept.empty() ? aside : kept);
        }
    }
    CloseNote(noteFd, note, settled);
    ::close(asideFd);
    return result;
}

}  // namespace

std::string ExchangeNoteText(const std::string& recorded, const std::string& own, const std::string& name) {
    return "zirida exchange\nrecorded " + recorded + "\nown " + own + "\nname " + name + "\n";
}

bool ParseExchangeNote(const std::string& text, std::string& recorded, std::string& own, std::string& name) {
    const std::string head = "zirida exchange\nrecorded ";
    const size_t ownAt = head.size() + 64;
    if (text.size() < ownAt + 5 + 64 + 6 + 2 || text.compare(0, head.size(), head) != 0 ||
        text.compare(ownAt, 5, "\nown ") != 0 || text.compare(ownAt + 5 + 64, 6, "\nname ") != 0 ||
        text.back() != '\n')
        return false;
    recorded = text.substr(head.size(), 64);
    own = text.substr(ownAt + 5, 64);
    name = text.substr(ownAt + 5 + 64 + 6, text.size() - (ownAt + 5 + 64 + 6) - 1);
    return IsSha256Hex(recorded) && IsSha256Hex(own) && !name.empty() &&
           name.find('/') == std::string::npos && name.find('\n') == std::string::npos && name != "." &&
           name != ".." && ExchangeNoteText(recorded, own, name) == text;
}

std::string KeepBeside(const std::string& from, const std::string& path) {
    const std::string folder = FolderOfPath(path);
    const std::string name = NameOfPath(path);
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = stem.size() == name.size() ? std::string() : name.substr(dot);
    const size_t nameMax = FileNameLimit(folder);
    for (int n = 2; n < 1000; ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")" + extension;
        const std::string candidate = folder + "/" + NameWithinLimit("", stem, suffix, nameMax);
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0)
            return candidate;
        const int err = errno;
        if (CannotExchange(err)) {
            // Without the no-replace rename: an exclusive create takes the
            // name (PlaceNew); the file moved there needs no lock of its own.
            const int placed = PlaceNew(from, candidate);
            if (placed == 0) return candidate;
            if (placed != EEXIST) return std::string();
            continue;
        }
        if (err != EEXIST) return std::string();
    }
    return std::string();
}

Replaced ReplaceAgreed(int partFd, const std::string& part, const std::string& path, const AgreedReplace& how,
                       std::string& why, bool& partTaken) {
    why.clear();
    partTaken = false;
    // Before the exchange the note says what the part may then hold.
    const std::string note = ExchangeNotePath(part);
    const int noteFd = WriteNote(note, ExchangeNoteText(how.recorded, how.own, NameOfPath(path)));
    if (noteFd < 0) {
        why = Reason("cannot write the note", note, errno);
        return Replaced::kFailed;
    }
    Gate(how.beforeExchange, "exchanging", path);
    const bool exchanged = ::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0;
    const int err = errno;
    if (!exchanged) {
        CloseNote(noteFd, note, true);
        if (err == ENOENT) return Replaced::kGone;
        if (!CannotExchange(err)) {
            why = Reason("cannot rename the temporary file to", path, err);
            return Replaced::kFailed;
        }
        return ReplaceThroughAside(partFd, part, path, how, why);
    }
    Gate(how.afterExchange, "exchanged", path);
    // The file that came out lies under the part's name now.
    if (how.isAgreed(part)) {
        ::unlink(part.c_str());
        CloseNote(noteFd, note, true);
        return Replaced::kReplaced;
    }
    Replaced result = Replaced::kNotAgreed;
    bool settled = true;
    const bool back = ::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0;
    const int backError = errno;
    if (!back) {
        // Both files are kept; the note stays, so that the clean-up puts the
        // file under the part's name back.
        why = Reason("cannot put back", path, backError) + "; the file under " + part + " is kept";
        settled = false;
        partTaken = true;
        result = Replaced::kFailed;
    } else if (!Names(partFd, part)) {
        // A save landed while the files changed back: the newest save takes
        // the name again, the file it replaced is kept visibly beside it.
        const bool newest = ::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0;
        const std::string kept = KeepBeside(part, path);
        why = "the files changed while " + path + " was checked; " +
              (newest ? "the newest save stays under " + path : "the file under " + path + " stays") +
              (kept.empty() ? " and the file under " + part + " is kept"
                            : " and the file it replaced is kept as " + kept);
        settled = !kept.empty();
        partTaken = true;
        result = Replaced::kFailed;
    }
    CloseNote(noteFd, note, settled);
    return result;
}

}  // namespace platform
