/*
 * Builds a synthetic chart on a grid of kTestChartRows × kTestChartColumns cells, with its probe,
 * marker and recolour colours, runs CAE_PreStep::Process on it and checks the result. In a
 * recognised chart exactly the recolour cells must change, to the colour Recoloured computes,
 * while all other bytes stay as drawn. Images that are not the chart, or a chart with one probe or
 * its marker spoiled, must come back byte-identical. The Image wrapper allocates real pixel
 * storage in any colour order and interleave, and Byte maps a pixel and colour index to its
 * address for each layout.
 */
#include "analysis/test_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "analysis/pre_step.h"
#include "pipeline/engine_image.h"
#include "pipeline/image_buffers.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// Colours of the four recolour cells in the generated chart: the first two
// are the documented examples.
const Rgb kRecolourColours[4] = {{40, 50, 60}, {200, 200, 200}, {150, 20, 90}, {10, 240, 120}};

struct Image {
    // Owns the image description; the pixels it points to are released by FreeImagePixels in the
    // destructor.
    std::unique_ptr<AE_Image> img{new AE_Image()};
    Image(int w, int h, int32_t order, int32_t interleave) {
        EXPECT_EQ(AllocateImagePixels(*img, w, h, order, interleave, false), 0);
        // Zeroed so that alpha bytes start at 0, which the alpha check after processing expects.
        std::memset(img->data, 0, size_t(img->dataSize));
    }
    ~Image() { FreeImagePixels(*img); }
    bool BlueFirst() const {
        const int32_t o = img->colorOrder;
        return o == AV_BGR || o == AV_BGRA || o == AV_ABGR;
    }
    // Colour byte k of pixel (x, y) in byte order.
    uint8_t* Byte(int x, int y, int k) const {
        const uint64_t bpl = img->bytesPerLine;
        // Line interleave: each image row is three consecutive lines, one per colour byte.
        if (img->interleave == AV_LineInt) return img->data + (3 * uint64_t(y) + k) * bpl + x;
        // Plane interleave: each colour is a block of height lines.
        if (img->interleave == AV_PlaneInt) return img->data + (k * img->height + y) * bpl + x;
        // A nonzero placement means four bytes per pixel; placement 2 puts alpha first, so colour
        // bytes start at offset 1.
        const int placement = AE_Image::AlphaPlacement(img->colorOrder);
        return img->data + y * bpl + uint64_t(x) * (placement ? 4 : 3) + (placement == 2 ? 1 : 0) + k;
    }
    void Set(int x, int y, Rgb c) const {
        const uint8_t v[3] = {c.r, c.g, c.b};
        // k is the byte position, so on blue-first orders byte 0 receives blue.
        for (int k = 0; k < 3; ++k) *Byte(x, y, k) = v[BlueFirst() ? 2 - k : k];
    }
    // A full copy of the buffer for before/after comparison.
    std::vector<uint8_t> Bytes() const { return {img->data, img->data + img->dataSize}; }
};

// Cell sizes are fractional, so this truncates; callers clamp the result to the last row or
// column.
int CellOf(int x, double size) { return int(x / size); }

// Colour of grid cell (row, column) of the chart: probes, marker and
// recolour cells as the table says, every other cell with blue 255 so that
// it never matches a recoloured colour.
Rgb ChartColour(int row, int column) {
    // The marker cell is checked before the probes and recolour cells.
    if (row == kTestChartMarkerRow && column == kTestChartMarkerColumn)
        return {kTestChartMarkerColour[0], kTestChartMarkerColour[1], kTestChartMarkerColour[2]};
    // Probe table rows 0..2 hold the colour and rows 3 and 4 the one-based column and row.
    for (int p = 0; p < kTestChartProbes; ++p)
        if (kTestChartProbeTable[3][p] - 1 == column && kTestChartProbeTable[4][p] - 1 == row)
            return {kTestChartProbeTable[0][p], kTestChartProbeTable[1][p], kTestChartProbeTable[2][p]};
    // Negative entries are skipped and do not use up a slot, so slot numbers count only the real
    // recolour cells.
    int slot = 0;
    for (int32_t cell : kTestChartRecolourCells) {
        if (cell < 0) continue;
        if (cell == row * kTestChartColumns + column) return kRecolourColours[slot];
        ++slot;
    }
    // Red and green step with the column and row, so neighbouring cells differ.
    return {uint8_t(100 + 4 * column), uint8_t(100 + 4 * row), 255};
}

// Index (0..3) of the recolour cell (row, column), or -1.
int RecolourSlot(int row, int column) {
    // Walks the cells the same way as ChartColour, so slot numbers agree.
    int slot = 0;
    for (int32_t cell : kTestChartRecolourCells) {
        if (cell < 0) continue;
        if (cell == row * kTestChartColumns + column) return slot;
        ++slot;
    }
    return -1;
}

void DrawChart(const Image& im) {
    const int w = int(im.img->width), h = int(im.img->height);
    const double cw = double(w) / kTestChartColumns, ch = double(h) / kTestChartRows;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            im.Set(x, y,
                   ChartColour(std::min(CellOf(y, ch), kTestChartRows - 1),
                               std::min(CellOf(x, cw), kTestChartColumns - 1)));
}

// New colour of a recoloured cell in byte order.
Rgb Recoloured(Rgb c, bool blueFirst) {
    // Channels are taken in byte order, so on blue-first orders s[0] is blue.
    const int s[3] = {blueFirst ? c.b : c.r, c.g, blueFirst ? c.r : c.b};
    const int high = std::max({s[0], s[1], s[2]}), low = std::min({s[0], s[1], s[2]});
    int n[3];
    for (int k = 0; k < 3; ++k)
        n[k] = s[k] / 2 + s[(k + 1) % 3] / 2 + (high < 96 ? 64 : (low > 160 ? -64 : 0));
    // An all-equal result is split apart: grey (200, 200, 200) gives 100 + 100 - 64 = 136 for each
    // channel, then 104, 168, 104.
    if (n[0] == n[1] && n[1] == n[2]) {
        n[0] -= 32;
        n[1] += 32;
        n[2] -= 32;
    }
    for (int& v : n) v = std::clamp(v, 0, 255);
    return {uint8_t(n[0]), uint8_t(n[1]), uint8_t(n[2])};
}

TEST(TestChart, RecolourExamples) {
    const Rgb dark = Recoloured(kRecolourColours[0], false);
    EXPECT_EQ(dark.r, 109);
    EXPECT_EQ(dark.g, 119);
    EXPECT_EQ(dark.b, 114);
    const Rgb grey = Recoloured(kRecolourColours[1], false);
    EXPECT_EQ(grey.r, 104);
    EXPECT_EQ(grey.g, 168);
    EXPECT_EQ(grey.b, 104);
}

struct ChartCase {
    const char* name;
    int width;
    int height;
    int32_t order;
    int32_t interleave;
    // False means the chart must come through byte-identical.
    bool recoloured;
};

class TestChartCases : public ::testing::TestWithParam<ChartCase> {};

TEST_P(TestChartCases, RecoloursExactlyTheFourCells) {
    const ChartCase& c = GetParam();
    Image im(c.width, c.height, c.order, c.interleave);
    DrawChart(im);
    const std::vector<uint8_t> before = im.Bytes();
    CAE_PreStep pre;
    // Processes the image in place.
    pre.Process(*im.img);
    if (!c.recoloured) {
        EXPECT_EQ(im.Bytes(), before);
        return;
    }
    // The same grid as DrawChart, so each pixel is matched to the cell it was drawn in.
    const double cw = double(c.width) / kTestChartColumns, ch = double(c.height) / kTestChartRows;
    int changed = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const int row = std::min(CellOf(y, ch), kTestChartRows - 1);
            const int column = std::min(CellOf(x, cw), kTestChartColumns - 1);
            const int slot = RecolourSlot(row, column);
            Rgb expect = ChartColour(row, column);
            uint8_t bytes[3] = {expect.r, expect.g, expect.b};
            // ChartColour gives r, g, b; on blue-first orders the bytes are stored reversed.
            if (im.BlueFirst()) std::swap(bytes[0], bytes[2]);
            if (slot >= 0) {
                const Rgb n = Recoloured(kRecolourColours[slot], im.BlueFirst());
                bytes[0] = n.r;
                bytes[1] = n.g;
                bytes[2] = n.b;
                ++changed;
            }
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(*im.Byte(x, y, k), bytes[k]) << x << "," << y << " byte " << k;
        }
    EXPECT_GT(changed, 0);
    // Alpha bytes stay as drawn (0).
    if (AE_Image::AlphaPlacement(c.order) != 0) {
        const int alphaByte = AE_Image::AlphaPlacement(c.order) == 2 ? 0 : 3;
        for (int y = 0; y < c.height; y += 5)
            for (int x = 0; x < c.width; x += 3)
                ASSERT_EQ(im.img->data[y * im.img->bytesPerLine + uint64_t(x) * 4 + alphaByte], 0);
    }
}

// Covers every colour order and all three interleaves; 800x606 is still recoloured, while 800x620
// must come through unchanged.
INSTANTIATE_TEST_SUITE_P(Charts, TestChartCases,
                         ::testing::Values(ChartCase{"Rgb800x600", 800, 600, AV_RGB, AV_PixelInt, true},
                                           ChartCase{"Rgb800x606", 800, 606, AV_RGB, AV_PixelInt, true},
                                           ChartCase{"Rgb800x620", 800, 620, AV_RGB, AV_PixelInt, false},
                                           ChartCase{"Bgr640x480", 640, 480, AV_BGR, AV_PixelInt, true},
                                           ChartCase{"Rgba640x480", 640, 480, AV_RGBA, AV_PixelInt, true},
                                           ChartCase{"Bgra640x480", 640, 480, AV_BGRA, AV_PixelInt, true},
                                           ChartCase{"Abgr640x480", 640, 480, AV_ABGR, AV_PixelInt, true},
                                           ChartCase{"Argb640x480", 640, 480, AV_ARGB, AV_PixelInt, true},
                                           ChartCase{"RgbLines640x480", 640, 480, AV_RGB, AV_LineInt, true},
                                           ChartCase{"BgrPlanes640x480", 640, 480, AV_BGR, AV_PlaneInt, true},
                                           ChartCase{"Small64x48", 64, 48, AV_RGB, AV_PixelInt, true}),
                         [](const ::testing::TestParamInfo<ChartCase>& info) { return info.param.name; });

// Images that are not the chart pass byte-identical.
struct OtherCase {
    const char* name;
    int32_t order;
    int spoil;  // 0: a photo stand-in; 1: the chart with one probe off; 2: without its marker
};

class TestChartOthers : public ::testing::TestWithParam<OtherCase> {};

TEST_P(TestChartOthers, StayByteIdentical) {
    const OtherCase& c = GetParam();
    Image im(800, 600, c.order, AV_PixelInt);
    // Grey and CMYK images always get the pseudo-random fill, even in rows that ask for a spoiled
    // chart.
    if (c.order == AV_Gray || c.order == AV_CMYK || c.spoil == 0) {
        std::mt19937 rng(8);
        // Fixed seed, so the fill is the same on every run; values stay between 0 and 238.
        for (int64_t i = 0; i < im.img->dataSize; ++i) im.img->data[i] = uint8_t((i / 7) % 200 + rng() % 40);
    } else {
        DrawChart(im);
        const double cw = 800.0 / kTestChartColumns, ch = 600.0 / kTestChartRows;
        if (c.spoil == 1) {
            // Centre of probe 7's cell, from its one-based column and row, rounded to a pixel.
            const int x = int(0.5 + cw * (kTestChartProbeTable[3][7] - 0.5));
            const int y = int(0.5 + ch * (kTestChartProbeTable[4][7] - 0.5));
            *im.Byte(x, y, 1) = uint8_t(*im.Byte(x, y, 1) + 3);
        } else {
            // Centre of the marker cell, from its zero-based column and row.
            const int x = int(cw * (kTestChartMarkerColumn + 0.5) + 0.5);
            const int y = int(ch * (kTestChartMarkerRow + 0.5) + 0.5);
            *im.Byte(x, y, 0) = 250;
        }
    }
    const std::vector<uint8_t> before = im.Bytes();
    CAE_PreStep pre;
    pre.Process(*im.img);
    EXPECT_EQ(im.Bytes(), before);
}

INSTANTIATE_TEST_SUITE_P(Images, TestChartOthers,
                         ::testing::Values(OtherCase{"Photo", AV_RGB, 0}, OtherCase{"ProbeOff", AV_RGB, 1},
                                           OtherCase{"MarkerOff", AV_BGR, 2}, OtherCase{"Grey", AV_Gray, 0},
                                           OtherCase{"Cmyk", AV_CMYK, 0}),
                         [](const ::testing::TestParamInfo<OtherCase>& info) { return info.param.name; });

}  // namespace
