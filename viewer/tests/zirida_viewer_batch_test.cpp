// Batch runs through the real main window, headless: an image list with
// both line ends, failures of single images, a stop in the middle of a run
// and closing the window while a run is in work. Small images made by the
// test stand in for photographs; the worker's waits are shortened.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/tests/helpers/exfat_folder.h"
#include "platform/tests/helpers/name_limit_folder.h"
#include "support/killed_save.h"
#include "support/modal_answerer.h"
#include "support/viewer_files.h"
#include "viewer/config/viewer_settings.h"
#include "viewer/driver/batch_processing.h"
#include "viewer/driver/dlg_batch_proc_res.h"
#include "viewer/driver/enhance.h"
#include "viewer/panels/thumbnail_list_model.h"
#include "viewer/panels/widget_image_thumbnails.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

using viewer_testing::ModalAnswerer;

// One report of the worker with the window's two batch labels as the
// window's own slot left them.
struct Step {
    int state;
    int current;
    int count;
    QString text;
    QString progress;
    QString failures;
};

// What the result dialog showed.
struct Result {
    QString text;
    QString folder;
    QStringList counts;
    QStringList enhanced;
    QStringList failed;
};

QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

class ZiridaViewerBatchTest : public viewer_testing::ViewerFilesTest {
  protected:
    // A save of a.jpg to a_zirida.jpg on an exFAT volume, killed at the gate
    // point `step`, then a batch saving a.jpg into that folder: the user's
    // file is under the name, kept, and the photo's line in the failed list
    // says what came back and which step of the batch found the name taken
    // (`location`).
    void KilledSaveThenABatch(const std::string& step, const char* location) {
        ExfatFolder volume(m_dir.string());
        if (!volume.Ready()) GTEST_SKIP() << volume.Reason();
        const QString a = Image("a.jpg");
        const std::string target = volume.Path() + "/a_zirida.jpg";
        const std::vector<uint8_t> users = {'t', 'h', 'e', ' ', 'u', 's', 'e', 'r', '\'', 's'};
        WriteFile("exfat/a_zirida.jpg", users);
        ASSERT_EQ(viewer_testing::KillSaveAt(a.toStdString(), target, step + " " + target,
                                             PathOf("killed-save.log")),
                  "");
        // Moved aside, the name is free; placed, it holds the killed save's
        // photo.
        if (step == "moved aside")
            ASSERT_FALSE(std::filesystem::exists(target));
        else
            ASSERT_NE(ReadFile("exfat/a_zirida.jpg"), users);
        Build();
        CViewerSettings& settings = m_window->viewerSettings();
        settings.batchProcessing.savebatchproc = true;
        settings.saveOptions.usesavepath = 1;
        settings.saveOptions.savepath = QString::fromStdString(volume.Path());
        RunBatch(List("list.txt", a.toStdString() + "\n"));

        EXPECT_EQ(ReadFile("exfat/a_zirida.jpg"), users);
        EXPECT_EQ(m_result.counts, (QStringList{"1", "0", "1"}));
        EXPECT_EQ(
            m_result.failed,
            QStringList{a +
                        QStringLiteral(" : File already exists, it will not be overwritten. add=An earlier "
                                       "save to a_zirida.jpg was cut off before it finished; the file it "
                                       "had taken from under that name is back: ") +
                        QString::fromStdString(target) + QStringLiteral(": put back under its name [") +
                        QLatin1String(location) + QStringLiteral("]")});
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(volume.Path()))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"a_zirida.jpg"});
    }

    void SetUp() override {
        ViewerFilesTest::SetUp();
        ResetStore();
    }
    void TearDown() override {
        m_window.reset();
        ResetStore();
        ViewerFilesTest::TearDown();
    }
    // English chosen earlier, no parameter set of a previous run.
    static void ResetStore() {
        QSettings store(CViewerSettings::kOrganisation, CViewerSettings::kApplication);
        store.clear();
        store.setValue(QStringLiteral("language"), 0);
        store.sync();
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                      QStringLiteral("/ZiridaViewerLastPars.ini"));
    }

    void Build() {
        m_window = std::make_unique<ZiridaViewer>(nullptr, Qt::Window);
        ASSERT_TRUE(m_window->EnhancementAvailable());
        m_window->BatchProcessing()->setDelays(0, 1);
        // The library's defaults without their slow optional steps.
        AV_EnhanceParFile quick = m_window->ParameterSet();
        quick.Pars.RERmode = 0;
        quick.Pars.NoiseRedMode = 0;
        quick.Pars.FDmode = 0;
        m_window->SetParameterSet(quick, false);
        QObject::connect(m_window->BatchProcessing(), &CBatchProcessing::batchProcessingState, &m_context,
                         [this](int state, int current, int count, const QString& text) {
                             const Ui::ZiridaViewerClass& ui = m_window->form();
                             m_steps.push_back({state, current, count, text, ui.pLabelBatchProcessing->text(),
                                                ui.pLabelBatchProcessingNrFailed->text()});
                             if (m_onStep) m_onStep(m_steps.back());
                         });
    }

    // A small image with some structure, as JPEG or PNG by the name.
    QString Image(const std::string& name) {
        QImage image(120, 80, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(40 + x, 30 + 2 * y, (x * y) % 200 + 20));
        const QString path = QString::fromStdString(PathOf(name));
        EXPECT_TRUE(image.save(path, nullptr, 90));
        return path;
    }

    QString List(const std::string& name, const std::string& contents) {
        WriteText(name, contents);
        return QString::fromStdString(PathOf(name));
    }

    // Enters batch mode, chooses the file through the dialog, presses the
    // batch button and runs the event loop until the window is back in
    // batch mode idle; the result dialog is read and closed with Ok.
    void RunBatch(const QString& chosen) {
        m_steps.clear();
        m_result = Result();
        m_window->SetProcessingMode(1);
        m_window->UpdateControls();
        m_answerer.AnswerFileDialog(chosen);
        m_answerer.AnswerDialog([this](QDialog* dialog) {
            auto* result = qobject_cast<CDlgBatchProcRes*>(dialog);
            ASSERT_NE(result, nullptr);
            const Ui::CDlgBatchProcResClass& ui = result->form();
            // The folder line may be shortened in the middle; its tip holds
            // the whole path.
            m_result = {ui.pLabelBatchProcessingResult->text(), ui.pLabelSaveDirectory->toolTip(),
                        QStringList{ui.pLabelNrToBeEnhanced->text(), ui.pLabelNrEnhanced->text(),
                                    ui.pLabelNrFailed->text()},
                        Items(ui.pListWidgetEnhancedImages), Items(ui.pListWidgetFailedImages)};
            ui.pButtonOk->click();
        });
        m_window->form().pButtonBatchProcessing->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_window->BatchProcessingMode() == 1; }, 300000));
        EXPECT_TRUE(m_answerer.Unexpected().isEmpty())
            << m_answerer.Unexpected().join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(m_answerer.Pending(), 0u);
    }

    std::vector<int> States() const {
        std::vector<int> states;
        for (const Step& step : m_steps) states.push_back(step.state);
        return states;
    }

    QString Folder() const { return QString::fromStdString(m_dir.string()); }

    ModalAnswerer m_answerer;
    QObject m_context;
    std::unique_ptr<ZiridaViewer> m_window;
    std::vector<Step> m_steps;
    std::function<void(const Step&)> m_onStep;
    Result m_result;
};

TEST_F(ZiridaViewerBatchTest, ImageListOfThreeIsEnhancedAndSavedBesideTheSources) {
    const QString a = Image("a.jpg"), b = Image("b.png"), c = Image("c.jpg");
    // One Windows line end, one plain, the last line without a break.
    const QString list =
        List("three.lst", a.toStdString() + "\r\n" + b.toStdString() + "\n" + c.toStdString());
    Build();
    // An image opened before the batch: its place in its folder is shown
    // until a batch image replaces it.
    QString errMsg;
    ASSERT_TRUE(m_window->OpenImage(b, errMsg)) << errMsg.toStdString();
    ASSERT_EQ(m_window->form().pLabelImageOfImage->text(), QStringLiteral("2/3"));
    QString buttonWhileRunning;
    // The strip's highlighted row each time a batch image came on display.
    std::vector<int> highlighted;
    m_onStep = [&](const Step& step) {
        if (step.state == batchOpenNext && step.current == 1)
            buttonWhileRunning = m_window->form().pButtonBatchProcessing->text();
        if (step.state == batchOpened)
            highlighted.push_back(m_window->Thumbnails()->form().pListViewThumbnails->currentIndex().row());
    };
    RunBatch(list);

    EXPECT_EQ(States(), (std::vector<int>{2, 3, 6, 2, 3, 6, 2, 3, 6, 0}));
    const QStringList images{a, b, c};
    for (int i = 0; i < 3; ++i) {
        const QString of = QStringLiteral("%1/3...").arg(i + 1);
        const Step& opening = m_steps.at(size_t(3 * i));
        const Step& processing = m_steps.at(size_t(3 * i + 1));
        const Step& done = m_steps.at(size_t(3 * i + 2));
        EXPECT_EQ(opening.current, i + 1);
        EXPECT_EQ(opening.count, 3);
        EXPECT_EQ(opening.progress, QStringLiteral("Opening image ") + of);
        EXPECT_EQ(processing.progress, QStringLiteral("Processing image ") + of);
        EXPECT_EQ(done.text, images.at(i));
        for (const Step* step : {&opening, &processing, &done})
            EXPECT_EQ(step->failures, QStringLiteral("FAILED: 0"));
    }
    EXPECT_EQ(m_steps.back().current, 3);
    EXPECT_EQ(buttonWhileRunning, QStringLiteral("Stop Batch"));

    for (const char* saved : {"a_zirida.jpg", "b_zirida.png", "c_zirida.jpg"})
        EXPECT_TRUE(std::filesystem::exists(PathOf(saved))) << saved;

    EXPECT_EQ(m_result.text, QStringLiteral("Batch-Processing successfully done"));
    EXPECT_EQ(m_result.folder, Folder());
    EXPECT_EQ(m_result.counts, (QStringList{"3", "3", "0"}));
    EXPECT_EQ(m_result.enhanced, images);
    EXPECT_TRUE(m_result.failed.isEmpty());

    const Ui::ZiridaViewerClass& ui = m_window->form();
    EXPECT_EQ(ui.pLabelBatchProcessing->text(), QStringLiteral("Batch-Processing successfully done"));
    EXPECT_EQ(ui.pLabelBatchProcessingNrFailed->text(), QStringLiteral("FAILED: 0"));
    EXPECT_EQ(ui.pButtonBatchProcessing->text(), QStringLiteral("Select Images......"));
    // The last batch image is shown; it has no place in a scanned folder.
    EXPECT_EQ(ui.pLabelImageOfImage->text(), QStringLiteral("0/0"));
    EXPECT_EQ(m_window->BatchImageList(), images);
    EXPECT_EQ(m_window->Thumbnails()->model()->rowCount(), 3);
    // The highlight follows the shown image through the run and stays on
    // the last one after it.
    EXPECT_EQ(highlighted, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m_window->Thumbnails()->form().pListViewThumbnails->currentIndex().row(), 2);
}

TEST_F(ZiridaViewerBatchTest, UnreadableAndAlreadyEnhancedImagesAreListedAsFailed) {
    const QString a = Image("a.jpg"), b = Image("b.png");
    Build();
    // A first run makes a file that carries the already-enhanced marker.
    RunBatch(List("first.txt", a.toStdString() + "\n"));
    ASSERT_TRUE(std::filesystem::exists(PathOf("a_zirida.jpg")));
    const QString enhanced = QString::fromStdString(PathOf("a_zirida.jpg"));
    const QString missing = QString::fromStdString(PathOf("missing.jpg"));

    RunBatch(List("second.txt",
                  b.toStdString() + "\n" + missing.toStdString() + "\n\n" + enhanced.toStdString() + "\n"));
    EXPECT_EQ(States(), (std::vector<int>{2, 3, 6, 2, 4, 2, 3, 0}));
    EXPECT_EQ(m_steps.at(4).failures, QStringLiteral("FAILED: 1"));
    EXPECT_EQ(m_steps.at(5).failures, QStringLiteral("FAILED: 1"));
    EXPECT_EQ(m_steps.at(7).failures, QStringLiteral("FAILED: 2"));

    EXPECT_EQ(m_result.text, QStringLiteral("Batch-Processing done, not all images processed correctly"));
    EXPECT_EQ(m_result.counts, (QStringList{"3", "1", "2"}));
    EXPECT_EQ(m_result.enhanced, QStringList{b});
    ASSERT_EQ(m_result.failed.size(), 2);
    EXPECT_FALSE(m_result.failed.at(0).isEmpty());
    EXPECT_TRUE(m_result.failed.at(0).contains(QStringLiteral("missing.jpg")))
        << m_result.failed.at(0).toStdString();
    EXPECT_EQ(m_result.failed.at(1),
              enhanced + QStringLiteral(" : Image already enhanced by ZIRIDA, it will not be enhanced."));
    // The refused image was not enhanced again.
    EXPECT_FALSE(std::filesystem::exists(PathOf("a_zirida_zirida.jpg")));
}

// Two photos whose long names differ only past the cut that saving makes
// on a volume that takes 255 UTF-16 units (a USB stick): each gets a save
// name of its own, and both are saved.
TEST_F(ZiridaViewerBatchTest, LongNamesDifferingPastTheCutAreBothSaved) {
    NameLimitFolder stick(m_dir.string());
    if (!stick.Ready()) GTEST_SKIP() << stick.Reason();
    const std::string start = "name-limit/" + std::string(246, 'p');
    const QString first = Image(start + "1.jpg"), second = Image(start + "2.jpg");
    Build();
    RunBatch(List("long.lst", first.toStdString() + "\n" + second.toStdString() + "\n"));
    EXPECT_EQ(States(), (std::vector<int>{2, 3, 6, 2, 3, 6, 0}));
    EXPECT_EQ(m_result.counts, (QStringList{"2", "2", "0"}));
    EXPECT_TRUE(m_result.failed.isEmpty()) << m_result.failed.join(QStringLiteral("\n")).toStdString();
    int saved = 0;
    for (const auto& entry : std::filesystem::directory_iterator(stick.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.find("_zirida.jpg") == std::string::npos) continue;
        ++saved;
        EXPECT_LE(name.size(), 255u);
    }
    EXPECT_EQ(saved, 2);
}

// A save killed on an exFAT volume in the instant after it moved the file
// under its name aside leaves the name free: a batch saving to that name
// puts the file back before it writes, keeps it, and the photo's line in
// the failed list says what came back.
TEST_F(ZiridaViewerBatchTest, AFileAKilledSaveTookFromTheSaveNameComesBackAndIsSaid) {
    KilledSaveThenABatch("moved aside", "SaveImage");
}

// A save killed on an exFAT volume once its photo's bytes were all under
// the name, before it said it was done: the batch settles the name before
// it judges it, so the file the killed save had taken from under the name
// is back there, kept, and said.
TEST_F(ZiridaViewerBatchTest, AKilledSavesPhotoUnderTheSaveNameGivesTheNameBackBeforeItIsJudged) {
    KilledSaveThenABatch("placed", "BuildSaveFileName");
}

TEST_F(ZiridaViewerBatchTest, StopDuringTheSecondOfFiveAbortsTheRun) {
    std::string contents;
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"})
        contents += Image(name).toStdString() + "\n";
    const QString list = List("five.lst", contents);
    Build();
    m_onStep = [this](const Step& step) {
        if (step.state == batchOpened && step.current == 2) m_window->form().pButtonBatchProcessing->click();
    };
    RunBatch(list);

    ASSERT_FALSE(m_steps.empty());
    EXPECT_EQ(m_steps.back().state, batchAborted);
    EXPECT_EQ(m_steps.back().count, 5);
    for (const Step& step : m_steps) EXPECT_LE(step.current, 2) << step.state;
    EXPECT_EQ(m_result.text, QStringLiteral("Batch-Processing aborted by user"));
    ASSERT_EQ(m_result.counts.size(), 3);
    EXPECT_EQ(m_result.counts.at(0), QStringLiteral("5"));
    // The second image may have been enhanced before the stop was seen.
    EXPECT_TRUE(m_result.counts.at(1) == QStringLiteral("1") || m_result.counts.at(1) == QStringLiteral("2"))
        << m_result.counts.at(1).toStdString();
    EXPECT_EQ(m_result.counts.at(2), QStringLiteral("0"));
    EXPECT_EQ(m_window->form().pLabelBatchProcessing->text(),
              QStringLiteral("Batch-Processing aborted by user"));
}

TEST_F(ZiridaViewerBatchTest, ClosingTheWindowMidRunStopsTheWorkerFirst) {
    std::string contents;
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) contents += Image(name).toStdString() + "\n";
    const QString list = List("three.lst", contents);
    Build();
    bool closed = false;
    m_onStep = [&](const Step& step) {
        // The window's answer has let the worker go on to the enhancement.
        if (step.state == batchOpened && step.current == 1 && !closed) {
            closed = true;
            m_window->close();
        }
    };
    m_window->SetProcessingMode(1);
    m_window->UpdateControls();
    m_answerer.AnswerFileDialog(list);
    m_window->form().pButtonBatchProcessing->click();
    ASSERT_TRUE(QTest::qWaitFor([&closed] { return closed; }, 300000));
    EXPECT_TRUE(m_window->BatchProcessing()->isFinished());
    // Reports still queued reach a closed window and are dropped: no
    // result dialog appears.
    QTest::qWait(50);
    m_window.reset();
    EXPECT_TRUE(m_answerer.Unexpected().isEmpty())
        << m_answerer.Unexpected().join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(std::filesystem::exists(PathOf("2_zirida.jpg")));
}

// How the end of a run names the save folder: saving off, a save folder of
// the save options, and a run over a list without names.
struct EndCase {
    const char* name;
    bool save;
    bool saveFolder;
    bool image;
    const char* folderText;  // null: the folder the row set up
    const char* written;     // file expected after the run, or null
};

class ZiridaViewerBatchEnd : public ZiridaViewerBatchTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ZiridaViewerBatchEnd, ResultNamesTheSaveFolder) {
    const EndCase& row = GetParam();
    const std::string contents = row.image ? Image("a.jpg").toStdString() + "\n" : std::string("\n\r\n");
    const QString list = List("list.txt", contents);
    std::filesystem::create_directories(m_dir / "out");
    Build();
    CViewerSettings& settings = m_window->viewerSettings();
    settings.batchProcessing.savebatchproc = row.save;
    settings.saveOptions.usesavepath = row.saveFolder ? 1 : 0;
    settings.saveOptions.savepath = QString::fromStdString(PathOf("out"));
    RunBatch(list);

    const int images = row.image ? 1 : 0;
    EXPECT_EQ(States(), row.image ? (std::vector<int>{2, 3, 6, 0}) : std::vector<int>{0});
    EXPECT_EQ(m_result.text, QStringLiteral("Batch-Processing successfully done"));
    EXPECT_EQ(m_result.counts, (QStringList{QString::number(images), QString::number(images), "0"}));
    EXPECT_EQ(m_result.folder, row.folderText != nullptr ? QString::fromUtf8(row.folderText)
                                                         : QString::fromStdString(PathOf("out")));
    if (row.written != nullptr) {
        EXPECT_TRUE(std::filesystem::exists(PathOf(row.written))) << row.written;
    }
    EXPECT_FALSE(std::filesystem::exists(PathOf("a_zirida.jpg")));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ZiridaViewerBatchEnd,
    ::testing::Values(EndCase{"SavingOff", false, true, true, "Enhanced images are not saved!", nullptr},
                      EndCase{"SaveFolderSet", true, true, true, nullptr, "out/a_zirida.jpg"},
                      EndCase{"ListWithoutNames", true, false, false, "", nullptr}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// The processing modes: settings value, checked actions, page, mode and
// group boxes, each switched to from batch mode.
struct ModeCase {
    const char* name;
    int mode;
    int setting;
    bool singleChecked;
    bool batchChecked;
    int page;
    int processingMode;
    bool batchBoxShown;
};

class ZiridaViewerProcessingMode : public ZiridaViewerBatchTest,
                                   public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ZiridaViewerProcessingMode, SetsActionsPageAndGroupBoxes) {
    const ModeCase& row = GetParam();
    Build();
    m_window->SetProcessingMode(1);
    m_window->form().pLabelBatchProcessing->setText(QStringLiteral("old"));
    m_window->SetProcessingMode(row.mode);
    const Ui::ZiridaViewerClass& ui = m_window->form();
    EXPECT_EQ(m_window->viewerSettings().mode, row.setting);
    EXPECT_EQ(ui.actionSingle_Image_Processing->isChecked(), row.singleChecked);
    EXPECT_EQ(ui.actionBatch_Processing->isChecked(), row.batchChecked);
    EXPECT_EQ(ui.pStackedWidgetViewerMode->currentIndex(), row.page);
    EXPECT_EQ(m_window->BatchProcessingMode(), row.processingMode);
    EXPECT_EQ(!ui.pGroupBoxBatchProcessing->isHidden(), row.batchBoxShown);
    EXPECT_EQ(ui.pGroupBoxSelectImages->isHidden(), row.batchBoxShown);
    EXPECT_EQ(ui.pLabelBatchProcessing->text().isEmpty(), row.mode == 1);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ZiridaViewerProcessingMode,
    ::testing::Values(ModeCase{"SingleImage", 0, 0, true, false, 0, 0, false},
                      ModeCase{"Batch", 1, 1, false, true, 0, 1, true},
                      ModeCase{"HotFolderPageKeepsTheMode", 2, 2, false, false, 1, 1, true},
                      ModeCase{"OtherValueShowsTheViewer", 7, 0, true, false, 0, 1, true}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(ZiridaViewerBatchTest, BatchFileFilterOffersImagesListsAndAllFiles) {
    Build();
    struct Row {
        QStringList extensions;
        QString filter;
    };
    const QString images = QStringLiteral(
        "Image files (*.jpg *.jpeg *.tif *.tiff *.png);;Jpg files (*.jpg *.jpeg);;Tif files (*.tif *.tiff);;"
        "Png files (*.png);;");
    const std::vector<Row> rows{
        {{}, QStringLiteral("All Files (*.*)")},
        {{"jpg", "tif", "png", "txt", "lst"},
         images + QStringLiteral("Image text files (*.txt *.lst);;All Files (*.*)")},
        {{"jpg", "tif", "png"}, images + QStringLiteral("All Files (*.*)")},
        {{"lst"}, QStringLiteral("Image text files (*.lst);;All Files (*.*)")},
    };
    for (const Row& row : rows) {
        QString filter = QStringLiteral("stale");
        m_window->GetBatchFileFilter(row.extensions, filter);
        EXPECT_EQ(filter, row.filter) << row.extensions.join(',').toStdString();
    }
}

TEST_F(ZiridaViewerBatchTest, ParametersTheLibraryDoesNotTakeStopTheStart) {
    Build();
    // Without its instance the library refuses every parameter set.
    m_window->Enhancer()->DeleteEnhancementObject();
    m_window->SetProcessingMode(1);
    m_window->UpdateControls();
    m_answerer.AnswerMessageBox(QMessageBox::Ok);
    m_window->form().pButtonBatchProcessing->click();
    QTest::qWait(50);
    ASSERT_EQ(m_answerer.MessageBoxTexts().size(), 1);
    EXPECT_TRUE(m_answerer.MessageBoxTexts().at(0).startsWith(QStringLiteral("Start BatchProcessing: ")))
        << m_answerer.MessageBoxTexts().at(0).toStdString();
    // No file dialog was opened and no run started.
    EXPECT_TRUE(m_answerer.Unexpected().isEmpty())
        << m_answerer.Unexpected().join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(m_window->BatchProcessingMode(), 1);
    EXPECT_FALSE(m_window->BatchProcessing()->isRunning());
}

}  // namespace
