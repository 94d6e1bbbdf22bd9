// A second watcher process for the shared-folder tests: watches the folder
// given first with lock-file claims and appends each reported path, one per
// line, to the file given second. It keeps its claims and runs until killed.
// With an idle time and a third file it watches without claims instead,
// scanning on its own thread and appending a line "scan" to that file after
// each scan (a test running it as another user waits for its scans).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "hotfolder/hot_folder.h"

namespace {

class AppendingCallback : public CHotFolderCallback {
  public:
    explicit AppendingCallback(std::string output) : output_(std::move(output)) {}
    void OnFile(const std::string& path, bool) override { Append(path); }
    void OnFolder(const std::string& path, const std::string&, bool) override { Append(path); }
    void OnFileBatch(const std::vector<std::string>& paths) override {
        for (const auto& p : paths) Append(p);
    }
    void OnLockedFile(const std::string& path, bool, HotFolderLock) override { Append(path); }
    void OnLockedFolder(const std::string& path, const std::string&, bool, HotFolderLock) override {
        Append(path);
    }
    void OnLockedFileBatch(const std::vector<std::string>& paths, std::vector<HotFolderLock>) override {
        for (const auto& p : paths) Append(p);
    }

  private:
    void Append(const std::string& path) {
        std::ofstream out(output_, std::ios::app);
        out << path << '\n';
    }
    std::string output_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5) {
        CHotFolder watcher(false, 0);
        AppendingCallback callback(argv[2]);
        if (!watcher.Register(&callback, argv[1], std::atoi(argv[3]), "", false, 16, "")) return 1;
        for (;;) {
            watcher.ScanOnce();
            std::ofstream(argv[4], std::ios::app) << "scan\n";
            ::usleep(20000);
        }
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s folder output [idleSecs scans]\n", argv[0]);
        return 2;
    }
    CHotFolder watcher(true, 1000);
    AppendingCallback callback(argv[2]);
    if (!watcher.Register(&callback, argv[1], 0, "", false, 16, "")) return 1;
    watcher.Start(30);
    for (;;) ::pause();
}
