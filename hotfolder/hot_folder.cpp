// Hot-folder watcher: listing, settle test, claims and reports.
//
// An item has settled when its last write is older than the idle time and
// no process holds it open for writing. The second half is tested with a
// read lease: the kernel refuses one (EAGAIN) while any descriptor of the
// file is open for writing, so a photo that is still being copied is never
// taken, however slowly it grows. Where the lease cannot tell (a file of
// another owner, a file system without leases) the file must in addition
// keep its size and last write over scans at least the idle time apart.
//
// Links are never followed: a symbolic link is reported as the link itself
// (by its own time), and the jobs treat it as an unsupported file.
#include "hotfolder/hot_folder.h"

#include "hotfolder/daily_log.h"
#include "hotfolder/folder_job_record.h"
#include "platform/files/exchange_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace {

// Times here are counted in ticks of 100 ns, 10,000,000 per second, which matches the tv_nsec /
// 100 below.
constexpr uint64_t kTicksPerSecond = 10000000;
// Seconds added to a Unix time before scaling, so every time here counts from the same fixed
// earlier origin.
constexpr uint64_t kEpochTo1970 = 11644473600ULL;

// tv_sec 0 with tv_nsec 250 gives kEpochTo1970 × 10,000,000 + 2; nanoseconds below 100 are
// dropped.
uint64_t ToFileTime(const timespec& t) {
    return (static_cast<uint64_t>(t.tv_sec) + kEpochTo1970) * kTicksPerSecond +
           static_cast<uint64_t>(t.tv_nsec) / 100;
}

// Wall-clock time in the same ticks, so it can be compared directly with file modification times.
uint64_t NowFileTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return ToFileTime(now);
}

// Monotonic milliseconds, so Settled's waiting is not thrown off by changes to the wall clock.
int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

enum class Writers { None, Some, Unknown };

// Whether some process has the file open for writing. A lease refused for
// any reason but a writer (not the owner, no lease support) tells nothing.
Writers WritersOf(const std::string& path) {
    // A file that cannot even be opened counts as being written to, so it waits for a later scan.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return Writers::Some;
    Writers writers = Writers::None;
    // A read lease that is granted is dropped at once; only whether it could be taken matters.
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    } else if (errno == EAGAIN || errno == EBUSY) {
        writers = Writers::Some;
    } else {
        // Any other refusal, such as a file of another owner or a file system without leases,
        // leaves the question open.
        writers = Writers::Unknown;
    }
    ::close(fd);
    return writers;
}

// 0 when the file can be opened for reading, else the system's error code.
int ReadError(const std::string& path) {
    // Only the open itself is tested, without following links; nothing is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True while another claimant (or this one) holds the lock file at path; a
// lock file left by a process that ended holds nothing.
bool LockHeld(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // A shared non-blocking flock fails with EWOULDBLOCK only while an exclusive flock is held on
    // the file. A missing lock file, or any other failure, counts as not held.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// "/in/a.b.jpg" gives "a.b"; a name without a dot is kept whole.
std::string Stem(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

// The dot is included, so "a.JPG" gives ".JPG"; the result is empty when there is no dot.
std::string Extension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool IsLockFileName(const std::string& name) {
    static const std::string suffix = ".lock";
    // The name must be longer than ".lock", so ".lock" alone is not a lock file.
    return name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The identity of the sub-folder at `path` with the status `st`; the
// number alone where the folder cannot be opened.
CWatchedFolder::FolderEntryIdentity FolderEntryOf(const std::string& path, const struct stat& st) {
    CWatchedFolder::FolderEntryIdentity identity;
    identity.device = static_cast<uint64_t>(st.st_dev);
    bool lasting = false;
    // If the folder's identity cannot be read, or its inode differs from the listed one (the
    // folder was replaced in between), only the listed inode is kept, with no mark.
    if (IdentityOfFolder(path, identity.folder, lasting) != 0 ||
        identity.folder.inode != static_cast<uint64_t>(st.st_ino)) {
        identity.folder = FolderIdentity();
        identity.folder.inode = static_cast<uint64_t>(st.st_ino);
    }
    return identity;
}

// Directory tested at registration: the path without a wildcard component.
std::string RegisteredDirectory(const std::string& path) {
    if (path.find('*') == std::string::npos) return path;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

bool FileInfoBefore(const CFileInfo& a, const CFileInfo& b) {
    // Oldest last write first; equal times go by stem. "a.raw" and "a.jpg" compare equal, and the
    // stable sort in Scan keeps their listing order.
    if (a.lastWrite != b.lastWrite) return a.lastWrite < b.lastWrite;
    return Stem(a.path) < Stem(b.path);
}

// With "*.tmp", any name ending in ".tmp" is busy, ".tmp" itself included. With "tmp_*", a name
// must start with "tmp_" and be longer than it. A marker without '*', or with '*' in the middle,
// marks nothing busy, and "*" alone marks every name busy.
bool IsBusyName(const std::string& marker, const std::string& name) {
    if (marker.empty()) return false;
    if (marker[0] == '*') {
        const std::string suffix = marker.substr(1);
        return name.size() >= suffix.size() &&
               name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    }
    if (marker.find('*') == marker.size() - 1) {
        const std::string prefix = marker.substr(0, marker.size() - 1);
        return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0;
    }
    return false;
}

CWatchedFolder::CWatchedFolder(CHotFolder* owner, CHotFolderCallback* callback, const std::string& path,
                               int32_t idleSecs, const std::string& trigger, bool batchMode,
                               int32_t batchSize, const std::string& busyMarker,
                               const KeptRecordViews::Limits& keptRecordLimits)
    : owner_(owner),
      callback_(callback),
      path_(path),
      trigger_(trigger),
      busyMarker_(busyMarker),
      idleSecs_(idleSecs),
      batchMode_(batchMode),
      batchSize_(static_cast<uint32_t>(batchSize)),
      keptRecords_(keptRecordLimits) {}

void CWatchedFolder::Forget(const std::string& name) {
    // Forget and WatchKept may run while a scan is listing; Scan takes these names under the same
    // lock when it starts.
    std::lock_guard<std::mutex> guard(forgetLock_);
    forgotten_.insert(name);
}

void CWatchedFolder::WatchKept(const std::string& name) {
    std::lock_guard<std::mutex> guard(forgetLock_);
    keptArmed_.insert(name);
}

bool CWatchedFolder::Settled(const std::string& full, const std::string& name, const EntryIdentity& identity,
                             std::map<std::string, Observation>& observed) {
    // A lease that finds no writer settles the file at once, and a writer keeps it waiting; only
    // when the lease cannot tell does time decide.
    const Writers writers = WritersOf(full);
    if (writers == Writers::None) return true;
    if (writers == Writers::Some) return false;
    const int64_t nowMs = SteadyMs();
    const auto before = observed_.find(name);
    // The clock starts when a file is first seen or has changed since the last scan. With
    // idleSecs_ 30, first seen at 0 s, the scans at 10 s and 20 s give false, and one at 30 s or
    // later gives true while its identity stays the same.
    if (before == observed_.end() || before->second.identity != identity) {
        observed[name] = {identity, nowMs};
        return false;
    }
    // The first sighting's time is carried into this scan's map, which replaces observed_ at the
    // end of the scan.
    observed[name] = before->second;
    return nowMs - before->second.seenMs >= int64_t(idleSecs_) * 1000;
}

void CWatchedFolder::LeftAlone(const std::string& full, const std::string& name,
                               const EntryIdentity& identity, const std::string& reason,
                               std::map<std::string, EntryIdentity>& leftAlone) {
    // Entered into this scan's map in every case, so an unchanged entry is told only once; a new
    // identity, or an entry that leaves and comes back, is told again.
    leftAlone[name] = identity;
    const auto before = leftAlone_.find(name);
    if (before != leftAlone_.end() && before->second == identity) return;
    if (callback_ != nullptr) callback_->OnLeftAlone(full, reason);
}

bool CWatchedFolder::ExamineTrigger(const std::string& full, uint64_t lastWrite,
                                    std::vector<CFileInfo>& items) {
    const uint64_t now = NowFileTime();
    // idleSecs_ in ticks, so 30 s gives 300,000,000.
    const uint64_t idle = static_cast<uint64_t>(static_cast<int64_t>(idleSecs_) * int64_t(kTicksPerSecond));
    std::string found;
    if (DIR* dir = ::opendir(full.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            // FNM_PERIOD keeps a pattern such as "*" from matching names that begin with '.', and
            // neither record name is ever taken as a trigger. Only the first matching entry is
            // tried.
            if (::fnmatch(trigger_.c_str(), e->d_name, FNM_PERIOD) == 0 &&
                std::strcmp(e->d_name, kFolderJobRecordName) != 0 &&
                std::strcmp(e->d_name, kDeliveryRecordName) != 0) {
                found = e->d_name;
                break;
            }
        }
        ::closedir(dir);
    }
    struct stat st {};
    const std::string triggerPath = full + "/" + found;
    // The trigger must be a regular file (not reached through a link), last written more than the
    // idle time ago, and not held open for writing; a lease that cannot tell does not hold it
    // back.
    if (found.empty() || ::lstat(triggerPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        now - ToFileTime(st.st_mtim) <= idle || WritersOf(triggerPath) == Writers::Some)
        return false;
    const bool multi = owner_->MultiInstance();
    // When several instances run, the folder is offered only under a claim taken here.
    const HotFolderLock lock = multi ? owner_->Lock(full) : kNoLock;
    if (multi && lock == kNoLock) return false;
    // The folder item carries the trigger's name and the folder's own last write, which places it
    // among the files when sorted.
    items.push_back({full, found, true, lock, lastWrite});
    return true;
}

bool CWatchedFolder::ExamineFolder(const std::string& full, const std::string& name, uint64_t lastWrite,
                                   bool settled, std::vector<CFileInfo>& items) {
    const bool multi = owner_->MultiInstance();
    // A held "<folder>.lock" means some claimant is working on the folder; an unsettled folder
    // waits.
    if (LockHeld(full + ".lock") || !settled) return false;
    // A trigger comes first. Without one, when a busy marker is set, a folder whose name is not
    // busy is offered.
    if (!trigger_.empty() && ExamineTrigger(full, lastWrite, items)) return true;
    if (!busyMarker_.empty() && !IsBusy(name)) {
        HotFolderLock lock = kNoLock;
        if (multi) lock = owner_->Lock(full);
        if (!multi || lock != kNoLock) {
            items.push_back({full, std::string(), true, lock, lastWrite});
            return true;
        }
    }
    return false;
}

bool CWatchedFolder::ExamineKeptFolder(const std::string& full, uint64_t lastWrite, bool settled,
                                       const KeptRecordViews::View* keptFiles,
                                       std::vector<CFileInfo>& items) {
    if (LockHeld(full + ".lock") || !settled) return false;
    if (!trigger_.empty() && ExamineTrigger(full, lastWrite, items)) return true;
    // Without a new trigger: a kept file is gone or another file now (by
    // its status; the job decides by its content), and what is there has
    // settled. A folder whose record cannot be read (or is not read yet) is
    // not offered.
    if (keptFiles == nullptr) return false;
    const uint64_t now = NowFileTime();
    const uint64_t idle = static_cast<uint64_t>(static_cast<int64_t>(idleSecs_) * int64_t(kTicksPerSecond));
    bool changed = false;
    // A kept file whose size, inode and modification time all match the record is unchanged; one
    // that cannot be found counts as changed.
    for (const KeptRecordViews::KeptFile& kept : *keptFiles) {
        const std::string path = full + "/" + kept.name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            changed = true;
            continue;
        }
        if (kept.size == static_cast<int64_t>(st.st_size) && kept.inode == static_cast<uint64_t>(st.st_ino) &&
            kept.modifiedSec == st.st_mtim.tv_sec && kept.modifiedNsec == st.st_mtim.tv_nsec)
            continue;
        // A changed file written within the idle time, or still open for writing, holds the whole
        // folder back for now.
        if (now - ToFileTime(st.st_mtim) <= idle || (S_ISREG(st.st_mode) && WritersOf(path) == Writers::Some))
            return false;
        changed = true;
    }
    // Nothing changed and no trigger: the folder is not offered.
    if (!changed) return false;
    const bool multi = owner_->MultiInstance();
    const HotFolderLock lock = multi ? owner_->Lock(full) : kNoLock;
    if (multi && lock == kNoLock) return false;
    items.push_back({full, std::string(), true, lock, lastWrite});
    return true;
}

bool CWatchedFolder::Scan(CTraceQvt& trace) {
    // One wall-clock time for the whole listing, so every entry is measured against the same
    // moment.
    const uint64_t now = NowFileTime();
    const uint64_t idle = static_cast<uint64_t>(static_cast<int64_t>(idleSecs_) * int64_t(kTicksPerSecond));
    const bool multi = owner_->MultiInstance();

    std::string base = path_;
    std::string pattern;
    std::string extension;
    if (path_.find('*') != std::string::npos) {
        const size_t slash = path_.rfind('/');
        base = path_.substr(0, slash);
        std::string last = path_.substr(slash + 1);
        const size_t dot = last.rfind('.');
        if (dot != std::string::npos) {
            extension = last.substr(dot);
            last.resize(dot);
        }
        pattern = last;
    }

    DIR* dir = ::opendir(base.c_str());
    const int listError = dir == nullptr ? errno : 0;
    // A folder that goes (renamed, deleted, a share that is down) and comes
    // back is told once each way.
    if ((dir == nullptr) != unreachable_) {
        unreachable_ = dir == nullptr;
        if (callback_ != nullptr)
            callback_->OnFolderReachable(base, !unreachable_, unreachable_ ? std::strerror(listError) : "");
    }
    if (dir == nullptr) {
        trace.Printf(TRACE_STATE, "No files found in hotfolder %s, error code=%i",
                     EscapeTraceText(path_).c_str(), listError);
        return false;
    }
    {
        // Names forgotten since the last scan become new again, and folders armed by WatchKept
        // join the watched kept folders.
        std::lock_guard<std::mutex> guard(forgetLock_);
        for (const std::string& name : forgotten_) {
            reported_.erase(name);
            reportedFolders_.erase(name);
        }
        forgotten_.clear();
        kept_.insert(keptArmed_.begin(), keptArmed_.end());
        keptArmed_.clear();
    }
    // These sets and maps are built afresh for this scan and replace their members at the end, so
    // an entry that disappears is forgotten with it.
    std::set<std::string> kept;
    keptRecords_.BeginScan();
    bool listedAll = true;
    std::vector<CFileInfo> items;
    std::map<std::string, EntryIdentity> seen;
    std::map<std::string, FolderEntryIdentity> seenFolders;
    std::map<std::string, Observation> observed;
    std::map<std::string, EntryIdentity> leftAlone;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // fnmatch without flags lets the pattern match a leading '.'; the extension is tested on
        // its own below, without regard to case.
        if (!pattern.empty() && ::fnmatch(pattern.c_str(), name.c_str(), 0) != 0) continue;
        // A claimant's lock file: the claimed item's name with ".lock" appended.
        if (multi && IsLockFileName(name)) continue;
        // A folder job's records are never photos.
        if (name == kFolderJobRecordName || name == kDeliveryRecordName) continue;
        // Nor is the lock a settling of the folder holds while it runs.
        if (name == platform::kSettleLockName) continue;
        const std::string full = base + "/" + name;
        struct stat st {};
        // Never through a link: a link is an entry of its own.
        const bool known = ::lstat(full.c_str(), &st) == 0;
        const uint64_t lastWrite = known ? ToFileTime(st.st_mtim) : 0;
        // In unsigned ticks, with an idle time of 30 s, a last write 31 s ago has settled and one
        // exactly 30 s ago has not.
        const bool settled = now - lastWrite > idle;
        if (known && S_ISDIR(st.st_mode)) {
            const FolderEntryIdentity identity = FolderEntryOf(full, st);
            const auto reported = reportedFolders_.find(name);
            // A folder already offered and unchanged is not offered again; it stays reported, and
            // if it keeps files it is examined for changes to them.
            if (reported != reportedFolders_.end() && reported->second == identity) {
                seenFolders[name] = identity;
                // Offered again once; watched so until then.
                if (kept_.count(name) != 0 &&
                    !ExamineKeptFolder(full, lastWrite, settled, keptRecords_.Of(name, full), items))
                    kept.insert(name);
                continue;
            }
            const bool lockTried = !trigger_.empty() || !busyMarker_.empty();
            // A folder its job left with files it keeps, whatever program
            // ran that job: its record says so to every watcher.
            const KeptRecordViews::View* keptFiles = trigger_.empty() ? nullptr : keptRecords_.Of(name, full);
            if (keptFiles != nullptr && !keptFiles->empty()) {
                seenFolders[name] = identity;
                if (!ExamineKeptFolder(full, lastWrite, settled, keptFiles, items)) kept.insert(name);
            } else if (ExamineFolder(full, name, lastWrite, settled, items)) {
                // Only an offered folder is remembered; one not offered is examined afresh on the
                // next scan.
                seenFolders[name] = identity;
            }
            // When no claims are left, listing stops, and listedAll tells EndScan that entries
            // went unseen.
            if (multi && lockTried && owner_->FreeLocks() <= 0) {
                listedAll = false;
                break;
            }
            continue;
        }
        const bool candidate =
            extension.empty() || ::strcasecmp(Extension(name).c_str(), extension.c_str()) == 0;
        // An entry that cannot be stat'ed gets an empty identity.
        const EntryIdentity identity = known ? IdentityOfStat(st) : EntryIdentity();
        const auto reported = reported_.find(name);
        if (reported != reported_.end()) {
            // A reported file that is unchanged, or that vanished between listing and lstat, stays
            // reported.
            if (!known || reported->second == identity) {
                seen.insert(*reported);
                continue;
            }
            // Replaced or rewritten since it was reported: a new file, which
            // settles like any other.
            trace.Printf(TRACE_STATE, "%s changed since it was reported, examined again",
                         EscapeTraceText(full).c_str());
        }
        // Folders were handled above, so only links and other entries reach the tests below.
        if (!candidate || !known || !settled) continue;
        // A link skips every settle test except the idle time of its own last write.
        const bool link = S_ISLNK(st.st_mode);
        if (!link) {
            // What no later scan takes as it stands is told once.
            int readError = 0;
            if (!S_ISREG(st.st_mode)) {
                LeftAlone(full, name, identity, "it is not a regular file", leftAlone);
                continue;
            }
            if (st.st_size <= 0) {
                // An empty file still open for writing may yet grow, so it is told only when no
                // writer is seen.
                if (WritersOf(full) != Writers::Some)
                    LeftAlone(full, name, identity, "it is empty", leftAlone);
                continue;
            }
            // Only permission refusals are told; other open errors leave the file to Settled.
            if ((readError = ReadError(full)) == EACCES || readError == EPERM) {
                LeftAlone(full, name, identity,
                          std::string("it cannot be read (") + std::strerror(readError) + ")", leftAlone);
                continue;
            }
            if (!Settled(full, name, identity, observed)) continue;
        }
        HotFolderLock lock = kNoLock;
        if (multi) {
            lock = owner_->Lock(full);
            // The claim may come after another claimant finished the file.
            struct stat still {};
            // If the entry is gone once the claim is held, the claim is given back and nothing is
            // offered.
            if (lock != kNoLock && ::lstat(full.c_str(), &still) != 0) {
                owner_->Unlock(lock);
                lock = kNoLock;
            }
        }
        // A file that could not be claimed is not put in seen, so the next scan considers it
        // again.
        if (!multi || lock != kNoLock) {
            items.push_back({full, std::string(), false, lock, lastWrite});
            seen[name] = identity;
            // An offered file needs no more settle tracking.
            observed.erase(name);
        }
        if (multi && owner_->FreeLocks() <= 0) {
            listedAll = false;
            break;
        }
    }
    ::closedir(dir);
    keptRecords_.EndScan(listedAll);
    std::stable_sort(items.begin(), items.end(), FileInfoBefore);
    // Reported entries that were not seen in this scan drop out here.
    reported_ = std::move(seen);
    reportedFolders_ = std::move(seenFolders);
    kept_ = std::move(kept);
    observed_ = std::move(observed);
    leftAlone_ = std::move(leftAlone);
    // Items go out oldest first; the result says whether anything was offered.
    Report(items);
    return !items.empty();
}

void CWatchedFolder::Report(std::vector<CFileInfo>& items) {
    const bool multi = owner_->MultiInstance();
    std::vector<std::string> paths;
    std::vector<HotFolderLock> locks;
    // Sends the gathered paths (with their claims when several instances run), then starts a new
    // batch.
    auto flush = [&]() {
        if (callback_ != nullptr) {
            if (multi) {
                callback_->OnLockedFileBatch(paths, locks);
            } else {
                callback_->OnFileBatch(paths);
            }
        }
        paths.clear();
        locks.clear();
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const CFileInfo& item = items[i];
        // `last` is true only for the final item of the whole scan, not of a batch.
        const bool last = i + 1 == items.size();
        // Folders, and every file when batch mode is off, go out one at a time.
        if (item.isFolder || !batchMode_) {
            if (callback_ == nullptr) continue;
            if (item.isFolder) {
                if (multi) {
                    callback_->OnLockedFolder(item.path, item.triggerName, last, item.lock);
                } else {
                    callback_->OnFolder(item.path, item.triggerName, last);
                }
            } else if (multi) {
                callback_->OnLockedFile(item.path, last, item.lock);
            } else {
                callback_->OnFile(item.path, last);
            }
            continue;
        }
        paths.push_back(item.path);
        // Claims line up with paths by position.
        if (multi) locks.push_back(item.lock);
        // A batch goes out once it holds more than the batch size.
        if (paths.size() > static_cast<size_t>(batchSize_)) flush();
    }
    // Files left after the loop go out as a last, smaller batch.
    if (batchMode_ && !paths.empty()) {
        flush();
        flush();
    }
}

CHotFolder::CHotFolder(bool multiInstance, int32_t maxLocks)
    : multiInstance_(multiInstance), maxLocks_(maxLocks) {
    trace_.Init("CHotfolder", "*", true);
    trace_.Printf(TRACE_STATE, "Hotfolder created");
}

CHotFolder::~CHotFolder() {
    // Stopped before the lists are cleared, so the scanning thread no longer uses them.
    Stop();
    std::lock_guard<std::mutex> guard(mutex_);
    folders_.clear();
    locks_.clear();
}

bool CHotFolder::Register(CHotFolderCallback* callback, const std::string& path, int32_t idleSecs,
                          const std::string& trigger, bool batchMode, int32_t batchSize,
                          const std::string& busyMarker) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Refused rather than queued, because ScanAll walks folders_ without holding the mutex.
    if (thread_) {
        trace_.Printf(TRACE_ERROR, "Cannot register %s, hotfolder not stopped", path.c_str());
        return false;
    }
    const std::string directory = RegisteredDirectory(path);
    // A folder that cannot be reached now (missing, a share that is down)
    // is watched all the same: its scans tell that it cannot be listed
    // until it can. Only an entry that is there and is not a folder is
    // refused.
    struct stat st {};
    if (directory.empty() || (::stat(directory.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ||
        directory.find('*') != std::string::npos) {
        trace_.Printf(TRACE_ERROR, "Cannot register %s, not a directory", directory.c_str());
        return false;
    }
    // Lock files are their item's name with ".lock" added, and Scan skips such names when several
    // instances run.
    if (busyMarker == "*.lock") {
        trace_.Printf(TRACE_ERROR, "Cannot register %s with *.lock as busy marker, *.lock is reserved",
                      directory.c_str());
        return false;
    }
    for (const auto& folder : folders_) {
        // Paths are compared as given, so "/in" and "/in/" are two separate registrations.
        if (folder->Path() == path) {
            trace_.Printf(TRACE_ERROR, "Cannot register %s, already registered", path.c_str());
            return false;
        }
    }
    // Each watched folder takes the kept-record limits in force when it is registered; a later
    // SetKeptRecordLimits does not reach it.
    folders_.push_back(std::make_unique<CWatchedFolder>(this, callback, path, idleSecs, trigger, batchMode,
                                                        batchSize, busyMarker, keptRecordLimits_));
    trace_.Printf(TRACE_STATE, "Callback registered: %s", path.c_str());
    return true;
}

bool CHotFolder::Unregister(CHotFolderCallback* callback) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (thread_) {
        trace_.TraceText(TRACE_ERROR, "Hotfolder must be stopped before removing callbacks");
        return false;
    }
    for (auto it = folders_.begin(); it != folders_.end(); ++it) {
        // Only the first folder registered with this callback is removed.
        if ((*it)->Callback() == callback) {
            trace_.Printf(TRACE_STATE, "Callback unregistered: %s", (*it)->Path().c_str());
            folders_.erase(it);
            return true;
        }
    }
    return false;
}

void CHotFolder::Start(int32_t periodMs) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Start while running does nothing, and the period given then is ignored.
    if (thread_) return;
    stopRequested_ = false;
    thread_ = std::make_unique<std::thread>([this, periodMs]() { ThreadBody(periodMs); });
}

bool CHotFolder::Stop() {
    std::thread* thread = nullptr;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Returns at once when no thread runs or another Stop is already stopping it; such a
        // caller returns before the thread has ended.
        if (!thread_ || stopRequested_) return true;
        trace_.Printf(TRACE_STATE, "Stopping hotfolder...");
        stopRequested_ = true;
        thread = thread_.get();
    }
    stopSignal_.notify_all();
    // Joined without the mutex, which ThreadBody needs to wake up and see stopRequested_.
    thread->join();
    std::lock_guard<std::mutex> guard(mutex_);
    // Reset only after the join, so IsRunning stays true until the thread has ended.
    thread_.reset();
    stopRequested_ = false;
    return true;
}

bool CHotFolder::IsRunning() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return thread_ != nullptr;
}

bool CHotFolder::ScanOnce() {
    // Refused while the thread runs, so a scan here never overlaps the thread's scans.
    if (IsRunning()) return false;
    ScanAll();
    return true;
}

void CHotFolder::ScanAll() {
    // The list does not change while scanning: registration is refused while
    // the thread runs, and ScanOnce runs on the registering thread.
    for (const auto& folder : folders_) folder->Scan(trace_);
}

void CHotFolder::ThreadBody(int32_t periodMs) {
    trace_.Printf(TRACE_STATE, "Hotfolder started");
    std::unique_lock<std::mutex> guard(mutex_);
    while (true) {
        // With nothing registered, and registration refused while running, there is nothing to
        // scan before a stop.
        if (folders_.empty()) {
            stopSignal_.wait(guard, [this]() { return stopRequested_; });
            return;
        }
        // wait_for returns true as soon as a stop is requested, even in the middle of a period.
        if (stopSignal_.wait_for(guard, std::chrono::milliseconds(periodMs),
                                 [this]() { return stopRequested_; })) {
            return;
        }
        // The mutex is released during the scan, because Lock, Unlock and ForHolder, called from
        // the scan and its callbacks, take the same mutex.
        guard.unlock();
        ScanAll();
        guard.lock();
    }
}

void CHotFolder::ForHolder(const std::string& itemPath,
                           const std::function<void(CWatchedFolder&, const std::string&)>& act) {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto trimmed = [](std::string path) {
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        return path;
    };
    const std::string item = trimmed(itemPath);
    const size_t slash = item.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : item.substr(0, slash);
    for (const auto& watched : folders_) {
        if (trimmed(RegisteredDirectory(watched->Path())) == folder) act(*watched, NameOf(item));
    }
}

void CHotFolder::Forget(const std::string& itemPath) {
    // The next scan treats the item as new and may offer it again even if it is unchanged.
    ForHolder(itemPath, [](CWatchedFolder& watched, const std::string& name) { watched.Forget(name); });
}

void CHotFolder::WatchKept(const std::string& folderPath) {
    // From the next scan on, the folder is examined for changed kept files.
    ForHolder(folderPath, [](CWatchedFolder& watched, const std::string& name) { watched.WatchKept(name); });
}

void CHotFolder::SetKeptRecordLimits(const KeptRecordViews::Limits& limits) {
    std::lock_guard<std::mutex> guard(mutex_);
    keptRecordLimits_ = limits;
}

HotFolderLock CHotFolder::Lock(const std::string& itemPath) {
    std::lock_guard<std::mutex> guard(mutex_);
    // maxLocks_ caps the claims this process holds at once.
    if (activeLocks_.load() >= maxLocks_) return kNoLock;
    platform::LockFile file;
    // The claim is the lock file "<item>.lock" holding the host name. Failing to write the name is
    // only traced; the claim still stands.
    if (!file.Acquire(itemPath + ".lock", platform::HostNameLockContent())) return kNoLock;
    if (!file.ContentWritten()) {
        trace_.Printf(TRACE_ERROR, "Error saving host name to lock file %s", file.Path().c_str());
    }
    // Each claim gets the next handle, and its lock file object stays in locks_ until Unlock
    // releases it.
    const HotFolderLock handle = nextHandle_++;
    locks_.emplace(handle, std::move(file));
    ++activeLocks_;
    trace_.Printf(TRACE_STATE, "Handle %lli has been locked, maxLocks = %i, actLocks = %i",
                  static_cast<long long>(handle), maxLocks_, activeLocks_.load());
    return handle;
}

void CHotFolder::Unlock(HotFolderLock handle) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = locks_.find(handle);
    // An unknown handle only draws a warning, and the count of active locks stays as it is.
    if (it == locks_.end()) {
        trace_.Printf(TRACE_WARNING, "Handle %lli has not been used with this hotfolder, Unlock ignored",
                      static_cast<long long>(handle));
        return;
    }
    it->second.Release();
    locks_.erase(it);
    --activeLocks_;
    trace_.Printf(TRACE_STATE, "Handle %lli has been unlocked, maxLocks = %i, actLocks = %i",
                  static_cast<long long>(handle), maxLocks_, activeLocks_.load());
}
