// Hot-folder callback: each watcher report becomes one event with the
// sender, the definition and the report's paths, locks and last flag.
#include "hotfolder/sorvane_hotfolder.h"

#include <gtest/gtest.h>

namespace {

// Each row pairs one watcher report with the event it must produce; kind is 0 for file reports and
// 1 for folder reports, and last is 1 when the report is the final one of its kind.
struct EventRow {
    const char* name;
    void (*report)(CSorvaneHotfolder&);
    int32_t kind;
    std::string path;
    std::string trigger;
    std::vector<std::string> paths;
    HotFolderLock lock;
    std::vector<HotFolderLock> locks;
    int32_t last;
};

class SorvaneHotfolderTest : public ::testing::TestWithParam<EventRow> {};

TEST_P(SorvaneHotfolderTest, BuildsTheEvent) {
    HotfolderDefinition definition;
    std::vector<std::unique_ptr<HotfolderEvent>> events;
    uint32_t message = 0;
    // The callback stores each event and the id sent with it, so the test can check that exactly
    // one event came from one report.
    CSorvaneHotfolder folder(5, "t", "m*", kHotfolderEventMessage, &definition, 16,
                             [&](uint32_t id, std::unique_ptr<HotfolderEvent> e) {
                                 message = id;
                                 events.push_back(std::move(e));
                             });
    // The count is checked right after this call, so the folder must call back before the report
    // returns.
    GetParam().report(folder);
    ASSERT_EQ(events.size(), 1u);
    const HotfolderEvent& e = *events[0];
    // The id the callback receives must be 1124, the value the test expects for
    // kHotfolderEventMessage.
    EXPECT_EQ(message, 1124u);
    EXPECT_EQ(e.source, &folder);
    EXPECT_EQ(e.definition, &definition);
    EXPECT_EQ(e.kind, GetParam().kind);
    EXPECT_EQ(e.path, GetParam().path);
    EXPECT_EQ(e.triggerName, GetParam().trigger);
    EXPECT_EQ(e.paths, GetParam().paths);
    EXPECT_EQ(e.lock, GetParam().lock);
    EXPECT_EQ(e.locks, GetParam().locks);
    EXPECT_EQ(e.last, GetParam().last);
}

// A lock from a single locked file goes into locks, while a locked folder's goes into lock; a
// batch with no paths is the closing one, with last 1.
const EventRow kEventRows[] = {
    {"File",
     [](CSorvaneHotfolder& f) { f.OnFile("/h/a.jpg", true); },
     0,
     "",
     "",
     {"/h/a.jpg"},
     kNoLock,
     {},
     1},
    {"Folder",
     [](CSorvaneHotfolder& f) { f.OnFolder("/h/job", "x.ready", false); },
     1,
     "/h/job",
     "x.ready",
     {},
     kNoLock,
     {},
     0},
    {"Batch",
     [](CSorvaneHotfolder& f) {
         f.OnFileBatch({"/h/a", "/h/b"});
     },
     0,
     "",
     "",
     {"/h/a", "/h/b"},
     kNoLock,
     {},
     0},
    {"ClosingEmptyBatch", [](CSorvaneHotfolder& f) { f.OnFileBatch({}); }, 0, "", "", {}, kNoLock, {}, 1},
    {"LockedFile",
     [](CSorvaneHotfolder& f) { f.OnLockedFile("/h/a", false, 7); },
     0,
     "",
     "",
     {"/h/a"},
     kNoLock,
     {7},
     0},
    {"LockedFolder",
     [](CSorvaneHotfolder& f) { f.OnLockedFolder("/h/j", "", true, 9); },
     1,
     "/h/j",
     "",
     {},
     9,
     {},
     1},
    {"LockedBatchInPathOrder",
     [](CSorvaneHotfolder& f) {
         f.OnLockedFileBatch({"/a", "/b", "/c"}, {4, 5, 6});
     },
     0,
     "",
     "",
     {"/a", "/b", "/c"},
     kNoLock,
     {4, 5, 6},
     0},
    {"LockedClosingBatch",
     [](CSorvaneHotfolder& f) { f.OnLockedFileBatch({}, {}); },
     0,
     "",
     "",
     {},
     kNoLock,
     {},
     1},
};
// Each row's name becomes the suffix of its test name, so names must be unique.
INSTANTIATE_TEST_SUITE_P(Rows, SorvaneHotfolderTest, ::testing::ValuesIn(kEventRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The null callback is accepted here because no report is made.
TEST(SorvaneHotfolderTest, RegisterWithNullWatcherFails) {
    HotfolderDefinition definition;
    CSorvaneHotfolder folder(5, "", "", kHotfolderEventMessage, &definition, 16, nullptr);
    EXPECT_FALSE(folder.RegisterWith(nullptr, "/tmp", true));
    // The path is kept even though registering failed.
    EXPECT_EQ(folder.Path(), "/tmp");
}

}  // namespace
