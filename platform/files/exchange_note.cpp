#include "platform/files/exchange_note.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_digest.h"
#include "platform/files/temporary_name.h"

namespace platform {

namespace {

constexpr char kHead[] = "zirida exchange\nrecorded ";
constexpr size_t kDigestLength = 64;
// The longest note: four digests, a name of at most 255 bytes and the words.
constexpr size_t kLongestNote = 4096;

}  // namespace

std::string ExchangeNoteText(const ExchangeNote& note) {
    std::string text = kHead + note.recorded + "\nown " + note.own + "\nname " + note.name + "\n";
    if (note.copies) text += "placing " + note.placing + "\n";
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
    if (nameEnd + 1 < text.size()) {
        read.copies = true;
        if (text.compare(nameEnd + 1, placing.size(), placing) != 0) return false;
        read.placing = text.substr(nameEnd + 1 + placing.size(), kDigestLength);
    }
    if (!IsSha256Hex(read.recorded) || !IsSha256Hex(read.own) || read.name.empty() ||
        read.name.find('/') != std::string::npos || read.name == "." || read.name == ".." ||
        (read.copies && !IsSha256Hex(read.placing)) || ExchangeNoteText(read) != text)
        return false;
    if (!read.copies) read.placing = read.own;
    note = read;
    return true;
}

int WriteExchangeNote(const std::string& path, const ExchangeNote& note) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NewFileMode());
    if (fd < 0) return -1;
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (!WriteAll(fd, ExchangeNoteText(note)) || ::fsync(fd) != 0) {
        const int err = errno != 0 ? errno : EIO;
        ::unlink(path.c_str());
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

void CloseExchangeNote(int fd, const std::string& path, bool settled) {
    if (fd < 0) return;
    if (settled) ::unlink(path.c_str());
    ::close(fd);
}

int OpenUnheldExchangeNote(const std::string& path, ExchangeNote& note) {
    const int fd = OpenUnheld(path, true);
    if (fd < 0) return -1;
    std::string text(kLongestNote + 1, '\0');
    ssize_t n;
    do {
        n = ::pread(fd, text.data(), text.size(), 0);
    } while (n < 0 && errno == EINTR);
    text.resize(n > 0 ? size_t(n) : 0);
    if (text.size() > kLongestNote || !ParseExchangeNote(text, note)) {
        // Not a note this system writes: someone's file, left alone.
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace platform
