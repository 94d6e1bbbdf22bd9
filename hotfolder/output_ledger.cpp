// The ledger file: a first line naming the form, then one line per record,
// oldest first: size, seconds and nanoseconds of the modification time, the
// source's file name and the output path, the names as hexadecimal bytes (a
// name may hold any byte but "/" and NUL). Every line ends in a line feed:
// a file written whole never ends otherwise.
#include "hotfolder/output_ledger.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "enhancer/alternative_names.h"
#include "platform/files/same_entry.h"

namespace {

const char kFormLine[] = "zirida output ledger 1";

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool FromHex(const std::string& text, std::string& bytes) {
    if (text.empty() || text.size() % 2 != 0) return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes.find('\0') == std::string::npos;
}

bool RegularFile(const std::string& path, struct stat& st) {
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether a file has the size and modification time noted for it.
bool AsNoted(int64_t size, int64_t sec, int64_t nsec, const struct stat& st) {
    return size == static_cast<int64_t>(st.st_size) && sec == static_cast<int64_t>(st.st_mtim.tv_sec) &&
           nsec == static_cast<int64_t>(st.st_mtim.tv_nsec);
}

// Reads up to `count` bytes at `offset`; false on a read error.
bool ReadAt(int fd, uint64_t offset, size_t count, std::string& bytes) {
    bytes.resize(count);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, &bytes[done], count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return true;
}

// The text from the first line that starts at or after `from`.
std::string WholeLinesFrom(const std::string& text, size_t from) {
    if (from == 0 || from > text.size()) return from == 0 ? text : std::string();
    if (text[from - 1] == '\n') return text.substr(from);
    const size_t end = text.find('\n', from);
    return end == std::string::npos ? std::string() : text.substr(end + 1);
}

// The said damaged files, so that each is reported once.
std::set<std::string>& SaidDamage() {
    static std::set<std::string> said;
    return said;
}

}  // namespace

std::mutex& LedgerLock() {
    static std::mutex lock;
    return lock;
}

LedgerFileLock::LedgerFileLock(const std::string& ledgerPath) {
    const std::string path = ledgerPath + ".lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

LedgerFileLock::~LedgerFileLock() {
    if (fd_ >= 0) ::close(fd_);
}

OutputLedger::OutputLedger(std::string path) : path_(std::move(path)) {}

std::string OutputLedger::Load() {
    records_.clear();
    byOutput_.clear();
    damagedInPlace_ = false;
    std::string damage;
    // Opened without waiting: something other than a file may stand there.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // No ledger yet, or no data folder to hold one.
        if (errno == ENOENT || errno == ENOTDIR) return std::string();
        damage = std::string("cannot be read (") + std::strerror(errno) + ")";
    } else {
        struct stat st {};
        std::string text;
        if (::fstat(fd, &st) != 0) {
            damage = std::string("cannot be read (") + std::strerror(errno) + ")";
        } else if (!S_ISREG(st.st_mode)) {
            damage = "is not a file";
        } else {
            const uint64_t size = static_cast<uint64_t>(st.st_size);
            const size_t formLength = sizeof kFormLine;  // with its line feed
            bool read = true;
            if (size <= kMaxLedgerBytes + formLength) {
                read = ReadAt(fd, 0, static_cast<size_t>(size), text);
            } else {
                // The newest records: the form line, then whole lines of the
                // last kMaxLedgerBytes bytes.
                std::string head, tail;
                read = ReadAt(fd, 0, formLength, head) &&
                       ReadAt(fd, size - kMaxLedgerBytes - 1, kMaxLedgerBytes + 1, tail);
                text = head + WholeLinesFrom(tail, 1);
                if (read && !tail.empty() && tail.back() != '\n') damage = "is cut short";
            }
            if (!read) damage = std::string("cannot be read (") + std::strerror(errno) + ")";
        }
        ::close(fd);
        if (!text.empty() || damage.empty()) {
            const std::string parsed = Parse(std::move(text));
            if (damage.empty()) damage = parsed;
        }
    }
    if (damage.empty()) return std::string();
    damagedInPlace_ = true;
    std::string aside;
    const int error = SetAside(aside);
    std::string report = "The output ledger " + path_ + " " + damage + "; ";
    if (error == 0) {
        report += "it is set aside as " + aside;
    } else {
        report += std::string("it cannot be set aside (") + std::strerror(error) +
                  "), and no ledger is written while it is there";
    }
    report += ". Outputs it does not know are kept: their photos get free names";
    if (!SaidDamage().insert(error == 0 ? aside : path_).second) return std::string();
    return report;
}

int OutputLedger::SetAside(std::string& asidePath) {
    for (int n = 1; n <= 100; ++n) {
        asidePath = path_ + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n));
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, asidePath.c_str(), RENAME_NOREPLACE) == 0) {
            damagedInPlace_ = false;
            return 0;
        }
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return errno;
        struct stat st {};
        if (::lstat(asidePath.c_str(), &st) == 0) continue;
        if (::rename(path_.c_str(), asidePath.c_str()) != 0) return errno;
        damagedInPlace_ = false;
        return 0;
    }
    return EEXIST;
}

std::string OutputLedger::Parse(std::string text) {
    records_.clear();
    byOutput_.clear();
    if (text.empty()) return "is empty";
    const size_t formEnd = text.find('\n');
    if (formEnd == std::string::npos || text.compare(0, formEnd, kFormLine) != 0)
        return "is not an output ledger";
    std::string body = text.substr(formEnd + 1);
    // A longer text gives its newest records.
    if (body.size() > kMaxLedgerBytes) body = WholeLinesFrom(body, body.size() - kMaxLedgerBytes);
    std::string damage;
    if (!body.empty() && body.back() != '\n') {
        damage = "is cut short";
        body.resize(body.rfind('\n') == std::string::npos ? 0 : body.rfind('\n') + 1);
    }
    size_t start = 0;
    bool badLines = false;
    while (start < body.size()) {
        const size_t end = body.find('\n', start);
        const std::string line = body.substr(start, end - start);
        start = end + 1;
        std::istringstream fields(line);
        Record record;
        std::string source, output, rest;
        if (!(fields >> record.size >> record.modifiedSec >> record.modifiedNsec >> source >> output) ||
            (fields >> rest) || !FromHex(source, record.sourceName) || !FromHex(output, record.output)) {
            badLines = true;
            continue;
        }
        records_.push_back(std::move(record));
    }
    if (badLines && damage.empty()) damage = "holds lines that are not records";
    if (records_.size() > kMaxLedgerRecords)
        records_.erase(records_.begin(), records_.end() - static_cast<std::ptrdiff_t>(kMaxLedgerRecords));
    Reindex();
    return damage;
}

void OutputLedger::Reindex() {
    byOutput_.clear();
    for (size_t i = 0; i < records_.size(); ++i)
        byOutput_.emplace(platform::CaseFolded(records_[i].output), i);
}

std::string OutputLedger::OwnerOf(const std::string& output) const {
    struct stat st {};
    if (!RegularFile(output, st)) return std::string();
    std::string owner;
    size_t newest = 0;
    const auto same = byOutput_.equal_range(platform::CaseFolded(output));
    for (auto it = same.first; it != same.second; ++it) {
        const Record& r = records_[it->second];
        if (!AsNoted(r.size, r.modifiedSec, r.modifiedNsec, st)) continue;
        if (r.output != output && !platform::SameEntry(r.output, output)) continue;
        if (owner.empty() || it->second >= newest) {
            owner = r.sourceName;
            newest = it->second;
        }
    }
    return owner;
}

void OutputLedger::Add(Record record) {
    records_.push_back(std::move(record));
    byOutput_.emplace(platform::CaseFolded(records_.back().output), records_.size() - 1);
}

bool OutputLedger::Note(const std::string& output, const std::string& sourceName) {
    struct stat st {};
    if (!RegularFile(output, st)) return false;
    Record record;
    record.output = output;
    record.sourceName = sourceName;
    record.size = static_cast<int64_t>(st.st_size);
    record.modifiedSec = static_cast<int64_t>(st.st_mtim.tv_sec);
    record.modifiedNsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
    Add(std::move(record));
    return true;
}

namespace {

// Whether a folder is there and holds something. A folder that is gone or
// empty may be a destination out of reach: a drive unplugged (its mount
// point left empty), a share that is down.
bool ReachableFolder(const std::string& folder, std::map<std::string, bool>& known) {
    const auto found = known.find(folder);
    if (found != known.end()) return found->second;
    bool reachable = false;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                reachable = true;
                break;
            }
        }
        ::closedir(dir);
    }
    known[folder] = reachable;
    return reachable;
}

// Whether the record's output is gone, or changed since, while its folder
// can be reached: the records of a folder out of reach are kept.
bool RemovedOrChanged(const std::string& output, int64_t size, int64_t sec, int64_t nsec,
                      std::map<std::string, bool>& reachable) {
    struct stat st {};
    if (::lstat(output.c_str(), &st) == 0) return !S_ISREG(st.st_mode) || !AsNoted(size, sec, nsec, st);
    if (errno != ENOENT) return false;
    const size_t slash = output.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : output.substr(0, slash == 0 ? 1 : slash);
    return ReachableFolder(folder, reachable);
}

}  // namespace

int OutputLedger::Save() {
    if (damagedInPlace_) {
        std::string aside;
        const int error = SetAside(aside);
        if (error != 0) return error;
    }
    // Newest first: one record per output, of outputs still as noted or
    // out of reach, as many as both limits allow.
    std::vector<std::string> lines;
    std::vector<Record> kept;
    std::set<std::string> outputs;
    std::map<std::string, bool> reachable;
    size_t bytes = 0;
    for (auto it = records_.rbegin(); it != records_.rend() && lines.size() < kMaxLedgerRecords; ++it) {
        if (!outputs.insert(it->output).second) continue;
        if (RemovedOrChanged(it->output, it->size, it->modifiedSec, it->modifiedNsec, reachable)) continue;
        char numbers[96];
        std::snprintf(numbers, sizeof numbers, "%" PRId64 " %" PRId64 " %" PRId64 " ", it->size,
                      it->modifiedSec, it->modifiedNsec);
        std::string line = numbers + Hex(it->sourceName) + " " + Hex(it->output) + "\n";
        if (bytes + line.size() > kMaxLedgerBytes) break;
        bytes += line.size();
        lines.push_back(std::move(line));
        kept.push_back(*it);
    }
    std::string text = std::string(kFormLine) + "\n";
    text.reserve(text.size() + bytes);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) text += *it;
    records_.assign(kept.rbegin(), kept.rend());
    Reindex();
    const std::string temporary = path_ + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    size_t done = 0;
    int error = 0;
    while (done < text.size() && error == 0) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno != EINTR) error = errno;
        if (n > 0) done += static_cast<size_t>(n);
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path_.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temporary.c_str());
    return error;
}

bool FindOwnResult(const OutputLedger& ledger, const std::string& output, const std::string& sourceName,
                   OwnResult& found) {
    for (int n = WrittenUnderListedName(output) ? -1 : 0; n <= kMaxAlternativeOutputName; ++n) {
        const std::string candidate = n < 0 ? output : AlternativeOutputName(output, n);
        if (n >= 0 && candidate == output) continue;
        struct stat st {};
        if (::lstat(candidate.c_str(), &st) != 0) return false;
        if (!S_ISREG(st.st_mode) || ledger.OwnerOf(candidate) != sourceName) continue;
        found.path = candidate;
        found.size = static_cast<int64_t>(st.st_size);
        found.modifiedSec = static_cast<int64_t>(st.st_mtim.tv_sec);
        found.modifiedNsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
        return true;
    }
    return false;
}

std::string ReplaceField(const OwnResult& result) {
    const size_t slash = result.path.rfind('/');
    return "replace " + std::to_string(result.size) + " " + std::to_string(result.modifiedSec) + " " +
           std::to_string(result.modifiedNsec) + " " +
           (slash == std::string::npos ? result.path : result.path.substr(slash + 1));
}
