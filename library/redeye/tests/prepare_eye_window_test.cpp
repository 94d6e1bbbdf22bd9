/*
 * Exercises PrepareEyeWindow and ReadImageLine. PrepareEyeWindow copies a square window around the
 * candidate in rer->work out of an AE_Image into rer->winColour, and ReadImageLine reads a run of
 * pixels. Images come from PaintTestImage filled with Pattern, so every copied byte can be checked
 * against the pixel it should come from. In the unscaled cases the half side equals the larger of
 * boxHeight and boxWidth, and the window side is twice that plus one. Failures show up either as
 * -1 with errorText or as a thrown CAE_RERMemoryException.
 */
#include "redeye/prepare_eye_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/read_image_line.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"
#include "redeye/red_eye_removal.h"

namespace {

// A colour that tells every pixel and channel apart.
Rgb Pattern(int32_t y, int32_t x) {
    // The channels change in different directions with x and y, so a swapped channel, row or
    // column shows as a wrong byte. Values stay within 0..255 without wrapping for images up to 60
    // x 60.
    return Rgb{static_cast<uint8_t>(10 + 3 * x), static_cast<uint8_t>(100 + y),
               static_cast<uint8_t>(200 - x - y)};
}

std::unique_ptr<CAE_RedEyeRemoval> MakeObject(int32_t colourOrder, int32_t interleave) {
    auto rer = std::make_unique<CAE_RedEyeRemoval>();
    // EXPECT rather than ASSERT hands the object back even when Init fails, with errorText saying
    // why.
    EXPECT_EQ(rer->Init(colourOrder, interleave), 0) << rer->errorText;
    return rer;
}

// A work record whose window is rows cr - hs .. cr + hs, columns cc - hs .. cc + hs.
void SetWindow(AE_RedEyeCandidate& w, int32_t cr, int32_t cc, int32_t boxHeight, int32_t boxWidth) {
    // With min, max and centre all equal, the weighted centre lands exactly on cr and cc, so only
    // boxHeight and boxWidth set the window size.
    w = AE_RedEyeCandidate();
    w.minRow = w.maxRow = w.centreRow = cr;
    w.minCol = w.maxCol = w.centreCol = cc;
    w.boxHeight = boxHeight;
    w.boxWidth = boxWidth;
}

struct LayoutCase {
    const char* name;
    int32_t instanceOrder;
    int32_t imageOrder;
    int32_t interleave;
};

class PrepareEyeWindowLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Every layout and byte order gives the same window: B, G, R per pixel.
TEST_P(PrepareEyeWindowLayoutTest, CopiesTheWindowAsBlueGreenRed) {
    const LayoutCase& c = GetParam();
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 40, 30, c.imageOrder, c.interleave, Pattern);
    auto rer = MakeObject(c.instanceOrder, c.interleave);
    SetWindow(rer->work, 15, 20, 3, 4);  // half side 4: rows 11..19, columns 16..24
    int32_t row0 = 0, col0 = 0;
    ASSERT_EQ(PrepareEyeWindow(*rer, image, row0, col0, 0), 0) << rer->errorText;
    EXPECT_EQ(row0, 11);
    EXPECT_EQ(col0, 16);
    const AE_Image& win = rer->winColour;
    // The window is 9 x 9 at three bytes a pixel with no padding (27 = 9 x 3). It is in BGR
    // whatever the image's order, and it starts on a 16-byte boundary.
    ASSERT_EQ(win.width, 9u);
    ASSERT_EQ(win.height, 9u);
    EXPECT_EQ(win.bytesPerLine, 27u);
    EXPECT_EQ(win.colorOrder, AV_BGR);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(win.data) % 16, 0u);
    for (int32_t i = 0; i < 9; ++i)
        for (int32_t j = 0; j < 9; ++j) {
            const Rgb want = Pattern(row0 + i, col0 + j);
            const uint8_t* p = win.data + i * win.bytesPerLine + 3 * j;
            ASSERT_EQ(p[0], want.b) << i << "," << j;
            ASSERT_EQ(p[1], want.g) << i << "," << j;
            ASSERT_EQ(p[2], want.r) << i << "," << j;
        }
}

// Each row pairs the object's colour order with an image whose colour bytes come in the same
// order. The alpha byte goes first or last only under pixel interleaving, while line and plane
// interleaving are tried without alpha.
INSTANTIATE_TEST_SUITE_P(RedEye, PrepareEyeWindowLayoutTest,
                         ::testing::Values(LayoutCase{"BgrPixel", AV_BGR, AV_BGR, AV_PixelInt},
                                           LayoutCase{"RgbPixel", AV_RGB, AV_RGB, AV_PixelInt},
                                           LayoutCase{"BgraPixel", AV_BGR, AV_BGRA, AV_PixelInt},
                                           LayoutCase{"AbgrPixel", AV_BGR, AV_ABGR, AV_PixelInt},
                                           LayoutCase{"RgbaPixel", AV_RGB, AV_RGBA, AV_PixelInt},
                                           LayoutCase{"ArgbPixel", AV_RGB, AV_ARGB, AV_PixelInt},
                                           LayoutCase{"BgrLine", AV_BGR, AV_BGR, AV_LineInt},
                                           LayoutCase{"RgbLine", AV_RGB, AV_RGB, AV_LineInt},
                                           LayoutCase{"BgrPlane", AV_BGR, AV_BGR, AV_PlaneInt},
                                           LayoutCase{"RgbPlane", AV_RGB, AV_RGB, AV_PlaneInt}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PrepareEyeWindow, CentreWeighsTheBoxEndsAndTheCentroid) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 60, 60, AV_RGB, AV_PixelInt, Pattern);
    auto rer = MakeObject(AV_RGB, AV_PixelInt);
    AE_RedEyeCandidate& w = rer->work;
    w.minRow = 20, w.maxRow = 25, w.centreRow = 21;  // (20 + 42 + 25) >> 2 = 21
    w.minCol = 30, w.maxCol = 38, w.centreCol = 35;  // (30 + 70 + 38) >> 2 = 34
    w.boxHeight = 6, w.boxWidth = 9;
    int32_t row0 = 0, col0 = 0;
    ASSERT_EQ(PrepareEyeWindow(*rer, image, row0, col0, 0), 0);
    // A half side of 9, the larger of 6 and 9, gives a 19-wide window starting 9 before the
    // centre.
    EXPECT_EQ(row0, 21 - 9);
    EXPECT_EQ(col0, 34 - 9);
    EXPECT_EQ(rer->winColour.width, 19u);
    EXPECT_EQ(rer->winColour.height, 19u);
}

TEST(PrepareEyeWindow, WindowLeavingTheImageFailsWithItsUnclippedBounds) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 100, 80, AV_RGB, AV_PixelInt, Pattern);
    auto rer = MakeObject(AV_RGB, AV_PixelInt);
    SetWindow(rer->work, 7, 50, 10, 4);  // rows -3..17, columns 40..60
    int32_t row0 = 0, col0 = 0;
    // Without clipping, PrepareEyeWindow returns -1, leaves winColour without data and row0, col0
    // unchanged. The text gives the unclipped row and column ranges.
    EXPECT_EQ(PrepareEyeWindow(*rer, image, row0, col0, 0), -1);
    EXPECT_STREQ(rer->errorText, "Img.-window outside image boundary (row -3-17, col 40-60)");
    EXPECT_EQ(rer->winColour.data, nullptr);
    EXPECT_EQ(row0, 0);
    EXPECT_EQ(col0, 0);
}

TEST(PrepareEyeWindow, WindowLeavingTheImageIsClippedOnRequest) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 100, 80, AV_BGR, AV_PixelInt, Pattern);
    auto rer = MakeObject(AV_BGR, AV_PixelInt);
    SetWindow(rer->work, 75, 2, 10, 4);  // rows 65..85, columns -8..12
    // row0 and col0 go in as -1 here and in the wholly-outside test below, which is described as
    // clipping. The failing test above passes 0.
    int32_t row0 = -1, col0 = -1;
    ASSERT_EQ(PrepareEyeWindow(*rer, image, row0, col0, 0), 0);
    EXPECT_EQ(row0, 65);
    EXPECT_EQ(col0, 0);
    // Clipped to the 100 x 80 image, rows 65..79 give 15 lines and columns 0..12 give 13, so the
    // window is no longer square.
    EXPECT_EQ(rer->winColour.width, 13u);
    EXPECT_EQ(rer->winColour.height, 15u);
    const Rgb want = Pattern(79, 12);
    // Window row 14, column 12 is image pixel (79, 12), the bottom-right corner left after
    // clipping.
    const uint8_t* last = rer->winColour.data + 14 * rer->winColour.bytesPerLine + 3 * 12;
    EXPECT_EQ(last[0], want.b);
    EXPECT_EQ(last[2], want.r);
}

// Clipping cannot rescue a window that misses the image altogether.
TEST(PrepareEyeWindow, WindowWhollyOutsideFailsEvenWhenClipping) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 30, 30, AV_RGB, AV_PixelInt, Pattern);
    auto rer = MakeObject(AV_RGB, AV_PixelInt);
    SetWindow(rer->work, 100, 10, 3, 3);
    int32_t row0 = -1, col0 = -1;
    EXPECT_EQ(PrepareEyeWindow(*rer, image, row0, col0, 0), -1);
    EXPECT_STREQ(rer->errorText, "Img.-window outside image boundary (row 97-103, col 7-13)");
}

// On a resized image the window follows the resize: centre and half side
// scaled from the crop corner, rounded.
TEST(PrepareEyeWindow, ScaledWindowFollowsTheResize) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 120, 100, AV_RGB, AV_PixelInt, Pattern);
    image.resizeFactorX = 2.0;
    image.resizeFactorY = 1.5;
    image.cropLeft = 10;
    image.cropTop = 4;
    auto rer = MakeObject(AV_RGB, AV_PixelInt);
    SetWindow(rer->work, 30, 40, 5, 3);
    int32_t row0 = 0, col0 = 0;
    // The last argument is 1 only in this test, the one with resize factors and a crop set. The
    // 1.75 in the note below is the mean of 2.0 and 1.5.
    ASSERT_EQ(PrepareEyeWindow(*rer, image, row0, col0, 1), 0);
    // cc = 2 (40 - 10) + 0.5 -> 60, cr = 1.5 (30 - 4) + 0.5 -> 39, hs = 1.75 x 5 + 0.5 -> 9.
    EXPECT_EQ(row0, 39 - 9);
    EXPECT_EQ(col0, 60 - 9);
    EXPECT_EQ(rer->winColour.width, 19u);
}

TEST(PrepareEyeWindow, MissingMemoryThrowsTheMaskText) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 40, 40, AV_RGB, AV_PixelInt, Pattern);
    auto rer = MakeObject(AV_RGB, AV_PixelInt);
    SetWindow(rer->work, 20, 20, 2, 2);
    int32_t row0 = 0, col0 = 0;
    ScopedRedEyeAllocationFailure fail(0);
    try {
        // The text names a 5 x 5 mask, the window side 2 x 2 + 1, and winColour is left without
        // data after the throw.
        PrepareEyeWindow(*rer, image, row0, col0, 0);
        FAIL() << "no exception";
    } catch (const CAE_RERMemoryException& e) {
        EXPECT_STREQ(e.Message(), "CAE_RERMemoryException: out of memory allocating mask of dimension 5 x 5");
    }
    EXPECT_EQ(rer->winColour.data, nullptr);
}

TEST(ReadImageLine, VerticalRunReadsOnePixelPerRow) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 20, 20, AV_RGB, AV_LineInt, Pattern);
    auto rer = MakeObject(AV_RGB, AV_LineInt);
    uint8_t line[3 * 5];
    // Arguments 4, 7 and 5 are the start row, start column and pixel count, as the expected
    // Pattern(4 + k, 7) shows. Each pixel lands as B, G, R.
    EXPECT_EQ(ReadImageLine(*rer, image, line, 4, 7, 5, 1, 0), 0);
    for (int32_t k = 0; k < 5; ++k) {
        const Rgb want = Pattern(4 + k, 7);
        EXPECT_EQ(line[3 * k], want.b);
        EXPECT_EQ(line[3 * k + 1], want.g);
        EXPECT_EQ(line[3 * k + 2], want.r);
    }
}

}  // namespace
