#include "imageio/frame_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
};

struct FrameSize {
    const char* name;
    size_t bytes;
    bool onHugePageBoundary;
};

class FrameMemory : public ::testing::TestWithParam<FrameSize> {};

// Every block reads as zeros like calloc's, is freed with std::free, and the
// large ones start on a huge-page boundary.
TEST_P(FrameMemory, ZeroedFreeableAndPlaced) {
    const FrameSize& size = GetParam();
    std::unique_ptr<unsigned char, FreeBlock> block(static_cast<unsigned char*>(AllocateFrame(size.bytes)));
    ASSERT_NE(block, nullptr);
    const size_t readable = size.bytes != 0 ? size.bytes : 1;
    size_t nonZero = 0;
    for (size_t i = 0; i < readable; ++i) nonZero += block.get()[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    if (size.onHugePageBoundary) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % kHugePageBytes, 0u);
    }
    block.get()[readable - 1] = 1;  // the whole block is writable
}

INSTANTIATE_TEST_SUITE_P(Sizes, FrameMemory,
                         ::testing::Values(FrameSize{"Empty", 0, false}, FrameSize{"OneByte", 1, false},
                                           FrameSize{"BelowTheLargeSize", kHugePageFrameBytes - 1, false},
                                           FrameSize{"LargeSize", kHugePageFrameBytes, true},
                                           FrameSize{"UnevenLarge", kHugePageFrameBytes * 3 + 12345, true}),
                         [](const ::testing::TestParamInfo<FrameSize>& info) { return info.param.name; });

// A block reused after free comes back zeroed, not with the old bytes.
TEST(FrameMemoryReuse, SecondBlockIsZeroedAgain) {
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<unsigned char, FreeBlock> block(
            static_cast<unsigned char*>(AllocateFrame(kHugePageFrameBytes)));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block.get()[kHugePageFrameBytes / 2], 0);
        block.get()[kHugePageFrameBytes / 2] = 0xAB;
    }
}

}  // namespace
