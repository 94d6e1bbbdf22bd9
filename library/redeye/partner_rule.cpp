/*
 * Flags big candidates that have no partner: each alive candidate large enough against the image
 * is compared with the other alive candidates in index order. The first one that is close in size
 * and lies at a suitable distance, scaled by their mean size, counts as its partner.
 */
#include "redeye/partner_rule.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "redeye/red_eye_removal.h"

void ApplyPartnerRule(CAE_RedEyeRemoval& rer) {
    // lastCandidate is clamped so the loops stay inside the candidate array.
    const int32_t last = std::min(rer.lastCandidate, kMaxRedEyeCandidates - 1);
    for (int32_t i = 0; i <= last; ++i) {
        AE_RedEyeCandidate& a = rer.candidates[i];
        if (a.flags != 0) continue;
        // Small candidates are skipped and stay alive: with pairMinRelSize 0.05 and a 400 x 600
        // image the bar is 20, so size 15 passes untouched.
        if (rer.pairMinRelSize * float(std::min(a.imageWidth, a.imageHeight)) > float(a.size)) continue;
        bool partnered = false;
        for (int32_t j = 0; j <= last && !partnered; ++j) {
            const AE_RedEyeCandidate& b = rer.candidates[j];
            if (j == i || b.flags != 0) continue;
            const float sizeSum = float(a.size) + float(b.size);
            if (sizeSum <= 0.0f) continue;
            // Size difference over mean size: sizes 10 and 14 give 2 x 4 / 24 = 0.33.
            const float d = 2.0f * float(std::abs(a.size - b.size)) / sizeSum;
            if (d > rer.pairMaxSizeDiff) continue;
            const float dx = float(a.centreCol - b.centreCol), dy = float(a.centreRow - b.centreRow);
            // Centre distance over mean size: centres 12 apart with sizes 10 and 14 give 24 / 24 =
            // 1.0.
            const float r = 2.0f * std::sqrt(dx * dx + dy * dy) / sizeSum;
            if (r < rer.pairMinDist || r > rer.pairMaxDist) continue;
            a.pairSizeDiff = d;
            a.pairDistance = r;
            partnered = true;
        }
        if (!partnered) a.flags = kCandidateWithoutPartner;
    }
}
