/*
 * Checks InitResizeInfo, which turns a source image, a destination image and an optional crop
 * request into the crop and scale fields of a CAE_Resize, and marks the images' roles, factors and
 * step bits. The parameterised rows test sizes and crop rectangles against a 200 × 100 source. Two
 * further tests cover one record passed as both images, and null or colour-mismatched images. The
 * images are bare records carrying only size and colour order, with no pixels.
 */
#include "pipeline/resize_info.h"

#include <gtest/gtest.h>

#include <memory>

#include "pipeline/engine_image.h"
#include "pipeline/resize.h"
#include "pipeline/step_masks.h"

namespace {

// Only width, height and colour order are set. Every other field keeps the default from AE_Image's
// value-initialisation.
std::unique_ptr<AE_Image> Described(uint64_t w, uint64_t h, int32_t order = AV_RGB) {
    std::unique_ptr<AE_Image> img(new AE_Image());
    img->width = w;
    img->height = h;
    img->colorOrder = order;
    return img;
}

struct GeometryRow {
    const char* name;
    uint64_t dstWidth, dstHeight;
    bool withRequest;
    // The request fields are listed as {?, top, left, bottom, right} by the rows below. Bottom and
    // right are inclusive.
    AE_ResizeRequest request;
    int32_t result;
    int32_t cropNeeded, scaleNeeded;
    double scaleX, scaleY;
};

// Lets gtest print a failing row by its name rather than as raw bytes.
void PrintTo(const GeometryRow& row, std::ostream* os) { *os << row.name; }

class InitResizeInfoTest : public testing::TestWithParam<GeometryRow> {};

TEST_P(InitResizeInfoTest, Geometry) {
    const GeometryRow& row = GetParam();
    auto src = Described(200, 100);
    auto dst = Described(row.dstWidth, row.dstHeight);
    CAE_Resize resize;
    EXPECT_EQ(InitResizeInfo(resize, src.get(), dst.get(), row.withRequest ? &row.request : nullptr),
              row.result);
    EXPECT_EQ(resize.cropNeeded, row.cropNeeded);
    EXPECT_EQ(resize.scaleNeeded, row.scaleNeeded);
    EXPECT_DOUBLE_EQ(resize.scaleX, row.scaleX);
    EXPECT_DOUBLE_EQ(resize.scaleY, row.scaleY);
    EXPECT_EQ(src->resizeRole, 0);
    // The destination is always marked with role 1 and receives the horizontal factor, even on the
    // -17 rows.
    EXPECT_EQ(dst->resizeRole, 1);
    EXPECT_DOUBLE_EQ(dst->resizeFactorX, row.scaleX);
    // The resize bit may be pending only when the call succeeded and there is something to crop or
    // scale. The geometry-done bit follows success alone.
    const bool pending = row.result == 0 && (row.cropNeeded != 0 || row.scaleNeeded != 0);
    EXPECT_EQ((src->pendingSteps & kPendingResize) != 0, pending);
    EXPECT_EQ((src->doneMask & kDoneGeometry) != 0, row.result == 0);
}

INSTANTIATE_TEST_SUITE_P(
    ResizeInfo, InitResizeInfoTest,
    testing::Values(
        GeometryRow{"SameSizeNoRequest", 200, 100, false, {}, 0, 0, 0, 1.0, 1.0},
        GeometryRow{"OtherSizeNoRequestTakesTheWholeSource", 400, 50, false, {}, 0, 0, 1, 2.0, 0.5},
        // A 100 x 80 crop into a destination twice as wide and high.
        GeometryRow{"CropScaledTwice", 200, 160, true, {1, 10, 20, 89, 119}, 0, 1, 1, 2.0, 2.0},
        GeometryRow{"CropOfTheDestinationSize", 50, 40, true, {0, 0, 0, 39, 49}, 0, 1, 0, 1.0, 1.0},
        GeometryRow{"BottomAtTheHeight", 200, 100, true, {0, 0, 0, 100, 199}, -17, 0, 0, 1.0, 1.0},
        GeometryRow{"NegativeLeft", 200, 100, true, {0, 0, -1, 99, 199}, -17, 0, 0, 1.0, 1.0},
        GeometryRow{"TopBelowBottom", 200, 100, true, {0, 50, 0, 40, 199}, -17, 0, 0, 1.0, 1.0}),
    [](const testing::TestParamInfo<GeometryRow>& info) { return info.param.name; });

TEST(InitResizeInfo, SameImageNeedsNothingWhateverTheRequest) {
    auto img = Described(64, 48);
    CAE_Resize resize;
    const AE_ResizeRequest crop{0, 5, 5, 10, 10};
    // With one record passed as both images, the request is ignored.
    EXPECT_EQ(InitResizeInfo(resize, img.get(), img.get(), &crop), 0);
    // The role is 1, the destination role, since the same record also plays the destination.
    EXPECT_EQ(img->resizeRole, 1);
    EXPECT_EQ(img->cropBottom, 47);
    EXPECT_EQ(img->cropRight, 63);
    EXPECT_EQ(img->pendingSteps & kPendingResize, 0);
    // Megapixels use 2^20 pixels: 64 × 48 = 3072 gives 3072 / 1048576 ≈ 0.00293.
    EXPECT_DOUBLE_EQ(img->inputMegapixels, 64.0 * 48.0 / 1048576.0);
}

TEST(InitResizeInfo, MissingImagesAndOtherColourOrders) {
    auto src = Described(64, 48);
    auto bgr = Described(64, 48, AV_BGR);
    CAE_Resize resize;
    EXPECT_EQ(InitResizeInfo(resize, nullptr, bgr.get(), nullptr), -16);
    // The destination is marked even when the source is null and the call fails.
    EXPECT_EQ(bgr->resizeRole, 1);
    EXPECT_EQ(InitResizeInfo(resize, src.get(), nullptr, nullptr), -16);
    // Two valid images fail with -16 when one is RGB and the other BGR.
    EXPECT_EQ(InitResizeInfo(resize, src.get(), bgr.get(), nullptr), -16);
    EXPECT_EQ(src->doneMask & kDoneGeometry, 0u);
}

}  // namespace
