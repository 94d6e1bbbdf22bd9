// The resize object's buffers and its line kernels on its own weights.
#include "pipeline/resize.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct BlendRow {
    const char* name;
    int16_t a, b;
    uint8_t first, second;
    uint8_t expected;
};

class ResizeBlend : public ::testing::TestWithParam<BlendRow> {};

TEST_P(ResizeBlend, UsesTheWeightsOfTheOutputLine) {
    const BlendRow& row = GetParam();
    CAE_Resize r;
    ASSERT_TRUE(r.AllocateBuffers(2, 4, 3, 64));
    // Line 0 holds other weights, so the kernel must pick line 2's pair.
    r.verticalWeights[0] = 0;
    r.verticalWeights[1] = 0;
    r.verticalWeights[4] = row.a;
    r.verticalWeights[5] = row.b;
    const std::vector<uint8_t> a(20, row.first), b(20, row.second);
    std::vector<uint8_t> out(20, 77);
    r.BlendLines(a.data(), b.data(), out.data(), 20, 2);
    for (uint8_t v : out) EXPECT_EQ(v, row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, ResizeBlend,
                         ::testing::Values(BlendRow{"CopyFirst", 64, 0, 200, 9, 200},
                                           BlendRow{"HalfHalf", 32, 32, 1, 2, 2},
                                           BlendRow{"NegativeLobeClampsToZero", -64, 0, 10, 0, 0},
                                           BlendRow{"LargeSumClampsTo255", 64, 64, 255, 255, 255}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Resize, HorizontalPassReadsItsOwnPositions) {
    CAE_Resize r;
    ASSERT_TRUE(r.AllocateBuffers(3, 2, 1, 16));
    const uint8_t src[6] = {10, 20, 30, 40, 50, 60};
    const int16_t w[6] = {16, 32, 16, 0, 64, 0};
    const int32_t p[6] = {0, 1, 2, 3, 5, 4};
    for (int i = 0; i < 6; ++i) {
        r.horizontalWeights[i] = w[i];
        r.horizontalPositions[i] = p[i];
    }
    uint8_t out[2] = {0, 0};
    r.ResampleLineTaps(3, src, out, 2);
    EXPECT_EQ(out[0], (16 * 10 + 32 * 20 + 16 * 30 + 32) >> 6);
    EXPECT_EQ(out[1], 60);
}

TEST(Resize, CountZeroWritesNothing) {
    CAE_Resize r;
    ASSERT_TRUE(r.AllocateBuffers(2, 1, 1, 16));
    uint8_t out[4] = {5, 5, 5, 5};
    const uint8_t line[4] = {1, 2, 3, 4};
    r.BlendLines(line, line, out, 0, 0);
    r.ResampleLineTaps(2, line, out, 0);
    for (uint8_t v : out) EXPECT_EQ(v, 5);
}

TEST(Resize, BuffersAreAlignedAndRefusedForBadSizes) {
    CAE_Resize r;
    ASSERT_TRUE(r.AllocateBuffers(11, 33, 7, 100));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r.horizontalWeights.get()) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r.horizontalPositions.get()) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r.verticalWeights.get()) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r.workBuffer.get()) % 16, 0u);
    for (auto bad :
         {std::vector<int64_t>{1, 4, 4, 16}, {12, 4, 4, 16}, {2, 0, 4, 16}, {2, 4, -1, 16}, {2, 4, 4, 0}}) {
        EXPECT_FALSE(r.AllocateBuffers(static_cast<int32_t>(bad[0]), static_cast<int32_t>(bad[1]),
                                       static_cast<int32_t>(bad[2]), bad[3]));
        EXPECT_EQ(r.horizontalWeights, nullptr);
        EXPECT_EQ(r.workBuffer, nullptr);
    }
}

TEST(Resize, KernelsWithoutBuffersWriteNothing) {
    CAE_Resize r;
    uint8_t out[2] = {9, 9};
    const uint8_t line[2] = {1, 2};
    r.BlendLines(line, line, out, 2, 0);
    r.ResampleLineTaps(2, line, out, 2);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[1], 9);
}

}  // namespace
