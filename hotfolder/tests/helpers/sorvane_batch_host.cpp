// Test-only host for the crash tests of the enhancer job: it drives the
// executor and the enhancer jobs the way the program does, in a process of
// its own, so that the tests can kill it with SIGKILL and start it again.
//   sorvane_batch_host HOT DESTINATION DATA ENHANCER_FOLDER
// At start it puts back the trigger files of jobs that never ended, then
// makes one folder job per sub-folder of HOT that holds the trigger "go"
// (busy marker "*_busy") and one file job for the files at the top of HOT,
// runs them one at a time and ends when all have finished.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "hotfolder/execute.h"
#include "hotfolder/zirida_job.h"

namespace fs = std::filesystem;

namespace {

class Listener : public CExecuteCallback {
  public:
    explicit Listener(std::atomic<int>* finished) : finished_(finished) {}
    void OnEvent(int32_t code, std::string text, CExecJob* job) override {
        if (code == 5 || code == 6) std::printf("event %d: %s\n", code, text.c_str());
        if (code == 3) finished_->fetch_add(1);
        std::fflush(stdout);
    }

  private:
    std::atomic<int>* finished_;
};

class StopListener : public CExecuteCallback {
  public:
    explicit StopListener(std::atomic<bool>* stopped) : stopped_(stopped) {}
    void OnEvent(int32_t code, std::string, CExecJob*) override {
        if (code == 7) stopped_->store(true);
    }

  private:
    std::atomic<bool>* stopped_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: sorvane_batch_host HOT DESTINATION DATA ENHANCER_FOLDER\n");
        return 2;
    }
    const std::string hot = argv[1];
    const std::string destination = argv[2];
    const std::string data = argv[3];
    CJobEnvironment environment;
    environment.ziridaFolder = argv[4];
    environment.ziridaExe = "stand_in_enhancer";
    environment.ziridaDataFolder = data + "/Zirida";
    environment.triggerFolder = data + "/Trigger";
    environment.enhancerTimeoutMsPerImage = 20000;
    // Not at idle priority: the crash tests must not wait for a busy machine.
    environment.enhancerAtIdlePriority = false;
    std::printf("restored triggers: %d\n", RestoreSavedTriggers(environment.triggerFolder));

    std::atomic<int> finished{0};
    std::atomic<bool> stopped{false};
    CExecute executor("host", 1, false, data, false);
    executor.SetJobEnvironment(environment);
    executor.RegisterCallback(std::make_unique<Listener>(&finished));

    int jobs = 0;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(hot)) {
        const std::string path = entry.path().string();
        if (entry.is_directory()) {
            if (!fs::exists(entry.path() / "go")) continue;
            auto settings = std::make_unique<CJobSettings>(true, path, destination, "go", "jpg,png", "", "",
                                                           2, "*_busy", "done", false);
            executor.AddJob(std::make_unique<CZiridaJob>(&executor, path, std::move(settings)));
            ++jobs;
        } else if (entry.is_regular_file()) {
            files.push_back(path);
        }
    }
    if (!files.empty()) {
        auto settings =
            std::make_unique<CJobSettings>(false, hot, destination, "", "jpg,png", "", "", 2, "", "", false);
        settings->files = files;
        executor.AddJob(std::make_unique<CZiridaJob>(&executor, "files", std::move(settings)));
        ++jobs;
    }
    IAsyncExecute::ExecuteAsync(&executor, 50, 0, new StopListener(&stopped));
    while (finished.load() < jobs) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    executor.Stop();
    while (!stopped.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::printf("jobs finished: %d\n", jobs);
    return 0;
}
