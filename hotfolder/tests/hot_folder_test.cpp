// Watcher: settle rule (age, open writers, empty files), reported-once
// bookkeeping, patterns, report order, batches, busy markers, trigger files,
// lock-file claims, registration refusals and the polling thread.
#include "hotfolder/hot_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "hotfolder/earlier_form_records.h"
#include "hotfolder/folder_job_record.h"
#include "hotfolder/tests/hot_folder_test_support.h"

namespace {

using hotfolder_test::RecordingCallback;
using hotfolder_test::ScratchFolder;
using hotfolder_test::WriteKeptRecord;
using Calls = std::vector<std::string>;

TEST(HotFolderTest, FileIsReportedOnceAfterItSettles) {
    ScratchFolder dir("hf_settle");
    CHotFolder watcher(false, 0);
    RecordingCallback cb;
    ASSERT_TRUE(watcher.Register(&cb, dir.Path(), 60, "", false, 16, ""));
    const std::string file = dir.File("a.jpg", "x", 59);
    watcher.ScanOnce();
    EXPECT_TRUE(cb.calls.empty());
    ScratchFolder::Age(file, 61);
    watcher.ScanOnce();
    watcher.ScanOnce();
    EXPECT_EQ(cb.calls, Calls({"file a.jpg last"}));
    // Gone for one scan, then back: reported anew.
    std::filesystem::remove(file);
    watcher.ScanOnce();
    dir.File("a.jpg", "x", 61);
    watcher.ScanOnce();
    EXPECT_EQ(cb.calls, Calls({"file a.jpg last", "file a.jpg last"}));
}

TEST(HotFolderTest, EmptyOrOpenFileWaitsUntilClosedWithContent) {
    ScratchFolder dir("hf_open");
    CHotFolder watcher(false, 0);
    RecordingCallback cb;
    ASSERT_TRUE(watcher.Register(&cb, dir.Path(), 0, "", false, 16, ""));
    const std::string path = dir.File("slow.jpg", "", 10);
    watcher.ScanOnce();
    EXPECT_TRUE(cb.calls.empty());
    // A slow writer keeps the file open: one byte at a time, each write
    // followed by a scan that must not take the file.
    {
        std::ofstream writer(path, std::ios::binary | std::ios::app);
        for (int i = 0; i < 4; ++i) {
            writer << 'b' << std::flush;
            ScratchFolder::Age(path, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            watcher.ScanOnce();
            EXPECT_TRUE(cb.calls.empty()) << "byte " << i;
        }
    }
    watcher.ScanOnce();
    EXPECT_EQ(cb.calls, Calls({"file slow.jpg last"}));
}

// Files that no scan takes as they stand are told once each, with the
// reason; a change that makes one usable reports it like any other.
TEST(HotFolderTest, FilesLeftAloneAreToldOnceEach) {
    ScratchFolder dir("hf_left");
    CHotFolder watcher(false, 0);
    RecordingCallback cb;
    ASSERT_TRUE(watcher.Register(&cb, dir.Path(), 0, "", false, 16, ""));
    const std::string empty = dir.File("empty.jpg", "", 10);
    const std::string pipe = dir.At("pipe.jpg");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ScratchFolder::Age(pipe, 10);
    std::vector<std::string> expected = {"empty.jpg: it is empty", "pipe.jpg: it is not a regular file"};
    if (::geteuid() != 0) {
        const std::string locked = dir.File("locked.jpg", "x", 10);
        ::chmod(locked.c_str(), 0);
        expected.push_back("locked.jpg: it cannot be read (Permission denied)");
    }
    dir.File("good.jpg", "x", 10);
    for (int scan = 0; scan < 3; ++scan) watcher.ScanOnce();
    std::sort(cb.leftAlone.begin(), cb.leftAlone.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(cb.leftAlone, expected);
    EXPECT_EQ(cb.calls, Calls({"file good.jpg last"}));

    std::ofstream(empty, std::ios::binary | std::ios::app) << "now a photo";
    ScratchFolder::Age(empty, 10);
    cb.leftAlone.clear();
    watcher.ScanOnce();
    EXPECT_EQ(cb.calls, Calls({"file good.jpg last", "file empty.jpg last"}));
    EXPECT_TRUE(cb.leftAlone.empty());
}

struct ChangeRow {
    const char* name;
    // Done to the reported file before the next scan.
    void (*change)(const ScratchFolder& dir, const std::string& path, CHotFolder& watcher);
    bool reportedAgain;
};

class HotFolderChangeTest : public ::testing::TestWithParam<ChangeRow> {};

// A reported file is reported again when it is no longer the file that was
// reported, or when its job handed it back; otherwise never.
TEST_P(HotFolderChangeTest, ReportsAgainOnlyWhatChanged) {
    ScratchFolder dir("hf_change");
    CHotFolder watcher(false, 0);
    RecordingCallback cb;
    ASSERT_TRUE(watcher.Register(&cb, dir.Path(), 60, "", false, 16, ""));
    const std::string file = dir.File("a.jpg", "first", 3600);
    watcher.ScanOnce();
    ASSERT_EQ(cb.calls, Calls({"file a.jpg last"}));
    GetParam().change(dir, file, watcher);
    watcher.ScanOnce();
    watcher.ScanOnce();
    EXPECT_EQ(cb.calls.size(), GetParam().reportedAgain ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, HotFolderChangeTest,
    ::testing::Values(ChangeRow{"Unchanged", [](const ScratchFolder&, const std::string&, CHotFolder&) {},
                                false},
                      ChangeRow{"ReplacedByAnotherFile",
                                [](const ScratchFolder& dir, const std::string& path, CHotFolder&) {
                                    const std::string other = dir.File("other.tmp", "first", 3600);
                                    std::filesystem::rename(other, path);
                                },
                                true},
                      ChangeRow{"Rewritten",
                                [](const ScratchFolder&, const std::string& path, CHotFolder&) {
                                    std::ofstream(path, std::ios::binary | std::ios::app) << "more";
                                    ScratchFolder::Age(path, 3600);
                                },
                                true},
                      ChangeRow{"Forgotten",
                                [](const ScratchFolder&, const std::string& path, CHotFolder& watcher) {
                                    watcher.Forget(path);
                                },
                                true},
                      ChangeRow{"OtherNameForgotten",
                                [](const ScratchFolder& dir, const std::string&, CHotFolder& watcher) {
                                    watcher.Forget(dir.At("b.jpg"));
                                },
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

// Links are never followed: a link to a file or a folder outside is
// reported as the link itself, a file, whatever it points to.
TEST(HotFolderTest, LinksAreReportedAsTheLinksThemselves) {
    ScratchFolder dir("hf_links");
    ScratchFolder outside("hf_links_outside");
    const std::string target = outside.File("secret.jpg", "secret", 3600);
    const std::string folder = outside.Folder("photos", 3600);
    outside.File("photos/x.jpg", "x", 3600);
    CHotFolder watcher(false, 0);
    RecordingCallback cb;
    ASSERT_TRUE(watcher.Register(&cb, dir.Path(), 1, "", false, 16, "*.busy"));
    const std::string fileLink = dir.At("link.jpg");
    const std::string folderLink = dir.At("album");
    ASSERT_EQ(::symlink(target.c_str(), fileLink.c_str()), 0);
    ASSERT_EQ(::symlink(folder.c_str(), folderLink.c_str()), 0);
    // A link's own time decides whether it has settled; one time for both
    // puts them in name order.
    timespec times[2]{};
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    for (const std::string& link : {fileLink, folderLink})
        ASSERT_EQ(::utimensat(AT_FDCWD, link.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    watcher.ScanOnce();
    EXPECT_EQ(cb.calls, Calls({"file album", "file link.jpg last"}));
}

TEST(HotFolderTest, PatternFiltersFilesByExtensionInAnyCase) {
    ScratchFolder dir("hf_pattern");
    CHotFolder watcher(false, 0);
    RecordingCallback cb;
    ASSERT_TRUE(watcher.Register(&cb, dir.Path() + "/*.jpg", 0, "*.ready", false, 16, ""));
    dir.File("a.JPG", "x", 300);
    dir.File("b.png", "x", 200);
    dir.File("job/x.ready", "", 100);
    dir.Folder("job", 100);
    watcher.ScanOnce();
    EXPECT_EQ(cb.calls, Calls({"file a.JPG", "folder job x.ready last"}));
}

TEST(HotFolderTest, EqualTimesAreOrderedByNameWithoutExtension) {
    ScratchFolder dir("hf_order");
    CHotFolder watcher(false, 0);
    RecordingCallback cb;
    ASSERT_TRUE(watcher.Register(&cb, dir.Path(), 0, "", false, 16, ""));
    for (const char* name : {"ab.jpg", "a.tif", "old.png"}) dir.File(name);
    for (const char* name : {"ab.jpg", "a.tif"}) ScratchFolder::SetTime(dir.At(name), 1000000000, 5);
    ScratchFolder::SetTime(dir.At("old.png"), 999999999, 5);
    watcher.ScanOnce();
    EXPECT_EQ(cb.calls, Calls({"file old.png", "file a.tif", "file ab.jpg last"}));
}

struct BatchRow {
    const char* name;
    int files;
    Calls expected;
};

class HotFolderBatchTest : public ::testing::TestWithParam<BatchRow> {};

TEST_P(HotFolderBatchTest, BatchesFireAboveTheBatchSize) {
    ScratchFolder dir("hf_batch");
    CHotFolder watcher(false, 0);
    RecordingCallback cb;
    ASSERT_TRUE(watcher.Register(&cb, dir.Path(), 0, "", true, 16, ""));
    for (int i = 0; i < GetParam().files; ++i)
        dir.File("f" + std::to_string(1000 + i) + ".jpg", "x", 1000 - i);
    watcher.ScanOnce();
    EXPECT_EQ(cb.calls, GetParam().expected);
    ASSERT_EQ(cb.batchPaths.size(), static_cast<size_t>(GetParam().files));
    EXPECT_EQ(RecordingCallback::Name(cb.batchPaths.front()), "f1000.jpg");
}

const BatchRow kBatchRows[] = {
    {"Forty", 40, {"batch 17", "batch 17", "batch 6", "batch 0"}},
    {"ThirtyFour", 34, {"batch 17", "batch 17"}},
    {"Three", 3, {"batch 3", "batch 0"}},
};
INSTANTIATE_TEST_SUITE_P(Rows, HotFolderBatchTest, ::testing::ValuesIn(kBatchRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct MarkerRow {
    const char* name;
    const char* marker;
    const char* folder;
    bool busy;
};

class BusyMarkerTest : public ::testing::TestWithParam<MarkerRow> {};

TEST_P(BusyMarkerTest, MatchesAsSpecified) {
    EXPECT_EQ(IsBusyName(GetParam().marker, GetParam().folder), GetParam().busy);
}

const MarkerRow kMarkerRows[] = {
    {"SuffixMatches", "*.tmp", "job1.tmp", true},
    {"SuffixOther", "*.tmp", "job1", false},
    {"SuffixEqualsName", "*.tmp", ".tmp", true},
    {"StarAlone", "*", "anything", true},
    {"PrefixLonger", "in_*", "in_1", true},
    {"PrefixItself", "in_*", "in_", false},
    {"StarInMiddle", "a*b", "axb", false},
    {"NoStar", "abc", "abc", false},
    {"Empty", "", "abc", false},
};
INSTANTIATE_TEST_SUITE_P(Rows, BusyMarkerTest, ::testing::ValuesIn(kMarkerRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HotFolderTest, BusyFolderIsReportedOnceRenamed) {
    ScratchFolder dir("hf_busy");
    CHotFolder watcher(false, 0);
    RecordingCallback cb;
    ASSERT_TRUE(watcher.Register(&cb, dir.Path(), 0, "", false, 16, "*.tmp"));
    dir.Folder("job1.tmp");
    watcher.ScanOnce();
    EXPECT_TRUE(cb.calls.empty());
    std::filesystem::rename(dir.At("job1.tmp"), dir.At("job1"));
    ScratchFolder::Age(dir.At("job1"), 100);
    watcher.ScanOnce();
    EXPECT_EQ(cb.calls, Calls({"folder job1  last"}));
}

// A sub-folder is told from another by its identity, never by its name: a
// folder that came under the name of a reported one that went, before a
// scan saw the name free, is a new folder and is offered; the reported
// folder itself is not offered again, whatever changes inside it.
struct FolderUnderAReportedNameRow {
    const char* name;
    const char* trigger;
    const char* marker;
    // Before the next scan the reported folder went and a new one of its
    // name came; otherwise a file was added to it.
    bool replaced;
    const char* reported;  // the next scan's report; null: none
};

class FolderUnderAReportedName : public ::testing::TestWithParam<FolderUnderAReportedNameRow> {};

TEST_P(FolderUnderAReportedName, IsOfferedWhenItIsAnotherFolder) {
    const FolderUnderAReportedNameRow& row = GetParam();
    ScratchFolder dir("hf_same_name");
    CHotFolder watcher(false, 0);
    RecordingCallback cb;
    ASSERT_TRUE(watcher.Register(&cb, dir.Path(), 30, row.trigger, false, 16, row.marker));
    const bool trigger = *row.trigger != '\0';
    dir.File("job/a.jpg", "photo", 100);
    if (trigger) dir.File("job/a.go", "", 100);
    ScratchFolder::Age(dir.At("job"), 100);
    watcher.ScanOnce();
    ASSERT_EQ(cb.calls.size(), 1u);
    if (row.replaced) {
        std::filesystem::remove_all(dir.At("job"));
        if (trigger) dir.File("job/b.go", "", 90);
    }
    dir.File("job/b.jpg", "another photo", 90);
    ScratchFolder::Age(dir.At("job"), 90);
    watcher.ScanOnce();
    watcher.ScanOnce();
    Calls expected;
    if (row.reported != nullptr) expected.push_back(row.reported);
    EXPECT_EQ(Calls(cb.calls.begin() + 1, cb.calls.end()), expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, FolderUnderAReportedName,
                         ::testing::Values(FolderUnderAReportedNameRow{"NewFolderWithATrigger", "*.go", "",
                                                                       true, "folder job b.go last"},
                                           FolderUnderAReportedNameRow{"NewFolderBusyMarker", "", "*.tmp",
                                                                       true, "folder job  last"},
                                           FolderUnderAReportedNameRow{"SameFolderFileAddedBusyMarker", "",
                                                                       "*.tmp", false, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HotFolderTest, FolderWithoutTriggerOrMarkerIsNeverReported) {
    ScratchFolder dir("hf_plain");
    CHotFolder watcher(false, 0);
    RecordingCallback cb;
    ASSERT_TRUE(watcher.Register(&cb, dir.Path(), 0, "", false, 16, ""));
    dir.File("sub/a.jpg");
    dir.Folder("sub");
    watcher.ScanOnce();
    EXPECT_TRUE(cb.calls.empty());
}

// A folder job's record, beside photos or alone in a folder, is never
// reported: not as a file, and not as a trigger however the trigger's
// pattern reads.
TEST(HotFolderTest, FolderJobRecordIsNeverAPhotoNorATrigger) {
    ScratchFolder dir("hf_record");
    CHotFolder watcher(false, 0);
    RecordingCallback cb;
    ASSERT_TRUE(watcher.Register(&cb, dir.Path(), 0, ".z*", false, 16, ""));
    dir.File(kFolderJobRecordName, "zirida folder job 1\n", 100);
    dir.File("a.jpg", "x", 90);
    dir.File(std::string("sub/") + kFolderJobRecordName, "zirida folder job 1\n", 100);
    dir.Folder("sub", 100);
    watcher.ScanOnce();
    EXPECT_EQ(cb.calls, Calls({"file a.jpg last"}));
}

// A folder delivered into a hot folder (another definition's destination)
// brings the delivery record of the job that delivered it: never a photo,
// and not its trigger whatever the trigger's pattern.
TEST(HotFolderTest, DeliveryRecordIsNeverAPhotoNorATrigger) {
    ScratchFolder dir("hf_delivery_record");
    CHotFolder watcher(false, 0);
    RecordingCallback cb;
    ASSERT_TRUE(watcher.Register(&cb, dir.Path(), 0, ".z*", false, 16, ""));
    dir.File(kDeliveryRecordName, "zirida folder delivery 1\n", 100);
    dir.File("a.jpg", "x", 90);
    dir.File(std::string("sub/") + kDeliveryRecordName, "zirida folder delivery 1\n", 100);
    dir.Folder("sub", 100);
    watcher.ScanOnce();
    EXPECT_EQ(cb.calls, Calls({"file a.jpg last"}));
}

// Who sees the folder after its job.
enum class After {
    // The watcher that reported it, told of its job's end (WatchKept).
    kToldWatcher,
    // That watcher, not told.
    kUntoldWatcher,
    // A watcher that never reported it: the program restarted, or another
    // one (another host) over the same folder.
    kNewWatcher,
};

// A reported folder that stays after its job with a file the job keeps is
// offered again once, when a new trigger came or the kept file is gone or
// another file that has settled; never before. So is it by any watcher
// that sees it first after its job, from the record in the folder.
struct KeptFolderRow {
    const char* name;
    After after;
    // Done in the folder after its job.
    void (*change)(const ScratchFolder& dir);
    const char* reported;  // the report that follows; null: none
};

class KeptFolderTest : public ::testing::TestWithParam<KeptFolderRow> {};

TEST_P(KeptFolderTest, IsOfferedAgainWhenItsKeptFileChangesOrANewTriggerComes) {
    const KeptFolderRow& row = GetParam();
    ScratchFolder dir("hf_kept");
    CHotFolder watcher(false, 0);
    RecordingCallback cb;
    ASSERT_TRUE(watcher.Register(&cb, dir.Path(), 30, "*.go", false, 16, ""));
    dir.File("job/x|y.jpg", "photo", 100);
    const std::string trigger = dir.File("job/a.go", "", 100);
    ScratchFolder::Age(dir.At("job"), 100);
    watcher.ScanOnce();
    ASSERT_EQ(cb.calls, Calls({"folder job a.go last"}));
    // Its job delivers the trigger and keeps the photo, with a record.
    std::filesystem::remove(trigger);
    ASSERT_EQ(WriteKeptRecord(dir.At("job"), {"x|y.jpg"}), 0);
    ScratchFolder::Age(dir.At("job"), 90);
    if (row.after == After::kToldWatcher) watcher.WatchKept(dir.At("job"));
    CHotFolder other(false, 0);
    RecordingCallback otherCb;
    ASSERT_TRUE(other.Register(&otherCb, dir.Path(), 30, "*.go", false, 16, ""));
    CHotFolder& sees = row.after == After::kNewWatcher ? other : watcher;
    sees.ScanOnce();
    row.change(dir);
    ScratchFolder::Age(dir.At("job"), 80);
    sees.ScanOnce();
    sees.ScanOnce();
    Calls expected;
    if (row.reported != nullptr) expected.push_back(row.reported);
    EXPECT_EQ(row.after == After::kNewWatcher ? otherCb.calls : Calls(cb.calls.begin() + 1, cb.calls.end()),
              expected);
}

void NewTrigger(const ScratchFolder& dir) { dir.File("job/b.go", "", 50); }
void KeptFileRenamed(const ScratchFolder& dir) {
    std::filesystem::rename(dir.At("job/x|y.jpg"), dir.At("job/xy.jpg"));
}
void KeptFileReplaced(const ScratchFolder& dir) {
    const std::string other = dir.File("job/.other", "another photo", 50);
    std::filesystem::rename(other, dir.At("job/x|y.jpg"));
}
// What is there now must have settled first.
void KeptFileJustReplaced(const ScratchFolder& dir) {
    const std::string other = dir.File("job/.other", "another photo", 0);
    std::filesystem::rename(other, dir.At("job/x|y.jpg"));
}
void Unchanged(const ScratchFolder&) {}
// Another program's job of the folder took the change and keeps the file
// as it is now: its record says so.
void KeptFileReplacedAndKeptAgain(const ScratchFolder& dir) {
    KeptFileReplaced(dir);
    ASSERT_EQ(WriteKeptRecord(dir.At("job"), {"x|y.jpg"}), 0);
}

// The record in the folder is a copy of another folder's that keeps a file
// of the same name as it was there: it tells nothing of this folder.
void RecordCopiedFromAnotherFolder(const ScratchFolder& dir) {
    dir.File("elsewhere/x|y.jpg", "another photo", 50);
    ASSERT_EQ(WriteKeptRecord(dir.At("elsewhere"), {"x|y.jpg"}), 0);
    std::filesystem::copy_file(dir.At("elsewhere/") + kFolderJobRecordName,
                               dir.At("job/") + kFolderJobRecordName,
                               std::filesystem::copy_options::overwrite_existing);
}

// The record of the folder in the earlier form (as an earlier version wrote
// it), keeping the file as it is now; the file renamed since. Taken in with
// `bound`: after the start bound the hot folder, so that the record came
// with its folder since and is not its own, as its job takes it.
void EarlierFormRecordThenKeptFileRenamed(const ScratchFolder& dir, bool bound) {
    if (bound) {
        EarlierFormBinding binding;
        binding.hotFolder = dir.Path();
        binding.destination = dir.At("out");
        BindEarlierFormRecords(binding);
        ASSERT_TRUE(EarlierFormRecordsBoundAtStart(dir.Path()));
    }
    ASSERT_EQ(WriteKeptRecord(dir.At("job"), {"x|y.jpg"}), 0);
    std::ifstream in(dir.At("job/") + kFolderJobRecordName, std::ios::binary);
    std::string earlier = "zirida folder job 1\n";
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line))
        if (line.rfind("job ", 0) != 0 && line.rfind("bound ", 0) != 0 && line.rfind("sum ", 0) != 0)
            earlier += line + "\n";
    in.close();
    std::ofstream(dir.At("job/") + kFolderJobRecordName, std::ios::binary | std::ios::trunc) << earlier;
    FolderJobRecord record;
    std::string why;
    ASSERT_EQ(ReadFolderJobRecord(dir.At("job"), record, why), 0) << why;
    ASSERT_EQ(record.form, 1);
    ASSERT_EQ(record.kept.size(), 1u);
    KeptFileRenamed(dir);
}
void EarlierFormRecordCameAfterTheStart(const ScratchFolder& dir) {
    EarlierFormRecordThenKeptFileRenamed(dir, true);
}
void EarlierFormRecordNotBoundAtStart(const ScratchFolder& dir) {
    EarlierFormRecordThenKeptFileRenamed(dir, false);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KeptFolderTest,
    ::testing::Values(
        KeptFolderRow{"NewTrigger", After::kToldWatcher, NewTrigger, "folder job b.go last"},
        KeptFolderRow{"KeptFileRenamed", After::kToldWatcher, KeptFileRenamed, "folder job  last"},
        KeptFolderRow{"KeptFileReplaced", After::kToldWatcher, KeptFileReplaced, "folder job  last"},
        KeptFolderRow{"KeptFileJustReplaced", After::kToldWatcher, KeptFileJustReplaced, nullptr},
        KeptFolderRow{"Unchanged", After::kToldWatcher, Unchanged, nullptr},
        KeptFolderRow{"KeptFileReplacedAndKeptAgain", After::kToldWatcher, KeptFileReplacedAndKeptAgain,
                      nullptr},
        KeptFolderRow{"NewTriggerBeforeItsJobsEndWasTold", After::kUntoldWatcher, NewTrigger, nullptr},
        KeptFolderRow{"NewWatcherKeptFileRenamed", After::kNewWatcher, KeptFileRenamed, "folder job  last"},
        KeptFolderRow{"NewWatcherKeptFileReplaced", After::kNewWatcher, KeptFileReplaced, "folder job  last"},
        KeptFolderRow{"NewWatcherKeptFileJustReplaced", After::kNewWatcher, KeptFileJustReplaced, nullptr},
        KeptFolderRow{"NewWatcherUnchanged", After::kNewWatcher, Unchanged, nullptr},
        KeptFolderRow{"NewWatcherNewTrigger", After::kNewWatcher, NewTrigger, "folder job b.go last"},
        KeptFolderRow{"NewWatcherKeptFileReplacedAndKeptAgain", After::kNewWatcher,
                      KeptFileReplacedAndKeptAgain, nullptr},
        KeptFolderRow{"RecordCopiedFromAnotherFolder", After::kToldWatcher, RecordCopiedFromAnotherFolder,
                      nullptr},
        KeptFolderRow{"NewWatcherRecordCopiedFromAnotherFolder", After::kNewWatcher,
                      RecordCopiedFromAnotherFolder, nullptr},
        KeptFolderRow{"EarlierFormRecordCameAfterTheStart", After::kToldWatcher,
                      EarlierFormRecordCameAfterTheStart, nullptr},
        KeptFolderRow{"NewWatcherEarlierFormRecordCameAfterTheStart", After::kNewWatcher,
                      EarlierFormRecordCameAfterTheStart, nullptr},
        KeptFolderRow{"EarlierFormRecordWhereTheStartBoundNothing", After::kToldWatcher,
                      EarlierFormRecordNotBoundAtStart, "folder job  last"}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder whose record lists kept files, found by watchers that never
// reported it: with a busy marker it is reported as every folder is (its
// record cannot tell a kept folder from one whose job failed); with a
// trigger it waits for a change. With several instances a change is
// offered by the one claimant that takes its lock.
TEST(HotFolderTest, KeptFolderFoundFirstWithABusyMarkerOrClaimedByOneOfTwo) {
    ScratchFolder dir("hf_kept_found");
    dir.File("job/x|y.jpg", "photo", 100);
    ASSERT_EQ(WriteKeptRecord(dir.At("job"), {"x|y.jpg"}), 0);
    ScratchFolder::Age(dir.At("job"), 100);
    {
        CHotFolder marked(false, 0);
        RecordingCallback cb;
        ASSERT_TRUE(marked.Register(&cb, dir.Path(), 30, "", false, 16, "*.tmp"));
        marked.ScanOnce();
        EXPECT_EQ(cb.calls, Calls({"folder job  last"}));
    }
    CHotFolder first(true, 4), second(true, 4);
    RecordingCallback firstCb, secondCb;
    ASSERT_TRUE(first.Register(&firstCb, dir.Path(), 30, "*.go", false, 16, ""));
    ASSERT_TRUE(second.Register(&secondCb, dir.Path(), 30, "*.go", false, 16, ""));
    first.ScanOnce();
    second.ScanOnce();
    EXPECT_TRUE(firstCb.calls.empty());
    EXPECT_TRUE(secondCb.calls.empty());
    KeptFileRenamed(dir);
    ScratchFolder::Age(dir.At("job"), 80);
    first.ScanOnce();
    second.ScanOnce();
    EXPECT_EQ(firstCb.calls, Calls({"lockedfolder job  last"}));
    EXPECT_TRUE(secondCb.calls.empty());
    // The first one's job keeps the renamed file too; once its claim ends
    // the other finds nothing changed.
    ASSERT_EQ(WriteKeptRecord(dir.At("job"), {"xy.jpg"}), 0);
    ScratchFolder::Age(dir.At("job"), 70);
    ASSERT_EQ(firstCb.locks.size(), 1u);
    first.Unlock(firstCb.locks[0]);
    second.ScanOnce();
    first.ScanOnce();
    EXPECT_TRUE(secondCb.calls.empty());
    EXPECT_EQ(firstCb.calls.size(), 1u);
}

TEST(HotFolderTest, ClaimsStopAtMaxLocksAndResumeAfterUnlock) {
    ScratchFolder dir("hf_locks");
    CHotFolder watcher(true, 2);
    RecordingCallback cb;
    ASSERT_TRUE(watcher.Register(&cb, dir.Path(), 0, "", false, 16, ""));
    for (int i = 0; i < 5; ++i) dir.File("f" + std::to_string(i) + ".jpg", "x", 100 - i);
    watcher.ScanOnce();
    ASSERT_EQ(cb.calls.size(), 2u);
    ASSERT_EQ(cb.locks.size(), 2u);
    EXPECT_EQ(watcher.FreeLocks(), 0);
    int lockFiles = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        lockFiles += e.path().extension() == ".lock" ? 1 : 0;
    }
    EXPECT_EQ(lockFiles, 2);
    watcher.ScanOnce();
    EXPECT_EQ(cb.calls.size(), 2u);
    for (HotFolderLock lock : cb.locks) watcher.Unlock(lock);
    cb.locks.clear();
    watcher.ScanOnce();
    EXPECT_EQ(cb.calls.size(), 4u);
    for (HotFolderLock lock : cb.locks) watcher.Unlock(lock);
    cb.locks.clear();
    watcher.ScanOnce();
    EXPECT_EQ(cb.calls.size(), 5u);
    watcher.Unlock(12345);  // not held: ignored
    EXPECT_EQ(watcher.FreeLocks(), 1);
}

// Only the lock files claimants write (the item's name with ".lock"
// appended) are passed over; a photo whose name merely holds ".lock" is
// claimed and reported like any other.
TEST(HotFolderTest, OnlyLockFilesArePassedOverWithSeveralInstances) {
    ScratchFolder dir("hf_lockname");
    CHotFolder watcher(true, 10);
    RecordingCallback cb;
    ASSERT_TRUE(watcher.Register(&cb, dir.Path(), 0, "", false, 16, ""));
    dir.File("front.door.locked.jpg", "x", 100);
    dir.File("a.lock.jpg", "x", 90);
    dir.File("gone.jpg.lock", "host", 80);
    watcher.ScanOnce();
    EXPECT_EQ(cb.calls, Calls({"lockedfile front.door.locked.jpg", "lockedfile a.lock.jpg last"}));
    for (HotFolderLock lock : cb.locks) watcher.Unlock(lock);
}

// A watched folder that cannot be listed is told once, however many scans
// find it missing, and once more when it is there; its files are then
// reported. A folder missing when it is registered is watched like one
// that is renamed away later.
struct MissingFolderRow {
    const char* name;
    bool thereAtRegistration;
};

class MissingFolderTest : public ::testing::TestWithParam<MissingFolderRow> {};

TEST_P(MissingFolderTest, IsToldOnceEachWay) {
    const bool there = GetParam().thereAtRegistration;
    ScratchFolder dir("hf_missing");
    const std::string hot = dir.At("hot");
    if (there) dir.Folder("hot");
    CHotFolder watcher(false, 0);
    RecordingCallback cb;
    ASSERT_TRUE(watcher.Register(&cb, hot, 0, "", false, 16, ""));
    if (there) {
        watcher.ScanOnce();
        std::filesystem::rename(hot, dir.At("away"));
    }
    for (int i = 0; i < 3; ++i) watcher.ScanOnce();
    EXPECT_EQ(cb.calls, Calls({"unreachable hot No such file or directory"}));
    if (there) std::filesystem::rename(dir.At("away"), hot);
    dir.File("hot/a.jpg");
    for (int i = 0; i < 2; ++i) watcher.ScanOnce();
    EXPECT_EQ(cb.calls,
              Calls({"unreachable hot No such file or directory", "reachable hot ", "file a.jpg last"}));
}

INSTANTIATE_TEST_SUITE_P(Rows, MissingFolderTest,
                         ::testing::Values(MissingFolderRow{"RenamedAway", true},
                                           MissingFolderRow{"MissingAtRegistration", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HotFolderTest, LockedBatchCarriesLocksInPathOrder) {
    ScratchFolder dir("hf_lbatch");
    CHotFolder watcher(true, 10);
    RecordingCallback cb;
    ASSERT_TRUE(watcher.Register(&cb, dir.Path(), 0, "", true, 16, ""));
    for (int i = 0; i < 3; ++i) dir.File("f" + std::to_string(i) + ".jpg", "x", 100 - i);
    watcher.ScanOnce();
    EXPECT_EQ(cb.calls, Calls({"lockedbatch 3", "lockedbatch 0"}));
    ASSERT_EQ(cb.locks.size(), 3u);
    EXPECT_LT(cb.locks[0], cb.locks[1]);
    EXPECT_LT(cb.locks[1], cb.locks[2]);
}

struct RegisterRow {
    const char* name;
    const char* sub;  // path below the scratch folder
    const char* marker;
    bool secondTime;
    bool running;
};

class HotFolderRegisterTest : public ::testing::TestWithParam<RegisterRow> {};

TEST_P(HotFolderRegisterTest, IsRefused) {
    ScratchFolder dir("hf_reg");
    CHotFolder watcher(false, 0);
    RecordingCallback cb;
    const std::string path = dir.Path() + GetParam().sub;
    dir.File("file.txt");
    if (GetParam().secondTime) {
        ASSERT_TRUE(watcher.Register(&cb, path, 0, "", false, 16, ""));
    }
    if (GetParam().running) watcher.Start(10000);
    EXPECT_FALSE(watcher.Register(&cb, path, 0, "", false, 16, GetParam().marker));
    watcher.Stop();
    EXPECT_EQ(watcher.Unregister(&cb), GetParam().secondTime);
}

const RegisterRow kRegisterRows[] = {
    {"WhileRunning", "", "", false, true},
    {"ReservedMarker", "", "*.lock", false, false},
    {"NotAFolder", "/file.txt", "", false, false},
    {"SamePathTwice", "", "", true, false},
    {"WildcardOutsideLastComponent", "/*/x.jpg", "", false, false},
};
INSTANTIATE_TEST_SUITE_P(Rows, HotFolderRegisterTest, ::testing::ValuesIn(kRegisterRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HotFolderTest, ThreadReportsAndStops) {
    ScratchFolder dir("hf_thread");
    CHotFolder watcher(false, 0);
    std::mutex m;
    struct Counting : RecordingCallback {
        std::mutex* m;
        void OnFile(const std::string& p, bool last) override {
            std::lock_guard<std::mutex> g(*m);
            RecordingCallback::OnFile(p, last);
        }
    } cb;
    cb.m = &m;
    ASSERT_TRUE(watcher.Register(&cb, dir.Path(), 0, "", false, 16, ""));
    dir.File("a.jpg");
    watcher.Start(20);
    EXPECT_FALSE(watcher.ScanOnce());
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard<std::mutex> g(m);
            if (!cb.calls.empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(watcher.Stop());
    EXPECT_FALSE(watcher.IsRunning());
    EXPECT_EQ(cb.calls, Calls({"file a.jpg last"}));
    EXPECT_TRUE(watcher.Unregister(&cb));
}

}  // namespace
