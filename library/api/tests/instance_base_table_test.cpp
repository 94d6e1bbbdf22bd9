#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "enhance_handle.h"
#include "pipeline/enhance_core.h"
#include "zarada_64.h"

namespace {

// A new instance unpacks the stored base table, which is the identity, and
// builds its working table from it with the default corrections.
TEST(InstanceBaseTable, BaseTableIsTheIdentity) {
    AV_EnhanceHandle* h = trackdonaldtick(AV_RGB, AV_PixelInt);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->core->UnpackStoredLut(), 0);
    EXPECT_NE(h->core->baseLut, h->core->identityLut);
    EXPECT_EQ(h->core->convertedToRgb, 1);
    for (int i = 0; i < kLutGrid; ++i) {
        for (int j = 0; j < kLutGrid; ++j) {
            for (int k = 0; k < kLutGrid; ++k) {
                const uint8_t* p = h->core->baseLut + ((i * kLutGrid + j) * kLutGrid + k) * 4;
                ASSERT_EQ(p[0], std::min(4 * i, 255));
                ASSERT_EQ(p[1], std::min(4 * j, 255));
                ASSERT_EQ(p[2], std::min(4 * k, 255));
            }
        }
    }
    // The working table is the base table with the creation's default
    // corrections, as a core rebuilds it for the default sets.
    std::unique_ptr<CAE_EnhanceCore> core(CAE_EnhanceCore::Create(AV_PixelInt));
    ASSERT_EQ(core->UnpackStoredLut(), 0);
    core->SwapLutChannelOrder();
    const AE_ManualFactors manual;
    const AE_LocalFactors local;
    core->RebuildColorLut(manual, local);
    EXPECT_EQ(std::memcmp(h->core->workLut, core->workLut, kLutBytes), 0);
    EXPECT_EQ(std::memcmp(h->core->secondLut, core->secondLut, kLutBytes), 0);
    trickdonaldtrick(h);
}

}  // namespace
