// The main dialog's waits through the real enhancer: a stream of new files
// beside a job that keeps failing is taken at once but neither ends the
// failed job's wait nor starts its doubling again, and the wait is said
// once, and a job that ends after the hot folders stopped starts none; a
// destination that cannot be written when the hot folders start holds what
// comes for it until it can, and then it is processed without a restart.
// Tries are counted by the log's lines, never timed.
#include <unistd.h>

#include <QLabel>
#include <QPushButton>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "hotfolder/program/sorvane_dlg.h"
#include "hotfolder/program/tests/qt_test_application.h"
#include "hotfolder/program/tests/sorvane_dlg_test_support.h"
#include "hotfolder/program/tests/sorvane_test_support.h"

namespace {

using namespace sorvane_test;

const auto* const kQtEnvironment = QtApplicationOnce();

// The small test photo; empty when it is not there.
std::string SmallPhoto() {
    std::ifstream in(SMALL_TEST_JPEG, std::ios::binary);
    std::string photo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A decoder fuzz input: its first byte chooses the fuzzer's path.
    if (photo.size() < 3 || photo.compare(1, 2, "\xFF\xD8") != 0) return std::string();
    return photo.substr(1);
}

// Lines that say held sources are offered again because their wait is
// over: "N source(s) held after a failure are offered again".
int WaitsOver(CSorvaneDlg& dialog) {
    int count = 0;
    const std::string said = " source(s) held after a failure are offered again";
    for (const std::string& line : LogLines(dialog)) {
        const size_t body = line.find(" MSG: ");
        if (body == std::string::npos || body + 6 >= line.size()) continue;
        const size_t at = line.find(said, body);
        count += at != std::string::npos && std::isdigit(static_cast<unsigned char>(line[body + 6])) &&
                         line.find_first_not_of("0123456789", body + 6) == at
                     ? 1
                     : 0;
    }
    return count;
}

class DialogTestBase {
  protected:
    DialogTestBase() : scratch_("sorvane_waits") {
        data = scratch_.Folder("data");
        hot = scratch_.Folder("hot");
        destination = scratch_.At("out");
        fs::create_directories(data + "/Logs");
        setup = RealEnhancerDialogSetup(data);
    }
    static void StopAndWait(CSorvaneDlg& dialog) {
        dialog.OnStop();
        ASSERT_TRUE(ProcessUntil([&] { return Find<QPushButton>(&dialog, 1005)->isEnabled(); }, 60000));
    }
    static QString Tip(CSorvaneDlg& dialog) { return Find<QLabel>(&dialog, 1038)->toolTip(); }
    // Puts a file in place whole, as a copy that ends in a rename would.
    void Drop(const std::string& path, const std::string& bytes) {
        const std::string partial = scratch_.At("partial");
        std::ofstream(partial, std::ios::binary | std::ios::trunc) << bytes;
        fs::rename(partial, path);
    }

    hotfolder_test::ScratchFolder scratch_;
    std::string data, hot, destination;
    SorvaneDlgSetup setup;
};

// How the folder job beside the stream fails, and with it the new files.
enum class Failing {
    // The folder's destination is a file: the folder fails, the new photos
    // are enhanced.
    kFolderOnly,
    // The enhancer is not there: everything fails for that one cause.
    kEverything,
};

struct StreamRow {
    const char* name;
    Failing failing;
};

const StreamRow kStreamRows[] = {
    {"NewPhotosEnhancedBesideAFailingFolder", Failing::kFolderOnly},
    {"NewPhotosFailingForTheSameCause", Failing::kEverything},
};

class NewFilesBesideAFailingJob : public DialogTestBase, public ::testing::TestWithParam<StreamRow> {};

TEST_P(NewFilesBesideAFailingJob, TriesFollowTheBackOff) {
    const StreamRow& row = GetParam();
    const std::string photo = SmallPhoto();
    if (photo.empty()) GTEST_SKIP() << "small test photo " << SMALL_TEST_JPEG << " not found";
    fs::create_directories(destination);
    HotfolderDefinition d = Definition("stream", hot, destination);
    d.source_trigger = u"*.go";
    d.dest_trigger = u"zirida.ready";
    d.overwrite_destination = 0;
    d.handle_unsupported = 2;
    WriteDefinitions(data + "/Sorvane.xml", {d});
    const std::string album = hot + "/Album";
    fs::create_directories(album);
    for (const char* name : {"f1.jpg", "f2.jpg"}) Drop(album + "/" + name, photo);
    if (row.failing == Failing::kFolderOnly) {
        // Where the folder's results would go, a file is in the way.
        std::ofstream(destination + "/Album") << "in the way";
    } else {
        setup.environment.ziridaFolder = scratch_.At("Commandline");
    }

    CSorvaneDlg dialog(setup);
    dialog.SetWatchPeriodMs(100);
    // Longer than the stream takes on an idle machine; a busy one may see a
    // wait end meanwhile, which the counts below allow for.
    dialog.SetRetryTimings({20000, 40000});
    dialog.OnStart();
    Drop(album + "/album.go", "go");
    const std::string folderFailed = "job " + album + " ended unfinished";
    ASSERT_TRUE(ProcessUntil([&] { return LinesWith(dialog, folderFailed) == 1; }, 60000)) << Joined(dialog);
    ASSERT_TRUE(ProcessUntil([&] { return LinesWith(dialog, "offered again in") == 1; }, 10000))
        << Joined(dialog);

    // New photos, one after the other's job has ended: each is taken at
    // once.
    const int stream = 3;
    std::vector<std::string> photos;
    for (int i = 1; i <= stream; ++i) {
        const std::string name = "new" + std::to_string(i) + ".jpg";
        photos.push_back(hot + "/" + name);
        Drop(photos.back(), photo);
        if (row.failing == Failing::kFolderOnly) {
            ASSERT_TRUE(ProcessUntil(
                [&] {
                    return !Exists(photos.back()) && Exists(destination + "/" + name) &&
                           Find<QLabel>(&dialog, 1021)->text() == QStringLiteral("0");
                },
                60000))
                << Joined(dialog);
        } else {
            ASSERT_TRUE(ProcessUntil([&] { return LinesWith(dialog, "ended unfinished") >= 1 + i; }, 60000))
                << Joined(dialog);
        }
    }
    // Every job has ended and said so.
    ASSERT_TRUE(ProcessUntil(
        [&] {
            return Find<QLabel>(&dialog, 1021)->text() == QStringLiteral("0") &&
                   LinesWith(dialog, "job finished") + LinesWith(dialog, "ended unfinished") ==
                       LinesWith(dialog, "job started");
        },
        60000))
        << Joined(dialog);

    // The folder is tried when its wait is over, and only then; the wait
    // is said once.
    const int waitsOver = WaitsOver(dialog);
    const int folderTries = LinesWith(dialog, folderFailed);
    EXPECT_LE(folderTries, 1 + waitsOver) << Joined(dialog);
    EXPECT_EQ(LinesWith(dialog, "offered again in"), 1) << Joined(dialog);
    EXPECT_EQ(LinesWith(dialog, "held after a failure are offered again"), waitsOver) << Joined(dialog);
    if (row.failing == Failing::kFolderOnly) {
        EXPECT_EQ(LinesWith(dialog, "ended unfinished"), folderTries) << Joined(dialog);
        EXPECT_EQ(Find<QLabel>(&dialog, 1020)->text(), QString::number(stream));
    } else {
        // Each new photo failed once on its arrival and then waits with
        // the folder: one job per wait's end for each.
        EXPECT_LE(LinesWith(dialog, "ended unfinished"), 1 + stream + 2 * waitsOver) << Joined(dialog);
        // The cause is said once, at Start; no job says it again.
        EXPECT_EQ(LinesWith(dialog, "ERR: enhancer not found"), 1) << Joined(dialog);
        EXPECT_EQ(LinesWith(dialog, "Photos wait in the hot folders until the enhancer can be started"), 1);
        for (const std::string& path : photos) EXPECT_EQ(ReadFile(path), photo) << path;
    }
    EXPECT_TRUE(Tip(dialog).contains(QStringLiteral("Jobs fail: "))) << Tip(dialog).toStdString();
    StopAndWait(dialog);
    // Nothing is lost: the folder keeps its photos for its next try.
    for (const char* name : {"f1.jpg", "f2.jpg"}) EXPECT_EQ(ReadFile(album + "/" + name), photo) << name;
}

INSTANTIATE_TEST_SUITE_P(Rows, NewFilesBesideAFailingJob, ::testing::ValuesIn(kStreamRows),
                         [](const ::testing::TestParamInfo<StreamRow>& info) {
                             return std::string(info.param.name);
                         });

class StoppedHotFolders : public DialogTestBase, public ::testing::Test {};

// A job that stops the hot folders (stop after error) and ends failed after
// the stop starts no wait: the next start offers every file anew.
TEST_F(StoppedHotFolders, AJobEndingAfterTheStopStartsNoWait) {
    fs::create_directories(destination);
    std::ofstream(destination + "/Album") << "in the way";
    HotfolderDefinition d = Definition("stopping", hot, destination);
    d.source_trigger = u"*.go";
    d.overwrite_destination = 0;
    WriteDefinitions(data + "/Sorvane.xml", {d});
    fs::create_directories(hot + "/Album");
    Drop(hot + "/Album/f1.jpg", "photo");
    setup.settings.stopAfterError = 1;
    CSorvaneDlg dialog(setup);
    dialog.SetWatchPeriodMs(100);
    dialog.SetRetryTimings({200, 800});
    dialog.OnStart();
    Drop(hot + "/Album/album.go", "go");
    ASSERT_TRUE(ProcessUntil(
        [&] { return LinesWith(dialog, "ended unfinished") == 1 && LinesWith(dialog, "MSG: stopped") == 1; },
        60000))
        << Joined(dialog);
    EXPECT_EQ(LinesWith(dialog, "offered again"), 0) << Joined(dialog);
    EXPECT_TRUE(Tip(dialog).isEmpty()) << Tip(dialog).toStdString();
}

// How the destination cannot be written when the hot folders start, and
// how it is mended.
enum class Unwritable {
    kReadOnlyVolume,
    kNotThereYet,
};

struct DestinationRow {
    const char* name;
    Unwritable unwritable;
};

const DestinationRow kDestinationRows[] = {
    {"ReadOnlyThenWritable", Unwritable::kReadOnlyVolume},
    {"MissingThenMade", Unwritable::kNotThereYet},
};

class DestinationUnwritableAtStart : public DialogTestBase,
                                     public ::testing::TestWithParam<DestinationRow> {};

TEST_P(DestinationUnwritableAtStart, ProcessedOnceMendedWithoutARestart) {
    const DestinationRow& row = GetParam();
    const std::string photo = SmallPhoto();
    if (photo.empty()) GTEST_SKIP() << "small test photo " << SMALL_TEST_JPEG << " not found";
    std::unique_ptr<SmallVolume> volume;
    if (row.unwritable == Unwritable::kReadOnlyVolume) {
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root (as in CI)";
        fs::create_directories(destination);
        volume = std::make_unique<SmallVolume>(destination);
        if (!volume->Mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(volume->Error());
        ASSERT_EQ(volume->ReadOnly(true), 0);
    }
    WriteDefinitions(data + "/Sorvane.xml", {Definition("later", hot, destination)});
    CSorvaneDlg dialog(setup);
    dialog.SetWatchPeriodMs(100);
    dialog.SetRetryTimings({200, 800});
    dialog.OnStart();
    const std::string cannot = "error writing to folder " + destination;
    ASSERT_TRUE(ProcessUntil([&] { return LinesWith(dialog, cannot) == 1; }, 10000)) << Joined(dialog);
    EXPECT_TRUE(Tip(dialog).contains(QString::fromStdString("Destination \"" + destination + "\" cannot")))
        << Tip(dialog).toStdString();

    // A photo dropped meanwhile waits for the destination, untried.
    const std::string dropped = hot + "/photo.jpg";
    Drop(dropped, photo);
    ASSERT_TRUE(
        ProcessUntil([&] { return Tip(dialog).contains(QStringLiteral("1 source(s) wait for it")); }, 30000))
        << Tip(dialog).toStdString() << "\n"
        << Joined(dialog);
    EXPECT_EQ(LinesWith(dialog, "job started"), 0) << Joined(dialog);
    EXPECT_EQ(ReadFile(dropped), photo);

    if (volume != nullptr) {
        ASSERT_EQ(volume->ReadOnly(false), 0);
    } else {
        fs::create_directories(destination);
    }
    ASSERT_TRUE(ProcessUntil([&] { return !Exists(dropped) && Exists(destination + "/photo.jpg"); }, 60000))
        << Joined(dialog);
    EXPECT_EQ(ReadFile(destination + "/photo.jpg").substr(0, 2), "\xFF\xD8");
    ASSERT_TRUE(
        ProcessUntil([&] { return Find<QLabel>(&dialog, 1020)->text() == QStringLiteral("1"); }, 10000));
    // Said once each way; no job failed for it.
    EXPECT_EQ(LinesWith(dialog, cannot), 1) << Joined(dialog);
    EXPECT_EQ(LinesWith(dialog, "Destination \"" + destination +
                                    "\" can be written again: 1 source(s) waiting for it are offered"),
              1)
        << Joined(dialog);
    EXPECT_EQ(LinesWith(dialog, "ended unfinished"), 0) << Joined(dialog);
    EXPECT_EQ(LinesWith(dialog, "job started"), 1) << Joined(dialog);
    EXPECT_TRUE(Tip(dialog).isEmpty()) << Tip(dialog).toStdString();
    StopAndWait(dialog);
}

INSTANTIATE_TEST_SUITE_P(Rows, DestinationUnwritableAtStart, ::testing::ValuesIn(kDestinationRows),
                         [](const ::testing::TestParamInfo<DestinationRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
