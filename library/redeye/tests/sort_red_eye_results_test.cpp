/*
 * Tests SortRedEyeResults, which rebuilds the image's redEyeResults table from the remover's
 * candidates. Entries are ordered by descending priorScore, candidates whose circles overlap are
 * grouped under the best of them, and the table counts used entries, leaders and corrected ones.
 * WithCandidates appends candidates with priorScore, centre, size and correctionState, and each
 * test then reads the table.
 */
#include "redeye/sort_red_eye_results.h"

#include <gtest/gtest.h>

#include <memory>

#include "pipeline/engine_image.h"
#include "redeye/red_eye_removal.h"

namespace {

struct Cand {
    double score;
    int32_t row, col, size, state;
};

std::unique_ptr<CAE_RedEyeRemoval> WithCandidates(std::initializer_list<Cand> list) {
    auto rer = std::make_unique<CAE_RedEyeRemoval>();
    rer->lastCandidate = -1;
    for (const Cand& c : list) {
        AE_RedEyeCandidate& r = rer->candidates[++rer->lastCandidate];
        r.priorScore = c.score;
        r.centreRow = c.row;
        r.centreCol = c.col;
        r.size = c.size;
        r.correctionState = c.state;
    }
    return rer;
}

// Stale values are planted first to show that the whole table is reset, not just written where
// entries exist.
TEST(SortRedEyeResults, NoCandidateGivesAnEmptyTable) {
    auto rer = WithCandidates({});
    AE_Image image;
    image.redEyeResults.entries[3].index = 7;
    image.redEyeResults.leaders = 9;
    SortRedEyeResults(*rer, image);
    const AE_RedEyeResultTable& t = image.redEyeResults;
    for (const AE_RedEyeResult& e : t.entries) {
        EXPECT_EQ(e.index, -1);
        EXPECT_EQ(e.group, -1);
        EXPECT_EQ(e.members, 0u);
        EXPECT_EQ(e.score, 0.0);
    }
    EXPECT_EQ(t.correctedEntries + t.usedEntries + t.correctedLeaders + t.leaders, 0u);
}

TEST(SortRedEyeResults, OverlappingCandidatesGroupUnderTheHigherScore) {
    // Sizes 10 + 10 > 2 x distance 6: one group; the weighted centre lies
    // nearer the better candidate.
    auto rer = WithCandidates({{0.25, 100, 100, 10, 0}, {0.75, 100, 106, 10, 0}, {0.4, 300, 300, 10, 0}});
    AE_Image image;
    SortRedEyeResults(*rer, image);
    const AE_RedEyeResultTable& t = image.redEyeResults;
    // The scores 0.75, 0.4 and 0.25 put candidate indices 1, 2 and 0 in that order.
    EXPECT_EQ(t.entries[0].index, 1);
    EXPECT_EQ(t.entries[1].index, 2);
    EXPECT_EQ(t.entries[2].index, 0);
    EXPECT_EQ(t.entries[0].group, 1);
    EXPECT_EQ(t.entries[0].members, 2u);
    EXPECT_EQ(t.entries[0].groupRow, 100u);
    EXPECT_EQ(t.entries[0].groupCol, 105u);  // 106 x 0.75 + 100 x 0.25 = 104.5
    EXPECT_EQ(t.entries[0].groupSize, 10u);
    EXPECT_DOUBLE_EQ(t.entries[0].groupScore, 0.75);
    EXPECT_EQ(t.entries[2].group, 1);
    EXPECT_EQ(t.entries[2].members, 1u);  // a member describes itself alone
    EXPECT_EQ(t.entries[1].group, 2);
    EXPECT_EQ(t.usedEntries, 3u);
    EXPECT_EQ(t.leaders, 2u);
    // Table slots beyond the used entries keep index -1.
    EXPECT_EQ(t.entries[3].index, -1);
}

TEST(SortRedEyeResults, SizesOfExactlyTwiceTheDistanceDoNotGroup) {
    // Sizes 6 + 6 equal 2 x distance 6, and the overlap test is strict, so the pair stays as two
    // leaders.
    auto rer = WithCandidates({{0.5, 10, 10, 6, 0}, {0.4, 10, 16, 6, 0}});
    AE_Image image;
    SortRedEyeResults(*rer, image);
    EXPECT_EQ(image.redEyeResults.leaders, 2u);
    EXPECT_EQ(image.redEyeResults.entries[1].group, 1);
}

// The corrected candidate, state 2, sets the leader's corrected flag and the corrected counts. Its
// centre at column 60 does not pull the group centre away from 50.
TEST(SortRedEyeResults, CorrectedMemberCountsButStaysOutOfTheCentre) {
    auto rer = WithCandidates({{0.9, 50, 50, 20, 0}, {0.5, 50, 60, 20, 2}});
    AE_Image image;
    SortRedEyeResults(*rer, image);
    const AE_RedEyeResultTable& t = image.redEyeResults;
    EXPECT_EQ(t.entries[0].corrected, 1);
    EXPECT_EQ(t.entries[0].groupCol, 50u);
    EXPECT_EQ(t.correctedEntries, 1u);
    EXPECT_EQ(t.correctedLeaders, 1u);
    EXPECT_EQ(t.leaders, 1u);
}

// 150 candidates sit 20 apart with size 4, so none of them overlap except candidate 0, which is
// moved onto candidate 149.
TEST(SortRedEyeResults, MoreThanAHundredKeepTheBestAndGroupBeyondThem) {
    auto rer = std::make_unique<CAE_RedEyeRemoval>();
    rer->lastCandidate = 149;
    for (int32_t k = 0; k < 150; ++k) {
        AE_RedEyeCandidate& c = rer->candidates[k];
        c.priorScore = 1.0 + k;  // slot 149 best
        c.centreRow = 20 * k;
        c.centreCol = 20 * k;
        c.size = 4;
    }
    // The worst candidate sits on the best one.
    rer->candidates[0].centreRow = rer->candidates[0].centreCol = 20 * 149;
    AE_Image image;
    SortRedEyeResults(*rer, image);
    const AE_RedEyeResultTable& t = image.redEyeResults;
    // Only the best 100 are listed, indices 149 down to 50. Candidate 0 is left out of the table
    // yet still joins the leader's group, giving 2 members.
    EXPECT_EQ(t.usedEntries, 100u);
    EXPECT_EQ(t.entries[0].index, 149);
    EXPECT_EQ(t.entries[99].index, 50);
    EXPECT_EQ(t.entries[0].members, 2u);
}

}  // namespace
