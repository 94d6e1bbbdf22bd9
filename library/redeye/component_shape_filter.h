// Shape rules for the 4-connected components of a red-eye bit plane: the
// limits record, the run-based erasing fill, the plain pruning filter and the
// shape filter that also splits kept components at thin necks.
#pragma once

#include <cstdint>

#include "redeye/bit_plane.h"
#include "redeye/region_labeling.h"

class AE_Image;

// Limits of one filter. A component is kept when its area, one of its two
// extents, both aspect ratios, its elongation max(h, w)^2 / area and its
// circularity (perimeter / 2 sqrt(pi)) / sqrt(area) lie within them; below an
// area of 10 the aspect limit is doubled and the elongation is not judged.
struct ComponentLimits {
    uint32_t maxExtent = 0;
    uint32_t minExtent = 0;
    uint32_t maxArea = 0;
    uint32_t minArea = 0;
    float maxAspect = 0.0f;
    float minAspect = 0.0f;
    float maxElongation = 0.0f;
    float minElongation = 0.0f;
    float maxCircularity = 0.0f;
};

// Measures of the component grown last (the context's statistics) against
// the limits.
bool ComponentWithinLimits(const AE_RegionLabeling& ctx, const ComponentLimits& limits);

// One step of the erasing fill on stack A: clears the run of set source bits
// through (row, word, bit) and pushes the neighbouring runs.
void EraseComponent(AE_RegionLabeling& ctx, int32_t row, int32_t word, int32_t bit);

// Erases every component of `plane` that fails the limits; growth stops
// early once a component is certain to fail by area or by both extents.
// `visited` is cleared and used as the visited plane; the plane's one-pixel
// frame is cleared. Throws CAE_RERStackException "stack overflow".
void PruneComponentsByShape(AE_RegionLabeling& ctx, const AE_BitPlane& plane, const AE_BitPlane& visited,
                            const ComponentLimits& limits);

// As PruneComponentsByShape, but every kept component is handed to the neck
// splitting, which may erase parts of it that are not red in `image`.
// `interleave` is the image's AV_Interleave, `alphaPosition` 0 none, 1 alpha
// last, 2 alpha first.
void FilterComponentsByShape(AE_RegionLabeling& ctx, const AE_Image& image, const AE_BitPlane& plane,
                             const AE_BitPlane& visited, const ComponentLimits& limits, int32_t interleave,
                             int32_t alphaPosition);
