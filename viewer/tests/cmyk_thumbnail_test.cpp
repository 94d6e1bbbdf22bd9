// Thumbnails of CMYK JPEG files show the colours of the opened image: a
// file of plain CMYK samples and one of inverted samples (as files with the
// Adobe marker store them) are each compared with the main view's
// conversion of the same file; a CMYK file cut short gives a failed
// thumbnail, and other JPEG files are left to Qt's reader.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <ostream>
#include <string>
#include <vector>

#include "support/image_folder.h"
#include "support/panel_test_window.h"
#include "testing/crafted_jpeg.h"
#include "viewer/driver/enhance.h"
#include "viewer/panels/cmyk_thumbnail.h"
#include "viewer/panels/thumbnail_info.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;

// A CMYK JPEG of one flat colour, written by libjpeg (which adds the Adobe
// marker to every CMYK file); each sample stored as given.
QByteArray CmykJpeg(const unsigned char (&cmyk)[4]) {
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = cmyk[i % 4];
    const std::string bytes = testing_support::EncodeJpeg(pixels.data(), kWidth, kHeight, 4, 95);
    return QByteArray(bytes.data(), int(bytes.size()));
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct CmykRow {
    const char* name;
    unsigned char cmyk[4];
};

std::ostream& operator<<(std::ostream& os, const CmykRow& row) { return os << row.name; }

class CmykThumbnailTest : public ::testing::TestWithParam<CmykRow> {};

TEST_P(CmykThumbnailTest, ShowsTheColoursOfTheOpenedImage) {
    viewer_testing::ImageFolder folder;
    const QString name = QStringLiteral("cmyk.jpg");
    ASSERT_TRUE(WriteFile(folder.pathOf(name), CmykJpeg(GetParam().cmyk)));

    viewer_testing::PanelTestWindow window;
    QString errMsg;
    ASSERT_TRUE(window->OpenImage(folder.pathOf(name), errMsg)) << errMsg.toStdString();
    if (!window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
    const AV_Image& shown = window->Enhancer()->GetInputImage();
    ASSERT_EQ(shown.Width, kWidth);
    ASSERT_TRUE(shown.ColorOrder == AV_RGB || shown.ColorOrder == AV_BGR);
    const unsigned char* centre =
        shown.Data + size_t(kHeight / 2) * size_t(shown.BytesPerLine) + size_t(kWidth / 2) * 3;
    const int red = shown.ColorOrder == AV_RGB ? centre[0] : centre[2];
    const int green = centre[1];
    const int blue = shown.ColorOrder == AV_RGB ? centre[2] : centre[0];

    CThumbnailInfo info(folder.path(), name, false);
    ASSERT_TRUE(info.load());
    EXPECT_EQ(info.size, QSize(kWidth, kHeight));
    ASSERT_FALSE(info.picture.isNull());
    const QColor thumb = info.picture.pixelColor(info.picture.width() / 2, info.picture.height() / 2);
    EXPECT_NEAR(thumb.red(), red, 4) << "main view " << red << "/" << green << "/" << blue;
    EXPECT_NEAR(thumb.green(), green, 4) << "main view " << red << "/" << green << "/" << blue;
    EXPECT_NEAR(thumb.blue(), blue, 4) << "main view " << red << "/" << green << "/" << blue;
}

INSTANTIATE_TEST_SUITE_P(Samples, CmykThumbnailTest,
                         ::testing::Values(CmykRow{"Plain", {30, 160, 220, 20}},
                                           CmykRow{"Inverted", {225, 95, 35, 235}},
                                           CmykRow{"DarkInverted", {120, 140, 200, 90}}),
                         [](const ::testing::TestParamInfo<CmykRow>& info) {
                             return std::string(info.param.name);
                         });

TEST(CmykThumbnailDecodeTest, OtherJpegFilesAreLeftToQt) {
    QImage rgb(40, 30, QImage::Format_RGB32);
    rgb.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(rgb.save(&buffer, "JPG"));
    QImage picture;
    bool isCmyk = true;
    EXPECT_FALSE(viewer::DecodeCmykJpegThumbnail(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                 size_t(bytes.size()), QSize(20, 15), picture, &isCmyk));
    EXPECT_FALSE(isCmyk);
    EXPECT_TRUE(picture.isNull());
}

TEST(CmykThumbnailDecodeTest, ACmykFileCutShortFails) {
    const unsigned char cmyk[4] = {30, 160, 220, 20};
    const QByteArray whole = CmykJpeg(cmyk);
    const QByteArray cut = whole.left(whole.size() / 2);
    QImage picture;
    bool isCmyk = false;
    EXPECT_FALSE(viewer::DecodeCmykJpegThumbnail(reinterpret_cast<const unsigned char*>(cut.constData()),
                                                 size_t(cut.size()), QSize(48, 32), picture, &isCmyk));
    EXPECT_TRUE(isCmyk);
    EXPECT_TRUE(picture.isNull());

    viewer_testing::ImageFolder folder;
    ASSERT_TRUE(WriteFile(folder.pathOf(QStringLiteral("cut.jpg")), cut));
    CThumbnailInfo info(folder.path(), QStringLiteral("cut.jpg"), false);
    EXPECT_FALSE(info.load());
    EXPECT_TRUE(info.picture.isNull());
}

TEST(CmykThumbnailDecodeTest, ScalesToTheTarget) {
    const unsigned char cmyk[4] = {30, 160, 220, 20};
    const QByteArray bytes = CmykJpeg(cmyk);
    QImage picture;
    bool isCmyk = false;
    ASSERT_TRUE(viewer::DecodeCmykJpegThumbnail(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                size_t(bytes.size()), QSize(24, 16), picture, &isCmyk));
    EXPECT_TRUE(isCmyk);
    EXPECT_EQ(picture.size(), QSize(24, 16));
}

// Damaged copies of a CMYK file (bytes changed at spread places, the file
// cut at several lengths) are refused or decoded within the picture's
// bounds; the sanitizers watch the reads and writes.
TEST(CmykThumbnailDecodeTest, DamagedCopiesStayWithinBounds) {
    const unsigned char cmyk[4] = {30, 160, 220, 20};
    const QByteArray whole = CmykJpeg(cmyk);
    for (int i = 0; i < 60; ++i) {
        QByteArray bytes = whole;
        const int at = 3 + (i * 37) % (bytes.size() - 3);
        bytes[at] = char((i * 91) & 0xFF);
        if (i % 3 == 0) bytes.truncate(3 + (i * 53) % (bytes.size() - 3));
        QImage picture;
        bool isCmyk = false;
        if (viewer::DecodeCmykJpegThumbnail(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                            size_t(bytes.size()), QSize(48, 32), picture, &isCmyk))
            EXPECT_EQ(picture.size(), QSize(48, 32)) << i;
        else
            EXPECT_TRUE(picture.isNull()) << i;
    }
}

}  // namespace
