// The main window's work flows driven through the real window: opening
// photos of a folder (position, size text, metadata tool tip, control
// states), an already-enhanced file, the save-name rule, the open dialogs'
// filters, the display modes' preconditions and captions, and saving the
// shown version beside the original.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "enhancer/tests/killed_replace.h"
#include "platform/files/file_services.h"
#include "platform/files/temporary_name.h"
#include "platform/process/child_process.h"
#include "platform/tests/helpers/exfat_folder.h"
#include "platform/tests/helpers/killed_copy.h"
#include "platform/tests/helpers/name_limit_folder.h"
#include "platform/tests/helpers/no_exchange_folder.h"
#include "platform/tests/helpers/separate_volume.h"
#include "platform/window/message_text.h"
#include "platform/window/window_placement.h"
#include "support/killed_save.h"
#include "support/modal_answerer.h"
#include "support/save_gate.h"
#include "testing/shared_data.h"
#include "viewer/config/viewer_settings.h"
#include "viewer/driver/enhance.h"
#include "viewer/panels/image_label.h"
#include "viewer/shell/save_name.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

using viewer_testing::ModalAnswerer;

QString PhotosDir() {
    const std::string shared = testing_support::SharedDir();
    return shared.empty() ? QString() : QString::fromStdString(shared) + QStringLiteral("/testdata/photos");
}

// A small JPEG written by Qt; with a mark the file carries a comment
// segment right after its start marker, as the viewer's own saves do.
void WriteJpeg(const QString& path, int width, int height, const QByteArray& comment = QByteArray()) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 4 % 256, y * 4 % 256, 96));
    ASSERT_TRUE(image.save(path, "JPG"));
    if (comment.isEmpty()) return;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    const int length = comment.size() + 2;
    QByteArray segment("\xFF\xFE", 2);
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(comment);
    bytes.insert(2, segment);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class MainWindowFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QSettings store(CViewerSettings::kOrganisation, CViewerSettings::kApplication);
        store.clear();
        // A stored language: no first-start question.
        store.setValue(QStringLiteral("language"), 0);
        store.sync();
        // The window's data folder; no parameter file of an earlier window
        // of this test program remains.
        QCoreApplication::setApplicationName(QStringLiteral("ZiridaViewer"));
        QCoreApplication::setOrganizationName(QStringLiteral("Arvelle"));
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                      QStringLiteral("/ZiridaViewerLastPars.ini"));
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override {
        m_window.reset();
        QSettings(CViewerSettings::kOrganisation, CViewerSettings::kApplication).clear();
    }

    // The window; the start reports the missing parameter file.
    void Build() {
        m_window = std::make_unique<ZiridaViewer>(nullptr, Qt::Window);
        ASSERT_EQ(m_answerer.Pending(), 0u);
        m_window->viewerSettings().imagesPath = m_dir.path();
    }
    const Ui::ZiridaViewerClass& ui() const { return m_window->form(); }
    QString PathOf(const QString& name) const { return m_dir.path() + QStringLiteral("/") + name; }
    // Opens through the open button and its dialog.
    void OpenThroughDialog(const QString& path) {
        m_answerer.AnswerFileDialog(path);
        ui().pButtonOpenImage->click();
    }
    void ExpectNoUnexpectedBoxes() const {
        EXPECT_TRUE(m_answerer.Unexpected().isEmpty())
            << m_answerer.Unexpected().join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(m_answerer.Pending(), 0u);
    }

    QTemporaryDir m_dir;
    ModalAnswerer m_answerer;
    std::unique_ptr<ZiridaViewer> m_window;
};

TEST_F(MainWindowFlowTest, WithoutAnImageOnlyOpeningIsOffered) {
    Build();
    m_window->UpdateControls();
    EXPECT_TRUE(ui().pButtonOpenImage->isEnabled());
    EXPECT_TRUE(ui().actionOpen_Image->isEnabled());
    for (QWidget* button :
         {static_cast<QWidget*>(ui().pButtonEnhance), static_cast<QWidget*>(ui().pButtonSave),
          static_cast<QWidget*>(ui().pButtonInteractiveRER), static_cast<QWidget*>(ui().pButtonShowOriginal),
          static_cast<QWidget*>(ui().pButtonShowPrevious), static_cast<QWidget*>(ui().pButtonShowNext),
          static_cast<QWidget*>(ui().pButtonNextImage), static_cast<QWidget*>(ui().pButtonPreviousImage)})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_EQ(ui().pLabelImageOfImage->text(), QStringLiteral("0/0"));
    EXPECT_EQ(ui().pLabelEnhancedImageOfImage->text(), QStringLiteral("0/0"));
    EXPECT_EQ(ui().pButtonShowOriginal->text(), QStringLiteral("Show Enhanced"));
    EXPECT_EQ(ui().pButtonBatchProcessing->text(), QStringLiteral("Select Images......"));
    EXPECT_EQ(ui().pButtonInteractiveRER->text(), QStringLiteral("Start RER"));
    ExpectNoUnexpectedBoxes();
}

// Records the status line's text and the application's cursor each time
// the status bar is painted.
class StatusPaints : public QObject {
  public:
    explicit StatusPaints(QStatusBar* bar) : m_bar(bar) { bar->installEventFilter(this); }
    // Whether the bar was painted showing text under the wait cursor.
    bool PaintedUnderTheWaitCursor(const QString& text) const {
        return m_painted.contains(text + QStringLiteral(" (wait cursor)"));
    }
    const QStringList& Painted() const { return m_painted; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_bar && event->type() == QEvent::Paint) {
            const QCursor* cursor = QApplication::overrideCursor();
            m_painted << m_bar->currentMessage() + (cursor != nullptr && cursor->shape() == Qt::WaitCursor
                                                        ? QStringLiteral(" (wait cursor)")
                                                        : QString());
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QStatusBar* m_bar;
    QStringList m_painted;
};

// Opening and enhancing show their status text and the wait cursor on the
// screen before the work starts, and lift the cursor when it ends.
TEST_F(MainWindowFlowTest, OpeningAndEnhancingShowTheirTextUnderTheWaitCursorWhileTheyWork) {
    const QString path = PathOf(QStringLiteral("photo.jpg"));
    WriteJpeg(path, 64, 48);
    Build();
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    StatusPaints paints(m_window->statusBar());
    OpenThroughDialog(path);
    ASSERT_EQ(ui().pLabelImageInfo->text().isEmpty(), false);
    EXPECT_TRUE(paints.PaintedUnderTheWaitCursor(QStringLiteral("Opening Image...")))
        << paints.Painted().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    if (!m_window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
    ui().pButtonEnhance->click();
    EXPECT_TRUE(paints.PaintedUnderTheWaitCursor(QStringLiteral("Enhancing Image...")))
        << paints.Painted().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ExpectNoUnexpectedBoxes();
}

TEST_F(MainWindowFlowTest, OpeningTheFirstOfFivePhotosShowsItsPositionSizeAndFacts) {
    const QString photos = PhotosDir();
    if (photos.isEmpty() || !QFileInfo::exists(photos + QStringLiteral("/path-forest.jpg")) ||
        !QFileInfo::exists(photos + QStringLiteral("/astronaut.png")))
        GTEST_SKIP() << "shared test photos not found (set ZIRIDA_SHARED_DIR)";
    // Five photos of one folder, listed by name.
    const std::pair<const char*, const char*> copies[] = {
        {"a_forest.jpg", "path-forest.jpg"}, {"b_astronaut.png", "astronaut.png"},
        {"c_forest.jpg", "path-forest.jpg"}, {"d_astronaut.png", "astronaut.png"},
        {"e_forest.jpg", "path-forest.jpg"},
    };
    for (const auto& [name, source] : copies)
        ASSERT_TRUE(
            QFile::copy(photos + QStringLiteral("/") + QLatin1String(source), PathOf(QLatin1String(name))));
    Build();

    OpenThroughDialog(PathOf(QStringLiteral("a_forest.jpg")));
    ExpectNoUnexpectedBoxes();
    EXPECT_EQ(ui().pLabelImageOfImage->text(), QStringLiteral("1/5"));
    EXPECT_EQ(ui().pLabelEnhancedImageOfImage->text(), QStringLiteral("0/0"));
    EXPECT_EQ(ui().pLabelImageInfo->text(), QStringLiteral("Size: 2560x1600 Pixel, 3.91 MPixel"));
    EXPECT_EQ(ui().pLabelImageOrigFilename->text(), PathOf(QStringLiteral("a_forest.jpg")));
    // The photo carries EXIF facts.
    EXPECT_TRUE(
        ui().pLabelImageOrigFilename->toolTip().startsWith(QStringLiteral("Available image metadata: \n")))
        << ui().pLabelImageOrigFilename->toolTip().toStdString();
    EXPECT_EQ(ui().pLabelImageVersion->text(), QStringLiteral("Original Image"));
    EXPECT_TRUE(m_window->ImageLabel()->hasImage());
    EXPECT_TRUE(ui().pLabelImageEnhanceSize->text().startsWith(QStringLiteral("Size: 2560x1600 Pixel")));
    EXPECT_TRUE(ui().pLineEditDisplayPercentage->text().endsWith(QStringLiteral("%")));

    const bool library = m_window->EnhancementAvailable();
    EXPECT_TRUE(ui().pButtonNextImage->isEnabled());
    EXPECT_FALSE(ui().pButtonPreviousImage->isEnabled());
    EXPECT_EQ(ui().pButtonEnhance->isEnabled(), library);
    EXPECT_EQ(ui().actionEnhance_Image->isEnabled(), library);
    EXPECT_EQ(ui().pButtonInteractiveRER->isEnabled(), library);
    EXPECT_FALSE(ui().pButtonSave->isEnabled());
    EXPECT_FALSE(ui().actionSave_Image->isEnabled());
    EXPECT_FALSE(ui().pButtonShowOriginal->isEnabled());
    EXPECT_FALSE(ui().pButtonShowPrevious->isEnabled());
    EXPECT_FALSE(ui().pButtonShowNext->isEnabled());
    EXPECT_EQ(m_window->viewerSettings().imagesPath, m_dir.path());

    // The next image of the folder, a PNG without EXIF facts.
    ui().pButtonNextImage->click();
    ExpectNoUnexpectedBoxes();
    EXPECT_EQ(ui().pLabelImageOfImage->text(), QStringLiteral("2/5"));
    EXPECT_EQ(ui().pLabelImageInfo->text(), QStringLiteral("Size: 512x512 Pixel, 0.25 MPixel"));
    EXPECT_EQ(ui().pLabelImageOrigFilename->toolTip(), QStringLiteral("No Image metadata available"));
    EXPECT_TRUE(ui().pButtonPreviousImage->isEnabled());
    ui().pButtonPreviousImage->click();
    EXPECT_EQ(ui().pLabelImageOfImage->text(), QStringLiteral("1/5"));
    ExpectNoUnexpectedBoxes();
}

class AlreadyEnhancedTest : public MainWindowFlowTest,
                            public ::testing::WithParamInterface<QMessageBox::StandardButton> {};

TEST_P(AlreadyEnhancedTest, AsksAndStillShowsTheImage) {
    WriteJpeg(PathOf(QStringLiteral("marked.jpg")), 64, 48, QByteArrayLiteral("ZIRIDA V3 test"));
    Build();
    m_answerer.AnswerFileDialog(PathOf(QStringLiteral("marked.jpg")));
    m_answerer.AnswerMessageBox(GetParam());
    ui().pButtonOpenImage->click();
    ExpectNoUnexpectedBoxes();
    ASSERT_EQ(m_answerer.MessageBoxTexts().size(), 1);
    EXPECT_TRUE(m_answerer.MessageBoxTexts().at(0).startsWith(
        QStringLiteral("Open Image: This image appears to have been already enhanced by ZIRIDA!")))
        << m_answerer.MessageBoxTexts().at(0).toStdString();
    EXPECT_TRUE(m_window->ImageLabel()->hasImage());
    EXPECT_EQ(ui().pLabelImageInfo->text(), QStringLiteral("Size: 64x48 Pixel, 0.00 MPixel"));
    EXPECT_EQ(ui().pLabelImageOfImage->text(), QStringLiteral("1/1"));
    EXPECT_EQ(ui().pButtonEnhance->isEnabled(), m_window->EnhancementAvailable());
}

INSTANTIATE_TEST_SUITE_P(Answers, AlreadyEnhancedTest, ::testing::Values(QMessageBox::Yes, QMessageBox::No),
                         [](const ::testing::TestParamInfo<QMessageBox::StandardButton>& info) {
                             return info.param == QMessageBox::Yes ? std::string("Yes") : std::string("No");
                         });

// The save name of an original under the save options. Batch rows decide
// without a dialog; interactive rows accept the dialog with `chosen`.
struct SaveNameRow {
    const char* name;
    const char* original;
    const char* tag;
    bool useSavePath;
    bool batch;
    // Interactive: the name typed into the save dialog (in the folder).
    const char* chosen;
    // A file of this name exists before the save-name step.
    const char* existing;
    // Expected: the name in the folder (or the save folder), or empty when
    // the step refuses; then the message (batch text without the image
    // path, or the box text).
    const char* expected;
    const char* message;
};

class SaveNameTest : public MainWindowFlowTest, public ::testing::WithParamInterface<SaveNameRow> {};

TEST_P(SaveNameTest, FollowsTheOriginalsNameAndTheSaveOptions) {
    const SaveNameRow& row = GetParam();
    const QString original = PathOf(QLatin1String(row.original));
    WriteJpeg(original, 16, 16);
    QDir(m_dir.path()).mkdir(QStringLiteral("out"));
    if (*row.existing != '\0') WriteJpeg(PathOf(QLatin1String(row.existing)), 8, 8);
    Build();
    OpenThroughDialog(original);
    ASSERT_EQ(ui().pLabelImageOfImage->text().isEmpty(), false);
    CSaveOptions& save = m_window->viewerSettings().saveOptions;
    save.defaultextension = QLatin1String(row.tag);
    save.usesavepath = row.useSavePath ? 1 : 0;
    // The identical-name rows save into the image's folder spelt in upper
    // case (a folder that does not exist here), the others into "out".
    save.savepath = *row.tag == '\0' ? m_dir.path().toUpper() : PathOf(QStringLiteral("out"));

    const QString expectedMessage = QString::fromUtf8(row.message).arg(original);
    if (!row.batch) {
        m_answerer.AnswerFileDialog(PathOf(QLatin1String(row.chosen)));
        if (*row.expected == '\0') m_answerer.AnswerMessageBox(QMessageBox::Ok);
    }
    QString saveName;
    QString errMsg;
    const bool ok = m_window->BuildSaveFileName(row.batch, saveName, errMsg);
    ExpectNoUnexpectedBoxes();
    if (*row.expected != '\0') {
        EXPECT_TRUE(ok);
        EXPECT_EQ(saveName, PathOf(QLatin1String(row.expected)));
        EXPECT_TRUE(errMsg.isEmpty()) << errMsg.toStdString();
    } else {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(saveName.isEmpty());
        if (row.batch) {
            EXPECT_EQ(errMsg, original + QStringLiteral(" : ") + expectedMessage);
        } else {
            EXPECT_TRUE(errMsg.isEmpty());
            EXPECT_EQ(m_answerer.MessageBoxTexts().last(), QStringLiteral("Save Image: ") + expectedMessage);
        }
    }
}

const char kIdentical[] =
    "Image will not be saved, as chosen filename \n%1\n is identical to original filename.\n Change default "
    "extension or select different destination path.";

// Another name of the photo's own file: the name chosen, then the photo.
const char kLeadsToThePhoto[] =
    "Image will not be saved, as chosen filename\n%1\nleads to the open image\n%2\nand would replace "
    "it.\nChange default extension or select different destination path.";

// The same refusal as a batch text.
const char kIdenticalBatch[] =
    "Image will not be saved, as chosen filename \n%1\n is identical to original filename.\n Change default "
    "extension or select different destination path. [BuildSaveFileName]";

INSTANTIATE_TEST_SUITE_P(
    Rows, SaveNameTest,
    ::testing::Values(SaveNameRow{"BaseNameUpToTheFirstDot", "photo.final.jpg", "_zirida", false, true, "",
                                  "", "photo_zirida.final.jpg", ""},
                      SaveNameRow{"TagCutAtItsDotKeepsTheType", "photo.jpg", "_zirida.png", false, true, "",
                                  "", "photo_zirida.jpg", ""},
                      SaveNameRow{"TagCannotLeaveTheFolder", "photo.jpg", "_z/../x", false, true, "", "",
                                  "photo_z.jpg", ""},
                      SaveNameRow{"SavePathReplacesTheFolder", "photo.jpg", "_zirida", true, true, "", "",
                                  "out/photo_zirida.jpg", ""},
                      SaveNameRow{"BatchKeepsAnExistingFile", "photo.jpg", "_zirida", false, true, "",
                                  "photo_zirida.jpg", "",
                                  "File already exists, it will not be overwritten. [BuildSaveFileName]"},
                      SaveNameRow{"DialogChoiceIsTaken", "photo.jpg", "_zirida", false, false, "mine.jpg", "",
                                  "mine.jpg", ""},
                      // The save dialog has asked about replacing an existing file; a name
                      // differing only in case reaches the check without that question.
                      SaveNameRow{"OriginalNameIsRefusedInAnyCase", "photo.jpg", "", false, false,
                                  "PHOTO.JPG", "", "", kIdentical},
                      SaveNameRow{"BatchRefusesTheOriginalsName", "photo.jpg", "", true, true, "", "", "",
                                  kIdenticalBatch}),
    [](const ::testing::TestParamInfo<SaveNameRow>& info) { return std::string(info.param.name); });

// A photo with a 250-character name: the save dialog proposes a name the
// file system takes, and says why a longer typed name is refused.
TEST_F(MainWindowFlowTest, ALongNameProposesASaveNameWithinTheLimit) {
    ASSERT_EQ(FileNameLimit(m_dir.path()), 255) << "the test folder's file system is not the usual one";
    const QString original = PathOf(QString(250, QLatin1Char('a')) + QStringLiteral(".jpg"));
    WriteJpeg(original, 16, 16);
    Build();
    OpenThroughDialog(original);
    QString proposed;
    QString reason;
    bool reasonShown = false;
    m_answerer.ReadFileDialog([&](QDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name != nullptr) {
            proposed = name->text();
            name->setText(QString(300, QLatin1Char('b')) + QStringLiteral(".jpg"));
        }
        if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("longNameReason"))) {
            reason = label->text();
            reasonShown = label->isVisible();
        }
        dialog->reject();
    });
    QString saveName;
    QString errMsg;
    EXPECT_FALSE(m_window->BuildSaveFileName(false, saveName, errMsg));
    ExpectNoUnexpectedBoxes();
    // The start of the stem, "~" and 16 hexadecimal digits of the whole
    // stem's hash, tag and extension: 255 bytes.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^a{227}~[0-9a-f]{16}_zirida\\.jpg$")).match(proposed).hasMatch())
        << proposed.toStdString();
    EXPECT_TRUE(reasonShown);
    EXPECT_EQ(reason, QStringLiteral(
                          "This name is 304 bytes long; the file system takes names of at most 255 bytes."));
}

// A typed name of 150 two-byte characters passes the dialog, which counts
// characters, and is refused with the reason before anything is written.
TEST_F(MainWindowFlowTest, ATypedNameOverTheLimitIsRefusedWithTheReason) {
    const QString original = PathOf(QStringLiteral("photo.jpg"));
    WriteJpeg(original, 16, 16);
    Build();
    OpenThroughDialog(original);
    const QString typed = PathOf(QString::fromUtf8("\xc3\xa9").repeated(150) + QStringLiteral(".jpg"));
    m_answerer.AnswerFileDialog(typed);
    m_answerer.AnswerMessageBox(QMessageBox::Ok);
    QString saveName;
    QString errMsg;
    EXPECT_FALSE(m_window->BuildSaveFileName(false, saveName, errMsg));
    ExpectNoUnexpectedBoxes();
    EXPECT_TRUE(saveName.isEmpty());
    EXPECT_TRUE(errMsg.isEmpty());
    ASSERT_FALSE(m_answerer.MessageBoxTexts().isEmpty());
    EXPECT_EQ(
        m_answerer.MessageBoxTexts().last(),
        QStringLiteral("Save Image: This name is 304 bytes long; the file system takes names of at most "
                       "255 bytes."));
}

struct FilterRow {
    const char* name;
    QStringList extensions;
    bool imageResult;
    const char* imageFilter;
    bool listResult;
    const char* listFilter;
};

class FileFilterTest : public MainWindowFlowTest, public ::testing::WithParamInterface<FilterRow> {};

TEST_P(FileFilterTest, ListsTheKnownTypesInListOrder) {
    const FilterRow& row = GetParam();
    Build();
    QString images;
    QString lists;
    EXPECT_EQ(m_window->BuildImageFileFilter(row.extensions, images), row.imageResult);
    EXPECT_EQ(images, QLatin1String(row.imageFilter));
    EXPECT_EQ(m_window->BuildImageListFileFilter(row.extensions, lists), row.listResult);
    EXPECT_EQ(lists, QLatin1String(row.listFilter));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FileFilterTest,
    ::testing::Values(
        FilterRow{"OpenDialogTypes",
                  {"jpg", "tif", "png"},
                  true,
                  "Image files (*.jpg *.jpeg *.tif *.tiff *.png);;Jpg files (*.jpg *.jpeg);;Tif files (*.tif "
                  "*.tiff);;Png files (*.png);;",
                  false,
                  ""},
        FilterRow{"BatchTypes",
                  {"jpg", "tif", "png", "txt", "lst"},
                  true,
                  "Image files (*.jpg *.jpeg *.tif *.tiff *.png);;Jpg files (*.jpg *.jpeg);;Tif files (*.tif "
                  "*.tiff);;Png files (*.png);;",
                  true,
                  "Image text files (*.txt *.lst);;"},
        FilterRow{"NoKnownType", {"gif", "JPG"}, false, "", false, ""}),
    [](const ::testing::TestParamInfo<FilterRow>& info) { return std::string(info.param.name); });

TEST_F(MainWindowFlowTest, SupportedImageFilesByTheirSuffix) {
    Build();
    const QStringList types{QStringLiteral("jpg"), QStringLiteral("tif"), QStringLiteral("png")};
    for (const char* suffix : {"jpg", "JPEG", "tif", "TIFF", "png"})
        EXPECT_TRUE(m_window->IsSupportedImageFile(types, QLatin1String(suffix))) << suffix;
    for (const char* suffix : {"bmp", "gif", "", "jp"})
        EXPECT_FALSE(m_window->IsSupportedImageFile(types, QLatin1String(suffix))) << suffix;
}

// A drop of file URLs on the window, as a desktop would deliver it.
void DropFiles(QWidget* window, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
}

TEST_F(MainWindowFlowTest, DroppingOpensTheFirstFileOfASupportedType) {
    WriteJpeg(PathOf(QStringLiteral("a.jpg")), 32, 24);
    WriteJpeg(PathOf(QStringLiteral("b.jpg")), 40, 30);
    QFile bitmap(PathOf(QStringLiteral("c.bmp")));
    ASSERT_TRUE(bitmap.open(QIODevice::WriteOnly));
    bitmap.close();
    Build();

    m_answerer.AnswerMessageBox(QMessageBox::Ok);
    DropFiles(m_window.get(), {PathOf(QStringLiteral("c.bmp")), PathOf(QStringLiteral("a.jpg"))});
    ExpectNoUnexpectedBoxes();
    EXPECT_EQ(m_answerer.MessageBoxTexts().last(),
              QStringLiteral("Open Image: Not supported image format, image cannot be opened"));
    EXPECT_FALSE(m_window->ImageLabel()->hasImage());

    DropFiles(m_window.get(), {PathOf(QStringLiteral("b.jpg")), PathOf(QStringLiteral("a.jpg"))});
    ExpectNoUnexpectedBoxes();
    EXPECT_EQ(ui().pLabelImageInfo->text(), QStringLiteral("Size: 40x30 Pixel, 0.00 MPixel"));
    EXPECT_EQ(ui().pLabelImageOfImage->text(), QStringLiteral("2/2"));
}

TEST_F(MainWindowFlowTest, TheDifferenceOfAnImageWithItselfIsMidGrey) {
    WriteJpeg(PathOf(QStringLiteral("photo.jpg")), 96, 64);
    Build();
    if (!m_window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
    // Every correction off: the version holds the original's pixels.
    AV_EnhanceParFile set = m_window->ParameterSet();
    AV_EnhancePars& pars = set.Pars;
    pars.Enhancemode = 0;
    pars.RERmode = 0;
    pars.SHPmode = 0;
    pars.NoiseRedMode = 0;
    pars.FDmode = 0;
    pars.GAmode = 0;
    pars.AFFmode = 0;
    pars.WFmode = 0;
    set.ResizeOn = 0;
    m_window->SetParameterSet(set, false);
    OpenThroughDialog(PathOf(QStringLiteral("photo.jpg")));
    QString errMsg;
    ASSERT_TRUE(m_window->EnhanceImage(errMsg)) << errMsg.toStdString();
    ExpectNoUnexpectedBoxes();

    m_window->viewerSettings().displaymode = 4;
    m_window->RefreshDisplay(false, 0, false);
    EXPECT_EQ(ui().pLabelImageVersion->text(), QStringLiteral("Diff.Enh - Orig.Image"));
    const QImage shown = m_window->ImageLabel()->grab().toImage().convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(shown.isNull());
    // The label paints the picture centred at its own aspect ratio; the
    // pixels of that area (its edge left out) are all mid-grey.
    QSize area(96, 64);
    area.scale(shown.size(), Qt::KeepAspectRatio);
    const QRect picture =
        QRect(QPoint((shown.width() - area.width()) / 2, (shown.height() - area.height()) / 2), area)
            .adjusted(1, 1, -1, -1);
    ASSERT_GT(picture.width(), 10);
    int off = 0;
    for (int y = picture.top(); y <= picture.bottom(); ++y)
        for (int x = picture.left(); x <= picture.right(); ++x)
            if (shown.pixel(x, y) != qRgb(128, 128, 128)) ++off;
    EXPECT_EQ(off, 0) << "of " << picture.width() << " x " << picture.height();
}

TEST_F(MainWindowFlowTest, SavingWritesTheTaggedNameBesideTheOriginal) {
    WriteJpeg(PathOf(QStringLiteral("photo.jpg")), 96, 64);
    Build();
    if (!m_window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
    OpenThroughDialog(PathOf(QStringLiteral("photo.jpg")));
    ui().pButtonEnhance->click();
    ExpectNoUnexpectedBoxes();
    ASSERT_TRUE(ui().pButtonSave->isEnabled());
    EXPECT_TRUE(ui().actionSave_Image->isEnabled());

    // The proposal is taken as it stands.
    const QString saved = PathOf(QStringLiteral("photo_zirida.jpg"));
    m_answerer.AnswerFileDialog(saved);
    ui().pButtonSave->click();
    ExpectNoUnexpectedBoxes();
    ASSERT_TRUE(QFileInfo::exists(saved));
    const QImage written(saved);
    EXPECT_EQ(written.size(), QSize(96, 64));
    // The folder was scanned again: the saved file joins its list.
    EXPECT_EQ(ui().pLabelImageOfImage->text(), QStringLiteral("1/2"));

    // While the original is shown nothing can be saved.
    ui().pButtonShowOriginal->click();
    EXPECT_FALSE(ui().pButtonSave->isEnabled());
    EXPECT_FALSE(ui().actionSave_Image->isEnabled());
}

// A photo with a 250-character name, enhanced and saved under names up to
// the file system's limit: the viewer's own proposal (255 bytes) and typed
// names. The file is written through a temporary name that must fit too. A
// typed name without a known image extension gets the photo's own one when
// written; that name is the one held against the limit, in the dialog.
struct LongSaveRow {
    const char* name;
    QString typed;             // empty: the proposal is taken as it stands
    QString written;           // the name written when it is not the typed one
    const char* refusal = "";  // the box refusing the name; nothing is written
    // The photo lies in a folder that reports 1530 as its limit and takes
    // 255 UTF-16 units, as a USB stick does.
    bool usbStick = false;
};

class LongNameSaveTest : public MainWindowFlowTest, public ::testing::WithParamInterface<LongSaveRow> {};

TEST_P(LongNameSaveTest, EveryNameTheDialogTakesIsSaved) {
    const LongSaveRow& row = GetParam();
    std::unique_ptr<NameLimitFolder> usbStick;
    QString folder = m_dir.path();
    if (row.usbStick) {
        usbStick = std::make_unique<NameLimitFolder>(m_dir.path().toStdString());
        if (!usbStick->Ready()) GTEST_SKIP() << usbStick->Reason();
        folder = QString::fromStdString(usbStick->Path());
    }
    const auto At = [&folder](const QString& name) { return folder + QStringLiteral("/") + name; };
    ASSERT_EQ(FileNameLimit(folder), 255) << "the test folder's file system is not the usual one";
    const QString original = At(QString(246, QLatin1Char('a')) + QStringLiteral(".jpg"));
    WriteJpeg(original, 96, 64);
    Build();
    if (!m_window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
    OpenThroughDialog(original);
    ui().pButtonEnhance->click();
    ExpectNoUnexpectedBoxes();

    QString saved;
    QString reason;  // the reason under the name field
    if (row.typed.isEmpty()) {
        m_answerer.ReadFileDialog([&](QDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name != nullptr) saved = At(name->text());
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
    } else {
        // Typed into the name field, which says at once why a name is
        // refused, then taken.
        saved = At(row.written.isEmpty() ? row.typed : row.written);
        m_answerer.ReadFileDialog([&](QDialog* dialog) {
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(row.typed);
            if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("longNameReason")))
                reason = label->text();
            static_cast<QFileDialog*>(dialog)->selectFile(At(row.typed));
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
    }
    if (*row.refusal != '\0') m_answerer.AnswerMessageBox(QMessageBox::Ok);
    ui().pButtonSave->click();
    ExpectNoUnexpectedBoxes();
    EXPECT_EQ(reason, QString::fromUtf8(row.refusal));
    if (*row.refusal != '\0') {
        ASSERT_FALSE(m_answerer.MessageBoxTexts().isEmpty());
        EXPECT_EQ(m_answerer.MessageBoxTexts().last(),
                  QStringLiteral("Save Image: ") + QString::fromUtf8(row.refusal));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
        return;
    }
    EXPECT_LE(FileNameBytes(QFileInfo(saved).fileName()), 255);
    if (row.typed.isEmpty() || !row.written.isEmpty()) {
        EXPECT_EQ(FileNameBytes(QFileInfo(saved).fileName()), 255);
    }
    ASSERT_TRUE(QFileInfo::exists(saved)) << saved.toStdString();
    EXPECT_EQ(QImage(saved).size(), QSize(96, 64));
    // The original and the saved file, no temporary file left beside them.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LongNameSaveTest,
    ::testing::Values(
        LongSaveRow{"OwnProposal", QString(), QString()},
        LongSaveRow{"Typed255Bytes", QString(251, QLatin1Char('b')) + QStringLiteral(".jpg"), QString()},
        LongSaveRow{"Typed243Bytes", QString(239, QLatin1Char('c')) + QStringLiteral(".jpg"), QString()},
        LongSaveRow{"Typed255BytesOfTwoByteCharacters",
                    QString::fromUtf8("\xc3\xa9").repeated(125) + QStringLiteral("x.jpg"), QString()},
        LongSaveRow{"TypedWithoutExtensionGrowsTo255Bytes", QString(251, QLatin1Char('d')),
                    QString(251, QLatin1Char('d')) + QStringLiteral(".jpg")},
        LongSaveRow{"TypedUnknownExtensionGrowsTo255Bytes",
                    QString(247, QLatin1Char('e')) + QStringLiteral(".bmp"),
                    QString(247, QLatin1Char('e')) + QStringLiteral(".bmp.jpg")},
        LongSaveRow{"TypedWithoutExtensionGrowsOverTheLimit", QString(253, QLatin1Char('f')), QString(),
                    "With the extension .jpg that saving adds, this name is 257 bytes long; the file system "
                    "takes names of at most 255 bytes."},
        LongSaveRow{"Typed255BytesOfUnknownExtensionGrowOverTheLimit",
                    QString(251, QLatin1Char('g')) + QStringLiteral(".bmp"), QString(),
                    "With the extension .jpg that saving adds, this name is 259 bytes long; the file system "
                    "takes names of at most 255 bytes."},
        LongSaveRow{"OnAUsbStickOwnProposal", QString(), QString(), "", true},
        LongSaveRow{"OnAUsbStickTyped243Bytes", QString(239, QLatin1Char('c')) + QStringLiteral(".jpg"),
                    QString(), "", true},
        LongSaveRow{"OnAUsbStickTyped250Bytes", QString(246, QLatin1Char('c')) + QStringLiteral(".jpg"),
                    QString(), "", true},
        LongSaveRow{"OnAUsbStickTyped255Bytes", QString(251, QLatin1Char('b')) + QStringLiteral(".jpg"),
                    QString(), "", true},
        LongSaveRow{"OnAUsbStickTyped255BytesOfTwoByteCharacters",
                    QString::fromUtf8("\xc3\xa9").repeated(125) + QStringLiteral("x.jpg"), QString(), "",
                    true}),
    [](const ::testing::TestParamInfo<LongSaveRow>& info) { return std::string(info.param.name); });

// A typed name without an extension is saved with the photo's own one: a
// file of that name is asked about before it is replaced, and the photo's
// own name is refused as the photo itself.
struct GrownExistingRow {
    const char* name;
    const char* typed;                   // the save adds ".jpg"
    QMessageBox::StandardButton answer;  // to the question whether to replace
    const char* refusal;                 // a box after it, %1 the photo's path
    bool replaced;                       // other.jpg holds the version
};

class GrownExistingNameTest : public MainWindowFlowTest,
                              public ::testing::WithParamInterface<GrownExistingRow> {};

TEST_P(GrownExistingNameTest, IsAskedAboutAsTheNameWritten) {
    const GrownExistingRow& row = GetParam();
    const QString photo = PathOf(QStringLiteral("photo.jpg"));
    const QString other = PathOf(QStringLiteral("other.jpg"));
    WriteJpeg(photo, 96, 64);
    WriteJpeg(other, 8, 8);
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // A folder linked to the photo's own, and a file only its owner reads.
    ASSERT_TRUE(QFile::link(m_dir.path(), PathOf(QStringLiteral("link"))));
    ASSERT_EQ(::chmod(QFile::encodeName(other).constData(), 0600), 0);
    const QByteArray photoBytes = bytesOf(photo);
    const QByteArray otherBytes = bytesOf(other);
    Build();
    if (!m_window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
    OpenThroughDialog(photo);
    ui().pButtonEnhance->click();
    ExpectNoUnexpectedBoxes();

    m_answerer.AnswerFileDialog(PathOf(QLatin1String(row.typed)));
    m_answerer.AnswerMessageBox(row.answer);
    if (*row.refusal != '\0') m_answerer.AnswerMessageBox(QMessageBox::Ok);
    const int before = m_answerer.MessageBoxTexts().size();
    ui().pButtonSave->click();
    ExpectNoUnexpectedBoxes();
    QStringList expected{QStringLiteral("Save Image: %1.jpg already exists.\nDo you want to replace it?")
                             .arg(QFileInfo(QLatin1String(row.typed)).fileName())};
    // The refusal names the name as written, and the photo it leads to.
    if (*row.refusal != '\0')
        expected << QStringLiteral("Save Image: ") +
                        QString::fromUtf8(row.refusal)
                            .arg(PathOf(QLatin1String(row.typed) + QStringLiteral(".jpg")), photo);
    EXPECT_EQ(m_answerer.MessageBoxTexts().mid(before), expected);
    EXPECT_EQ(bytesOf(photo), photoBytes);
    if (row.replaced) {
        EXPECT_EQ(QImage(other).size(), QSize(96, 64));
    } else {
        EXPECT_EQ(bytesOf(other), otherBytes);
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(other).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GrownExistingNameTest,
    ::testing::Values(GrownExistingRow{"ThePhotosOwnNameIsRefused", "photo", QMessageBox::Yes, kIdentical,
                                       false},
                      GrownExistingRow{"ThePhotoThroughALinkedFolderIsRefused", "link/photo",
                                       QMessageBox::Yes, kLeadsToThePhoto, false},
                      GrownExistingRow{"ReplacingDeclined", "other", QMessageBox::No, "", false},
                      // The file replaced keeps its permissions.
                      GrownExistingRow{"ReplacingConfirmed", "other", QMessageBox::Yes, "", true}),
    [](const ::testing::TestParamInfo<GrownExistingRow>& info) { return std::string(info.param.name); });

// A name chosen free, or a file agreed to be replaced, is taken only while
// it is still so: a file another writer put under the name after the
// choice is asked about as any existing file, and kept unless the answer
// is Yes.
struct RaceRow {
    const char* name;
    bool existedBefore;                  // the dialog asked about replacing it
    QMessageBox::StandardButton answer;  // to the question after the race
    bool replaced;                       // x.jpg holds the version at the end
};

class SaveRaceTest : public MainWindowFlowTest, public ::testing::WithParamInterface<RaceRow> {};

TEST_P(SaveRaceTest, AFileThatCameUnderTheNameIsAskedAbout) {
    const RaceRow& row = GetParam();
    const QString photo = PathOf(QStringLiteral("photo.jpg"));
    const QString target = PathOf(QStringLiteral("x.jpg"));
    WriteJpeg(photo, 96, 64);
    if (row.existedBefore) WriteJpeg(target, 8, 8);
    const QByteArray another("another writer's file");
    Build();
    if (!m_window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
    OpenThroughDialog(photo);
    ui().pButtonEnhance->click();
    ExpectNoUnexpectedBoxes();

    m_answerer.ReadFileDialog([&](QDialog* dialog) {
        auto* files = static_cast<QFileDialog*>(dialog);
        files->selectFile(target);
        QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
        // Chosen (and, for an existing file, agreed to); before the save
        // places its file another writer puts its own under the name.
        QFile::remove(PathOf(QStringLiteral("another")));
        QFile file(PathOf(QStringLiteral("another")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(another);
        file.close();
        ASSERT_EQ(
            ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target).constData()),
            0);
    });
    if (row.existedBefore) m_answerer.AnswerMessageBox(QMessageBox::Yes);
    m_answerer.AnswerMessageBox(row.answer);
    const int before = m_answerer.MessageBoxTexts().size();
    ui().pButtonSave->click();
    ExpectNoUnexpectedBoxes();
    const QString question = QStringLiteral("Save Image: x.jpg already exists.\nDo you want to replace it?");
    const QStringList asked = row.existedBefore ? QStringList{question, question} : QStringList{question};
    EXPECT_EQ(m_answerer.MessageBoxTexts().mid(before), asked);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    if (row.replaced) {
        EXPECT_EQ(QImage(target).size(), QSize(96, 64));
    } else {
        EXPECT_EQ(file.readAll(), another);
    }
    // The photo and x.jpg, no temporary file beside them.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SaveRaceTest,
    ::testing::Values(RaceRow{"FreeNameTakenMeanwhileIsKept", false, QMessageBox::No, false},
                      RaceRow{"FreeNameTakenMeanwhileIsReplacedWhenAsked", false, QMessageBox::Yes, true},
                      RaceRow{"AgreedFileReplacedMeanwhileIsAskedAgain", true, QMessageBox::No, false}),
    [](const ::testing::TestParamInfo<RaceRow>& info) { return std::string(info.param.name); });

// A replace the user agreed to takes the file out from under the name in
// the same step as the photo goes in, and checks what came out: another
// writer acting between the check of the name and the placement (the
// save's test gate) never loses its file. It is kept and the user asked
// again (answered No here); a file only removed leaves the name free, and
// the photo takes it. Where the file system has no exchange (exFAT
// through FUSE) the file is moved aside and checked there first.
enum class AtTheGate {
    kReplaced,           // another file renamed over the agreed one
    kChangedInPlace,     // the agreed file rewritten in place
    kRemovedAndWritten,  // removed, and another file written under the name
    kRemoved,            // removed only
    kAnotherSaver,       // another save agreed to replace the same file
};

struct AgreedRaceRow {
    const char* name;
    AtTheGate at;
    bool onExfat;
    bool askedAgain;  // else saved without a question
};

class AgreedReplaceRaceTest : public MainWindowFlowTest,
                              public ::testing::WithParamInterface<AgreedRaceRow> {};

TEST_P(AgreedReplaceRaceTest, AnotherWritersFileIsKeptAndAskedAbout) {
    const AgreedRaceRow& row = GetParam();
    std::unique_ptr<ExfatFolder> volume;
    QString folder = m_dir.path();
    if (row.onExfat) {
        volume = std::make_unique<ExfatFolder>(m_dir.path().toStdString());
        if (!volume->Ready()) GTEST_SKIP() << volume->Reason();
        folder = QString::fromStdString(volume->Path());
    }
    const QString photo = PathOf(QStringLiteral("photo.jpg"));
    const QString target = folder + QStringLiteral("/keep.jpg");
    const QString other = folder + QStringLiteral("/other");
    WriteJpeg(photo, 96, 64);
    WriteJpeg(target, 8, 8);
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };
    const QByteArray agreedBytes = bytesOf(target);
    const QByteArray another("another writer's file");
    const std::string targetPath = QFile::encodeName(target).toStdString();
    // The state the user agreed to, for the other saver.
    const platform::ExistingFile agreed = platform::ExistingFileAt(targetPath);
    int otherSaver = -1;
    viewer_testing::SaveGate* gatePointer = nullptr;
    viewer_testing::SaveGate gate([&](const std::string& point) {
        if (point != "exchanging " + targetPath || gatePointer->Passes() != 1) return;
        switch (row.at) {
            case AtTheGate::kReplaced:
                ASSERT_TRUE(write(other, another));
                ASSERT_EQ(::rename(QFile::encodeName(other).constData(), targetPath.c_str()), 0);
                break;
            case AtTheGate::kChangedInPlace:
                ASSERT_TRUE(write(target, another));
                break;
            case AtTheGate::kRemovedAndWritten:
                ASSERT_EQ(::unlink(targetPath.c_str()), 0);
                ASSERT_TRUE(write(target, another));
                break;
            case AtTheGate::kRemoved:
                ASSERT_EQ(::unlink(targetPath.c_str()), 0);
                break;
            case AtTheGate::kAnotherSaver:
                gatePointer->LetThroughWhile([&] {
                    const char* stage = "";
                    std::string why;
                    otherSaver = platform::SaveFileContents(
                        targetPath, reinterpret_cast<const unsigned char*>(another.constData()),
                        size_t(another.size()), agreed, stage, why);
                });
                break;
        }
    });
    gatePointer = &gate;
    ASSERT_TRUE(gate.Ready());
    Build();
    if (!m_window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
    OpenThroughDialog(photo);
    ui().pButtonEnhance->click();
    ExpectNoUnexpectedBoxes();

    m_answerer.AnswerFileDialog(target);
    m_answerer.AnswerMessageBox(QMessageBox::Yes);
    if (row.askedAgain) m_answerer.AnswerMessageBox(QMessageBox::No);
    const int before = m_answerer.MessageBoxTexts().size();
    ui().pButtonSave->click();
    ExpectNoUnexpectedBoxes();
    EXPECT_EQ(gate.Passes(), 1);
    const QString question =
        QStringLiteral("Save Image: keep.jpg already exists.\nDo you want to replace it?");
    const QStringList asked = row.askedAgain ? QStringList{question, question} : QStringList{question};
    EXPECT_EQ(m_answerer.MessageBoxTexts().mid(before), asked);
    if (row.at == AtTheGate::kAnotherSaver) {
        EXPECT_EQ(otherSaver, 0);
    }
    if (row.askedAgain) {
        EXPECT_EQ(bytesOf(target), another);
    } else {
        EXPECT_EQ(QImage(target).size(), QSize(96, 64));
    }
    EXPECT_NE(bytesOf(target), agreedBytes);
    // keep.jpg alone: no temporary file, note or copy beside it.
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral("photo.jpg"));
    EXPECT_EQ(left, QStringList{QStringLiteral("keep.jpg")}) << left.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AgreedReplaceRaceTest,
    ::testing::Values(AgreedRaceRow{"Replaced", AtTheGate::kReplaced, false, true},
                      AgreedRaceRow{"ChangedInPlace", AtTheGate::kChangedInPlace, false, true},
                      AgreedRaceRow{"RemovedAndWrittenAnew", AtTheGate::kRemovedAndWritten, false, true},
                      AgreedRaceRow{"RemovedOnly", AtTheGate::kRemoved, false, false},
                      AgreedRaceRow{"TwoSaversAgreeingToReplaceOneFile", AtTheGate::kAnotherSaver, false,
                                    true},
                      AgreedRaceRow{"ReplacedOnExfat", AtTheGate::kReplaced, true, true},
                      AgreedRaceRow{"ChangedInPlaceOnExfat", AtTheGate::kChangedInPlace, true, true},
                      AgreedRaceRow{"RemovedOnlyOnExfat", AtTheGate::kRemoved, true, false},
                      AgreedRaceRow{"TwoSaversOnExfat", AtTheGate::kAnotherSaver, true, true}),
    [](const ::testing::TestParamInfo<AgreedRaceRow>& info) { return std::string(info.param.name); });

// A save killed in the instant after it took the file the user agreed to
// replace from under its name (the two changed places; where the file
// system has no exchange, the file was moved aside and the name is empty)
// leaves that file under a hidden name with its note. The next save to the
// name puts it back before it writes and says so; asked about the name
// then, the user keeps the file (No). When another file came under the name
// since, the displaced one is kept beside it, and the save replaces the
// file the user agreed to in the dialog.
enum class AfterTheKill {
    kNothing,
    kAnotherFileUnderTheName,
    // The killed save's note is cut to 100 bytes: nothing can be settled.
    kNoteCut,
};

struct KilledSaveRow {
    const char* name;
    bool onExfat;
    AfterTheKill after;
    const char* said;  // the line of the box; %1 the folder
};

class KilledSaveTest : public MainWindowFlowTest, public ::testing::WithParamInterface<KilledSaveRow> {};

TEST_P(KilledSaveTest, TheNextSaveToTheNamePutsTheUsersFileBackAndSaysSo) {
    const KilledSaveRow& row = GetParam();
    std::unique_ptr<ExfatFolder> volume;
    QString folder = PathOf(QStringLiteral("out"));
    if (row.onExfat) {
        volume = std::make_unique<ExfatFolder>(m_dir.path().toStdString());
        if (!volume->Ready()) GTEST_SKIP() << volume->Reason();
        folder = QString::fromStdString(volume->Path());
    } else {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    const QString photo = PathOf(QStringLiteral("photo.jpg"));
    const QString target = folder + QStringLiteral("/keep.jpg");
    WriteJpeg(photo, 96, 64);
    WriteJpeg(target, 8, 8);
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto hidden = [&folder] {
        return QDir(folder)
            .entryList(QDir::Files | QDir::Hidden)
            .filter(QRegularExpression(QStringLiteral("^\\.")));
    };
    const QByteArray users = bytesOf(target);
    const std::string targetPath = QFile::encodeName(target).toStdString();

    // Another viewer saves the photo over keep.jpg, agreed to, and is
    // killed right after it took the user's file from under the name.
    ASSERT_EQ(viewer_testing::KillSaveAt(QFile::encodeName(photo).toStdString(), targetPath,
                                         (row.onExfat ? "moved aside " : "exchanged ") + targetPath,
                                         PathOf(QStringLiteral("killed-save.log")).toStdString()),
              "");
    // As the killed save left it: its photo under the name (or, moved
    // aside, no file there), the user's file hidden with its note.
    if (row.onExfat) {
        ASSERT_FALSE(QFileInfo::exists(target));
    } else {
        ASSERT_EQ(QImage(target).size(), QSize(96, 64));
    }
    ASSERT_FALSE(hidden().filter(QStringLiteral(".swap-")).isEmpty())
        << hidden().join(QStringLiteral(", ")).toStdString();
    if (row.after == AfterTheKill::kAnotherFileUnderTheName) {
        QFile file(folder + QStringLiteral("/another"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("another writer's file");
        file.close();
        ASSERT_EQ(::rename(QFile::encodeName(file.fileName()).constData(), targetPath.c_str()), 0);
    }

    Build();
    if (!m_window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
    OpenThroughDialog(photo);
    ui().pButtonEnhance->click();
    ExpectNoUnexpectedBoxes();
    // The dialog asks about a file under the name (Yes); the save says what
    // it put back (OK) and, when the name no longer holds the file agreed
    // to, asks about it as it stands then (No).
    const bool taken = QFileInfo::exists(target);
    const bool askedAgain = row.after == AfterTheKill::kNothing;
    m_answerer.AnswerFileDialog(target);
    if (taken) m_answerer.AnswerMessageBox(QMessageBox::Yes);
    m_answerer.AnswerMessageBox(QMessageBox::Ok);
    if (askedAgain) m_answerer.AnswerMessageBox(QMessageBox::No);
    const int before = m_answerer.MessageBoxTexts().size();
    ui().pButtonSave->click();
    ExpectNoUnexpectedBoxes();
    const QString question =
        QStringLiteral("Save Image: keep.jpg already exists.\nDo you want to replace it?");
    QStringList boxes = m_answerer.MessageBoxTexts().mid(before);
    ASSERT_EQ(boxes.size(), 1 + int(taken) + int(askedAgain))
        << boxes.join(QStringLiteral(" | ")).toStdString();
    if (taken) {
        EXPECT_EQ(boxes.takeFirst(), question);
    }
    // A long path may be broken into lines the box shows.
    const QString said = QStringLiteral(
                             "Save Image: An earlier save to keep.jpg was cut off before it finished; "
                             "the file it had taken from under that name is back:\n\n") +
                         QString::fromUtf8(row.said).arg(folder);
    EXPECT_EQ(QString(boxes[0]).remove(QLatin1Char('\n')), QString(said).remove(QLatin1Char('\n')))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral(":\n\n"))) << boxes[0].toStdString();
    if (askedAgain) {
        EXPECT_EQ(boxes[1], question);
    }
    // Nothing of the user's is lost or left hidden.
    QStringList expected{QStringLiteral("keep.jpg")};
    if (askedAgain) {
        EXPECT_EQ(bytesOf(target), users);
    } else {
        EXPECT_EQ(QImage(target).size(), QSize(96, 64));
        EXPECT_EQ(bytesOf(folder + QStringLiteral("/keep (2).jpg")), users);
        expected.prepend(QStringLiteral("keep (2).jpg"));
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected)
        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KilledSaveTest,
    ::testing::Values(KilledSaveRow{"KilledRightAfterTheExchange", false, AfterTheKill::kNothing,
                                    "%1/keep.jpg: put back under its name"},
                      KilledSaveRow{"KilledRightAfterTheExchangeAndTheNameTakenSince", false,
                                    AfterTheKill::kAnotherFileUnderTheName,
                                    "%1/keep (2).jpg: kept beside %1/keep.jpg, which holds another file"},
                      KilledSaveRow{"KilledRightAfterTheMoveAsideOnExfat", true, AfterTheKill::kNothing,
                                    "%1/keep.jpg: put back under its name"},
                      KilledSaveRow{"KilledRightAfterTheMoveAsideOnExfatAndTheNameTakenSince", true,
                                    AfterTheKill::kAnotherFileUnderTheName,
                                    "%1/keep (2).jpg: kept beside %1/keep.jpg, which holds another file"}),
    [](const ::testing::TestParamInfo<KilledSaveRow>& info) { return std::string(info.param.name); });

// The lines that say what became of a file a killed save had taken from
// under a name (put back, kept beside another) are in the user's language,
// in the box of the next save to that name and in the box of an open of a
// photo in its folder.
enum class SettledBy { kSaveToTheName, kOpenInTheFolder };

struct SettledLinesRow {
    const char* name;
    int language;
    SettledBy by;
    AfterTheKill after;
    const char* line;  // %1 the folder
};

class SettledLinesTest : public MainWindowFlowTest, public ::testing::WithParamInterface<SettledLinesRow> {};

TEST_P(SettledLinesTest, AreInTheUsersLanguage) {
    const SettledLinesRow& row = GetParam();
    const QString folder = PathOf(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString photo = PathOf(QStringLiteral("photo.jpg"));
    const QString target = folder + QStringLiteral("/keep.jpg");
    const QString view = folder + QStringLiteral("/view.jpg");
    WriteJpeg(photo, 96, 64);
    WriteJpeg(target, 8, 8);
    if (row.by == SettledBy::kOpenInTheFolder) WriteJpeg(view, 32, 24);
    const std::string targetPath = QFile::encodeName(target).toStdString();
    ASSERT_EQ(viewer_testing::KillSaveAt(QFile::encodeName(photo).toStdString(), targetPath,
                                         "exchanged " + targetPath,
                                         PathOf(QStringLiteral("killed-save.log")).toStdString()),
              "");
    if (row.after == AfterTheKill::kAnotherFileUnderTheName) {
        QFile file(folder + QStringLiteral("/another"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("another writer's file");
        file.close();
        ASSERT_EQ(::rename(QFile::encodeName(file.fileName()).constData(), targetPath.c_str()), 0);
    }
    if (row.after == AfterTheKill::kNoteCut) {
        const QStringList notes =
            QDir(folder).entryList({QStringLiteral(".keep.jpg.swap-*")}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(notes.size(), 1);
        ASSERT_EQ(::truncate(QFile::encodeName(folder + QStringLiteral("/") + notes[0]).constData(), 100), 0);
    }

    Build();
    int before = 0;
    if (row.by == SettledBy::kOpenInTheFolder) {
        m_window->SetLanguage(row.language);
        m_answerer.AnswerFileDialog(view);
        m_answerer.AnswerMessageBox(QMessageBox::Ok);
        ui().pButtonOpenImage->click();
    } else {
        if (!m_window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
        m_window->SetLanguage(row.language);
        OpenThroughDialog(photo);
        ui().pButtonEnhance->click();
        // The dialog asks about the file under the name (Yes); the save says
        // what it put back (OK) and asks about the user's file back under
        // the name (No).
        m_answerer.AnswerFileDialog(target);
        m_answerer.AnswerMessageBox(QMessageBox::Yes);
        m_answerer.AnswerMessageBox(QMessageBox::Ok);
        if (row.after == AfterTheKill::kNothing) m_answerer.AnswerMessageBox(QMessageBox::No);
        before = m_answerer.MessageBoxTexts().size();
        ui().pButtonSave->click();
    }
    m_window->SetLanguage(0);
    ExpectNoUnexpectedBoxes();
    // A long path may be broken into lines the box shows.
    const QString boxes =
        m_answerer.MessageBoxTexts().mid(before).join(QStringLiteral(" | ")).remove(QLatin1Char('\n'));
    EXPECT_TRUE(boxes.contains(QString::fromUtf8(row.line).arg(folder))) << boxes.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SettledLinesTest,
    ::testing::Values(
        SettledLinesRow{"GermanPutBackBySaving", ZiridaViewer::kGerman, SettledBy::kSaveToTheName,
                        AfterTheKill::kNothing, "%1/keep.jpg: wieder unter ihrem Namen abgelegt"},
        SettledLinesRow{"GermanKeptBesideBySaving", ZiridaViewer::kGerman, SettledBy::kSaveToTheName,
                        AfterTheKill::kAnotherFileUnderTheName,
                        "%1/keep (2).jpg: neben %1/keep.jpg aufbewahrt, da dort eine andere Datei liegt"},
        SettledLinesRow{"GermanPutBackByOpening", ZiridaViewer::kGerman, SettledBy::kOpenInTheFolder,
                        AfterTheKill::kNothing, "%1/keep.jpg: wieder unter ihrem Namen abgelegt"},
        SettledLinesRow{"FrenchKeptBesideBySaving", ZiridaViewer::kFrench, SettledBy::kSaveToTheName,
                        AfterTheKill::kAnotherFileUnderTheName,
                        "%1/keep (2).jpg : conservé à côté de %1/keep.jpg, qui contient un autre fichier"},
        SettledLinesRow{"SpanishPutBackByOpening", ZiridaViewer::kSpanish, SettledBy::kOpenInTheFolder,
                        AfterTheKill::kNothing, "%1/keep.jpg: devuelto a su nombre"},
        // What cannot be settled is said, with where the file stays.
        SettledLinesRow{
            "GermanLeftWithItsNoteCutByOpening", ZiridaViewer::kGerman, SettledBy::kOpenInTheFolder,
            AfterTheKill::kNoteCut,
            ": bleibt verborgen, nicht wieder unter %1/keep.jpg abgelegt (ihre Notiz ist nicht lesbar)"},
        SettledLinesRow{
            "FrenchLeftWithItsNoteCutByOpening", ZiridaViewer::kFrench, SettledBy::kOpenInTheFolder,
            AfterTheKill::kNoteCut,
            "tout ce qu'il avait retiré sous un nom de ce dossier n'est pas de retour :%1/.keep.jpg.part-"}),
    [](const ::testing::TestParamInfo<SettledLinesRow>& info) { return std::string(info.param.name); });

// Where the file system has neither an exchange nor a no-replace rename,
// another program renaming its file over the name while the save writes the
// photo into it (the name taken by an exclusive create) keeps its file;
// the box says in the user's language where the file the user agreed to
// replace is kept.
struct ToldRow {
    const char* name;
    bool onExfat;  // else a FUSE pass-through
    int language;
    const char* hint;  // %1 the name, %2 where the agreed file is kept
};

class ToldWhereTheAgreedFileIsTest : public MainWindowFlowTest,
                                     public ::testing::WithParamInterface<ToldRow> {};

TEST_P(ToldWhereTheAgreedFileIsTest, WhenAnotherFileCameUnderTheNameWhileItWasWritten) {
    const ToldRow& row = GetParam();
    NoExchangeFolder volume(m_dir.path().toStdString(), row.onExfat);
    if (!volume.Ready()) GTEST_SKIP() << volume.Reason();
    const QString folder = QString::fromStdString(volume.Path());
    const QString photo = PathOf(QStringLiteral("photo.jpg"));
    const QString target = folder + QStringLiteral("/keep.jpg");
    const QString kept = folder + QStringLiteral("/keep (2).jpg");
    WriteJpeg(photo, 96, 64);
    WriteJpeg(target, 8, 8);
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray users = bytesOf(target);
    const QByteArray another("another writer's file");
    const std::string targetPath = QFile::encodeName(target).toStdString();
    viewer_testing::SaveGate gate(
        [&](const std::string& point) {
            if (point != "name taken " + targetPath) return;
            QFile file(folder + QStringLiteral("/other"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(another);
            file.close();
            ASSERT_EQ(::rename(QFile::encodeName(file.fileName()).constData(), targetPath.c_str()), 0);
        },
        platform::kSaveTakenOutTestGate);
    ASSERT_TRUE(gate.Ready());
    Build();
    if (!m_window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
    m_window->SetLanguage(row.language);
    OpenThroughDialog(photo);
    ui().pButtonEnhance->click();
    ExpectNoUnexpectedBoxes();
    m_answerer.AnswerFileDialog(target);
    m_answerer.AnswerMessageBox(QMessageBox::Yes);
    m_answerer.AnswerMessageBox(QMessageBox::Ok);
    const int before = m_answerer.MessageBoxTexts().size();
    ui().pButtonSave->click();
    m_window->SetLanguage(0);
    ExpectNoUnexpectedBoxes();
    EXPECT_EQ(gate.Passes(), 4);  // "moved aside", "checked", "name taken" and "placed"
    const QStringList boxes = m_answerer.MessageBoxTexts().mid(before);
    ASSERT_EQ(boxes.size(), 2);
    // A long path may be broken into lines the box shows.
    const QString hint = QString::fromUtf8(row.hint).arg(target, kept);
    EXPECT_TRUE(QString(boxes[1]).remove(QLatin1Char('\n')).endsWith(hint)) << boxes[1].toStdString();
    EXPECT_EQ(bytesOf(target), another);
    EXPECT_EQ(bytesOf(kept), users);
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(left, (QStringList{QStringLiteral("keep (2).jpg"), QStringLiteral("keep.jpg")}))
        << left.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ToldWhereTheAgreedFileIsTest,
    ::testing::Values(
        ToldRow{"EnglishOnExfat", true, 0,
                "Another file came under %1 while it was replaced; the file agreed to be replaced is kept as "
                "%2."},
        ToldRow{"EnglishOnAPassThrough", false, 0,
                "Another file came under %1 while it was replaced; the file agreed to be replaced is kept as "
                "%2."},
        ToldRow{
            "German", false, ZiridaViewer::kGerman,
            "Während %1 ersetzt wurde, kam eine andere Datei unter diesen Namen; die Datei, deren Ersetzen "
            "zugestimmt wurde, ist als %2 aufbewahrt."},
        ToldRow{
            "French", false, ZiridaViewer::kFrench,
            "Un autre fichier est arrivé sous %1 pendant son remplacement ; le fichier dont le remplacement "
            "avait été accepté est conservé sous %2."},
        ToldRow{
            "Spanish", false, ZiridaViewer::kSpanish,
            "Otro archivo ocupó %1 mientras se sustituía; el archivo cuya sustitución se aceptó se conserva "
            "como %2."}),
    [](const ::testing::TestParamInfo<ToldRow>& info) { return std::string(info.param.name); });

// Where the file system has neither an exchange nor a no-replace rename
// (exFAT through FUSE, a FUSE pass-through), a save of the viewer, or the
// enhancer replacing the result it recorded, killed at any step of taking
// the name (the file under it moved aside, checked, the name taken by an
// exclusive create, the bytes placed there): the viewer opening a photo of
// that folder, or the next enhancer run into it, puts the file that was
// under the name back and leaves nothing of the killed writer's, said.
enum class KilledWriter { kViewerSave, kEnhancerReplace };
enum class Settler { kViewerOpensTheFolder, kEnhancerStarts };

struct KilledStepRow {
    std::string name;
    KilledWriter writer;
    std::string step;
    bool onExfat;  // else a FUSE pass-through
    Settler settler;
};

std::vector<KilledStepRow> KilledStepRows() {
    std::vector<KilledStepRow> rows;
    const std::pair<const char*, const char*> steps[] = {{"MovedAside", "moved aside"},
                                                         {"Checked", "checked"},
                                                         {"NameTaken", "name taken"},
                                                         {"Placed", "placed"}};
    for (const KilledWriter writer : {KilledWriter::kViewerSave, KilledWriter::kEnhancerReplace})
        for (const auto& [stepName, step] : steps)
            for (const bool onExfat : {true, false})
                for (const Settler settler : {Settler::kViewerOpensTheFolder, Settler::kEnhancerStarts})
                    rows.push_back(
                        {std::string(writer == KilledWriter::kViewerSave ? "ViewerSave" : "EnhancerReplace") +
                             "Killed" + stepName + (onExfat ? "OnExfat" : "OnAPassThrough") +
                             (settler == Settler::kViewerOpensTheFolder ? "ThenTheViewerOpensTheFolder"
                                                                        : "ThenTheEnhancerStarts"),
                         writer, step, onExfat, settler});
    return rows;
}

class KilledAtAStepTest : public MainWindowFlowTest, public ::testing::WithParamInterface<KilledStepRow> {};

TEST_P(KilledAtAStepTest, TheFileUnderTheNameComesBackAndNothingIsLeft) {
    const KilledStepRow& row = GetParam();
    NoExchangeFolder volume(m_dir.path().toStdString(), row.onExfat);
    if (!volume.Ready()) GTEST_SKIP() << volume.Reason();
    const QString folder = QString::fromStdString(volume.Path());
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString target = folder + QStringLiteral("/keep.jpg");
    const std::string targetPath = QFile::encodeName(target).toStdString();
    const std::string point = row.step + " " + targetPath;
    // A photo the viewer opens there, written before the kill.
    const QString view = folder + QStringLiteral("/view.jpg");
    if (row.settler == Settler::kViewerOpensTheFolder) WriteJpeg(view, 32, 24);
    QByteArray users;
    if (row.writer == KilledWriter::kViewerSave) {
        WriteJpeg(target, 8, 8);
        users = bytesOf(target);
        const QString photo = PathOf(QStringLiteral("photo.jpg"));
        WriteJpeg(photo, 96, 64);
        ASSERT_EQ(viewer_testing::KillSaveAt(QFile::encodeName(photo).toStdString(), targetPath, point,
                                             PathOf(QStringLiteral("killed-save.log")).toStdString()),
                  "");
    } else {
        const QString first = PathOf(QStringLiteral("first.jpg")),
                      second = PathOf(QStringLiteral("second.jpg"));
        WriteJpeg(first, 80, 48);
        WriteJpeg(second, 72, 48);
        std::string recorded;
        ASSERT_EQ(killed_replace::KillReplaceAt(ZIRIDA_ENHANCER_PROGRAM, m_dir.path().toStdString(),
                                                QFile::encodeName(first).toStdString(),
                                                QFile::encodeName(second).toStdString(), targetPath, point,
                                                recorded),
                  "");
        users = QByteArray::fromStdString(recorded);
    }
    ASSERT_FALSE(QDir(folder).entryList({QStringLiteral(".*.swap-*")}, QDir::Files | QDir::Hidden).isEmpty());
    const QString said = folder + QStringLiteral("/keep.jpg: put back under its name");
    QStringList expected{QStringLiteral("keep.jpg")};
    if (row.settler == Settler::kViewerOpensTheFolder) {
        Build();
        m_answerer.AnswerFileDialog(view);
        m_answerer.AnswerMessageBox(QMessageBox::Ok);
        ui().pButtonOpenImage->click();
        ExpectNoUnexpectedBoxes();
        ASSERT_EQ(m_answerer.MessageBoxTexts().size(), 1);
        // A long path may be broken into lines the box shows.
        EXPECT_EQ(
            QString(m_answerer.MessageBoxTexts().at(0)).remove(QLatin1Char('\n')),
            QStringLiteral("Open Image: An earlier save into ") + folder +
                QStringLiteral(" was cut off before it finished; what it had taken from under a name there "
                               "is back:") +
                said);
        EXPECT_EQ(ui().pLabelImageOrigFilename->text(), view);
        expected << QStringLiteral("view.jpg");
    } else {
        const QString other = PathOf(QStringLiteral("other.jpg"));
        WriteJpeg(other, 64, 48);
        const std::string list = PathOf(QStringLiteral("other.lst")).toStdString();
        std::ofstream(list) << QFile::encodeName(other).toStdString() << "|" << folder.toStdString()
                            << "/other.jpg\n";
        const std::string log = PathOf(QStringLiteral("other.log")).toStdString();
        EXPECT_EQ(program_run::Run({ZIRIDA_ENHANCER_PROGRAM, "-l", list, "-k"}, log).exitCode, 0);
        std::ifstream in(log);
        const std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(lines.find("put back " + said.toStdString()), std::string::npos) << lines;
        expected << QStringLiteral("other.jpg");
    }
    EXPECT_EQ(bytesOf(target), users);
    // No copy beside it, no hidden file.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, KilledAtAStepTest, ::testing::ValuesIn(KilledStepRows()),
                         [](const ::testing::TestParamInfo<KilledStepRow>& info) { return info.param.name; });

// After an agreed replace on a volume without an exchange was killed while
// it copied its new bytes under the name, the viewer opening a photo of
// that folder and the enhancer starting on it at the same moment: one
// settles while the other waits for its lock, and every round the user's
// file is back under its name, said once (by the viewer's box or the
// enhancer's line), with nothing beside it or hidden.
class SettlesOfTheViewerAndTheEnhancerAtOnceTest : public MainWindowFlowTest,
                                                   public ::testing::WithParamInterface<bool> {};

TEST_P(SettlesOfTheViewerAndTheEnhancerAtOnceTest, PutTheUsersFileBackOnce) {
    NoExchangeFolder volume(m_dir.path().toStdString(), GetParam());
    if (!volume.Ready()) GTEST_SKIP() << volume.Reason();
    const QString folder = QString::fromStdString(volume.Path());
    const QString target = folder + QStringLiteral("/keep.jpg");
    const std::string targetPath = QFile::encodeName(target).toStdString();
    const QString view = folder + QStringLiteral("/view.jpg");
    WriteJpeg(view, 32, 24);
    // The enhancer's one source is no photo: it settles its output's
    // folder at its start, then has nothing to write there.
    const QString source = PathOf(QStringLiteral("not-a-photo.txt"));
    std::ofstream(QFile::encodeName(source).toStdString()) << "not a photo";
    const std::string list = PathOf(QStringLiteral("settle.lst")).toStdString();
    std::ofstream(list) << QFile::encodeName(source).toStdString() << "|" << volume.Path() << "/other.jpg\n";
    const std::string fresh(192 << 10, 'n');
    Build();
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string users = "the user's photo " + std::to_string(round);
        ASSERT_EQ(killed_copy::LayOut(targetPath, users, fresh, 64 << 10), "");
        // The enhancer starts once the viewer's file dialog has the photo;
        // its first line comes right before it settles, and the dialog is
        // accepted then: the viewer settles at once.
        pid_t enhancer = -1;
        FILE* lines = nullptr;
        char* buffer = nullptr;
        size_t size = 0;
        m_answerer.ReadFileDialog([&](QDialog* dialog) {
            static_cast<QFileDialog*>(dialog)->selectFile(view);
            int output[2];
            if (::pipe2(output, O_CLOEXEC) == 0) {
                posix_spawn_file_actions_t actions;
                posix_spawn_file_actions_init(&actions);
                posix_spawn_file_actions_adddup2(&actions, output[1], 1);
                posix_spawn_file_actions_adddup2(&actions, output[1], 2);
                const char* const arguments[] = {ZIRIDA_ENHANCER_PROGRAM, "-l", list.c_str(), "-k", nullptr};
                if (::posix_spawn(&enhancer, ZIRIDA_ENHANCER_PROGRAM, &actions, nullptr,
                                  const_cast<char* const*>(arguments), environ) != 0)
                    enhancer = -1;
                posix_spawn_file_actions_destroy(&actions);
                ::close(output[1]);
                lines = ::fdopen(output[0], "r");
                if (lines != nullptr) ::getline(&buffer, &size, lines);
            }
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
        // A box no answer is queued for is closed and counted: the viewer
        // says what it settled only when it is the one that settles.
        const int boxesBefore = m_answerer.Unexpected().size();
        ui().pButtonOpenImage->click();
        ASSERT_GT(enhancer, 0);
        ASSERT_NE(lines, nullptr);
        std::vector<std::string> said;
        for (ssize_t n; (n = ::getline(&buffer, &size, lines)) > 0;) {
            const std::string line(buffer, size_t(n));
            if (line.rfind("put back ", 0) == 0 || line.rfind("warning: ", 0) == 0) said.push_back(line);
        }
        std::free(buffer);
        std::fclose(lines);
        int status = 0;
        ASSERT_EQ(::waitpid(enhancer, &status, 0), enhancer);
        const int viewerBoxes = m_answerer.Unexpected().size() - boxesBefore;
        EXPECT_EQ(m_answerer.Pending(), 0u);
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_EQ(file.readAll().toStdString(), users);
        file.close();
        ASSERT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{QStringLiteral("keep.jpg"), QStringLiteral("view.jpg")}));
        ASSERT_EQ(int(said.size()) + viewerBoxes, 1) << (said.empty() ? std::string() : said.front());
        if (!said.empty()) {
            ASSERT_EQ(said.front(), "put back " + targetPath + ": put back under its name\n");
        }
        ASSERT_EQ(::unlink(targetPath.c_str()), 0);
    }
    for (const QString& unexpected : m_answerer.Unexpected())
        EXPECT_EQ(unexpected, QStringLiteral("QMessageBox"));
}

INSTANTIATE_TEST_SUITE_P(Rows, SettlesOfTheViewerAndTheEnhancerAtOnceTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "OnExfat" : "OnAPassThrough";
                         });

// A save that fails after its file was created under a temporary name is
// said in the system's words, even for a name that a FAT volume would
// refuse: the name was taken, something else failed.
enum class Meanwhile { kPartRemoved, kFolderMovedAway };

struct LaterFailureRow {
    const char* name;
    Meanwhile meanwhile;
};

class LaterFailureTest : public MainWindowFlowTest, public ::testing::WithParamInterface<LaterFailureRow> {};

TEST_P(LaterFailureTest, IsSaidInTheSystemsWords) {
    const LaterFailureRow& row = GetParam();
    const QString folder = PathOf(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString photo = PathOf(QStringLiteral("photo.jpg"));
    const QString target = folder + QStringLiteral("/q?.png");
    WriteJpeg(photo, 96, 64);
    WriteJpeg(target, 8, 8);
    const std::string targetPath = QFile::encodeName(target).toStdString();
    viewer_testing::SaveGate gate([&](const std::string& point) {
        if (point != "exchanging " + targetPath) return;
        if (row.meanwhile == Meanwhile::kPartRemoved) {
            // Another program removes the save's temporary file.
            for (const QString& name :
                 QDir(folder).entryList({QStringLiteral(".q?.png.part-*")}, QDir::Files | QDir::Hidden))
                ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/") + name));
        } else {
            ASSERT_TRUE(QDir().rename(folder, PathOf(QStringLiteral("moved"))));
        }
    });
    ASSERT_TRUE(gate.Ready());
    Build();
    if (!m_window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
    OpenThroughDialog(photo);
    ui().pButtonEnhance->click();
    ExpectNoUnexpectedBoxes();

    m_answerer.AnswerFileDialog(target);
    m_answerer.AnswerMessageBox(QMessageBox::Yes);
    m_answerer.AnswerMessageBox(QMessageBox::Ok);
    ui().pButtonSave->click();
    ExpectNoUnexpectedBoxes();
    EXPECT_EQ(gate.Passes(), 1);
    ASSERT_FALSE(m_answerer.MessageBoxTexts().isEmpty());
    const QString text = m_answerer.MessageBoxTexts().last();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\nNo such file or directory"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("does not take the name"))) << text.toStdString();
    // The file under the name is the one that was there.
    const QString now =
        row.meanwhile == Meanwhile::kPartRemoved ? target : PathOf(QStringLiteral("moved/q?.png"));
    EXPECT_EQ(QImage(now).size(), QSize(8, 8));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LaterFailureTest,
    ::testing::Values(LaterFailureRow{"PartRemovedBeforeItsPlacement", Meanwhile::kPartRemoved},
                      LaterFailureRow{"FolderGoneDuringTheSave", Meanwhile::kFolderMovedAway}),
    [](const ::testing::TestParamInfo<LaterFailureRow>& info) { return std::string(info.param.name); });

// A save killed while its file was under a temporary name leaves it; the
// next save of that name removes it. A temporary file whose writer lives,
// or one beside an exchange note (it may hold someone's file), stays.
enum class Leftover { kKilledWriter, kLivingWriter, kExchangeNote };

// A writer holding `part` locked, as a save holds its temporary file:
// flock(1) takes the lock, then cat waits on a pipe of the test's. The lock
// is held once the test's end of the pipe opens; the writer ends when the
// test closes it.
class HoldingWriter {
  public:
    HoldingWriter(const std::string& part, const std::string& pipe) : m_pipe(pipe) {
        if (::mkfifo(pipe.c_str(), 0600) != 0) return;
        m_thread = std::thread([part, pipe] {
            platform::ChildOptions options;
            options.idlePriority = false;
            platform::RunChild({"/usr/bin/flock", "--exclusive", part, "/usr/bin/cat", pipe}, options);
        });
        m_fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
    }
    bool Holding() const { return m_fd >= 0; }
    // The writer ends (as a killed one does, without naming its file).
    void End() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        if (m_thread.joinable()) m_thread.join();
    }
    ~HoldingWriter() { End(); }

  private:
    std::string m_pipe;
    std::thread m_thread;
    int m_fd = -1;
};

class LeftoverTest : public MainWindowFlowTest, public ::testing::WithParamInterface<Leftover> {};

TEST_P(LeftoverTest, GoesWithTheNextSaveOfItsName) {
    const QString photo = PathOf(QStringLiteral("photo.jpg"));
    const QString target = PathOf(QStringLiteral("keep.jpg"));
    WriteJpeg(photo, 96, 64);
    const std::string part = platform::TemporaryPathBeside(target.toStdString());
    {
        QFile file(QString::fromStdString(part));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half a photo");
    }
    if (GetParam() == Leftover::kExchangeNote) {
        QFile note(QString::fromStdString(platform::ExchangeNotePath(part)));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("note");
    }
    QTemporaryDir pipes;
    HoldingWriter writer(part, pipes.filePath(QStringLiteral("pipe")).toStdString());
    ASSERT_TRUE(writer.Holding());
    if (GetParam() != Leftover::kLivingWriter) writer.End();
    Build();
    if (!m_window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
    OpenThroughDialog(photo);
    ui().pButtonEnhance->click();
    m_answerer.AnswerFileDialog(target);
    ui().pButtonSave->click();
    ExpectNoUnexpectedBoxes();
    EXPECT_EQ(QImage(target).size(), QSize(96, 64));
    EXPECT_EQ(QFileInfo::exists(QString::fromStdString(part)), GetParam() != Leftover::kKilledWriter);
}

INSTANTIATE_TEST_SUITE_P(Writers, LeftoverTest,
                         ::testing::Values(Leftover::kKilledWriter, Leftover::kLivingWriter,
                                           Leftover::kExchangeNote),
                         [](const ::testing::TestParamInfo<Leftover>& info) {
                             return info.param == Leftover::kKilledWriter   ? "KilledWriter"
                                    : info.param == Leftover::kLivingWriter ? "LivingWriter"
                                                                            : "ExchangeNote";
                         });

// A name the file system of the folder refuses (exFAT takes no "?") is said
// as such, not as a missing file or folder, and nothing is left there.
TEST_F(MainWindowFlowTest, ANameTheVolumeRefusesIsSaidAsSuch) {
    ExfatFolder volume(m_dir.path().toStdString());
    if (!volume.Ready()) GTEST_SKIP() << volume.Reason();
    const QString folder = QString::fromStdString(volume.Path());
    const QString photo = PathOf(QStringLiteral("photo.jpg"));
    WriteJpeg(photo, 96, 64);
    Build();
    if (!m_window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
    OpenThroughDialog(photo);
    ui().pButtonEnhance->click();
    m_answerer.AnswerFileDialog(folder + QStringLiteral("/what?.jpg"));
    m_answerer.AnswerMessageBox(QMessageBox::Ok);
    ui().pButtonSave->click();
    ExpectNoUnexpectedBoxes();
    ASSERT_FALSE(m_answerer.MessageBoxTexts().isEmpty());
    const QString text = m_answerer.MessageBoxTexts().last();
    EXPECT_TRUE(
        text.endsWith(QStringLiteral("\n\nThe file system of ") + folder +
                      QStringLiteral(" does not take the name what?.jpg: it refuses the characters \" * : "
                                     "< > ? \\ | and control characters.")))
        << text.toStdString();
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A save that fails names the system's cause in its box, the whole path
// broken into lines the box shows, and the box lies on the screen with
// room for its title bar above it.
struct FailedSaveRow {
    const char* name;
    bool fullDisk;      // into a full file system (needs root to mount one)
    const char* cause;  // the system's words
};

class FailedSaveTest : public MainWindowFlowTest, public ::testing::WithParamInterface<FailedSaveRow> {};

TEST_P(FailedSaveTest, TheBoxNamesTheCause) {
    const FailedSaveRow& row = GetParam();
    std::unique_ptr<SeparateVolume> volume;
    QString folder = m_dir.path();
    if (row.fullDisk) {
        volume = std::make_unique<SeparateVolume>(PathOf(QStringLiteral("full")).toStdString(), "64k");
        if (!volume->Ready()) GTEST_SKIP() << volume->Reason();
        ASSERT_TRUE(volume->Fill());
        folder = QString::fromStdString(volume->Path());
    } else {
        // Folders deep enough that the whole path passes what the image
        // code takes (1023 characters), each name within the limit.
        for (int i = 0; i < 5; ++i) folder += QStringLiteral("/") + QString(220, QChar(u'd' + i));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    platform::CentreDialogsOnVisibleWindowParts();
    const QString original = PathOf(QString(200, QLatin1Char('p')) + QStringLiteral(".jpg"));
    WriteJpeg(original, 96, 64);
    Build();
    if (!m_window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
    m_window->show();
    OpenThroughDialog(original);
    ui().pButtonEnhance->click();
    ExpectNoUnexpectedBoxes();

    const QString target =
        folder + QStringLiteral("/") + QString(240, QLatin1Char('s')) + QStringLiteral(".jpg");
    m_answerer.AnswerFileDialog(target);
    m_answerer.AnswerMessageBox(QMessageBox::Ok);
    ui().pButtonSave->click();
    ExpectNoUnexpectedBoxes();
    EXPECT_FALSE(QFileInfo::exists(target));
    ASSERT_FALSE(m_answerer.MessageBoxTexts().isEmpty());
    const QString text = m_answerer.MessageBoxTexts().last();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n") + QString::fromLatin1(row.cause))) << text.toStdString();
    // The path's start and its file name are there, its middle may be
    // left out for a path too long for the screen.
    const QString joined = QString(text).remove(QLatin1Char('\n'));
    EXPECT_TRUE(joined.contains(target.left(40))) << text.toStdString();
    EXPECT_TRUE(joined.contains(target.right(100))) << text.toStdString();
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    const int width = platform::MessageTextRoom(m_window.get()).width();
    // Lines wrap at spaces by themselves; no word is wider than the box
    // gives its text.
    for (const QString& line : text.split(QLatin1Char('\n')))
        for (const QString& word : line.split(QLatin1Char(' ')))
            EXPECT_LE(metrics.horizontalAdvance(word), width) << word.toStdString();

    const QRect available = m_window->screen()->availableGeometry();
    const QRect box = m_answerer.MessageBoxFrames().last();
    const int titleBar = m_window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    EXPECT_TRUE(available.contains(box))
        << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    EXPECT_GE(box.top(), available.top() + titleBar);
    // Centred on the window's visible part with the size it was shown at.
    const QRect visible = m_window->frameGeometry().intersected(available);
    EXPECT_LE(std::abs(box.center().x() - visible.center().x()), 2)
        << box.center().x() << " against " << visible.center().x();
}

INSTANTIATE_TEST_SUITE_P(Causes, FailedSaveTest,
                         ::testing::Values(FailedSaveRow{"PathOverTheLimit", false, "File name too long"},
                                           FailedSaveRow{"FullDisk", true, "No space left on device"}),
                         [](const ::testing::TestParamInfo<FailedSaveRow>& info) {
                             return std::string(info.param.name);
                         });

// Files that fail to open, each after a good photo was opened and
// enhanced: the failure leaves the photo, its name, facts and versions.
QByteArray Crc32BigEndian(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8) out.append(char((crc >> shift) & 0xFF));
    return out;
}

QByteArray PngChunk(const char* type, const QByteArray& data) {
    QByteArray out;
    const int n = data.size();
    out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    const QByteArray body = QByteArray(type, 4) + data;
    return out + body + Crc32BigEndian(body);
}

// A JPEG photo cut after 40 % of its bytes.
QByteArray TruncatedJpeg() {
    QImage image(320, 240, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes.left(bytes.size() * 2 / 5);
}

// A PNG whose header declares 60000 x 60000 pixels over a few bytes of data.
QByteArray PngBomb() {
    QByteArray header;
    for (int side : {60000, 60000})
        header.append(char(side >> 24)).append(char(side >> 16)).append(char(side >> 8)).append(char(side));
    header.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
           PngChunk("IDAT", qCompress(QByteArray(64, '\0')).mid(4)) + PngChunk("IEND", QByteArray());
}

QByteArray PlainText() { return QByteArrayLiteral("this is no image, only text under an image name\n"); }

struct FailedOpenRow {
    const char* name;
    const char* file;
    QByteArray (*bytes)();
};

class FailedOpenTest : public MainWindowFlowTest, public ::testing::WithParamInterface<FailedOpenRow> {};

TEST_P(FailedOpenTest, LeavesTheShownImageItsNameAndItsVersions) {
    const FailedOpenRow& row = GetParam();
    const QString good = PathOf(QStringLiteral("good.jpg"));
    WriteJpeg(good, 64, 48, QByteArrayLiteral("holiday note"));
    const QString bad = PathOf(QLatin1String(row.file));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(row.bytes());
    file.close();
    Build();
    if (!m_window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
    OpenThroughDialog(good);
    ui().pButtonEnhance->click();
    ASSERT_EQ(ui().pLabelEnhancedImageOfImage->text(), QStringLiteral("1/1"));

    m_answerer.AnswerFileDialog(bad);
    m_answerer.AnswerMessageBox(QMessageBox::Ok);
    ui().pButtonOpenImage->click();
    ExpectNoUnexpectedBoxes();
    ASSERT_FALSE(m_answerer.MessageBoxTexts().isEmpty());
    EXPECT_TRUE(
        m_answerer.MessageBoxTexts().last().startsWith(QStringLiteral("Open Image: Error opening image")))
        << m_answerer.MessageBoxTexts().last().toStdString();

    // The photo is still the one shown, under its own name.
    const AV_Image& original = m_window->Enhancer()->GetOriginalImage();
    EXPECT_EQ(m_window->Enhancer()->GetOriginalFileName(), good);
    EXPECT_EQ(original.Width, 64);
    EXPECT_EQ(original.Height, 48);
    EXPECT_EQ(ui().pLabelEnhancedImageOfImage->text(), QStringLiteral("1/1"));
    // The folder position is the photo's again, among the two files.
    const int position = QString::compare(QLatin1String(row.file), QStringLiteral("good.jpg")) < 0 ? 2 : 1;
    EXPECT_EQ(ui().pLabelImageOfImage->text(), QStringLiteral("%1/2").arg(position));
    QString proposed, errMsg;
    ASSERT_TRUE(m_window->BuildSaveFileName(true, proposed, errMsg)) << errMsg.toStdString();
    EXPECT_EQ(proposed, PathOf(QStringLiteral("good_zirida.jpg")));

    // Enhancing again adds a second version of the same photo.
    ui().pButtonEnhance->click();
    EXPECT_EQ(ui().pLabelEnhancedImageOfImage->text(), QStringLiteral("2/2"));
    EXPECT_EQ(m_window->Enhancer()->GetVersionImage(1).Width, 64);

    // The save carries the photo's own markers.
    m_answerer.AnswerFileDialog(proposed);
    ui().pButtonSave->click();
    ExpectNoUnexpectedBoxes();
    QFile saved(proposed);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("holiday note"));
}

// A failed open with no image shown before gives no position in the folder
// of the file that failed, though the folder holds other images.
TEST_P(FailedOpenTest, AsTheFirstOpenShowsNoFolderPosition) {
    const FailedOpenRow& row = GetParam();
    for (const char* name : {"a.jpg", "b.jpg", "z.jpg"}) WriteJpeg(PathOf(QLatin1String(name)), 32, 24);
    const QString bad = PathOf(QLatin1String(row.file));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(row.bytes());
    file.close();
    Build();

    m_answerer.AnswerFileDialog(bad);
    m_answerer.AnswerMessageBox(QMessageBox::Ok);
    ui().pButtonOpenImage->click();
    ExpectNoUnexpectedBoxes();
    EXPECT_EQ(ui().pLabelImageOfImage->text(), QStringLiteral("0/0"));
    EXPECT_EQ(ui().pLabelEnhancedImageOfImage->text(), QStringLiteral("0/0"));
    EXPECT_FALSE(ui().pButtonNextImage->isEnabled());
    EXPECT_FALSE(ui().pButtonPreviousImage->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Files, FailedOpenTest,
                         ::testing::Values(FailedOpenRow{"TruncatedJpeg", "truncated.jpg", TruncatedJpeg},
                                           FailedOpenRow{"PngBomb", "bomb.png", PngBomb},
                                           FailedOpenRow{"TextUnderAnImageName", "text.png", PlainText}),
                         [](const ::testing::TestParamInfo<FailedOpenRow>& info) {
                             return std::string(info.param.name);
                         });

// A display mode with the parameters it meets: the mode kept or refused,
// the caption over a version, and the box of a refusal.
struct DisplayModeRow {
    const char* name;
    int mode;
    int resizeOn;
    int faceDetection;
    int redEyes;
    int keptMode;
    const char* caption;
    const char* box;
};

class DisplayModeTest : public MainWindowFlowTest, public ::testing::WithParamInterface<DisplayModeRow> {};

TEST_P(DisplayModeTest, PreconditionsAndCaptions) {
    const DisplayModeRow& row = GetParam();
    Build();
    if (!m_window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
    AV_EnhanceParFile set = m_window->ParameterSet();
    set.ResizeOn = row.resizeOn;
    set.Pars.FDmode = row.faceDetection;
    set.Pars.RERmode = row.redEyes;
    m_window->SetParameterSet(set, false);
    m_window->viewerSettings().displaymode = row.mode;
    if (*row.box != '\0') m_answerer.AnswerMessageBox(QMessageBox::Ok);

    // No version exists: the texts are set and nothing is shown.
    EXPECT_FALSE(m_window->RefreshDisplay(false, 0, false));
    ExpectNoUnexpectedBoxes();
    EXPECT_EQ(m_window->viewerSettings().displaymode, row.keptMode);
    EXPECT_EQ(ui().pLabelImageVersion->text(), QLatin1String(row.caption));
    if (*row.box != '\0') {
        ASSERT_FALSE(m_answerer.MessageBoxTexts().isEmpty());
        EXPECT_EQ(m_answerer.MessageBoxTexts().last(),
                  QStringLiteral("ZIRIDA Viewer: ") + QLatin1String(row.box));
    }
    // The original is captioned alike in every mode.
    m_window->RefreshDisplay(true, 0, false);
    EXPECT_EQ(ui().pLabelImageVersion->text(), QStringLiteral("Original Image"));
}

#define RESIZE_REFUSAL                                                                                   \
    "if enhanced image \nhas not been resized or cropped.\nTo use this display mode, switch off resize " \
    "mode."

INSTANTIATE_TEST_SUITE_P(
    Rows, DisplayModeTest,
    ::testing::Values(
        DisplayModeRow{"Normal", 0, 1, 0, 0, 0, "Enhanced Image", ""},
        DisplayModeRow{"CurtainLR", 1, 0, 0, 0, 1, "Enhanced Image on left side", ""},
        DisplayModeRow{"CurtainTB", 2, 0, 0, 0, 2, "Enhanced Image in top part", ""},
        DisplayModeRow{"CurtainLT", 3, 0, 0, 0, 3, "Enhanced Image in bottom left part", ""},
        DisplayModeRow{"Difference", 4, 0, 0, 0, 4, "Diff.Enh - Orig.Image", ""},
        DisplayModeRow{"Faces", 5, 0, 1, 0, 5, "Enhanced Image", ""},
        DisplayModeRow{"RedEyes", 6, 0, 0, 1, 6, "Enhanced Image", ""},
        DisplayModeRow{"CurtainTBWhileResizing", 2, 1, 0, 0, 0, "Enhanced Image",
                       "Curtain display modes can only be displayed, " RESIZE_REFUSAL},
        DisplayModeRow{"DifferenceWhileResizing", 4, 1, 0, 0, 0, "Enhanced Image",
                       "Difference to original can only be displayed, " RESIZE_REFUSAL},
        DisplayModeRow{
            "FacesWithoutDetection", 5, 0, 0, 0, 0, "Enhanced Image",
            "To use this display mode, please activate face detection \nin the enhancement parameter "
            "settings."},
        DisplayModeRow{
            "RedEyesWithoutDetection", 6, 0, 0, 0, 0, "Enhanced Image",
            "To use this display mode, please activate redeye detection \nin the enhancement parameter "
            "settings."}),
    [](const ::testing::TestParamInfo<DisplayModeRow>& info) { return std::string(info.param.name); });

}  // namespace
