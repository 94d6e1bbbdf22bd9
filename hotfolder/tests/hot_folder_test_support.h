// Shared pieces of the watcher tests: a scratch folder with files of chosen
// ages and a callback that records what it is told.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hotfolder/folder_job_record.h"
#include "hotfolder/hot_folder.h"

namespace hotfolder_test {

class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& tag) {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               (tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(dir_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string Path() const { return dir_.string(); }
    std::string At(const std::string& name) const { return (dir_ / name).string(); }
    // A file of the given content whose last write lies ageSecs in the past.
    std::string File(const std::string& name, const std::string& content = "x", int ageSecs = 3600) const {
        const std::string path = At(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        Age(path, ageSecs);
        return path;
    }
    std::string Folder(const std::string& name, int ageSecs = 3600) const {
        const std::string path = At(name);
        std::filesystem::create_directories(path);
        Age(path, ageSecs);
        return path;
    }
    static void Age(const std::string& path, int ageSecs, long nanos = 0) {
        timespec times[2]{};
        clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= ageSecs;
        times[0].tv_nsec = nanos;
        times[1] = times[0];
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }

    // Last write at a fixed moment (seconds and nanoseconds since 1970).
    static void SetTime(const std::string& path, time_t seconds, long nanos = 0) {
        timespec times[2]{};
        times[0].tv_sec = seconds;
        times[0].tv_nsec = nanos;
        times[1] = times[0];
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }

  private:
    std::filesystem::path dir_;
};

// Records every call as one line: "file <name> <last>", "folder <name>
// <trigger> <last>", "batch <count>"; locks go to a list of their own.
class RecordingCallback : public CHotFolderCallback {
  public:
    void OnFile(const std::string& path, bool last) override {
        calls.push_back("file " + Name(path) + L(last));
    }
    void OnFolder(const std::string& path, const std::string& trigger, bool last) override {
        calls.push_back("folder " + Name(path) + " " + trigger + L(last));
    }
    void OnFileBatch(const std::vector<std::string>& paths) override {
        calls.push_back("batch " + std::to_string(paths.size()));
        for (const auto& p : paths) batchPaths.push_back(p);
    }
    void OnLockedFile(const std::string& path, bool last, HotFolderLock lock) override {
        calls.push_back("lockedfile " + Name(path) + L(last));
        locks.push_back(lock);
    }
    void OnLockedFolder(const std::string& path, const std::string& trigger, bool last,
                        HotFolderLock lock) override {
        calls.push_back("lockedfolder " + Name(path) + " " + trigger + L(last));
        locks.push_back(lock);
    }
    void OnLockedFileBatch(const std::vector<std::string>& paths, std::vector<HotFolderLock> given) override {
        calls.push_back("lockedbatch " + std::to_string(paths.size()));
        for (auto l : given) locks.push_back(l);
    }
    void OnLeftAlone(const std::string& path, const std::string& reason) override {
        leftAlone.push_back(Name(path) + ": " + reason);
    }
    void OnFolderReachable(const std::string& folder, bool reachable, const std::string& reason) override {
        calls.push_back((reachable ? "reachable " : "unreachable ") + Name(folder) + " " + reason);
    }
    static std::string Name(const std::string& path) { return path.substr(path.rfind('/') + 1); }
    static std::string L(bool last) { return last ? " last" : ""; }

    std::vector<std::string> calls;
    std::vector<std::string> batchPaths;
    std::vector<HotFolderLock> locks;
    std::vector<std::string> leftAlone;
};

// Writes the record a folder job leaves in `folder` when it keeps the named
// files there, each with its status as it is now. 0, or why not (a file
// that is not there, the record that cannot be written).
inline int WriteKeptRecord(const std::string& folder, const std::vector<std::string>& names) {
    FolderJobRecord record;
    record.folderName = std::filesystem::path(folder).filename().string();
    for (const std::string& name : names) {
        struct stat st {};
        if (::lstat((folder + "/" + name).c_str(), &st) != 0) return errno;
        KeptFileRecord file;
        file.name = name;
        file.cause = "its name";
        file.size = st.st_size;
        file.inode = st.st_ino;
        file.modifiedSec = st.st_mtim.tv_sec;
        file.modifiedNsec = st.st_mtim.tv_nsec;
        record.kept.push_back(file);
    }
    return WriteFolderJobRecord(folder, record);
}

// The ledger's spelling of a name: two hex digits a byte.
inline std::string HexOf(const std::string& bytes) {
    std::string hex;
    for (const unsigned char c : bytes) {
        hex += "0123456789abcdef"[c >> 4];
        hex += "0123456789abcdef"[c & 15];
    }
    return hex;
}

}  // namespace hotfolder_test
