// Sorvane's start settles what a writer killed in a folder it writes into
// left: a save of the viewer, or the enhancer replacing the result it
// recorded, killed at any step of taking the name where the file system has
// neither an exchange nor a no-replace rename (exFAT through FUSE, a FUSE
// pass-through). The file that was under the name comes back, said in the
// log, and nothing of the killed writer's stays.
#include <QImage>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "enhancer/tests/killed_replace.h"
#include "hotfolder/program/sorvane_dlg.h"
#include "hotfolder/program/tests/qt_test_application.h"
#include "hotfolder/program/tests/sorvane_dlg_test_support.h"
#include "hotfolder/program/tests/sorvane_test_support.h"
#include "platform/tests/helpers/no_exchange_folder.h"
#include "viewer/tests/support/killed_save.h"

namespace {

using namespace sorvane_test;

// Checks that starting the dialog repairs a folder where a writer was killed mid-write, leaving a
// ".swap-" note: the file that held the name comes back under it and the start logs this.
// StartRows builds the cases, and each one kills a viewer save or an enhancer replace at one step.
// The dialog is then started on a definition that uses the folder as a destination, or as a PNG
// hot folder, and is stopped once the "put back" line appears. The last test cuts the note instead
// and expects the hidden file to stay where it is and be named. The Qt application is created once
// at load, before QImage or any dialog is used.
const auto* const kQtEnvironment = QtApplicationOnce();

// Selects which writer is killed before the dialog starts.
enum class KilledWriter { kViewerSave, kEnhancerReplace };

// One case. Its name becomes the test's name, and step is the first part of the kill point given
// to the killer.
struct StartRow {
    std::string name;
    KilledWriter writer;
    std::string step;
    bool onExfat;            // else a FUSE pass-through
    bool hotFolder = false;  // the folder is a hot folder (of PNG files), else a destination
};

// 2 writers × 4 steps × 2 file systems gives 16 rows, and the hot folder rows bring the total to
// 18.
std::vector<StartRow> StartRows() {
    std::vector<StartRow> rows;
    const std::pair<const char*, const char*> steps[] = {{"MovedAside", "moved aside"},
                                                         {"Checked", "checked"},
                                                         {"NameTaken", "name taken"},
                                                         {"Placed", "placed"}};
    // For example, the viewer save killed at "moved aside" on exFAT gives the name
    // "ViewerSaveKilledMovedAsideOnExfat", with hotFolder left false.
    for (const KilledWriter writer : {KilledWriter::kViewerSave, KilledWriter::kEnhancerReplace})
        for (const auto& [stepName, step] : steps)
            for (const bool onExfat : {true, false})
                rows.push_back(
                    {std::string(writer == KilledWriter::kViewerSave ? "ViewerSave" : "EnhancerReplace") +
                         "Killed" + stepName + (onExfat ? "OnExfat" : "OnAPassThrough"),
                     writer, step, onExfat});
    // Only the viewer save killed at "name taken" is also tried with the folder as a hot folder.
    for (const bool onExfat : {true, false})
        rows.push_back(
            {std::string("ViewerSaveKilledNameTakenInAHotFolder") + (onExfat ? "OnExfat" : "OnAPassThrough"),
             KilledWriter::kViewerSave, "name taken", onExfat, true});
    return rows;
}

class SorvaneStartTest : public ::testing::TestWithParam<StartRow> {};

TEST_P(SorvaneStartTest, PutsTheFileBackInAFolderItWritesInto) {
    const StartRow& row = GetParam();
    hotfolder_test::ScratchFolder scratch("sorvane_start_settle");
    NoExchangeFolder volume(scratch.Path(), row.onExfat);
    // When the no-exchange volume cannot be set up, the case is skipped with the reason the volume
    // gives.
    if (!volume.Ready()) GTEST_SKIP() << volume.Reason();
    const std::string folder = volume.Path();
    const std::string target = folder + "/keep.jpg";
    // The kill point names a step and the target, e.g. "checked <folder>/keep.jpg".
    const std::string point = row.step + " " + target;
    // Two photos whose results differ.
    const auto photo = [&scratch](const std::string& name, int width) {
        // Widths of 80 and 72 keep the two encoded photos from matching, so a replaced result can
        // be told apart from the file it replaced.
        QImage image(width, 48, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 4 % 256, y * 4 % 256, 96));
        const std::string path = scratch.At(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "JPG"));
        return path;
    };
    const std::string first = photo("first.jpg", 80);
    const std::string second = photo("second.jpg", 72);
    std::string users;
    // In both branches an empty string from the killer means the kill happened as asked. The test
    // later expects the target to hold users.
    if (row.writer == KilledWriter::kViewerSave) {
        users = "the user's photo";
        std::ofstream(target, std::ios::binary) << users;
        ASSERT_EQ(viewer_testing::KillSaveAt(first, target, point, scratch.At("killed-save.log")), "");
    } else {
        ASSERT_EQ(killed_replace::KillReplaceAt(ZIRIDA_COMMANDLINE, scratch.Path(), first, second, target,
                                                point, users),
                  "");
    }
    // Without a ".swap-" note the start would have nothing to settle and the case would pass
    // without testing anything.
    bool noted = false;
    for (const auto& entry : fs::directory_iterator(folder))
        noted = noted || entry.path().filename().string().find(".swap-") != std::string::npos;
    ASSERT_TRUE(noted) << "the killed writer left no note";

    const std::string data = scratch.Folder("data");
    const std::string hot = scratch.Folder("hot");
    SorvaneDlgSetup setup = StandInDialogSetup(data, 300000);
    // In the hot folder case the pattern is *.png, so keep.jpg is not taken as a source.
    WriteDefinitions(data + "/Sorvane.xml", {row.hotFolder ? Definition("one", folder + "/*.png", hot)
                                                           : Definition("one", hot, folder)});
    CSorvaneDlg dialog(setup);
    // A short watch period lets the start be seen quickly. The line must appear exactly once, so
    // putting the file back twice fails the case.
    dialog.SetWatchPeriodMs(100);
    dialog.OnStart();
    EXPECT_TRUE(ProcessUntil(
        [&] { return LinesWith(dialog, "put back " + target + ": put back under its name") == 1; }, 30000))
        << Joined(dialog);
    dialog.OnStop();
    // Waiting until button 1005 is enabled again makes sure the folder is read only after the stop
    // has finished.
    EXPECT_TRUE(ProcessUntil([&] { return Find<QPushButton>(&dialog, 1005)->isEnabled(); }, 60000))
        << Joined(dialog);
    EXPECT_EQ(ReadFile(target), users);
    // No copy beside it, no hidden file.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The folder must contain keep.jpg and nothing else, so any ".swap-" or ".part-" file left
    // behind fails the case.
    EXPECT_EQ(names, std::vector<std::string>{"keep.jpg"});
}

INSTANTIATE_TEST_SUITE_P(Rows, SorvaneStartTest, ::testing::ValuesIn(StartRows()),
                         [](const ::testing::TestParamInfo<StartRow>& info) { return info.param.name; });

// What the start cannot settle (the killed save's notes cut) stays as it
// is, and the log says where the user's file is.
TEST(SorvaneStartSettle, SaysWhereAFileItCannotPutBackIs) {
    hotfolder_test::ScratchFolder scratch("sorvane_start_unsettled");
    NoExchangeFolder volume(scratch.Path(), false);
    if (!volume.Ready()) GTEST_SKIP() << volume.Reason();
    const std::string folder = volume.Path();
    const std::string target = folder + "/keep.jpg";
    const std::string users = "the user's photo";
    std::ofstream(target, std::ios::binary) << users;
    QImage image(80, 48, QImage::Format_RGB888);
    image.fill(qRgb(40, 80, 120));
    ASSERT_TRUE(image.save(QString::fromStdString(scratch.At("first.jpg")), "JPG"));
    ASSERT_EQ(viewer_testing::KillSaveAt(scratch.At("first.jpg"), target, "moved aside " + target,
                                         scratch.At("killed-save.log")),
              "");
    // The note is cut to 100 bytes so that it cannot be read. The ".part-" file that holds the
    // user's bytes is the copy the killed save moved aside.
    std::string hidden;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string path = entry.path().string();
        if (path.find(".swap-") != std::string::npos) fs::resize_file(path, 100);
        if (path.find(".part-") != std::string::npos && ReadFile(path) == users) hidden = path;
    }
    ASSERT_FALSE(hidden.empty()) << "the killed save moved nothing aside";

    const std::string data = scratch.Folder("data");
    const std::string hot = scratch.Folder("hot");
    SorvaneDlgSetup setup = StandInDialogSetup(data, 300000);
    WriteDefinitions(data + "/Sorvane.xml", {Definition("one", hot, folder)});
    CSorvaneDlg dialog(setup);
    dialog.SetWatchPeriodMs(100);
    dialog.OnStart();
    // The log must name the hidden copy and the name it was not put back under.
    const std::string said =
        hidden + ": stays hidden, not put back under " + target + " (its note cannot be read)";
    EXPECT_TRUE(ProcessUntil([&] { return LinesWith(dialog, said) == 1; }, 30000)) << Joined(dialog);
    dialog.OnStop();
    EXPECT_TRUE(ProcessUntil([&] { return Find<QPushButton>(&dialog, 1005)->isEnabled(); }, 60000))
        << Joined(dialog);
    EXPECT_EQ(ReadFile(hidden), users);
    // No line may claim the file was put back, and none may say the name holds another file.
    EXPECT_EQ(LinesWith(dialog, "put back " + hidden), 0) << Joined(dialog);
    EXPECT_EQ(LinesWith(dialog, ": put back under its name"), 0) << Joined(dialog);
    EXPECT_EQ(LinesWith(dialog, ", which holds another file"), 0) << Joined(dialog);
}

}  // namespace
