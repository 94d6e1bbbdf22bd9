// The convex hull of a closed crack chain, as a crack chain again.
#pragma once

#include <cstdint>

#include "redeye/component_contour.h"

struct ChainOffset {
    int32_t dx = 0;
    int32_t dy = 0;
};

// Replaces `chain` by the chain of the convex hull of its corner points (same
// orientation, every hull edge a unit staircase along its digital line) and
// returns the new start corner relative to the old one. Chains of fewer than
// 4 steps, and chains whose corners all lie on one line, stay as they are.
ChainOffset ConvexChain(CrackChain& chain);
