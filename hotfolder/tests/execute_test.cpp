// Executor and job base: slot handling at the tick pace, the stop path,
// refusals while running, the queue file, the job life cycle and a restart
// in which the hot folder's remaining files are reported and processed once.
#include "hotfolder/execute.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "hotfolder/sorvane_hotfolder.h"
#include "hotfolder/tests/hot_folder_test_support.h"

namespace {

using hotfolder_test::ScratchFolder;

// A job that lasts a short, fixed time and removes its batch's files.
class ShortJob : public CExecJob {
  public:
    // The pause defaults to 150 ms. Without settings the job only sleeps and touches no file.
    ShortJob(CExecute* executor, std::string name, std::unique_ptr<CJobSettings> settings = nullptr,
             int ms = 150)
        : CExecJob(executor, std::move(name), std::move(settings)), ms_(ms) {}
    bool Initialize() override { return true; }
    // Sleeps for the fixed time, then deletes each file named in its settings. It returns true
    // even when a file was already gone, because std::filesystem::remove only reports that by
    // returning false.
    bool Run() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms_));
        if (Settings() != nullptr) {
            for (const auto& f : Settings()->files) std::filesystem::remove(f);
        }
        return true;
    }

  private:
    int ms_;
};

// One callback as the Recorder saw it. The slot is the job's slot for code 3 and -1 for every
// other code.
struct Event {
    int32_t code;
    std::string job;
    int32_t slot;
};

class Recorder : public CExecuteCallback {
  public:
    Recorder(std::mutex* m, std::vector<Event>* events) : m_(m), events_(events) {}
    // Runs on the executor's thread, so it appends under the shared mutex. A null job is recorded
    // with an empty name. The job's slot is read only for code 3, which the replay below treats as
    // a finish.
    void OnEvent(int32_t code, std::string, CExecJob* job) override {
        std::lock_guard<std::mutex> g(*m_);
        events_->push_back({code, job != nullptr ? job->GetName() : "", code == 3 ? job->GetSlot() : -1});
    }

  private:
    std::mutex* m_;
    std::vector<Event>* events_;
};

// Shared by the test thread and the executor's callbacks. The events are guarded by m. The stopped
// flag is atomic because StopFlag sets it from the executor's thread.
struct Log {
    std::mutex m;
    std::vector<Event> events;
    std::atomic<bool> stopped{false};
    // Locks because the executor may still be appending while a test polls.
    size_t Count(int32_t code) {
        std::lock_guard<std::mutex> g(m);
        return std::count_if(events.begin(), events.end(), [code](const Event& e) { return e.code == code; });
    }
};

class StopFlag : public CExecuteCallback {
  public:
    explicit StopFlag(std::atomic<bool>* flag) : flag_(flag) {}
    void OnEvent(int32_t code, std::string text, CExecJob*) override {
        // Only a code 7 event whose text is exactly "stopped" marks the end of a run; every other
        // event is ignored.
        if (code == 7 && text == "stopped") flag_->store(true);
    }

  private:
    std::atomic<bool>* flag_;
};

// Polls every 10 ms up to 500 times, about five seconds, then checks one last time and returns
// that result.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

void StopAndWait(CExecute& executor, Log& log) {
    // Stop must be accepted, and the run must then report "stopped" through the StopFlag given at
    // launch.
    EXPECT_TRUE(executor.Stop());
    EXPECT_TRUE(WaitFor([&]() { return log.stopped.load(); }));
    // The executor thread's last step is the stop callback; let it return.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST(ExecuteTest, TwoSlotsFiveJobsReuseFreedSlotsInOrder) {
    ScratchFolder queue("ex_slots");
    Log log;
    // Two slots, so at most two of the five jobs may run at once.
    CExecute executor("Executive", 2, false, queue.Path(), false);
    ASSERT_TRUE(executor.RegisterCallback(std::make_unique<Recorder>(&log.m, &log.events)));
    for (int i = 0; i < 5; ++i)
        executor.AddJob(std::make_unique<ShortJob>(&executor, "j" + std::to_string(i)));
    IAsyncExecute::ExecuteAsync(&executor, 30, 0, new StopFlag(&log.stopped));
    ASSERT_TRUE(WaitFor([&]() { return log.Count(3) == 5; }));
    // While the executor is running, a further callback registration is refused.
    EXPECT_FALSE(executor.RegisterCallback(std::make_unique<Recorder>(&log.m, &log.events)));
    executor.Execute(30, 0, nullptr);  // already running: returns at once
    StopAndWait(executor, log);

    // Replay against a model of the free-slot queue: a start takes the front
    // slot, an idle tick rotates it to the end, a finish appends its slot.
    std::lock_guard<std::mutex> g(log.m);
    // The first recorded event of a run has code 0.
    ASSERT_EQ(log.events.front().code, 0);
    // Worked trace: j0 takes slot 0 and j1 takes slot 1, leaving free empty. If j0 finishes first,
    // free becomes {0}, so j2 takes 0. A later idle tick would move the front slot to the back
    // before the next start.
    std::deque<int32_t> free{0, 1};
    std::map<std::string, int32_t> given;
    std::vector<std::string> started;
    int finished = 0;
    for (const Event& e : log.events) {
        if (e.code == 2) {
            given[e.job] = free.front();
            free.pop_front();
            started.push_back(e.job);
            // At most two run at once: a third start waits for a finish.
            EXPECT_LE(started.size(), static_cast<size_t>(finished + 2)) << e.job;
        } else if (e.code == 4) {
            free.push_back(free.front());
            free.pop_front();
        } else if (e.code == 3) {
            // A finishing job must report the slot it was given at its start.
            EXPECT_EQ(e.slot, given[e.job]) << e.job;
            free.push_back(e.slot);
            ++finished;
        }
    }
    // The jobs start in the order they were added.
    EXPECT_EQ(started, std::vector<std::string>({"j0", "j1", "j2", "j3", "j4"}));
    EXPECT_EQ(given["j0"], 0);
    EXPECT_EQ(given["j1"], 1);
}

TEST(ExecuteTest, ZeroMaximumStillRunsOneSlot) {
    ScratchFolder queue("ex_zero");
    Log log;
    // A maximum of 0 slots is still served by one slot, so the single job runs.
    CExecute executor("Executive", 0, false, queue.Path(), false);
    ASSERT_TRUE(executor.RegisterCallback(std::make_unique<Recorder>(&log.m, &log.events)));
    executor.AddJob(std::make_unique<ShortJob>(&executor, "only", nullptr, 10));
    IAsyncExecute::ExecuteAsync(&executor, 20, 0, new StopFlag(&log.stopped));
    EXPECT_TRUE(WaitFor([&]() { return log.Count(3) == 1; }));
    StopAndWait(executor, log);
    // The finished job is no longer counted once the executor has stopped.
    EXPECT_EQ(executor.JobCount(), 0u);
}

TEST(ExecuteTest, StopWhileNotRunningIsRefused) {
    ScratchFolder queue("ex_stop");
    CExecute executor("Executive", 1, false, queue.Path(), false);
    // Stop is refused when no run is in progress, and nothing starts because of it.
    EXPECT_FALSE(executor.Stop());
    EXPECT_FALSE(executor.IsRunning());
}

// A stop said at once after the launch, mostly before the executor's thread
// runs, ends that run; a later launch runs its jobs.
TEST(ExecuteTest, StopRightAfterLaunchEndsThatRunAndALaterLaunchRunsJobs) {
    ScratchFolder queue("ex_launch_stop");
    Log log;
    CExecute executor("Executive", 1, false, queue.Path(), false);
    ASSERT_TRUE(executor.RegisterCallback(std::make_unique<Recorder>(&log.m, &log.events)));
    // Stop may come before the executor's thread has even begun. The run must still end and report
    // "stopped".
    ASSERT_TRUE(executor.Launch(20, new StopFlag(&log.stopped)));
    EXPECT_TRUE(executor.Stop());
    ASSERT_TRUE(WaitFor([&]() { return log.stopped.load(); }));
    EXPECT_FALSE(executor.IsRunning());
    // Resets the flag so that the second run's stop is detected on its own.
    log.stopped = false;
    executor.AddJob(std::make_unique<ShortJob>(&executor, "later", nullptr, 10));
    ASSERT_TRUE(executor.Launch(20, new StopFlag(&log.stopped)));
    // A second Launch while the first launched run is still active is refused.
    EXPECT_FALSE(executor.Launch(20, new StopFlag(&log.stopped)));
    EXPECT_TRUE(WaitFor([&]() { return log.Count(3) == 1; }));
    StopAndWait(executor, log);
}

TEST(ExecuteTest, QueueFileHoldsNoEntriesAndIsReadBackOnce) {
    ScratchFolder queue("ex_queue");
    const std::string folder = queue.At("Queue");
    {
        // The last argument set to true makes the executor use a queue file in this folder.
        CExecute executor("Executive", 1, false, folder, true);  // no file yet: starts empty
        executor.AddJob(std::make_unique<ShortJob>(&executor, "waiting"));
        executor.SaveQueue();
        ZcomContainer saved;
        std::ifstream in(executor.QueuePath());
        in >> saved;
        // The count starts at 7, so 0 can only come from the file.
        unsigned short count = 7;
        EXPECT_TRUE(saved.GetUShort("NumEntries", count));
        // The saved queue lists no entries, even though a job is waiting.
        EXPECT_EQ(count, 0);
    }
    // A file with entries (as an older program kept them): the wide "Id"
    // written by SaveState is read back, finished jobs are dropped.
    ZcomContainer file;
    file.SetUShort("NumEntries", 2);
    for (int i = 0; i < 2; ++i) {
        ZcomContainer entry;
        CExecJob job(nullptr, "job" + std::to_string(i), nullptr);
        // The entry is written by the job's own SaveState, so the reader meets the fields it
        // writes, including the wide "Id".
        ASSERT_TRUE(job.SaveState(entry));
        // The first entry gets state 0 and the second state 3. Only the first should survive the
        // reload.
        entry.SetUShort("State", i == 0 ? 0 : 3);
        file.SetContainer(static_cast<uint32_t>(i), entry);
    }
    // The queue file is named after the executor: "Executive" gives Executive_queue.txt.
    const std::string path = folder + "/Executive_queue.txt";
    {
        std::ofstream out(path, std::ios::trunc);
        out << file;
    }
    // Builds a new executor over the same folder, which reads the file as it starts.
    CExecute restored("Executive", 1, false, folder, true);
    EXPECT_EQ(restored.JobCount(), 1u);
    // The file is deleted once read, so a second start would not restore the same jobs again.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ExecJobTest, SettingsLowerCaseTheFileTypesOnly) {
    // Only fileTypes is lowercased: "JPG, Tif" becomes "jpg, tif". The folders are kept as given.
    CJobSettings settings(false, "/in", "/out", "", "JPG, Tif", "", "", 0, "", "", true);
    EXPECT_EQ(settings.fileTypes, "jpg, tif");
    EXPECT_EQ(settings.lockHandle, kNoLock);
    EXPECT_TRUE(settings.files.empty());
    EXPECT_FALSE(settings.runResult);
}

// Records the order in which the job base calls its steps. Initialize and Run both report failure.
class FailingJob : public CExecJob {
  public:
    using CExecJob::CExecJob;
    bool Initialize() override {
        calls += "I";
        return false;
    }
    bool Run() override {
        calls += "R";
        return false;
    }
    bool Finalize() override {
        calls += "F";
        return true;
    }
    std::string calls;
};

TEST(ExecJobTest, FinalizeRunsAfterFailuresAndNoReportWithoutFlag) {
    ScratchFolder queue("ex_job");
    Log log;
    CExecute executor("Executive", 1, false, queue.Path(), false);
    ASSERT_TRUE(executor.RegisterCallback(std::make_unique<Recorder>(&log.m, &log.events)));
    auto job = std::make_unique<FailingJob>(&executor, "f", nullptr);
    EXPECT_TRUE(job->IsStandalone());
    // Runs the job directly on this thread in slot 3, with no callback.
    job->Execute(0, 3, nullptr);
    // Run is still called after Initialize fails, and Finalize after Run fails, giving "IRF".
    EXPECT_EQ(job->calls, "IRF");
    EXPECT_EQ(job->GetSlot(), 3);
    // Before it runs, the job counts as standalone; once it has run in a slot, it no longer does.
    EXPECT_FALSE(job->IsStandalone());
    // Without the report flag, running the job sends no code 3 event to the executor's callbacks.
    EXPECT_EQ(log.Count(3), 0u);
}

// The program's road from a report to a job, as far as this layer goes.
TEST(ExecuteTest, AfterRestartRemainingFilesAreReportedAndProcessedOnce) {
    ScratchFolder hot("ex_restart_hot");
    ScratchFolder data("ex_restart_data");
    // Three files named p0.jpg, p1.jpg and p2.jpg, each holding "x".
    for (int i = 0; i < 3; ++i) hot.File("p" + std::to_string(i) + ".jpg", "x", 100 - i);
    HotfolderDefinition definition;
    std::atomic<int> processed{0};

    // Each session builds a fresh executor and watcher over the same data folder, like one start
    // of the program. Only the queue file and the hot folder's contents carry over.
    auto session = [&](bool runJobs) {
        Log log;
        CExecute executor("Executive", 2, false, data.Path(), true);
        ASSERT_TRUE(executor.RegisterCallback(std::make_unique<Recorder>(&log.m, &log.events)));
        int counter = 0;
        CSorvaneHotfolder folder(
            0, "", "", kHotfolderEventMessage, &definition, 16,
            [&](uint32_t, std::unique_ptr<HotfolderEvent> event) {
                for (const auto& p : event->paths) {
                    auto settings = std::make_unique<CJobSettings>(false, hot.Path(), "/out", "", "JPG", "",
                                                                   "", 0, "", "", true);
                    settings->files.push_back(p);
                    executor.AddJob(std::make_unique<ShortJob>(&executor, "b" + std::to_string(counter++),
                                                               std::move(settings), 20));
                }
            });
        CHotFolder watcher(false, 0);
        ASSERT_TRUE(folder.RegisterWith(&watcher, hot.Path(), false));
        // One scan reports the three files, which yields three queued jobs.
        watcher.ScanOnce();
        EXPECT_EQ(executor.JobCount(), 3u);
        if (runJobs) {
            IAsyncExecute::ExecuteAsync(&executor, 20, 0, new StopFlag(&log.stopped));
            EXPECT_TRUE(WaitFor([&]() { return log.Count(3) == 3; }));
            processed += static_cast<int>(log.Count(3));
            StopAndWait(executor, log);
        }
        executor.SaveQueue();
    };
    // The first session stops without running its jobs, so all three files remain.
    session(false);  // closed before the jobs ran: nothing done to the files
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(hot.Path()), {}), 3);
    // The second session sees the three files reported again and queues three jobs, not six.
    // Running them empties the hot folder.
    session(true);  // reported again after the restart and processed
    EXPECT_EQ(processed.load(), 3);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(hot.Path()), {}), 0);
}

}  // namespace
