// Crack chains on bit planes: the outline tracer, the conversion of a closed
// outline into per-row spans, and the painters that fill an outline into a
// plane.
#pragma once

#include <cstdint>
#include <vector>

#include "redeye/bit_plane.h"
#include "redeye/component_contour.h"

using RowLists = std::vector<std::vector<int32_t>>;

// Largest number of steps TraceContour walks before it gives up.
constexpr int32_t kMaxTraceSteps = 1000;

// Follows the outline from corner (col, row) with the region on the left of
// the walk, starting downwards; 8-connected diagonal neighbours are joined.
// Appends the steps to `out`; 0 when the walk closed, 1 when it gave up after
// kMaxTraceSteps. With `contour`, also resets its area and appends one
// ContourPoint per step while summing the signed enclosed area.
int TraceContour(const AE_BitPlane& plane, int32_t col, int32_t row, CrackChain& out,
                 ComponentContour* contour);

// `rowCount` empty row lists; throws CAE_RERMemoryException "out of memory
// allocating span vector of dimension N" when they cannot be had.
RowLists MakeRowLists(int32_t rowCount);

// Fills the row lists with the column positions where the outline crosses
// each row, sorted; consecutive pairs (x0, x1) are the spans [x0, x1) inside
// the outline. Rows outside the lists are skipped.
void ContourToSpans(RowLists& rows, int32_t rowCount, const CrackChain& chain, int32_t startCol,
                    int32_t startRow);

// Paints the filled outline into `plane` (rows 0 .. rowCount - 1 of the plane
// are the row lists). In rows 1 .. rowCount - 2 a pixel is left out when any
// of its six neighbours in the rows above and below is already set.
void PaintContour(const AE_BitPlane& plane, const CrackChain& chain, int32_t startCol, int32_t startRow,
                  int32_t rowCount);

// Sets every pixel inside the outline, shifted by the offsets: row list i
// (from startRow) lands in plane row rowOffset + i, columns shifted by
// colOffset.
void PaintChain(const AE_BitPlane& plane, const CrackChain& chain, int32_t colOffset, int32_t rowOffset,
                int32_t startCol, int32_t startRow, int32_t rowCount);

// Step of a chain code: column and row change.
constexpr int32_t kChainStepCol[4] = {1, 0, -1, 0};
constexpr int32_t kChainStepRow[4] = {0, 1, 0, -1};
