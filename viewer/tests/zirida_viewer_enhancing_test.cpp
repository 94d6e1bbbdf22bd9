// The main window's enhancing: the ring of eight versions and stepping
// through it, a version's parameters taken over when it is shown and saved
// when it is written, the parameter-set operations, the first use from
// opening to a saved file, and the interactive red-eye mode on the portrait
// with painted red eyes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "support/modal_answerer.h"
#include "testing/shared_data.h"
#include "viewer/config/viewer_settings.h"
#include "viewer/driver/enhance.h"
#include "viewer/driver/parameter_set.h"
#include "viewer/panels/image_label.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

using viewer_testing::ModalAnswerer;

// C++17 guaranteed copy elision lets the non-copyable QSettings be returned by value.
QSettings Store() { return QSettings(CViewerSettings::kOrganisation, CViewerSettings::kApplication); }

// The shared portrait with red discs painted on its eyes, under testdata/.
constexpr const char* kOversizePupils = "redeye/astronaut-oversize-pupils.png";

// A shared photo by its path under testdata/; empty when absent.
QString SharedPhoto(const char* name) {
    // An empty shared folder yields an empty path, which the skip macro below turns into a skipped
    // test.
    const std::string dir = testing_support::SharedDir();
    if (dir.empty()) return QString();
    const QString path = QString::fromStdString(dir) + QStringLiteral("/testdata/") + name;
    return QFileInfo::exists(path) ? path : QString();
}

// Red above the mean of green and blue at an image position of a record
// whose pixels are three bytes, red first.
int RedExcess(const AV_Image& image, int x, int y) {
    // Rows are addressed through BytesPerLine, which may exceed 3 × Width, and each pixel takes
    // three bytes. For pixel (200, 40, 60) the result is 200 − (40 + 60) / 2 = 150; it is negative
    // for pixels greener or bluer than red.
    const unsigned char* p = image.Data + size_t(y) * image.BytesPerLine + 3 * size_t(x);
    return int(p[0]) - (int(p[1]) + int(p[2])) / 2;
}

class ZiridaViewerEnhancingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Store().clear();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder name carries the process id and the test name, so concurrent runs and
        // different tests never share files. Leftovers from an earlier run are removed first.
        m_dir = QDir::tempPath() + QStringLiteral("/zv_enh_%1_%2").arg(::getpid()).arg(info->name());
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
    }
    void TearDown() override {
        // The window goes first, so anything it writes on closing is then removed along with the
        // store, the last-parameters file and the folder.
        m_window.reset();
        Store().clear();
        QFile::remove(LastParFile());
        QDir(m_dir).removeRecursively();
    }

    // The window on a seeded store (English, no language question); the one
    // box of the start reports the missing last-parameters file.
    void Build() {
        {
            // The inner scope destroys this QSettings before the window is built, after sync() has
            // written the language out.
            QSettings store = Store();
            store.setValue(QStringLiteral("language"), 0);
            store.sync();
        }
        // Removing the file makes the start report it missing, which is the one box the comment
        // above refers to.
        QFile::remove(LastParFile());
        m_window = std::make_unique<ZiridaViewer>(nullptr, Qt::Window);
        ASSERT_EQ(m_answerer.Pending(), 0u);
    }

    // The last-parameters file lives in the application's local data folder. Tests remove it to
    // observe when the window writes it.
    QString LastParFile() const {
        return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
               QStringLiteral("/ZiridaViewerLastPars.ini");
    }

    // Copies a shared photo into the test's folder (under another name, as
    // JPEG when the name says so, reduced to `side` pixels when not 0) and
    // opens it; false when the photo is absent.
    bool OpenCopy(const char* photo, const QString& name, int side = 0) {
        const QString source = SharedPhoto(photo);
        if (source.isEmpty()) return false;
        const QString target = m_dir + QStringLiteral("/") + name;
        // Conversion to RGB888 drops any alpha channel. Scaling keeps the aspect ratio, so `side`
        // bounds the longer edge.
        QImage image = QImage(source).convertToFormat(QImage::Format_RGB888);
        if (side > 0) image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        EXPECT_TRUE(image.save(target, name.endsWith(QStringLiteral(".jpg")) ? "JPEG" : "PNG", 95));
        QString errMsg;
        EXPECT_TRUE(m_window->OpenImage(target, errMsg)) << errMsg.toStdString();
        // The copy's path is kept, so tests can compare the saved result against what was opened.
        m_opened = target;
        return true;
    }

    // A quick set: no noise reduction, face detection, skin-tone or flash
    // adjustment, or red-eye correction (the model-based steps).
    AV_EnhanceParFile QuickSet() const {
        // The set starts from the window's current one, so every parameter not listed keeps its
        // value.
        AV_EnhanceParFile set = m_window->ParameterSet();
        set.Pars.NoiseRedMode = 0;
        set.Pars.FDmode = 0;
        set.Pars.SKIPmode = 0;
        set.Pars.addflashfac = 0.0f;
        set.Pars.AFFmode = 0;
        set.Pars.RERmode = 0;
        return set;
    }

    // The quick set with red-eye correction at full strength, for the
    // portrait, which carries no EXIF flash value.
    void UseFullStrengthRedEyeSet() {
        AV_EnhanceParFile set = QuickSet();
        set.Pars.RERmode = 1;
        set.Pars.rerstrength = 1.0f;
        m_window->SetParameterSet(set, false);
        m_window->Enhancer()->SetExifFlash(-32768);
    }

    void Enhance() {
        // A failing assertion returns only from this helper; the calling test goes on.
        ASSERT_TRUE(m_window->form().pButtonEnhance->isEnabled());
        m_window->form().pButtonEnhance->click();
    }

    QString VersionPosition() const { return m_window->form().pLabelEnhancedImageOfImage->text(); }

    ModalAnswerer m_answerer;
    std::unique_ptr<ZiridaViewer> m_window;
    QString m_dir;
    QString m_opened;
};

// The photo name is joined to the message by string literal concatenation, so it must be a
// literal.
#define SKIP_WITHOUT_PHOTO(call, photo) \
    if (!(call)) GTEST_SKIP() << "shared test photo " photo " absent (ZIRIDA_SHARED_DIR)"

TEST_F(ZiridaViewerEnhancingTest, UnreadableParameterFileIsReportedAndKeepsTheSet) {
    Build();
    AV_EnhanceParFile set = m_window->ParameterSet();
    set.Pars.brstrength = 0.25f;
    set.JpegComprQuality = 80;
    m_window->SetParameterSet(set, false);

    const QString missing = m_dir + QStringLiteral("/absent.ini");
    // The Ok answers the error box reported for the missing file.
    m_answerer.AnswerMessageBox(QMessageBox::Ok);
    // The false argument means a full read, with settings included. Failing, it must leave both
    // the enhancement value and the save setting as they were set.
    EXPECT_FALSE(m_window->ReadParameterSet(missing, false));
    ASSERT_EQ(m_answerer.MessageBoxTexts().size(), 1);
    const QString text = m_answerer.MessageBoxTexts().at(0);
    EXPECT_EQ(text, QStringLiteral("Read ParameterSet INI-File: INI-File:%1, containing the enhancement "
                                   "parameters, could not be opened.")
                        .arg(missing));
    EXPECT_EQ(m_window->ParameterSet().Pars.brstrength, 0.25f);
    EXPECT_EQ(m_window->ParameterSet().JpegComprQuality, 80);
}

TEST_F(ZiridaViewerEnhancingTest, ReadableParameterFileBecomesTheSet) {
    Build();
    AV_EnhanceParFile written = m_window->ParameterSet();
    written.Pars.brstrength = 0.75f;
    written.JpegComprQuality = 70;
    const QString path = m_dir + QStringLiteral("/set.ini");
    ASSERT_TRUE(viewer::WriteParFile(written, reinterpret_cast<const char16_t*>(path.utf16()), false));

    // Only the enhancement parameters: the save settings stay.
    EXPECT_TRUE(m_window->ReadParameterSet(path, true));
    EXPECT_FLOAT_EQ(m_window->ParameterSet().Pars.brstrength, 0.75f);
    EXPECT_EQ(m_window->ParameterSet().JpegComprQuality, viewer::GetDefaultJpegQuality());
    // A full read takes the file's quality into the set and also into the viewer's save options.
    EXPECT_TRUE(m_window->ReadParameterSet(path, false));
    EXPECT_EQ(m_window->ParameterSet().JpegComprQuality, 70);
    EXPECT_EQ(m_window->viewerSettings().saveOptions.jpegQuality, 70);
    EXPECT_TRUE(m_answerer.MessageBoxTexts().isEmpty());
}

TEST_F(ZiridaViewerEnhancingTest, SetParameterSetWithParsOnlyKeepsTheSettingsOfTheSet) {
    Build();
    AV_EnhanceParFile current = m_window->ParameterSet();
    current.ResizeOn = 1;
    current.JpegComprQuality = 60;
    current.CropRight = 99;
    m_window->SetParameterSet(current, false);

    AV_EnhanceParFile other = viewer::DefaultParameterSet();
    other.Pars.contrast = 0.9f;
    // The true argument takes only the Pars part of `other`: contrast changes, while resizing,
    // quality and crop keep the values set just before.
    m_window->SetParameterSet(other, true);
    EXPECT_FLOAT_EQ(m_window->ParameterSet().Pars.contrast, 0.9f);
    EXPECT_EQ(m_window->ParameterSet().ResizeOn, 1);
    EXPECT_EQ(m_window->ParameterSet().JpegComprQuality, 60);
    EXPECT_EQ(m_window->ParameterSet().CropRight, 99);
}

TEST_F(ZiridaViewerEnhancingTest, NineEnhancementsKeepTheLastEightVersions) {
    Build();
    // Small, so that nine enhancements take little time.
    SKIP_WITHOUT_PHOTO(OpenCopy("photos/astronaut.png", QStringLiteral("astronaut.png"), 128),
                       "astronaut.png");
    m_window->SetParameterSet(QuickSet(), false);
    // Nine enhancements on a ring of eight slots. The position label still counts all nine, and
    // there is no newer version to step to.
    for (int i = 0; i < 9; ++i) Enhance();
    EXPECT_EQ(VersionPosition(), QStringLiteral("9/9"));
    EXPECT_EQ(m_window->VersionCounter(), 9);
    EXPECT_FALSE(m_window->form().pButtonShowNext->isEnabled());

    // Version 1 went into the slot of version 9; version 2 is the oldest.
    for (int i = 0; i < 10 && m_window->form().pButtonShowPrevious->isEnabled(); ++i)
        m_window->form().pButtonShowPrevious->click();
    EXPECT_EQ(VersionPosition(), QStringLiteral("2/9"));
    // The slot of version n fits (n − 1) mod 8: version 9 took slot 0 from version 1, and version
    // 2, now the oldest, sits in slot 1.
    EXPECT_EQ(m_window->ShownVersion(), 1);
    EXPECT_TRUE(m_window->form().pButtonShowNext->isEnabled());
    m_window->form().pButtonShowNext->click();
    EXPECT_EQ(VersionPosition(), QStringLiteral("3/9"));
    EXPECT_TRUE(m_answerer.Unexpected().isEmpty());
}

TEST_F(ZiridaViewerEnhancingTest, ShownVersionBringsBackItsParametersAndIsTheOneSaved) {
    Build();
    SKIP_WITHOUT_PHOTO(OpenCopy("photos/astronaut.png", QStringLiteral("astronaut.png"), 128),
                       "astronaut.png");
    // Five versions of different manual saturation; the first enhancement
    // with manual corrections set brings the one-time note that they are
    // not kept in the last-parameters file.
    m_answerer.AnswerMessageBox(QMessageBox::Ok);
    const float saturations[] = {-0.5f, -0.25f, 0.3f, 0.6f, 0.9f};
    for (float value : saturations) {
        AV_EnhanceParFile set = QuickSet();
        set.Pars.saturation = value;
        m_window->SetParameterSet(set, false);
        Enhance();
    }
    EXPECT_EQ(VersionPosition(), QStringLiteral("5/5"));
    m_window->form().pButtonShowPrevious->click();
    m_window->form().pButtonShowPrevious->click();
    EXPECT_EQ(VersionPosition(), QStringLiteral("3/5"));
    // Stepping back two versions from 5/5 makes version 3 current, and its saturation becomes the
    // window's parameter set.
    EXPECT_FLOAT_EQ(m_window->ParameterSet().Pars.saturation, 0.3f);

    const QString saved = m_dir + QStringLiteral("/version3.png");
    m_answerer.AnswerFileDialog(saved);
    QString errMsg;
    ASSERT_TRUE(m_window->SaveImage(errMsg)) << errMsg.toStdString();
    const QImage file(saved);
    ASSERT_FALSE(file.isNull());
    // No wrap has happened with five versions, so versions 3 and 5 sit in slots 2 and 4.
    const AV_Image& third = m_window->Enhancer()->GetVersionImage(2);
    const AV_Image& fifth = m_window->Enhancer()->GetVersionImage(4);
    ASSERT_EQ(file.width(), third.Width);
    int sameAsThird = 0, sameAsFifth = 0, samples = 0;
    // Every pixel is compared; the PNG file is lossless, so an exact match with version 3 is
    // expected.
    for (int y = 0; y < third.Height; ++y) {
        for (int x = 0; x < third.Width; ++x) {
            const unsigned char* p = third.Data + size_t(y) * third.BytesPerLine + 3 * size_t(x);
            const unsigned char* q = fifth.Data + size_t(y) * fifth.BytesPerLine + 3 * size_t(x);
            const QRgb f = file.pixel(x, y);
            sameAsThird += qRed(f) == p[0] && qGreen(f) == p[1] && qBlue(f) == p[2];
            sameAsFifth += qRed(f) == q[0] && qGreen(f) == q[1] && qBlue(f) == q[2];
            ++samples;
        }
    }
    // The two versions differ, and the file holds the third exactly.
    ASSERT_LT(sameAsFifth, samples);
    EXPECT_EQ(sameAsThird, samples);

    // Enhancing now uses the parameters of version 3: the new version 6
    // equals it.
    Enhance();
    EXPECT_EQ(VersionPosition(), QStringLiteral("6/6"));
    const AV_Image& sixth = m_window->Enhancer()->GetVersionImage(5);
    ASSERT_EQ(sixth.Height, third.Height);
    // Rows are compared over 3 × Width bytes only, leaving out any padding at the end of a row.
    for (int y = 0; y < third.Height; ++y)
        ASSERT_EQ(0, memcmp(sixth.Data + size_t(y) * sixth.BytesPerLine,
                            third.Data + size_t(y) * third.BytesPerLine, 3 * size_t(third.Width)))
            << "line " << y;
    EXPECT_TRUE(m_answerer.Unexpected().isEmpty()) << m_answerer.Unexpected().join(", ").toStdString();
    EXPECT_EQ(m_answerer.Pending(), 0u);
}

TEST_F(ZiridaViewerEnhancingTest, NewcomerOpensEnhancesAndSavesBesideTheOriginal) {
    Build();
    // The ".jpg" name makes the copy JPEG at full size, so the saved file is JPEG too.
    SKIP_WITHOUT_PHOTO(OpenCopy("photos/astronaut.png", QStringLiteral("astronaut.jpg")), "astronaut.png");
    m_window->activateWindow();
    // The window must be active, so the keyboard shortcuts below reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    QTest::qWait(100);
    const QString folder = QString::fromUtf8(ZIRIDA_VIEWER_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(m_window->grab().save(folder + QStringLiteral("/newcomer_opened.png")));
    // The file is removed after opening, so its presence later shows that the enhancement wrote
    // it.
    QFile::remove(LastParFile());

    // Ctrl+E enhances, and the first version appears as 1/1.
    QTest::keySequence(m_window.get(), QKeySequence(QStringLiteral("Ctrl+E")));
    EXPECT_EQ(VersionPosition(), QStringLiteral("1/1"));
    QTest::qWait(100);
    EXPECT_TRUE(m_window->grab().save(folder + QStringLiteral("/newcomer_enhanced.png")));
    EXPECT_TRUE(QFileInfo::exists(LastParFile()));

    const QString proposed = m_dir + QStringLiteral("/astronaut_zirida.jpg");
    m_answerer.AnswerFileDialog(proposed);
    // Ctrl+S saves to the path the file dialog answers with.
    QTest::keySequence(m_window.get(), QKeySequence(QStringLiteral("Ctrl+S")));
    ASSERT_TRUE(QFileInfo::exists(proposed));
    EXPECT_TRUE(m_answerer.Unexpected().isEmpty()) << m_answerer.Unexpected().join(", ").toStdString();
    EXPECT_EQ(m_answerer.Pending(), 0u);

    QFile file(proposed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_FALSE(m_window->LibraryVersionText().isEmpty());
    // The saved bytes carry the library version text, in the Latin-1 encoding compared here.
    EXPECT_TRUE(bytes.contains(m_window->LibraryVersionText().toLatin1()));

    // Enhanced: on average the pixels moved visibly away from the original.
    const QImage original(m_opened);
    const QImage enhanced(proposed);
    ASSERT_EQ(enhanced.size(), original.size());
    double difference = 0.0;
    int samples = 0;
    // Every eighth pixel in each direction is sampled. Summed absolute channel differences
    // averaging above 6 count as a visible change.
    for (int y = 0; y < original.height(); y += 8) {
        for (int x = 0; x < original.width(); x += 8) {
            const QRgb a = original.pixel(x, y), b = enhanced.pixel(x, y);
            difference +=
                std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            ++samples;
        }
    }
    EXPECT_GT(difference / samples, 6.0);
}

TEST_F(ZiridaViewerEnhancingTest, RedEyeRegionsCorrectTheEyesAndEndingAddsOneVersion) {
    Build();
    SKIP_WITHOUT_PHOTO(OpenCopy(kOversizePupils, QStringLiteral("portrait.png")),
                       "redeye/astronaut-oversize-pupils.png");
    UseFullStrengthRedEyeSet();

    // Outside the mode a left click reads the pixel under the mouse out.
    CImageLabel* label = m_window->ImageLabel();
    const QPoint middle = QRect(QPoint(0, 0), label->size()).center();
    QMouseEvent click(QEvent::MouseButtonPress, middle, label->mapToGlobal(middle), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    emit label->leftMouseClickOnImage(&click);
    // The click at the label centre reads out image position (256,256) in the tooltip.
    EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("XY = (256,256), RGB = (")))
        << QToolTip::text().toStdString();
    QToolTip::hideText();

    // The Ok answers the box explaining how to mark the eyes, which opens when the mode starts.
    m_answerer.AnswerMessageBox(QMessageBox::Ok);  // how to mark the eyes
    m_window->form().pButtonInteractiveRER->click();
    ASSERT_EQ(m_window->RerActive(), 1) << m_answerer.MessageBoxTexts().join(" | ").toStdString();
    EXPECT_EQ(m_window->form().pButtonInteractiveRER->text(), QStringLiteral("Stop RER"));
    // Enhancing is disabled while the mode is on.
    EXPECT_FALSE(m_window->form().pButtonEnhance->isEnabled());

    // No read-out while the mode is on.
    emit label->leftMouseClickOnImage(&click);
    EXPECT_TRUE(QToolTip::text().isEmpty()) << QToolTip::text().toStdString();

    // Rectangles of 24 x 24 image pixels around each eye, in label
    // coordinates of the image shown centred in the label.
    const AV_Image& shown = m_window->Enhancer()->GetVersionImage(0);
    // The zoom that fits the whole image in the label: the smaller of the width and height ratios.
    const double zoom =
        std::min(double(label->width()) / shown.Width, double(label->height()) / shown.Height);
    // An image offset from the image centre, scaled by the zoom, is added to the label centre. At
    // zoom 0.5 with a width of 512, x = 202 gives centre.x + lround(−54 × 0.5) = centre.x − 27 and
    // a half side of 6. The half side never falls below 2.
    const auto around = [&](int x, int y) {
        const QPoint centre = QRect(QPoint(0, 0), label->size()).center();
        const QPoint at(centre.x() + int(std::lround((x - shown.Width / 2) * zoom)),
                        centre.y() + int(std::lround((y - shown.Height / 2) * zoom)));
        const int half = std::max(2, int(std::lround(12 * zoom)));
        return QRect(at - QPoint(half, half), at + QPoint(half, half));
    };
    const QPoint eyes[] = {QPoint(202, 101), QPoint(247, 102)};
    for (const QPoint& eye : eyes) {
        AV_ProcessOptions region{};
        // Mapping each rectangle back to image coordinates must land within 2 pixels of the eye,
        // which checks both directions of the mapping.
        m_window->GetImageRegion(around(eye.x(), eye.y()), region, nullptr);
        EXPECT_NEAR(region.RegionCenterX, eye.x(), 2);
        EXPECT_NEAR(region.RegionCenterY, eye.y(), 2);
    }

    // Both painted eyes start with strong red excess, so halving it is a clear test of correction.
    const int before[] = {RedExcess(shown, 202, 101), RedExcess(shown, 247, 102)};
    ASSERT_GT(before[0], 60);
    ASSERT_GT(before[1], 60);
    // A drawn rectangle corrects the shown image at once, which the reference `shown` sees without
    // a new version.
    emit label->rubberBandDrawn(around(202, 101));
    EXPECT_LT(RedExcess(shown, 202, 101), before[0] / 2);
    emit label->rubberBandDrawn(around(247, 102));
    const int corrected = RedExcess(shown, 247, 102);
    EXPECT_LT(corrected, before[1] / 2);
    // A right click takes the last region back; the next rectangle
    // corrects it again.
    emit label->rightMouseClickOnImage(QRect(QPoint(0, 0), label->size()));
    EXPECT_GT(RedExcess(shown, 247, 102), corrected);
    EXPECT_LT(RedExcess(shown, 202, 101), before[0] / 2);
    emit label->rubberBandDrawn(around(247, 102));

    // Ending the mode adds the corrected image as the only version, since nothing was enhanced
    // before.
    m_window->form().pButtonInteractiveRER->click();
    EXPECT_EQ(m_window->RerActive(), 0);
    EXPECT_EQ(m_window->VersionCounter(), 1);
    EXPECT_EQ(VersionPosition(), QStringLiteral("1/1"));
    const AV_Image& version = m_window->Enhancer()->GetVersionImage(0);
    EXPECT_LT(RedExcess(version, 202, 101), before[0] / 2);
    EXPECT_LT(RedExcess(version, 247, 102), before[1] / 2);
    EXPECT_TRUE(m_answerer.Unexpected().isEmpty()) << m_answerer.Unexpected().join(", ").toStdString();
}

// The version under correction is shown as the newest of the versions,
// before and after the mode ends.
TEST_F(ZiridaViewerEnhancingTest, RedEyeModeCountsTheVersionBeingCorrected) {
    Build();
    SKIP_WITHOUT_PHOTO(OpenCopy(kOversizePupils, QStringLiteral("portrait.png")),
                       "redeye/astronaut-oversize-pupils.png");
    UseFullStrengthRedEyeSet();
    Enhance();
    ASSERT_EQ(VersionPosition(), QStringLiteral("1/1"));

    m_answerer.AnswerMessageBox(QMessageBox::Ok);  // how to mark the eyes
    m_window->form().pButtonInteractiveRER->click();
    ASSERT_EQ(m_window->RerActive(), 1) << m_answerer.MessageBoxTexts().join(" | ").toStdString();
    // Starting the mode already counts the version being corrected, so the position goes from 1/1
    // to 2/2 and stays there when the mode ends.
    EXPECT_EQ(VersionPosition(), QStringLiteral("2/2"));

    m_window->form().pButtonInteractiveRER->click();
    EXPECT_EQ(m_window->RerActive(), 0);
    EXPECT_EQ(VersionPosition(), QStringLiteral("2/2"));
    EXPECT_TRUE(m_answerer.Unexpected().isEmpty()) << m_answerer.Unexpected().join(", ").toStdString();
}

TEST_F(ZiridaViewerEnhancingTest, FlashThatDidNotFireIsAskedAboutAndNoAbortsTheStart) {
    Build();
    SKIP_WITHOUT_PHOTO(OpenCopy(kOversizePupils, QStringLiteral("portrait.png"), 128),
                       "redeye/astronaut-oversize-pupils.png");
    m_window->Enhancer()->SetExifFlash(16);
    // No answers the question whether to force red-eye analysis, and Ok answers the abort notice
    // that follows.
    m_answerer.AnswerMessageBox(QMessageBox::No);
    m_answerer.AnswerMessageBox(QMessageBox::Ok);
    m_window->form().pButtonInteractiveRER->click();
    ASSERT_EQ(m_answerer.MessageBoxTexts().size(), 2);
    EXPECT_EQ(
        m_answerer.MessageBoxTexts().at(0),
        QStringLiteral("RedEye detection: Exif flash tag (16) indicates that flash did NOT fire! Force RE "
                       "analysis anyway?"));
    EXPECT_EQ(m_answerer.MessageBoxTexts().at(1),
              QStringLiteral("RedEye detection: Redeye analysis aborted on this image."));
    EXPECT_EQ(m_window->RerActive(), 0);
    // An aborted start adds no version, leaves the mode off and keeps the button label.
    EXPECT_EQ(m_window->VersionCounter(), 0);
    EXPECT_EQ(m_window->statusBar()->currentMessage(),
              QStringLiteral("Starting RedEye Reduction mode FAILED"));
    EXPECT_EQ(m_window->form().pButtonInteractiveRER->text(), QStringLiteral("Start RER"));
}

// The options dialog: accepted, its save settings reach the parameter set
// and the last-parameters file is written; cancelled, nothing changes.
struct OptionsCase {
    const char* name;
    bool accept;
};

class ZiridaViewerOptionsTest : public ZiridaViewerEnhancingTest,
                                public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(ZiridaViewerOptionsTest, OptionsReachTheParameterSet) {
    const OptionsCase& c = GetParam();
    Build();
    QFile::remove(LastParFile());
    // Both the set's quality and the viewer's save option are kept, since a cancel must leave both
    // unchanged.
    const int setBefore = m_window->ParameterSet().JpegComprQuality;
    const int settingsBefore = m_window->viewerSettings().saveOptions.jpegQuality;
    // 80 must differ from the current quality, or the checks below could not tell an accepted
    // dialog from a cancelled one.
    ASSERT_NE(setBefore, 80);
    m_answerer.AnswerDialog([&c](QDialog* dialog) {
        auto* quality = dialog->findChild<QLineEdit*>(QStringLiteral("pLineEditJpegComprQuality"));
        // A failing assertion here returns only from the callback, not from the test.
        ASSERT_NE(quality, nullptr);
        quality->setText(QStringLiteral("80"));
        if (c.accept)
            dialog->accept();
        else
            dialog->reject();
    });
    m_window->form().actionSettings->trigger();
    EXPECT_EQ(m_answerer.Pending(), 0u);
    EXPECT_EQ(m_window->ParameterSet().JpegComprQuality, c.accept ? 80 : setBefore);
    EXPECT_EQ(m_window->viewerSettings().saveOptions.jpegQuality, c.accept ? 80 : settingsBefore);
    // The last-parameters file is written only when the dialog is accepted.
    EXPECT_EQ(QFileInfo::exists(LastParFile()), c.accept);
}

INSTANTIATE_TEST_SUITE_P(Answers, ZiridaViewerOptionsTest,
                         ::testing::Values(OptionsCase{"Accepted", true}, OptionsCase{"Cancelled", false}),
                         [](const ::testing::TestParamInfo<OptionsCase>& info) {
                             // The case name becomes the test name suffix.
                             return std::string(info.param.name);
                         });

}  // namespace
