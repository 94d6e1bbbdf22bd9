// The folder-handling job. On its own it is the directory-importer job: it
// moves a whole source folder into the destination and leaves a job file for
// the outside directory importer. As the base of the enhancer job it supplies
// what both share: naming the busy destination of a folder job, keeping the
// trigger file safe while the job runs, the end of a folder job, the saved
// job state and the file utilities.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hotfolder/exec_job.h"
#include "hotfolder/job_environment.h"
#include "hotfolder/job_statistics.h"

// What a folder job would remove or replace in its destination.
enum class DestinationPart {
    // The folder the job works in, cleared before a job's first try.
    kWorkingFolder,
    // The final folder a busy working folder is renamed to at the end.
    kFinalFolder,
    // A file of the trigger's name where the trigger is delivered.
    kTrigger,
    // A file of the name a file copied or moved unprocessed would take.
    kFile,
};

// Most bytes of a trigger that is compared with, or written over, a file of
// its name in the destination.
constexpr uint64_t kMaxComparedTriggerBytes = 1u << 20;

class CZiridaExternal : public CExecJob {
  public:
    CZiridaExternal(CExecute* executor, std::string name, std::unique_ptr<CJobSettings> settings);

    // Folder mode, while no trigger is kept yet: names the destination after
    // the source (decorated with the busy marker for image jobs) and moves
    // the trigger file into the trigger folder, with a record of where it came
    // from. False when the trigger could not be kept.
    bool Initialize() override;
    // Directory-importer run; always true.
    bool Run() override;
    // Folder mode: trigger and destination trigger into the destination, the
    // busy destination renamed to its final name; then the base end. A
    // trigger that cannot be delivered is reported with its cause, and the
    // destination then gets no destination trigger: it is not ready. A
    // final name that cannot be taken fails the job (FinalNameNotTaken).
    bool Finalize() override;
    // Folder mode only (false in file mode): "Id", "State", the strings,
    // "HandleFiles", "OverwriteDestination" and, for an empty source, the file
    // list. Read back by CreateFromState with the same types.
    bool SaveState(ZcomContainer& state) override;
    // Always a directory-importer job in folder mode.
    std::unique_ptr<CExecJob> CreateFromState(CExecute* executor, const ZcomContainer& state) override;

    int32_t GetImageCount() const { return imageCount_; }
    // Every job runs the image enhancer except one whose file types are
    // exactly "pdf". The same test decides the destination's name, the copy
    // of unsupported files, the program and how the results are read, so an
    // image job is never finished as a PDF job or the other way round.
    bool IsImageJob() const { return Settings() != nullptr && Settings()->fileTypes != "pdf"; }
    const CJobStatistics& Statistics() const { return statistics_; }
    // Why Finalize could not deliver the trigger into the destination (it
    // then waits in the trigger folder with its record); empty otherwise.
    const std::string& TriggerNotDelivered() const { return triggerNotDelivered_; }
    // Why Finalize could not give the busy destination its final name (a
    // failure of the job: what it wrote waits under the busy name, and the
    // trigger back in the trigger folder); empty otherwise.
    const std::string& FinalNameNotTaken() const { return finalNameNotTaken_; }
    const CJobEnvironment& Environment() const { return environment_; }
    void SetEnvironment(const CJobEnvironment& environment) { environment_ = environment; }

    // The extension of the name, lower-cased, is one of the comma-separated
    // file types (blanks around an entry do not count). A name without
    // extension is supported: the enhancer decides what it is.
    bool IsSupported(const std::string& fileName) const;
    static std::string GetFileName(const std::string& path);
    // Without the leading dot; empty when the name has none.
    static std::string GetExtension(const std::string& path);
    // The folder part of a path without a trailing '/'.
    static std::string GetFolderPart(const std::string& path);
    // Copies the files of a folder tree. copyAll: every file; otherwise only
    // unsupported files, and only when copyUnsupported, each through
    // CopyUnsupported. Missing target folders are created. False, after reporting it, when anything could not
    // be read, created or copied; the walk goes on past a failed file.
    bool CopyTree(const std::string& source, const std::string& target, bool recursive, bool copyAll,
                  bool copyUnsupported);
    // Deletes a folder tree; false only when the folder cannot be opened.
    bool DeleteTree(const std::string& folder, bool recursive);
    // Paths of the supported files of a folder tree, in listing order.
    void CollectImages(const std::string& folder, std::vector<std::string>& images) const;
    // The same as child containers at index counter, counter + 1, ..., each
    // with the wide string "ImagePath".
    void CollectImages(ZcomContainer& container, const std::string& folder, uint32_t& counter) const;

  protected:
    // The one rule for every removal a job makes in its destination: empty
    // when what is at `path` may be removed (or replaced), else why it
    // stays. Every clearing, replacing and renaming over of a destination
    // asks here first. Here the definition alone decides: a folder is
    // cleared and a file replaced when it overwrites its destination; a
    // trigger never replaces a file.
    virtual std::string WhyKeptInDestination(DestinationPart part, const std::string& path);
    // Told as a delivery is made: before the busy folder is renamed to
    // `path` (kFinalFolder), after the trigger was delivered to `path`
    // (kTrigger). False when the job cannot note it; the final folder then
    // keeps its busy name. Here always true.
    virtual bool NoteDelivery(DestinationPart part, const std::string& path);
    // Delivers the trigger kept at `kept` to `target` without replacing a
    // file there, unless that file holds the same bytes (the trigger counts
    // as delivered) or the rule above lets the trigger replace it (checked
    // at the moment of writing). 0, or the system error code (EEXIST for a
    // taken name); the kept trigger is gone on success. When files changed
    // while they were checked, `why` says where each one is.
    int DeliverTrigger(const std::string& kept, const std::string& target, std::string& why);
    // Event 5 with the text and, with stopRequest, then event 7 "Execute
    // Error" when the executor stops after errors; nothing without an
    // executor.
    void ReportError(const std::string& text, bool stopRequest = false);
    // Event 7 "Execute Error" when the executor stops after errors: for a
    // failure said otherwise (as the cause of the job's end).
    void RequestStopAfterError();
    void ReportInfo(const std::string& text);
    void ReportImageCount();
    // Puts the copy of the unsupported entry `from` (a link as the link) at
    // `to` for CopyTree. 0 when the entry is settled, or stays for a cause
    // said here; otherwise the system error code. Here a copy that replaces
    // what is at `to`.
    virtual int CopyUnsupported(const std::string& from, const std::string& to);
    void Tracef(int category, const char* format, ...) const __attribute__((format(printf, 3, 4)));

    CJobStatistics statistics_;
    int32_t imageCount_ = 0;
    // Folder mode: the job adds nothing to what the folder's job delivered
    // before, so Finalize leaves the destination as it is (no trigger, no
    // destination trigger, no renaming).
    bool destinationAsItIs_ = false;
    // System error code of the first failure CopyTree or DeleteTree reported.
    int firstFileError_ = 0;

  private:
    CJobEnvironment environment_;
    std::string triggerNotDelivered_;
    std::string finalNameNotTaken_;
};

// The name of an image folder job's working folder in its destination for
// the source folder `name`: decorated with the busy marker ("*_x" gives
// NAME_x, "x_*" or a marker without "*" gives x_NAME), the name itself
// without one.
std::string DecoratedName(const std::string& name, const std::string& marker);

// Name of the record kept beside a temporary trigger: the path the trigger
// was taken from.
std::string SavedTriggerRecord(const std::string& temporaryTrigger);

// Puts the trigger file kept at `kept` back where it came from (its record
// says where), so that the watcher reports its folder again. False when it
// stays: its folder is gone or its place is taken; `why` (when given) then
// receives the cause in words and `origin` where it came from.
bool RestoreSavedTrigger(const std::string& kept, std::string* why = nullptr, std::string* origin = nullptr);

// Puts trigger files kept by jobs that never ended back where they came
// from, so that the watcher reports their folders again. A trigger whose
// folder is gone, or whose place is taken, stays. Run at start, before the
// watcher. Returns the number restored.
int RestoreSavedTriggers(const std::string& triggerFolder);

// The path with a leading `prefix` replaced; other paths unchanged. Only
// the start is replaced: the same text further on is part of a name.
std::string ReplaceLeadingPrefix(const std::string& path, const std::string& prefix,
                                 const std::string& replacement);
