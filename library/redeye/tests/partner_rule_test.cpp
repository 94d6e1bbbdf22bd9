/*
 * Tests ApplyPartnerRule, which marks big candidates that have no suitable partner with
 * kCandidateWithoutPartner and stores pair measures on candidates that have one. Candidates are
 * written straight into the candidates array of an initialised CAE_RedEyeRemoval, on a 400 x 300
 * image.
 */
#include "redeye/partner_rule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "redeye/red_eye_removal.h"

namespace {

struct PartnerRow {
    const char* name;
    int32_t distance;  // between the centres of sizes 20 and 30
    bool partners;
};

class PartnerRule : public testing::TestWithParam<PartnerRow> {};

// A 400 x 300 image: big candidates (at least 15) need a partner at 2 to 7
// times their mean half size.
TEST_P(PartnerRule, SizesTwentyAndThirtyOn400x300) {
    auto rer = std::make_unique<CAE_RedEyeRemoval>();
    ASSERT_EQ(rer->Init(AV_BGR, AV_PixelInt), 0);
    // lastCandidate is the last index in use, so 2 means three candidates.
    rer->lastCandidate = 2;
    const int32_t sizes[3] = {20, 30, 14};
    const int32_t cols[3] = {100, 100 + GetParam().distance, 300};
    for (int32_t k = 0; k < 3; ++k) {
        AE_RedEyeCandidate& c = rer->candidates[k];
        c.imageWidth = 400;
        c.imageHeight = 300;
        c.size = sizes[k];
        c.centreCol = cols[k];
        c.centreRow = 150;
    }
    ApplyPartnerRule(*rer);
    const uint32_t expected = GetParam().partners ? 0u : kCandidateWithoutPartner;
    EXPECT_EQ(rer->candidates[0].flags, expected);
    EXPECT_EQ(rer->candidates[1].flags, expected);
    EXPECT_EQ(rer->candidates[2].flags, 0u);  // small: left alone
    if (GetParam().partners) {
        // Both figures match the mean size 25 of 20 and 30: (30 - 20) / 25 = 0.4, and 60 / 25 =
        // 2.4.
        EXPECT_FLOAT_EQ(rer->candidates[0].pairSizeDiff, 0.4f);
        EXPECT_FLOAT_EQ(rer->candidates[0].pairDistance, 2.4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Distances, PartnerRule,
                         testing::Values(PartnerRow{"Sixty", 60, true}, PartnerRow{"Thirty", 30, false},
                                         PartnerRow{"OneEighty", 180, false}),
                         [](const testing::TestParamInfo<PartnerRow>& info) {
                             return std::string(info.param.name);
                         });

// A candidate that already has flags set, here 0x4, is no partner for the other candidate. Its own
// flags stay 0x4, without kCandidateWithoutPartner added.
TEST(PartnerRuleFlags, RejectedCandidatesAreNoPartners) {
    auto rer = std::make_unique<CAE_RedEyeRemoval>();
    ASSERT_EQ(rer->Init(AV_BGR, AV_PixelInt), 0);
    rer->lastCandidate = 1;
    for (int32_t k = 0; k < 2; ++k) {
        AE_RedEyeCandidate& c = rer->candidates[k];
        c.imageWidth = 400;
        c.imageHeight = 300;
        c.size = 20;
        c.centreCol = 100 + 50 * k;
        c.centreRow = 100;
    }
    rer->candidates[1].flags = 0x4;
    ApplyPartnerRule(*rer);
    EXPECT_EQ(rer->candidates[0].flags, kCandidateWithoutPartner);
    EXPECT_EQ(rer->candidates[1].flags, 0x4u);
}

}  // namespace
