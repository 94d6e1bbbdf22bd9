// Sizing of the main view's image label per zoom mode: the label never is
// smaller than the viewport in the scrolled modes, and the reported display
// size is the image's (scaled) size there.
#include <gtest/gtest.h>

#include "viewer/shell/image_label_geometry.h"

namespace {

constexpr int kBar = 17;  // height of the horizontal and width of the vertical scroll bar

struct GeometryCase {
    const char* name;
    int mode;
    QSize image;
    double factor;
    QSize label;
    QSize display;
};

class ImageLabelGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(ImageLabelGeometryTest, SizesLabelAndDisplay) {
    const GeometryCase& c = GetParam();
    const ImageLabelGeometry geometry =
        ComputeImageLabelGeometry(c.mode, QSize(1000, 800), kBar, kBar, c.image, c.factor);
    EXPECT_EQ(geometry.label, c.label);
    EXPECT_EQ(geometry.display, c.display);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ImageLabelGeometryTest,
    ::testing::Values(
        GeometryCase{"FitIsTheViewport", kZoomFit, QSize(3000, 1000), 0.0, QSize(1000, 800),
                     QSize(1000, 800)},
        GeometryCase{"FillSameAspectIsTheViewport", kZoomFill, QSize(2000, 1600), 0.0, QSize(1000, 800),
                     QSize(1000, 800)},
        // Wider than the viewport: the height fills, less the horizontal bar.
        GeometryCase{"FillWideImage", kZoomFill, QSize(3000, 1000), 0.0, QSize(2349, 783), QSize(2349, 783)},
        GeometryCase{"FillTallImage", kZoomFill, QSize(1000, 3000), 0.0, QSize(983, 2949), QSize(983, 2949)},
        GeometryCase{"OneToOneSmallImage", kZoomOneToOne, QSize(300, 200), 0.0, QSize(1000, 800),
                     QSize(300, 200)},
        GeometryCase{"OneToOneLargeImage", kZoomOneToOne, QSize(3000, 2000), 0.0, QSize(3000, 2000),
                     QSize(3000, 2000)},
        // Wider only: the label takes the viewport height less the bar.
        GeometryCase{"OneToOneWideOnly", kZoomOneToOne, QSize(3000, 500), 0.0, QSize(3000, 783),
                     QSize(3000, 500)},
        // Wider only, but too tall for the bar's room: the full height.
        GeometryCase{"OneToOneWideNoRoomForBar", kZoomOneToOne, QSize(3000, 790), 0.0, QSize(3000, 800),
                     QSize(3000, 790)},
        GeometryCase{"OneToOneTallOnly", kZoomOneToOne, QSize(500, 3000), 0.0, QSize(983, 3000),
                     QSize(500, 3000)},
        GeometryCase{"FactorHalfRoundsToNearest", kZoomFactor, QSize(1001, 601), 0.5, QSize(1000, 800),
                     QSize(501, 301)},
        GeometryCase{"FactorTwo", kZoomFactor, QSize(1001, 300), 2.0, QSize(2002, 783), QSize(2002, 600)}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

}  // namespace
