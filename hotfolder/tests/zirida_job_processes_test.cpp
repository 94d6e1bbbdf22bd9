// The enhancer job with real processes: three photos through the project's
// enhancer, and crash tests in which the host process of the jobs or the
// enhancer is killed with SIGKILL in the middle of a batch and the host is
// started again. No source may be lost: each is still in the hot folder or
// has its output in the destination, and the second start completes the
// batch.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "hotfolder/tests/zirida_job_test_support.h"
#include "library/testing/shared_data.h"

extern char** environ;

namespace {

using namespace zirida_job_test;
namespace fs = std::filesystem;

bool WaitFor(const std::function<bool()>& condition, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

// Ended and reaped, or a zombie waiting for a parent that is gone.
bool ProcessEnded(pid_t pid) {
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return true;
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z';
}

int CountEnhanced(const std::string& folder) {
    int count = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file() && ReadText(it->path().string()).rfind("enhanced:", 0) == 0) ++count;
    }
    return count;
}

class CrashFixture : public JobFixture {
  protected:
    CrashFixture() {
        batch = scratch_.Folder("hot/batch1");
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            batchImages.push_back(scratch_.File("hot/batch1/" + std::string(name), name));
        scratch_.File("hot/batch1/readme.txt", "readme");
        scratch_.File("hot/batch1/go", "");
        for (const char* name : {"d.jpg", "e.jpg", "f.jpg"})
            files.push_back(scratch_.File("hot/" + std::string(name), name));
        pidFile = scratch_.At("enhancer.pid");
        enhancer.Set("TEST_ENHANCER_PID_FILE", pidFile);
    }

    pid_t StartHost() {
        const std::string folder = fs::path(STAND_IN_ENHANCER).parent_path().string();
        std::vector<std::string> args = {SORVANE_BATCH_HOST, hot, destination, data, folder};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(::posix_spawn(&pid, SORVANE_BATCH_HOST, nullptr, nullptr, argv.data(), environ), 0);
        return pid;
    }

    int Wait(pid_t pid, int seconds) {
        int status = -1;
        WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, seconds);
        return status;
    }

    pid_t EnhancerPid() {
        const std::string text = ReadText(pidFile);
        return text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
    }

    // Every source is in the hot folder or has its enhanced output in the
    // destination (under the busy or the final folder name).
    void ExpectNoSourceLost() {
        for (const std::string& source : batchImages) {
            const std::string name = fs::path(source).filename().string();
            const bool output =
                Exists(destination + "/batch1_busy/" + name) || Exists(destination + "/batch1/" + name);
            EXPECT_TRUE(Exists(source) || output) << source;
            if (!Exists(source)) {
                const std::string kept = Exists(destination + "/batch1/" + name)
                                             ? destination + "/batch1/" + name
                                             : destination + "/batch1_busy/" + name;
                EXPECT_EQ(ReadText(kept), "enhanced:" + name);
            }
        }
        for (const std::string& source : files) {
            const std::string name = fs::path(source).filename().string();
            if (!Exists(source)) {
                EXPECT_EQ(ReadText(destination + "/" + name), "enhanced:" + name) << source;
            }
        }
        const bool readme = Exists(batch + "/readme.txt") || Exists(destination + "/batch1/readme.txt");
        EXPECT_TRUE(readme);
    }

    void ExpectBatchComplete() {
        EXPECT_FALSE(Exists(batch));
        for (const std::string& source : batchImages) {
            const std::string name = fs::path(source).filename().string();
            EXPECT_EQ(ReadText(destination + "/batch1/" + name), "enhanced:" + name);
        }
        for (const std::string& source : files) {
            EXPECT_FALSE(Exists(source));
            const std::string name = fs::path(source).filename().string();
            EXPECT_EQ(ReadText(destination + "/" + name), "enhanced:" + name);
        }
        EXPECT_EQ(ReadText(destination + "/batch1/readme.txt"), "readme");
        EXPECT_TRUE(Exists(destination + "/batch1/go"));
        EXPECT_TRUE(Exists(destination + "/batch1/done"));
        EXPECT_FALSE(Exists(destination + "/batch1_busy"));
    }

    std::string batch;
    std::vector<std::string> batchImages;
    std::vector<std::string> files;
    std::string pidFile;
};

TEST_F(CrashFixture, HostKilledMidBatchThenRestarted) {
    enhancer.Set("TEST_ENHANCER_DELAY_MS", "400");
    const pid_t host = StartHost();
    ASSERT_GT(host, 0);
    ASSERT_TRUE(WaitFor([&] { return CountEnhanced(destination) >= 1 && EnhancerPid() > 0; }, 30));
    const pid_t child = EnhancerPid();
    ::kill(host, SIGKILL);
    Wait(host, 10);
    // The enhancer does not outlive the process that waits for it.
    EXPECT_TRUE(WaitFor([&] { return ProcessEnded(child); }, 10));
    ExpectNoSourceLost();

    ::unsetenv("TEST_ENHANCER_DELAY_MS");
    const pid_t again = StartHost();
    const int status = Wait(again, 60);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ExpectBatchComplete();
}

TEST_F(CrashFixture, EnhancerKilledMidBatchThenHostRestarted) {
    enhancer.Set("TEST_ENHANCER_DELAY_MS", "400");
    const pid_t host = StartHost();
    ASSERT_GT(host, 0);
    ASSERT_TRUE(WaitFor([&] { return CountEnhanced(destination) >= 1 && EnhancerPid() > 0; }, 30));
    ::kill(EnhancerPid(), SIGKILL);
    // The host goes on with its other job and ends.
    const int first = Wait(host, 60);
    ASSERT_TRUE(WIFEXITED(first));
    ExpectNoSourceLost();
    // The killed job's folder is still in the hot folder with its sources.
    for (const std::string& source : batchImages) EXPECT_TRUE(Exists(source));

    ::unsetenv("TEST_ENHANCER_DELAY_MS");
    const pid_t again = StartHost();
    const int status = Wait(again, 60);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ExpectBatchComplete();
}

TEST_F(JobFixture, ThreePhotosThroughTheEnhancer) {
    const std::string shared = testing_support::SharedDir();
    const fs::path photos = fs::path(shared) / "testdata" / "photos";
    if (shared.empty() || !fs::exists(photos / "path-forest.jpg"))
        GTEST_SKIP() << "shared test photos not found";
    environment.ziridaFolder = fs::path(ZIRIDA_COMMANDLINE).parent_path().string();
    environment.ziridaExe = "ZiridaCommandline";
    // The enhancer runs at idle priority: on a busy machine it may wait long
    // for the processor, which must not count as hanging.
    environment.enhancerTimeoutMsPerImage = 300000;
    executor->SetJobEnvironment(environment);
    std::vector<std::string> sources;
    for (const char* name : {"path-forest.jpg", "astronaut.png", "astronaut-redeye.png"}) {
        sources.push_back(hot + "/" + name);
        fs::copy_file(photos / name, sources.back());
    }
    auto job = FileJob(sources);
    job->Execute(0, 0, nullptr);

    std::string expectedList;
    for (const std::string& s : sources)
        expectedList += s + "|" + destination + "/" + fs::path(s).filename().string() + "\n";
    EXPECT_EQ(ReadText(job->ListPath()), expectedList);
    EXPECT_EQ(EventTexts(5), "");
    for (const std::string& s : sources) EXPECT_FALSE(Exists(s)) << s;
    int outputs = 0;
    for (const auto& e : fs::directory_iterator(destination)) outputs += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(outputs, 3);
    EXPECT_EQ(job->Statistics().processed, 3);
    EXPECT_EQ(job->Statistics().errors, 0);
    EXPECT_GT(job->Statistics().totalSeconds, 0.0);
    EXPECT_GT(job->Statistics().averageImageSize, 0.0);
    EXPECT_TRUE(job->Settings()->runResult);
}

}  // namespace
