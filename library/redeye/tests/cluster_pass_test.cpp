/*
 * Tests for ClusterPass, which takes the clusters marked in planeA, refines each against the image
 * colours and leaves the refined result in planeA. PrepareObject draws the starting red plane and
 * allocates the visited plane and both labelling stacks. The tests then run the pass through
 * RunRedEyeStage and check planeA pixel by pixel, count its pixels, or check the error text. Cases
 * cover a disc growing to its full red extent, two clusters in one plane, regions that must
 * vanish, every forced allocation failure in turn, and a stack overflow.
 */
#include "redeye/cluster_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"
#include "redeye/red_eye_removal.h"

namespace {

constexpr Rgb kSkin = {224, 172, 140};  // redness 68

// A red-eye object prepared for a pass over `image`, its red plane drawn by `red`.
std::unique_ptr<CAE_RedEyeRemoval> PrepareObject(const AE_Image& image,
                                                 const std::function<bool(int32_t, int32_t)>& red) {
    auto rer = std::make_unique<CAE_RedEyeRemoval>();
    // Unlike PrepareRun in the classification tests, no geometry or segmentation planes are set
    // up: the pass needs only planeA, planeVisited and the two stacks.
    EXPECT_EQ(rer->Init(AV_RGB, AV_PixelInt), 0);
    const int32_t w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    // planeA is drawn first because both stacks are allocated from it below.
    DrawPlane(rer->planeA, w, h, red);
    EXPECT_EQ(AllocBitPlane(rer->planeVisited, w, h), 0);
    EXPECT_EQ(AllocateStackA(rer->labeling, rer->planeA), 0);
    EXPECT_EQ(AllocateStackB(rer->labeling, rer->planeA), 0);
    return rer;
}

// Measures from the pixel index itself, with no 0.5 offset, so pixel (32, 32) is at distance 0.
double Distance(int32_t y, int32_t x, double cy, double cx) { return std::hypot(y - cy, x - cx); }

// A disc of falling redness (175 at the centre, 157 at radius 6) on skin;
// the red plane holds only its inner part (radius 4).
TEST(ClusterPass, RedDiscOnSkinComesBackConvexAndWhole) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 64, 64, AV_RGB, AV_PixelInt, [](int32_t y, int32_t x) {
        const double d = Distance(y, x, 32, 32);
        if (d > 6.0) return kSkin;
        return Rgb{static_cast<uint8_t>(215 - 3 * d), 40, 40};
    });
    // The red plane starts at radius 4; the checks below expect the pass to grow it to the full
    // painted radius of 6.
    auto rer = PrepareObject(image, [](int32_t y, int32_t x) { return Distance(y, x, 32, 32) <= 4.0; });
    const int32_t result =
        RunRedEyeStage(rer->errorText, sizeof rer->errorText, [&] { ClusterPass(*rer, image); });
    ASSERT_EQ(result, 0) << rer->errorText;
    const AE_BitPlane& out = rer->planeA;
    // Each row and each column of the result must be one unbroken run of set pixels.
    EXPECT_TRUE(RowAndColumnConvex(out));
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const double d = Distance(y, x, 32, 32);
            // Pixels between distance 6 and 7.5 are not checked, leaving room for the grown edge.
            if (d <= 6.0) {
                EXPECT_TRUE(out.Get(y, x)) << y << "," << x;
            }
            if (d >= 7.5) {
                EXPECT_FALSE(out.Get(y, x)) << y << "," << x;
            }
        }
}

// Two pupils in one picture: the scan goes on after the first cluster and
// both come back, each isolated from the other.
TEST(ClusterPass, EveryClusterOfThePlaneIsRefined) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    auto nearest = [](int32_t y, int32_t x) {
        return std::min(Distance(y, x, 20, 18), Distance(y, x, 44, 46));
    };
    // BGR order with line interleave, so the pass is also exercised on a second layout.
    PaintTestImage(image, pixels, 64, 64, AV_BGR, AV_LineInt, [&](int32_t y, int32_t x) {
        return nearest(y, x) <= 4.0 ? Rgb{210, 40, 40} : kSkin;
    });
    // Each pupil is painted to radius 4 but marked only to radius 3.
    auto rer = PrepareObject(image, [&](int32_t y, int32_t x) { return nearest(y, x) <= 3.0; });
    ASSERT_EQ(RunRedEyeStage(rer->errorText, sizeof rer->errorText, [&] { ClusterPass(*rer, image); }), 0)
        << rer->errorText;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            if (nearest(y, x) <= 4.0) {
                EXPECT_TRUE(rer->planeA.Get(y, x)) << y << "," << x;
            }
            // The band between 4 and 5.5 is left unchecked; beyond it nothing may be set, so
            // neither cluster may spill toward the other.
            if (nearest(y, x) >= 5.5) {
                EXPECT_FALSE(rer->planeA.Get(y, x)) << y << "," << x;
            }
        }
}

// The red plane marks a duller core inside a much larger, redder area: the
// growth reaches the border of its work window and the cluster is dropped.
TEST(ClusterPass, RedAreaLargerThanItsWindowIsDropped) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    auto core = [](int32_t y, int32_t x) { return y >= 48 && y < 53 && x >= 48 && x < 53; };
    PaintTestImage(image, pixels, 100, 100, AV_RGB, AV_PixelInt, [&](int32_t y, int32_t x) {
        return core(y, x) ? Rgb{190, 40, 40} : Rgb{255, 10, 0};
    });
    // Only the 5 x 5 core is marked, though the surrounding red is redder than the core.
    auto rer = PrepareObject(image, core);
    ASSERT_EQ(RunRedEyeStage(rer->errorText, sizeof rer->errorText, [&] { ClusterPass(*rer, image); }), 0);
    EXPECT_EQ(CountPixels(rer->planeA), 0);
}

// One scene in which the whole image is a single colour and red marks the starting plane.
struct DropRow {
    const char* name;
    int32_t width, height;
    std::function<bool(int32_t, int32_t)> red;
    Rgb colour;
};

class ClusterPassDropTest : public ::testing::TestWithParam<DropRow> {};

TEST_P(ClusterPassDropTest, RegionsThatAreNoPupilDisappear) {
    const DropRow& row = GetParam();
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, row.width, row.height, AV_BGR, AV_PixelInt,
                   [&](int32_t, int32_t) { return row.colour; });
    auto rer = PrepareObject(image, row.red);
    ASSERT_EQ(RunRedEyeStage(rer->errorText, sizeof rer->errorText, [&] { ClusterPass(*rer, image); }), 0)
        << rer->errorText;
    EXPECT_EQ(CountPixels(rer->planeA), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ClusterPassDropTest,
    ::testing::Values(DropRow{"singlePixelChainTooShort", 40, 40,
                              [](int32_t y, int32_t x) { return y == 5 && x == 5; }, Rgb{200, 30, 30}},
                      DropRow{"diagonalOf256OrMore", 300, 20,
                              [](int32_t y, int32_t x) { return y == 9 && x >= 10 && x < 264; },
                              Rgb{200, 30, 30}},
                      DropRow{"onlyOnTheImageBorder", 40, 40,
                              [](int32_t y, int32_t x) { return y == 0 || x == 39; }, Rgb{200, 30, 30}},
                      DropRow{"notRedAtAll", 40, 40,
                              [](int32_t y, int32_t x) { return y >= 10 && y < 14 && x >= 10 && x < 14; },
                              Rgb{60, 120, 200}}),
    [](const ::testing::TestParamInfo<DropRow>& info) { return std::string(info.param.name); });

// The search restarts one character after each match, so overlapping matches are counted too.
size_t Occurrences(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

// Every allocation of the pass made to fail in turn: the run reports the
// memory text once, with its class prefix once, and (under the leak checker)
// releases everything it held.
TEST(ClusterPass, ForcedAllocationFailureGivesTheMemoryTextOnce) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 64, 64, AV_RGB, AV_PixelInt, [](int32_t y, int32_t x) {
        return Distance(y, x, 32, 32) <= 5.0 ? Rgb{210, 40, 40} : kSkin;
    });
    int64_t failures = 0;
    // Each iteration moves the forced failure one allocation later, until a run completes. A fresh
    // object is built every time so that no state from a failed run carries over.
    for (int64_t failAt = 0;; ++failAt) {
        auto rer = PrepareObject(image, [](int32_t y, int32_t x) { return Distance(y, x, 32, 32) <= 4.0; });
        // The forced failure is armed only for this iteration's scope.
        ScopedRedEyeAllocationFailure fail(failAt);
        const int32_t result =
            RunRedEyeStage(rer->errorText, sizeof rer->errorText, [&] { ClusterPass(*rer, image); });
        if (result == 0) break;
        ++failures;
        const std::string text = rer->errorText;
        // rfind from position 0 returning 0 means the text starts with this prefix.
        EXPECT_EQ(text.rfind("CAE_RERMemoryException: out of memory allocating ", 0), 0u) << text;
        EXPECT_EQ(Occurrences(text, "CAE_RERMemoryException"), 1u) << text;
        // The very first allocation of the pass is a 64 x 64 mask, and its text is pinned exactly.
        if (failAt == 0) {
            EXPECT_EQ(text, "CAE_RERMemoryException: out of memory allocating mask of dimension 64 x 64");
        }
        // Guards against a loop that never reaches a completed run.
        ASSERT_LT(failAt, 100) << "the pass never completes";
    }
    EXPECT_GE(failures, 5);  // target plane, three local planes, row lists, window planes
}

TEST(ClusterPass, StackOverflowEndsThePassWithItsText) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    // The image is skin colour everywhere, but the marked 10 x 10 square holds 100 pixels against
    // a stack capacity of 100, and the pass must end in the overflow text.
    PaintTestImage(image, pixels, 64, 64, AV_RGB, AV_PixelInt, [](int32_t, int32_t) { return kSkin; });
    auto rer =
        PrepareObject(image, [](int32_t y, int32_t x) { return y >= 10 && y < 20 && x >= 10 && x < 20; });
    rer->labeling.stackA.capacity = 100;
    EXPECT_EQ(RunRedEyeStage(rer->errorText, sizeof rer->errorText, [&] { ClusterPass(*rer, image); }), -1);
    EXPECT_STREQ(rer->errorText, "CAE_RERStackException: stack overflow");
}

}  // namespace
