// The record a folder job keeps inside the folder it works on. Every program
// that acts on the folder (a retry, a try after a restart, another host
// sharing the hot folder and the destination) sees it there, and it goes
// with the folder: a new folder of the same name is a new job. It says
// that the job has begun (its first try cleared the destination as the
// definition asks, so no later try clears anything), whether the job's
// final destination folder holds what it delivered, which trigger it
// delivered, and which files it keeps in the folder and why.
//
// The record is outside input (the folder is the user's): it is read with
// limits and only ever makes the job keep more, never remove more.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The record's name in the folder; no other file of a folder job has it,
// and neither the watcher nor the jobs take it for a photo or a trigger.
constexpr char kFolderJobRecordName[] = ".zirida-folder-job";

// Most bytes a record may have, and most kept files it names: a folder
// keeping more has the rest listed again by each try.
constexpr uint64_t kMaxFolderJobRecordBytes = 256u << 10;
constexpr size_t kMaxKeptFilesInRecord = 1000;

// A file the job keeps in the folder for a cause of its own (the enhancer
// died on it twice, the destination refuses its name, the list cannot hold
// its name): it is not listed again while it is the same file.
struct KeptFileRecord {
    // Its path inside the folder ('/' separated).
    std::string name;
    std::string cause;
    // Its content when it was kept (empty when it could not be read); what
    // tells the job whether it is still the same file.
    std::string sha256;
    // Its status when it was kept: a change of it tells the watcher to
    // offer the folder again.
    int64_t size = -1;
    uint64_t inode = 0;
    int64_t modifiedSec = 0;
    int64_t modifiedNsec = 0;
};

struct FolderJobRecord {
    // The folder's name when its job began: the destination is named after
    // it, so a folder renamed since is a new job for its new destination.
    std::string folderName;
    // The final destination folder (named without the busy marker) holds
    // what this job delivered.
    bool delivered = false;
    // The content of the trigger the job delivered into its destination.
    std::string triggerSha256;
    std::vector<KeptFileRecord> kept;
};

// Reads the record of `folder`. 0 with the record; ENOENT when there is
// none; another system error code when something is under its name that is
// no readable record (a folder, a file over the limit or not in the form),
// with `why` saying so in words.
int ReadFolderJobRecord(const std::string& folder, FolderJobRecord& record, std::string& why);

// Writes the record into `folder`, replacing the one there as a whole (a
// reader sees the old or the new one). 0 or the system error code.
int WriteFolderJobRecord(const std::string& folder, const FolderJobRecord& record);

// The record's path in `folder`.
std::string FolderJobRecordPath(const std::string& folder);
