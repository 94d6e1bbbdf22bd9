// The executor: keeps jobs in arrival order, starts at most one per tick on
// a free worker slot, runs each on a thread of its own, and reports to its
// listeners by event code. It owns the queue file: written at close, read
// back and deleted when the executor is created.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hotfolder/async_execute.h"
#include "hotfolder/exec_job.h"
#include "hotfolder/job_environment.h"
#include "trace_qvt.h"

class CExecute : public IAsyncExecute, public CExecuteCallback {
  public:
    // maxJobs below 1 gives one worker slot: with none no job would ever run.
    CExecute(std::string name, int32_t maxJobs, bool stopAfterError, std::string queueFolder, bool restore);
    ~CExecute() override;
    CExecute(const CExecute&) = delete;
    CExecute& operator=(const CExecute&) = delete;

    // The executor thread: tickMs between job starts; stopCallback (owned,
    // may be null) receives code 7 "stopped" once the loop and every running
    // job have ended.
    void Execute(int32_t tickMs, int32_t unused, CExecuteCallback* stopCallback) override;
    // Runs Execute on a thread of its own, as IAsyncExecute::ExecuteAsync
    // does; a Stop from this call on ends that run, also one said before its
    // thread has begun. Refused (the callback deleted) while a run is
    // launched or running.
    bool Launch(int32_t tickMs, CExecuteCallback* stopCallback);
    void AddJob(std::unique_ptr<CExecJob> job);
    // Takes ownership; refused while running or when already registered.
    bool RegisterCallback(std::unique_ptr<CExecuteCallback> listener);
    bool Stop();
    void SaveQueue();
    void RestoreQueue();
    // The jobs' report channel.
    void OnEvent(int32_t code, std::string text, CExecJob* job) override;
    // Frees a finished job once its end has been handled; listeners receive
    // it with code 3 and it stays valid until then.
    void ReleaseJob(CExecJob* job);

    bool IsRunning() const;
    void SetMaxJobs(int32_t maxJobs);
    void SetStopAfterError(bool stop) { stopAfterError_ = stop; }
    bool GetStopAfterError() const { return stopAfterError_; }
    CTraceQvt& GetTrace() { return trace_; }
    // Folders and programs of the jobs made for this executor; set before
    // jobs are made.
    void SetJobEnvironment(const CJobEnvironment& environment) { environment_ = environment; }
    const CJobEnvironment& GetJobEnvironment() const { return environment_; }
    std::string QueuePath() const { return queueFolder_ + "/" + name_ + "_queue.txt"; }
    // Jobs waiting or running.
    size_t JobCount() const;

  private:
    void Notify(int32_t code, const std::string& text, CExecJob* job);

    mutable std::mutex lock_;
    std::condition_variable stopSignal_;
    bool stopSet_ = false;  // auto-reset stop event
    bool running_ = false;
    bool launched_ = false;  // Launch called, its thread not yet running
    std::atomic<bool> stopAfterError_;
    std::string name_;
    std::string queueFolder_;
    int32_t runningJobs_ = 0;
    int32_t maxJobs_;
    std::deque<int32_t> freeSlots_;
    std::vector<std::unique_ptr<CExecJob>> jobs_;
    std::vector<std::unique_ptr<CExecJob>> finished_;
    std::vector<std::unique_ptr<CExecuteCallback>> listeners_;
    CTraceQvt trace_;
    CJobEnvironment environment_;
};
