// Refinement of a bilinear enlargement: where the source has detail, each
// cell between four source pixels is redrawn from quadratic surfaces fitted
// around its corners, which keeps edges sharper than the bilinear blend.
#pragma once

#include <cstdint>

struct ImageView;

// `dst` holds the bilinear enlargement of `src`. Requires a larger width and
// height, equal colour order and interleave and a colour order other than
// AV_Gray; the first three channels are refined. 0 or -1.
int32_t RefineUpscaledImage(const ImageView& src, const ImageView& dst);
