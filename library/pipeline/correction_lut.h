// The colour lookup step: applies the core's second table (the manual
// corrections) to an image, after temporarily rebuilding that table for
// monochrome output or extreme manual settings and bending it with the
// image's shadow lift. The core's second table is the same afterwards.
#pragma once

#include <cstdint>

class AE_Image;
class CAE_EnhanceCore;

// Shadow-lift gain over the brightest channel value v = 0..255 for a lift
// strength s (limited to 1): up to about 1 + 0.99 s in the deep shadows,
// back to 1 from 130 + 30 min(2s, 1) on.
void ShadowLiftGains(double strength, double gains[256]);

// Applies the second table to `dst` from `src` (they may be one image).
// With `fromAnalysis` the table is rebuilt from the identity for the
// analysis: grey and toned for a monochrome image, or flattened where the
// last-seen manual saturation or contrast lies below -0.9; the image's
// masks are left alone. Without it, a monochrome mode of 1 or more rebuilds
// the table as a toned grey with the manual brightness and contrast, a
// shadow lift above 0.001 bends it, and on success done bit 0x4000 is set
// and pending bit 6 (the colour lookup step) cleared in `dst`.
// Returns 0, or -1 when the table's save copy cannot be allocated (the image
// is untouched) or ApplyLutToImage refuses the images.
int32_t BuildCorrectionLut(CAE_EnhanceCore& core, const AE_Image& src, AE_Image& dst, int32_t fromAnalysis);
