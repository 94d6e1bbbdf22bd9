// The decode cap of the thumbnail strip: what a file's declared size would
// cost a full decode, counted as the library's decoders count it, and the
// refusal of hostile headers before Qt's reader allocates for them.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <cstdint>

#include "imageio/load_image.h"
#include "support/image_folder.h"
#include "viewer/panels/thumbnail_info.h"
#include "viewer/panels/thumbnail_limits.h"

namespace {

using viewer_testing::ImageFolder;

QByteArray Jpeg(int width, int height, bool progressive) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(qRgb(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// Rewrites the frame header's size: a small file that declares a huge image.
QByteArray WithDeclaredSize(QByteArray bytes, int width, int height) {
    for (int i = 0; i + 9 < bytes.size(); ++i) {
        const auto marker = quint8(bytes[i + 1]);
        if (quint8(bytes[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            bytes[i + 5] = char(height >> 8);
            bytes[i + 6] = char(height & 0xFF);
            bytes[i + 7] = char(width >> 8);
            bytes[i + 8] = char(width & 0xFF);
            return bytes;
        }
    }
    ADD_FAILURE() << "no frame header";
    return bytes;
}

QByteArray SmallBaseline() { return Jpeg(100, 50, false); }
QByteArray SmallProgressive() { return Jpeg(100, 50, true); }
QByteArray HugeProgressive() { return WithDeclaredSize(Jpeg(16, 16, true), 60000, 60000); }
QByteArray HugeBaseline() { return WithDeclaredSize(Jpeg(16, 16, false), 60000, 60000); }
QByteArray NotAJpeg() { return QByteArrayLiteral("no JPEG header at all"); }

enum class Expect { PixelsOnly, MoreThanPixels, Refused };

struct LimitRow {
    const char* name;
    QByteArray (*bytes)();
    const char* format;
    QSize declared;
    Expect expect;
};

class ThumbnailLimits : public ::testing::TestWithParam<LimitRow> {};

TEST_P(ThumbnailLimits, CountsWhatTheLibrarysDecodeWouldHold) {
    const LimitRow& row = GetParam();
    ImageFolder folder;
    QString path = folder.pathOf(QStringLiteral("file"));
    if (row.bytes != nullptr) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(row.bytes());
    }
    const uint64_t bytes = viewer::DeclaredDecodeBytes(path, row.format, row.declared);
    const uint64_t pixels = PixelBufferBytes(row.declared.width(), row.declared.height(), 3);
    switch (row.expect) {
        case Expect::PixelsOnly:
            EXPECT_EQ(bytes, pixels);
            EXPECT_TRUE(viewer::WithinDecodeLimits(path, row.format, row.declared));
            break;
        case Expect::MoreThanPixels:
            EXPECT_GT(bytes, pixels);
            EXPECT_TRUE(viewer::WithinDecodeLimits(path, row.format, row.declared));
            break;
        case Expect::Refused:
            EXPECT_GT(bytes, kMaxImageBytes);
            EXPECT_FALSE(viewer::WithinDecodeLimits(path, row.format, row.declared));
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ThumbnailLimits,
    ::testing::Values(
        LimitRow{"BaselineJpegHoldsItsPixels", SmallBaseline, "jpeg", QSize(100, 50), Expect::PixelsOnly},
        // A progressive decode keeps every coefficient of the image as well.
        LimitRow{"ProgressiveJpegAddsItsCoefficients", SmallProgressive, "jpeg", QSize(100, 50),
                 Expect::MoreThanPixels},
        LimitRow{"HugeProgressiveJpegIsRefused", HugeProgressive, "jpeg", QSize(60000, 60000),
                 Expect::Refused},
        LimitRow{"HugeBaselineJpegIsRefused", HugeBaseline, "jpeg", QSize(60000, 60000), Expect::Refused},
        LimitRow{"UnreadableJpegHeaderIsRefused", NotAJpeg, "jpeg", QSize(100, 50), Expect::Refused},
        // Other formats are counted from the declared size alone.
        LimitRow{"LargePngWithinTheCap", nullptr, "png", QSize(16000, 16000), Expect::PixelsOnly},
        LimitRow{"PngOverTheCapIsRefused", nullptr, "png", QSize(20000, 20000), Expect::Refused},
        LimitRow{"EmptySizeIsRefused", nullptr, "png", QSize(0, 10), Expect::Refused}),
    [](const auto& info) { return std::string(info.param.name); });

// The hostile file of a folder gets no thumbnail: its entry fails without
// Qt's reader building the buffers its header asks for.
TEST(ThumbnailLimits, HostileHeaderFailsTheThumbnail) {
    ImageFolder folder;
    QFile file(folder.pathOf(QStringLiteral("bomb.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(HugeProgressive());
    file.close();
    CThumbnailInfo entry(folder.path(), QStringLiteral("bomb.jpg"), false);
    EXPECT_FALSE(entry.load());
    EXPECT_TRUE(entry.picture.isNull());
    EXPECT_FALSE(entry.size.isValid());
}

}  // namespace
