/*
 * Tests profile encoding, whole-window profile building and blip removal. EncodeProfileLevels
 * receives 33 levels built from equal runs and must store the code read in whichever direction
 * compares smaller. BuildWindowProfiles runs on an object whose grey planes borrow test vectors;
 * the tests check the codes, peaks, folded positions and turn code it writes into rer.work.
 * RemoveLevelBlips cases place one sample between two runs and check when it takes its neighbours'
 * level.
 */
#include "redeye/build_window_profiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "redeye/red_eye_removal.h"

namespace {

struct CodeCase {
    const char* name;
    std::vector<uint8_t> runs;  // level of each run; the runs share the 33 samples
    const char* code;
};

// 33 levels made of equal runs of the given levels (the last run takes the rest).
std::vector<uint8_t> Levels(const std::vector<uint8_t>& runs) {
    std::vector<uint8_t> l;
    // Integer division, with the leftover samples padded with the last level. Five runs give 6
    // samples each, and the last run ends with 9.
    const size_t each = kProfileSamples / runs.size();
    for (size_t r = 0; r < runs.size(); ++r)
        for (size_t k = 0; k < each; ++k) l.push_back(runs[r]);
    while (l.size() < kProfileSamples) l.push_back(runs.back());
    return l;
}

class EncodeProfileLevelsTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(EncodeProfileLevelsTest, StoresTheSmallerDirection) {
    const CodeCase& c = GetParam();
    char code[kProfileCodeBytes];
    // Prefilled with 'x', so a code that is not terminated where expected fails the string
    // comparison.
    std::memset(code, 'x', sizeof code);
    EncodeProfileLevels(Levels(c.runs).data(), code);
    EXPECT_STREQ(code, c.code);
}

// In the turn case, forward "cbcba" and reversed "abcbc" first differ at 'c' against 'a', so the
// reversed code is stored. Levels 0, 1 and 2 encode as a, b and c.
INSTANTIATE_TEST_SUITE_P(
    RedEye, EncodeProfileLevelsTest,
    ::testing::Values(CodeCase{"AbcStaysAbc", {0, 1, 2}, "abc"}, CodeCase{"CbaBecomesAbc", {2, 1, 0}, "abc"},
                      CodeCase{"AbaStaysAba", {0, 1, 0}, "aba"},
                      CodeCase{"CbcbaTurnsAtTheFirstDifference", {2, 1, 2, 1, 0}, "abcbc"},
                      CodeCase{"OneRunIsOneLetter", {1}, "b"}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

// An object whose grey planes are W x W, filled by `a` and `b`, with the
// plane means and deviations set by the caller.
struct ProfileObject {
    std::unique_ptr<CAE_RedEyeRemoval> rer = std::make_unique<CAE_RedEyeRemoval>();
    std::vector<uint8_t> a, b;
    ProfileObject(int32_t side, uint8_t (*fa)(int32_t, int32_t), uint8_t (*fb)(int32_t, int32_t)) {
        a.resize(static_cast<size_t>(side * side));
        b.resize(a.size());
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x) {
                a[y * side + x] = fa(y, x);
                b[y * side + x] = fb(y, x);
            }
        for (AE_Image* plane : {&rer->winGreyA, &rer->winGreyB}) {
            // Each plane is side x side with lines exactly side bytes long. ownsData 0 marks the
            // vectors' bytes as not the object's.
            plane->width = plane->height = plane->bytesPerLine = static_cast<uint64_t>(side);
            plane->ownsData = 0;
        }
        rer->winGreyA.data = a.data();
        rer->winGreyB.data = b.data();
    }
    // The destructor body runs before the members are destroyed, so the planes stop pointing into
    // a and b before rer is destroyed.
    ~ProfileObject() { rer->winGreyA.data = rer->winGreyB.data = nullptr; }
    const uint8_t* LevelsOf(int32_t profile, int32_t family) const {
        // Sample blocks are kProfileSamples long. Profile p of family f is block 2 kProfileCount +
        // 2 p + f, so profile 0 of family 0 is block 2 kProfileCount.
        return rer->profileSamples + (2 * kProfileCount + 2 * profile + family) * kProfileSamples;
    }
};

uint8_t Flat(int32_t, int32_t) { return 100; }

TEST(BuildWindowProfiles, FlatPlaneAtItsMeanCodesAWithoutDeviationAndBWithIt) {
    // Both planes are flat at 100, equal to the means. A with deviation 0 must code as "a", and B
    // with deviation 3 as "b".
    ProfileObject o(27, Flat, Flat);
    AE_RedEyeCandidate& w = o.rer->work;
    w.profileMeanA = w.profileMeanB = 100.0f;
    w.profileDevA = 0.0f;
    w.profileDevB = 3.0f;
    BuildWindowProfiles(*o.rer);
    for (int32_t p = 0; p < kProfileCount; ++p) {
        EXPECT_STREQ(w.codesA[p], "a") << p;
        EXPECT_STREQ(w.codesB[p], "b") << p;
    }
    EXPECT_EQ(w.peaksA, 0);
    EXPECT_EQ(w.foldedMinPosA, 0);
    EXPECT_EQ(w.foldedMaxPosA, 0);
    EXPECT_EQ(w.foldedMaxA, 100.0f);
    EXPECT_STREQ(w.turnCode, "LLLLLLLLLLLL");
}

// A bright spot in the middle: every profile rises to c at its centre, the
// folded profile peaks at position 16.
uint8_t Spot(int32_t y, int32_t x) { return (y - 16) * (y - 16) + (x - 16) * (x - 16) <= 4 ? 220 : 60; }

TEST(BuildWindowProfiles, CentralSpotPeaksInTheMiddleOfEveryProfile) {
    ProfileObject o(33, Spot, Flat);
    AE_RedEyeCandidate& w = o.rer->work;
    w.profileMeanA = 80.0f;
    w.profileDevA = 30.0f;
    w.profileMeanB = 100.0f;
    w.profileDevB = 1.0f;
    BuildWindowProfiles(*o.rer);
    for (int32_t p = 0; p < kProfileCount; ++p) EXPECT_STREQ(w.codesA[p], "bcb") << p;
    EXPECT_EQ(w.foldedMaxPosA, 16);
    EXPECT_EQ(w.foldedMinPosA, 0);
    EXPECT_GT(w.foldedMaxA, 150.0f);
    // Along profile 0 of family 0, the centre sample is at level 2 and the edge sample at level 1.
    EXPECT_EQ(o.LevelsOf(0, 0)[16], 2);
    EXPECT_EQ(o.LevelsOf(0, 0)[0], 1);
}

struct BlipCase {
    const char* name;
    uint8_t left, middle, right;
    uint8_t want;
};

class RemoveLevelBlipsTest : public ::testing::TestWithParam<BlipCase> {};

TEST_P(RemoveLevelBlipsTest, OneSampleOneLevelOffTakesItsNeighbours) {
    const BlipCase& c = GetParam();
    uint8_t levels[kProfileSamples];
    // Samples 0 to 9 hold left, sample 10 holds middle, and samples 11 to 32 hold right.
    std::memset(levels, c.left, sizeof levels);
    levels[10] = c.middle;
    levels[11] = c.right;
    std::memset(levels + 11, c.right, kProfileSamples - 11);
    RemoveLevelBlips(levels);
    EXPECT_EQ(levels[10], c.want);
    // The neighbour before the blip is left unchanged.
    EXPECT_EQ(levels[9], c.left);
}

INSTANTIATE_TEST_SUITE_P(RedEye, RemoveLevelBlipsTest,
                         ::testing::Values(BlipCase{"OneTwoOneBecomesOnes", 1, 2, 1, 1},
                                           BlipCase{"OneZeroOneBecomesOnes", 1, 0, 1, 1},
                                           BlipCase{"ZeroTwoZeroStays", 0, 2, 0, 2},
                                           BlipCase{"StepIsNoBlip", 0, 1, 2, 1}),
                         [](const ::testing::TestParamInfo<BlipCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
