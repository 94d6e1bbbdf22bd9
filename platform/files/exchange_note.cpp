/*
 * Writes, reads and extends the notes that record a pending exchange under a name.
 * ExchangeNoteText lays a note out as fixed lines, and ParseExchangeNote accepts only text that
 * the same function would lay out again byte for byte. WriteExchangeNote creates the note
 * exclusively, locks it and flushes it. The descriptor it returns is what RecordMade appends
 * identities through and what IsMadeFor reads back, and CloseExchangeNote unlinks the note before
 * closing it.
 */
#include "platform/files/exchange_note.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_digest.h"
#include "platform/files/temporary_name.h"

namespace platform {

namespace {

constexpr char kHead[] = "zirida exchange\nrecorded ";
constexpr size_t kDigestLength = 64;
constexpr char kMade[] = "made ";
// The longest note: four digests, a name of at most 255 bytes, kMaxMadeFiles
// identities of at most 70 bytes each and the words.
constexpr size_t kLongestNote = 4096;
static_assert(512 + 255 + kMaxMadeFiles * 80 < kLongestNote, "every note written fits");

// The text of the note open as `fd` (at most kLongestNote bytes, else
// empty), read from its start.
std::string NoteTextOf(int fd) {
    // One byte more than the longest note is read, so a longer file fills the buffer and is
    // answered with an empty text, which ParseExchangeNote refuses.
    std::string text(kLongestNote + 1, '\0');
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + done, text.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    text.resize(done);
    return text.size() > kLongestNote ? std::string() : text;
}

}  // namespace

std::string ExchangeNoteText(const ExchangeNote& note) {
    std::string text = kHead + note.recorded + "\nown " + note.own + "\nname " + note.name + "\n";
    if (note.copies) text += "placing " + note.placing + "\n";
    for (const FileIdentity& made : note.made) text += kMade + FileIdentityText(made) + "\n";
    return text;
}

std::string ExchangeNoteText(const std::string& recorded, const std::string& own, const std::string& name) {
    ExchangeNote note;
    note.recorded = recorded;
    note.own = own;
    note.name = name;
    return ExchangeNoteText(note);
}

bool ParseExchangeNote(const std::string& text, ExchangeNote& note) {
    const std::string head = kHead;
    // With the 25-byte head, the recorded digest takes bytes 25 to 88, "\nown " starts at 89, the
    // own digest takes 94 to 157, "\nname " takes 158 to 163, and the name starts at 164. The size
    // check then asks for at least a one-byte name and its newline.
    const size_t ownAt = head.size() + kDigestLength;
    const size_t nameAt = ownAt + 5 + kDigestLength + 6;
    if (text.size() < nameAt + 2 || text.compare(0, head.size(), head) != 0 ||
        text.compare(ownAt, 5, "\nown ") != 0 || text.compare(ownAt + 5 + kDigestLength, 6, "\nname ") != 0)
        return false;
    const size_t nameEnd = text.find('\n', nameAt);
    if (nameEnd == std::string::npos) return false;
    ExchangeNote read;
    read.recorded = text.substr(head.size(), kDigestLength);
    read.own = text.substr(ownAt + 5, kDigestLength);
    read.name = text.substr(nameAt, nameEnd - nameAt);
    const std::string placing = "placing ";
    size_t line = nameEnd + 1;
    if (text.compare(line, placing.size(), placing) == 0) {
        read.copies = true;
        read.placing = text.substr(line + placing.size(), kDigestLength);
        line += placing.size() + kDigestLength + 1;
    }
    const std::string made = kMade;
    while (line < text.size()) {
        const size_t end = text.find('\n', line);
        FileIdentity identity;
        // A seventeenth made line, a last line without its newline, or any line that is not "made
        // " and an identity rejects the whole note.
        if (read.made.size() >= kMaxMadeFiles || end == std::string::npos ||
            text.compare(line, made.size(), made) != 0 ||
            !ParseFileIdentity(text.substr(line + made.size(), end - line - made.size()), identity))
            return false;
        read.made.push_back(identity);
        line = end + 1;
    }
    // Rebuilding the text from what was read and comparing the two rejects anything the writer
    // would not have produced, such as extra text after the placing digest on its line.
    if (!IsSha256Hex(read.recorded) || !IsSha256Hex(read.own) || read.name.empty() ||
        read.name.find('/') != std::string::npos || read.name == "." || read.name == ".." ||
        (read.copies && !IsSha256Hex(read.placing)) || ExchangeNoteText(read) != text)
        return false;
    // A note without a placing line gets its own digest there, so callers read placing the same
    // way for both kinds.
    if (!read.copies) read.placing = read.own;
    note = read;
    return true;
}

int WriteExchangeNote(const std::string& path, const ExchangeNote& note) {
    const int created =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NewFileMode());
    if (created < 0) return -1;
    // A share may hand out a file it creates for writing only: the note is
    // held through a descriptor opened by its name (the same file), so that
    // what is recorded in it later can be read back (RecordMade). Until it
    // is locked and written it is an empty note, which no settling takes
    // for a killed writer's.
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat made {};
    struct stat opened {};
    // The reopened descriptor is kept only when it is the very file just created (same device and
    // inode). Otherwise, or when the reopen fails, the exclusive-create descriptor is used.
    if (fd >= 0 && (::fstat(created, &made) != 0 || ::fstat(fd, &opened) != 0 ||
                    made.st_dev != opened.st_dev || made.st_ino != opened.st_ino)) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        fd = created;
    } else {
        ::close(created);
    }
    // Where the file system has no locks, the note is written unlocked.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    // On a failed write or flush the half-written note is removed. errno is kept across unlink and
    // close, with EIO when the failing step set none.
    if (!WriteAll(fd, ExchangeNoteText(note)) || ::fsync(fd) != 0) {
        const int err = errno != 0 ? errno : EIO;
        ::unlink(path.c_str());
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

bool RecordMade(int noteFd, int madeFd) {
    ExchangeNote note;
    FileIdentity identity;
    struct stat st {};
    const std::string text = NoteTextOf(noteFd);
    if (!ParseExchangeNote(text, note) || note.made.size() >= kMaxMadeFiles) {
        errno = EINVAL;
        return false;
    }
    if (!IdentityOfOpenFile(madeFd, identity) || ::fstat(noteFd, &st) != 0) return false;
    // The size must equal the text just read, so the new line goes right after the last one; a
    // note whose size differs from that text is refused.
    if (size_t(st.st_size) != text.size()) {
        errno = EINVAL;
        return false;
    }
    const std::string line = kMade + FileIdentityText(identity) + "\n";
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::pwrite(noteFd, line.data() + done, line.size() - done, off_t(text.size() + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return ::fsync(noteFd) == 0;
}

bool IsMadeFor(int noteFd, int fd) {
    ExchangeNote note;
    FileIdentity identity;
    if (noteFd < 0 || !ParseExchangeNote(NoteTextOf(noteFd), note) || !IdentityOfOpenFile(fd, identity))
        return false;
    for (const FileIdentity& made : note.made)
        if (made == identity) return true;
    return false;
}

void CloseExchangeNote(int fd, const std::string& path, bool settled) {
    if (fd < 0) return;
    // The note is unlinked while this descriptor still holds its lock, so it never stands unheld
    // before it is gone.
    if (settled) ::unlink(path.c_str());
    ::close(fd);
}

bool BeginsAsExchangeNote(int fd) {
    const std::string line = "zirida exchange\n";
    std::string start(line.size(), '\0');
    ssize_t n;
    do {
        n = ::pread(fd, start.data(), start.size(), 0);
    } while (n < 0 && errno == EINTR);
    // Only the bytes read are compared, so an empty file, or one holding just "zirida", still
    // counts as a note cut short. A failed read does not.
    return n >= 0 && line.compare(0, size_t(n), start, 0, size_t(n)) == 0;
}

int OpenUnheldExchangeNote(const std::string& path, ExchangeNote& note) {
    const int fd = OpenUnheld(path, true);
    if (fd < 0) return -1;
    if (!ParseExchangeNote(NoteTextOf(fd), note)) {
        // Not a note this system writes: someone's file, left alone.
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace platform
