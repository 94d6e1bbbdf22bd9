// ZcomThread on the worker pool, and the thin thread helpers.
#include "zcom_thread.h"

#include "platform/threads/thread_services.h"
#include "zcom_thread_registry.h"

// Drops only this start's exit record. A task still running keeps going on its worker, and its
// later exit code finds no record to update.
ZcomThread::~ZcomThread() {
    if (started_) ZcomThreadRegistry::Instance().Forget(this, serial_);
}

// Only the first call starts anything. If the registry is tearing down, serial_ becomes 0, which
// matches no record because serials start at 1.
void ZcomThread::Start(int priority) {
    if (started_) return;
    started_ = true;
    serial_ = ZcomThreadRegistry::Instance().Run(
        this, [this] { Run(); }, priority);
}

void ZcomThread::StartFunction(ZcomThreadFunction function, void* first, ZcomMemoryStream* second,
                               int priority) {
    if (started_) return;
    started_ = true;
    serial_ = ZcomThreadRegistry::Instance().Run(
        this, [function, first, second] { function(first, second); }, priority);
}

// Returns false when the thread was never started or its record is gone.
bool ZcomThread::IsRunning() const {
    int32_t code = 0;
    return GetExitCode(code) && code == ZCOM_STILL_ACTIVE;
}

bool ZcomThread::GetExitCode(int32_t& code) const {
    return started_ && ZcomThreadRegistry::Instance().ExitCode(this, serial_, code);
}

uint64_t ZcomThread::GetCurrentThreadId() { return platform::CurrentThreadId(); }

void ZcomThread::Sleep(uint32_t ms) { platform::SleepMilliseconds(ms); }

void ZcomSleep(uint32_t ms) { platform::SleepMilliseconds(ms); }

bool ZcomSetThreadPriority(int code) { return platform::SetCurrentThreadPriority(code); }

// The temporary is destroyed on return, which forgets its exit record. The task captured only the
// function and its arguments, so it runs on.
void ZcomRunInThread(ZcomThreadFunction function, void* object, ZcomMemoryStream* stream) {
    ZcomThread temporary;
    temporary.StartFunction(function, object, stream, 0);
}
