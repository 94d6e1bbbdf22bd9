// A rectangle drawn on the image label as a region of the image: centre and
// size scale with the zoom, the bounds are clamped to the image, a click is
// a point of size zero, and nothing is mapped before anything is displayed.
#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstring>
#include <string>

#include "viewer/shell/image_region.h"

namespace {

struct RegionCase {
    const char* name;
    QRect screen;
    QSize label;
    double zoom;
    QSize image;
    bool mapped;
    int centerX, centerY, width, height;
    int top, left, bottom, right;
};

class ImageRegionTest : public ::testing::TestWithParam<RegionCase> {};

// Fields the mapping must leave as they are carry this mark beforehand.
constexpr int kUntouched = -7;

TEST_P(ImageRegionTest, MapsLabelRectangleToImagePixels) {
    const RegionCase& c = GetParam();
    AV_ProcessOptions region;
    std::memset(&region, 0, sizeof region);
    if (!c.mapped) {
        region.RegionCenterX = region.RegionCenterY = region.CropTop = region.CropLeft = region.CropBottom =
            region.CropRight = kUntouched;
    }
    region.RedEyeMode = 3;
    EXPECT_EQ(
        viewer::MapLabelRectToImage(c.screen, c.label, c.zoom, c.image.width(), c.image.height(), region),
        c.mapped);
    EXPECT_EQ(region.RegionCenterX, c.centerX);
    EXPECT_EQ(region.RegionCenterY, c.centerY);
    EXPECT_EQ(region.RegionWidth, c.width);
    EXPECT_EQ(region.RegionHeight, c.height);
    EXPECT_EQ(region.CropTop, c.top);
    EXPECT_EQ(region.CropLeft, c.left);
    EXPECT_EQ(region.CropBottom, c.bottom);
    EXPECT_EQ(region.CropRight, c.right);
    EXPECT_EQ(region.RedEyeMode, 3);
}

const QSize kOdd(101, 81);  // label and image of the one-to-one rows: centre (50, 40)

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageRegionTest,
    ::testing::Values(
        // A click is a 1 x 1 rectangle: its size stays 0, its centre is the
        // clicked pixel on either side of the centre.
        RegionCase{"ClickLeftOfAndAboveTheCentre", QRect(QPoint(30, 20), QPoint(30, 20)), kOdd, 1.0, kOdd,
                   true, 30, 20, 0, 0, 20, 30, 21, 31},
        RegionCase{"ClickRightOfAndBelowTheCentre", QRect(QPoint(70, 60), QPoint(70, 60)), kOdd, 1.0, kOdd,
                   true, 70, 60, 0, 0, 59, 69, 60, 70},
        // Centre and size are not clamped, the bounds are.
        RegionCase{"RectanglePartlyOutsideIsClamped", QRect(QPoint(90, 70), QSize(30, 20)), kOdd, 1.0, kOdd,
                   true, 104, 79, 30, 20, 69, 89, 80, 100},
        // Half a display pixel per image pixel: 20 x 10 on the screen is
        // 40 x 20 in the image.
        RegionCase{"ZoomHalfDoublesTheSize", QRect(QPoint(90, 40), QSize(20, 10)), QSize(200, 100), 0.5,
                   QSize(400, 200), true, 200, 90, 40, 20, 80, 180, 100, 220},
        // A rectangle drawn from its bottom right corner is ordered.
        RegionCase{"ReversedRectangleIsOrdered", QRect(QPoint(60, 50), QPoint(41, 31)), kOdd, 1.0, kOdd, true,
                   50, 40, 18, 18, 31, 41, 49, 59},
        RegionCase{"NothingDisplayedYet", QRect(QPoint(10, 10), QSize(5, 5)), kOdd, 0.0, kOdd, false,
                   kUntouched, kUntouched, 0, 0, kUntouched, kUntouched, kUntouched, kUntouched}),
    [](const ::testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

}  // namespace
