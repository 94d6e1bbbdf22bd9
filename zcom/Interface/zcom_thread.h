// ZcomThread: work run on a pooled operating-system thread. Derived threads
// override Run; StartFunction runs a plain function instead. Finished
// pool threads wait idle for the next task, so a short task starts at once.
// The exit code of a started ZcomThread is ZCOM_STILL_ACTIVE while its work
// runs and 0 afterwards; it is forgotten when the object is destroyed (the
// work itself goes on).
#pragma once

#include <cstdint>

class ZcomMemoryStream;

// Task of StartFunction and ZcomRunInThread: the first argument is an object
// or a ZcomThread, the second a stream the function owns (or null).
using ZcomThreadFunction = void (*)(void* object, ZcomMemoryStream* stream);

constexpr int32_t ZCOM_STILL_ACTIVE = 259;

class ZcomThread {
  public:
    ZcomThread() = default;
    virtual ~ZcomThread();
    ZcomThread(const ZcomThread&) = delete;
    ZcomThread& operator=(const ZcomThread&) = delete;

    virtual void Run() {}

    // Runs Run on a pool worker; nothing when already started. Priority
    // codes: -2 lowest, -1 below normal, 0 normal, 1 above normal, 2 highest.
    void Start(int priority = 0);
    // Runs function(first, second) on a pool worker; nothing when already
    // started.
    void StartFunction(ZcomThreadFunction function, void* first, ZcomMemoryStream* second, int priority = 0);

    bool IsRunning() const;
    // False when the thread has no exit code (never started).
    bool GetExitCode(int32_t& code) const;

    static uint64_t GetCurrentThreadId();
    static void Sleep(uint32_t ms);

  private:
    bool started_ = false;
    // Which start of which object a worker reports to: a new object at the
    // address of a destroyed one never receives the old work's exit code.
    uint64_t serial_ = 0;
};

void ZcomSleep(uint32_t ms);
// Priority code of the calling thread (see ZcomThread::Start).
bool ZcomSetThreadPriority(int code);

// The library's asynchronous local call: starts function(object, stream) on
// a pool worker at normal priority and returns at once. The function owns
// the stream.
void ZcomRunInThread(ZcomThreadFunction function, void* object, ZcomMemoryStream* stream);
