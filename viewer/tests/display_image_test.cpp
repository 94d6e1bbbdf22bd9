// The display image: colour orders and layouts into opaque Qt pixels, the
// three alpha modes with the checkerboard, and centred unscaled painting.
#include "viewer/driver/display_image.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <string>
#include <vector>

#include "support/image_record_holder.h"
#include "viewer/driver/image_helper.h"

namespace {

using viewer_testing::ImageRecordHolder;

// Takes the colour channels without alpha, so one comparison checks a whole pixel's colour.
std::vector<int> Rgb(QRgb pixel) { return {qRed(pixel), qGreen(pixel), qBlue(pixel)}; }

// ------------------------------------------------------------- colour orders

struct OrderRow {
    const char* name;
    // order picks the channel order, and interleave picks the layout: pixel, line or plane
    // interleaved.
    int32_t order, interleave;
    unsigned char pattern[4];  // bytes of every pixel (pixel-interleaved) or of channels 0..2 (others)
    int red, green, blue;
};

class DisplayImageOrderTable : public ::testing::TestWithParam<OrderRow> {};

TEST_P(DisplayImageOrderTable, GivesOpaquePixelsOfTheRecordsColours) {
    const OrderRow& row = GetParam();
    CImageHelper helper;
    ImageRecordHolder img;
    ASSERT_EQ(helper.AllocateLike(*img, 3, 2, row.interleave, row.order, false), 0);
    // Orders from AV_BGRA through AV_ARGB in enum order take four bytes per pixel and the rest
    // take three. The pattern's fourth byte is copied only for the four-byte orders.
    const int stride = (row.order >= AV_BGRA && row.order <= AV_ARGB) ? 4 : 3;
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) {
            if (row.interleave == AV_PixelInt) {
                std::memcpy(img->Data + y * img->BytesPerLine + x * stride, row.pattern, size_t(stride));
            } else {
                for (int32_t c = 0; c < 3; ++c) {
                    const int32_t line = row.interleave == AV_LineInt ? 3 * y + c : c * 2 + y;
                    img->Data[line * img->BytesPerLine + x] = row.pattern[c];
                }
            }
        }

    CDisplayImage display;
    // The test leaves AlphaPresent untouched, and every pixel is still expected opaque despite the
    // zero alpha bytes in the four-byte patterns.
    display.setImage(*img, 0);
    ASSERT_TRUE(display.hasImage());
    EXPECT_EQ(display.width(), 3);
    EXPECT_EQ(display.height(), 2);
    // Whatever the input order, the result is Format_RGB32 with alpha 255. Blue-first orders come
    // out swapped into red, green, blue.
    ASSERT_EQ(display.image()->format(), QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const QRgb pixel = display.image()->pixel(x, y);
            EXPECT_EQ(Rgb(pixel), std::vector<int>({row.red, row.green, row.blue})) << x << "," << y;
            EXPECT_EQ(qAlpha(pixel), 255);
        }
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, DisplayImageOrderTable,
    ::testing::Values(OrderRow{"RedFirst", AV_RGB, AV_PixelInt, {10, 20, 30, 0}, 10, 20, 30},
                      OrderRow{"BlueFirst", AV_BGR, AV_PixelInt, {10, 20, 30, 0}, 30, 20, 10},
                      OrderRow{"RedFirstAlphaLast", AV_RGBA, AV_PixelInt, {10, 20, 30, 0}, 10, 20, 30},
                      OrderRow{"BlueFirstAlphaLast", AV_BGRA, AV_PixelInt, {10, 20, 30, 0}, 30, 20, 10},
                      OrderRow{"AlphaThenRed", AV_ARGB, AV_PixelInt, {0, 10, 20, 30}, 10, 20, 30},
                      OrderRow{"AlphaThenBlue", AV_ABGR, AV_PixelInt, {0, 10, 20, 30}, 30, 20, 10},
                      OrderRow{"LineInterleaved", AV_RGB, AV_LineInt, {10, 20, 30, 0}, 10, 20, 30},
                      OrderRow{
                          "PlaneInterleavedBlueFirst", AV_BGR, AV_PlaneInt, {10, 20, 30, 0}, 30, 20, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// --------------------------------------------------------------- alpha modes

struct AlphaRow {
    const char* name;
    bool plane;  // alpha in a separate plane (order 1), else in each pixel (order 6)
    // 0 blends with a checkerboard, 1 ignores alpha, and 2 shows alpha as a grey level, as the
    // rows below expect.
    int mode;
    int x, y;
    unsigned char alpha;
    int red, green, blue;
};

class DisplayImageAlphaTable : public ::testing::TestWithParam<AlphaRow> {};

TEST_P(DisplayImageAlphaTable, ResolvesTransparency) {
    const AlphaRow& row = GetParam();
    CImageHelper helper;
    ImageRecordHolder img;
    const int32_t order = row.plane ? AV_RGB : AV_RGBA;
    ASSERT_EQ(helper.AllocateLike(*img, 16, 16, AV_PixelInt, order, row.plane), 0);
    // Alpha counts only when marked present. ViewerDisplayImage.AlphaIsIgnoredUnlessMarkedPresent
    // covers the unmarked case.
    img->Info.AlphaPresent = 1;
    const int stride = row.plane ? 3 : 4;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            unsigned char* pixel = img->Data + y * img->BytesPerLine + x * stride;
            // Every pixel gets only its red byte set, and all but the pixel at (row.x, row.y) are
            // opaque.
            pixel[0] = 255;
            const unsigned char alpha = (x == row.x && y == row.y) ? row.alpha : 255;
            if (row.plane)
                img->Info.AlphaData[y * 16 + x] = alpha;
            else
                pixel[3] = alpha;
        }

    CDisplayImage display;
    display.setImage(*img, row.mode);
    ASSERT_TRUE(display.hasImage());
    EXPECT_EQ(Rgb(display.image()->pixel(row.x, row.y)), std::vector<int>({row.red, row.green, row.blue}));
    EXPECT_EQ(qAlpha(display.image()->pixel(row.x, row.y)), 255);
}

// Transparent pixels show the checkerboard: white at (0,0) and (8,8) and grey 204 at (8,0), so its
// squares are 8 pixels wide. Alpha 128 blends over white as channel × 128/255 + 255 × 127/255, so
// red stays 255 and green and blue become 127.
INSTANTIATE_TEST_SUITE_P(
    Viewer, DisplayImageAlphaTable,
    ::testing::Values(AlphaRow{"TransparentOnWhiteSquare", true, 0, 0, 0, 0, 255, 255, 255},
                      AlphaRow{"TransparentOnGreySquare", true, 0, 8, 0, 0, 204, 204, 204},
                      AlphaRow{"TransparentOnDiagonalWhiteSquare", true, 0, 8, 8, 0, 255, 255, 255},
                      AlphaRow{"HalfOverWhite", true, 0, 1, 0, 128, 255, 127, 127},
                      AlphaRow{"OpaqueKeepsItsColour", true, 0, 3, 3, 255, 255, 0, 0},
                      AlphaRow{"IgnoredAlpha", true, 1, 0, 0, 0, 255, 0, 0},
                      AlphaRow{"AlphaAsGrey", true, 2, 1, 0, 128, 128, 128, 128},
                      AlphaRow{"PixelAlphaOnGreySquare", false, 0, 8, 0, 0, 204, 204, 204},
                      AlphaRow{"PixelAlphaAsGrey", false, 2, 5, 9, 77, 77, 77, 77}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewerDisplayImage, AlphaIsIgnoredUnlessMarkedPresent) {
    CImageHelper helper;
    ImageRecordHolder img;
    ASSERT_EQ(helper.AllocateLike(*img, 2, 2, AV_PixelInt, AV_RGBA, false), 0);
    img->Data[0] = 90;  // pixel (0, 0): red 90, alpha 0
    // With AlphaPresent 0 the zero alpha byte is ignored, and the red 90 shows unblended.
    img->Info.AlphaPresent = 0;
    CDisplayImage display;
    display.setImage(*img, 0);
    EXPECT_EQ(Rgb(display.image()->pixel(0, 0)), std::vector<int>({90, 0, 0}));
}

TEST(ViewerDisplayImage, ARecordWithoutPixelsGivesNoImage) {
    ImageRecordHolder img;
    CDisplayImage display;
    // A record with no pixel data leaves the display empty, with width 0.
    display.setImage(*img, 0);
    EXPECT_FALSE(display.hasImage());
    EXPECT_EQ(display.width(), 0);
}

// ------------------------------------------------------------------ painting

struct PaintRow {
    const char* name;
    int targetWidth, targetHeight;
    int left, top;  // where image pixel (0, 0) lands
};

class DisplayImagePaintTable : public ::testing::TestWithParam<PaintRow> {};

TEST_P(DisplayImagePaintTable, DrawsUnscaledAndCentred) {
    const PaintRow& row = GetParam();
    CImageHelper helper;
    ImageRecordHolder img;
    ASSERT_EQ(helper.AllocateLike(*img, 100, 50, AV_PixelInt, AV_RGB, false), 0);
    // Red counts columns, green rows, blue is never 0: every image pixel is
    // told apart from the black target.
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 100; ++x)
            CImageHelper::SetPixel(*img, x, y, uint8_t(x), uint8_t(y), 200, 1.0, 0);
    CDisplayImage display;
    display.setImage(*img, 0);

    // The target starts black, so any pixel the painter leaves alone reads 0, 0, 0.
    QImage target(row.targetWidth, row.targetHeight, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        // The painter lives in its own block so it ends painting before the target is read.
        QPainter painter(&target);
        // The rect's origin (37, 11) does not move the image. The expected positions depend only
        // on the rect's size.
        display.paint(&painter, QRect(37, 11, row.targetWidth, row.targetHeight));
    }
    for (int y = 0; y < row.targetHeight; ++y)
        for (int x = 0; x < row.targetWidth; ++x) {
            const int ix = x - row.left;
            const int iy = y - row.top;
            // Image pixel (ix, iy) is expected as red ix, green iy and blue 200. Everything
            // outside the 100 × 50 image stays black.
            const bool inside = ix >= 0 && iy >= 0 && ix < 100 && iy < 50;
            const std::vector<int> want = inside ? std::vector<int>{ix, iy, 200} : std::vector<int>{0, 0, 0};
            ASSERT_EQ(Rgb(target.pixel(x, y)), want) << x << "," << y;
        }
}

// Offsets are half the size difference: (300 − 100) / 2 = 100 and (200 − 50) / 2 = 75. A smaller
// target gives −20 and −5 and clips, and 3 / 2 and 1 / 2 truncate to 1 and 0.
INSTANTIATE_TEST_SUITE_P(Viewer, DisplayImagePaintTable,
                         ::testing::Values(PaintRow{"LargerTarget", 300, 200, 100, 75},
                                           PaintRow{"SmallerTargetClips", 60, 40, -20, -5},
                                           PaintRow{"OddDifferenceTruncates", 103, 51, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewerDisplayImage, PaintsNothingWithoutAnImageOrAfterClear) {
    CImageHelper helper;
    ImageRecordHolder img;
    ASSERT_EQ(helper.AllocateLike(*img, 4, 4, AV_PixelInt, AV_RGB, false), 0);
    // The pixels are white, so any painting of them after clear would show against the black
    // target.
    std::memset(img->Data, 255, size_t(img->BytesPerLine) * 4);
    CDisplayImage display;
    QImage target(8, 8, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        QPainter painter(&target);
        // Painting before any image is set must draw nothing.
        display.paint(&painter, target.rect());
        display.setImage(*img, 0);
        // clear drops the image set just before, so the second paint must draw nothing either.
        display.clear();
        display.paint(&painter, target.rect());
    }
    EXPECT_FALSE(display.hasImage());
    EXPECT_EQ(display.width(), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(Rgb(target.pixel(x, y)), std::vector<int>({0, 0, 0}));
}

}  // namespace
