/*
 * Tests the pattern rules on the synthetic red pupil. Each test builds a MeasuredEye, which paints
 * a 200 x 200 RGB eye, prepares a candidate pass on its pupil mask, fills the cluster record by
 * hand, then runs the colour test, the ring measure and the symmetry measure in that order. The
 * test then changes one field, switch or dictionary and runs TestClusterPatterns, checking the
 * flag bits that change brings.
 */
#include "redeye/test_cluster_patterns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/measure_cluster_ring.h"
#include "redeye/measure_window_symmetry.h"
#include "redeye/test_cluster_colours.h"
#include "synthetic_eye.h"

namespace {

// The synthetic eye's pupil measured up to the pattern tests, as the
// candidate pass leaves it.
struct MeasuredEye {
    SyntheticEye eye;
    AE_Image image;
    std::vector<uint8_t> pixels;
    std::unique_ptr<CAE_RedEyeRemoval> rer;

    explicit MeasuredEye(int32_t pass) {
        PaintTestImage(image, pixels, 200, 200, AV_RGB, AV_PixelInt,
                       [&](int32_t y, int32_t x) { return eye.At(y, x); });
        rer = PrepareCandidatePass(image, AV_RGB, pass,
                                   [&](int32_t y, int32_t x) { return eye.InPupil(y, x); });
        AE_RedEyeCandidate& w = rer->work;
        // The 15 x 15 box centred at (100, 100). The area of 149 is the pupil's pixel count, and
        // the elongation is the box area over it: 225 / 149 ≈ 1.51.
        w.minRow = 93, w.maxRow = 107, w.minCol = 93, w.maxCol = 107, w.centreRow = 100, w.centreCol = 100;
        w.boxHeight = w.boxWidth = 15;
        w.area = 149;
        w.elongation = 15.0f * 15.0f / 149.0f;
        w.circularity = 1.1f;
        w.weight = 1.0;
        // The seed is on the box's top row: column 100 falls in word 3 (100 >> 5) at bit 4 (100 &
        // 31).
        w.seedRow = 93, w.seedWord = 100 >> 5, w.seedBit = 100 & 31;
        // Any test built on this fixture fails here if the colour test rejects the painted pupil.
        EXPECT_EQ(TestClusterColours(*rer, image, 0, pass), 0u);
        MeasureClusterRing(*rer);
        MeasureWindowSymmetry(*rer);
    }
};

TEST(TestClusterPatterns, RedEyeCodesAreKnown) {
    MeasuredEye m(0);
    TestClusterPatterns(*m.rer);
    const AE_RedEyeCandidate& w = m.rer->work;
    EXPECT_EQ(w.flags, 0u);
    EXPECT_EQ(w.codesFoundA, 6);
    EXPECT_GT(w.foldedMaxPosA, w.foldedMinPosA);  // redder towards the middle
    EXPECT_EQ(std::strlen(w.turnCode), 12u);
}

struct TurnCase {
    const char* name;
    int32_t size;
    bool rejected;
};

class TurnCodeSizeTest : public ::testing::TestWithParam<TurnCase> {};

// With an empty turn dictionary every turn code is unknown, but only
// candidates of at least minCandidateSize (17) are judged.
TEST_P(TurnCodeSizeTest, SmallCandidatesKeepTheirTurnCode) {
    MeasuredEye m(0);
    // Emptying set 4 leaves the turn dictionary with no entries.
    m.rer->patternSets[4].count = 0;
    // Only the size changes, so the flag below depends on the size alone.
    m.rer->work.size = GetParam().size;
    TestClusterPatterns(*m.rer);
    EXPECT_EQ((m.rer->work.flags & kPatternUnknownTurn) != 0, GetParam().rejected);
}

INSTANTIATE_TEST_SUITE_P(RedEye, TurnCodeSizeTest,
                         ::testing::Values(TurnCase{"Size16", 16, false}, TurnCase{"Size17", 17, true}),
                         [](const ::testing::TestParamInfo<TurnCase>& info) {
                             return std::string(info.param.name);
                         });

// All dictionary tests off: no code is counted, so the few-codes rule sets
// its seven bits together as soon as its colour conditions hold.
TEST(TestClusterPatterns, SwitchesOffLeaveTheFewCodesRuleToItsColourConditions) {
    MeasuredEye m(1);
    // Zeroes every switch in the array, since sizeof covers all of it.
    std::memset(m.rer->testEnable, 0, sizeof m.rer->testEnable);
    AE_RedEyeCandidate& w = m.rer->work;
    // The pupil's chroma is about 160, below 1.4 x 200 = 280, so this condition holds.
    w.insideBrightness = 200.0f;  // chroma below 1.4 x brightness
    w.borderClass0Fraction = 0.5f;
    w.ringClass0Fraction = 0.5f;
    TestClusterPatterns(*m.rer);
    EXPECT_EQ(w.codesFoundA, 0);
    EXPECT_EQ(w.codesFoundB, 0);
    EXPECT_EQ(w.flags & kPatternFewKnownCodes, kPatternFewKnownCodes);

    // A fresh fixture whose only change is a ring class-0 fraction of 0.8 leaves all seven bits
    // clear.
    MeasuredEye off(1);
    std::memset(off.rer->testEnable, 0, sizeof off.rer->testEnable);
    off.rer->work.ringClass0Fraction = 0.8f;
    TestClusterPatterns(*off.rer);
    EXPECT_EQ(off.rer->work.flags & kPatternFewKnownCodes, 0u);
}

struct CircularityCase {
    const char* name;
    uint8_t isLarge;
    float circularity;
    bool rejected;
};

class CircularityLimitTest : public ::testing::TestWithParam<CircularityCase> {};

TEST_P(CircularityLimitTest, LargeWindowsHaveTheStricterLimit) {
    const CircularityCase& c = GetParam();
    MeasuredEye m(0);
    // The same circularity of 2.3 passes a small window and is rejected for a large one.
    m.rer->work.isLarge = c.isLarge;
    m.rer->work.circularity = c.circularity;
    TestClusterPatterns(*m.rer);
    EXPECT_EQ((m.rer->work.flags & kPatternIrregularOutline) != 0, c.rejected);
}

INSTANTIATE_TEST_SUITE_P(RedEye, CircularityLimitTest,
                         ::testing::Values(CircularityCase{"SmallBelow245", 0, 2.3f, false},
                                           CircularityCase{"SmallAbove245", 0, 2.5f, true},
                                           CircularityCase{"LargeAbove211", 1, 2.3f, true},
                                           CircularityCase{"LargeBelow211", 1, 2.0f, false}),
                         [](const ::testing::TestParamInfo<CircularityCase>& info) {
                             return std::string(info.param.name);
                         });

// The flat-colour rule sets the same bit as a missing partner.
TEST(TestClusterPatterns, FlatColourRuleSetsTheNoPartnerBit) {
    MeasuredEye m(0);
    AE_RedEyeCandidate& w = m.rer->work;
    // 0.2 x -10 = -2, which is below y = 5.
    w.outsideX = -10.0f, w.outsideY = 5.0f;  // 0.2 x = -2 < y
    w.insideChroma = 100.0f;
    w.profileDevA = 10.0f;
    TestClusterPatterns(*m.rer);
    // Stops the test unless the B profile's maximum stays within 63 of its mean, which this case
    // relies on.
    ASSERT_LT(w.profileMaxB - w.profileMeanB, 63.0f);
    EXPECT_NE(w.flags & kCandidateWithoutPartner, 0u);
}

}  // namespace
