/*
 * Decides and claims the name of each output of a run. Place writes the bytes once into a part
 * file, then walks the candidates: the listed output, then the alternative JPEG names. It skips
 * any candidate another line lists, the run wrote earlier, or that is the source, and passes the
 * first usable one to tryName. tryName replaces the file or creates it exclusively. Names are
 * compared through FolderOf, which probes a folder's folding the first time a path in it is seen.
 * listedNames_ is filled in the constructor; folders_ is filled lazily. Written records each
 * placed file by folded name and by device and inode.
 */
#include "output_names.h"

#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <cerrno>

#include "file_io.h"
#include "run_ending.h"
#include "test_gate.h"

namespace {

// Splits at the last slash. "a/b.jpg" gives folder "a" and name "b.jpg". "/x" gives folder "/",
// because a slash at 0 keeps the root. "x" gives folder "." and the whole path as its name.
void Split(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether `path` is the replaceable file of the line, still of the size
// and time the line names (the quick first check; the content is checked
// as it is replaced). When `path` is that file's name but it is not so,
// `why` says why it is kept.
bool IsReplaceable(const std::string& path, const ReplaceableFile& file, std::string& why) {
    why.clear();
    if (file.name.empty()) return false;
    std::string folder, name;
    Split(path, folder, name);
    struct stat st {};
    // Only a candidate whose name equals the recorded one and that still exists is judged. Any
    // other returns false with why empty, so the caller reports nothing for it. lstat does not
    // follow a symlink, so a link under that name counts as not a regular file.
    if (name != file.name || ::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
    } else if (int64_t(st.st_size) != file.size || int64_t(st.st_mtim.tv_sec) != file.modifiedSec ||
               int64_t(st.st_mtim.tv_nsec) != file.modifiedNsec) {
        why = "its size or time is not the recorded one";
    } else if (file.sha256.empty()) {
        why = "the list gives no digest of its content";
    }
    // A replaceable file with no digest is kept, because its content could not be checked as it is
    // replaced.
    return why.empty();
}

}  // namespace

// Only groups the listed names by folder, unfolded, since the folding is not known until FolderOf
// probes the folder. A name listed by two lines is pushed twice, and the multiset in Folder keeps
// that count.
OutputNames::OutputNames(const std::vector<std::string>& listedOutputs, bool keepExisting)
    : keepExisting_(keepExisting) {
    for (const std::string& output : listedOutputs) {
        std::string folder, name;
        Split(output, folder, name);
        listedNames_[folder].push_back(name);
    }
}

// Folders are keyed by the string Split gives, so "a" and "./a" are separate entries, each probed
// on its own.
OutputNames::Folder& OutputNames::FolderOf(const std::string& path) {
    std::string folderPath, name;
    Split(path, folderPath, name);
    const auto found = folders_.find(folderPath);
    if (found != folders_.end()) return found->second;
    // Probed once per folder, when a name in it is first compared.
    Folder& folder = folders_[folderPath];
    // The probe makes and removes a hidden file. Doing it here means a run probes only the folders
    // it places an output in.
    folder.folding = FolderFolding(folderPath);
    // For a folder no line names, operator[] adds an empty list and listed stays empty.
    for (const std::string& listed : listedNames_[folderPath])
        folder.listed.insert(FoldedName(listed, folder.folding));
    return folder;
}

std::string OutputNames::Key(const std::string& path) {
    std::string folder, name;
    Split(path, folder, name);
    return FoldedName(name, FolderOf(path).folding);
}

// Suppose two lines list "d/A.jpg" and "d/a.jpg" in a folder that folds both to one key. listed
// then holds that key twice. For the candidate "d/a.jpg" of the line "d/A.jpg", own is 1 and the
// count is 2, so the result is true. A candidate no line lists has count 0, which is not greater
// than own, so the result is false.
bool OutputNames::ListedByAnotherLine(const std::string& candidate, const std::string& listedOutput) {
    std::string folderPath, name, listedFolder, listedName;
    Split(candidate, folderPath, name);
    Split(listedOutput, listedFolder, listedName);
    const Folder& folder = FolderOf(candidate);
    const std::string key = FoldedName(name, folder.folding);
    // The line's own listing of that name does not count.
    const size_t own = listedFolder == folderPath && FoldedName(listedName, folder.folding) == key ? 1 : 0;
    return folder.listed.count(key) > own;
}

// The device and inode check finds a written file reached under another spelling of its path. The
// folded-name check still answers when lstat fails or the file has been replaced since.
bool OutputNames::WrittenEarlier(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 &&
        writtenFiles_.count(
            {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)}) != 0)
        return true;
    return FolderOf(path).written.count(Key(path)) != 0;
}

// Called right after the name is taken, so lstat sees the new file. If lstat fails, only the name
// is recorded.
void OutputNames::Written(const std::string& path) {
    FolderOf(path).written.insert(Key(path));
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0)
        writtenFiles_.insert(
            {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)});
}

OutputPlacer::Result OutputNames::Place(
    const ImageListEntry& entry, const void* data, size_t size, int32_t format, std::string& path,
    std::string& error, const std::function<void(const std::string&, const std::string&)>& named,
    const std::function<void(const std::string&)>& kept) {
    const std::string& listed = entry.output;
    // The part is written once, at the first candidate that reaches tryName. Skipped candidates
    // and a kWantsJpeg return write no bytes.
    PartFile part;
    bool partWritten = false;
    enum class How { kNew, kReplace, kReplaceRecorded };
    // Tries one name; true when the bytes went there or writing failed.
    const auto tryName = [&](const std::string& candidate, How how, OutputPlacer::Result& result) {
        if (!partWritten) {
            if (!part.Write(listed, data, size, error)) {
                result = OutputPlacer::kFailed;
                return true;
            }
            partWritten = true;
        }
        TestGate("naming " + candidate);
        // The name and the journal's line go together.
        const run_ending::Commit commit;
        // kKept reports and moves to the next name. kGone means the file vanished, so it falls
        // through to an exclusive create. kReplaced places the output. kFailed carries its reason
        // into error.
        if (how == How::kReplaceRecorded) {
            std::string why;
            const PartFile::Recorded recorded = part.ReplaceRecorded(candidate, entry.replaceable.sha256,
                                                                     uint64_t(entry.replaceable.size), why);
            if (recorded == PartFile::Recorded::kKept) {
                kept(candidate + ": " + why);
                return false;
            }
            if (recorded == PartFile::Recorded::kFailed) error = why;
            how = recorded == PartFile::Recorded::kGone ? How::kNew : how;
            result =
                recorded == PartFile::Recorded::kReplaced ? OutputPlacer::kPlaced : OutputPlacer::kFailed;
        }
        if (how == How::kReplace) {
            result = part.Replace(candidate, error) ? OutputPlacer::kPlaced : OutputPlacer::kFailed;
        } else if (how == How::kNew) {
            const int taken = part.TakeNew(candidate, error);
            // EEXIST means another line, run or host took the name first.
            if (taken == EEXIST) return false;
            result = taken == 0 ? OutputPlacer::kPlaced : OutputPlacer::kFailed;
        }
        if (result == OutputPlacer::kPlaced) {
            Written(candidate);
            path = candidate;
            TestGate("named " + candidate);
            named(candidate, part.Sha256());
        }
        return true;
    };

    // n starts at -1 only when the listed extension has an encoder, so the listed output itself is
    // tried first. Otherwise the loop starts with the first alternative.
    const bool listedEncoded = EncoderFormatFor(listed) != AV_FormatUndefined;
    for (int n = listedEncoded ? -1 : 0; n <= kMaxAlternativeOutputName; ++n) {
        const std::string candidate = n < 0 ? listed : AlternativeOutputName(listed, n);
        const bool own = candidate == listed;
        if (n >= 0 && own) continue;  // "name.jpg" is its own JPEG name
        // The line's replaceable file is its own whoever lists its name: no
        // other line may take a file that exists.
        std::string why;
        const bool replaceable = IsReplaceable(candidate, entry.replaceable, why);
        // why is set only for the replaceable file's own name. It is reported even when the loop
        // goes on to take another name.
        if (!why.empty()) kept(candidate + ": " + why);
        // Only candidates other than the listed output and the replaceable file are skipped for
        // being listed or written earlier.
        if (!own && !replaceable && (ListedByAnotherLine(candidate, listed) || WrittenEarlier(candidate)))
            continue;
        // Suppose the bytes are PNG and the candidate is "x.jpg". The names left are JPEG names,
        // so the caller is asked for JPEG bytes. JPEG bytes under a name of another format just
        // move on.
        if (EncoderFormatFor(candidate) != format) {
            if (format != AV_FormatJPEG) return OutputPlacer::kWantsJpeg;
            continue;
        }
        // Never over the source, whatever the line allows.
        if (IsSameFile(entry.source, candidate)) continue;
        // Suppose the run keeps existing files and "out.jpg" exists without being replaceable.
        // TakeNew then gets EEXIST and the loop moves on to the alternatives.
        const How how = replaceable                                           ? How::kReplaceRecorded
                        : own && !keepExisting_ && !WrittenEarlier(candidate) ? How::kReplace
                                                                              : How::kNew;
        OutputPlacer::Result result = OutputPlacer::kFailed;
        if (tryName(candidate, how, result)) return result;
    }
    // Reached when every candidate up to kMaxAlternativeOutputName was skipped or refused.
    error = "no free name for the JPEG output of " + listed;
    return OutputPlacer::kFailed;
}
