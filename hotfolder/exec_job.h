// The job base: the life cycle every executor job follows (initialise, run,
// finalise, report its end), its name, state and worker slot, and the
// description of the hot-folder batch it works on.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hotfolder/async_execute.h"
#include "hotfolder/hot_folder.h"
#include "zcom_container.h"

class CExecute;
class CTraceQvt;

// One batch of a hot folder. Paths are UTF-8.
struct CJobSettings {
    CJobSettings(bool folderMode, std::string source, std::string destination, std::string trigger,
                 const std::string& fileTypes, std::string temporaryTrigger, std::string parameterFile,
                 int32_t unsupportedHandling, std::string destinationMarker, std::string destinationTrigger,
                 bool overwriteDestination);

    bool folderMode;
    std::string source;
    std::vector<std::string> files;
    std::string destination;
    std::string trigger;
    std::string destinationTrigger;
    std::string temporaryTrigger;
    std::string parameterFile;
    std::string listId;
    std::string fileTypes;  // lower-cased at construction
    std::string destinationMarker;
    bool overwriteDestination;
    HotFolderLock lockHandle = kNoLock;
    std::vector<HotFolderLock> fileLockHandles;
    bool runResult = false;
    uint32_t exitCode = 0;
    int32_t unsupportedHandling;
};

enum JobState : int32_t { kJobWaiting = 0, kJobInitialised = 1, kJobRunning = 2, kJobFinished = 3 };

class CExecJob : public IAsyncExecute {
  public:
    CExecJob(CExecute* executor, std::string name, std::unique_ptr<CJobSettings> settings);
    ~CExecJob() override = default;

    // Stores the slot and runs Initialize, Run and Finalize whatever they
    // return; with report non-null it then reports code 3 to the executor
    // the job was made with.
    void Execute(int32_t unused, int32_t slot, CExecuteCallback* report) override;
    virtual bool Initialize();
    virtual bool Run();
    virtual bool Finalize();
    // Adds the wide-string entry "Id" = name.
    virtual bool SaveState(ZcomContainer& state);
    // A new job of this kind from a saved state (its wide-string "Id").
    virtual std::unique_ptr<CExecJob> CreateFromState(CExecute* executor, const ZcomContainer& state);

    int32_t GetSlot() const { return slot_; }
    std::string GetName() const { return name_; }
    int32_t GetState() const { return state_.load(); }
    void SetState(int32_t state) { state_.store(state); }
    bool IsStandalone() const { return standalone_; }
    CJobSettings* Settings() const { return settings_.get(); }
    CExecute* Executor() const { return executor_; }
    // Why the job did not finish its work (what it leaves is tried again
    // after the wait, whatever the cause); empty when it did. Noted on the
    // job's thread, read once its end has been reported; the first cause
    // noted is kept.
    void NoteFailure(const std::string& cause) {
        if (failure_.empty()) failure_ = cause;
    }
    const std::string& Failure() const { return failure_; }

  protected:
    void Trace(int category, const char* format, const std::string& text) const;
    // The executor's trace handle; null without an executor.
    CTraceQvt* TraceHandle() const { return trace_; }

  private:
    std::unique_ptr<CJobSettings> settings_;
    std::string name_;
    int32_t slot_ = 0;
    CExecute* executor_;
    CTraceQvt* trace_ = nullptr;
    bool standalone_ = true;
    std::string failure_;
    std::atomic<int32_t> state_{kJobWaiting};
};
