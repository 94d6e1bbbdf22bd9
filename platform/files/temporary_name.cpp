/*
 * Builds the hidden names a writer uses beside a final path, and removes the ones no writer still
 * holds. TemporaryStart joins the path's folder part to TemporaryNamePrefix, which NameWithinLimit
 * shortens to fit the folder's FileNameLimit less six random characters. CreateTemporaryBeside and
 * TemporaryPathBeside then append those six characters. A writer's flock marks a live file, so
 * every removal here goes through OpenUnheld's non-blocking lock. RemoveLeftTemporariesOf filters
 * the listing with IsTemporaryName, skips parts with an exchange note, and then checks the
 * placeholder under the final name.
 */
#include "platform/files/temporary_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>

namespace platform {

namespace {

constexpr char kPartMarker[] = ".part-";
constexpr size_t kLongestName = 255;

// 64-bit FNV-1a: stable across builds and machines.
uint64_t NameHash(const std::string& name) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= uint64_t(static_cast<unsigned char>(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool IsUniqueCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Examples: "a/b" gives "a", "/b" gives "/" and "b" gives ".", so the result is never empty and
// pathconf always has a folder to ask.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path of the temporary `path` would be written through, without its
// random characters.
std::string TemporaryStart(const std::string& path) {
    const std::string folder = FolderOf(path);
    const size_t slash = path.rfind('/');
    const std::string start = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return start + TemporaryNamePrefix(FileNameOf(path), FileNameLimit(folder));
}

// Whether `name` is a temporary name: prefix + six random characters.
bool IsTemporaryName(const std::string& name) {
    const size_t marker = sizeof kPartMarker - 1;
    // The marker is six bytes, so a name needs at least 14 bytes: the dot, one byte of file name,
    // ".part-" and six characters. A name with a slash is a path, not a folder entry.
    if (name.size() <= 1 + marker + kTemporaryUniqueLength || name[0] != '.' ||
        name.find('/') != std::string::npos)
        return false;
    const size_t unique = name.size() - kTemporaryUniqueLength;
    for (size_t i = unique; i < name.size(); ++i)
        if (!IsUniqueCharacter(name[i])) return false;
    return name.compare(unique - marker, marker, kPartMarker) == 0;
}

}  // namespace

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A write interrupted before writing anything is retried. A zero-byte write counts as
        // failure, so the loop cannot spin without progress.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

size_t FileNameLimit(const std::string& folder) {
    // pathconf returns -1 on error or when there is no limit, and both fall back to 255. An empty
    // folder is not asked at all.
    const long limit = folder.empty() ? -1 : ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? std::min(size_t(limit), kLongestName) : kLongestName;
}

std::string NameWithinLimit(const std::string& lead, const std::string& name, const std::string& tail,
                            size_t limit) {
    if (lead.size() + name.size() + tail.size() <= limit) return lead + name + tail;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hash(16, '0');
    uint64_t value = NameHash(name);
    for (size_t i = hash.size(); i-- > 0; value >>= 4) hash[i] = kDigits[value & 0xF];
    const std::string end = "~" + hash + tail;
    const size_t fixed = lead.size() + end.size();
    // Example: lead ".", tail ".part-", limit 249 and a 300-byte name. end is 23 bytes and fixed
    // is 24, so cut is 225 and the result is exactly 249 bytes.
    size_t cut = limit > fixed ? std::min(limit - fixed, name.size()) : 0;
    // Back to the start of a UTF-8 character (at most three continuation
    // bytes), so that a name that is valid UTF-8 stays valid.
    for (int back = 0; back < 3 && cut > 0 && cut < name.size() && IsContinuationByte(name[cut]); ++back)
        --cut;
    return lead + name.substr(0, cut) + end;
}

std::string TemporaryNamePrefix(const std::string& fileName, size_t nameMax) {
    // The six random characters are reserved out of the limit, so a 255-byte limit leaves 249 for
    // the prefix. A limit of six or less gives 0.
    return NameWithinLimit(".", fileName, kPartMarker,
                           nameMax > kTemporaryUniqueLength ? nameMax - kTemporaryUniqueLength : 0);
}

int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
    const std::string pattern = TemporaryStart(path) + "XXXXXX";
    // The file is locked at once; a clean-up that took it in the instant
    // before (it could lock it then) has removed it, so it is made anew.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = pattern;
        // Any failure to create returns at once with mkostemp's errno. Only a file lost between
        // its creation and its lock is retried.
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        struct stat held {};
        struct stat named {};
        // Where the file system has no locks, the file is written unlocked.
        if (locked != 0 || (::fstat(fd, &held) == 0 && ::lstat(name.c_str(), &named) == 0 &&
                            held.st_dev == named.st_dev && held.st_ino == named.st_ino)) {
            temporary = name;
            return fd;
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

std::string TemporaryPathBeside(const std::string& path) {
    static constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::string unique(kTemporaryUniqueLength, 'A');
    // Each character is one of the 62 letters and digits that IsTemporaryName accepts, so a later
    // clean-up recognises the name.
    for (char& c : unique) c = kCharacters[source() % (sizeof kCharacters - 1)];
    return TemporaryStart(path) + unique;
}

std::string PlaceholderText(const std::string& partName) {
    return "zirida placeholder of " + partName + "\n";
}

int OpenUnheld(const std::string& path, bool forWriting) {
    // Our own files are opened for writing where possible: a lock on a
    // network share may need it.
    int fd = forWriting ? ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat held {};
    struct stat named {};
    // The non-blocking lock fails while a writer holds the file. The lstat comparison then rejects
    // a descriptor whose name was renamed or replaced after the open.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        return fd;
    ::close(fd);
    return -1;
}

bool RemoveUnheldPart(const std::string& path) {
    const int fd = OpenUnheld(path, true);
    if (fd < 0) return false;
    const bool removed = ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

bool RemoveUnheldPlaceholder(const std::string& folder, const std::string& path) {
    const std::string start = PlaceholderText("");
    // The longest placeholder names a part of the longest file name. A
    // file of another size is not opened at all: it is someone's file.
    const size_t longest = start.size() + 512;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || size_t(info.st_size) <= start.size() ||
        size_t(info.st_size) > longest)
        return false;
    const int fd = OpenUnheld(path, false);
    if (fd < 0) return false;
    // One byte more than the longest size is read, so a file that grew past the limit after the
    // lstat fails the size check below.
    std::string text(longest + 1, '\0');
    ssize_t n;
    do {
        n = ::pread(fd, text.data(), text.size(), 0);
    } while (n < 0 && errno == EINTR);
    bool removed = false;
    if (n > 0 && size_t(n) <= longest) {
        text.resize(size_t(n));
        // The prefix is the fixed text without its line feed. The part name is whatever lies
        // between that prefix and a final line feed.
        const std::string prefix = start.substr(0, start.size() - 1);
        const std::string part = text.compare(0, prefix.size(), prefix) == 0 && text.back() == '\n'
                                     ? text.substr(prefix.size(), text.size() - prefix.size() - 1)
                                     : std::string();
        // Rebuilding the whole text from the part name and comparing it leaves any file with extra
        // bytes untouched.
        if (IsTemporaryName(part) && PlaceholderText(part) == text) {
            const std::string partPath = folder + "/" + part;
            struct stat st {};
            // The placeholder goes only if its part is missing, or if this call could lock and
            // remove the part. A part a writer still holds keeps the placeholder too.
            const bool partHeld = ::lstat(partPath.c_str(), &st) == 0 && !RemoveUnheldPart(partPath);
            if (!partHeld) removed = ::unlink(path.c_str()) == 0;
        }
    }
    ::close(fd);
    return removed;
}

std::string ExchangeNotePath(const std::string& part) {
    const size_t marker = sizeof kPartMarker - 1;
    if (part.size() < kTemporaryUniqueLength + marker) return std::string();
    const size_t at = part.size() - kTemporaryUniqueLength - marker;
    // Example: "/d/.a.part-Ab12Cd" gives "/d/.a.swap-Ab12Cd".
    return part.substr(0, at) + ".swap-" + part.substr(at + marker);
}

int RemoveLeftTemporariesOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    const std::string prefix = FileNameOf(TemporaryStart(path));
    int removed = 0;
    DIR* listing = ::opendir(folder.c_str());
    if (listing != nullptr) {
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            // An entry must be exactly the prefix plus six characters, which also drops "." and
            // "..".
            if (name.size() != prefix.size() + kTemporaryUniqueLength ||
                name.compare(0, prefix.size(), prefix) != 0 || !IsTemporaryName(name))
                continue;
            struct stat info {};
            const std::string part = folder + "/" + name;
            if (::lstat(part.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
            // A note of any file type keeps the part, since only the note's existence is checked.
            if (::lstat(ExchangeNotePath(part).c_str(), &info) == 0) continue;
            if (RemoveUnheldPart(part)) ++removed;
        }
        ::closedir(listing);
    }
    if (RemoveUnheldPlaceholder(folder, path)) ++removed;
    return removed;
}

}  // namespace platform
