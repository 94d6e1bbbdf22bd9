// The image helper's own operations: scaling sizes and contents, the curtain
// kinds in every layout, the difference image, line, ellipse and crop
// drawing, pixel access in every colour order, and stepping through the
// image files of a folder.
#include "viewer/driver/image_helper.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "inifile/ini_file.h"
#include "support/image_record_holder.h"
#include "support/viewer_files.h"

namespace {

using viewer_testing::ImageRecordHolder;

// Allocates a record through the helper and fills every byte of its buffer.
void Make(CImageHelper& helper, AV_Image& img, int32_t width, int32_t height, int32_t interleave,
          int32_t order, unsigned char fill) {
    // Layouts other than pixel-interleaved hold three lines per image row, one per colour, so 3 *
    // height lines are filled; a 4 x 3 line-interleaved record gets 9. The fill covers each line's
    // padding too, which the curtain test relies on when it checks that padding is untouched.
    ASSERT_EQ(helper.AllocateLike(img, width, height, interleave, order, false), 0);
    const size_t lines = size_t(height) * (interleave == AV_PixelInt ? 1 : 3);
    std::memset(img.Data, fill, lines * size_t(img.BytesPerLine));
}

// ------------------------------------------------------------------- scaling

struct ScaleRow {
    const char* name;
    // A source size, the box it must fit in, and the size expected.
    int32_t width, height, maxWidth, maxHeight;
    int32_t wantWidth, wantHeight;
};

class ScaleImageTable : public ::testing::TestWithParam<ScaleRow> {};

TEST_P(ScaleImageTable, FillsTheBoxKeepingTheAspect) {
    const ScaleRow& row = GetParam();
    CImageHelper helper;
    helper.SetColorLayout(AV_RGB, AV_PixelInt);
    ImageRecordHolder source, scaled;
    Make(helper, *source, row.width, row.height, AV_PixelInt, AV_RGB, 0);
    // Byte i of each line gets 10 + 10 * (i % 3), so each pixel is (10, 20, 30) and the picture is
    // uniform.
    for (int32_t y = 0; y < row.height; ++y)
        for (int32_t i = 0; i < 3 * row.width; ++i)
            source->Data[size_t(y) * size_t(source->BytesPerLine) + size_t(i)] = uint8_t(10 + 10 * (i % 3));
    source->Info.FileFormat = AV_FormatPNG;

    // ScaleImage allocates the destination itself. The source's order and FileFormat are expected
    // to carry over.
    helper.ScaleImage(*source, *scaled, row.maxWidth, row.maxHeight);
    ASSERT_EQ(scaled->Width, row.wantWidth);
    ASSERT_EQ(scaled->Height, row.wantHeight);
    EXPECT_EQ(scaled->ColorOrder, AV_RGB);
    EXPECT_EQ(scaled->Info.FileFormat, AV_FormatPNG);
    // A uniform picture stays uniform, corners included.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{row.wantWidth - 1, row.wantHeight - 1},
                        std::pair{row.wantWidth / 2, row.wantHeight / 2}}) {
        uint8_t r = 0, g = 0, b = 0;
        ASSERT_EQ(CImageHelper::GetPixel(*scaled, x, y, r, g, b), 0);
        EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({10, 20, 30})) << x << "," << y;
    }
}

// The scale is the smaller of the two box ratios. 4000 x 3000 into 800 x 800 takes 0.2 and gives
// 800 x 600, and 30 x 20 into 300 x 300 takes 10 and gives 300 x 200. 300 x 600 into 400 x 200
// takes 1/3 and gives 100 x 200. 1 x 5000 into 100 x 100 takes 0.02, and the resulting width of
// 0.02 becomes 1 rather than 0.
INSTANTIATE_TEST_SUITE_P(Viewer, ScaleImageTable,
                         ::testing::Values(ScaleRow{"LandscapeIntoSquare", 4000, 3000, 800, 800, 800, 600},
                                           ScaleRow{"SmallIsEnlarged", 30, 20, 300, 300, 300, 200},
                                           ScaleRow{"NarrowRoundsUpToOne", 1, 5000, 100, 100, 1, 100},
                                           ScaleRow{"PortraitIntoWideBox", 300, 600, 400, 200, 100, 200},
                                           ScaleRow{"SameSize", 64, 48, 64, 48, 64, 48}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewerScaleImage, ResamplesBilinearlyAndKeepsAnUnsampledAlphaPlane) {
    CImageHelper helper;
    ImageRecordHolder source, scaled;
    // The last argument true gives the record an alpha plane, which the test then fills with 255.
    ASSERT_EQ(helper.AllocateLike(*source, 2, 1, AV_PixelInt, AV_BGR, true), 0);
    CImageHelper::SetPixel(*source, 0, 0, 0, 0, 0, 1.0, 0);
    CImageHelper::SetPixel(*source, 1, 0, 200, 100, 40, 1.0, 0);
    source->Info.AlphaData[0] = source->Info.AlphaData[1] = 255;

    // The 4 x 4 box and the 2 : 1 source give 4 x 2.
    helper.ScaleImage(*source, *scaled, 4, 4);
    ASSERT_EQ(scaled->Width, 4);
    ASSERT_EQ(scaled->Height, 2);
    EXPECT_EQ(scaled->ColorOrder, AV_BGR);
    // Pixel centres 0.5 and 2.5 of four map to the source's two centres:
    // the outer pixels are the originals, the inner ones lie between.
    uint8_t r = 0, g = 0, b = 0;
    ASSERT_EQ(CImageHelper::GetPixel(*scaled, 3, 1, r, g, b), 0);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({200, 100, 40}));
    // (50, 25, 10) is a quarter of (200, 100, 40): pixel 1 takes a quarter weight from the
    // right-hand source pixel and three quarters from the black one.
    ASSERT_EQ(CImageHelper::GetPixel(*scaled, 1, 0, r, g, b), 0);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({50, 25, 10}));
    // The alpha plane is allocated at 4 x 2 = 8 bytes but left at 0, not sampled from the source's
    // 255.
    ASSERT_EQ(scaled->Info.AlphaPresent, 1);
    ASSERT_EQ(scaled->Info.AlphaSize, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(scaled->Info.AlphaData[i], 0) << i;
}

TEST(ViewerScaleImage, OtherLayoutsAreAllocatedButNotResampled) {
    CImageHelper helper;
    helper.SetColorLayout(AV_RGB, AV_LineInt);
    ImageRecordHolder source, scaled;
    ASSERT_EQ(helper.AllocateLike(*source, 8, 8, AV_PixelInt, AV_RGB, false), 0);
    std::memset(source->Data, 90, size_t(source->BytesPerLine) * 8);
    // The helper's layout, line-interleaved here, decides the destination's layout. This
    // destination is allocated but not resampled, so it stays zero-filled.
    helper.ScaleImage(*source, *scaled, 4, 4);
    ASSERT_EQ(scaled->Width, 4);
    EXPECT_EQ(scaled->Interleave, AV_LineInt);
    // 4 rows of 3 colour lines each.
    for (int i = 0; i < scaled->BytesPerLine * 4 * 3; ++i) ASSERT_EQ(scaled->Data[i], 0) << i;
}

TEST(ViewerScaleImage, ARecordWithoutPixelsLeavesTheDestinationAlone) {
    CImageHelper helper;
    ImageRecordHolder source, scaled;
    // A default record has no pixel data, so nothing is allocated and the destination keeps Data
    // null and Width 0.
    helper.ScaleImage(*source, *scaled, 100, 100);
    EXPECT_EQ(scaled->Data, nullptr);
    EXPECT_EQ(scaled->Width, 0);
}

// ------------------------------------------------------------------ curtains

// What a byte of the composed display holds.
enum Kept { kDisplay, kOther, kMarked };

struct CurtainRow {
    const char* name;
    int32_t interleave;
    int32_t width, height;
    // 1 splits left and right, 2 top and bottom, 3 along a diagonal; the rows show that 9 behaves
    // as 1.
    int32_t kind;
    // Where the split lies along the image; values outside 0..1 are clamped.
    double fraction;
    // Which of the three values each pixel must end up with.
    Kept (*expect)(int32_t row, int32_t column);
};

class ComposeCurtainTable : public ::testing::TestWithParam<CurtainRow> {};

TEST_P(ComposeCurtainTable, SplitsAndMarks) {
    const CurtainRow& row = GetParam();
    CImageHelper helper;
    helper.SetColorLayout(AV_RGB, row.interleave);
    ImageRecordHolder display, other;
    // 200 + 64 wraps to 8: the split is marked by a wrapping addition.
    Make(helper, *display, row.width, row.height, row.interleave, AV_RGB, 200);
    Make(helper, *other, row.width, row.height, row.interleave, AV_RGB, 50);
    // Before the split the display keeps its bytes, and after it they are replaced by the other
    // image's. The split itself gets 64 added.
    helper.ComposeCurtain(*display, *other, row.fraction, row.kind);

    // Pixel-interleaved data has one line per row with three bytes per pixel. The other layouts
    // have three lines per row, one byte per pixel.
    const int32_t lines = row.interleave == AV_PixelInt ? row.height : 3 * row.height;
    const int32_t used = row.interleave == AV_PixelInt ? 3 * row.width : row.width;
    for (int32_t line = 0; line < lines; ++line) {
        // Line-interleaved data stores a row's three colour lines together, so line / 3 is the
        // row. Plane-interleaved data stores three planes of `height` lines, so line % height is
        // the row.
        const int32_t imageRow = row.interleave == AV_PixelInt  ? line
                                 : row.interleave == AV_LineInt ? line / 3
                                                                : line % row.height;
        for (int32_t i = 0; i < used; ++i) {
            const int32_t column = row.interleave == AV_PixelInt ? i / 3 : i;
            // The Kept value indexes 200, 50 or 8.
            const int want = std::vector<int>{200, 50, 8}[row.expect(imageRow, column)];
            ASSERT_EQ(display->Data[size_t(line) * size_t(display->BytesPerLine) + size_t(i)], want)
                << "row " << imageRow << " column " << column;
        }
        // Padding beyond the used bytes stays as it was.
        if (display->BytesPerLine > used) {
            // Only the first padding byte of each line is checked.
            EXPECT_EQ(display->Data[size_t(line) * size_t(display->BytesPerLine) + size_t(used)], 200);
        }
    }
}

// The split index is fraction times the length, truncated: 0.35 of 10 columns is 3, 0.25 of 20 is
// 5 and 0.5 of 6 rows is 3. At 0 the split is column 0, which is marked. At 1 it lies past the
// last column, so nothing is marked. In the 200 x 100 diagonal, the marked pixels are those where
// column - row == 50.
INSTANTIATE_TEST_SUITE_P(
    Viewer, ComposeCurtainTable,
    ::testing::Values(
        CurtainRow{"LeftRightAtZeroShowsTheOtherButColumnZero", AV_PixelInt, 10, 4, 1, 0.0,
                   [](int32_t, int32_t c) { return c == 0 ? kMarked : kOther; }},
        CurtainRow{"LeftRightAtOneKeepsTheDisplay", AV_PixelInt, 10, 4, 1, 1.0,
                   [](int32_t, int32_t) { return kDisplay; }},
        CurtainRow{"LeftRightAboveOneIsClamped", AV_PixelInt, 10, 4, 1, 3.5,
                   [](int32_t, int32_t) { return kDisplay; }},
        CurtainRow{"LeftRightHalf", AV_PixelInt, 10, 4, 1, 0.5,
                   [](int32_t, int32_t c) { return c < 5    ? kDisplay
                                                   : c == 5 ? kMarked
                                                            : kOther; }},
        CurtainRow{"UnknownKindSplitsLeftRight", AV_PixelInt, 10, 4, 9, 0.35,
                   [](int32_t, int32_t c) { return c < 3    ? kDisplay
                                                   : c == 3 ? kMarked
                                                            : kOther; }},
        CurtainRow{"TopBottomHalf", AV_PixelInt, 5, 6, 2, 0.5,
                   [](int32_t r, int32_t) { return r < 3    ? kDisplay
                                                   : r == 3 ? kMarked
                                                            : kOther; }},
        CurtainRow{"TopBottomBelowZeroIsClamped", AV_PixelInt, 5, 6, 2, -2.0,
                   [](int32_t r, int32_t) { return r == 0 ? kMarked : kOther; }},
        CurtainRow{"DiagonalThroughTheCentre", AV_PixelInt, 200, 100, 3, 0.5,
                   [](int32_t r, int32_t c) {
                       return c - r < 50 ? kDisplay : c - r == 50 ? kMarked : kOther;
                   }},
        CurtainRow{"LineInterleavedLeftRight", AV_LineInt, 20, 4, 1, 0.25,
                   [](int32_t, int32_t c) { return c < 5    ? kDisplay
                                                   : c == 5 ? kMarked
                                                            : kOther; }},
        CurtainRow{"PlaneInterleavedTopBottom", AV_PlaneInt, 6, 4, 2, 0.5,
                   [](int32_t r, int32_t) { return r < 2    ? kDisplay
                                                   : r == 2 ? kMarked
                                                            : kOther; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewerComposeCurtain, AlphaOrdersSplitByFourBytePixels) {
    CImageHelper helper;
    ImageRecordHolder display, other;
    Make(helper, *display, 4, 1, AV_PixelInt, AV_RGBA, 200);
    Make(helper, *other, 4, 1, AV_PixelInt, AV_RGBA, 50);
    // With four-byte pixels the split at pixel 2 covers bytes 8 to 11, the alpha byte included, so
    // all four get 64 added.
    helper.ComposeCurtain(*display, *other, 0.5, 1);
    const std::vector<unsigned char> want = {200, 200, 200, 200, 200, 200, 200, 200,
                                             8,   8,   8,   8,   50,  50,  50,  50};
    EXPECT_EQ(std::vector<unsigned char>(display->Data, display->Data + 16), want);
}

// -------------------------------------------------------- difference image

struct DifferenceRow {
    const char* name;
    // Fill bytes of the two images, then the offset, the scale and the byte expected everywhere.
    unsigned char display, other;
    int32_t offset;
    double scale;
    int want;
};

class MakeDifferenceImageTable : public ::testing::TestWithParam<DifferenceRow> {};

TEST_P(MakeDifferenceImageTable, ScalesOffsetsAndClamps) {
    const DifferenceRow& row = GetParam();
    CImageHelper helper;
    ImageRecordHolder display, other;
    Make(helper, *display, 3, 2, AV_PixelInt, AV_RGB, row.display);
    Make(helper, *other, 3, 2, AV_PixelInt, AV_RGB, row.other);
    // Each byte becomes (display - other) * scale + offset, clamped to 0..255.
    helper.MakeDifferenceImage(*display, *other, row.offset, row.scale);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t i = 0; i < 9; ++i) ASSERT_EQ(display->Data[y * display->BytesPerLine + i], row.want);
}

// 100 - 90 gives 10 + 128 = 138 at scale 1 and 40 + 128 = 168 at scale 4. 90 - 100 at 0.3 gives -3
// + 10 = 7. 10 - 200 gives -190 + 128, clamped to 0, and 250 - 10 gives 368, clamped to 255.
INSTANTIATE_TEST_SUITE_P(Viewer, MakeDifferenceImageTable,
                         ::testing::Values(DifferenceRow{"DarkerClampsToZero", 10, 200, 128, 1.0, 0},
                                           DifferenceRow{"BrighterClampsTo255", 250, 10, 128, 1.0, 255},
                                           DifferenceRow{"EqualIsMidGrey", 77, 77, 128, 1.0, 128},
                                           DifferenceRow{"SmallDifference", 100, 90, 128, 1.0, 138},
                                           DifferenceRow{"Amplified", 100, 90, 128, 4.0, 168},
                                           DifferenceRow{"FractionTruncated", 90, 100, 10, 0.3, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewerMakeDifferenceImage, AnImageAgainstItselfIsMidGreyEverywhere) {
    CImageHelper helper;
    ImageRecordHolder display, copy;
    Make(helper, *display, 17, 9, AV_PixelInt, AV_RGB, 0);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 17; ++x)
            CImageHelper::SetPixel(*display, x, y, uint8_t(x * 15), uint8_t(y * 28), uint8_t(x * y), 1.0, 0);
    ASSERT_EQ(helper.CreateCopy(*display, *copy), 0);
    // An image minus its exact copy is 0 everywhere, so every byte becomes the offset 128.
    helper.MakeDifferenceImage(*display, *copy, 128, 1.0);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t i = 0; i < 17 * 3; ++i) ASSERT_EQ(display->Data[y * display->BytesPerLine + i], 128);
}

TEST(ViewerMakeDifferenceImage, MismatchedSizesChangeNothing) {
    CImageHelper helper;
    ImageRecordHolder display, other;
    Make(helper, *display, 4, 4, AV_PixelInt, AV_RGB, 30);
    Make(helper, *other, 4, 5, AV_PixelInt, AV_RGB, 20);
    // The sizes 4 x 4 and 4 x 5 differ, so both the difference and the curtain return without
    // touching the display.
    helper.MakeDifferenceImage(*display, *other, 128, 1.0);
    helper.ComposeCurtain(*display, *other, 0.5, 1);
    for (int i = 0; i < 4 * display->BytesPerLine; ++i) ASSERT_EQ(display->Data[i], 30);
}

// ------------------------------------------------------------------ drawing

using Points = std::set<std::pair<int32_t, int32_t>>;

// The pixels of a black 10 x 10 image that are no longer black.
Points Drawn(const AV_Image& img) {
    Points points;
    for (int32_t y = 0; y < img.Height; ++y)
        for (int32_t x = 0; x < img.Width; ++x) {
            uint8_t r = 0, g = 0, b = 0;
            // Its result is ignored because every (x, y) here lies inside the image.
            CImageHelper::GetPixel(img, x, y, r, g, b);
            if (r != 0 || g != 0 || b != 0) points.insert({x, y});
        }
    return points;
}

struct LineRow {
    const char* name;
    int32_t x1, y1, x2, y2;
    Points want;
};

class DrawLineTable : public ::testing::TestWithParam<LineRow> {};

TEST_P(DrawLineTable, DrawsThePointsBeforeTheEnd) {
    const LineRow& row = GetParam();
    CImageHelper helper;
    ImageRecordHolder img;
    Make(helper, *img, 10, 10, AV_PixelInt, AV_RGB, 0);
    // White on black at full opacity with nothing added, so every drawn pixel shows up in Drawn.
    CImageHelper::DrawLine(*img, row.x1, row.y1, row.x2, row.y2, 255, 255, 255, 1.0, 0);
    EXPECT_EQ(Drawn(*img), row.want);
}

// The end point (x2, y2) is never drawn. 5,5 to 5,5 draws nothing, the horizontal line from 2 to 6
// stops at 5 and the upward one stops at 1. Points outside the 10 x 10 image, such as x 10 to 12
// or y -3, are skipped, and nothing is drawn on the edge instead.
INSTANTIATE_TEST_SUITE_P(
    Viewer, DrawLineTable,
    ::testing::Values(LineRow{"SinglePointDrawsNothing", 5, 5, 5, 5, {}},
                      LineRow{"Diagonal3By4", 0, 0, 3, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 3}}},
                      LineRow{"Horizontal", 2, 7, 6, 7, {{2, 7}, {3, 7}, {4, 7}, {5, 7}}},
                      LineRow{"Upwards", 4, 3, 4, 0, {{4, 3}, {4, 2}, {4, 1}}},
                      LineRow{"PointsOutsideAreSkipped", 7, 9, 13, 9, {{7, 9}, {8, 9}, {9, 9}}},
                      LineRow{"FarOutside", -5000, -3, 5000, -3, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewerDrawEllipse, DrawsAOnePixelOutlineThroughTheFourExtremes) {
    CImageHelper helper;
    ImageRecordHolder img;
    Make(helper, *img, 10, 10, AV_PixelInt, AV_RGB, 0);
    CImageHelper::DrawEllipse(*img, 5, 5, 4, 2, 0, 128, 255, 1.0, 0);
    const Points drawn = Drawn(*img);
    // Centre (5, 5) with radii 4 and 2 must touch (9, 5), (5, 7), (1, 5) and (5, 3).
    for (auto point : {std::pair{9, 5}, std::pair{5, 7}, std::pair{1, 5}, std::pair{5, 3}})
        EXPECT_EQ(drawn.count(point), 1u) << point.first << "," << point.second;
    for (auto [x, y] : drawn) {
        // Each drawn pixel's normalised distance must lie within 0.45 of 1, so the outline has no
        // stray points inside or outside it.
        const double radius = std::hypot((x - 5) / 4.0, (y - 5) / 2.0);
        EXPECT_NEAR(radius, 1.0, 0.45) << x << "," << y;
    }
    uint8_t r = 0, g = 0, b = 0;
    ASSERT_EQ(CImageHelper::GetPixel(*img, 9, 5, r, g, b), 0);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({0, 128, 255}));
}

TEST(ViewerDrawEllipse, ZeroRadiiDrawNothing) {
    CImageHelper helper;
    ImageRecordHolder img;
    Make(helper, *img, 10, 10, AV_PixelInt, AV_RGB, 0);
    CImageHelper::DrawEllipse(*img, 5, 5, 0, 0, 255, 255, 255, 1.0, 0);
    // A zero radius and a negative one each draw nothing.
    CImageHelper::DrawEllipse(*img, 5, 5, -3, 1, 255, 255, 255, 1.0, 0);
    EXPECT_TRUE(Drawn(*img).empty());
}

TEST(ViewerMarkCropArea, GreysTheOutsideAndBrightensTheFrame) {
    CImageHelper helper;
    ImageRecordHolder img;
    Make(helper, *img, 6, 4, AV_PixelInt, AV_RGB, 100);
    CImageHelper::MarkCropArea(*img, 1, 1, 4, 3, 0.5);
    // o outside: 128 x 0.5 + 100 x 0.5; i inside: untouched; F frame inside
    // and G frame outside: 64 more.
    const std::vector<std::string> want = {"oooooo", "oFFFGo", "oFiiGo", "oGGGGo"};
    // The rectangle runs from (1, 1) to (4, 3) with the end exclusive, so the inside is x 1 to 3
    // and y 1 to 2. The frame on the start edges falls on inside pixels (F), and on the end edges
    // at x 4 and y 3 it falls on greyed ones (G).
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            const char kind = want[size_t(y)][size_t(x)];
            // F is 100 + 64 = 164 and G is 114 + 64 = 178.
            const int value = kind == 'o' ? 114 : kind == 'i' ? 100 : kind == 'F' ? 164 : 178;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(img->Data[y * img->BytesPerLine + x * 3 + c], value) << x << "," << y;
        }
}

// ------------------------------------------------------------ pixel access

struct PixelRow {
    const char* name;
    int32_t order, interleave;
    int32_t lines[3];  // line of the first, second and third colour byte of pixel (2, 1)
    int32_t bytes[3];  // its byte in that line
    int values[3];     // what red 10, green 20, blue 30 puts there
};

class PixelAccessTable : public ::testing::TestWithParam<PixelRow> {};

TEST_P(PixelAccessTable, AddressesAndMapsTheColourBytes) {
    const PixelRow& row = GetParam();
    CImageHelper helper;
    ImageRecordHolder img;
    // Every byte starts at 7, so exactly the bytes that SetPixel writes can be counted.
    Make(helper, *img, 4, 3, row.interleave, row.order, 7);
    CImageHelper::SetPixel(*img, 2, 1, 10, 20, 30, 1.0, 0);
    size_t changed = 0;
    // Lines per image: 3 rows, times 3 unless pixel-interleaved.
    const size_t total = size_t(img->BytesPerLine) * 3 * (row.interleave == AV_PixelInt ? 1 : 3);
    for (size_t i = 0; i < total; ++i) changed += img->Data[i] != 7;
    EXPECT_EQ(changed, 3u);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(img->Data[row.lines[c] * img->BytesPerLine + row.bytes[c]], row.values[c]) << c;
    uint8_t r = 0, g = 0, b = 0;
    ASSERT_EQ(CImageHelper::GetPixel(*img, 2, 1, r, g, b), 0);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({10, 20, 30}));
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, PixelAccessTable,
    ::testing::Values(
        PixelRow{"BlueFirst", AV_BGR, AV_PixelInt, {1, 1, 1}, {6, 7, 8}, {30, 20, 10}},
        PixelRow{"RedFirst", AV_RGB, AV_PixelInt, {1, 1, 1}, {6, 7, 8}, {10, 20, 30}},
        PixelRow{"BlueFirstAlphaLast", AV_BGRA, AV_PixelInt, {1, 1, 1}, {8, 9, 10}, {30, 20, 10}},
        PixelRow{"RedFirstAlphaLast", AV_RGBA, AV_PixelInt, {1, 1, 1}, {8, 9, 10}, {10, 20, 30}},
        PixelRow{"AlphaThenBlue", AV_ABGR, AV_PixelInt, {1, 1, 1}, {9, 10, 11}, {30, 20, 10}},
        PixelRow{"AlphaThenRed", AV_ARGB, AV_PixelInt, {1, 1, 1}, {9, 10, 11}, {10, 20, 30}},
        PixelRow{"LineInterleaved", AV_RGB, AV_LineInt, {3, 4, 5}, {2, 2, 2}, {10, 20, 30}},
        PixelRow{"PlaneInterleaved", AV_BGR, AV_PlaneInt, {1, 4, 7}, {2, 2, 2}, {30, 20, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BlendRow {
    const char* name;
    unsigned char old;
    uint8_t value;
    double opacity;
    uint8_t add;
    int want;
};

class SetPixelBlendTable : public ::testing::TestWithParam<BlendRow> {};

// Each byte becomes old * (1 - opacity) + value * opacity, rounded, and then `add` is added modulo
// 256. So 101 * 0.75 = 75.75 gives 76, and 200 + 64 = 264 gives 8.
TEST_P(SetPixelBlendTable, BlendsThenAddsWrapping) {
    const BlendRow& row = GetParam();
    CImageHelper helper;
    ImageRecordHolder img;
    Make(helper, *img, 2, 2, AV_PixelInt, AV_RGB, row.old);
    CImageHelper::SetPixel(*img, 1, 1, row.value, row.value, row.value, row.opacity, row.add);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(img->Data[img->BytesPerLine + 3 + c], row.want);
}

INSTANTIATE_TEST_SUITE_P(Viewer, SetPixelBlendTable,
                         ::testing::Values(BlendRow{"Opaque", 100, 200, 1.0, 0, 200},
                                           BlendRow{"AlmostOpaqueIsOpaque", 100, 201, 0.9995, 0, 201},
                                           BlendRow{"Half", 100, 200, 0.5, 0, 150},
                                           BlendRow{"Quarter", 101, 0, 0.25, 0, 76},
                                           BlendRow{"TransparentAddWraps", 200, 0, 0.0, 64, 8},
                                           BlendRow{"OpaqueThenAdd", 0, 100, 1.0, 64, 164}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewerGetPixel, RefusesOutsidePointsAndOrdersWithoutRgb) {
    CImageHelper helper;
    ImageRecordHolder grey, rgb;
    Make(helper, *grey, 4, 4, AV_PixelInt, AV_Gray, 9);
    Make(helper, *rgb, 4, 4, AV_PixelInt, AV_RGB, 9);
    // Grey has no RGB to give, x 4 is one past the width and y -1 lies above the image. Each is
    // refused with -1, and the outputs, preset to 5, come back as 0.
    for (auto [img, x, y] : {std::tuple{&*grey, 1, 1}, std::tuple{&*rgb, 4, 0}, std::tuple{&*rgb, 0, -1}}) {
        uint8_t r = 5, g = 5, b = 5;
        EXPECT_EQ(CImageHelper::GetPixel(*img, x, y, r, g, b), -1);
        EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({0, 0, 0}));
    }
    // Writing outside is skipped.
    CImageHelper::SetPixel(*rgb, 4, 0, 1, 1, 1, 1.0, 0);
    CImageHelper::SetPixel(*rgb, -1, 2, 1, 1, 1, 1.0, 0);
    for (int i = 0; i < 4 * rgb->BytesPerLine; ++i) ASSERT_EQ(rgb->Data[i], 9);
}

// ----------------------------------------------------------- folder stepping

class ViewerImageDirectory : public viewer_testing::ViewerFilesTest {
  protected:
    void SetUp() override {
        ViewerFilesTest::SetUp();
        // Five images with mixed-case extensions, a text file and a dot-file. The listing must
        // hold the five and skip notes.txt and .hidden.jpg.
        for (const char* name : {"b.JPG", "a.jpg", "c.png", "d.tiff", "notes.txt", ".hidden.jpg", "E.Tif"})
            WriteText(name, "x");
        // Folders named like images are no images.
        std::filesystem::create_directories(m_dir / "album.jpg");
        std::filesystem::create_directories(m_dir / "0.png");
    }
    // Full path of a file in the test folder, the form in which the stepping and finding calls
    // return names.
    QString Full(const char* name) const { return QString::fromStdString(PathOf(name)); }
};

struct ScanRow {
    const char* name;
    const char* file;
    int32_t index;
};

class ScanImageDirectoryTable : public ViewerImageDirectory, public ::testing::WithParamInterface<ScanRow> {};

TEST_P(ScanImageDirectoryTable, ListsImageFilesByNameIgnoringCase) {
    CImageHelper helper;
    QString folder, fileName;
    QStringList files;
    int32_t index = -1, count = -1;
    const std::u16string path = WidePath(GetParam().file);
    // The scan returns 0 and the full list even for a name that is not in it.
    EXPECT_EQ(helper.ScanImageDirectory(path.c_str(), folder, fileName, files, index, count), 0);
    EXPECT_EQ(folder, QString::fromStdString(m_dir.string()));
    EXPECT_EQ(fileName, QString(GetParam().file));
    // Sorted by name ignoring case, so b.JPG comes before c.png and E.Tif comes last.
    EXPECT_EQ(files, QStringList({"a.jpg", "b.JPG", "c.png", "d.tiff", "E.Tif"}));
    EXPECT_EQ(count, 5);
    // The index is that of the exactly spelled name. A name not found, such as C.PNG or notes.txt,
    // gives 0.
    EXPECT_EQ(index, GetParam().index);
    // After a scan the current index is 0, whatever index the scan returned.
    EXPECT_EQ(helper.GetCurrentIndex(), 0);
}

INSTANTIATE_TEST_SUITE_P(Viewer, ScanImageDirectoryTable,
                         ::testing::Values(ScanRow{"Listed", "c.png", 2},
                                           ScanRow{"UpperCaseListed", "E.Tif", 4},
                                           ScanRow{"SpelledDifferently", "C.PNG", 0},
                                           ScanRow{"NotAnImage", "notes.txt", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerImageDirectory, StepsWithinTheListWithoutWrapping) {
    CImageHelper helper;
    QString folder, fileName, path;
    QStringList files;
    int32_t index = 0, count = 0;
    // With nothing scanned, stepping fails with -1 and leaves the path empty.
    EXPECT_EQ(helper.StepImageInDirectory(path, 1), -1);  // nothing listed yet
    helper.ScanImageDirectory(WidePath("a.jpg").c_str(), folder, fileName, files, index, count);

    struct Step {
        int32_t step;
        int32_t result;
        const char* path;
        int32_t index;
    };
    // Starting from index 0, +1 reaches 1 and +3 reaches 4. +1 and -5 would leave 0..4, so they
    // fail with -1 and keep index 4 and the path. -4 returns to 0, and -1 then fails again.
    for (const Step& s : {Step{1, 0, "b.JPG", 1}, Step{3, 0, "E.Tif", 4}, Step{1, -1, "E.Tif", 4},
                          Step{-5, -1, "E.Tif", 4}, Step{-4, 0, "a.jpg", 0}, Step{-1, -1, "a.jpg", 0}}) {
        const QString before = path;
        EXPECT_EQ(helper.StepImageInDirectory(path, s.step), s.result) << s.step;
        EXPECT_EQ(path, s.result == 0 ? Full(s.path) : before);
        EXPECT_EQ(helper.GetCurrentIndex(), s.index);
    }
}

TEST_F(ViewerImageDirectory, FindsAListedNameAsItsFullPath) {
    CImageHelper helper;
    QString folder, fileName;
    QStringList files;
    int32_t index = 0, count = 0;
    helper.ScanImageDirectory(WidePath("a.jpg").c_str(), folder, fileName, files, index, count);
    QString name = "d.tiff";
    // Success replaces the name with its full path and makes its position, 3, the current index.
    EXPECT_EQ(helper.FindImageInDirectory(name), 0);
    EXPECT_EQ(name, Full("d.tiff"));
    EXPECT_EQ(helper.GetCurrentIndex(), 3);
    // Matching is case-sensitive and covers only the listed files, so D.TIFF, the folder album.jpg
    // and notes.txt are not found. The name and the current index stay as they were.
    for (const char* missing : {"D.TIFF", "album.jpg", "notes.txt"}) {
        name = missing;
        EXPECT_EQ(helper.FindImageInDirectory(name), -1);
        EXPECT_EQ(name, QString(missing));
        EXPECT_EQ(helper.GetCurrentIndex(), 3);
    }
}

TEST_F(ViewerImageDirectory, ALoadSetsTheCurrentIndexOnlyWhenItSucceeds) {
    CImageHelper helper;
    ImageRecordHolder img, loaded;
    Make(helper, *img, 8, 6, AV_PixelInt, AV_RGB, 60);
    std::u16string path = WidePath("saved.png");
    // 32 zero characters give the save room to complete the path within the size passed.
    path.resize(path.size() + 32, u'\0');
    ASSERT_EQ(helper.SaveImageFile(path.data(), path.size(), *img), 0)
        << WideToUtf8(std::u16string(helper.GetErrorText()));
    // The index given to a failed load is not taken: the current index stays 0 and an error text
    // is set.
    EXPECT_NE(helper.LoadImageFile(WidePath("missing.png").c_str(), 7, *loaded), 0);
    EXPECT_EQ(helper.GetCurrentIndex(), 0);
    EXPECT_NE(std::u16string(helper.GetErrorText()), u"");
    ASSERT_EQ(helper.LoadImageFile(WidePath("saved.png").c_str(), 3, *loaded), 0);
    EXPECT_EQ(helper.GetCurrentIndex(), 3);
    EXPECT_EQ(loaded->Width, 8);
}

// ------------------------------------------------------------- result table

TEST_F(ViewerImageDirectory, ResultTableGoesToTheResultFolderOrTheDataFolder) {
    CImageHelper helper;
    // Without a result folder the table goes to the application data folder. The folder is created
    // first so the write can succeed, and the file is removed afterwards so later runs start
    // clean.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    helper.WriteDetailedResults(1, nullptr, 0.0);
    EXPECT_TRUE(QFileInfo::exists(dataFolder + "/DetailedResults.xls"));
    QFile::remove(dataFolder + "/DetailedResults.xls");

    // Once a result folder is set, the table goes there instead.
    helper.SetResultDirectory(QString::fromStdString(m_dir.string()));
    helper.WriteDetailedResults(1, nullptr, 0.0);
    EXPECT_TRUE(std::filesystem::exists(m_dir / "DetailedResults.xls"));
    // A path too long for the writer's buffer writes nothing.
    helper.SetResultDirectory(QString::fromStdString(m_dir.string()) + "/" + QString(1100, 'x'));
    helper.WriteDetailedResults(1, nullptr, 0.0);
    EXPECT_FALSE(QFileInfo::exists(helper.DetailedResultsPath()));
}

}  // namespace
