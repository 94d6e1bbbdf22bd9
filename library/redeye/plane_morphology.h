// 3 x 3 morphology of red-eye bit planes, word-wise: every pixel becomes the
// OR (dilation) or AND (erosion) of the 3 x 3 block around it in the plane as
// it stood before the step. A neighbour beyond the first or last row or
// column counts as the pixel itself. Words after the one holding the last
// column are untouched; the padding bits of that word are not meaningful.
#pragma once

#include "redeye/bit_plane.h"
#include "redeye/region_labeling.h"

// Both throw CAE_RERMemoryException "out of memory allocating unsigned int
// buffer of dimension N" (N = words per line) when the row buffers cannot be
// had. The labelling context is the caller's; the steps keep no state in it.
void DilatePlane(AE_RegionLabeling& ctx, const AE_BitPlane& plane);
void ErodePlane(AE_RegionLabeling& ctx, const AE_BitPlane& plane);
