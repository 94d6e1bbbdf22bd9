// Hot-folder reports turned into events for the program.
#include "hotfolder/sorvane_hotfolder.h"

#include <utility>

// The values are only stored here; RegisterWith passes them on to the watcher, and NewEvent copies
// the definition pointer into each event. An empty sink is allowed, in which case Deliver drops
// every event.
CSorvaneHotfolder::CSorvaneHotfolder(int32_t idleSecs, std::string trigger, std::string busyMarker,
                                     uint32_t messageId, const HotfolderDefinition* definition,
                                     int32_t batchSize, HotfolderEventSink sink)
    : idleSecs_(idleSecs),
      trigger_(std::move(trigger)),
      busyMarker_(std::move(busyMarker)),
      batchSize_(batchSize),
      messageId_(messageId),
      definition_(definition),
      sink_(std::move(sink)) {}

bool CSorvaneHotfolder::RegisterWith(CHotFolder* watcher, const std::string& path, bool batchMode) {
    // path_ is set before the null check, so Path() reports the requested folder even when there
    // is no watcher or the registration is refused.
    path_ = path;
    if (watcher == nullptr) return false;
    return watcher->Register(this, path, idleSecs_, trigger_, batchMode, batchSize_, busyMarker_);
}

std::unique_ptr<HotfolderEvent> CSorvaneHotfolder::NewEvent(int32_t kind, int32_t last) const {
    auto event = std::make_unique<HotfolderEvent>();
    // HotfolderEvent::source is a non-const pointer, so this const method casts away const to fill
    // it.
    event->source = const_cast<CSorvaneHotfolder*>(this);
    event->definition = definition_;
    event->kind = kind;
    event->last = last;
    return event;
}

void CSorvaneHotfolder::Deliver(std::unique_ptr<HotfolderEvent> event) const {
    // With an empty sink the event is destroyed when this returns. messageId_ is passed with every
    // event, unchanged.
    if (sink_) sink_(messageId_, std::move(event));
}

void CSorvaneHotfolder::OnFile(const std::string& path, bool last) {
    // Kind 0 is a file event; the watcher's bool becomes 1 or 0 in last.
    auto event = NewEvent(0, last ? 1 : 0);
    event->paths.push_back(path);
    Deliver(std::move(event));
}

void CSorvaneHotfolder::OnFolder(const std::string& path, const std::string& triggerName, bool last) {
    auto event = NewEvent(1, last ? 1 : 0);
    event->path = path;
    event->triggerName = triggerName;
    Deliver(std::move(event));
}

void CSorvaneHotfolder::OnFileBatch(const std::vector<std::string>& paths) {
    // A batch carries no last flag from the watcher, so last is 1 exactly when the list is empty:
    // {} gives 1 and {"a.jpg"} gives 0.
    auto event = NewEvent(0, paths.empty() ? 1 : 0);
    event->paths = paths;
    Deliver(std::move(event));
}

void CSorvaneHotfolder::OnLockedFile(const std::string& path, bool last, HotFolderLock lock) {
    auto event = NewEvent(0, last ? 1 : 0);
    event->paths.push_back(path);
    // A single path gets a single lock, which keeps paths and locks the same length and in the
    // same order.
    event->locks.push_back(lock);
    Deliver(std::move(event));
}

void CSorvaneHotfolder::OnLockedFolder(const std::string& path, const std::string& triggerName, bool last,
                                       HotFolderLock lock) {
    auto event = NewEvent(1, last ? 1 : 0);
    event->path = path;
    event->triggerName = triggerName;
    event->lock = lock;
    Deliver(std::move(event));
}

void CSorvaneHotfolder::OnLockedFileBatch(const std::vector<std::string>& paths,
                                          std::vector<HotFolderLock> locks) {
    // The paths are copied and the locks moved as given; this method does not compare their
    // counts.
    auto event = NewEvent(0, paths.empty() ? 1 : 0);
    event->paths = paths;
    event->locks = std::move(locks);
    Deliver(std::move(event));
}

void CSorvaneHotfolder::OnFolderReachable(const std::string& folder, bool reachable,
                                          const std::string& reason) {
    (void)folder;
    // The folder argument is not used. This event is kind 0, last 0, with no paths; a receiver
    // tells it apart by folderState.
    auto event = NewEvent(0, 0);
    // 2 means the folder can be listed again and 1 means it cannot. The reason is copied in both
    // cases.
    event->folderState = reachable ? 2 : 1;
    event->unreachableReason = reason;
    Deliver(std::move(event));
}

void CSorvaneHotfolder::OnLeftAlone(const std::string& path, const std::string& reason) {
    auto event = NewEvent(0, 0);
    // The path and reason are put into the finished log sentence as they came, with no escaping at
    // this point.
    event->notice = "File \"" + path + "\" is left in the hot folder: " + reason;
    Deliver(std::move(event));
}
