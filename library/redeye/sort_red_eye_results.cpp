/*
 * Builds the image's result table from the candidates: one entry each, ordered by prior score. The
 * entries are then grouped so that overlapping detections share the leader with the highest score.
 * Each leader holds its group's member count, its number of corrected members and a score-weighted
 * centre of the members in the leader's state.
 */
#include "redeye/sort_red_eye_results.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pipeline/engine_image.h"
#include "redeye/red_eye_removal.h"

namespace {

constexpr int32_t kStateCorrected = 2;

}  // namespace

void SortRedEyeResults(const CAE_RedEyeRemoval& rer, AE_Image& image) {
    // Clamped so that a lastCandidate of -1 gives an empty table.
    const int32_t count = std::clamp(rer.lastCandidate + 1, 0, kMaxRedEyeCandidates);
    std::vector<AE_RedEyeResult> work(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        const AE_RedEyeCandidate& c = rer.candidates[k];
        AE_RedEyeResult& e = work[static_cast<size_t>(k)];
        e.index = k;
        e.score = c.priorScore;
        e.row = static_cast<uint32_t>(c.centreRow);
        e.col = static_cast<uint32_t>(c.centreCol);
        e.size = static_cast<uint32_t>(c.size);
        e.state = c.correctionState;
        // group holds the leader's candidate index, not a position in the sorted order; each entry
        // starts out leading itself.
        e.group = k;
        e.members = 1;
        e.groupRow = e.row;
        e.groupCol = e.col;
        e.groupSize = e.size;
        e.groupScore = e.score;
        e.corrected = e.state == kStateCorrected ? 1 : 0;
    }
    // The sort is stable, so equal scores keep candidate order.
    std::stable_sort(work.begin(), work.end(),
                     [](const AE_RedEyeResult& a, const AE_RedEyeResult& b) { return a.score > b.score; });

    for (size_t i = 0; i < work.size(); ++i) {
        AE_RedEyeResult& lead = work[i];
        if (lead.group != lead.index) continue;
        double rowSum = double(lead.row) * lead.score, colSum = double(lead.col) * lead.score;
        double scoreSum = lead.score;
        uint32_t joined = 0;
        for (size_t j = i + 1; j < work.size(); ++j) {
            AE_RedEyeResult& other = work[j];
            if (other.group != other.index) continue;
            const double dr = double(lead.row) - double(other.row);
            const double dc = double(lead.col) - double(other.col);
            // Sizes act as diameters: sizes 10 and 6 join at distance 7 (16 > 14) but not at
            // distance 8 (16 <= 16).
            if (double(lead.size) + double(other.size) <= 2.0 * std::sqrt(dr * dr + dc * dc)) continue;
            // A joined entry no longer leads, so it is skipped both as a later leader and as a
            // later member.
            other.group = lead.index;
            ++joined;
            // Only members in the leader's state move the centre, but all of them count as
            // members.
            if (other.state == lead.state) {
                rowSum += double(other.row) * other.score;
                colSum += double(other.col) * other.score;
                scoreSum += other.score;
            }
            if (other.state == kStateCorrected) ++lead.corrected;
        }
        if (joined == 0) continue;
        lead.members = 1 + joined;
        // With a zero score sum the leader keeps its own position.
        if (scoreSum != 0.0) {
            lead.groupRow = static_cast<uint32_t>(rowSum / scoreSum + 0.5);
            lead.groupCol = static_cast<uint32_t>(colSum / scoreSum + 0.5);
        }
    }

    AE_RedEyeResultTable& table = image.redEyeResults;
    table.Clear();
    // Only the highest-scoring entries, up to the table size, are stored and counted.
    const size_t stored = std::min<size_t>(work.size(), kRedEyeResultEntries);
    for (size_t k = 0; k < stored; ++k) {
        const AE_RedEyeResult& e = work[k];
        table.entries[k] = e;
        const bool leader = e.group == e.index;
        if (e.state == kStateCorrected) ++table.correctedEntries;
        if (leader) ++table.leaders;
        if (leader && e.corrected > 0) ++table.correctedLeaders;
    }
    table.usedEntries = static_cast<uint32_t>(stored);
}
