/*
 * Decodes the stored base lookup table and checks that undoing its per-axis delta coding yields
 * the identity grid. The packed stream holds three deltas per grid point, and the grid is walked
 * with k varying fastest.
 */
#include "pipeline/stored_base_lut.h"

#include <gtest/gtest.h>

#include <vector>

#include "imageio/stored_data.h"

namespace {

// The packed base table undoes its per-axis delta coding into the identity.
TEST(StoredBaseLut, DeltasRebuildTheIdentityTable) {
    // The buffer holds exactly the packed length, and Decode must report that same count back.
    std::vector<uint8_t> deltas(kBaseLutPackedLength);
    ASSERT_EQ(HuffmanCodec::Decode(deltas.data(), deltas.size(), kStoredBaseLut, kStoredBaseLutSize),
              int32_t(kBaseLutPackedLength));
    const uint32_t g = kBaseLutGridSize;
    std::vector<uint8_t> table(g * g * g * 3);
    auto at = [&](uint32_t i, uint32_t j, uint32_t k) { return ((i * g + j) * g + k) * 3; };
    size_t n = 0;
    for (uint32_t i = 0; i < g; ++i) {
        for (uint32_t j = 0; j < g; ++j) {
            for (uint32_t k = 0; k < g; ++k, n += 3) {
                uint8_t* p = &table[at(i, j, k)];
                // Each delta is biased by 127 and added to the same channel at the previous point
                // along that channel's own axis, with 0 before the first point. For example, level
                // 4 after level 0 is stored as 131.
                p[0] = uint8_t(deltas[n] - 127 + (i > 0 ? table[at(i - 1, j, k)] : 0));
                p[1] = uint8_t(deltas[n + 1] - 127 + (j > 0 ? table[at(i, j - 1, k) + 1] : 0));
                p[2] = uint8_t(deltas[n + 2] - 127 + (k > 0 ? table[at(i, j, k - 1) + 2] : 0));
                const uint32_t idx[3] = {i, j, k};
                // Expected levels step by 4 per grid index and are capped at 255, so index 64
                // gives 255 rather than 256.
                for (int c = 0; c < 3; ++c) ASSERT_EQ(p[c], idx[c] * 4 > 255 ? 255 : idx[c] * 4);
            }
        }
    }
}

}  // namespace
