// ZcomThreadRegistry: the process-wide pool of worker threads behind every
// ZcomThread, and the exit codes of started ZcomThreads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class ZcomThread;

class ZcomThreadRegistry {
  public:
    // More busy workers than this: a worker that finishes ends instead of
    // waiting idle.
    static constexpr size_t kMaxBusyWorkers = 500;
    // How long teardown waits for each worker before leaving it detached.
    static constexpr uint32_t kStopWaitMs = 3000;
    // How long a worker waits idle for the next task before it ends.
    static constexpr uint32_t kDefaultIdleMs = 10000;

    ZcomThreadRegistry();
    // Stops every idle, then every busy worker; one that does not end within
    // kStopWaitMs is detached (never killed) and its owner's exit code
    // becomes -1.
    ~ZcomThreadRegistry();
    ZcomThreadRegistry(const ZcomThreadRegistry&) = delete;
    ZcomThreadRegistry& operator=(const ZcomThreadRegistry&) = delete;

    static ZcomThreadRegistry& Instance();

    // Hands the task to an idle worker (or a new one), records the owner's
    // exit code as ZCOM_STILL_ACTIVE and returns the serial of this start.
    uint64_t Run(const ZcomThread* owner, std::function<void()> task, int priority);
    void Forget(const ZcomThread* owner, uint64_t serial);
    bool ExitCode(const ZcomThread* owner, uint64_t serial, int32_t& code) const;
    size_t IdleWorkers() const;
    // How long a worker that finished its task waits for another before it
    // ends (kDefaultIdleMs; tests shorten it). Takes effect from the next
    // wait of each worker.
    void SetIdleMs(uint32_t ms);
    uint32_t IdleMs() const;

    struct Core;

  private:
    std::shared_ptr<Core> core_;
};
