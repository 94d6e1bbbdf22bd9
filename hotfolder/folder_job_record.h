// The record a folder job keeps inside the folder it works on. Every program
// that acts on the folder (a retry, a try after a restart, another host
// sharing the hot folder and the destination) sees it there, and it goes
// with the folder: a new folder of the same name is a new job. It says
// which job the folder's is, which folder it describes (folder_identity.h:
// a copy of the folder, with another inode, is not described by it), under
// which names the job has begun in the destination (its first try there
// cleared the destination as the definition asks, so no later try clears
// anything) and delivered its final folder, which trigger it delivered, and
// which files it keeps in the folder and why. A check sum over the whole
// record tells a damaged record (cut short, a line lost or changed) from a
// good one.
//
// What a destination folder received is known from its side too: the
// delivery record in it names the job and the folder that began it, so that
// a later job of that folder keeps it whatever became of the folder's own
// record.
//
// Both records are outside input (the folders are the user's): they are
// read with limits and only ever make a job keep more, never remove more.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hotfolder/folder_identity.h"

// The record's name in the folder; no other file of a folder job has it,
// and neither the watcher nor the jobs take it for a photo or a trigger.
constexpr char kFolderJobRecordName[] = ".zirida-folder-job";
// The delivery record's name in a destination folder; never a photo or a
// trigger either (a destination may be another definition's hot folder).
constexpr char kDeliveryRecordName[] = ".zirida-folder-delivery";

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

// A name under which the folder's job worked in the destination besides
// the one it has now: the destination folder of that name is the job's.
struct EarlierName {
    std::string name;
    bool delivered = false;
    std::string triggerSha256;
};

struct FolderJobRecord {
    // The form it was read in: 1, written before records were bound to
    // their folders and checked (it says nothing of job, folder or
    // damage), or 2.
    int form = 2;
    // The job's own mark, made by its first try; every later try and job of
    // the folder keeps it.
    std::string jobId;
    // The folder the record describes, as it was when the record was
    // written (the writer binds it to the folder it writes into).
    FolderIdentity folder;
    // The folder's name at its job's last try: the destination is named
    // after it, so a folder renamed since works for its new destination.
    std::string folderName;
    // The final destination folder (named without the busy marker) holds
    // what this job delivered.
    bool delivered = false;
    // The content of the trigger the job delivered into its destination.
    std::string triggerSha256;
    // The other names the job worked under.
    std::vector<EarlierName> earlier;
    std::vector<KeptFileRecord> kept;
};

// Reads the record of `folder`. 0 with the record; ENOENT when there is
// none; another system error code when something is under its name that is
// no readable record (a folder, a file over the limit, not in the form, or
// damaged), with `why` saying so in words.
int ReadFolderJobRecord(const std::string& folder, FolderJobRecord& record, std::string& why);

// Writes the record into `folder`, bound to that folder and in the current
// form, replacing the one there as a whole (a reader sees the old or the
// new one). 0 or the system error code.
int WriteFolderJobRecord(const std::string& folder, const FolderJobRecord& record);

// The record's path in `folder`.
std::string FolderJobRecordPath(const std::string& folder);

// ReadFolderJobRecord's reading of a record's bytes: 0, or EINVAL or EFBIG
// with `why`.
int ParseFolderJobRecord(const std::string& text, FolderJobRecord& record, std::string& why);

// What a destination folder says of the folder job that began it.
struct DeliveryRecord {
    std::string jobId;
    // The hot folder's folder whose job it is.
    FolderIdentity from;
    // That folder's name when its job began here.
    std::string folderName;
    // The content of the trigger the job delivered here; empty: none yet.
    std::string triggerSha256;
};

// Most bytes a delivery record may have.
constexpr uint64_t kMaxDeliveryRecordBytes = 64u << 10;

// The delivery record of the destination folder `folder`, as
// ReadFolderJobRecord reads a folder's record.
int ReadDeliveryRecord(const std::string& folder, DeliveryRecord& record, std::string& why);
// Its reading of a record's bytes: 0, or EINVAL or EFBIG with `why`.
int ParseDeliveryRecord(const std::string& text, DeliveryRecord& record, std::string& why);
// Writes it into the destination folder `folder`. 0 or the system error
// code.
int WriteDeliveryRecord(const std::string& folder, const DeliveryRecord& record);
// Writes it into the destination folder `folder` only while nothing is under
// the delivery record's name there (the file system decides between two
// writers): a record there, good or not, stays as it is. 0, EEXIST for a
// name taken, or another system error code.
int BindDeliveryRecord(const std::string& folder, const DeliveryRecord& record);
// A new mark for a job: 128 random bits as text; empty when the system
// gives none.
std::string NewFolderJobId();
// The path without the '/' at its end (the root stays "/"), as a folder's
// records and its jobs name it.
std::string WithoutTrailingSlashes(std::string path);
