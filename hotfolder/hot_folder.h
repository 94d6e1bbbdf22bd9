// The hot-folder watcher: one background thread polls the registered folders,
// decides which files and sub-folders have settled, and reports each new one
// once, in age order, through the folder's callback. Several watchers (in
// other processes or on other hosts) may share a folder: each reported item
// is then claimed with a lock file next to it, and only the claimant reports
// it; the claim ends with Unlock when the item's work is done.
//
// Paths are UTF-8 file-system paths with '/' separators.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hotfolder/file_identity.h"
#include "hotfolder/folder_identity.h"
#include "hotfolder/kept_record_views.h"
#include "platform/lockfile/lock_file.h"
#include "trace_qvt.h"

// Handle of a held lock file; kNoLock when an item is not locked.
using HotFolderLock = int64_t;
constexpr HotFolderLock kNoLock = -1;

// Receiver of one watched folder's reports. Calls come on the watcher thread,
// one at a time, in report order; last is true for the last item of a scan.
class CHotFolderCallback {
  public:
    virtual ~CHotFolderCallback() = default;
    virtual void OnFile(const std::string& path, bool last) = 0;
    virtual void OnFolder(const std::string& path, const std::string& triggerName, bool last) = 0;
    virtual void OnFileBatch(const std::vector<std::string>& paths) = 0;
    virtual void OnLockedFile(const std::string& path, bool last, HotFolderLock lock) = 0;
    virtual void OnLockedFolder(const std::string& path, const std::string& triggerName, bool last,
                                HotFolderLock lock) = 0;
    // locks[i] claims paths[i]; the callee owns the locks.
    virtual void OnLockedFileBatch(const std::vector<std::string>& paths,
                                   std::vector<HotFolderLock> locks) = 0;
    // A settled file that is never reported as it stands (not a regular
    // file, empty, unreadable): told once per file, and again only after it
    // changed and still cannot be taken.
    virtual void OnLeftAlone(const std::string& path, const std::string& reason) {
        (void)path;
        (void)reason;
    }
    // The watched folder cannot be listed (renamed, deleted, unreachable):
    // told once when it goes; reachable true once it can be listed again.
    virtual void OnFolderReachable(const std::string& folder, bool reachable, const std::string& reason) {
        (void)folder;
        (void)reachable;
        (void)reason;
    }
};

// One found item of a scan.
struct CFileInfo {
    std::string path;
    std::string triggerName;  // sub-folder reported through its trigger file
    bool isFolder = false;
    HotFolderLock lock = kNoLock;
    uint64_t lastWrite = 0;  // 100-ns units since 1601-01-01 UTC
};

// Report order: older first; equal times by the name without directory and
// extension, a proper prefix first.
bool FileInfoBefore(const CFileInfo& a, const CFileInfo& b);

// Busy-marker test of a sub-folder name: "*suffix" matches names ending in
// suffix, "prefix*" names longer than prefix that start with it; other
// markers match nothing.
bool IsBusyName(const std::string& marker, const std::string& name);

class CHotFolder;

class CWatchedFolder {
  public:
    CWatchedFolder(CHotFolder* owner, CHotFolderCallback* callback, const std::string& path, int32_t idleSecs,
                   const std::string& trigger, bool batchMode, int32_t batchSize,
                   const std::string& busyMarker,
                   const KeptRecordViews::Limits& keptRecordLimits = KeptRecordViews::Limits());
    virtual ~CWatchedFolder() = default;

    // One listing and report; true when at least one item was reported.
    bool Scan(CTraceQvt& trace);
    bool IsBusy(const std::string& name) const { return IsBusyName(busyMarker_, name); }

    const std::string& Path() const { return path_; }
    CHotFolderCallback* Callback() const { return callback_; }

    // What a file was when it was seen: a reported name whose file changed
    // (replaced, rewritten) counts as new, and a file whose writers the lease
    // cannot tell must keep it over two scans the idle time apart.
    using EntryIdentity = FileIdentity;
    struct Observation {
        EntryIdentity identity;
        int64_t seenMs = 0;  // monotonic
    };
    // What tells a sub-folder from another put under its name: its device
    // and identity (folder_identity.h), whatever becomes of its content.
    struct FolderEntryIdentity {
        uint64_t device = 0;
        FolderIdentity folder;
        // The marks count only where both were made the same way.
        bool operator==(const FolderEntryIdentity& other) const {
            return device == other.device && folder.inode == other.folder.inode &&
                   (folder.markKind != other.folder.markKind || folder.mark == other.folder.mark);
        }
    };

    // Names given to Forget are offered again by the next scan.
    void Forget(const std::string& name);
    // The sub-folder `name` stays after its job with files the job keeps
    // in it (its record, folder_job_record.h): from the next scan on it is
    // offered again, once, when a new trigger comes or a kept file is gone
    // or another file (renamed, replaced). With a trigger, a sub-folder
    // that the watcher has not reported and whose record lists kept files
    // is watched so from the first scan that sees it, whatever program ran
    // its job (before a restart, on another host): the record is in the
    // folder. Without a trigger (a busy marker) such a folder is reported
    // as any other: its record cannot tell a folder whose job kept files
    // from one whose job failed and waits for its next try.
    void WatchKept(const std::string& name);

  private:
    // False while the file may still be written: the lease test found a
    // writer, or could not tell and the file has not stayed unchanged over
    // scans at least the idle time apart.
    bool Settled(const std::string& full, const std::string& name, const EntryIdentity& identity,
                 std::map<std::string, Observation>& observed);
    bool ExamineFolder(const std::string& full, const std::string& name, uint64_t lastWrite, bool settled,
                       std::vector<CFileInfo>& items);
    // A settled trigger in the sub-folder: the folder becomes an item
    // (claimed with multiInstance).
    bool ExamineTrigger(const std::string& full, uint64_t lastWrite, std::vector<CFileInfo>& items);
    // A sub-folder watched by WatchKept: an item when a new trigger came or
    // a kept file (as its record lists it, null: none known) changed, and
    // all has settled.
    bool ExamineKeptFolder(const std::string& full, uint64_t lastWrite, bool settled,
                           const KeptRecordViews::View* kept, std::vector<CFileInfo>& items);
    // Tells the callback why the file is left alone, unless it was told
    // for the same file before.
    void LeftAlone(const std::string& full, const std::string& name, const EntryIdentity& identity,
                   const std::string& reason, std::map<std::string, EntryIdentity>& leftAlone);
    void Report(std::vector<CFileInfo>& items);

    CHotFolder* owner_;
    CHotFolderCallback* callback_;
    std::string path_;
    std::string trigger_;
    std::string busyMarker_;
    int32_t idleSecs_;
    bool batchMode_;
    uint32_t batchSize_;
    // Names (not paths) of files reported and still present at the last
    // scan, with the file's identity when it was reported.
    std::map<std::string, EntryIdentity> reported_;
    // The same of sub-folders: a folder of another identity under a name
    // reported before is a new folder.
    std::map<std::string, FolderEntryIdentity> reportedFolders_;
    // Files the lease test could not decide on, as last seen.
    std::map<std::string, Observation> observed_;
    // Files left alone at the last scan, as they were when it was told.
    std::map<std::string, EntryIdentity> leftAlone_;
    std::mutex forgetLock_;
    std::set<std::string> forgotten_;
    // Sub-folders given to WatchKept since the last scan (under
    // forgetLock_), and those watched so.
    std::set<std::string> keptArmed_;
    std::set<std::string> kept_;
    // What the sub-folders' records keep, as last read.
    KeptRecordViews keptRecords_;
    // The last listing failed; the callback was told.
    bool unreachable_ = false;
};

class CHotFolder {
  public:
    // multiInstance: claim every reported item with a lock file; at most
    // maxLocks lock files are held at once.
    CHotFolder(bool multiInstance, int32_t maxLocks);
    virtual ~CHotFolder();
    CHotFolder(const CHotFolder&) = delete;
    CHotFolder& operator=(const CHotFolder&) = delete;

    // Adds a watched folder; refused while running, for a path that names
    // something other than a folder, for the reserved busy marker "*.lock",
    // for a path registered already, and for a wildcard path whose pattern
    // is not in the last path component. A folder that cannot be reached
    // (missing, unreadable) is accepted: its first scan tells the callback
    // that it cannot be listed, and a later scan that it can.
    bool Register(CHotFolderCallback* callback, const std::string& path, int32_t idleSecs,
                  const std::string& trigger, bool batchMode, int32_t batchSize,
                  const std::string& busyMarker);
    bool Unregister(CHotFolderCallback* callback);
    // Starts the polling thread (no-op when running).
    void Start(int32_t periodMs);
    // Ends the polling thread and waits for it without holding the mutex,
    // so lock calls of a report in progress still go through. The caller
    // must keep serving the callbacks until Stop returns.
    bool Stop();
    bool IsRunning() const;
    // One scan of every watched folder in registration order, on the
    // caller's thread; refused (false) while the polling thread runs.
    bool ScanOnce();

    // The next scan of the watched folder holding itemPath offers that item
    // again though it was reported before (its job failed and it stays).
    void Forget(const std::string& itemPath);
    // The sub-folder folderPath stays after its job with files the job
    // keeps in it: it is offered again when a new trigger comes or one of
    // those files changes (CWatchedFolder::WatchKept).
    void WatchKept(const std::string& folderPath);

    // What the records of kept folders may cost a scan of each folder
    // registered from now on (KeptRecordViews); tests make it small.
    void SetKeptRecordLimits(const KeptRecordViews::Limits& limits);

    HotFolderLock Lock(const std::string& itemPath);
    void Unlock(HotFolderLock handle);
    int32_t FreeLocks() const { return maxLocks_ - activeLocks_.load(); }
    bool MultiInstance() const { return multiInstance_; }
    CTraceQvt& Trace() { return trace_; }

  private:
    void ThreadBody(int32_t periodMs);
    void ScanAll();
    // Calls act with each watched folder holding itemPath and the item's name.
    void ForHolder(const std::string& itemPath,
                   const std::function<void(CWatchedFolder&, const std::string&)>& act);

    CTraceQvt trace_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<CWatchedFolder>> folders_;
    std::map<HotFolderLock, platform::LockFile> locks_;
    HotFolderLock nextHandle_ = 1;
    bool multiInstance_;
    int32_t maxLocks_;
    KeptRecordViews::Limits keptRecordLimits_;
    std::atomic<int32_t> activeLocks_{0};
    std::unique_ptr<std::thread> thread_;
    std::condition_variable stopSignal_;
    bool stopRequested_ = false;
};
