// One enhancer job in a process of its own, for the tests of two processes
// sharing a hot folder, a destination and a data folder; built with the
// tests, never installed. Arguments: the enhancer program, the data folder,
// the hot folder, the destination, the file types, then the sources of the
// batch. It waits until its standard input ends (so that a test starts two
// at once), runs the job and writes each error event to its standard output
// as one line "error: TEXT"; the exit code is the number of sources it
// enhanced.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hotfolder/execute.h"
#include "hotfolder/zirida_job.h"

namespace {

class PrintingCallback : public CExecuteCallback {
  public:
    void OnEvent(int32_t code, std::string text, CExecJob*) override {
        if (code == 5) std::printf("error: %s\n", text.c_str());
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: %s enhancer data hot destination types source...\n", argv[0]);
        return 255;
    }
    const std::filesystem::path enhancer(argv[1]);
    const std::string data = argv[2];
    CJobEnvironment environment;
    environment.ziridaFolder = enhancer.parent_path().string();
    environment.ziridaExe = enhancer.filename().string();
    environment.ziridaDataFolder = data + "/Zirida";
    environment.triggerFolder = data + "/Trigger";
    environment.importerFolder = data + "/Importer";
    environment.enhancerTimeoutMsPerImage = 300000;
    environment.enhancerAtIdlePriority = false;
    CExecute executor("helper", 1, false, data, false);
    executor.SetJobEnvironment(environment);
    executor.RegisterCallback(std::make_unique<PrintingCallback>());

    char byte = 0;
    while (::read(0, &byte, 1) > 0) {
    }
    auto settings =
        std::make_unique<CJobSettings>(false, argv[3], argv[4], "", argv[5], "", "", 2, "", "", false);
    settings->files.assign(argv + 6, argv + argc);
    CZiridaJob job(&executor, "files", std::move(settings));
    job.Execute(0, 0, nullptr);
    return job.EnhancedCount();
}
