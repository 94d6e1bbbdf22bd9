/*
 * Tests that ExtractRedEyeWindow writes the B, G, R bytes of the colour window back into an image
 * at a given row and column, for each supported channel order and interleave. A grey 12 x 10 image
 * is painted and the window is filled with one colour. The image is read back through
 * RedEyePixelReader to check that only the window's pixels changed and that alpha bytes are left
 * alone.
 */
#include "redeye/extract_red_eye_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/pixel_reader.h"
#include "redeye/red_eye_removal.h"

namespace {

struct LayoutRow {
    const char* name;
    int32_t order;
    int32_t interleave;
};

class ExtractRedEyeWindowLayouts : public testing::TestWithParam<LayoutRow> {};

// A 3 x 2 window of B, G, R bytes goes back into a grey image at (4, 5);
// everything else, alpha included, stays.
TEST_P(ExtractRedEyeWindowLayouts, WritesTheWindowInTheImageLayout) {
    const LayoutRow& row = GetParam();
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 12, 10, row.order, row.interleave, [](int32_t, int32_t) {
        return Rgb{90, 90, 90};
    });
    const std::vector<uint8_t> before = pixels;
    auto rer = std::make_unique<CAE_RedEyeRemoval>();
    // Init takes only a red-first or blue-first order, so each alpha order maps to the matching
    // three-channel one.
    const bool redFirst = row.order == AV_RGB || row.order == AV_RGBA || row.order == AV_ARGB;
    ASSERT_EQ(rer->Init(redFirst ? AV_RGB : AV_BGR, row.interleave), 0);
    ASSERT_EQ(rer->winColour.Allocate(3, 2, AV_BGR), 0);
    // Three pixels of three bytes each make a line of 9.
    rer->winColour.bytesPerLine = 9;
    for (int32_t i = 0; i < 18; i += 3) {
        rer->winColour.data[i] = 10;       // B
        rer->winColour.data[i + 1] = 20;   // G
        rer->winColour.data[i + 2] = 200;  // R
    }
    // Top row 4, left column 5: the window covers rows 4 and 5, columns 5 to 7.
    ExtractRedEyeWindow(*rer, image, 4, 5);
    const RedEyePixelReader reader(image, row.interleave, AE_Image::AlphaPlacement(row.order));
    size_t changed = 0;
    for (size_t k = 0; k < pixels.size(); ++k) changed += pixels[k] != before[k];
    // Six pixels with three colour bytes each; a changed alpha byte would push the count past 18.
    EXPECT_EQ(changed, 6u * 3u);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            int32_t r, g, b;
            reader.Read(y, x, r, g, b);
            const bool inside = y >= 4 && y <= 5 && x >= 5 && x <= 7;
            EXPECT_EQ(r, inside ? 200 : 90) << y << "," << x;
            EXPECT_EQ(g, inside ? 20 : 90);
            EXPECT_EQ(b, inside ? 10 : 90);
        }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ExtractRedEyeWindowLayouts,
    testing::Values(LayoutRow{"Bgr", AV_BGR, AV_PixelInt}, LayoutRow{"Rgb", AV_RGB, AV_PixelInt},
                    LayoutRow{"Rgba", AV_RGBA, AV_PixelInt}, LayoutRow{"Abgr", AV_ABGR, AV_PixelInt},
                    LayoutRow{"RgbLines", AV_RGB, AV_LineInt}, LayoutRow{"BgrPlanes", AV_BGR, AV_PlaneInt}),
    [](const testing::TestParamInfo<LayoutRow>& info) { return std::string(info.param.name); });

}  // namespace
