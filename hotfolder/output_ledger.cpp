// The ledger file: a first line naming the form, then one line per record,
// oldest first: size, seconds and nanoseconds of the modification time, the
// source's file name and the output path, the names as hexadecimal bytes (a
// name may hold any byte but "/" and NUL).
#include "hotfolder/output_ledger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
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

}  // namespace

std::mutex& LedgerLock() {
    static std::mutex lock;
    return lock;
}

OutputLedger::OutputLedger(std::string path) : path_(std::move(path)) {}

void OutputLedger::Load() {
    records_.clear();
    byOutput_.clear();
    std::FILE* file = std::fopen(path_.c_str(), "rb");
    if (file == nullptr) return;
    // Read up to one byte past the limit, so that a longer file is seen cut.
    std::string text;
    char block[65536];
    size_t got = 0;
    while (text.size() <= kMaxLedgerBytes && (got = std::fread(block, 1, sizeof block, file)) > 0)
        text.append(block, got);
    std::fclose(file);
    Parse(std::move(text));
}

void OutputLedger::Parse(std::string text) {
    records_.clear();
    byOutput_.clear();
    // A ledger cut at the byte limit loses its last, partly read line.
    if (text.size() >= kMaxLedgerBytes) {
        text.resize(kMaxLedgerBytes);
        text.resize(text.rfind('\n') + 1);
    }
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kFormLine) return;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        Record record;
        std::string source, output;
        if (!(fields >> record.size >> record.modifiedSec >> record.modifiedNsec >> source >> output))
            continue;
        if (!FromHex(source, record.sourceName) || !FromHex(output, record.output)) continue;
        records_.push_back(std::move(record));
    }
    if (records_.size() > kMaxLedgerRecords)
        records_.erase(records_.begin(), records_.end() - static_cast<std::ptrdiff_t>(kMaxLedgerRecords));
    Reindex();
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
        if (r.size != static_cast<int64_t>(st.st_size) ||
            r.modifiedSec != static_cast<int64_t>(st.st_mtim.tv_sec) ||
            r.modifiedNsec != static_cast<int64_t>(st.st_mtim.tv_nsec))
            continue;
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

int OutputLedger::Save() {
    // Only records of outputs still as noted are kept, one per output, and
    // those of a destination that cannot be reached now (a share that is
    // down) as well.
    std::vector<Record> kept;
    std::set<std::string> outputs;
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        if (!outputs.insert(it->output).second) continue;
        struct stat st {};
        if (::lstat(it->output.c_str(), &st) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) continue;
        } else if (!S_ISREG(st.st_mode) || it->size != static_cast<int64_t>(st.st_size) ||
                   it->modifiedSec != static_cast<int64_t>(st.st_mtim.tv_sec) ||
                   it->modifiedNsec != static_cast<int64_t>(st.st_mtim.tv_nsec)) {
            continue;
        }
        kept.push_back(*it);
        if (kept.size() == kMaxLedgerRecords) break;
    }
    records_.assign(kept.rbegin(), kept.rend());
    Reindex();

    std::string text = std::string(kFormLine) + "\n";
    for (const Record& r : records_) {
        char numbers[96];
        std::snprintf(numbers, sizeof numbers, "%" PRId64 " %" PRId64 " %" PRId64 " ", r.size, r.modifiedSec,
                      r.modifiedNsec);
        text += numbers + Hex(r.sourceName) + " " + Hex(r.output) + "\n";
    }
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

std::multiset<std::string>& OutputsInFlight() {
    static std::multiset<std::string> outputs;
    return outputs;
}

std::string OutputForSource(const OutputLedger& ledger, const std::string& output,
                            const std::string& sourceName, const std::set<std::string>& takenFolded,
                            const std::set<std::string>& busyFolded) {
    const std::string owner = ledger.OwnerOf(output);
    // A running job's output, or the JPEG name the enhancer gives this one.
    const bool busy = busyFolded.count(platform::CaseFolded(output)) != 0 ||
                      (!WrittenUnderListedName(output) &&
                       busyFolded.count(platform::CaseFolded(WithJpegExtension(output))) != 0);
    if ((owner.empty() || owner == sourceName) && !busy) return output;
    for (int n = 0; n <= kMaxAlternativeOutputName; ++n) {
        const std::string candidate = AlternativeOutputName(output, n);
        const std::string folded = platform::CaseFolded(candidate);
        if (takenFolded.count(folded) != 0 || busyFolded.count(folded) != 0) continue;
        struct stat st {};
        if (::lstat(candidate.c_str(), &st) != 0 || ledger.OwnerOf(candidate) == sourceName) return candidate;
    }
    return std::string();
}
