// Records of a folder job in the earlier form (folder_job_record.h, form 1)
// name neither the folder they describe nor the job, and no destination
// folder the earlier version delivered holds a delivery record. They are
// bound once, where they stand: the start of the hot folders takes each one
// it finds in a sub-folder of a hot folder into the current form, bound to
// that folder, and binds the destination folders its job worked in (their
// delivery records then name the job and the folder), so that what the
// earlier version delivered stays the folder's whatever becomes of the
// record later. A record of the earlier form that a job meets in a hot
// folder the start bound in full came with its folder afterwards: that
// folder is a new job. In a hot folder the start could not bind in full (it
// could not be read then, a folder was claimed by another program, a record
// could not be rewritten) a job takes such a record as its folder's own, the
// side that removes nothing.
//
// The records are outside input: what one start reads of a hot folder's
// records is bounded; over it, the hot folder is not bound in full.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Most record bytes the start reads in one hot folder.
constexpr uint64_t kMaxEarlierFormBytesPerHotFolder = 64u << 20;

struct EarlierFormBinding {
    std::string hotFolder;
    // The definition's destination and busy marker: where the folders' jobs
    // deliver (an image job's working folder carries the marker).
    std::string destination;
    std::string destinationMarker;
    // Each folder is claimed by its lock file while it is bound, as the
    // watcher claims it when programs share the hot folder.
    bool multiInstance = false;
    uint64_t maxBytes = kMaxEarlierFormBytesPerHotFolder;
};

struct EarlierFormResult {
    // Records taken into the current form.
    int bound = 0;
    // What could not be bound, in words for the log.
    std::vector<std::string> problems;
};

// Binds the records of the earlier form in the sub-folders of the hot
// folder, once in the program's life: a hot folder bound in full before is
// left as it is. Run at the start of the hot folders, before the watcher
// and the jobs.
EarlierFormResult BindEarlierFormRecords(const EarlierFormBinding& binding);

// Whether this program's start bound every record of the earlier form in
// the hot folder `hotFolder` (the same folder by its identity).
bool EarlierFormRecordsBoundAtStart(const std::string& hotFolder);

// Whether a record of the earlier form in the sub-folder `folder` of a hot
// folder came with its folder after the start bound that hot folder in
// full: it is not the folder's own, and the folder is a new job. The one
// rule for the jobs and the watcher.
bool EarlierFormRecordCameLater(const std::string& folder);
