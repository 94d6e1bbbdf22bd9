// The worker pool. Each worker is one std::thread that waits on its own
// condition variable for a task, runs it (an exception is caught and
// ignored), reports its owner's exit code and returns to the idle list.
// Workers and the registry's shared state are reference-counted so that a
// worker left detached at teardown never touches freed memory.
#include "zcom_thread_registry.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/threads/thread_services.h"
#include "zcom_runtime.h"
#include "zcom_thread.h"

namespace {

// The worker mutex guards task, has_task, exit, done and priority. owner and serial are written
// under the core mutex.
struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> task;
    bool has_task = false;
    bool exit = false;
    bool done = false;
    int priority = 0;
    const ZcomThread* owner = nullptr;
    uint64_t serial = 0;
    std::thread thread;
};

// serial tells which start of an owner a code belongs to.
struct ExitEntry {
    uint64_t serial;
    int32_t code;
};

}  // namespace

// The registry and every worker thread hold this state through shared_ptr, so it outlives the
// registry while detached workers still run.
struct ZcomThreadRegistry::Core {
    mutable std::mutex mutex;
    std::deque<std::shared_ptr<Worker>> idle;
    std::unordered_map<Worker*, std::shared_ptr<Worker>> busy;
    std::map<const ZcomThread*, ExitEntry> exit_codes;
    uint64_t next_serial = 1;
    bool tearing_down = false;
    // Atomic because workers read it without holding the core mutex.
    std::atomic<uint32_t> idle_ms{ZcomThreadRegistry::kDefaultIdleMs};

    // A stale serial is ignored, so a finished earlier start cannot overwrite the code of a newer
    // start by the same owner.
    void SetExitCode(const ZcomThread* owner, uint64_t serial, int32_t code) {
        auto it = exit_codes.find(owner);
        if (it != exit_codes.end() && it->second.serial == serial) it->second.code = code;
    }
};

namespace {

void WorkerProcedure(std::shared_ptr<ZcomThreadRegistry::Core> core, std::shared_ptr<Worker> worker) {
    for (;;) {
        std::function<void()> task;
        int priority;
        {
            std::unique_lock<std::mutex> hold(worker->mutex);
            auto idle = std::chrono::milliseconds(core->idle_ms.load());
            // Returns false only on a timeout while has_task and exit are both still false.
            if (!worker->wake.wait_for(hold, idle, [&] { return worker->has_task || worker->exit; })) {
                hold.unlock();
                // Idle for too long: the worker ends unless a task was just
                // handed to it or teardown has taken it over.
                std::lock_guard<std::mutex> core_hold(core->mutex);
                // Missing from the idle list means Run has just taken this worker, or teardown
                // has; the worker loops back and its next wait sees has_task or exit.
                auto it = std::find(core->idle.begin(), core->idle.end(), worker);
                if (it == core->idle.end()) continue;
                core->idle.erase(it);
                // Detached because the thread ends itself and nothing will join it.
                worker->thread.detach();
                break;
            }
            // Woken for exit with no task pending, so it leaves the loop.
            if (!worker->has_task) break;
            task = std::move(worker->task);
            worker->has_task = false;
            priority = worker->priority;
        }
        // The priority is set for each task, on the worker's own thread.
        platform::SetCurrentThreadPriority(priority);
        try {
            task();
        } catch (...) {
        }
        // The task and whatever it captured are destroyed before the core mutex is taken.
        task = nullptr;
        std::lock_guard<std::mutex> hold(core->mutex);
        // The exit code is 0 whether the task returned or threw.
        core->SetExitCode(worker->owner, worker->serial, 0);
        worker->owner = nullptr;
        core->busy.erase(worker.get());
        if (core->tearing_down) break;  // teardown joins or detaches it
        // A lowered priority cannot be undone by an unprivileged thread, so
        // such a worker is not reused.
        if (core->busy.size() > ZcomThreadRegistry::kMaxBusyWorkers || priority == -1 || priority == -2) {
            worker->thread.detach();
            break;
        }
        core->idle.push_back(worker);
    }
    // done is what the destructor's wait looks for.
    std::lock_guard<std::mutex> hold(worker->mutex);
    worker->done = true;
    worker->wake.notify_all();
}

}  // namespace

ZcomThreadRegistry::ZcomThreadRegistry() : core_(std::make_shared<Core>()) {}

ZcomThreadRegistry::~ZcomThreadRegistry() {
    std::deque<std::shared_ptr<Worker>> workers;
    {
        std::lock_guard<std::mutex> hold(core_->mutex);
        core_->tearing_down = true;
        // Both lists are emptied under the lock, so a worker that finishes from now on stops at
        // tearing_down instead of going back to idle.
        workers.swap(core_->idle);
        for (auto& entry : core_->busy) workers.push_back(entry.second);
        core_->busy.clear();
    }
    for (auto& worker : workers) {
        bool ended;
        {
            std::unique_lock<std::mutex> hold(worker->mutex);
            worker->exit = true;
            worker->wake.notify_all();
            // A worker still inside a long task does not set done within kStopWaitMs and is
            // detached.
            ended = worker->wake.wait_for(hold, std::chrono::milliseconds(kStopWaitMs),
                                          [&] { return worker->done; });
        }
        if (ended) {
            worker->thread.join();
        } else {
            worker->thread.detach();
        }
        std::lock_guard<std::mutex> hold(core_->mutex);
        // owner is still set only for a worker whose task has not finished, so only that owner's
        // code becomes -1.
        if (worker->owner != nullptr) core_->SetExitCode(worker->owner, worker->serial, -1);
    }
}

ZcomThreadRegistry& ZcomThreadRegistry::Instance() { return ZcomRuntime::Instance().Threads(); }

uint64_t ZcomThreadRegistry::Run(const ZcomThread* owner, std::function<void()> task, int priority) {
    std::shared_ptr<Worker> worker;
    uint64_t serial;
    {
        std::lock_guard<std::mutex> hold(core_->mutex);
        // During teardown the task is dropped and 0 is returned.
        if (core_->tearing_down) return 0;
        if (!core_->idle.empty()) {
            worker = core_->idle.front();
            core_->idle.pop_front();
        } else {
            worker = std::make_shared<Worker>();
            // The new thread holds its own references to core and worker, which keeps both alive
            // if it is detached.
            worker->thread = std::thread(WorkerProcedure, core_, worker);
        }
        serial = core_->next_serial++;
        core_->busy[worker.get()] = worker;
        // Records are keyed by owner, so a new start replaces the older record, and the older
        // start's SetExitCode then finds a different serial.
        core_->exit_codes[owner] = ExitEntry{serial, ZCOM_STILL_ACTIVE};
        worker->owner = owner;
        worker->serial = serial;
    }
    // The task is handed over after the core lock is released. The worker sees it only once
    // has_task is set under the worker mutex.
    std::lock_guard<std::mutex> hold(worker->mutex);
    worker->priority = priority;
    worker->task = std::move(task);
    worker->has_task = true;
    worker->wake.notify_all();
    return serial;
}

void ZcomThreadRegistry::Forget(const ZcomThread* owner, uint64_t serial) {
    std::lock_guard<std::mutex> hold(core_->mutex);
    auto it = core_->exit_codes.find(owner);
    if (it != core_->exit_codes.end() && it->second.serial == serial) core_->exit_codes.erase(it);
}

// Returns false for an unknown owner or a stale serial.
bool ZcomThreadRegistry::ExitCode(const ZcomThread* owner, uint64_t serial, int32_t& code) const {
    std::lock_guard<std::mutex> hold(core_->mutex);
    auto it = core_->exit_codes.find(owner);
    if (it == core_->exit_codes.end() || it->second.serial != serial) return false;
    code = it->second.code;
    return true;
}

size_t ZcomThreadRegistry::IdleWorkers() const {
    std::lock_guard<std::mutex> hold(core_->mutex);
    return core_->idle.size();
}

// Each worker reads this at its next wait.
void ZcomThreadRegistry::SetIdleMs(uint32_t ms) { core_->idle_ms = ms; }

uint32_t ZcomThreadRegistry::IdleMs() const { return core_->idle_ms; }
