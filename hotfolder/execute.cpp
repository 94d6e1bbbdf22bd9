// Executor loop, job reports and the queue file.
#include "hotfolder/execute.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "hotfolder/zirida_external.h"

// restore reads the queue file back and deletes it before any run starts.
CExecute::CExecute(std::string name, int32_t maxJobs, bool stopAfterError, std::string queueFolder,
                   bool restore)
    : stopAfterError_(stopAfterError),
      name_(std::move(name)),
      queueFolder_(std::move(queueFolder)),
      maxJobs_(std::max(1, maxJobs)) {
    trace_.Init("CExecute", name_.c_str(), true);
    trace_.Printf(TRACE_STATE, "Asnyc Execution '%s' created", name_.c_str());
    if (restore) RestoreQueue();
}

CExecute::~CExecute() {
    bool running = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        running = running_;
    }
    // stopSet_ is set under lock_ before the notify, so a loop inside wait_for sees it at once.
    // The queue is saved whether or not a run was active.
    if (running) {
        trace_.Printf(TRACE_STATE, "Stopping Async Execution ...");
        {
            std::lock_guard<std::mutex> guard(lock_);
            stopSet_ = true;
        }
        stopSignal_.notify_all();
        trace_.Printf(TRACE_STATE, "Async Execution stopped");
    } else {
        trace_.Printf(TRACE_ERROR, "Not started...");
    }
    SaveQueue();
}

// Listeners are read without lock_; RegisterCallback refuses additions while running_ is set, so
// the list stays put during a run.
void CExecute::Notify(int32_t code, const std::string& text, CExecJob* job) {
    for (const auto& listener : listeners_) listener->OnEvent(code, text, job);
}

void CExecute::Execute(int32_t tickMs, int32_t, CExecuteCallback* stopCallback) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (running_) return;
        launched_ = false;
        runningJobs_ = 0;
        freeSlots_.clear();
        // Slots are numbered 0 to maxJobs_ - 1: maxJobs_ 3 gives the slots 0, 1 and 2.
        for (int32_t slot = 0; slot < maxJobs_; ++slot) freeSlots_.push_back(slot);
        running_ = true;
    }
    trace_.Printf(TRACE_STATE, "Async Execution started");
    Notify(0, "Execution started", nullptr);
    while (true) {
        {
            std::unique_lock<std::mutex> guard(lock_);
            // The predicate catches a stop set before the wait began as well as one signalled
            // during it. Clearing it makes the stop one-shot, like an auto-reset event.
            if (stopSignal_.wait_for(guard, std::chrono::milliseconds(tickMs),
                                     [this]() { return stopSet_; })) {
                stopSet_ = false;
                break;
            }
        }
        int32_t slot = -1;
        CExecJob* job = nullptr;
        {
            std::lock_guard<std::mutex> guard(lock_);
            // The continue returns to the next tick's wait, so a full executor still sleeps tickMs
            // between checks.
            if (runningJobs_ >= maxJobs_ || freeSlots_.empty()) continue;
            // The slot is reserved before a job is looked for. At most one job starts per tick.
            slot = freeSlots_.front();
            freeSlots_.pop_front();
            ++runningJobs_;
            for (const auto& waiting : jobs_) {
                // The first waiting job in arrival order is taken. Its state changes under lock_,
                // so the next tick cannot pick it again.
                if (waiting->GetState() == kJobWaiting) {
                    job = waiting.get();
                    job->SetState(kJobRunning);
                    break;
                }
            }
        }
        if (job != nullptr) {
            Notify(2, "job started", job);
            // The job runs on its own detached thread and reports its end through OnEvent with
            // code 3.
            IAsyncExecute::ExecuteAsync(job, 0, slot, this);
        } else {
            {
                // With nothing waiting, the reserved slot and count are given back. Code 4 "idle"
                // is then sent on every such tick.
                std::lock_guard<std::mutex> guard(lock_);
                freeSlots_.push_back(slot);
                --runningJobs_;
            }
            Notify(4, "idle", nullptr);
        }
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        // running_ is cleared before the wait, so IsRunning reports false while started jobs still
        // finish.
        running_ = false;
    }
    // Running jobs are never interrupted: wait for their ends.
    while (true) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (runningJobs_ <= 0) break;
        }
        // The poll interval is tickMs capped at 500 ms: with tickMs 2000 the count is checked
        // every 500 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(tickMs, 500)));
    }
    if (stopCallback != nullptr) {
        stopCallback->OnEvent(7, "stopped", nullptr);
        // The callback is owned: it is deleted right after it receives code 7.
        delete stopCallback;
    }
}

bool CExecute::Launch(int32_t tickMs, CExecuteCallback* stopCallback) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (running_ || launched_) {
            delete stopCallback;
            return false;
        }
        // The check and launched_ share one lock, so two concurrent Launch calls start only one
        // thread.
        launched_ = true;
        // A stop said to an earlier run that had ended already is not this
        // run's.
        stopSet_ = false;
    }
    IAsyncExecute::ExecuteAsync(this, tickMs, 0, stopCallback);
    return true;
}

void CExecute::AddJob(std::unique_ptr<CExecJob> job) {
    std::lock_guard<std::mutex> guard(lock_);
    // Jobs are taken from this vector in the order they were added.
    jobs_.push_back(std::move(job));
}

bool CExecute::RegisterCallback(std::unique_ptr<CExecuteCallback> listener) {
    std::lock_guard<std::mutex> guard(lock_);
    if (running_ || listener == nullptr) return false;
    for (const auto& known : listeners_) {
        // On every refusal the listener argument is not moved from and is destroyed when the call
        // returns.
        if (known == listener) return false;
    }
    trace_.Printf(TRACE_STATE, "Callback registered: %llu",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(listener.get())));
    listeners_.push_back(std::move(listener));
    return true;
}

bool CExecute::Stop() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A Stop is accepted both for a running loop and for a launched one whose thread has not
        // yet begun.
        if (!running_ && !launched_) {
            trace_.Printf(TRACE_ERROR, "Not started...");
            return false;
        }
        // A launched run whose thread has not begun finds it at its first
        // tick.
        stopSet_ = true;
    }
    trace_.Printf(TRACE_STATE, "Stopping Async Execution ...");
    stopSignal_.notify_all();
    trace_.Printf(TRACE_STATE, "Async Execution stopped");
    return true;
}

void CExecute::OnEvent(int32_t code, std::string text, CExecJob* job) {
    switch (code) {
        case 3: {
            std::lock_guard<std::mutex> guard(lock_);
            // A job is matched only while it is not finished, so a second code-3 report for it is
            // ignored.
            auto it = std::find_if(jobs_.begin(), jobs_.end(), [job](const auto& j) {
                return j.get() == job && j->GetState() != kJobFinished;
            });
            if (it == jobs_.end()) return;
            job->SetState(kJobFinished);
            // Listeners receive code 3 with lock_ still held; a listener must not call a method
            // that locks it, such as ReleaseJob or JobCount, from within that call.
            Notify(3, "job finished", job);
            freeSlots_.push_back(job->GetSlot());
            --runningJobs_;
            // The job moves to finished_ rather than being destroyed, so the pointer listeners
            // received stays valid until ReleaseJob.
            finished_.push_back(std::move(*it));
            jobs_.erase(it);
            return;
        }
        case 1:
            Notify(1, "job queued", job);
            return;
        // Codes 5, 6 and 7 are passed on with the job's own text; any other code is dropped.
        case 5:
        case 6:
        case 7:
            Notify(code, text, job);
            return;
        default:
            return;
    }
}

void CExecute::ReleaseJob(CExecJob* job) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it =
        std::find_if(finished_.begin(), finished_.end(), [job](const auto& j) { return j.get() == job; });
    // A pointer that is not in finished_ is ignored.
    if (it != finished_.end()) finished_.erase(it);
}

bool CExecute::IsRunning() const {
    std::lock_guard<std::mutex> guard(lock_);
    return running_;
}

void CExecute::SetMaxJobs(int32_t maxJobs) {
    std::lock_guard<std::mutex> guard(lock_);
    maxJobs_ = std::max(1, maxJobs);
}

size_t CExecute::JobCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return jobs_.size();
}

void CExecute::SaveQueue() {
    std::error_code ec;
    // The queue folder is created first; if that fails, nothing is written.
    std::filesystem::create_directories(queueFolder_, ec);
    if (ec) {
        trace_.Printf(TRACE_ERROR, "Cannot create path %s, error code = %i", queueFolder_.c_str(),
                      ec.value());
        return;
    }
    const std::string path = QueuePath();
    std::lock_guard<std::mutex> guard(lock_);
    // Waiting jobs are not saved: their files stay in the hot folder, and
    // the watcher reports them again after a restart.
    ZcomContainer queue;
    // The count is always 0, so the file holds an empty queue.
    queue.SetUShort("NumEntries", 0);
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        trace_.Printf(TRACE_ERROR, "Cannot create path for file %s, error code = %i", path.c_str(), errno);
        return;
    }
    out << queue;
}

void CExecute::RestoreQueue() {
    const std::string path = QueuePath();
    std::ifstream in(path);
    if (!in) {
        trace_.Printf(TRACE_ERROR, "Cannot restore execution queue %s from file, error code = %i",
                      path.c_str(), errno);
        return;
    }
    trace_.Printf(TRACE_VERBOSE, "Restoring execution queue %s from file", path.c_str());
    {
        std::lock_guard<std::mutex> guard(lock_);
        ZcomContainer queue;
        in >> queue;
        jobs_.clear();
        unsigned short count = 0;
        queue.GetUShort("NumEntries", count);
        // A job made with no executor serves only as the factory for restored jobs.
        CZiridaExternal maker(nullptr, std::string(), nullptr);
        for (uint32_t i = 0; i < count; ++i) {
            ZcomContainer state;
            if (!queue.GetContainer(i, state)) continue;
            std::unique_ptr<CExecJob> job = maker.CreateFromState(this, state);
            unsigned short savedState = 0;
            // savedState starts at 0 (kJobWaiting); jobs saved as finished are dropped.
            state.GetUShort("State", savedState);
            if (job != nullptr && savedState != kJobFinished) jobs_.push_back(std::move(job));
        }
    }
    // The stream is closed before the file is removed. The removal means a later start does not
    // restore the same entries again, and a file already gone is not reported.
    in.close();
    std::error_code ec;
    if (!std::filesystem::remove(path, ec) && ec && ec != std::errc::no_such_file_or_directory) {
        trace_.Printf(TRACE_ERROR, "Cannot delete execution queue file '%s', error code = %i", path.c_str(),
                      ec.value());
    }
    trace_.Printf(TRACE_VERBOSE, "Execution queue restored successfully.");
}
