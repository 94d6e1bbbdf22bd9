/*
 * Scores live and soft-rejected candidates by pupil, iris, surround and glint features, and
 * reshapes their weights. Every candidate over size 50 first has its weight scaled by ring and
 * profile measures. Those that Measured accepts get an eye window and a score summed from the
 * measure functions, which loses a point for each failed rule. The final score can revive a
 * soft-rejected candidate (score 0) or soft-reject a live one (below -4). winColour is released
 * before each window and at the end.
 */
#include "redeye/candidate_features.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pipeline/engine_image.h"
#include "redeye/prepare_eye_window.h"
#include "redeye/red_eye_removal.h"

namespace {

constexpr uint32_t kSoftRejection = kCandidateOverturnable;

// Weight shaping of big candidates by their ring and profile measures.
void ShapeWeight(AE_RedEyeCandidate& c) {
    if (c.size <= 50) return;
    // e ramps 0.008 per step from 0 at size 50 to 0.4 at size 100, and each penalty a below is
    // blended as a e + (1 - e). Size 75 gives e = 0.2, so a ring fraction of 0.25 multiplies the
    // weight by 0.1 + 0.8 = 0.9.
    const double e = c.size < 100 ? 0.4 * 0.02 * (c.size - 50) : 0.4;
    if (c.ringClass0Fraction < 0.5f) c.weight *= 2.0 * c.ringClass0Fraction * e + (1.0 - e);
    if (c.profileAsymmetry > 2.4f) {
        // An asymmetry of 2.9 or more gives a = 0, and between 2.4 and 2.9 a falls from 1 to 0.
        const double a = std::max(0.0, 2.0 * (2.9 - c.profileAsymmetry));
        c.weight *= a * e + (1.0 - e);
    }
    if (c.profileMeanA < 0.75f * c.profileMeanB) {
        // A ratio A/B of 0.5 or less gives a = 0 and halves the weight; at 0.75 a = 1 and the
        // weight stays the same.
        const double a = std::max(0.0, 4.0 * (double(c.profileMeanA) / c.profileMeanB - 0.5));
        c.weight *= (1.0 + a) / 2.0;
    }
}

bool Measured(const CAE_RedEyeRemoval& rer, const AE_RedEyeCandidate& c) {
    // Candidates below size 250 are measured when they are live and at least minCandidateSize, or
    // when they carry the soft bit.
    if (c.size >= 250) return false;
    return (c.flags == 0 && c.size >= rer.minCandidateSize) || (c.flags & kSoftRejection) != 0;
}

}  // namespace

void EvaluateCandidateFeatures(CAE_RedEyeRemoval& rer, const AE_Image& image) {
    const int32_t last = std::min(rer.lastCandidate, kMaxRedEyeCandidates - 1);
    for (int32_t i = 0; i <= last; ++i) {
        AE_RedEyeCandidate& c = rer.candidates[i];
        // 2 stays for a candidate that is not measured or whose window fails.
        c.featureScore = 2;
        ShapeWeight(c);
        if (!Measured(rer, c)) continue;

        rer.work = c;
        rer.winColour.Release();
        int32_t row0 = 0, col0 = 0;
        // A window that leaves the image cannot be measured: the candidate
        // keeps what the weight shaping gave it.
        if (PrepareEyeWindow(rer, image, row0, col0, 0) < 0) continue;

        AE_FeatureMeasures m;
        int score = MeasurePupil(rer, c, m) + MeasureIris(rer, c, m);
        if (m.relGradStrIris * m.relGradStrPup < 0.25) --score;
        if (m.countStrongGrads > 250) --score;
        score += MeasureSurround(rer, c, m);
        if (m.sclRatio > 0.05) --score;
        if (m.skinCornerRatio + m.gradStrPup / 20.0 < 1.5) --score;
        const double huePupil = ColourToHue(c.pupilR, c.pupilG, c.pupilB).hue;
        const double hueSkin = ColourToHue(c.surroundR, c.surroundG, c.surroundB).hue;
        if (hueSkin + 0.5 * huePupil > 345.0) --score;
        const double G = MeasureGlint(rer, rer.winColour, c);
        if (G < 0.75 + 0.2 * (1.0 - m.skinCornerRatio)) --score;
        if (c.size > 65) {
            // 0.04 per size step for soft-rejected candidates too: a steeper
            // ramp would make the factor zero or negative.
            const double e = c.size < 85 ? 0.04 * (c.size - 65) : 0.8;
            c.weight *= e * G + (1.0 - e);
            --score;
        }
        // The pair check runs only while the weight is at least 0.9. Sizes 60 and 90 count as
        // similar, since 2 * 30 / 150 = 0.4 <= 0.5. A close, similar, both-large neighbour scales
        // a flagged candidate's weight by 0.6, and a flagged partner's as well; a live candidate
        // instead loses a point for each such neighbour.
        for (int32_t j = 0; j <= last && c.weight >= 0.9; ++j) {
            if (j == i) continue;
            AE_RedEyeCandidate& o = rer.candidates[j];
            const float sum = float(c.size + o.size);
            if (sum <= 0.0f || 2.0f * float(std::abs(c.size - o.size)) / sum > 0.5f) continue;
            const double dx = c.centreCol - o.centreCol, dy = c.centreRow - o.centreRow;
            const double dist = std::sqrt(dx * dx + dy * dy);
            if (dist > 1.25 * c.size && dist > 1.25 * o.size) continue;
            if (c.isLarge == 0 || o.isLarge == 0) continue;
            if (c.flags != 0) {
                c.weight *= 0.6;
                if (o.flags != 0) o.weight *= 0.6;
            } else {
                --score;
            }
        }
        const int32_t imageWidth = rer.width > 0 ? rer.width : static_cast<int32_t>(image.width);
        // A box wider than 3% of the image width scales the weight by 0.55 and costs a point.
        if (imageWidth > 0 && double(c.boxWidth) / imageWidth > 0.03) {
            c.weight *= 0.55;
            --score;
        }
        // Revival needs the soft bit alone and a score of exactly 0. Soft rejection stores the
        // score offset by -100.
        if (c.flags == kSoftRejection && score == 0) {
            c.flags = 0;
            c.featureScore = 1;
        } else if (c.flags == 0 && score < -4) {
            c.flags = kSoftRejection;
            c.featureScore = score - 100;
        } else {
            c.featureScore = score;
        }
    }
    rer.winColour.Release();
}
