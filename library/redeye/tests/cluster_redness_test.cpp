#include "redeye/cluster_redness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/crack_chain.h"

namespace {

// Two 3 x 3 squares in a 12 x 8 window at (top 2, left 3) of the image: a
// strong red one at window columns 1..3 and a duller one at columns 7..9.
Rgb Picture(int32_t y, int32_t x) {
    const int32_t wy = y - 2, wx = x - 3;
    if (wy >= 2 && wy < 5 && wx >= 1 && wx < 4) return Rgb{static_cast<uint8_t>(200 + wx + wy), 30, 20};
    if (wy >= 2 && wy < 5 && wx >= 7 && wx < 10) return Rgb{120, 70, 60};
    return Rgb{90, 90, 90};
}

ComponentContour TwoParts() {
    ComponentContour contour;
    for (int32_t left : {1, 7}) {
        AE_ClusterContour part;
        part.startCol = left;
        part.startRow = 2;
        part.chain = {1, 1, 1, 0, 0, 0, 3, 3, 3, 2, 2, 2};
        contour.parts.push_back(part);
    }
    return contour;
}

struct LayoutRow {
    const char* name;
    int32_t order;
    int32_t interleave;
};

class ClusterRednessTest : public ::testing::TestWithParam<LayoutRow> {};

// Every colour order and interleave rates the same picture alike.
TEST_P(ClusterRednessTest, RatesThePictureWhateverTheLayout) {
    const LayoutRow& row = GetParam();
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 20, 14, row.order, row.interleave, Picture);
    ComponentContour contour = TwoParts();
    ClusterRedness(contour, image, 2, 9, 3, 14, row.interleave, AE_Image::AlphaPlacement(row.order));
    const AE_ClusterContour& red = contour.parts[0];
    EXPECT_EQ(red.maxRedness, 207 - 25);  // R = 200 + 3 + 4 at window column 3, row 4
    EXPECT_EQ(red.maxRedCol, 3);
    EXPECT_EQ(red.maxRedRow, 4);
    // Every red pixel has a share above 0.8 of the best: mean R 205, G 30, B 20.
    EXPECT_FLOAT_EQ(red.redRatio, 3.0f * 205 / (205 + 30 + 20 + 1));
    // The dull square's share (1.44) is below 0.8 of the best (about 2.4): no
    // pixel counts, its ratio is 0.
    EXPECT_EQ(contour.parts[1].redRatio, 0.0f);
    EXPECT_EQ(contour.parts[1].maxRedness, 120 - 65);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ClusterRednessTest,
    ::testing::Values(LayoutRow{"bgrPixel", AV_BGR, AV_PixelInt}, LayoutRow{"rgbPixel", AV_RGB, AV_PixelInt},
                      LayoutRow{"bgraPixel", AV_BGRA, AV_PixelInt},
                      LayoutRow{"argbPixel", AV_ARGB, AV_PixelInt},
                      LayoutRow{"abgrPixel", AV_ABGR, AV_PixelInt}, LayoutRow{"rgbLine", AV_RGB, AV_LineInt},
                      LayoutRow{"bgrPlane", AV_BGR, AV_PlaneInt}),
    [](const ::testing::TestParamInfo<LayoutRow>& info) { return std::string(info.param.name); });

TEST(ClusterRedness, RecordWithoutPixelsHasNoRedness) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 20, 14, AV_RGB, AV_PixelInt, Picture);
    ComponentContour contour;
    contour.parts.emplace_back();  // empty chain
    ClusterRedness(contour, image, 2, 9, 3, 14, AV_PixelInt, 0);
    EXPECT_EQ(contour.parts[0].maxRedness, -255);
    EXPECT_EQ(contour.parts[0].redRatio, 0.0f);
}

}  // namespace
