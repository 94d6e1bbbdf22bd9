#include "redeye/red_eye_removal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

TEST(RedEyeRemoval, InitBuildsTheColourTablesOfTheFiveGroups) {
    for (int redFirst : {0, 1}) {
        auto r = std::make_unique<CAE_RedEyeRemoval>();
        r->Init(redFirst, 0);
        const int tableOfGroup[5] = {0, 1, 2, 4, 5};
        for (int g = 0; g < 5; ++g) {
            const float* z = r->colourGroups + 6 * g;
            std::vector<uint32_t> mask(kHueMaskWords);
            BuildHueSectorMask(redFirst, z[0], z[1], z[2], z[3], mask.data());
            EXPECT_EQ(
                std::memcmp(r->colourTables[tableOfGroup[g]], mask.data(), sizeof(uint32_t) * kHueMaskWords),
                0)
                << g;
        }
        EXPECT_FLOAT_EQ(r->colourGroups[0], 0.48f);
        EXPECT_FLOAT_EQ(r->colourGroups[29], 0.28f);
    }
}

}  // namespace
