/*
 * Tests the red-eye colour correction: which colours count as red, and how a correction delta is
 * built, smoothed, scaled and applied through a mask. The main test follows the pipeline's order.
 * It computes the delta from the window, smooths it corrSmoothingPasses times, then applies it
 * where the mask is set. It checks that only masked red pixels change and that their red moves
 * toward the mean of blue and green. As the scaling test shows, a delta byte of 128 means no
 * change.
 */
#include "redeye/correction_delta.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_removal.h"

namespace {

// Channels are given in B, G, R order, as InRedSector takes them.
struct SectorRow {
    const char* name;
    uint8_t b, g, r;
    bool inSector;
};

class RedSector : public testing::TestWithParam<SectorRow> {};

TEST_P(RedSector, HoldsRedsAndOrangesOnly) {
    const SectorRow& s = GetParam();
    EXPECT_EQ(InRedSector(s.b, s.g, s.r), s.inSector);
}

// Yellow (red and green equal) and magenta (red and blue equal) fall outside, as do blue and a
// neutral grey.
INSTANTIATE_TEST_SUITE_P(
    Colours, RedSector,
    testing::Values(SectorRow{"Red", 40, 40, 220, true}, SectorRow{"Orange", 20, 140, 240, true},
                    SectorRow{"Yellow", 20, 230, 230, false}, SectorRow{"Magenta", 220, 40, 220, false},
                    SectorRow{"Blue", 220, 60, 40, false}, SectorRow{"Grey", 90, 90, 90, false}),
    [](const testing::TestParamInfo<SectorRow>& info) { return std::string(info.param.name); });

// A window of n x n B, G, R pixels: a red disc of radius 5 with a blue
// pixel inside, on grey.
std::vector<uint8_t> EyeWindowPixels(int32_t n) {
    std::vector<uint8_t> px(size_t(n) * n * 3);
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            uint8_t* p = &px[(size_t(y) * n + x) * 3];
            // Pixels within distance 5 of the centre (n / 2, n / 2) form the disc.
            const int32_t d2 = (y - n / 2) * (y - n / 2) + (x - n / 2) * (x - n / 2);
            const bool disc = d2 <= 25;
            p[0] = disc ? 50 : 120;
            p[1] = disc ? 45 : 120;
            p[2] = disc ? 210 : 120;
        }
    // The pixel just right of the centre, (10, 11) for n = 21, is blue. It lies in the mask but
    // outside the red sector, so it must stay unchanged.
    uint8_t* blue = &px[(size_t(n / 2) * n + n / 2 + 1) * 3];
    blue[0] = 200, blue[1] = 60, blue[2] = 50;
    return px;
}

TEST(CorrectionDelta, MovesMaskedRedsTowardBlueGreenAndNothingElse) {
    auto rer = std::make_unique<CAE_RedEyeRemoval>();
    ASSERT_EQ(rer->Init(AV_BGR, AV_PixelInt), 0);
    const int32_t n = 21;
    const std::vector<uint8_t> original = EyeWindowPixels(n);
    // delta starts as a copy of the window, and ComputeCorrectionDelta overwrites it in place.
    std::vector<uint8_t> window = original, delta = original;
    AE_BitPlane mask;  // the disc's upper half and the grey row below it
    DrawPlane(mask, n, n, [](int32_t y, int32_t) { return y <= 10; });
    ComputeCorrectionDelta(*rer, delta.data(), n, n, 3 * n, mask, 2.0f);
    for (int k = 0; k < rer->corrSmoothingPasses; ++k)
        ASSERT_EQ(SmoothDeltaImage(delta.data(), n, n, 3 * n), 0);
    ApplyDeltaImage(window.data(), 3 * n, delta.data(), 3 * n, n, n, mask);
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            const uint8_t* o = &original[(size_t(y) * n + x) * 3];
            const uint8_t* p = &window[(size_t(y) * n + x) * 3];
            // Unmasked pixels and masked ones that are not red, including the grey ones in rows 0
            // to 10 and the blue pixel, must come back byte for byte.
            if (!mask.Get(y, x) || !InRedSector(o[0], o[1], o[2])) {
                EXPECT_TRUE(o[0] == p[0] && o[1] == p[1] && o[2] == p[2]) << y << "," << x;
                continue;
            }
            // t is the mean of the original blue and green. Red must drop and end no farther from
            // t than it started.
            const int32_t t = (o[0] + o[1]) / 2;
            EXPECT_LT(p[2], o[2]) << y << "," << x;
            EXPECT_LE(std::abs(p[2] - t), std::abs(o[2] - t)) << y << "," << x;
        }
    // The pupil's centre gets more than half way to the mean of blue and
    // green (the smoothing mixes in its unchanged neighbours).
    const uint8_t* c = &window[(size_t(10) * n + 10) * 3];
    // For the disc t = (50 + 45) / 2 = 47, so red must fall from 210 to below 47 + 81 = 128.
    EXPECT_LT(c[2] - 47, (210 - 47) / 2);
}

TEST(SmoothDeltaImage, KeepsAFlatDeltaAndTheBorderPixels) {
    const int32_t n = 12;
    // A uniform delta of 140 has nothing to smooth, so every byte stays 140.
    std::vector<uint8_t> flat(size_t(n) * n * 3, 140);
    ASSERT_EQ(SmoothDeltaImage(flat.data(), n, n, 3 * n), 0);
    for (uint8_t v : flat) EXPECT_EQ(v, 140);

    std::vector<uint8_t> spike(size_t(n) * n * 3, 128);
    // Only the first channel of pixel (5, 5) is raised. Smoothing must lower it and raise the same
    // channel of its right and lower neighbours.
    spike[(size_t(5) * n + 5) * 3] = 200;
    spike[0] = 10;  // first pixel of the first line stays
    ASSERT_EQ(SmoothDeltaImage(spike.data(), n, n, 3 * n), 0);
    EXPECT_EQ(spike[0], 10);
    EXPECT_LT(spike[(size_t(5) * n + 5) * 3], 200);
    EXPECT_GT(spike[(size_t(5) * n + 6) * 3], 128);
    EXPECT_GT(spike[(size_t(6) * n + 5) * 3], 128);
    EXPECT_EQ(spike[(size_t(5) * n + 5) * 3 + 1], 128);  // channels stay apart
}

TEST(SmoothDeltaImage, ReportsMissingLineBuffers) {
    std::vector<uint8_t> d(12 * 12 * 3, 128);
    // One allocation is let through and the next fails, so the function reports -1 instead of
    // smoothing.
    ScopedRedEyeAllocationFailure failure(1);
    EXPECT_EQ(SmoothDeltaImage(d.data(), 12, 12, 36), -1);
}

TEST(ScaleDeltaImage, ScalesAroundNoChange) {
    std::vector<uint8_t> d = {200, 128, 0};
    ScaleDeltaImage(d.data(), 1, 1, 3, 0.5f);
    // Values scale as distances from 128. 200 is 72 above, and half of that is 36, giving 164. 0
    // is 128 below, giving 64. 128 stays.
    EXPECT_EQ(d[0], 164);
    EXPECT_EQ(d[1], 128);
    EXPECT_EQ(d[2], 64);
}

}  // namespace
