#include "hotfolder/earlier_form_records.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <tuple>

#include "hotfolder/folder_identity.h"
#include "hotfolder/folder_job_record.h"
#include "hotfolder/zirida_external.h"
#include "platform/lockfile/lock_file.h"

namespace fs = std::filesystem;

namespace {

// A hot folder by its device and identity, never by its path.
struct HotFolderKey {
    uint64_t device = 0;
    FolderIdentity folder;
    bool operator<(const HotFolderKey& other) const {
        return std::tie(device, folder.inode, folder.markKind, folder.mark) <
               std::tie(other.device, other.folder.inode, other.folder.markKind, other.folder.mark);
    }
};

bool KeyOf(const std::string& path, HotFolderKey& key) {
    bool lasting = false;
    struct stat st {};
    if (IdentityOfFolder(path, key.folder, lasting) != 0 || ::lstat(path.c_str(), &st) != 0) return false;
    key.device = static_cast<uint64_t>(st.st_dev);
    return true;
}

// The hot folders this program's start bound in full. A program watches a
// few; past the bound a hot folder is not noted, and its jobs take the side
// that removes nothing.
constexpr size_t kMaxHotFoldersNoted = 10000;
std::mutex boundLock;
std::set<HotFolderKey> boundInFull;

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Takes the record of `folder` into the current form, bound to the folder,
// after binding the destination folders its job worked in. Empty, or what
// failed.
std::string Bind(const std::string& folder, FolderJobRecord record, const EarlierFormBinding& binding) {
    FolderIdentity identity;
    bool lasting = false;
    if (const int error = IdentityOfFolder(folder, identity, lasting); error != 0)
        return std::string("the folder cannot be opened: ") + std::strerror(error);
    // The job began under the name its record gives: its working folder is
    // the job's, and the final folder too once it delivered (with the
    // trigger it delivered there).
    struct Part {
        std::string path;
        bool delivered;
    };
    std::vector<Part> parts;
    if (!record.folderName.empty()) {
        const std::string root = WithoutTrailingSlashes(binding.destination);
        const std::string working = root + "/" + DecoratedName(record.folderName, binding.destinationMarker);
        const std::string final = root + "/" + record.folderName;
        if (IsFolder(working)) parts.push_back({working, record.delivered && final == working});
        if (record.delivered && final != working && IsFolder(final)) parts.push_back({final, true});
    }
    // A start ended after it bound a destination took the job's mark from
    // there.
    for (const Part& part : parts) {
        DeliveryRecord there;
        std::string why;
        if (ReadDeliveryRecord(part.path, there, why) == 0 &&
            CompareFolders(there.from, identity, lasting) == SameFolder::kYes)
            record.jobId = there.jobId;
    }
    if (record.jobId.empty()) record.jobId = NewFolderJobId();
    if (record.jobId.empty()) return "no mark for its job can be made";
    for (const Part& part : parts) {
        DeliveryRecord delivery;
        delivery.jobId = record.jobId;
        delivery.from = identity;
        delivery.folderName = record.folderName;
        if (part.delivered) delivery.triggerSha256 = record.triggerSha256;
        // A delivery record there, whoever's, stays: it says whose the
        // folder is now.
        const int error = BindDeliveryRecord(part.path, delivery);
        if (error != 0 && error != EEXIST)
            return "the destination " + part.path + " cannot be bound to its job (" + kDeliveryRecordName +
                   ": " + std::strerror(error) + ")";
    }
    if (const int error = WriteFolderJobRecord(folder, record); error != 0)
        return std::string("it cannot be written: ") + std::strerror(error);
    return std::string();
}

}  // namespace

EarlierFormResult BindEarlierFormRecords(const EarlierFormBinding& binding) {
    EarlierFormResult result;
    const std::string hot = WithoutTrailingSlashes(binding.hotFolder);
    HotFolderKey key;
    if (!KeyOf(hot, key)) return result;
    {
        std::lock_guard<std::mutex> guard(boundLock);
        if (boundInFull.count(key) != 0) return result;
    }
    bool complete = true;
    uint64_t spent = 0;
    std::error_code ec;
    for (fs::directory_iterator it(hot, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string folder = hot + "/" + it->path().filename().string();
        if (!IsFolder(folder)) continue;
        const std::string recordPath = FolderJobRecordPath(folder);
        struct stat st {};
        if (::lstat(recordPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const uint64_t cost = std::min<uint64_t>(static_cast<uint64_t>(st.st_size), kMaxFolderJobRecordBytes);
        if (spent + cost > binding.maxBytes) {
            result.problems.push_back(
                hot + ": its folders' job records are more than one start reads (" +
                std::to_string(binding.maxBytes >> 20) +
                " MiB); a job takes a record an earlier version wrote as its folder's own");
            complete = false;
            break;
        }
        spent += cost;
        FolderJobRecord record;
        std::string why;
        // A record that cannot be read is said by its folder's job.
        if (ReadFolderJobRecord(folder, record, why) != 0 || record.form != 1) continue;
        platform::LockFile claim;
        if (binding.multiInstance && !claim.Acquire(folder + ".lock", platform::HostNameLockContent())) {
            result.problems.push_back(
                "Cannot bind " + recordPath +
                ", written by an earlier version, to its folder: another program claims "
                "the folder; its job takes the record as the folder's own");
            complete = false;
            continue;
        }
        const std::string failed = Bind(folder, record, binding);
        if (!failed.empty()) {
            result.problems.push_back("Cannot bind " + recordPath +
                                      ", written by an earlier version, to its folder: " + failed +
                                      "; its job takes the record as the folder's own");
            complete = false;
            continue;
        }
        ++result.bound;
    }
    if (ec) complete = false;
    if (complete) {
        std::lock_guard<std::mutex> guard(boundLock);
        if (boundInFull.size() < kMaxHotFoldersNoted) boundInFull.insert(key);
    }
    return result;
}

bool EarlierFormRecordsBoundAtStart(const std::string& hotFolder) {
    HotFolderKey key;
    if (!KeyOf(WithoutTrailingSlashes(hotFolder), key)) return false;
    std::lock_guard<std::mutex> guard(boundLock);
    return boundInFull.count(key) != 0;
}

bool EarlierFormRecordCameLater(const std::string& folder) {
    const std::string path = WithoutTrailingSlashes(folder);
    const size_t slash = path.rfind('/');
    return slash != std::string::npos && slash > 0 && EarlierFormRecordsBoundAtStart(path.substr(0, slash));
}
