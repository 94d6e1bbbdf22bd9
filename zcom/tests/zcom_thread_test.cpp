// ZcomThread on the worker pool: exit codes, single start, tasks that throw,
// work that outlives its ZcomThread, and the asynchronous local call.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <stdexcept>

#include "zcom_event.h"
#include "zcom_memory_stream.h"
#include "zcom_thread.h"

namespace {

// Run blocks on `go` and then counts, so a test controls how long the thread stays running and can
// check that Run happened exactly once.
class CountingThread : public ZcomThread {
  public:
    ZcomEvent go;
    std::atomic<int> runs{0};
    void Run() override {
        go.Wait(ZCOM_INFINITE);
        ++runs;
    }
};

// Busy-polls IsRunning with 1 ms sleeps and has no timeout, so a thread that never ends hangs the
// test.
void WaitForExit(const ZcomThread& t) {
    while (t.IsRunning()) ZcomSleep(1);
}

TEST(ZcomThread, ExitCodeIsStillActiveThenZero) {
    CountingThread t;
    int32_t code = 0;
    // Before Start there is no exit code to report, so GetExitCode returns false.
    EXPECT_FALSE(t.GetExitCode(code));
    t.Start();
    EXPECT_TRUE(t.GetExitCode(code));
    EXPECT_EQ(code, ZCOM_STILL_ACTIVE);
    EXPECT_TRUE(t.IsRunning());
    // A second Start while the first run is still blocked must not run Run again; `runs` being 1
    // at the end checks that.
    t.Start();  // already started: nothing
    t.go.Set();
    WaitForExit(t);
    EXPECT_TRUE(t.GetExitCode(code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(t.runs, 1);
}

void SetFlag(void* object, ZcomMemoryStream*) { static_cast<std::atomic<bool>*>(object)->store(true); }

TEST(ZcomThread, EveryPriorityCodeRuns) {
    // 7 is tried alongside -2 through 2, so a value beyond that span must still get the task run.
    for (int priority : {-2, -1, 0, 1, 2, 7}) {
        std::atomic<bool> ran{false};
        ZcomThread t;
        t.StartFunction(SetFlag, &ran, nullptr, priority);
        WaitForExit(t);
        EXPECT_TRUE(ran) << priority;
    }
}

void Throwing(void*, ZcomMemoryStream*) { throw std::runtime_error("task failure"); }

TEST(ZcomThread, ThrowingTaskEndsWithExitCodeZero) {
    ZcomThread t;
    t.StartFunction(Throwing, nullptr, nullptr);
    WaitForExit(t);
    // Starts at -5 so that a GetExitCode which leaves the value untouched fails the check for
    // zero.
    int32_t code = -5;
    EXPECT_TRUE(t.GetExitCode(code));
    EXPECT_EQ(code, 0);
}

struct Shared {
    ZcomEvent go;
    ZcomEvent finished;
};

void WaitThenFinish(void* object, ZcomMemoryStream*) {
    auto* shared = static_cast<Shared*>(object);
    shared->go.Wait(ZCOM_INFINITE);
    shared->finished.Set();
}

TEST(ZcomThread, WorkOutlivesItsThreadObjectAndAddressReuseSeesNoEntry) {
    Shared shared;
    // Raw storage lets the second ZcomThread be built at the very address of the destroyed first
    // one, so a worker that still reports to the old address would reach the new object.
    alignas(ZcomThread) unsigned char storage[sizeof(ZcomThread)];
    auto* first = new (storage) ZcomThread;
    first->StartFunction(WaitThenFinish, &shared, nullptr);
    // The thread object is destroyed while its task is still blocked on `go`; the task must go on
    // without it.
    first->~ZcomThread();
    auto* second = new (storage) ZcomThread;  // same address
    int32_t code = 0;
    // The new object at the same address has never been started, so it must report no exit code.
    EXPECT_FALSE(second->GetExitCode(code));
    shared.go.Set();
    EXPECT_TRUE(shared.finished.Wait(60000));
    ZcomSleep(20);  // the worker reports after the task: it must not reach the new object
    EXPECT_FALSE(second->GetExitCode(code));
    second->~ZcomThread();
}

void ReadAndOwn(void* object, ZcomMemoryStream* stream) {
    // The task owns the stream it is handed and frees it when it returns.
    std::unique_ptr<ZcomMemoryStream> owned(stream);
    int a = 0;
    int64_t b = 0;
    *owned >> a >> b;
    // The pair is the test's, cast back from void*; the test waits on its event before reading the
    // sum.
    auto* result = static_cast<std::pair<std::atomic<int64_t>, ZcomEvent>*>(object);
    result->first = a + b;
    result->second.Set();
}

TEST(ZcomThread, RunInThreadHandsOverTheStream) {
    std::pair<std::atomic<int64_t>, ZcomEvent> result;
    result.first = 0;
    // Created with new because ReadAndOwn deletes it; the test never touches it after handing it
    // over.
    auto* stream = new ZcomMemoryStream(2048);
    *stream << int(40) << int64_t(2);
    // 40 and 2 are read back as int and int64_t in the order they were written, so the task stores
    // 42.
    ZcomRunInThread(ReadAndOwn, &result, stream);
    EXPECT_TRUE(result.second.Wait(60000));
    EXPECT_EQ(result.first, 42);
}

TEST(ZcomThread, TasksDoNotBlockEachOther) {
    // Each task waits for the next one to start: with workers that block
    // each other this never finishes.
    constexpr int kTasks = 8;
    // One extra event, set up front, gives the last task a `next` that is already signalled, so
    // the chain can end.
    ZcomEvent started[kTasks + 1];
    started[kTasks].Set();
    struct Link {
        ZcomEvent* mine;
        ZcomEvent* next;
    } links[kTasks];
    ZcomThread threads[kTasks];
    for (int i = 0; i < kTasks; ++i) {
        // Task i signals its own event and then waits for task i+1's; if the pool ran fewer tasks
        // at once than there are, an earlier task would wait for one that never starts.
        links[i] = Link{&started[i], &started[i + 1]};
        threads[i].StartFunction(
            [](void* object, ZcomMemoryStream*) {
                auto* link = static_cast<Link*>(object);
                link->mine->Set();
                link->next->Wait(ZCOM_INFINITE);
            },
            &links[i], nullptr);
    }
    for (auto& t : threads) WaitForExit(t);
    // Wait(0) checks without blocking that every event, the extra one included, is still
    // signalled.
    for (auto& e : started) EXPECT_TRUE(e.Wait(0));
}

}  // namespace
