// For tests: a folder of its own under the system's temporary folder, made
// empty for the life of the object and removed with it (after what was
// mounted in it is gone, when the object holding the mount is destroyed
// first).
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/tests/helpers/no_exchange_folder.h"
#include "platform/tests/helpers/separate_volume.h"

namespace scratch {

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in `folder`, hidden ones too, sorted.
inline std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace scratch

class ScratchFolder {
  public:
    // `name`: the folder's name, told apart from other test programs' by
    // the process id added to it.
    explicit ScratchFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

// A NoExchangeFolder in a scratch folder of its own whose volume's image
// (or the folder the pass-through passes to) lies in memory, a tmpfs of 64
// MiB, so that flushes cost no disk writes on a busy machine.
class MemoryNoExchangeFolder {
  public:
    MemoryNoExchangeFolder(const std::string& name, bool exfat, bool createWriteOnly = false)
        : scratch_(name), memory_(scratch_.Path() + "/memory", "64m") {
        if (!memory_.Ready()) {
            reason_ = memory_.Reason();
            return;
        }
        volume_ = std::make_unique<NoExchangeFolder>(memory_.Path(), exfat, createWriteOnly);
        reason_ = volume_->Reason();
    }

    bool Ready() const { return volume_ != nullptr && volume_->Ready(); }
    const std::string& Reason() const { return reason_; }
    const std::string& Path() const { return volume_->Path(); }

  private:
    // Destroyed in reverse: the volume, its memory, then the folder.
    ScratchFolder scratch_;
    SeparateVolume memory_;
    std::unique_ptr<NoExchangeFolder> volume_;
    std::string reason_;
};
