// Boundary refinement: replaces the rough outline of one red cluster by the
// convex outline of the red pupil as the colour image shows it.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>

#include "redeye/bit_plane.h"
#include "redeye/component_contour.h"

class AE_Image;

using PointQueue = std::deque<std::pair<int32_t, int32_t>>;  // (column, row)

// For each neighbour of (col, row) inside the plane (right, left, below,
// above, then unless fourOnly below-right, above-right, below-left,
// above-left) not yet set in `queued`: inserts it at the front of the queue
// and marks it.
void QueueNeighbours(const AE_BitPlane& queued, int32_t col, int32_t row, PointQueue& queue, bool fourOnly);

// `cluster` holds the chain in co-ordinates of the margin box (rows top ..
// bottom, columns left .. right of the image), its reddest pixel and largest
// redness. Grows the part of the cluster that is red enough from the reddest
// pixel, then outwards while the redness stays above a threshold that rises
// with the distance, never next to another cluster of `redPlane`; makes the
// result convex. On return the chain is the new outline with its start in
// image co-ordinates, or empty when the cluster is to be dropped (it reached
// its work window's border, or its outline covers another cluster). Returns
// 0; failures throw CAE_RERException subclasses.
int RefineBoundary(const AE_Image& image, const AE_BitPlane& redPlane, int32_t top, int32_t bottom,
                   int32_t left, int32_t right, AE_ClusterContour& cluster, int32_t interleave,
                   int32_t alphaPosition);
