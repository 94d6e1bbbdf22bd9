// Shared pieces of the enhancer-job tests: a scratch tree with hot folder,
// destination and data folder, an executor whose events are recorded, and
// the stand-in enhancer's environment variables set for one test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hotfolder/execute.h"
#include "hotfolder/tests/hot_folder_test_support.h"
#include "hotfolder/zirida_job.h"

namespace zirida_job_test {

struct RecordedEvent {
    int32_t code;
    std::string text;
};

class EventRecorder : public CExecuteCallback {
  public:
    explicit EventRecorder(std::shared_ptr<std::vector<RecordedEvent>> events, std::shared_ptr<std::mutex> m)
        : events_(std::move(events)), m_(std::move(m)) {}
    void OnEvent(int32_t code, std::string text, CExecJob*) override {
        std::lock_guard<std::mutex> g(*m_);
        events_->push_back({code, text});
    }

  private:
    std::shared_ptr<std::vector<RecordedEvent>> events_;
    std::shared_ptr<std::mutex> m_;
};

// Sets the stand-in enhancer's variables and clears them again.
class EnhancerEnvironment {
  public:
    EnhancerEnvironment() = default;
    ~EnhancerEnvironment() {
        for (const auto& [name, value] : set_) ::unsetenv(name.c_str());
    }
    void Set(const std::string& name, const std::string& value) {
        ::setenv(name.c_str(), value.c_str(), 1);
        set_[name] = value;
    }

  private:
    std::map<std::string, std::string> set_;
};

// The whole file; empty when it cannot be read (a /proc file of a process
// that ended while it was read fails with ESRCH, which the stream throws).
inline std::string ReadText(const std::string& path) {
    try {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return std::string();
    }
}

inline bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

class JobFixture : public ::testing::Test {
  protected:
    JobFixture() : scratch_("zirida_job") {
        hot = scratch_.Folder("hot");
        destination = scratch_.Folder("out");
        data = scratch_.At("data");
        environment.ziridaFolder = std::filesystem::path(STAND_IN_ENHANCER).parent_path().string();
        environment.ziridaExe = std::filesystem::path(STAND_IN_ENHANCER).filename().string();
        environment.ziridaDataFolder = data + "/Zirida";
        environment.triggerFolder = data + "/Trigger";
        environment.importerFolder = scratch_.Folder("importer");
        environment.enhancerTimeoutMsPerImage = 20000;
        environment.enhancerAtIdlePriority = false;
        executor = std::make_unique<CExecute>("test", 1, false, data, false);
        executor->SetJobEnvironment(environment);
        executor->RegisterCallback(std::make_unique<EventRecorder>(events_, eventLock_));
    }

    // A file job over the given files of the hot folder.
    std::unique_ptr<CZiridaJob> FileJob(const std::vector<std::string>& files,
                                        const std::string& types = "jpg,png", int32_t unsupported = 2,
                                        const std::string& parameterFile = "", bool overwrite = false) {
        auto settings = std::make_unique<CJobSettings>(false, hot, destination, "", types, "", parameterFile,
                                                       unsupported, "", "", overwrite);
        settings->files = files;
        return std::make_unique<CZiridaJob>(executor.get(), "files", std::move(settings));
    }

    std::vector<RecordedEvent> Events(int32_t code) const {
        std::lock_guard<std::mutex> g(*eventLock_);
        std::vector<RecordedEvent> found;
        for (const auto& e : *events_) {
            if (e.code == code) found.push_back(e);
        }
        return found;
    }
    // The texts of the events with the code, joined by new lines.
    std::string EventTexts(int32_t code) const {
        std::string joined;
        for (const auto& e : Events(code)) joined += e.text + "\n";
        return joined;
    }

    hotfolder_test::ScratchFolder scratch_;
    std::string hot;
    std::string destination;
    std::string data;
    CJobEnvironment environment;
    std::shared_ptr<std::vector<RecordedEvent>> events_ = std::make_shared<std::vector<RecordedEvent>>();
    std::shared_ptr<std::mutex> eventLock_ = std::make_shared<std::mutex>();
    std::unique_ptr<CExecute> executor;
    EnhancerEnvironment enhancer;
};

}  // namespace zirida_job_test
