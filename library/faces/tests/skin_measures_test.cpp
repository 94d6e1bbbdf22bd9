// Faces whose skin could not be measured (no landmark network, no skin
// pixel) count as unmeasured and give no mean face colour; and the face
// step's strength and done-bit rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "faces/face_colour_statistics.h"
#include "faces/face_detection.h"
#include "faces/facial_landmark_detection.h"
#include "faces/pcn_detector.h"
#include "pipeline/engine_image.h"
#include "pipeline/step_masks.h"
#include "zarada_64.h"

namespace {

// One face record in the middle of a skin-coloured picture.
struct FacePicture {
    // The picture's own pixel block; the engine image only points into it, so it must stay alive
    // while image->data is used.
    cv::Mat pixels;
    std::unique_ptr<AE_Image> image = std::make_unique<AE_Image>();
    explicit FacePicture(cv::Scalar colour) : pixels(240, 320, CV_8UC3, colour) {
        image->colorOrder = AV_RGB;
        image->width = uint64_t(pixels.cols);
        image->height = uint64_t(pixels.rows);
        image->bytesPerLine = uint64_t(pixels.step[0]);
        image->data = pixels.data;
        image->doneMask = kDoneProfiles;
        // One face record, centred in the 320 by 240 picture at (160, 120) and 100 by 120 pixels
        // in size.
        image->faceCount = 1;
        AE_FaceRecord& f = image->faces[0];
        f.centerX = 160;
        f.centerY = 120;
        f.width = 100;
        f.height = 120;
        f.score = 0.9;
    }
    // The destructor body runs before either member is destroyed, so the borrowed pointer is
    // cleared while pixels still exists.
    ~FacePicture() { image->data = nullptr; }
};

// Detection with a landmark model name that is not found still returns true, but the face stays
// unmeasured and every mean face colour stays -1.
TEST(SkinMeasures, MissingLandmarkNetworkLeavesTheSkinUnmeasured) {
    DL_FacialLandmarkDetection detector;
    detector.modelName = "NoSuchLandmarkModel";
    FacePicture f(cv::Scalar(200, 150, 120));
    // Whatever is written to stderr while the model is looked up is captured and then discarded,
    // keeping it out of the test output.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(DetectLandmarks(detector, *f.image));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(FaceSkinMeasured(f.image->faces[0]));
    ComputeFaceMeasures(*f.image);
    for (double m : f.image->faceMeanColor) EXPECT_EQ(m, -1.0);
}

// One case: its test name, the colour that fills both the picture and the face, and whether the
// skin should count as measured.
struct StatisticsRow {
    const char* name;
    cv::Scalar colour;
    bool measured;
};

class SkinStatistics : public ::testing::TestWithParam<StatisticsRow> {};

// Every landmark on the face's pixels: skin gives a measure, a black face
// (no pixel bright enough to be skin) none.
TEST_P(SkinStatistics, MeasuredOnlyWithSkinPixels) {
    const StatisticsRow& row = GetParam();
    FacePicture f(row.colour);
    const cv::Mat face(100, 100, CV_8UC3, row.colour);
    // Every landmark value is 50 and both scale arguments are 1, which puts every landmark on the
    // face's pixels as the case comment requires.
    std::vector<float> values(kLandmarkValues, 50.0f);
    AE_FaceRecord& record = f.image->faces[0];
    ComputeFaceColourStatistics(*f.image, record, values.data(), kLandmarkValues, 1.0f, 1.0f, face);
    EXPECT_EQ(FaceSkinMeasured(record), row.measured);
}

// Two cases, named "Skin" and "Black" by the lambda from each row's name.
INSTANTIATE_TEST_SUITE_P(SkinMeasures, SkinStatistics,
                         ::testing::Values(StatisticsRow{"Skin", cv::Scalar(200, 150, 120), true},
                                           StatisticsRow{"Black", cv::Scalar(0, 0, 0), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A NaN second strength must fall back to kDefaultDetectionStrength: detection on a flat picture
// returns 0 with an empty error text, and the pyramid step equals the step for the default.
TEST(SkinMeasures, NotANumberStrengthDetectsAtTheDefault) {
    // Skipped when the PCN networks are not built in, since no detection can run.
    if (!CAE_PCNDetector::NetworksEmbedded()) GTEST_SKIP() << "library built without the face networks";
    std::unique_ptr<CAE_FaceDetection> fd(CreateFaceDetection());
    fd->SetStrengths(0.5f, std::numeric_limits<float>::quiet_NaN());
    cv::Mat flat(80, 100, CV_8UC3, cv::Scalar(90, 120, 150));
    auto image = std::make_unique<AE_Image>();
    image->colorOrder = AV_RGB;
    image->width = 100;
    image->height = 80;
    image->bytesPerLine = flat.step[0];
    image->data = flat.data;
    EXPECT_EQ(DetectFacesAndLandmarks(fd.get(), *image), 0) << fd->errorText;
    EXPECT_STREQ(fd->errorText, "");
    EXPECT_NEAR(fd->detector->scaleStep, PyramidScaleStep(kDefaultDetectionStrength), 1e-6f);
    // Cleared before the image is freed so it never points into flat's pixels.
    image->data = nullptr;
}

// Without the networks, the call still returns 0 but reports no faces and leaves the
// faces-searched bit clear.
TEST(SkinMeasures, WithoutDetectorNetworksNoSearchIsReported) {
    if (CAE_PCNDetector::NetworksEmbedded()) GTEST_SKIP() << "library built with the face networks";
    std::unique_ptr<CAE_FaceDetection> fd(CreateFaceDetection());
    auto image = std::make_unique<AE_Image>();
    image->colorOrder = AV_RGB;
    EXPECT_EQ(DetectFacesAndLandmarks(fd.get(), *image), 0);
    EXPECT_EQ(image->faceCount, 0u);
    EXPECT_EQ(image->doneMask & kDoneFacesSearched, 0u);
}

}  // namespace
