/*
 * Checks the red-eye remover's setup and its small helpers through its public fields. Init is run
 * with each colour order and must fill the colour tables, the default parameters, the helper
 * structures and a Lab transform. The pattern sets must come out sorted so that lookup by string
 * works. Most tests get their object from MakeInitialised, while SetStrength is checked on a bare
 * object that never runs Init. Each parameterised suite names its rows from their name field.
 */
#include "redeye/red_eye_removal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Uses EXPECT_EQ because gtest's ASSERT macros only work in functions returning void. A failed
// Init is recorded with errorText as the message, and the object is still returned for the checks
// that follow.
std::unique_ptr<CAE_RedEyeRemoval> MakeInitialised(int32_t colourOrder) {
    auto r = std::make_unique<CAE_RedEyeRemoval>();
    EXPECT_EQ(r->Init(colourOrder, AV_PixelInt), 0) << r->errorText;
    return r;
}

TEST(RedEyeRemoval, InitBuildsTheColourTablesOfTheFiveGroups) {
    for (int colourOrder : {0, 1}) {
        auto r = MakeInitialised(colourOrder);
        // Groups 0 to 4 map to colourTables slots 0, 1, 2, 4 and 5, so slot 3 is not compared
        // here.
        const int tableOfGroup[5] = {0, 1, 2, 4, 5};
        for (int g = 0; g < 5; ++g) {
            // Each group owns six consecutive params words. The mask is rebuilt from the first
            // four floats of group g, so Init's table must equal a mask built from the same
            // values.
            const AE_ParamWord* z = r->params + 6 * g;
            std::vector<uint32_t> mask(kHueMaskWords);
            BuildHueSectorMask(colourOrder, z[0].f, z[1].f, z[2].f, z[3].f, mask.data());
            // memcmp over kHueMaskWords words compares the whole mask bit for bit.
            EXPECT_EQ(
                std::memcmp(r->colourTables[tableOfGroup[g]], mask.data(), sizeof(uint32_t) * kHueMaskWords),
                0)
                << g;
        }
    }
}

// A sample of defaults. Each params word is read through .f or .i according to the type Init
// stores at that index.
TEST(RedEyeRemoval, InitSetsTheDefaults) {
    auto r = MakeInitialised(1);
    EXPECT_EQ(r->colourOrder, 1);
    EXPECT_EQ(r->interleave, AV_PixelInt);
    EXPECT_EQ(r->strength, 0.5f);
    EXPECT_EQ(r->mode, 1);
    EXPECT_FLOAT_EQ(r->params[0].f, 0.48f);
    EXPECT_FLOAT_EQ(r->params[29].f, 0.28f);
    EXPECT_EQ(r->params[30].i, 10);
    EXPECT_EQ(r->params[31].i, 100);
    EXPECT_EQ(r->params[37].i, 11);
    EXPECT_EQ(r->params[38].i, 121);
    EXPECT_FLOAT_EQ(r->params[39].f, 11.2f);
    EXPECT_FLOAT_EQ(r->params[62].f, 85.0f);
    EXPECT_EQ(r->params[63].i, 0);
    EXPECT_EQ(r->params[64].i, 0);
    EXPECT_FLOAT_EQ(r->params[65].f, 0.96f);
    EXPECT_FLOAT_EQ(r->params[100].f, 2.4f);
    EXPECT_EQ(r->params[101].i, 32);
    // Every testEnable flag starts switched on.
    for (uint8_t e : r->testEnable) EXPECT_EQ(e, 1);
    EXPECT_EQ(r->minCandidateSize, 17);
    EXPECT_FLOAT_EQ(r->maxCircularitySmall, 2.45f);
    EXPECT_FLOAT_EQ(r->pairMaxDist, 7.0f);
    EXPECT_EQ(r->corrSmoothingPasses, 5);
    EXPECT_EQ(r->featureRange, 200);
    EXPECT_EQ(r->classifier.windowPercent, 3.0f);
    EXPECT_EQ(r->classifier.buffer, nullptr);
    // labeling.bit holds single-bit masks, with bit[k] equal to 1 << k, checked at both ends.
    EXPECT_EQ(r->labeling.bit[0], 1u);
    EXPECT_EQ(r->labeling.bit[31], 0x80000000u);
    // Both stacks start unallocated, with top -1 marking an empty stack.
    EXPECT_EQ(r->labeling.stackA.entries, nullptr);
    EXPECT_EQ(r->labeling.stackB.top, -1);
    EXPECT_EQ(r->labeling.stackB.capacity, 0);
    EXPECT_EQ(r->winColour.colorOrder, AV_BGR);
    EXPECT_EQ(r->winGreyA.colorOrder, AV_Gray);
    EXPECT_EQ(r->winGreyB.data, nullptr);
    EXPECT_STREQ(r->errorText, "");
}

// Each neighbouring pair must compare strictly increasing under strcmp, which proves a set is
// sorted and free of duplicates.
TEST(RedEyeRemoval, DictionariesAreSortedWithTheirCounts) {
    auto r = MakeInitialised(0);
    const int32_t counts[kPatternSetCount] = {63, 89, 54, 81, 219, 55, 86, 51, 81, 201};
    for (int k = 0; k < kPatternSetCount; ++k) {
        const AE_PatternSet& set = r->patternSets[k];
        EXPECT_EQ(set.count, counts[k]) << k;
        ASSERT_EQ(set.entries.size(), static_cast<size_t>(counts[k]));
        for (int i = 1; i < set.count; ++i)
            EXPECT_LT(std::strcmp(set.entries[i - 1].data(), set.entries[i].data()), 0) << k << " " << i;
        // Every stored entry is found again.
        for (const PatternEntry& e : set.entries) EXPECT_TRUE(PatternSetContains(set, e.data()));
    }
}

struct LookupRow {
    const char* name;
    int set;
    std::string text;
    bool found;
};

class PatternLookupTest : public ::testing::TestWithParam<LookupRow> {};

TEST_P(PatternLookupTest, AnswersByTheSortedEntries) {
    // Static, so one initialised object is shared by every row of the suite and Init runs once.
    static const std::unique_ptr<CAE_RedEyeRemoval> r = MakeInitialised(0);
    const LookupRow& row = GetParam();
    EXPECT_EQ(PatternSetContains(r->patternSets[row.set], row.text.c_str()), row.found);
}

// Rows cover an entry present in one set but not another, the last entry of a set, an empty
// string, a 34-character string, a prefix of a stored entry, a letter from outside the entries and
// an upper-case form.
INSTANTIATE_TEST_SUITE_P(
    Rows, PatternLookupTest,
    ::testing::Values(
        LookupRow{"ababInSet0", 0, "abab", true}, LookupRow{"ababInSet1", 1, "abab", true},
        LookupRow{"abNotInSet0", 0, "ab", false}, LookupRow{"abInSet1", 1, "ab", true},
        LookupRow{"lastOfSet0", 0, "cbabcbabcbc", true}, LookupRow{"turnInSet4", 4, "LLLLLLLLLLRR", true},
        LookupRow{"turnNotInSet9", 9, "LLLLLLLLLLRR", false},
        LookupRow{"allRightInSet9", 9, "RRRRRRRRRRRR", true}, LookupRow{"emptyString", 1, "", false},
        LookupRow{"longerThan33", 1, std::string(34, 'b'), false},
        LookupRow{"prefixOfEntry", 4, "LLLLLLLLLLR", false}, LookupRow{"foreignLetter", 1, "abd", false},
        LookupRow{"upperCaseProfile", 1, "AB", false}),
    [](const ::testing::TestParamInfo<LookupRow>& info) { return std::string(info.param.name); });

struct StrengthRow {
    const char* name;
    float strength;
    int32_t mode;
    float wantStrength;
    int32_t wantMode;
};

class RedEyeStrengthTest : public ::testing::TestWithParam<StrengthRow> {};

// Per the rows, SetStrength limits strength to 0..1. Mode 0 becomes 1, mode 5 becomes 2 and mode 2
// is kept.
TEST_P(RedEyeStrengthTest, LimitsStrengthAndMode) {
    CAE_RedEyeRemoval* r = new CAE_RedEyeRemoval();
    const StrengthRow& row = GetParam();
    r->SetStrength(row.strength, row.mode);
    EXPECT_EQ(r->strength, row.wantStrength);
    EXPECT_EQ(r->mode, row.wantMode);
    delete r;
}

INSTANTIATE_TEST_SUITE_P(Rows, RedEyeStrengthTest,
                         ::testing::Values(StrengthRow{"above", 1.7f, 0, 1.0f, 1},
                                           StrengthRow{"below", -0.5f, 5, 0.0f, 2},
                                           StrengthRow{"inside", 0.25f, 2, 0.25f, 2}),
                         [](const ::testing::TestParamInfo<StrengthRow>& info) {
                             return std::string(info.param.name);
                         });

// labTransform is a little-cms transform applied with cmsDoTransform from BGR bytes to 8-bit Lab.
// All three pixels are converted in one call.
TEST(RedEyeRemoval, LabTransformTakesBgrBytes) {
    auto r = MakeInitialised(1);
    ASSERT_NE(r->labTransform, nullptr);
    // White is L* 100 (byte 255), neutral a*, b* (byte 128); pure red (the
    // third byte) has a large positive a*, pure blue (the first) a negative b*.
    const uint8_t bgr[9] = {255, 255, 255, 0, 0, 255, 255, 0, 0};
    uint8_t lab[9] = {};
    cmsDoTransform(r->labTransform, bgr, lab, 3);
    // The tolerances allow for rounding inside the transform.
    EXPECT_NEAR(lab[0], 255, 2);
    EXPECT_NEAR(lab[1], 128, 3);
    EXPECT_NEAR(lab[2], 128, 3);
    // lab[4] is a* of the second pixel, whose only lit byte is red in BGR, and lab[8] is b* of the
    // third pixel, pure blue.
    EXPECT_GT(lab[4], 160);
    EXPECT_LT(lab[8], 100);
}

}  // namespace
