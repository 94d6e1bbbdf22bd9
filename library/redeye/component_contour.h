// Outline records of the red-eye region tools. A crack chain is the outline
// of a region as steps along pixel edges between pixel corners: 0 = one
// column right, 1 = one row down, 2 = one column left, 3 = one row up; corner
// (x, y) is the top-left corner of pixel (row y, column x).
#pragma once

#include <cstdint>
#include <vector>

using CrackChain = std::vector<uint8_t>;

// One cluster under refinement: where its chain starts, the chain, and its
// redness rating.
struct AE_ClusterContour {
    int32_t startCol = 0;
    int32_t startRow = 0;
    CrackChain chain;
    float redRatio = 0.0f;
    int32_t maxRedness = 0;
    int32_t maxRedCol = 0;  // pixel of the largest redness
    int32_t maxRedRow = 0;
};

// One step of a traced outline.
struct ContourPoint {
    int32_t index = 0;              // position in the outline
    int32_t partner = -1;           // far end of this point's best chord, -1 until one is found
    int8_t direction = 0;           // the step from this point to the next
    std::vector<int32_t> partners;  // far ends of accepted neck chords here
    int32_t x = 0;                  // corner relative to the start corner
    int32_t y = 0;
    uint8_t visited = 0;
    float arcPerLength = 0.0f;
    float neckRatio = 0.0f;
};

// A chord that splits an outline, as a chain from point `from` to `to`.
struct ContourCut {
    uint32_t from = 0;
    int32_t to = 0;
    CrackChain chain;
    uint8_t used = 0;
};

// The traced outline of one component with its chords and the closed parts
// they split it into.
struct ComponentContour {
    float area = 0.0f;  // signed enclosed area, summed step by step by the tracer
    std::vector<ContourPoint> points;
    std::vector<ContourCut> cuts;
    std::vector<AE_ClusterContour> parts;
};
