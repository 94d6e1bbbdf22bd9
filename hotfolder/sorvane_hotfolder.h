// One started hot-folder definition: registers its folder with the watcher
// and turns every report into a HotfolderEvent handed to the program's
// event sink, which handles it before the watcher goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hotfolder/hot_folder.h"
#include "hotfolder/hotfolder_definition.h"

class CSorvaneHotfolder;

// Window message the main dialog receives the events with.
constexpr uint32_t kHotfolderEventMessage = 1124;

struct HotfolderEvent {
    CSorvaneHotfolder* source = nullptr;
    std::string path;                  // folder events: the sub-folder
    std::string triggerName;           // folder events: the trigger file found, if any
    std::vector<std::string> paths;    // file events: the file(s)
    int32_t kind = 0;                  // 0 file(s), 1 folder
    HotFolderLock lock = kNoLock;      // locked folder event
    std::vector<HotFolderLock> locks;  // locked file events: one per path, same order
    const HotfolderDefinition* definition = nullptr;
    int32_t last = 0;  // single events: the watcher's last flag; batches: 1 when empty
    // Set alone: a file the watcher leaves alone, and why (a log line).
    std::string notice;
    // Set alone: the hot folder cannot be listed (1), with why in
    // unreachableReason, or can be again (2).
    int32_t folderState = 0;
    std::string unreachableReason;
};

// Receives each event on the watcher thread and returns once it has been
// handled (the program forwards it to the dialog thread and waits).
using HotfolderEventSink = std::function<void(uint32_t messageId, std::unique_ptr<HotfolderEvent> event)>;

class CSorvaneHotfolder : public CHotFolderCallback {
  public:
    CSorvaneHotfolder(int32_t idleSecs, std::string trigger, std::string busyMarker, uint32_t messageId,
                      const HotfolderDefinition* definition, int32_t batchSize, HotfolderEventSink sink);

    // Registers path with the watcher using this object's values; false for a
    // null watcher or a refused registration.
    bool RegisterWith(CHotFolder* watcher, const std::string& path, bool batchMode);

    void OnFile(const std::string& path, bool last) override;
    void OnFolder(const std::string& path, const std::string& triggerName, bool last) override;
    void OnFileBatch(const std::vector<std::string>& paths) override;
    void OnLockedFile(const std::string& path, bool last, HotFolderLock lock) override;
    void OnLockedFolder(const std::string& path, const std::string& triggerName, bool last,
                        HotFolderLock lock) override;
    void OnLockedFileBatch(const std::vector<std::string>& paths, std::vector<HotFolderLock> locks) override;
    void OnLeftAlone(const std::string& path, const std::string& reason) override;
    void OnFolderReachable(const std::string& folder, bool reachable, const std::string& reason) override;

    const std::string& Path() const { return path_; }
    const HotfolderDefinition* Definition() const { return definition_; }

  private:
    std::unique_ptr<HotfolderEvent> NewEvent(int32_t kind, int32_t last) const;
    void Deliver(std::unique_ptr<HotfolderEvent> event) const;

    int32_t idleSecs_;
    std::string trigger_;
    std::string busyMarker_;
    std::string path_;
    int32_t batchSize_;
    uint32_t messageId_;
    const HotfolderDefinition* definition_;
    HotfolderEventSink sink_;
};
