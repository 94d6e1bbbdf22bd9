#include <gtest/gtest.h>

#include <algorithm>

#include "enhance_handle.h"
#include "pipeline/enhance_core.h"
#include "zarada_64.h"

namespace {

// A new instance starts from the stored base table, which is the identity in
// either channel orientation.
TEST(InstanceBaseTable, WorkingTableIsTheIdentityInTheInstanceOrientation) {
    for (int32_t order : {AV_BGR, AV_RGB}) {
        SCOPED_TRACE(order);
        AV_EnhanceHandle* h = trackdonaldtick(order, AV_PixelInt);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->core->UnpackStoredLut(), 0);
        EXPECT_NE(h->core->baseLut, h->core->identityLut);
        EXPECT_EQ(h->core->convertedToRgb, order == AV_RGB ? 1 : 0);
        for (int i = 0; i < kLutGrid; ++i) {
            for (int j = 0; j < kLutGrid; ++j) {
                for (int k = 0; k < kLutGrid; ++k) {
                    const uint8_t* p = h->core->workLut + ((i * kLutGrid + j) * kLutGrid + k) * 4;
                    ASSERT_EQ(p[0], std::min(4 * i, 255));
                    ASSERT_EQ(p[1], std::min(4 * j, 255));
                    ASSERT_EQ(p[2], std::min(4 * k, 255));
                }
            }
        }
        trickdonaldtrick(h);
    }
}

}  // namespace
