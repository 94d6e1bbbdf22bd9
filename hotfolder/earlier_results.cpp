#include "hotfolder/earlier_results.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <fstream>

#include "hotfolder/enhancement_result_file.h"
#include "hotfolder/output_ledger.h"

namespace {

// An image list holds one line per photo; anything far larger is not one.
constexpr uint64_t kMaxListBytes = uint64_t(64) << 20;
// Most bytes of lists and result files one search reads, newest tries first.
constexpr uint64_t kMaxSearchBytes = uint64_t(256) << 20;

int64_t Ns(const struct timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

constexpr int64_t kSlackNs = kEarlierResultSlackMs * 1000000;

std::string Trimmed(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The sources of a list file's lines, in order; false when it cannot be read.
bool ListedSources(const std::string& path, std::vector<std::string>& sources) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > kMaxListBytes) return false;
    std::string text(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(text.data(), size)) return false;
    sources.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        sources.push_back(line.substr(0, line.find('|')));
        start = end + 1;
    }
    return true;
}

// A list with its result file and their last writes.
struct Try {
    std::string listPath, resultPath;
    struct stat list {
    }, result{};
};

// The tries whose list was written at or after `since` (ns), newest first.
std::vector<Try> TriesSince(const std::string& dataFolder, int64_t since) {
    std::vector<Try> tries;
    const std::string folder = Trimmed(dataFolder);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return tries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() < 11 || name.compare(0, 7, "images_") != 0 ||
            name.compare(name.size() - 4, 4, ".lst") != 0)
            continue;
        Try t;
        t.listPath = folder + "/" + name;
        t.resultPath = ResultPathOfList(t.listPath);
        if (::lstat(t.listPath.c_str(), &t.list) != 0 || !S_ISREG(t.list.st_mode) ||
            Ns(t.list.st_mtim) < since || ::lstat(t.resultPath.c_str(), &t.result) != 0 ||
            !S_ISREG(t.result.st_mode))
            continue;
        tries.push_back(std::move(t));
    }
    ::closedir(dir);
    std::sort(tries.begin(), tries.end(),
              [](const Try& a, const Try& b) { return Ns(a.list.st_mtim) > Ns(b.list.st_mtim); });
    return tries;
}

// The source is the file it was when the list was written.
bool SourceUnchangedSince(const std::string& source, const struct stat& list) {
    struct stat st {};
    return ::lstat(source.c_str(), &st) == 0 && S_ISREG(st.st_mode) && Ns(st.st_ctim) <= Ns(list.st_mtim);
}

// The output is the enhancer's file of that try, untouched since.
bool OutputOfTry(const std::string& output, const std::string& source, const Try& t) {
    struct stat out {};
    struct stat src {};
    if (::lstat(output.c_str(), &out) != 0 || !S_ISREG(out.st_mode)) return false;
    if (::lstat(source.c_str(), &src) == 0 && src.st_dev == out.st_dev && src.st_ino == out.st_ino)
        return false;
    const int64_t written = Ns(out.st_mtim);
    return written + kSlackNs >= Ns(t.list.st_mtim) && written <= Ns(t.result.st_mtim) + kSlackNs;
}

std::string FileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Inside(const std::string& path, const std::string& folder) {
    const std::string prefix = Trimmed(folder) + "/";
    if (folder.empty() || path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string rest = "/" + path.substr(prefix.size()) + "/";
    return rest.find("/../") == std::string::npos && rest.find("/./") == std::string::npos;
}

// Calls found(line source, line output) for each line of the try whose
// source is the one listed at its place, with code 0.
template <typename Found>
void EachResult(const Try& t, Found found) {
    std::vector<std::string> listed;
    EnhancementResults results;
    if (!ListedSources(t.listPath, listed) || !ReadEnhancementJournal(t.resultPath, results)) return;
    for (size_t i = 0; i < results.lines.size() && i < listed.size(); ++i) {
        const EnhancementResultLine& line = results.lines[i];
        if (line.valid && line.namesExact && line.code == 0 && line.source == listed[i])
            found(line.source, line.output);
    }
}

}  // namespace

std::string ResultPathOfList(const std::string& listPath) {
    const size_t dot = listPath.rfind('.');
    return (dot == std::string::npos ? listPath : listPath.substr(0, dot)) + ".res";
}

std::map<std::string, EarlierResult> FindEarlierResults(const std::string& dataFolder,
                                                        const std::vector<std::string>& sources,
                                                        const std::string& destination,
                                                        const OutputLedger& ledger) {
    std::map<std::string, EarlierResult> adopted;
    // Only lists written since the oldest source last changed can hold one
    // of them unchanged: older ones are not read.
    std::map<std::string, struct stat> wanted;
    int64_t since = INT64_MAX;
    for (const std::string& source : sources) {
        struct stat st {};
        if (::lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        wanted[source] = st;
        since = std::min(since, Ns(st.st_ctim));
    }
    if (wanted.empty()) return adopted;
    uint64_t read = 0;
    for (const Try& t : TriesSince(dataFolder, since)) {
        read += uint64_t(t.list.st_size) + uint64_t(t.result.st_size);
        if (read > kMaxSearchBytes || adopted.size() == wanted.size()) break;
        EachResult(t, [&](const std::string& source, const std::string& output) {
            if (wanted.count(source) == 0 || adopted.count(source) != 0) return;
            if (!Inside(output, destination) || !SourceUnchangedSince(source, t.list) ||
                !OutputOfTry(output, source, t))
                return;
            const std::string owner = ledger.OwnerOf(output);
            if (!owner.empty() && owner != FileName(source)) return;
            adopted[source] = {output, t.listPath};
        });
    }
    // A file two sources would adopt (one file by device and inode, under
    // any of its names) is neither's.
    std::map<std::pair<uint64_t, uint64_t>, std::vector<std::string>> byFile;
    for (const auto& [source, result] : adopted) {
        struct stat st {};
        if (::stat(result.output.c_str(), &st) == 0)
            byFile[{uint64_t(st.st_dev), uint64_t(st.st_ino)}].push_back(source);
    }
    for (const auto& group : byFile)
        if (group.second.size() > 1)
            for (const std::string& source : group.second) adopted.erase(source);
    return adopted;
}

bool HoldsPendingResults(const std::string& listPath, const std::string& resultPath) {
    Try t;
    t.listPath = listPath;
    t.resultPath = resultPath;
    if (::lstat(listPath.c_str(), &t.list) != 0 || ::lstat(resultPath.c_str(), &t.result) != 0) return false;
    bool pending = false;
    EachResult(t, [&](const std::string& source, const std::string& output) {
        struct stat st {};
        if (!pending && SourceUnchangedSince(source, t.list) && ::lstat(output.c_str(), &st) == 0)
            pending = true;
    });
    return pending;
}
