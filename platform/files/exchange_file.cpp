#include "platform/files/exchange_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files/file_digest.h"
#include "platform/files/temporary_name.h"

namespace platform {

namespace {

// The digest of no bytes: what a temporary file made for a file moved
// aside holds until that file takes its name.
constexpr char kEmptyDigest[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

constexpr char kPartMarker[] = ".part-";
// In a note's name in place of kPartMarker (ExchangeNotePath).
constexpr char kNoteMarker[] = ".swap-";
static_assert(sizeof kNoteMarker == sizeof kPartMarker, "a note's name is as long as its part's");
// Most bytes digested of a file a settle looks at.
constexpr uint64_t kMaxSettleDigestBytes = uint64_t(1) << 40;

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

bool IsUniqueCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Whether `name` is a note's name: hidden, kNoteMarker and the six letters
// or digits of its temporary file.
bool IsExchangeNoteName(const std::string& name) {
    const size_t marker = sizeof kNoteMarker - 1;
    if (name.empty() || name[0] != '.' || name.size() <= kTemporaryUniqueLength + marker + 1) return false;
    const size_t unique = name.size() - kTemporaryUniqueLength;
    for (size_t i = unique; i < name.size(); ++i)
        if (!IsUniqueCharacter(name[i])) return false;
    return name.compare(unique - marker, marker, kNoteMarker) == 0;
}

// Settles the unheld notes named `prefix` and six letters or digits (any
// note for an empty prefix) in `folder` and, when recursive, in its
// sub-folders; at most maxEntries entries are looked at. The number
// settled.
int SettleNotesIn(const std::string& folder, bool recursive, const std::string& prefix,
                  std::vector<std::string>* said, size_t maxEntries) {
    namespace fs = std::filesystem;
    std::vector<std::string> folders = {folder};
    size_t looked = 0;
    int settled = 0;
    while (!folders.empty() && looked < maxEntries) {
        const std::string current = folders.back();
        folders.pop_back();
        std::vector<std::string> notes;
        std::error_code ec;
        for (fs::directory_iterator it(current, ec), end; !ec && it != end && looked < maxEntries;
             it.increment(ec)) {
            ++looked;
            std::error_code typeError;
            const fs::file_type type = it->symlink_status(typeError).type();
            const std::string name = it->path().filename().string();
            if (type == fs::file_type::directory) {
                if (recursive) folders.push_back(it->path().string());
            } else if (type == fs::file_type::regular && IsExchangeNoteName(name) &&
                       (prefix.empty() || (name.size() == prefix.size() + kTemporaryUniqueLength &&
                                           name.compare(0, prefix.size(), prefix) == 0))) {
                notes.push_back(it->path().string());
            }
        }
        for (const std::string& note : notes)
            if (SettleExchange(current, note, said)) ++settled;
    }
    return settled;
}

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
    const bool moved = ::rename(path.c_str(), aside.c_str()) == 0;
    const int moveError = errno;
    if (moved) Gate(how.afterExchange, "moved aside", path);
    if (!moved) {
        ::unlink(aside.c_str());
        if (moveError == ENOENT) {
            result = Replaced::kGone;
        } else {
            why = Reason("cannot move aside", path, moveError);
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

bool SettleExchange(const std::string& folder, const std::string& note, std::vector<std::string>* said) {
    const int noteFd = OpenUnheld(note, true);
    if (noteFd < 0) return false;
    std::string text(4096, '\0');
    ssize_t n;
    do {
        n = ::pread(noteFd, text.data(), text.size(), 0);
    } while (n < 0 && errno == EINTR);
    std::string recorded, own, name;
    text.resize(n > 0 ? size_t(n) : 0);
    if (!ParseExchangeNote(text, recorded, own, name)) {
        // Not a note this system writes: someone's file, left alone.
        ::close(noteFd);
        return false;
    }
    const size_t marker = sizeof kNoteMarker - 1;
    const std::string noteName = NameOfPath(note);
    const std::string part = folder + "/" +
                             noteName.substr(0, noteName.size() - kTemporaryUniqueLength - marker) +
                             kPartMarker + noteName.substr(noteName.size() - kTemporaryUniqueLength);
    const std::string target = folder + "/" + name;
    bool settled = false;
    struct stat st {};
    if (::lstat(part.c_str(), &st) != 0) {
        settled = errno == ENOENT;
    } else if (const int partFd = OpenUnheld(part, true); partFd >= 0) {
        std::string partDigest, targetDigest, error;
        const bool digested = Sha256OfOpenFile(partFd, kMaxSettleDigestBytes, partDigest, error);
        const bool targetThere = ::lstat(target.c_str(), &st) == 0;
        if (targetThere && S_ISREG(st.st_mode))
            Sha256OfFile(target, kMaxSettleDigestBytes, targetDigest, error);
        if (!digested) {
            // Unreadable: left as it is, with its note.
        } else if (targetThere && targetDigest == own) {
            // The killed writer's bytes hold the name: the file they
            // displaced takes it back, as it was.
            settled = std::rename(part.c_str(), target.c_str()) == 0;
            if (settled && said != nullptr && partDigest != own && partDigest != recorded)
                said->push_back(target + ": put back under its name");
        } else if (partDigest == own) {
            settled = ::unlink(part.c_str()) == 0;
        } else if (!targetThere) {
            // Taken only while it is free, where the file system has no
            // no-replace rename too (PlaceNew).
            settled = PlaceNew(part, target) == 0;
            if (settled && said != nullptr) said->push_back(target + ": put back under its name");
        } else if (partDigest == recorded) {
            settled = ::unlink(part.c_str()) == 0;
        } else {
            const std::string kept = KeepBeside(part, target);
            settled = !kept.empty();
            if (settled && said != nullptr)
                said->push_back(kept + ": kept beside " + target + ", which holds another file");
        }
        ::close(partFd);
    }
    if (settled) ::unlink(note.c_str());
    ::close(noteFd);
    return settled;
}

int SettleExchangeNotes(const std::string& folder, bool recursive, std::vector<std::string>* said,
                        size_t maxEntries) {
    return SettleNotesIn(folder, recursive, std::string(), said, maxEntries);
}

int SettleExchangeNotesOf(const std::string& path, std::vector<std::string>* said) {
    const std::string folder = FolderOfPath(path);
    std::string prefix = TemporaryNamePrefix(NameOfPath(path), FileNameLimit(folder));
    const size_t marker = sizeof kPartMarker - 1;
    prefix.replace(prefix.size() - marker, marker, kNoteMarker);
    return SettleNotesIn(folder, false, prefix, said, kMaxSettledFolderEntries);
}

}  // namespace platform
