#include "platform/files/exchange_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files/file_digest.h"
#include "platform/files/take_name.h"
#include "platform/files/temporary_name.h"

namespace platform {

namespace {

// The digest of no bytes: what a temporary file made for a file moved
// aside holds until that file comes.
constexpr char kEmptyDigest[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

constexpr char kPartMarker[] = ".part-";
// In a note's name in place of kPartMarker (ExchangeNotePath).
constexpr char kNoteMarker[] = ".swap-";
static_assert(sizeof kNoteMarker == sizeof kPartMarker, "a note's name is as long as its part's");
// Most bytes digested of a file a settle looks at.
constexpr uint64_t kMaxSettleDigestBytes = uint64_t(1) << 40;
// How often a settle looks at a name again after something else came under
// it while it acted.
constexpr int kMaxSettleSteps = 8;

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

// The temporary file a note in `folder` is the note of.
std::string PartOfNote(const std::string& folder, const std::string& note) {
    const size_t marker = sizeof kNoteMarker - 1;
    const std::string noteName = NameOfPath(note);
    return folder + "/" + noteName.substr(0, noteName.size() - kTemporaryUniqueLength - marker) +
           kPartMarker + noteName.substr(noteName.size() - kTemporaryUniqueLength);
}

void RemoveLeftSettleLock(const std::string& folder);

// Settles the unheld notes named `prefix` and six letters or digits (any
// note for an empty prefix) in `folder` and, when recursive, in its
// sub-folders; at most maxEntries entries are looked at. An entry of a
// note's name that is not a regular file (a link in its place) is given
// too, so that what it leaves hidden is said. A settle lock that a killed
// settling left in a folder without notes goes. The number settled.
int SettleNotesIn(const std::string& folder, bool recursive, const std::string& prefix,
                  std::vector<SettledFile>* said, size_t maxEntries) {
    namespace fs = std::filesystem;
    std::vector<std::string> folders = {folder};
    size_t looked = 0;
    int settled = 0;
    while (!folders.empty() && looked < maxEntries) {
        const std::string current = folders.back();
        folders.pop_back();
        std::vector<std::string> notes;
        bool lockLeft = false;
        std::error_code ec;
        for (fs::directory_iterator it(current, ec), end; !ec && it != end && looked < maxEntries;
             it.increment(ec)) {
            ++looked;
            std::error_code typeError;
            const fs::file_type type = it->symlink_status(typeError).type();
            const std::string name = it->path().filename().string();
            if (name == kSettleLockName) {
                lockLeft = type == fs::file_type::regular;
            } else if (type == fs::file_type::directory) {
                if (recursive) folders.push_back(it->path().string());
            } else if (IsExchangeNoteName(name) &&
                       (prefix.empty() || (name.size() == prefix.size() + kTemporaryUniqueLength &&
                                           name.compare(0, prefix.size(), prefix) == 0))) {
                notes.push_back(it->path().string());
            }
        }
        if (notes.empty() && lockLeft) RemoveLeftSettleLock(current);
        settled += SettleExchanges(current, notes, said);
    }
    return settled;
}

// The name a note's temporary file belongs to, as its own name tells it
// (shortened names tell only their start), in `folder`.
std::string NameOfNote(const std::string& folder, const std::string& note) {
    const size_t marker = sizeof kNoteMarker - 1;
    const std::string noteName = NameOfPath(note);
    return folder + "/" + noteName.substr(1, noteName.size() - kTemporaryUniqueLength - marker - 1);
}

// The lock every settle of a folder's notes holds from reading the notes
// to its last rename or removal, across programs: a file of its own in the
// folder, made or opened, locked (flock), checked to still be under its
// name, and removed by its holder before it lets go, so that none is left.
class SettleLock {
  public:
    explicit SettleLock(const std::string& folder) : path_(folder + "/" + kSettleLockName) {
        // A holder removes the file before it lets go: a waiter that got
        // the lock on a removed file tries again.
        for (int attempt = 0; attempt < 64; ++attempt) {
            fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                         NewFileMode());
            // Left by another user's settling that was killed: locked as it
            // is.
            if (fd_ < 0 && errno == EACCES)
                fd_ = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd_ < 0) {
                error_ = errno;
                return;
            }
            int locked;
            do {
                locked = ::flock(fd_, LOCK_EX);
            } while (locked != 0 && errno == EINTR);
            if (locked != 0) {
                error_ = errno;
                Release(false);
                return;
            }
            struct stat st {};
            if (NameHolds(fd_, path_) && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) return;
            Release(false);
        }
        error_ = EAGAIN;
    }
    ~SettleLock() { Release(true); }
    SettleLock(const SettleLock&) = delete;
    SettleLock& operator=(const SettleLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    int Error() const { return error_; }

  private:
    void Release(bool remove) {
        if (fd_ < 0) return;
        if (remove) ::unlink(path_.c_str());
        ::close(fd_);
        fd_ = -1;
    }

    std::string path_;
    int fd_ = -1;
    int error_ = 0;
};

// Takes the settle lock of `folder` and lets it go, which removes its file:
// one left by a settling killed after its last note is no one's.
void RemoveLeftSettleLock(const std::string& folder) { const SettleLock lock(folder); }

enum class NoteRead { kRead, kGone, kHeld, kUnreadable, kForeign };

// Opens the note at `path` as OpenUnheldExchangeNote does (`fd`, locked);
// else tells a note that is gone or held by its writer, and a file of
// another's under a note's name (kForeign, left alone), from a note that
// cannot be read (cut short, a link or another entry in its place).
NoteRead OpenNote(const std::string& path, ExchangeNote& note, int& fd) {
    fd = -1;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? NoteRead::kGone : NoteRead::kUnreadable;
    if (!S_ISREG(st.st_mode)) return NoteRead::kUnreadable;
    fd = OpenUnheldExchangeNote(path, note);
    if (fd >= 0) return NoteRead::kRead;
    const int probe = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) return errno == ENOENT ? NoteRead::kGone : NoteRead::kUnreadable;
    const bool held = ::flock(probe, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    const bool ours = BeginsAsExchangeNote(probe);
    ::close(probe);
    return held ? NoteRead::kHeld : ours ? NoteRead::kUnreadable : NoteRead::kForeign;
}

std::string DigestOf(int fd);

// Says that the temporary file `part` of the name `name` stays hidden,
// when it holds something that is not its writer's own (`own`, the digest
// of the writer's new bytes; empty when no note tells it): a file no
// writer holds that is not empty.
void SayLeft(const std::string& part, const std::string& name, const std::string& own,
             SettledFile::Cause cause, int error, std::vector<SettledFile>* said) {
    if (said == nullptr) return;
    const int fd = OpenUnheld(part, false);
    if (fd < 0) return;
    struct stat st {};
    const bool someones = ::fstat(fd, &st) == 0 && st.st_size > 0 && (own.empty() || DigestOf(fd) != own);
    ::close(fd);
    if (!someones) return;
    SettledFile left;
    left.kind = SettledFile::Kind::kLeft;
    left.path = part;
    left.name = name;
    left.cause = cause;
    left.detail = error != 0 ? std::strerror(error) : std::string();
    said->push_back(left);
}

bool ReadOnlyVolume(const std::string& folder) {
    struct statvfs st {};
    return ::statvfs(folder.c_str(), &st) == 0 && (st.f_flag & ST_RDONLY) != 0;
}

SettledFile Told(SettledFile::Kind kind, const std::string& path, const std::string& name) {
    SettledFile told;
    told.kind = kind;
    told.path = path;
    told.name = name;
    return told;
}

MadeNotes NotesOf(int noteFd) { return noteFd >= 0 ? MadeNotes{noteFd} : MadeNotes(); }

void Gate(const std::function<void(const std::string&)>& gate, const char* what, const std::string& path) {
    if (gate) gate(std::string(what) + " " + path);
}

void Say(FilesChanged* changed, FilesChanged::Kind kind, const std::string& path, const std::string& kept,
         bool newest, std::string& why) {
    if (changed == nullptr) return;
    changed->kind = kind;
    changed->path = path;
    changed->kept = kept;
    changed->newest = newest;
    changed->text = why;
}

// Without an exchange: the file under the name moves aside under a
// temporary name of its own (announced by a note), is checked there, and
// the new bytes then take the free name by an exclusive create and a copy
// from the part (TakeFreeName), read through a descriptor opened for
// reading (a share may hand out its created files for writing only). The
// copy is recorded in the part's own note (`copyNoteFd`) and in the note of
// the file moved aside, which both stay until then. The test gate before
// it was passed by the exchange tried first.
Replaced ReplaceThroughAside(int partFd, int copyNoteFd, const std::string& part, const std::string& path,
                             const AgreedReplace& how, std::string& why, FilesChanged* changed) {
    ExchangeNote note;
    note.recorded = how.recorded;
    note.own = kEmptyDigest;
    note.name = NameOfPath(path);
    note.copies = true;
    note.placing = how.own;
    Aside aside;
    const int moved = MoveAside(path, note, aside);
    if (moved == ENOENT) return Replaced::kGone;
    if (moved != 0) {
        why = Reason("cannot move aside", path, moved);
        Say(changed, FilesChanged::Kind::kStep, path, std::string(), false, why);
        return Replaced::kFailed;
    }
    Gate(how.afterExchange, "moved aside", path);
    const bool agreed = how.isAgreed(aside.path);
    Gate(how.afterExchange, "checked", path);
    if (!agreed) {
        // Not the file agreed to: back under its name, or beside the file
        // that came there meanwhile.
        const std::string at = PutBack(aside.path, path, aside.noteFd);
        if (at == path) {
            SettleAside(aside);
            return Replaced::kNotAgreed;
        }
        if (at == aside.path)
            LeaveAside(aside);
        else
            SettleAside(aside);
        why =
            "the files changed while " + path + " was checked; the file taken from under it is kept as " + at;
        Say(changed, FilesChanged::Kind::kChangedWhileChecked, path, at, false, why);
        return Replaced::kFailed;
    }
    int err = 0;
    const int reading = ReopenForReading(partFd, part);
    Taken taken = Taken::kFailed;
    if (reading < 0) {
        err = errno;
    } else {
        taken = TakeFreeName(reading, path, how.afterExchange, err, {copyNoteFd, aside.noteFd});
        ::close(reading);
    }
    if (taken == Taken::kTaken) {
        DropAside(aside);
        // The part's bytes have the name as a copy: the part goes before its
        // note (ReplaceAgreed).
        ::unlink(part.c_str());
        return Replaced::kReplaced;
    }
    if (taken == Taken::kFailed) {
        // The new bytes have no name: the file agreed to goes back where it
        // was, or beside the file that came there meanwhile.
        const std::string at = PutBack(aside.path, path, aside.noteFd);
        if (at == aside.path)
            LeaveAside(aside);
        else
            SettleAside(aside);
        why = Reason("cannot write", path, err) +
              (at == path ? "; the file agreed to be replaced stays under its name"
                          : "; the file agreed to be replaced is kept as " + at);
        Say(changed, FilesChanged::Kind::kStep, path, at, false, why);
        return Replaced::kFailed;
    }
    // Another file came under the name before or while the new bytes were
    // written there: it stays, the file agreed to goes beside it.
    const std::string kept = KeepBeside(aside.path, path, aside.noteFd);
    if (kept.empty())
        LeaveAside(aside);
    else
        SettleAside(aside);
    const std::string at = kept.empty() ? aside.path : kept;
    why = "another file came under " + path +
          " while it was replaced; the file agreed to be replaced is kept as " + at;
    Say(changed, FilesChanged::Kind::kCameUnder, path, at, false, why);
    return Replaced::kFailed;
}

// What one look at a note's files did.
enum class Step {
    kSettled,  // the note's temporary file is gone or has a name
    kAgain,    // something under the name changed: looked at again
    kLeft,     // cannot be settled now; the note stays
};

std::string DigestOf(int fd) {
    std::string digest, error;
    return Sha256OfOpenFile(fd, kMaxSettleDigestBytes, digest, error) ? digest : std::string();
}

// Takes the file open as `fd` from under `target`, proven the killed
// writer's (the note records it as made, and it holds bytes of digest
// `expected` that it was made for): moved aside (announced as holding
// them), checked there to be that very file with those bytes, and removed.
// A file that came under the name meanwhile goes back or beside, said.
Step TakeAway(int fd, const std::string& target, const std::string& expected,
              std::vector<SettledFile>* said) {
    ExchangeNote note;
    note.recorded = expected;
    note.own = expected;
    note.name = NameOfPath(target);
    note.copies = true;
    note.placing = kEmptyDigest;
    Aside aside;
    const int moved = MoveAside(target, note, aside);
    if (moved == ENOENT) return Step::kAgain;
    if (moved != 0) return Step::kLeft;
    if (NameHolds(fd, aside.path) && DigestOf(fd) == expected) {
        DropAside(aside);
        return Step::kAgain;
    }
    const std::string at = PutBack(aside.path, target, aside.noteFd);
    if (at == aside.path) {
        LeaveAside(aside);
        return Step::kLeft;
    }
    SettleAside(aside);
    if (at != target && said != nullptr) said->push_back(Told(SettledFile::Kind::kKeptBeside, at, target));
    return Step::kAgain;
}

// Takes a copy of the part's bytes that a killed writer cut off under
// `target` (a file the note open as `noteFd` records as made, holding their
// first bytes and nothing more) from under the name. Any other file there
// stays as it is.
Step RemoveCutOff(int noteFd, int partFd, const std::string& target, std::vector<SettledFile>* said) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Step::kSettled;
    // Held by a living writer, or not such a copy: left as it is.
    const int fd = OpenUnheld(target, true);
    if (fd < 0) return Step::kSettled;
    Step step = Step::kSettled;
    if (IsMadeFor(noteFd, fd)) {
        const Prefix prefix = CompareAsPrefix(fd, partFd);
        const std::string seen = prefix == Prefix::kProper ? DigestOf(fd) : std::string();
        if (prefix == Prefix::kUnreadable || (prefix == Prefix::kProper && seen.empty()))
            step = Step::kLeft;
        else if (prefix == Prefix::kProper)
            step = TakeAway(fd, target, seen, said);
    }
    ::close(fd);
    return step;
}

// One look at the note's temporary file `part` (open as `partFd`, locked)
// and the name `target`; the note is open as `noteFd`. A file under the
// name counts as the killed writer's (or an earlier settling's) only when
// the note records it as made and its content fits; any other file there
// is someone's and stays.
Step SettleStep(int noteFd, int partFd, const std::string& part, const std::string& target,
                const ExchangeNote& note, std::vector<SettledFile>* said) {
    struct stat partInfo {};
    const std::string partDigest = DigestOf(partFd);
    if (partDigest.empty() || ::fstat(partFd, &partInfo) != 0) return Step::kLeft;
    if (partDigest == note.own || (note.copies && partInfo.st_size == 0)) {
        // The writer's own: its new bytes, or the empty file it made to take
        // another from under the name. A copy of its bytes it cut off under
        // the name goes with them.
        if (note.copies && note.own == note.placing && partInfo.st_size > 0) {
            const Step cutOff = RemoveCutOff(noteFd, partFd, target, said);
            if (cutOff != Step::kSettled) return cutOff;
        }
        return ::unlink(part.c_str()) == 0 ? Step::kSettled : Step::kLeft;
    }
    const bool sayBack = partDigest != note.recorded;
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) return Step::kLeft;
        // The name is free: taken only while it is free.
        const int moved = ::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EEXIST) return Step::kAgain;
        if (moved != 0 && !CannotExchange(errno)) return Step::kLeft;
        if (moved != 0) {
            int err = 0;
            const Taken taken = TakeFreeName(partFd, target, StepGate(), err, {noteFd});
            if (taken == Taken::kExists || taken == Taken::kTakenOver) return Step::kAgain;
            if (taken == Taken::kFailed) return Step::kLeft;
            ::unlink(part.c_str());
        }
        if (said != nullptr) said->push_back(Told(SettledFile::Kind::kPutBack, target, std::string()));
        return Step::kSettled;
    }
    if (S_ISREG(st.st_mode)) {
        const int fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return errno == ENOENT ? Step::kAgain : Step::kLeft;
        Step step = Step::kSettled;
        bool ours = false;
        if (IsMadeFor(noteFd, fd)) {
            const Prefix prefix = CompareAsPrefix(fd, partFd);
            ours = true;
            if (prefix == Prefix::kUnreadable) {
                step = Step::kLeft;
            } else if (prefix == Prefix::kWhole) {
                // The name holds the file already (an earlier settling copied
                // it there): the hidden one goes.
                step = ::unlink(part.c_str()) == 0 ? Step::kSettled : Step::kLeft;
                if (step == Step::kSettled && said != nullptr && sayBack)
                    said->push_back(Told(SettledFile::Kind::kPutBack, target, std::string()));
            } else if (prefix == Prefix::kProper) {
                // A copy of it an earlier settling had cut off: completed.
                int err = 0;
                step = CompleteCutOff(partFd, target, noteFd, err) == Taken::kFailed ? Step::kLeft
                                                                                     : Step::kAgain;
            } else if (DigestOf(fd) == note.placing) {
                // The killed writer's whole bytes hold the name: the file
                // they displaced takes it back, as it was.
                step = TakeAway(fd, target, note.placing, said);
            } else {
                ours = false;
            }
        }
        ::close(fd);
        if (ours) return step;
    }
    // Another writer's file holds the name: it stays, and the file taken
    // from under the name gets a free name beside it.
    const std::string kept = KeepBeside(part, target, noteFd);
    if (kept.empty()) return Step::kLeft;
    if (said != nullptr) said->push_back(Told(SettledFile::Kind::kKeptBeside, kept, target));
    return Step::kSettled;
}

// Whether the note at `path` is an unheld note of a temporary file that
// holds a writer's new bytes (a part, not a file made to take another).
bool IsNoteOfNewBytes(const std::string& path) {
    ExchangeNote note;
    const int fd = OpenUnheldExchangeNote(path, note);
    if (fd < 0) return false;
    ::close(fd);
    return note.own == note.placing && note.own != kEmptyDigest;
}

}  // namespace

std::string KeepBeside(const std::string& from, const std::string& path, int noteFd) {
    const std::string folder = FolderOfPath(path);
    const std::string name = NameOfPath(path);
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = stem.size() == name.size() ? std::string() : name.substr(dot);
    const size_t nameMax = FileNameLimit(folder);
    int fromFd = -1;
    std::string result;
    const auto openFrom = [&] {
        if (fromFd < 0)
            fromFd = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        return fromFd >= 0;
    };
    for (int n = 2; n < 1000 && result.empty(); ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")" + extension;
        const std::string candidate = folder + "/" + NameWithinLimit("", stem, suffix, nameMax);
        struct stat st {};
        int err = 0;
        if (::lstat(candidate.c_str(), &st) == 0) {
            // A copy of it that a killed settling made there (the note
            // records it) and cut off is completed; one that holds it all
            // already is where it is kept. Any other file there stays.
            if (S_ISREG(st.st_mode) && noteFd >= 0 && openFrom() &&
                CompleteCutOff(fromFd, candidate, noteFd, err) == Taken::kTaken) {
                ::unlink(from.c_str());
                result = candidate;
            }
            continue;
        }
        if (fromFd < 0) {
            if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
                result = candidate;
                break;
            }
            err = errno;
            if (err == EEXIST) continue;
            // Without the no-replace rename: a copy takes the name.
            if (!CannotExchange(err) || !openFrom()) break;
        }
        const Taken taken = TakeFreeName(fromFd, candidate, StepGate(), err, NotesOf(noteFd));
        if (taken == Taken::kFailed) break;
        if (taken == Taken::kTaken) {
            ::unlink(from.c_str());
            result = candidate;
        }
    }
    if (fromFd >= 0) ::close(fromFd);
    return result;
}

std::string PutBack(const std::string& hidden, const std::string& path, int noteFd) {
    if (::renameat2(AT_FDCWD, hidden.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return path;
    const int err = errno;
    if (err != EEXIST) {
        if (!CannotExchange(err)) return hidden;
        const int fd = ::open(hidden.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return hidden;
        int copyError = 0;
        const Taken taken = TakeFreeName(fd, path, StepGate(), copyError, NotesOf(noteFd));
        ::close(fd);
        if (taken == Taken::kTaken) {
            ::unlink(hidden.c_str());
            return path;
        }
        if (taken == Taken::kFailed) return hidden;
    }
    const std::string kept = KeepBeside(hidden, path, noteFd);
    return kept.empty() ? hidden : kept;
}

Replaced ReplaceAgreed(int partFd, const std::string& part, const std::string& path, const AgreedReplace& how,
                       std::string& why, bool& partTaken, FilesChanged* changed) {
    why.clear();
    partTaken = false;
    if (changed != nullptr) *changed = FilesChanged();
    // Before the exchange the note says what the part may then hold.
    // The part is what the exchange puts under the name: the note records
    // it as made there.
    const std::string note = ExchangeNotePath(part);
    const int noteFd =
        WriteExchangeNote(note, ExchangeNote{how.recorded, how.own, NameOfPath(path), false, how.own, {}});
    if (noteFd < 0 || !RecordMade(noteFd, partFd)) {
        why = Reason("cannot write the note", note, errno);
        CloseExchangeNote(noteFd, note, true);
        Say(changed, FilesChanged::Kind::kStep, path, std::string(), false, why);
        return Replaced::kFailed;
    }
    Gate(how.beforeExchange, "exchanging", path);
    const bool exchanged = ::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0;
    const int err = errno;
    if (!exchanged) {
        if (err == ENOENT || !CannotExchange(err)) {
            CloseExchangeNote(noteFd, note, true);
            if (err == ENOENT) return Replaced::kGone;
            why = Reason("cannot rename the temporary file to", path, err);
            Say(changed, FilesChanged::Kind::kStep, path, std::string(), false, why);
            return Replaced::kFailed;
        }
        // Without an exchange the part's bytes are copied under the name:
        // its note says so from now on, so that a copy a kill cut off is
        // known as its. Without a note for a moment the part holds only its
        // writer's bytes, which a clean-up may take.
        CloseExchangeNote(noteFd, note, true);
        const int copyNoteFd =
            WriteExchangeNote(note, ExchangeNote{how.recorded, how.own, NameOfPath(path), true, how.own, {}});
        if (copyNoteFd < 0) {
            why = Reason("cannot write the note", note, errno);
            Say(changed, FilesChanged::Kind::kStep, path, std::string(), false, why);
            return Replaced::kFailed;
        }
        const Replaced result = ReplaceThroughAside(partFd, copyNoteFd, part, path, how, why, changed);
        CloseExchangeNote(copyNoteFd, note, true);
        return result;
    }
    Gate(how.afterExchange, "exchanged", path);
    // The file that came out lies under the part's name now.
    if (how.isAgreed(part)) {
        ::unlink(part.c_str());
        CloseExchangeNote(noteFd, note, true);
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
        Say(changed, FilesChanged::Kind::kStep, path, part, false, why);
        settled = false;
        partTaken = true;
        result = Replaced::kFailed;
    } else if (!NameHolds(partFd, part)) {
        // A save landed while the files changed back: the newest save takes
        // the name again, the file it replaced is kept visibly beside it.
        const bool newest = ::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0;
        const std::string kept = KeepBeside(part, path, noteFd);
        why = "the files changed while " + path + " was checked; " +
              (newest ? "the newest save stays under " + path : "the file under " + path + " stays") +
              (kept.empty() ? " and the file under " + part + " is kept"
                            : " and the file it replaced is kept as " + kept);
        Say(changed, FilesChanged::Kind::kChangedWhileChecked, path, kept.empty() ? part : kept, newest, why);
        settled = !kept.empty();
        partTaken = true;
        result = Replaced::kFailed;
    }
    CloseExchangeNote(noteFd, note, settled);
    return result;
}

namespace {

// Settles one note of `folder` under the folder's settle lock; what stays
// hidden is said.
bool SettleOne(const std::string& folder, const std::string& notePath, std::vector<SettledFile>* said) {
    ExchangeNote note;
    int noteFd = -1;
    const NoteRead read = OpenNote(notePath, note, noteFd);
    const std::string part = PartOfNote(folder, notePath);
    if (read == NoteRead::kUnreadable)
        SayLeft(part, NameOfNote(folder, notePath), std::string(), SettledFile::Cause::kNoteUnreadable, 0,
                said);
    if (read != NoteRead::kRead) return false;
    const std::string target = folder + "/" + note.name;
    // A placeholder an earlier version left under the name (a killed
    // writer's, whose part no writer holds) is no file of the user's.
    RemoveUnheldPlaceholder(folder, target);
    bool settled = false;
    for (int step = 0; step < kMaxSettleSteps; ++step) {
        struct stat st {};
        if (::lstat(part.c_str(), &st) != 0) {
            settled = errno == ENOENT;
            break;
        }
        const int partFd = OpenUnheld(part, true);
        if (partFd < 0) break;
        const Step done = SettleStep(noteFd, partFd, part, target, note, said);
        ::close(partFd);
        if (done == Step::kSettled) settled = true;
        if (done != Step::kAgain) break;
    }
    if (!settled)
        SayLeft(part, target, note.own,
                ReadOnlyVolume(folder) ? SettledFile::Cause::kReadOnly : SettledFile::Cause::kNone, 0, said);
    CloseExchangeNote(noteFd, notePath, settled);
    return settled;
}

// Says what the notes of `folder` leave hidden where the folder cannot be
// locked for their settling (`error`), acting on nothing.
void SayUnsettled(const std::string& folder, const std::vector<std::string>& notes, int error,
                  std::vector<SettledFile>* said) {
    const SettledFile::Cause cause =
        error == EROFS ? SettledFile::Cause::kReadOnly : SettledFile::Cause::kNoLock;
    for (const std::string& notePath : notes) {
        ExchangeNote note;
        int noteFd = -1;
        const NoteRead read = OpenNote(notePath, note, noteFd);
        const std::string part = PartOfNote(folder, notePath);
        if (read == NoteRead::kRead)
            SayLeft(part, folder + "/" + note.name, note.own, cause, error, said);
        else if (read == NoteRead::kUnreadable)
            SayLeft(part, NameOfNote(folder, notePath), std::string(), SettledFile::Cause::kNoteUnreadable, 0,
                    said);
        if (noteFd >= 0) ::close(noteFd);
    }
}

}  // namespace

bool SettleExchange(const std::string& folder, const std::string& notePath, std::vector<SettledFile>* said) {
    return SettleExchanges(folder, {notePath}, said) == 1;
}

int SettleExchanges(const std::string& folder, const std::vector<std::string>& notes,
                    std::vector<SettledFile>* said) {
    if (notes.empty()) return 0;
    // One settling of a folder at a time, across programs: another waits,
    // and reads the notes (and what they announce) as the first left them.
    const SettleLock lock(folder);
    if (!lock.Held()) {
        SayUnsettled(folder, notes, lock.Error(), said);
        return 0;
    }
    std::vector<std::string> ordered, later;
    for (const std::string& note : notes) (IsNoteOfNewBytes(note) ? ordered : later).push_back(note);
    ordered.insert(ordered.end(), later.begin(), later.end());
    int settled = 0;
    for (const std::string& note : ordered)
        if (SettleOne(folder, note, said)) ++settled;
    return settled;
}

int SettleExchangeNotes(const std::string& folder, bool recursive, std::vector<SettledFile>* said,
                        size_t maxEntries) {
    return SettleNotesIn(folder, recursive, std::string(), said, maxEntries);
}

int SettleExchangeNotesOf(const std::string& path, std::vector<SettledFile>* said) {
    const std::string folder = FolderOfPath(path);
    std::string prefix = TemporaryNamePrefix(NameOfPath(path), FileNameLimit(folder));
    const size_t marker = sizeof kPartMarker - 1;
    prefix.replace(prefix.size() - marker, marker, kNoteMarker);
    return SettleNotesIn(folder, false, prefix, said, kMaxSettledFolderEntries);
}

std::string SettledFileText(const SettledFile& settled) {
    switch (settled.kind) {
        case SettledFile::Kind::kPutBack:
            return settled.path + ": put back under its name";
        case SettledFile::Kind::kKeptBeside:
            return settled.path + ": kept beside " + settled.name + ", which holds another file";
        case SettledFile::Kind::kLeft: {
            std::string text = settled.path + ": stays hidden, not put back under " + settled.name;
            switch (settled.cause) {
                case SettledFile::Cause::kNone:
                    break;
                case SettledFile::Cause::kReadOnly:
                    text += " (the volume is read-only)";
                    break;
                case SettledFile::Cause::kNoteUnreadable:
                    text += " (its note cannot be read)";
                    break;
                case SettledFile::Cause::kNoLock:
                    text += " (the folder cannot be locked for settling: " + settled.detail + ")";
                    break;
            }
            return text;
        }
    }
    return settled.path;
}

namespace {

// Runs `settle` with a list of records when `said` is given and adds each
// record's English line to `said`.
template <typename Settle>
int SettleSaying(std::vector<std::string>* said, const Settle& settle) {
    std::vector<SettledFile> settled;
    const int count = settle(said != nullptr ? &settled : nullptr);
    if (said != nullptr)
        for (const SettledFile& file : settled) said->push_back(SettledFileText(file));
    return count;
}

}  // namespace

int SettleExchanges(const std::string& folder, const std::vector<std::string>& notes,
                    std::vector<std::string>* said) {
    return SettleSaying(
        said, [&](std::vector<SettledFile>* settled) { return SettleExchanges(folder, notes, settled); });
}

int SettleExchangeNotes(const std::string& folder, bool recursive, std::vector<std::string>* said,
                        size_t maxEntries) {
    return SettleSaying(said, [&](std::vector<SettledFile>* settled) {
        return SettleExchangeNotes(folder, recursive, settled, maxEntries);
    });
}

int SettleExchangeNotesOf(const std::string& path, std::vector<std::string>* said) {
    return SettleSaying(
        said, [&](std::vector<SettledFile>* settled) { return SettleExchangeNotesOf(path, settled); });
}

}  // namespace platform
