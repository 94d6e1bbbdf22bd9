// The main window and its thumbnail strip: opening an image shows its
// folder in the strip with the image selected, choosing another thumbnail
// opens that file, choosing the open one or choosing while a batch runs
// opens nothing, and closing the window empties the strip.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <memory>

#include "support/image_folder.h"
#include "support/modal_answerer.h"
#include "viewer/config/viewer_settings.h"
#include "viewer/driver/batch_processing.h"
#include "viewer/driver/enhance.h"
#include "viewer/panels/thumbnail_list_model.h"
#include "viewer/panels/widget_image_thumbnails.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

using viewer_testing::ImageFolder;
using viewer_testing::ModalAnswerer;

class ZiridaViewerThumbnailsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QSettings store(CViewerSettings::kOrganisation, CViewerSettings::kApplication);
        store.clear();
        store.setValue(QStringLiteral("language"), 0);
        store.sync();
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                      QStringLiteral("/ZiridaViewerLastPars.ini"));
        m_window = std::make_unique<ZiridaViewer>(nullptr, Qt::Window);
        m_strip = m_window->Thumbnails();
        // Three photos told apart by their widths.
        for (int i = 0; i < 3; ++i)
            m_names << m_folder.write(QStringLiteral("photo_%1.jpg").arg(i), QSize(40 + 10 * i, 30));
    }
    void TearDown() override {
        m_window.reset();
        QSettings(CViewerSettings::kOrganisation, CViewerSettings::kApplication).clear();
    }

    int OriginalWidth() const { return int(m_window->Enhancer()->GetOriginalImage().Width); }
    int CurrentRow() const { return m_strip->form().pListViewThumbnails->currentIndex().row(); }

    ModalAnswerer m_answerer;
    ImageFolder m_folder;
    QStringList m_names;
    std::unique_ptr<ZiridaViewer> m_window;
    CWidgetImageThumbnails* m_strip = nullptr;
};

TEST_F(ZiridaViewerThumbnailsTest, OpeningShowsTheFolderAndAThumbnailOpensItsFile) {
    QString errMsg;
    ASSERT_TRUE(m_window->OpenImage(m_folder.pathOf(m_names[1]), errMsg)) << errMsg.toStdString();
    EXPECT_EQ(OriginalWidth(), 50);
    ASSERT_EQ(m_strip->model()->rowCount(), 3);
    EXPECT_EQ(CurrentRow(), 1);
    EXPECT_TRUE(m_strip->folderScanFlag());

    m_strip->form().pListViewThumbnails->setCurrentIndex(m_strip->model()->index(2));
    EXPECT_EQ(OriginalWidth(), 60);
    EXPECT_EQ(CurrentRow(), 2);
    EXPECT_TRUE(m_answerer.Unexpected().isEmpty())
        << m_answerer.Unexpected().join(QStringLiteral(", ")).toStdString();
}

TEST_F(ZiridaViewerThumbnailsTest, TheOpenImagesThumbnailReloadsNothing) {
    QString errMsg;
    ASSERT_TRUE(m_window->OpenImage(m_folder.pathOf(m_names[0]), errMsg)) << errMsg.toStdString();
    // The file changes on disk; choosing its thumbnail must not read it.
    m_folder.write(m_names[0], QSize(90, 30));
    m_strip->listItemClicked(m_strip->model()->index(0));
    EXPECT_EQ(OriginalWidth(), 40);
    // A name the folder listing does not hold is ignored as well.
    emit m_strip->signalOpenImage(QStringLiteral("not_listed.jpg"));
    EXPECT_EQ(OriginalWidth(), 40);
}

// A batch start shows its list in the strip and selects the first row; that
// selection, and any choice while the run lasts, opens nothing beside the
// worker.
TEST_F(ZiridaViewerThumbnailsTest, WhileABatchRunsAThumbnailOpensNothing) {
    QString errMsg;
    ASSERT_TRUE(m_window->OpenImage(m_folder.pathOf(m_names[0]), errMsg)) << errMsg.toStdString();
    // The worker waits before its first image; the checks fall into that
    // wait, then the run of one image ends.
    ASSERT_TRUE(m_window->EnhancementAvailable());
    m_window->BatchProcessing()->setDelays(1000, 1);
    AV_EnhanceParFile quick = m_window->ParameterSet();
    quick.Pars.RERmode = 0;
    quick.Pars.NoiseRedMode = 0;
    quick.Pars.FDmode = 0;
    m_window->SetParameterSet(quick, false);
    m_window->SetProcessingMode(1);
    m_window->UpdateControls();
    m_answerer.AnswerFileDialog(m_folder.pathOf(m_names[2]));
    m_answerer.AnswerDialog([](QDialog* dialog) { dialog->accept(); });
    m_window->form().pButtonBatchProcessing->click();
    ASSERT_EQ(m_window->BatchProcessingMode(), 2);
    ASSERT_EQ(m_strip->model()->rowCount(), 1);
    EXPECT_EQ(OriginalWidth(), 40);
    emit m_strip->signalOpenImage(m_names[1]);
    EXPECT_EQ(OriginalWidth(), 40);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window->BatchProcessingMode() == 1; }, 20000));
}

TEST_F(ZiridaViewerThumbnailsTest, ClosingTheWindowEmptiesTheStrip) {
    QString errMsg;
    ASSERT_TRUE(m_window->OpenImage(m_folder.pathOf(m_names[0]), errMsg)) << errMsg.toStdString();
    ASSERT_EQ(m_strip->model()->rowCount(), 3);
    m_window->close();
    EXPECT_EQ(m_strip->model()->rowCount(), 0);
}

}  // namespace
