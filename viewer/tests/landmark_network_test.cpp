// The facial landmark network places the eyes that red-eye correction works
// on. Started from the build folder with no data-folder setting, the window
// finds the network the build wrote and Enhance corrects both red eyes of
// the shared portrait; when the network cannot be loaded, the window says
// so once, in its language, instead of leaving the eyes red without a word.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "faces/facial_landmark_detection.h"
#include "faces/model_files.h"
#include "support/image_folder.h"
#include "support/modal_answerer.h"
#include "support/panel_test_window.h"
#include "testing/shared_data.h"
#include "viewer/driver/batch_processing.h"
#include "viewer/driver/enhance.h"

namespace {

using viewer_testing::ModalAnswerer;

constexpr const char* kPortrait = "testdata/photos/portrait-redeye.png";

// The data-folder setting as the test wants it (unset, or a folder), put
// back as it was when the guard ends. Made before the window, whose library
// instance loads the network at its first face.
class DataFolderSetting {
  public:
    explicit DataFolderSetting(const std::optional<std::string>& folder) {
        const char* value = std::getenv(kDataDirVariable);
        if (value != nullptr) m_saved = value;
        if (folder)
            setenv(kDataDirVariable, folder->c_str(), 1);
        else
            unsetenv(kDataDirVariable);
    }
    ~DataFolderSetting() {
        if (m_saved)
            setenv(kDataDirVariable, m_saved->c_str(), 1);
        else
            unsetenv(kDataDirVariable);
    }
    DataFolderSetting(const DataFolderSetting&) = delete;
    DataFolderSetting& operator=(const DataFolderSetting&) = delete;

  private:
    std::optional<std::string> m_saved;
};

// Red above the mean of green and blue, averaged over the 7 x 7 pixels
// around a point of a record whose pixels are three bytes, red first.
double MeanRedExcess(const AV_Image& image, int cx, int cy) {
    double sum = 0.0;
    int n = 0;
    for (int y = std::max(0, cy - 3); y <= std::min(image.Height - 1, cy + 3); ++y)
        for (int x = std::max(0, cx - 3); x <= std::min(image.Width - 1, cx + 3); ++x) {
            const unsigned char* p = image.Data + size_t(y) * size_t(image.BytesPerLine) + 3 * size_t(x);
            sum += int(p[0]) - (int(p[1]) + int(p[2])) / 2.0;
            ++n;
        }
    return n > 0 ? sum / n : 0.0;
}

// The portrait copied into a folder of its own (so the thumbnail strip
// reads only it) and opened; empty when the shared photo is absent.
QString OpenPortrait(ZiridaViewer& window, const viewer_testing::ImageFolder& folder) {
    const std::string shared = testing_support::SharedDir();
    if (shared.empty()) return QString();
    const QImage portrait(QString::fromStdString(shared + "/" + kPortrait));
    if (portrait.isNull()) return QString();
    const QString path = folder.pathOf(QStringLiteral("portrait.png"));
    EXPECT_TRUE(portrait.save(path, "PNG"));
    QString errMsg;
    EXPECT_TRUE(window.OpenImage(path, errMsg)) << errMsg.toStdString();
    return path;
}

#define SKIP_WITHOUT_PORTRAIT(path)                                                              \
    if ((path).isEmpty())                                                                        \
    GTEST_SKIP() << "shared test photo " << kPortrait << " absent (ZIRIDA_SHARED_DIR): nothing " \
                 << "to correct"

TEST(LandmarkNetworkTest, EnhanceCorrectsBothRedEyesWithoutADataFolderSetting) {
    const DataFolderSetting unset(std::nullopt);
    viewer_testing::ImageFolder folder;
    viewer_testing::PanelTestWindow window;
    ModalAnswerer answerer;
    SKIP_WITHOUT_PORTRAIT(OpenPortrait(*window, folder));
    const AV_Image& original = window->Enhancer()->GetOriginalImage();

    window->form().pButtonEnhance->click();
    ASSERT_EQ(window->VersionCounter(), 1) << answerer.MessageBoxTexts().join(" | ").toStdString();
    EXPECT_TRUE(answerer.MessageBoxTexts().isEmpty()) << answerer.MessageBoxTexts().join(" | ").toStdString();
    EXPECT_TRUE(answerer.Unexpected().isEmpty()) << answerer.Unexpected().join(", ").toStdString();

    const AV_Image& version = window->Enhancer()->GetVersionImage(0);
    ASSERT_GE(version.FaceCount, 1u);
    const AV_FaceResult& face = version.Faces[0];
    ASSERT_EQ(face.EyeCount, 2);
    EXPECT_FALSE(window->Enhancer()->FaceWithoutEyes(0));
    EXPECT_EQ(version.RedEyeProcessedCount, 2u);
    for (const AV_EyeRect& eye : face.Eyes) {
        SCOPED_TRACE(::testing::Message() << "eye at " << eye.x << "," << eye.y);
        const double before = MeanRedExcess(original, eye.x, eye.y);
        ASSERT_GT(before, 40.0) << "the portrait's pupil is not red";
        EXPECT_LT(MeanRedExcess(version, eye.x, eye.y), before / 3);
    }
}

struct NoticeRow {
    int language;  // of the window
    const char* name;
    const char* words;  // UTF-8, part of the notice in that language
};

std::ostream& operator<<(std::ostream& os, const NoticeRow& row) { return os << row.name; }

// The program's own folder holds no network: with an empty data folder the
// network cannot be loaded, and the face keeps no eyes.
class WithoutLandmarkNetwork : public ::testing::Test {
  protected:
    ~WithoutLandmarkNetwork() override { m_window->SetLanguage(0); }

    QTemporaryDir m_emptyDataFolder;
    const DataFolderSetting m_setting{m_emptyDataFolder.path().toStdString()};
    viewer_testing::ImageFolder m_folder;
    viewer_testing::PanelTestWindow m_window;
    ModalAnswerer m_answerer;
};

class MissingLandmarkNetworkTest : public WithoutLandmarkNetwork,
                                   public ::testing::WithParamInterface<NoticeRow> {};

TEST_P(MissingLandmarkNetworkTest, IsToldInTheWindowsLanguage) {
    const NoticeRow& row = GetParam();
    ASSERT_TRUE(m_emptyDataFolder.isValid());
    ASSERT_FALSE(FindModelFiles(kLandmarkModelName).found) << "a landmark network lies beside the program";
    m_window->SetLanguage(row.language);
    SKIP_WITHOUT_PORTRAIT(OpenPortrait(*m_window, m_folder));

    m_answerer.AnswerMessageBox(QMessageBox::Ok);
    m_window->form().pButtonEnhance->click();
    ASSERT_EQ(m_window->VersionCounter(), 1);
    EXPECT_TRUE(m_window->Enhancer()->FaceWithoutEyes(0));
    ASSERT_EQ(m_answerer.MessageBoxTexts().size(), 1);
    const QString notice = m_answerer.MessageBoxTexts().first();
    EXPECT_TRUE(notice.contains(QString::fromUtf8(row.words))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("ZIRIDA_DATA_DIR"))) << notice.toStdString();
    EXPECT_TRUE(m_answerer.Unexpected().isEmpty()) << m_answerer.Unexpected().join(", ").toStdString();
}

// The red-eye mode's start tells it too, before how to mark the eyes; the
// enhancement after it does not tell it again.
TEST_F(WithoutLandmarkNetwork, IsToldOncePerRun) {
    ASSERT_TRUE(m_emptyDataFolder.isValid());
    SKIP_WITHOUT_PORTRAIT(OpenPortrait(*m_window, m_folder));
    m_answerer.AnswerMessageBox(QMessageBox::Ok);
    m_answerer.AnswerMessageBox(QMessageBox::Ok);
    m_window->form().pButtonInteractiveRER->click();
    ASSERT_EQ(m_window->RerActive(), 1) << m_answerer.MessageBoxTexts().join(" | ").toStdString();
    ASSERT_EQ(m_answerer.MessageBoxTexts().size(), 2);
    EXPECT_TRUE(m_answerer.MessageBoxTexts().at(0).contains(QStringLiteral("could not be loaded")))
        << m_answerer.MessageBoxTexts().at(0).toStdString();
    m_window->form().pButtonInteractiveRER->click();
    ASSERT_EQ(m_window->RerActive(), 0);

    m_window->form().pButtonEnhance->click();
    EXPECT_EQ(m_window->VersionCounter(), 2);
    EXPECT_EQ(m_answerer.MessageBoxTexts().size(), 2);
    EXPECT_EQ(m_answerer.Pending(), 0u);
    EXPECT_TRUE(m_answerer.Unexpected().isEmpty()) << m_answerer.Unexpected().join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, MissingLandmarkNetworkTest,
    ::testing::Values(NoticeRow{0, "English", "facial landmark network could not be loaded"},
                      NoticeRow{1, "German", "Netz f\xc3\xbcr Gesichtsmerkmale"},
                      NoticeRow{2, "French", "r\xc3\xa9seau des rep\xc3\xa8res du visage"},
                      NoticeRow{4, "Spanish", "red de puntos faciales"}),
    [](const ::testing::TestParamInfo<NoticeRow>& info) { return std::string(info.param.name); });

// In a batch the worker notes it; the window tells it once the batch's
// result has been shown, without holding up the batch.
TEST_F(WithoutLandmarkNetwork, ABatchTellsItAfterItsResult) {
    ASSERT_TRUE(m_emptyDataFolder.isValid());
    const std::string shared = testing_support::SharedDir();
    const QImage portrait(QString::fromStdString(shared + "/" + kPortrait));
    if (shared.empty() || portrait.isNull())
        GTEST_SKIP() << "shared test photo " << kPortrait
                     << " absent (ZIRIDA_SHARED_DIR): nothing to correct";
    const QString photo = m_folder.pathOf(QStringLiteral("portrait.png"));
    ASSERT_TRUE(portrait.save(photo, "PNG"));
    const QString list = m_folder.pathOf(QStringLiteral("portrait.lst"));
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(photo.toUtf8() + "\n");
    }

    m_window->BatchProcessing()->setDelays(0, 1);
    m_window->SetProcessingMode(1);
    m_window->UpdateControls();
    m_answerer.AnswerFileDialog(list);
    bool resultShown = false;
    m_answerer.AnswerDialog([&](QDialog* dialog) {
        resultShown = true;
        dialog->accept();
    });
    m_answerer.AnswerMessageBox(QMessageBox::Ok);
    m_window->form().pButtonBatchProcessing->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->BatchProcessingMode() == 1; }, 300000));
    EXPECT_TRUE(resultShown);
    ASSERT_EQ(m_answerer.MessageBoxTexts().size(), 1);
    EXPECT_TRUE(m_answerer.MessageBoxTexts().first().contains(QStringLiteral("could not be loaded")))
        << m_answerer.MessageBoxTexts().first().toStdString();
    EXPECT_EQ(m_answerer.Pending(), 0u);
    EXPECT_TRUE(m_answerer.Unexpected().isEmpty()) << m_answerer.Unexpected().join(", ").toStdString();
}

}  // namespace
