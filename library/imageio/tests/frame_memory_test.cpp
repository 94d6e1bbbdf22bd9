#include "imageio/frame_memory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
};
using Block = std::unique_ptr<unsigned char, FreeBlock>;

struct FrameSize {
    const char* name;
    size_t bytes;
};

class FrameMemory : public ::testing::TestWithParam<FrameSize> {};

// Every block reads as zeros like calloc's, is writable to its end and is
// freed with std::free.
TEST_P(FrameMemory, ZeroedWritableAndFreeable) {
    const FrameSize& size = GetParam();
    Block block(static_cast<unsigned char*>(AllocateFrame(size.bytes)));
    ASSERT_NE(block, nullptr);
    const size_t readable = size.bytes != 0 ? size.bytes : 1;
    size_t nonZero = 0;
    for (size_t i = 0; i < readable; ++i) nonZero += block.get()[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    block.get()[readable - 1] = 1;
}

INSTANTIATE_TEST_SUITE_P(Sizes, FrameMemory,
                         ::testing::Values(FrameSize{"Empty", 0}, FrameSize{"OneByte", 1},
                                           FrameSize{"BelowTheLargeSize", kHugePageFrameBytes - 1},
                                           FrameSize{"LargeSize", kHugePageFrameBytes},
                                           FrameSize{"UnevenLarge", kHugePageFrameBytes * 3 + 12345}),
                         [](const ::testing::TestParamInfo<FrameSize>& info) { return info.param.name; });

// A block reused after free comes back zeroed, not with the old bytes.
TEST(FrameMemoryReuse, SecondBlockIsZeroedAgain) {
    for (int round = 0; round < 2; ++round) {
        Block block(static_cast<unsigned char*>(AllocateFrame(kHugePageFrameBytes)));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block.get()[kHugePageFrameBytes / 2], 0);
        block.get()[kHugePageFrameBytes / 2] = 0xAB;
    }
}

// Resident memory of the process in bytes (0 when it cannot be read).
size_t ResidentBytes() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    unsigned long pages = 0, resident = 0;
    const int read = std::fscanf(f, "%lu %lu", &pages, &resident);
    std::fclose(f);
    return read == 2 ? size_t(resident) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

// A large frame that a hostile header asks for costs no memory until its
// pixels are written: the block is not touched to zero it.
TEST(FrameMemoryCost, UntouchedLargeFrameIsNotResident) {
    constexpr size_t kBytes = size_t{768} << 20;
    const size_t before = ResidentBytes();
    if (before == 0) GTEST_SKIP() << "/proc/self/statm not readable";
    Block block(static_cast<unsigned char*>(AllocateFrame(kBytes)));
    ASSERT_NE(block, nullptr);
    const size_t after = ResidentBytes();
    EXPECT_LT(after, before + (size_t{64} << 20))
        << "resident " << (after >> 20) << " MB after, " << (before >> 20) << " MB before";
}

}  // namespace
