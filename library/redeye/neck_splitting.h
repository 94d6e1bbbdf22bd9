// Neck splitting of red-eye components: a component that passed the shape
// filter may be two regions joined by a narrow neck (a pupil touching a red
// patch of skin). Its outline is traced, chords that cut off a large area
// with a short cut are found, the outline is split along them into closed
// parts, the parts are rated for redness against the image, and the parts
// that are not red are erased from the plane.
#pragma once

#include <cstdint>

#include "redeye/bit_plane.h"
#include "redeye/component_contour.h"
#include "redeye/crack_chain.h"
#include "redeye/region_labeling.h"

class AE_Image;

// Fewest outline points FindNeckCuts analyses; the outline is judged on this
// many evenly spaced samples.
constexpr int32_t kNeckSamples = 40;

// Splits the component of `plane` through the seed (row, word, bit), whose
// bounding box is rows minRow .. maxRow and columns minCol .. maxCol. Does
// nothing for boxes whose margin-widened diagonal reaches 256 pixels, boxes
// touching the plane's edge, outlines that do not close within the tracer's
// limit or that have fewer than kNeckSamples points. Uses stack B of the
// context; its other state is restored. Throws CAE_RERMemoryException when
// the work planes or span lists cannot be had.
void SplitComponentAtNecks(AE_RegionLabeling& ctx, const AE_Image& image, const AE_BitPlane& plane,
                           int32_t minRow, int32_t maxRow, int32_t minCol, int32_t maxCol, uint16_t seedRow,
                           uint16_t seedWord, uint16_t seedBit, int32_t interleave, int32_t alphaPosition);

// Finds the neck chords of a traced outline (its points and area): fills
// every point's best chord and the partners of accepted necks, and appends
// one cut per point and partner. The number of accepted necks, or -1 when
// the outline has fewer than kNeckSamples points. Its scratch tables belong
// to the call.
int32_t FindNeckCuts(ComponentContour& contour);

// Splits the outline along its cuts into closed parts (appended to `parts`,
// start corners relative to the outline's start corner).
void AssembleContourParts(ComponentContour& contour);

// Clears the interior of the closed chain from `plane`: chain corner (x, y)
// is plane pixel (topRow + y, leftCol + x); `rowCount` rows from topRow are
// considered. Throws CAE_RERMemoryException when the span lists cannot be
// had.
void ErasePartInterior(const AE_BitPlane& plane, const CrackChain& chain, int32_t leftCol, int32_t topRow,
                       int32_t startCol, int32_t startRow, int32_t rowCount);

// The 4-connected digital line from (x0, y0) to (x1, y1) as chain codes:
// Bresenham steps along the longer axis, an x step before the y step where
// both move.
CrackChain DigitalLineChain(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
