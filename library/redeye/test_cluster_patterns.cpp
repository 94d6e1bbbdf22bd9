/*
 * Applies the last reject rules to rer.work once BuildWindowProfiles has refreshed its codes and
 * profile measures. The dictionary rules look the record's profile codes and turn code up in the
 * five pattern sets of its pass. Each dictionary rule runs only when its testEnable switch is set.
 * Fixed-threshold rules then combine profile, sector, border, ring and band measures, including
 * those TestClusterColours stores. Bits gather in a local word and are or-ed into w.flags at the
 * end, so flags set earlier remain.
 */
#include "redeye/test_cluster_patterns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "redeye/build_window_profiles.h"
#include "redeye/red_eye_removal.h"

namespace {

// Counts how many of the kProfileCount codes the set holds, from 0 to kProfileCount.
int32_t CountKnown(const AE_PatternSet& set, const char (*codes)[kProfileCodeBytes]) {
    int32_t n = 0;
    for (int32_t p = 0; p < kProfileCount; ++p) n += PatternSetContains(set, codes[p]) ? 1 : 0;
    return n;
}

// Roles of the five dictionaries of one pass.
enum PatternRole { kAllKnownA = 0, kAllKnownB, kSomeKnownA, kSomeKnownB, kTurnCodes };

}  // namespace

void TestClusterPatterns(CAE_RedEyeRemoval& rer) {
    BuildWindowProfiles(rer);
    AE_RedEyeCandidate& w = rer.work;
    // Records of pass 0 use sets 0 to 4; any other pass uses sets 5 to 9.
    const AE_PatternSet* sets = rer.patternSets + (w.pass == 0 ? 0 : 5);
    const uint8_t* on = rer.testEnable;
    uint32_t bits = 0;

    // The all-known rules reject when even one of the profile codes is missing from the
    // dictionary.
    if (on[kAllKnownA] && CountKnown(sets[kAllKnownA], w.codesA) != kProfileCount)
        bits |= kPatternUnknownCodeA;
    if (on[kAllKnownB] && CountKnown(sets[kAllKnownB], w.codesB) != kProfileCount)
        bits |= kPatternUnknownCodeB;
    if (on[kSomeKnownA]) {
        // codesFoundA and codesFoundB are written only when their switch is on. Otherwise the
        // few-known-codes rule below reads whatever value the record already holds.
        w.codesFoundA = CountKnown(sets[kSomeKnownA], w.codesA);
        if (w.codesFoundA == 0) bits |= kPatternNoKnownCodeA;
    }
    if (on[kSomeKnownB]) {
        w.codesFoundB = CountKnown(sets[kSomeKnownB], w.codesB);
        if (w.codesFoundB == 0) bits |= kPatternNoKnownCodeB;
    }

    if (w.foldedMinPosA < rer.profileMinIndexLimit) bits |= kPatternSectorColour;
    // The two sector rules share one bit, with limits that differ slightly between pass 0 and pass
    // 1.
    if (w.pass == 0 ? (w.sectorMaxE > 79 || w.sectorMaxB > 39) : (w.sectorMaxE > 78 || w.sectorMaxB > 41))
        bits |= kPatternSectorColour;

    // These centre-bump rules apply only when the folded A profile peaks at sample 16, the middle
    // of its 33 samples.
    if (w.foldedMaxPosA == 16) {
        if (w.profileMaxB < 180 && w.pointAsymmetry > 0.9 && w.insideChroma * w.foldedMaxA < 9720 &&
            (w.boxWidth > 11 || w.boxHeight > 11))
            bits |= kPatternCentreBump;
        if (w.profileMaxB < 178 && w.sectorMaxA > 70 && w.sectorMaxA / w.foldedMaxA > 0.626 &&
            w.pointAsymmetry > 0.5 && (w.boxWidth > 6 || w.boxHeight > 6))
            bits |= kPatternCentreBump;
    }
    if (w.foldedMinPosA < w.foldedMaxPosA && w.profileMeanB > 124 && w.insideChroma < 118 &&
        w.insideBrightness > 133 && w.insideChroma * w.foldedMaxA < 20700)
        bits |= kPatternCentreBump;

    // Small candidates, below minCandidateSize, skip the turn-code lookup.
    if (on[kTurnCodes] && w.size >= rer.minCandidateSize && !PatternSetContains(sets[kTurnCodes], w.turnCode))
        bits |= kPatternUnknownTurn;

    if (std::max(w.borderDarkFraction, w.ringDarkFraction) > 0.73 ||
        std::max(w.borderGreenFraction, w.ringGreenFraction) > 0.09)
        bits |= kPatternDarkOrGreenEdge;

    const float d = w.profileMaxB - w.profileMeanB;
    if (0.2 * w.outsideX < w.outsideY && d < 63 && w.profileDevA < 19 && w.insideChroma < 105)
        bits |= kPatternFlatColour;
    if ((d < 39 && w.profileMaxA - w.profileMeanA < 34) ||
        (w.profileMaxB < 115 && 0.85 * w.insideChroma < w.sectorMaxA))
        bits |= kPatternFlatProfiles;
    if (w.profileMaxB < 185 && w.profileMeanB > 124 && w.borderClass0Fraction < 1.0 &&
        w.ringClass0Fraction < 1.0 && d < 44 && w.size < 75)
        bits |= kPatternPaleCentre;

    if (w.borderGreenFraction > 0.051 ||
        (w.borderGreenFraction > 0.03 && w.profileMaxB < 189 && w.sectorMaxB > 35))
        bits |= kPatternGreenBorder;
    if ((w.peaksA > 7 || w.peaksB > 8) && w.profileMaxB < 178.5 && w.insideChroma < 155)
        bits |= kPatternManyPeaks;
    if (w.codesFoundA + w.codesFoundB < 9 && w.insideChroma < 1.4 * w.insideBrightness &&
        w.borderClass0Fraction < 0.9 && w.ringClass0Fraction < 0.74)
        bits |= kPatternFewKnownCodes;

    // bandChroma is the length of the band's (x, y) colour, and bandInside is its distance from
    // the inside mean colour. The brightness gap is truncated toward zero before the 53 limit is
    // applied.
    const float bandChroma = std::sqrt(w.bandX * w.bandX + w.bandY * w.bandY);
    const float bandInside = std::hypot(w.bandX - w.insideX, w.bandY - w.insideY);
    const float brightnessGap = std::trunc(w.bandBrightness - w.insideBrightness);
    // Every clause must hold. insideClass4Fraction > 0 is false when the colour test left it NaN,
    // because it found no red inside pixel.
    if (bandInside < 20 && w.bandX < -26 && w.bandY < -11 && w.insideChroma < 140 &&
        w.insideChroma - w.outsideChroma < 60 && w.bandClass4Fraction >= 0.04 && w.insideClass4Fraction > 0 &&
        w.profileMeanB > 39 && std::fabs(brightnessGap) < 53 && w.insideBrightFraction < 0.03 &&
        w.insideSaturatedFraction == 0 && w.size > 20 && w.insideChroma < 2.22 * bandChroma &&
        w.insideChroma - bandChroma < 49.5 && w.elongation > 1.287)
        bits |= kPatternBandLikeInside;

    // Large and small candidates are held to separate circularity limits from the object.
    if (w.circularity > (w.isLarge ? rer.maxCircularityLarge : rer.maxCircularitySmall))
        bits |= kPatternIrregularOutline;
    w.flags |= bits;
}
