/*
 * Tests SelectRedEyesToCorrect on candidates built by Fixture. It covers automatic selection by
 * mode and strength, selection inside a user rectangle, a rectangle holding no candidate that
 * becomes a new record in correctionWork, and a click that picks the nearest candidate. Fixture
 * runs Init, sets the image size, then appends each centre with ++lastCandidate, so lastCandidate
 * ends as the last used index. In these tests correctionState 1 marks a chosen candidate and 0 an
 * unchosen one.
 */
#include "redeye/select_red_eyes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pipeline/engine_image.h"
#include "redeye/red_eye_region.h"
#include "redeye/red_eye_removal.h"

namespace {

// Candidates of box 9 x 9 (window half side 9) around the given centres on a
// 400 x 300 image, decisionScore 0.8 and decisionLimit 0.3.
struct Fixture {
    std::unique_ptr<CAE_RedEyeRemoval> rer = std::make_unique<CAE_RedEyeRemoval>();
    AE_Image image;
    Fixture(std::initializer_list<std::pair<int32_t, int32_t>> centres) {
        EXPECT_EQ(rer->Init(AV_BGR, AV_PixelInt), 0);
        rer->width = 400;
        rer->height = 300;
        image.width = 400;
        image.height = 300;
        rer->lastCandidate = -1;
        // The centres are given as (col, row).
        for (const auto& [col, row] : centres) {
            AE_RedEyeCandidate& c = rer->candidates[++rer->lastCandidate];
            c.centreCol = col;
            c.centreRow = row;
            c.minCol = col - 4, c.maxCol = col + 4, c.minRow = row - 4, c.maxRow = row + 4;
            c.boxWidth = c.boxHeight = 9;
            c.decisionScore = 0.8;
            c.decisionLimit = 0.3;
        }
    }
    int32_t State(int k) const { return rer->candidates[k].correctionState; }
};

struct AutoRow {
    const char* name;
    int32_t mode;
    float strength;
    bool selected;
};

class AutomaticSelection : public testing::TestWithParam<AutoRow> {};

// Mode 1 compares decisionScore 0.8 with 1 - strength. Strength 0.5 gives a threshold of 0.5 and a
// pick, while 0.1 gives 0.9 and no pick. Mode 2 compares decisionLimit 0.3 instead, so 0.5 gives
// 0.5 and no pick, and 0.8 gives 0.2 and a pick.
TEST_P(AutomaticSelection, ThresholdIsOneMinusStrength) {
    Fixture fx({{100, 100}});
    fx.rer->mode = GetParam().mode;
    fx.rer->strength = GetParam().strength;
    EXPECT_EQ(SelectRedEyesToCorrect(*fx.rer, fx.image, nullptr, 0), 0);
    EXPECT_EQ(fx.State(0), GetParam().selected ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, AutomaticSelection,
                         testing::Values(AutoRow{"ScoreOverThreshold", 1, 0.5f, true},
                                         AutoRow{"ScoreUnderThreshold", 1, 0.1f, false},
                                         AutoRow{"LimitUnderThreshold", 2, 0.5f, false},
                                         AutoRow{"LimitOverThreshold", 2, 0.8f, true}),
                         [](const testing::TestParamInfo<AutoRow>& info) {
                             return std::string(info.param.name);
                         });

// The 40 x 40 rectangle about (100, 100) holds the box 96..104 of the first candidate but not the
// candidate at column 200. region.selected reports that a candidate was taken.
TEST(SelectRedEyesToCorrect, RectangleTakesTheCandidatesStrictlyInside) {
    Fixture fx({{100, 100}, {200, 100}});
    AE_RedEyeRegion region;
    region.centreCol = 100, region.centreRow = 100, region.width = 40, region.height = 40;
    region.strength = 0.5f;
    EXPECT_EQ(SelectRedEyesToCorrect(*fx.rer, fx.image, &region, 0), 0);
    EXPECT_EQ(fx.State(0), 1);
    EXPECT_EQ(fx.State(1), 0);
    EXPECT_EQ(region.selected, 1);
}

// Worked numbers: centre 300 with width 20 gives columns 290..310, so boxWidth is 21. Centre 5
// with height 10 gives rows 0..10, and raising row 0 to 1 leaves 10 rows. The seed is the top-left
// corner, stored as a word and a bit. The return value is 1 and region.selected stays 0, since no
// existing candidate was chosen.
TEST(SelectRedEyesToCorrect, EmptyRectangleBecomesTheRecord) {
    Fixture fx({{100, 100}});
    AE_RedEyeRegion region;
    region.centreCol = 300, region.centreRow = 5, region.width = 20, region.height = 10;
    region.strength = 1.0f;
    EXPECT_EQ(SelectRedEyesToCorrect(*fx.rer, fx.image, &region, 0), 1);
    const AE_RedEyeCandidate& r = fx.rer->correctionWork;
    EXPECT_EQ(r.correctionState, 1);
    EXPECT_EQ(r.minCol, 290);
    EXPECT_EQ(r.maxCol, 310);
    EXPECT_EQ(r.minRow, 1);  // a first row of 0 becomes 1
    EXPECT_EQ(r.maxRow, 10);
    EXPECT_EQ(r.boxWidth, 21);
    EXPECT_EQ(r.boxHeight, 10);
    EXPECT_EQ(r.seedRow, 1);
    EXPECT_EQ(32 * r.seedWord + r.seedBit, 290);
    EXPECT_EQ(r.centreCol, 300);
    EXPECT_EQ(region.selected, 0);
}

// The click at column 128 is 2 from the candidate at 130 and 28 from the one at 100, so only the
// second is chosen.
TEST(SelectRedEyesToCorrect, ClickTakesTheNearestWithinFourHalfHeights) {
    Fixture fx({{100, 100}, {130, 100}});
    AE_RedEyeRegion region;
    region.strength = 0.5f;
    region.centreCol = 128, region.centreRow = 100;
    EXPECT_EQ(SelectRedEyesToCorrect(*fx.rer, fx.image, &region, 0), 0);
    EXPECT_EQ(fx.State(0), 0);
    EXPECT_EQ(fx.State(1), 1);

    // A fresh fixture is needed, because the first one's states were already set by the earlier
    // call.
    Fixture far({{100, 100}});
    region.centreCol = 100 + 37, region.centreRow = 100;  // 37 / 9 > 4 half heights
    EXPECT_EQ(SelectRedEyesToCorrect(*far.rer, far.image, &region, 0), 0);
    EXPECT_EQ(far.State(0), 0);
    EXPECT_EQ(region.selected, 0);
}

}  // namespace
