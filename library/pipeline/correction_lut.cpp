/*
 * Applies the core's second lookup table to an image for the colour lookup step.
 * BuildCorrectionLut saves the table, rebuilds it from the identity when needed, bends it with the
 * shadow lift, applies it, and then copies the saved table back. The core's table is therefore
 * unchanged between calls. ShadowLiftGains gives the gain for each brightness that LiftShadows
 * multiplies in.
 */
#include "correction_lut.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "engine_image.h"
#include "enhance_core.h"
#include "lut_apply.h"
#include "lut_table_operations.h"
#include "manual_corrections.h"

namespace {

constexpr uint32_t kDoneColorLut = 0x4000;
constexpr uint16_t kPendingColorLut = 1u << 6;

// Rebuilds the second table from the identity for monochrome output or for
// the analysis (see BuildCorrectionLut).
void RebuildSecondTable(CAE_EnhanceCore& core, const AE_Image& src, bool fromAnalysis) {
    const AE_ManualFactors& seen = core.previousManual;
    double brightness, contrast, saturation;
    double offsets[3];  // blue, green, red
    const bool monochrome = src.monochromeMode >= 1;
    if (fromAnalysis) {
        brightness = 0.0;
        // Extreme settings (below -0.9) are carried over, rescaled to 0..-1.
        contrast = seen.contrastUpper < -0.9f ? 10.0 * seen.contrastUpper + 9.0 : 0.0;
        saturation = seen.saturation < -0.9f ? 10.0 * seen.saturation + 9.0 : 0.0;
    } else {
        brightness = seen.brightness;
        contrast = seen.contrastUpper;
        saturation = -1.0;
    }
    if (monochrome) {
        offsets[0] = src.monochromeToneB;
        offsets[1] = src.monochromeToneG;
        offsets[2] = src.monochromeToneR;
        saturation = -1.0;
    } else {
        offsets[0] = seen.b;
        offsets[1] = seen.g;
        offsets[2] = seen.r;
    }
    // The identity is the same in both orientations; only the offsets follow
    // the instance's channel order.
    if (core.convertedToRgb == 1) std::swap(offsets[0], offsets[2]);
    std::memcpy(core.secondLut, core.identityLut, kLutBytes);
    // A saturation of -1 gives the factor 0 (grey output), and 0 gives 1 (unchanged).
    ApplyToneAndBalance(core.secondLut, brightness, offsets[0], offsets[1], offsets[2], contrast, contrast,
                        saturation + 1.0);
}

// Multiplies every point of the table by the gain of its brightest channel.
void LiftShadows(uint8_t* table, double strength) {
    double gains[256];
    ShadowLiftGains(strength, gains);
    for (int n = 0; n < kLutPoints; ++n) {
        uint8_t* p = table + static_cast<size_t>(n) * 4;
        // Each point takes 4 bytes, and only the first three are scaled. Indexing by the brightest
        // channel and scaling all three channels by the same gain keeps their ratios.
        const double g = gains[std::max({p[0], p[1], p[2]})];
        for (int c = 0; c < 3; ++c) p[c] = TruncToLutByte(p[c] * g);
    }
}

}  // namespace

void ShadowLiftGains(double strength, double gains[256]) {
    const double e = std::min(strength, 1.0);
    const double q = std::min(2.0 * e, 1.0);
    const double xs[8] = {0, 15, 20, 30 + 5 * q, 60 + 10 * q, 80 + 15 * q, 100 + 20 * q, 130 + 30 * q};
    static const double ys[8] = {1.0, 1.903, 1.99, 1.963, 1.529, 1.309, 1.155, 1.0};
    std::fill(gains, gains + 256, 1.0);
    int k = 0;
    // Stopping below xs[7] keeps k at 6 or less, so xs[k + 1] stays inside the table. Gains from
    // xs[7] up stay 1.
    for (int v = 0; v < 256 && v < xs[7]; ++v) {
        while (v >= xs[k + 1]) ++k;
        // Interpolates linearly between knots, pulled toward 1 by e. For s = 0.5 (e 0.5, q 1) the
        // knots sit at 0, 15, 20, 35, 70, 95, 120 and 160. v = 0 gets 1, v = 15 gets 1.4515, and v
        // >= 160 gets 1.
        gains[v] = 1.0 + (ys[k] - 1.0) * e + (v - xs[k]) * e * (ys[k + 1] - ys[k]) / (xs[k + 1] - xs[k]);
    }
}

int32_t BuildCorrectionLut(CAE_EnhanceCore& core, const AE_Image& src, AE_Image& dst, int32_t fromAnalysis) {
    const bool analysis = fromAnalysis != 0;
    const bool monochrome = src.monochromeMode >= 1;
    const double shadow = src.shadowCorrection;
    const bool lift = !analysis && shadow > 0.001;

    std::unique_ptr<uint8_t[]> saved;
    // A copy is taken only when the table is changed. The lift runs after the rebuild so the
    // rebuild cannot discard it, and it never runs for the analysis.
    if (lift || monochrome || analysis) {
        saved.reset(new (std::nothrow) uint8_t[kLutBytes]);
        if (!saved) return -1;
        std::memcpy(saved.get(), core.secondLut, kLutBytes);
        if (analysis || monochrome) RebuildSecondTable(core, src, analysis);
        if (lift) LiftShadows(core.secondLut, shadow);
    }

    const int32_t result = ApplyLutToImage(core, src, dst, core.secondLut);
    // The masks change only on success and never for the analysis.
    if (result == 0 && !analysis) {
        dst.doneMask |= kDoneColorLut;
        dst.pendingSteps = static_cast<uint16_t>(dst.pendingSteps & ~kPendingColorLut);
    }
    // The table is restored whatever ApplyLutToImage returned.
    if (saved) std::memcpy(core.secondLut, saved.get(), kLutBytes);
    return result;
}
