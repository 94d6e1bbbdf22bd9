// The brightening of dark faces counts only the faces whose skin was
// measured: an unmeasured face is not a black one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_driver.h"
#include "faces/face_colour_statistics.h"
#include "pipeline/engine_image.h"

namespace {

struct BrighteningRow {
    const char* name;
    std::vector<double> luminances;  // kUnmeasuredLuminance: not measured
    double expected;                 // at addFlash 0.5
};

class DarkFaceBrightening : public ::testing::TestWithParam<BrighteningRow> {};

TEST_P(DarkFaceBrightening, OnlyMeasuredFacesCount) {
    const BrighteningRow& row = GetParam();
    auto image = std::make_unique<AE_Image>();
    for (double l : row.luminances) image->faces[image->faceCount++].luminance = l;
    EXPECT_NEAR(FaceBrightening(*image, 0.5), row.expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    SkinMeasures, DarkFaceBrightening,
    ::testing::Values(BrighteningRow{"UnmeasuredFaceIsNotBlack", {kUnmeasuredLuminance}, 0.0},
                      BrighteningRow{"AllUnmeasured", {kUnmeasuredLuminance, kUnmeasuredLuminance}, 0.0},
                      // Mean 0.075 of the measured face alone: half the darkness.
                      BrighteningRow{"MeasuredFaceAlone", {kUnmeasuredLuminance, 0.075}, 0.25},
                      BrighteningRow{"BlackMeasuredFace", {0.0}, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
