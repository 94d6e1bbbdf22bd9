// Face detection on narrow strips: enlarging the shorter side to the target
// would make a working image of any size; the working image stays within
// its pixel budget, the detection succeeds without faces and takes little
// memory above the image itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "faces/pcn_detector.h"
#include "faces/tests/peak_allocation.h"
#include "pipeline/engine_image.h"
#include "zarada_64.h"

namespace {

// Most a detection may take above the image.
constexpr int64_t kMaxDetectionBytes = int64_t{200} << 20;

// Strip size in pixels; every row is far narrower in one direction than in the other.
struct StripRow {
    const char* name;
    int width, height;
};

class DetectionBounds : public ::testing::TestWithParam<StripRow> {};

TEST_P(DetectionBounds, WorkingImageWithinBudget) {
    const StripRow& row = GetParam();
    for (const float strength : {0.0f, 0.5f, 1.0f}) {
        // WorkingSize takes rows first. Example for Wide70000x40: its 2,800,000 pixels give f =
        // sqrt(2.8M / 2.88M) ≈ 0.986, so the working image is about 70993 x 40.
        const cv::Size working = WorkingSize(row.height, row.width, strength);
        EXPECT_LE(int64_t(working.width) * working.height, kMaxWorkingPixels) << strength;
        EXPECT_GE(std::min(working.width, working.height), 1) << strength;
        // Proportions kept within a pixel.
        const double f = WorkingReduction(row.height, row.width, strength);
        // Sides are truncated to int(side / f), so each may fall short of the exact quotient by up
        // to one pixel.
        EXPECT_NEAR(working.width, row.width / f, 1.0) << strength;
        EXPECT_NEAR(working.height, row.height / f, 1.0) << strength;
    }
}

TEST_P(DetectionBounds, StripIsSearchedWithinTheMemoryBound) {
    const StripRow& row = GetParam();
    if (!CAE_PCNDetector::NetworksEmbedded()) GTEST_SKIP() << "library built without the face networks";
    cv::Mat pixels(row.height, row.width, CV_8UC3);
    // A fixed seed makes the noise image the same on every run; the test expects it to contain no
    // faces.
    cv::RNG rng(45);
    rng.fill(pixels, cv::RNG::UNIFORM, 0, 256);
    auto image = std::make_unique<AE_Image>();
    image->colorOrder = AV_RGB;
    image->interleave = AV_PixelInt;
    image->width = uint64_t(row.width);
    image->height = uint64_t(row.height);
    image->bytesPerLine = uint64_t(pixels.step[0]);
    image->data = pixels.data;
    // A stale count, so reading 0 afterwards shows that Detect wrote the count.
    image->faceCount = 3;

    CAE_PCNDetector detector;
    // The networks are loaded before measuring starts, so their loading is not counted in the
    // peak.
    ASSERT_TRUE(detector.InitNetworks());
    peak::PeakAllocation measure;
    // Start may report that no measure is available; the detection is still run and its result
    // checked before the memory check is skipped.
    const bool measuring = measure.Start();
    const bool detected = detector.Detect(*image, 0.5f);
    const int64_t bytes = measure.Stop();
    image->data = nullptr;
    EXPECT_TRUE(detected);
    EXPECT_EQ(image->faceCount, 0u);
    EXPECT_STREQ(detector.errorText, "");
    if (!measuring) GTEST_SKIP() << "no peak-memory measure on this platform";
    EXPECT_LT(bytes, kMaxDetectionBytes) << "peak " << (bytes >> 20) << " MiB";
    RecordProperty("peak_mib", std::to_string(bytes >> 20));
}

INSTANTIATE_TEST_SUITE_P(FaceDetection, DetectionBounds,
                         ::testing::Values(StripRow{"Wide8000x32", 8000, 32},
                                           StripRow{"Tall32x8000", 32, 8000},
                                           StripRow{"Wide70000x40", 70000, 40},
                                           StripRow{"Tall40x70000", 40, 70000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
