// The ledger file: a first line naming the form, then one line per record,
// oldest first: size, seconds and nanoseconds of the modification time, the
// content digest ("-" for none), the source's file name and the output
// path, the names as hexadecimal bytes (a name may hold any byte but "/"
// and NUL). The older form 1 has no digest field; it is still read, and a
// record without one is read in either form. Every
// line ends in a line feed: a file written whole never ends otherwise.
#include "hotfolder/output_ledger.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "enhancer/alternative_names.h"
#include "hotfolder/content_digest.h"
#include "platform/files/file_digest.h"
#include "platform/files/same_entry.h"
#include "platform/process/child_process.h"

namespace {

const char kFormLine[] = "zirida output ledger 2";
const char kOlderFormLine[] = "zirida output ledger 1";
// The form line with its line feed.
constexpr size_t kFormBytes = sizeof kFormLine;
static_assert(sizeof kFormLine == sizeof kOlderFormLine, "both forms' first lines are read alike");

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

// A decimal number, with an optional minus sign, that fits.
bool Number(std::string_view text, int64_t& value) {
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.size() > 18) return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool FromHex(std::string_view text, std::string& bytes) {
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

namespace {

std::timed_mutex& ProcessLedgerLock() {
    static std::timed_mutex lock;
    return lock;
}

// Slice of the wait for the lock: how soon a lock let go, or the program's
// end, is noticed.
constexpr int64_t kLedgerLockSliceMs = 50;

}  // namespace

LedgerAccess::LedgerAccess(const std::string& ledgerPath, const Said& said, int64_t noticeMs,
                           int64_t limitMs) {
    const auto start = std::chrono::steady_clock::now();
    auto waited = [start]() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    };
    const std::string lockPath = ledgerPath + ".lock";
    bool noticed = false;
    // Says once what is waited for; true while the wait may go on.
    auto mayWait = [&](const std::string& what) {
        if (platform::ChildrenStopped()) {
            failure_ = "the program is ending while it waits for " + what;
            return false;
        }
        const int64_t ms = waited();
        if (ms >= limitMs) {
            failure_ = what + " is still held after " + std::to_string(limitMs / 1000) + " s";
            return false;
        }
        if (!noticed && ms >= noticeMs) {
            noticed = true;
            if (said) said("Waiting for " + what + " (at most " + std::to_string(limitMs / 1000) + " s)");
        }
        return true;
    };
    const std::string inProcess = "the lock of the output ledger " + ledgerPath + " held by another job";
    while (!ProcessLedgerLock().try_lock_for(std::chrono::milliseconds(kLedgerLockSliceMs))) {
        if (!mayWait(inProcess)) return;
    }
    processLocked_ = true;
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Without a data folder there is no ledger to share.
    if (fd_ < 0) return;
    const std::string other = "the lock " + lockPath + " held by another process";
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
        // A file system without locks (some shares) cannot hold it: the
        // ledger is used as it was before locks were there.
        if (errno != EWOULDBLOCK && errno != EINTR) return;
        if (!mayWait(other)) break;
        ::poll(nullptr, 0, static_cast<int>(kLedgerLockSliceMs));
    }
    ::close(fd_);
    fd_ = -1;
    processLocked_ = false;
    ProcessLedgerLock().unlock();
}

LedgerAccess::~LedgerAccess() {
    if (fd_ >= 0) ::close(fd_);
    if (processLocked_) ProcessLedgerLock().unlock();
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
            const size_t recordBytes = kMaxLedgerBytes - kFormBytes;
            bool read = true;
            if (size <= kMaxLedgerBytes) {
                read = ReadAt(fd, 0, static_cast<size_t>(size), text);
            } else {
                // The newest records: the form line, then whole lines of the
                // last bytes that fit.
                std::string head, tail;
                read = ReadAt(fd, 0, kFormBytes, head) &&
                       ReadAt(fd, size - recordBytes - 1, recordBytes + 1, tail);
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
        // Its good records are the new ledger at once: a reader after this
        // one finds them, and every later save keeps them.
        const int saveError = Save();
        if (saveError != 0)
            report += std::string(", and its good records cannot be written yet (") +
                      std::strerror(saveError) + ")";
    } else {
        report += std::string("it cannot be set aside (") + std::strerror(error) +
                  "), and no ledger is written while it is there";
    }
    report += ". Outputs it does not know are kept: their photos get free names";
    if (!SaidDamage().insert(error == 0 ? aside : path_).second) return std::string();
    return report;
}

namespace {

// The number of a set-aside copy's name: 1 for ".damaged", N for
// ".damaged-N"; 0 for any other name.
long SetAsideNumber(const std::string& name, const std::string& base) {
    const std::string prefix = base + ".damaged";
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    const std::string rest = name.substr(prefix.size());
    if (rest.empty()) return 1;
    if (rest.size() < 2 || rest.size() > 10 || rest[0] != '-' || rest[1] == '0') return 0;
    long number = 0;
    for (size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] < '0' || rest[i] > '9') return 0;
        number = number * 10 + (rest[i] - '0');
    }
    return number;
}

// The set-aside copies beside the ledger at path, by number, oldest first.
std::vector<std::pair<long, std::string>> SetAsideCopies(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::vector<std::pair<long, std::string>> copies;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const long number = SetAsideNumber(entry->d_name, base);
            if (number > 0) copies.emplace_back(number, folder + "/" + entry->d_name);
        }
        ::closedir(dir);
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

}  // namespace

int OutputLedger::SetAside(std::string& asidePath) {
    // The next number after the newest copy: however many there are, one
    // more name is free. A name another process takes meanwhile is passed.
    const std::vector<std::pair<long, std::string>> copies = SetAsideCopies(path_);
    long next = copies.empty() ? 1 : copies.back().first + 1;
    for (int tries = 0; tries < 100; ++tries, ++next) {
        asidePath = path_ + ".damaged" + (next == 1 ? std::string() : "-" + std::to_string(next));
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, asidePath.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) continue;
            if (errno != EINVAL && errno != ENOSYS) return errno;
            // No exclusive rename here: the name is looked at first.
            struct stat st {};
            if (::lstat(asidePath.c_str(), &st) == 0) continue;
            if (::rename(path_.c_str(), asidePath.c_str()) != 0) return errno;
        }
        damagedInPlace_ = false;
        PruneSetAside();
        return 0;
    }
    return EEXIST;
}

void OutputLedger::PruneSetAside() const {
    std::vector<std::pair<long, std::string>> copies = SetAsideCopies(path_);
    if (copies.size() <= static_cast<size_t>(kKeptDamagedLedgers)) return;
    copies.resize(copies.size() - kKeptDamagedLedgers);
    // A folder at that name (a ledger that was a folder) goes with what it
    // holds only when it is empty; a file goes.
    for (const auto& copy : copies)
        if (::unlink(copy.second.c_str()) != 0 && errno == EISDIR) ::rmdir(copy.second.c_str());
}

std::string OutputLedger::Parse(std::string text) {
    records_.clear();
    byOutput_.clear();
    if (text.empty()) return "is empty";
    const size_t formEnd = text.find('\n');
    // Records of both forms are read alike: one without a digest is of
    // form 1, or of a record noted without one.
    const bool older = formEnd != std::string::npos && text.compare(0, formEnd, kOlderFormLine) == 0;
    if (formEnd == std::string::npos || (!older && text.compare(0, formEnd, kFormLine) != 0))
        return "is not an output ledger";
    std::string body = text.substr(formEnd + 1);
    // A longer text gives its newest records.
    const size_t recordBytes = kMaxLedgerBytes - kFormBytes;
    if (body.size() > recordBytes) body = WholeLinesFrom(body, body.size() - recordBytes);
    std::string damage;
    if (!body.empty() && body.back() != '\n') {
        damage = "is cut short";
        body.resize(body.rfind('\n') == std::string::npos ? 0 : body.rfind('\n') + 1);
    }
    size_t start = 0;
    bool badLines = false;
    while (start < body.size()) {
        const size_t end = body.find('\n', start);
        const std::string_view line(body.data() + start, end - start);
        start = end + 1;
        // Size and time, then the digest (none in a record of form 1), the
        // source's name and the output, separated by single blanks.
        std::string_view fields[6];
        size_t count = 0;
        for (size_t at = 0; count < 6;) {
            const size_t blank = line.find(' ', at);
            fields[count++] = line.substr(at, blank == std::string_view::npos ? blank : blank - at);
            if (blank == std::string_view::npos) break;
            at = blank + 1;
        }
        Record record;
        const std::string_view digest = count == 6 ? fields[3] : std::string_view("-");
        const size_t names = count == 6 ? 4 : 3;
        if ((count != 5 && count != 6) ||
            std::count(line.begin(), line.end(), ' ') != static_cast<std::ptrdiff_t>(count - 1) ||
            !Number(fields[0], record.size) || !Number(fields[1], record.modifiedSec) ||
            !Number(fields[2], record.modifiedNsec) ||
            (digest != "-" && !platform::IsSha256Hex(std::string(digest))) ||
            !FromHex(fields[names], record.sourceName) || !FromHex(fields[names + 1], record.output)) {
            badLines = true;
            continue;
        }
        if (digest != "-") record.digest = std::string(digest);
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

const OutputLedger::Record* OutputLedger::NoteOf(const std::string& output) const {
    struct stat st {};
    if (!RegularFile(output, st)) return nullptr;
    const Record* found = nullptr;
    size_t newest = 0;
    const auto same = byOutput_.equal_range(platform::CaseFolded(output));
    for (auto it = same.first; it != same.second; ++it) {
        const Record& r = records_[it->second];
        if (!AsNoted(r.size, r.modifiedSec, r.modifiedNsec, st)) continue;
        if (r.output != output && !platform::SameEntry(r.output, output)) continue;
        if (found == nullptr || it->second >= newest) {
            found = &r;
            newest = it->second;
        }
    }
    return found;
}

std::string OutputLedger::OwnerOf(const std::string& output) const {
    const Record* record = NoteOf(output);
    return record == nullptr ? std::string() : record->sourceName;
}

std::string OutputLedger::RecordedOwnerOf(const std::string& output) const {
    const Record* found = nullptr;
    size_t newest = 0;
    const auto same = byOutput_.equal_range(platform::CaseFolded(output));
    for (auto it = same.first; it != same.second; ++it) {
        const Record& r = records_[it->second];
        if (r.output != output && !platform::SameEntry(r.output, output)) continue;
        if (found == nullptr || it->second >= newest) {
            found = &r;
            newest = it->second;
        }
    }
    return found == nullptr ? std::string() : found->sourceName;
}

std::string OutputLedger::NotedDigest(const std::string& output, const std::string& sourceName) const {
    const Record* record = NoteOf(output);
    return record == nullptr || record->sourceName != sourceName ? std::string() : record->digest;
}

void OutputLedger::Add(Record record) {
    records_.push_back(std::move(record));
    byOutput_.emplace(platform::CaseFolded(records_.back().output), records_.size() - 1);
}

bool OutputLedger::Note(const std::string& output, const std::string& sourceName) {
    struct stat st {};
    Record record;
    if (!ContentDigest(output, record.digest, &st)) return false;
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
        std::string line = numbers + (it->digest.empty() ? std::string("-") : it->digest) + " " +
                           Hex(it->sourceName) + " " + Hex(it->output) + "\n";
        if (bytes + line.size() > kMaxLedgerBytes - kFormBytes) break;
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
        if (!S_ISREG(st.st_mode)) continue;
        // Only a record with a digest, and a file whose content still has
        // it, lets the file be replaced: size and time alone can be equal
        // for another photo.
        const std::string noted = ledger.NotedDigest(candidate, sourceName);
        std::string digest;
        if (noted.empty() || !ContentDigest(candidate, digest, &st) || digest != noted) continue;
        found.path = candidate;
        found.size = static_cast<int64_t>(st.st_size);
        found.modifiedSec = static_cast<int64_t>(st.st_mtim.tv_sec);
        found.modifiedNsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
        found.digest = digest;
        return true;
    }
    return false;
}

std::string ReplaceField(const OwnResult& result) {
    const size_t slash = result.path.rfind('/');
    return "replace " + std::to_string(result.size) + " " + std::to_string(result.modifiedSec) + " " +
           std::to_string(result.modifiedNsec) + " " + result.digest + " " +
           (slash == std::string::npos ? result.path : result.path.substr(slash + 1));
}
