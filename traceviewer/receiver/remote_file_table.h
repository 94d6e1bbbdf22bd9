// Files a trace producer asks the viewer to write ("File" commands
// "FileOpen", "FileWrite", "FileClose" with "FileName" and "Data"). Off
// unless enabled. When on, a name is accepted only as a plain file name of
// letters, digits, '.', '_', '-' (after "%dt" became a "_DDMM_HHMMSS" time
// stamp) with an allowed suffix, never with a folder part or "..", and is
// written only inside the policy's subfolder beside the settings file; no
// file grows beyond the size cap. Open files are keyed by the name exactly
// as the producer sent it.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/append_file.h"

class ZcomContainer;

struct CRemoteFilePolicy {
    bool enabled = false;
    std::vector<std::string> suffixes{".log", ".txt"};
    std::string subfolder = "RemoteFiles";
    uint64_t max_file_bytes = 16u * 1024u * 1024u;
};

class CRemoteFileTable {
  public:
    void SetPolicy(const CRemoteFilePolicy& policy) { policy_ = policy; }
    const CRemoteFilePolicy& GetPolicy() const { return policy_; }

    // Runs the command of one child; the texts of failures to report are
    // appended to `problems`. `settings_path` is the settings document's
    // path (empty: the current folder); `now` stamps "%dt".
    void Run(const ZcomContainer& command, const std::string& settings_path, std::time_t now,
             std::vector<std::string>& problems);
    // Closes every file and empties the table.
    void CloseAll() { files_.clear(); }
    size_t OpenCount() const { return files_.size(); }

    // The path a producer's name is written to, or empty when the name is
    // refused.
    std::string PathFor(const std::string& name, const std::string& settings_path, std::time_t now) const;

  private:
    platform::AppendFile* Open(const std::string& name, const std::string& settings_path, std::time_t now,
                               std::vector<std::string>& problems);

    CRemoteFilePolicy policy_;
    std::map<std::string, std::unique_ptr<platform::AppendFile>> files_;
};
