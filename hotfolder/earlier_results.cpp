/*
 * Looks through the data folder for outputs an earlier try of a batch left, so that a new try can
 * adopt them instead of enhancing the photos again. Tries pairs each "images_*.lst" with the
 * ".res" beside it and orders them newest list first. EachResult matches line i of a list with
 * line i of its result file and passes on only exact code-0 lines. FindEarlierResults checks each
 * such line against the current sources, parameter digest, destination and ledger, keeping per
 * source the first try that passes. HoldsPendingResults uses the same pairing to tell the cleanup
 * which files must stay.
 */
#include "hotfolder/earlier_results.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "enhancer/enhancer_codes.h"
#include "hotfolder/content_digest.h"
#include "hotfolder/enhancement_result_file.h"
#include "hotfolder/folder_job_record.h"
#include "hotfolder/output_ledger.h"
#include "platform/files/file_digest.h"

namespace {

// An image list holds one line per photo; anything far larger is not one.
constexpr uint64_t kMaxListBytes = uint64_t(64) << 20;
// Most bytes of lists and result files one search reads, newest tries first.
constexpr uint64_t kMaxSearchBytes = uint64_t(256) << 20;

// Nanoseconds as one number for ordering, e.g. 2 s and 5 ns give 2000000005.
int64_t Ns(const struct timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

// Most bytes of a photo digested.
constexpr uint64_t kMaxDigestBytes = uint64_t(1) << 40;

// Empty when the path is not a regular file (lstat, so a symbolic link is refused) or cannot be
// hashed; callers treat empty as matching nothing.
std::string DigestOf(const std::string& path) {
    std::string digest, error;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !platform::Sha256OfFile(path, kMaxDigestBytes, digest, error))
        return std::string();
    return digest;
}

// The sources of a list file's lines, in order; false when it cannot be read.
bool ListedSources(const std::string& path, std::vector<std::string>& sources) {
    // Opened at the end so tellg gives the size first; a list over 64 MiB is refused unread rather
    // than cut.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > kMaxListBytes) return false;
    std::string text(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(text.data(), size)) return false;
    sources.clear();
    size_t start = 0;
    // Each line's source is the text before its first '|', or the whole line without one;
    // "a.jpg|x\nb.jpg\n" gives {"a.jpg", "b.jpg"}, and the final line feed adds no empty entry
    // because the loop stops once start reaches the size.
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

// The tries of the data folder, newest first.
std::vector<Try> Tries(const std::string& dataFolder) {
    std::vector<Try> tries;
    const std::string folder = WithoutTrailingSlashes(dataFolder);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return tries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // At least 11 characters, so that "images_" and ".lst" cannot overlap; "images_.lst" is
        // the shortest name taken.
        if (name.size() < 11 || name.compare(0, 7, "images_") != 0 ||
            name.compare(name.size() - 4, 4, ".lst") != 0)
            continue;
        Try t;
        t.listPath = folder + "/" + name;
        t.resultPath = ResultPathOfList(t.listPath);
        // A try counts only when both list and result file are regular files; a list whose result
        // file is missing is skipped.
        if (::lstat(t.listPath.c_str(), &t.list) != 0 || !S_ISREG(t.list.st_mode) ||
            ::lstat(t.resultPath.c_str(), &t.result) != 0 || !S_ISREG(t.result.st_mode))
            continue;
        tries.push_back(std::move(t));
    }
    ::closedir(dir);
    // Only the order of reading hangs on the times: whether a result is
    // kept is decided by content.
    std::sort(tries.begin(), tries.end(),
              [](const Try& a, const Try& b) { return Ns(a.list.st_mtim) > Ns(b.list.st_mtim); });
    return tries;
}

// The output is a regular file other than the source.
bool OutputOfTry(const std::string& output, const std::string& source) {
    struct stat out {};
    struct stat src {};
    if (::lstat(output.c_str(), &out) != 0 || !S_ISREG(out.st_mode)) return false;
    // True when the source is missing or is another file by device and inode; false when the
    // output is the source itself or a hard link to it.
    return !(::lstat(source.c_str(), &src) == 0 && src.st_dev == out.st_dev && src.st_ino == out.st_ino);
}

std::string FileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Purely textual: no link is resolved. The path must start with the folder and '/', have more
// after it, and hold no "." or ".." part; "/d/a/../x" in "/d" gives rest "/a/../x/", which holds
// "/../", so false. An empty folder contains nothing.
bool Inside(const std::string& path, const std::string& folder) {
    const std::string prefix = WithoutTrailingSlashes(folder) + "/";
    if (folder.empty() || path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string rest = "/" + path.substr(prefix.size()) + "/";
    return rest.find("/../") == std::string::npos && rest.find("/./") == std::string::npos;
}

// Calls found(results, line) for each line of the try whose source is the
// one listed at its place, with code 0.
template <typename Found>
void EachResult(const Try& t, Found found) {
    // Pairing is by position: lines past the shorter of list and result file are ignored, and a
    // list or result file that cannot be read yields nothing.
    std::vector<std::string> listed;
    EnhancementResults results;
    if (!ListedSources(t.listPath, listed) || !ReadEnhancementJournal(t.resultPath, results)) return;
    for (size_t i = 0; i < results.lines.size() && i < listed.size(); ++i) {
        const EnhancementResultLine& line = results.lines[i];
        if (line.valid && line.namesExact && line.code == 0 && line.source == listed[i]) found(results, line);
    }
}

// The line's output as the try wrote it, inside the destination and no
// other source's by the ledger: what a list line may name as replaceable.
bool IntactOutput(const EnhancementResultLine& line, const std::string& destination,
                  const OutputLedger& ledger, OwnResult& own) {
    struct stat st {};
    std::string digest;
    // The ledger is asked only for lines that carry an output digest.
    const std::string owner = line.outputSha256.empty() ? std::string() : ledger.OwnerOf(line.output);
    if (line.outputSha256.empty() || !Inside(line.output, destination) ||
        !OutputOfTry(line.output, line.source) || (!owner.empty() && owner != FileName(line.source)) ||
        !ContentDigest(line.output, digest, &st) || digest != line.outputSha256)
        return false;
    // The size and time come from the stat ContentDigest filled when it read the output, so they
    // describe the content just checked.
    own.path = line.output;
    own.size = int64_t(st.st_size);
    own.modifiedSec = int64_t(st.st_mtim.tv_sec);
    own.modifiedNsec = int64_t(st.st_mtim.tv_nsec);
    own.digest = digest;
    return true;
}

}  // namespace

// Replaces everything from the last '.' on; "/d/images_1.lst" gives "/d/images_1.res".
std::string ResultPathOfList(const std::string& listPath) {
    const size_t dot = listPath.rfind('.');
    return (dot == std::string::npos ? listPath : listPath.substr(0, dot)) + ".res";
}

// stat follows links; a path that cannot be stat'ed counts as no parameter file at all.
std::string ParameterDigestInForce(const std::string& parameterFile) {
    struct stat st {};
    if (parameterFile.empty() || ::stat(parameterFile.c_str(), &st) != 0) return "none";
    std::string digest, error;
    return platform::Sha256OfFile(parameterFile, kMaxParameterFileBytes, digest, error) ? digest
                                                                                        : "unreadable";
}

// An empty digest never matches, so a line without digests never passes as unchanged.
bool HasContent(const std::string& path, const std::string& sha256) {
    return !sha256.empty() && DigestOf(path) == sha256;
}

EarlierResults FindEarlierResults(const std::string& dataFolder, const std::vector<std::string>& sources,
                                  const std::string& destination, const OutputLedger& ledger,
                                  const std::string& parameterDigest) {
    EarlierResults found;
    std::map<std::string, EarlierResult>& adopted = found.adopted;
    // The sources' digests, taken once each, when a try names the source.
    std::map<std::string, std::string> wanted;
    // Only sources that are regular files now enter wanted, with an empty digest; a missing source
    // is never looked up or adopted.
    for (const std::string& source : sources) {
        struct stat st {};
        if (::lstat(source.c_str(), &st) == 0 && S_ISREG(st.st_mode)) wanted[source];
    }
    if (wanted.empty()) return found;
    // Each digest is taken on first use; a failed one becomes "unreadable", so it is not retried
    // and matches no 64-digit line digest.
    const auto sourceDigest = [&wanted](const std::string& source) -> const std::string& {
        std::string& digest = wanted[source];
        if (digest.empty()) digest = DigestOf(source);
        if (digest.empty()) digest = "unreadable";
        return digest;
    };
    // Bytes are counted before a try is read: with tries of 200 and 100 MiB the second brings 300
    // MiB, over 256, so it is not read. The search also ends once every wanted source is adopted.
    uint64_t read = 0;
    for (const Try& t : Tries(dataFolder)) {
        read += uint64_t(t.list.st_size) + uint64_t(t.result.st_size);
        if (read > kMaxSearchBytes || adopted.size() == wanted.size()) break;
        EachResult(t, [&](const EnhancementResults& results, const EnhancementResultLine& line) {
            const std::string& source = line.source;
            // A source adopted from a newer try ignores older tries; one only rejected so far may
            // still be adopted from an older try, which clears its rejection.
            if (wanted.count(source) == 0 || adopted.count(source) != 0) return;
            std::string why;
            if (line.sourceSha256.empty()) {
                why = "its line carries no digests";
            } else if (results.parameterDigest != parameterDigest) {
                why = "the enhancement parameters changed since";
            } else if (sourceDigest(source) != line.sourceSha256) {
                why = "the photo now in the hot folder is not the one that try enhanced";
            } else if (!Inside(line.output, destination)) {
                why = "its result " + line.output + " lies outside the destination";
            } else if (!OutputOfTry(line.output, source)) {
                why = "its result " + line.output + " is gone";
            } else if (!HasContent(line.output, line.outputSha256)) {
                why = "its result " + line.output + " was changed since";
            } else {
                const std::string owner = ledger.OwnerOf(line.output);
                if (!owner.empty() && owner != FileName(source))
                    why = "its result " + line.output + " is the result of \"" + owner + "\" now";
            }
            if (why.empty()) {
                adopted[source] = {line.output, t.listPath, line.sourceSha256, line.outputSha256,
                                   results.complete};
                found.notTaken.erase(source);
                found.replaceable.erase(source);
            } else if (found.notTaken.count(source) == 0) {
                found.notTaken[source] =
                    "the result of the earlier try " + t.listPath + " is not kept: " + why;
                OwnResult own;
                if (IntactOutput(line, destination, ledger, own)) found.replaceable[source] = own;
            }
        });
    }
    // A file two sources would adopt (one file by device and inode, under
    // any of its names) is neither's.
    std::map<std::pair<uint64_t, uint64_t>, std::vector<std::string>> byFile;
    // stat follows links, so two names of one hard-linked file fall in the same group.
    for (const auto& [source, result] : adopted) {
        struct stat st {};
        if (::stat(result.output.c_str(), &st) == 0)
            byFile[{uint64_t(st.st_dev), uint64_t(st.st_ino)}].push_back(source);
    }
    // Every source of a shared file loses it, not all but one; the reason replaces any earlier
    // one.
    for (const auto& group : byFile)
        if (group.second.size() > 1)
            for (const std::string& source : group.second) {
                found.notTaken[source] =
                    "the result " + adopted[source].output +
                    " of an earlier try is not kept: it is reported for another photo too";
                adopted.erase(source);
            }
    return found;
}

// Pending needs a paired code-0 line with digests whose output path exists (of any type) and whose
// source still has the noted content; the parameter digest is not checked here.
bool HoldsPendingResults(const std::string& listPath, const std::string& resultPath) {
    Try t;
    t.listPath = listPath;
    t.resultPath = resultPath;
    if (::lstat(listPath.c_str(), &t.list) != 0 || ::lstat(resultPath.c_str(), &t.result) != 0) return false;
    bool pending = false;
    EachResult(t, [&](const EnhancementResults&, const EnhancementResultLine& line) {
        struct stat st {};
        if (!pending && !line.sourceSha256.empty() && ::lstat(line.output.c_str(), &st) == 0 &&
            HasContent(line.source, line.sourceSha256))
            pending = true;
    });
    return pending;
}
