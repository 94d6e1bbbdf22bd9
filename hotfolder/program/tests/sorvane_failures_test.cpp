// The main dialog when jobs fail: an unsupported file that cannot be moved
// fails alone and is offered again, a full output disk makes the program
// wait longer and longer between tries and say why once, and files the
// watcher leaves alone get one log line each.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <cerrno>
#include <cstdio>

#include "hotfolder/program/sorvane_dlg.h"
#include "hotfolder/program/tests/qt_test_application.h"
#include "hotfolder/program/tests/sorvane_dlg_test_support.h"
#include "hotfolder/program/tests/sorvane_test_support.h"

namespace {

using namespace sorvane_test;

const auto* const kQtEnvironment = QtApplicationOnce();

class FailureTest : public ::testing::Test {
  protected:
    FailureTest() : scratch_("sorvane_failures") {
        data = scratch_.Folder("data");
        hot = scratch_.Folder("hot");
        destination = scratch_.Folder("out");
        setup = StandInDialogSetup(data, 300000);
        // The hot folders go on after a failed job.
        setup.settings.stopAfterError = 0;
    }

    void Definitions(const std::vector<HotfolderDefinition>& definitions) {
        WriteDefinitions(data + "/Sorvane.xml", definitions);
    }

    static void StopAndWait(CSorvaneDlg& dialog) {
        dialog.OnStop();
        ASSERT_TRUE(ProcessUntil([&] { return Find<QPushButton>(&dialog, 1005)->isEnabled(); }, 60000));
    }

    hotfolder_test::ScratchFolder scratch_;
    std::string data;
    std::string hot;
    std::string destination;
    SorvaneDlgSetup setup;
};

// The batch's photo is enhanced although an unsupported file of it cannot
// be moved; that file stays, and once its way is clear it is moved.
TEST_F(FailureTest, FailedMoveFailsThatFileOnlyAndItIsOfferedAgain) {
    Definitions({Definition("one", hot, destination)});
    // A folder where the unsupported file would go: the move fails.
    fs::create_directories(destination + "/notes.txt/inside");
    CSorvaneDlg dialog(setup);
    dialog.SetWatchPeriodMs(100);
    dialog.SetRetryTimings({200, 400});
    dialog.OnStart();
    const std::string notes = scratch_.File("hot/notes.txt", "n");
    const std::string photo = scratch_.File("hot/photo.jpg", "p");
    ASSERT_TRUE(ProcessUntil(
        [&] {
            return !Exists(photo) && LinesWith(dialog, "Error Moving Files, err = 21 (Is a directory)") > 0;
        },
        30000))
        << Joined(dialog);
    EXPECT_EQ(ReadFile(destination + "/photo.jpg"), "enhanced:p");
    EXPECT_EQ(ReadFile(notes), "n");

    fs::remove_all(destination + "/notes.txt");
    ASSERT_TRUE(ProcessUntil([&] { return !Exists(notes); }, 30000)) << Joined(dialog);
    EXPECT_EQ(ReadFile(destination + "/notes.txt"), "n");
    StopAndWait(dialog);
    EXPECT_EQ(Find<QLabel>(&dialog, 1020)->text(), QStringLiteral("1"));
    EXPECT_EQ(Find<QLabel>(&dialog, 1019)->text(), QStringLiteral("0"));
}

// A full output disk: the job fails, the program says why once (in the
// enhancer's words), waits longer after each failed try, shows the state,
// counts nothing as processed and keeps the files of a few failed jobs
// only; once there is room the photo is enhanced and the state clears.
TEST_F(FailureTest, FullOutputDiskMakesTheProgramWaitAndSayWhyOnce) {
    std::ifstream in(SMALL_TEST_JPEG, std::ios::binary);
    std::string photoBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A decoder fuzz input: its first byte chooses the fuzzer's path.
    if (photoBytes.size() < 3 || photoBytes.compare(1, 2, "\xFF\xD8") != 0)
        GTEST_SKIP() << "small test photo " << SMALL_TEST_JPEG << " not found";
    photoBytes.erase(0, 1);
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root (as in CI)";
    const std::string full = scratch_.Folder("full");
    SmallVolume disk(full);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(disk.Error());
    disk.Fill("filler");

    setup.environment.ziridaFolder = fs::path(ZIRIDA_COMMANDLINE).parent_path().string();
    setup.environment.ziridaExe = "ZiridaCommandline";
    Definitions({Definition("one", hot, full)});
    CSorvaneDlg dialog(setup);
    dialog.SetWatchPeriodMs(100);
    dialog.SetRetryTimings({200, 800});
    dialog.OnStart();
    const std::string photo = hot + "/photo.jpg";
    std::ofstream(photo, std::ios::binary) << photoBytes;

    const std::string failed = "Error -151 during enhancement of " + photo;
    // Three tries have run when the third has its result file: the second
    // ended before the third began.
    const auto results = [&] {
        int count = 0;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(data + "/Zirida", ec))
            count += entry.path().extension() == ".res" ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(ProcessUntil([&] { return results() >= 3; }, 60000)) << Joined(dialog);
    // Like the cause, the source's own line is said once per wait.
    EXPECT_EQ(LinesWith(dialog, failed), 1) << Joined(dialog);
    // Each try that failed is said to have ended unfinished; the wait and
    // its cause once.
    const int unfinished = LinesWith(dialog, "ended unfinished: No space left on device");
    EXPECT_GE(unfinished, 2) << Joined(dialog);
    EXPECT_EQ(LinesWith(dialog, "No space left on device") - unfinished, 1) << Joined(dialog);
    EXPECT_EQ(LinesWith(dialog, "failed: No space left on device. 1 source(s) stay and are offered again in"),
              1)
        << Joined(dialog);
    EXPECT_TRUE(Exists(photo));
    EXPECT_EQ(Find<QLabel>(&dialog, 1020)->text(), QStringLiteral("0"));
    EXPECT_TRUE(Find<QLabel>(&dialog, 1038)->toolTip().contains(QStringLiteral("No space left on device")));
    int lists = 0;
    for (const auto& entry : fs::directory_iterator(data + "/Zirida"))
        lists += entry.path().extension() == ".lst" ? 1 : 0;
    EXPECT_LE(lists, 5);

    fs::remove(full + "/filler");
    ASSERT_TRUE(ProcessUntil([&] { return !Exists(photo); }, 60000)) << Joined(dialog);
    EXPECT_EQ(ReadFile(full + "/photo.jpg").substr(0, 2), "\xFF\xD8");
    ASSERT_TRUE(
        ProcessUntil([&] { return Find<QLabel>(&dialog, 1020)->text() == QStringLiteral("1"); }, 10000));
    ASSERT_TRUE(ProcessUntil([&] { return LinesWith(dialog, "Photos are enhanced again") == 1; }, 10000))
        << Joined(dialog);
    EXPECT_TRUE(Find<QLabel>(&dialog, 1038)->toolTip().isEmpty());
    StopAndWait(dialog);
}

// With several instances sharing the hot folder, only the claimants' lock
// files are passed over: a photo whose name merely holds ".lock" is
// enhanced through the real enhancer like any other.
TEST_F(FailureTest, PhotoNamedLikeALockIsEnhancedWithSeveralInstances) {
    std::ifstream in(SMALL_TEST_JPEG, std::ios::binary);
    std::string photoBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (photoBytes.size() < 3 || photoBytes.compare(1, 2, "\xFF\xD8") != 0)
        GTEST_SKIP() << "small test photo " << SMALL_TEST_JPEG << " not found";
    photoBytes.erase(0, 1);
    setup.environment.ziridaFolder = fs::path(ZIRIDA_COMMANDLINE).parent_path().string();
    setup.environment.ziridaExe = "ZiridaCommandline";
    setup.settings.multiInstance = 1;
    Definitions({Definition("one", hot, destination)});
    CSorvaneDlg dialog(setup);
    dialog.SetWatchPeriodMs(100);
    dialog.OnStart();
    const std::string photo = hot + "/front.door.locked.jpg";
    std::ofstream(photo, std::ios::binary) << photoBytes;
    ASSERT_TRUE(ProcessUntil([&] { return !Exists(photo); }, 60000)) << Joined(dialog);
    EXPECT_EQ(ReadFile(destination + "/front.door.locked.jpg").substr(0, 2), "\xFF\xD8");
    ASSERT_TRUE(
        ProcessUntil([&] { return Find<QLabel>(&dialog, 1020)->text() == QStringLiteral("1"); }, 10000));
    StopAndWait(dialog);
    EXPECT_FALSE(Exists(photo + ".lock"));
}

// A hot folder renamed away while the program runs is a lasting cause: one
// log line, the running light red with the cause, and both cleared once the
// folder is back, when its photos are enhanced.
TEST_F(FailureTest, MissingHotFolderIsShownAsALastingCauseOnce) {
    Definitions({Definition("one", hot, destination)});
    CSorvaneDlg dialog(setup);
    dialog.SetWatchPeriodMs(100);
    dialog.OnStart();
    const std::string away = scratch_.At("away");
    fs::rename(hot, away);
    const std::string missing = "Hot folder \"" + hot + "\" cannot be read: No such file or directory";
    ASSERT_TRUE(ProcessUntil(
        [&] {
            return LinesWith(dialog, missing) == 1 &&
                   Find<QLabel>(&dialog, 1038)->toolTip().contains(QStringLiteral("cannot be read"));
        },
        30000))
        << Joined(dialog);
    fs::rename(away, hot);
    const std::string photo = scratch_.File("hot/photo.jpg", "p");
    ASSERT_TRUE(ProcessUntil([&] { return !Exists(photo); }, 30000)) << Joined(dialog);
    EXPECT_EQ(LinesWith(dialog, "Hot folder \"" + hot + "\" can be read again"), 1) << Joined(dialog);
    EXPECT_EQ(LinesWith(dialog, missing), 1) << Joined(dialog);
    EXPECT_TRUE(Find<QLabel>(&dialog, 1038)->toolTip().isEmpty());
    StopAndWait(dialog);
}

// A hot folder that is not there when the hot folders start is watched as
// one that went away: one line and the red light with the cause in words,
// then one line when it is there, and its photos are enhanced.
TEST_F(FailureTest, HotFolderMissingAtStartIsWatchedUntilItIsThere) {
    const std::string later = scratch_.At("later");
    Definitions({Definition("one", later, destination)});
    CSorvaneDlg dialog(setup);
    dialog.SetWatchPeriodMs(100);
    dialog.OnStart();
    const std::string missing = "Hot folder \"" + later + "\" cannot be read: No such file or directory";
    ASSERT_TRUE(ProcessUntil(
        [&] {
            return LinesWith(dialog, missing) == 1 &&
                   Find<QLabel>(&dialog, 1038)
                       ->toolTip()
                       .contains(QStringLiteral("No such file or directory"));
        },
        30000))
        << Joined(dialog);
    const std::string photo = scratch_.File("later/photo.jpg", "p");
    ASSERT_TRUE(ProcessUntil([&] { return !Exists(photo); }, 30000)) << Joined(dialog);
    EXPECT_EQ(ReadFile(destination + "/photo.jpg"), "enhanced:p");
    EXPECT_EQ(LinesWith(dialog, "Hot folder \"" + later + "\" can be read again"), 1) << Joined(dialog);
    EXPECT_EQ(LinesWith(dialog, missing), 1) << Joined(dialog);
    EXPECT_EQ(LinesWith(dialog, "error writing to folder"), 0) << Joined(dialog);
    EXPECT_TRUE(Find<QLabel>(&dialog, 1038)->toolTip().isEmpty());
    StopAndWait(dialog);
}

// An enhancer that is not there is said at Start, in words, and is a
// lasting cause: the red light says why, a job finds it missing, keeps its
// photo and is not reported as finished; once the enhancer is there the
// photo is enhanced.
TEST_F(FailureTest, MissingEnhancerIsALastingCauseSaidAtStart) {
    const std::string folder = scratch_.At("Commandline");
    setup.environment.ziridaFolder = folder + "/";
    setup.environment.ziridaExe = "ZiridaCommandline";
    const std::string enhancer = folder + "/ZiridaCommandline";
    Definitions({Definition("one", hot, destination)});
    CSorvaneDlg dialog(setup);
    dialog.SetWatchPeriodMs(100);
    dialog.SetRetryTimings({200, 800});
    dialog.OnStart();
    const std::string cause = "enhancer not found: " + enhancer + ": No such file or directory";
    EXPECT_TRUE(Find<QLabel>(&dialog, 1038)->toolTip().contains(QString::fromStdString(cause)));
    ASSERT_TRUE(ProcessUntil([&] { return LinesWith(dialog, "ERR: " + cause) == 1; }, 5000))
        << Joined(dialog);

    const std::string photo = scratch_.File("hot/photo.jpg", "p");
    ASSERT_TRUE(ProcessUntil([&] { return LinesWith(dialog, "failed: " + cause) == 1; }, 30000))
        << Joined(dialog);
    EXPECT_EQ(ReadFile(photo), "p");
    EXPECT_EQ(LinesWith(dialog, "job finished"), 0) << Joined(dialog);
    EXPECT_EQ(LinesWith(dialog, "Execution Error"), 0) << Joined(dialog);
    EXPECT_EQ(Find<QLabel>(&dialog, 1020)->text(), QStringLiteral("0"));
    EXPECT_TRUE(Find<QLabel>(&dialog, 1038)->toolTip().contains(QString::fromStdString(cause)));

    fs::create_directories(folder);
    fs::copy_file(STAND_IN_ENHANCER, enhancer);
    fs::permissions(enhancer, fs::perms::owner_all);
    ASSERT_TRUE(ProcessUntil([&] { return !Exists(photo); }, 30000)) << Joined(dialog);
    EXPECT_EQ(ReadFile(destination + "/photo.jpg"), "enhanced:p");
    ASSERT_TRUE(ProcessUntil([&] { return LinesWith(dialog, "job finished") == 1; }, 10000))
        << Joined(dialog);
    EXPECT_TRUE(Find<QLabel>(&dialog, 1038)->toolTip().isEmpty());
    StopAndWait(dialog);
}

// An empty file and a pipe named like photos stay in the hot folder for
// ever: one log line each says why, not one per scan.
TEST_F(FailureTest, FilesLeftAloneGetOneLogLineEach) {
    Definitions({Definition("one", hot, destination)});
    CSorvaneDlg dialog(setup);
    dialog.SetWatchPeriodMs(100);
    dialog.OnStart();
    const std::string empty = scratch_.File("hot/empty.jpg", "");
    const std::string pipe = hot + "/pipe.jpg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    hotfolder_test::ScratchFolder::Age(pipe, 3600);
    ASSERT_TRUE(ProcessUntil(
        [&] {
            return LinesWith(dialog, "File \"" + empty + "\" is left in the hot folder: it is empty") == 1 &&
                   LinesWith(dialog, "File \"" + pipe +
                                         "\" is left in the hot folder: it is not a regular file") == 1;
        },
        30000))
        << Joined(dialog);
    // Photos dropped one after the other: scans go on meanwhile.
    for (const char* name : {"one.jpg", "two.jpg"}) {
        const std::string photo = scratch_.File(std::string("hot/") + name, "p");
        ASSERT_TRUE(ProcessUntil([&] { return !Exists(photo); }, 30000)) << Joined(dialog);
    }
    EXPECT_EQ(LinesWith(dialog, empty), 1) << Joined(dialog);
    EXPECT_EQ(LinesWith(dialog, pipe), 1) << Joined(dialog);
    StopAndWait(dialog);
}

}  // namespace
