#include "redeye/extract_clusters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"
#include "synthetic_eye.h"

namespace {

int ExtractForTest(CAE_RedEyeRemoval& rer, const AE_Image& image, int32_t pass) {
    return RunRedEyeStage(rer.errorText, sizeof rer.errorText, [&] { ExtractClusters(rer, image, pass); });
}

std::string FlagsText(uint32_t flags) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", flags);
    return text;
}

class ExtractClustersEyeTest : public ::testing::TestWithParam<int32_t> {};

// The pupil of a red eye becomes one alive candidate, in either pass.
TEST_P(ExtractClustersEyeTest, RedEyeBecomesAnAliveCandidate) {
    const int32_t pass = GetParam();
    const SyntheticEye eye;
    AE_Image image;
    std::vector<uint8_t> pixels;
    auto rer = PaintEyeForPass(eye, image, pixels, pass);
    ASSERT_EQ(ExtractForTest(*rer, image, pass), 0) << rer->errorText;
    ASSERT_EQ(rer->lastCandidate, 0);
    const AE_RedEyeCandidate& c = rer->candidates[0];
    EXPECT_EQ(c.flags, 0u) << FlagsText(c.flags) << " codesA " << c.codesA[0] << " " << c.codesA[1] << " "
                           << c.codesA[2] << " " << c.codesA[3] << " " << c.codesA[4] << " " << c.codesA[5]
                           << " codesB " << c.codesB[0] << " " << c.codesB[1] << " " << c.codesB[2] << " "
                           << c.codesB[3] << " " << c.codesB[4] << " " << c.codesB[5] << " turn "
                           << c.turnCode;
    EXPECT_EQ(c.index, 0);
    EXPECT_EQ(c.pass, pass);
    EXPECT_EQ(c.minRow, 93);
    EXPECT_EQ(c.maxRow, 107);
    EXPECT_EQ(c.boxWidth, 15);
    EXPECT_EQ(c.centreRow, 100);
    EXPECT_EQ(c.centreCol, 100);
    EXPECT_EQ(c.size, 31);  // the window of half side 15
    EXPECT_EQ(c.area, 149);
    EXPECT_EQ(c.weight, 1.0);
}

INSTANTIATE_TEST_SUITE_P(RedEye, ExtractClustersEyeTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return info.param == 0 ? std::string("SecondPass") : std::string("FirstPass");
                         });

struct BoxCase {
    const char* name;
    int32_t boxHeight, boxWidth;
    int32_t rowsOut, boxHeightAfter, colsOut, boxWidthAfter;
};

class EnlargeClusterBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(EnlargeClusterBoxTest, GrowsTheBoxForTheRetry) {
    const BoxCase& c = GetParam();
    int32_t minRow = 50, maxRow = 50 + c.boxHeight - 1, boxHeight = c.boxHeight;
    int32_t minCol = 70, maxCol = 70 + c.boxWidth - 1, boxWidth = c.boxWidth;
    const int32_t dilations = EnlargeClusterBox(minRow, maxRow, boxHeight, minCol, maxCol, boxWidth);
    EXPECT_EQ(dilations, c.rowsOut);
    EXPECT_EQ(minRow, 50 - c.rowsOut);
    EXPECT_EQ(maxRow, 50 + c.boxHeight - 1 + c.rowsOut);
    EXPECT_EQ(boxHeight, c.boxHeightAfter);
    EXPECT_EQ(minCol, 70 - c.colsOut);
    EXPECT_EQ(maxCol, 70 + c.boxWidth - 1 + c.colsOut);
    EXPECT_EQ(boxWidth, c.boxWidthAfter);
}

INSTANTIATE_TEST_SUITE_P(RedEye, EnlargeClusterBoxTest,
                         ::testing::Values(BoxCase{"FiveByFiveBecomesSevenBySeven", 5, 5, 1, 7, 1, 7},
                                           // g = 3 made even; h = 3 moves each side by 1 but adds 3.
                                           BoxCase{"EightByEightGivesWidthEleven", 8, 8, 2, 12, 1, 11},
                                           BoxCase{"OnePixelStays", 1, 1, 0, 1, 0, 1},
                                           BoxCase{"TallAndNarrow", 20, 3, 4, 28, 0, 4}),
                         [](const ::testing::TestParamInfo<BoxCase>& info) {
                             return std::string(info.param.name);
                         });

constexpr Rgb kSkin = {224, 172, 140};
constexpr Rgb kRed = {200, 40, 40};

bool InPatch(int32_t y, int32_t x, int32_t side) {
    return y >= 100 - side / 2 && y < 100 + side / 2 && x >= 100 - side / 2 && x < 100 + side / 2;
}

struct PatchCase {
    const char* name;
    int32_t side;
    Rgb surround;
    bool stored;
    uint32_t bits;  // bits the stored candidate must carry
};

class FlatRedPatchTest : public ::testing::TestWithParam<PatchCase> {};

// A flat red square is no pupil: on coloured skin the colour test refuses it
// twice (the surround has no grey pixel and its least chroma exceeds the
// limit) and it is erased from the plane; on grey a large one is kept with
// the elongation bit of a shape too square for its size.
TEST_P(FlatRedPatchTest, IsRejected) {
    const PatchCase& c = GetParam();
    AE_Image image;
    std::vector<uint8_t> pixels;
    const auto in = [&](int32_t y, int32_t x) { return InPatch(y, x, c.side); };
    PaintTestImage(image, pixels, 200, 200, AV_BGR, AV_PixelInt,
                   [&](int32_t y, int32_t x) { return in(y, x) ? kRed : c.surround; });
    auto rer = PrepareCandidatePass(image, AV_BGR, 0, in);
    ASSERT_EQ(ExtractForTest(*rer, image, 0), 0) << rer->errorText;
    if (!c.stored) {
        EXPECT_EQ(rer->lastCandidate, -1);
        EXPECT_EQ(CountPixels(rer->planeA), 0);
        return;
    }
    ASSERT_EQ(rer->lastCandidate, 0);
    EXPECT_EQ(rer->candidates[0].flags & c.bits, c.bits) << FlagsText(rer->candidates[0].flags);
    EXPECT_EQ(CountPixels(rer->planeA), c.side * c.side);
}

INSTANTIATE_TEST_SUITE_P(RedEye, FlatRedPatchTest,
                         ::testing::Values(PatchCase{"SmallOnSkin", 20, kSkin, false, 0},
                                           PatchCase{"LargeOnSkin", 60, kSkin, false, 0},
                                           PatchCase{"LargeOnGrey", 60, Rgb{128, 128, 128}, true, 0x8}),
                         [](const ::testing::TestParamInfo<PatchCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ExtractClusters, PixelsOnlyOnTheFrameGiveNoCluster) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 64, 48, AV_RGB, AV_PixelInt, [&](int32_t, int32_t) { return kRed; });
    auto rer = PrepareCandidatePass(
        image, AV_RGB, 1, [](int32_t y, int32_t x) { return y == 0 || y == 47 || x == 0 || x == 63; });
    ASSERT_EQ(ExtractForTest(*rer, image, 1), 0) << rer->errorText;
    EXPECT_EQ(rer->lastCandidate, -1);
    EXPECT_EQ(CountPixels(rer->planeB), 0);
}

// A green square exactly on the border of the first eye window spoils the
// first colour test; the retry's larger window passes and the record keeps
// the enlarged box, with the cluster's own centre, area and outline measure.
TEST(ExtractClusters, ClusterPassingOnTheRetryKeepsTheEnlargedBox) {
    const SyntheticEye eye;
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 200, 200, AV_RGB, AV_PixelInt, [&](int32_t y, int32_t x) {
        if (std::max(std::abs(y - 100), std::abs(x - 100)) == 15) return Rgb{40, 200, 40};
        return eye.At(y, x);
    });
    auto rer =
        PrepareCandidatePass(image, AV_RGB, 0, [&](int32_t y, int32_t x) { return eye.InPupil(y, x); });
    ASSERT_EQ(ExtractForTest(*rer, image, 0), 0) << rer->errorText;
    ASSERT_EQ(rer->lastCandidate, 0);
    const AE_RedEyeCandidate& c = rer->candidates[0];
    // Box 15 x 15: g = h = 6, three rows and columns on each side.
    EXPECT_EQ(c.minRow, 90);
    EXPECT_EQ(c.maxRow, 110);
    EXPECT_EQ(c.minCol, 90);
    EXPECT_EQ(c.maxCol, 110);
    EXPECT_EQ(c.boxHeight, 21);
    EXPECT_EQ(c.boxWidth, 21);
    EXPECT_FLOAT_EQ(c.elongation, 21.0f * 21.0f / 149.0f);
    EXPECT_EQ(c.area, 149);
    EXPECT_EQ(c.centreRow, 100);
    EXPECT_EQ(c.centreCol, 100);
    EXPECT_EQ(c.size, 43);

    const SyntheticEye plain;
    AE_Image reference;
    std::vector<uint8_t> referencePixels;
    PaintTestImage(reference, referencePixels, 200, 200, AV_RGB, AV_PixelInt,
                   [&](int32_t y, int32_t x) { return plain.At(y, x); });
    auto once =
        PrepareCandidatePass(reference, AV_RGB, 0, [&](int32_t y, int32_t x) { return plain.InPupil(y, x); });
    ASSERT_EQ(ExtractForTest(*once, reference, 0), 0);
    EXPECT_EQ(c.circularity, once->candidates[0].circularity);
    EXPECT_EQ(once->candidates[0].boxHeight, 15);
}

// A full list keeps its records; the pass ends without an error.
TEST(ExtractClusters, FullListKeepsTheCandidatesFound) {
    const SyntheticEye eye;
    AE_Image image;
    std::vector<uint8_t> pixels;
    auto rer = PaintEyeForPass(eye, image, pixels, 0);
    rer->lastCandidate = kMaxRedEyeCandidates - 1;
    rer->candidates[kMaxRedEyeCandidates - 1].index = 4242;
    ASSERT_EQ(ExtractForTest(*rer, image, 0), 0) << rer->errorText;
    EXPECT_EQ(rer->lastCandidate, kMaxRedEyeCandidates - 1);
    EXPECT_EQ(rer->candidates[kMaxRedEyeCandidates - 1].index, 4242);
    EXPECT_EQ(rer->winColour.data, nullptr);
    EXPECT_EQ(rer->clusterPlane.bits, nullptr);
}

// Two eyes: the scan stores both, in scan order, and leaves no window buffer.
TEST(ExtractClusters, EveryClusterIsStoredInScanOrder) {
    SyntheticEye left, right;
    left.row = 60, left.col = 50;
    right.row = 70, right.col = 140;
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 200, 150, AV_RGB, AV_LineInt,
                   [&](int32_t y, int32_t x) { return x < 95 ? left.At(y, x) : right.At(y, x); });
    auto rer = PrepareCandidatePass(
        image, AV_RGB, 0, [&](int32_t y, int32_t x) { return left.InPupil(y, x) || right.InPupil(y, x); });
    ASSERT_EQ(ExtractForTest(*rer, image, 0), 0) << rer->errorText;
    ASSERT_EQ(rer->lastCandidate, 1);
    EXPECT_EQ(rer->candidates[0].centreCol, 50);
    EXPECT_EQ(rer->candidates[1].centreCol, 140);
    EXPECT_EQ(rer->candidates[1].index, 1);
    for (const AE_Image* w : {&rer->winColour, &rer->winGreyA, &rer->winGreyB}) EXPECT_EQ(w->data, nullptr);
}

TEST(ExtractClusters, StackOverflowReleasesStackA) {
    const SyntheticEye eye;
    AE_Image image;
    std::vector<uint8_t> pixels;
    auto rer = PaintEyeForPass(eye, image, pixels, 0);
    rer->labeling.stackA.capacity = 100;  // less than one step's headroom
    EXPECT_EQ(ExtractForTest(*rer, image, 0), -1);
    EXPECT_STREQ(rer->errorText, "CAE_RERStackException: stack overflow");
    EXPECT_EQ(rer->labeling.stackA.entries, nullptr);
    EXPECT_EQ(rer->labeling.stackA.capacity, 0);
}

// A failure while an accepted cluster is measured ends the pass with its
// text, the window buffers and stack A released.
TEST(ExtractClusters, MeasureFailureReleasesTheWindowsAndStackA) {
    const SyntheticEye eye;
    AE_Image image;
    std::vector<uint8_t> pixels;
    auto rer = PaintEyeForPass(eye, image, pixels, 0);
    {
        // Window, cluster plane and line buffer of the colour test; then the
        // band's work plane.
        ScopedRedEyeAllocationFailure fail(3);
        EXPECT_EQ(ExtractForTest(*rer, image, 0), -1);
    }
    EXPECT_STREQ(rer->errorText,
                 "CAE_RERMemoryException: out of memory allocating mask of dimension 31 x 31");
    EXPECT_EQ(rer->lastCandidate, -1);
    EXPECT_EQ(rer->winColour.data, nullptr);
    EXPECT_EQ(rer->clusterPlane.bits, nullptr);
    EXPECT_EQ(rer->labeling.stackA.entries, nullptr);
}

}  // namespace
