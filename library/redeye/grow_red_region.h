// The pupil region of a red-eye window: the pixels of a mask 4-connected to
// one seed pixel, grown run by run on stack A of the labelling context.
// The colour test's band measure and the correction both use it.
#pragma once

#include <cstdint>

#include "redeye/bit_plane.h"
#include "redeye/region_labeling.h"

// Clears `dest` (same geometry as `source`) and sets in it the pixels of
// `source` 4-connected to (seedRow, seedCol). Like every labelling fill it
// first clears the one-pixel frame of `source`, so the region never includes
// the first or last row or column; a seed there or outside the plane gives
// an empty `dest`. Stack A (allocated by the caller) is emptied first; the
// context's limits, words per line and plane pointers are restored
// afterwards. Throws CAE_RERStackException "stack overflow" when fewer than
// 102 free entries remain after a triple is taken.
void GrowRedRegion(AE_RegionLabeling& ctx, const AE_BitPlane& source, const AE_BitPlane& dest,
                   int32_t seedRow, int32_t seedCol);
