// The table steps allocate their work memory with nothrow array new and must
// report a failed allocation without touching what they would have written.
// This program's nothrow array new fails on request.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "lut_test_image.h"
#include "lut_test_tables.h"
#include "pipeline/correction_lut.h"
#include "pipeline/enhance_core.h"
#include "pipeline/lut_apply.h"

namespace {

// Nothrow array allocations left before the failing one; 0 = none fails.
std::atomic<int> g_arrayAllocationsUntilFailure{0};

using NothrowNew = void* (*)(std::size_t, const std::nothrow_t&);

// Finds the definition that follows this program's own in symbol lookup order and casts it to the
// nothrow array-new signature. If none is found the program aborts, because no allocation could go
// ahead.
NothrowNew NextNothrowArrayNew() {
    void* f = dlsym(RTLD_NEXT, "_ZnamRKSt9nothrow_t");
    if (f == nullptr) std::abort();
    return reinterpret_cast<NothrowNew>(f);
}

}  // namespace

// The forwarding target is resolved once, on the first call. fetch_sub returns the previous count,
// so only the call that takes the count from 1 to 0 fails. With n = 2, the first call allocates (2
// to 1) and the second returns null (1 to 0). Later calls then see 0 and allocate normally.
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    static const NothrowNew next = NextNothrowArrayNew();
    if (g_arrayAllocationsUntilFailure.load() > 0 && g_arrayAllocationsUntilFailure.fetch_sub(1) == 1)
        return nullptr;
    return next(size, tag);
}

namespace {

// Makes the n-th nothrow array allocation of its scope fail.
class FailingArrayAllocation {
  public:
    // The destructor sets the count back to 0, so allocations after the scope never fail, even if
    // the scope made fewer than n of them.
    explicit FailingArrayAllocation(int n) { g_arrayAllocationsUntilFailure = n; }
    ~FailingArrayAllocation() { g_arrayAllocationsUntilFailure = 0; }
};

class TableStepFailureTest : public testing::Test {
  protected:
    // The second table is filled with a random table so that any change or missed restore of it
    // shows up in the comparisons.
    void SetUp() override {
        core.reset(CAE_EnhanceCore::Create(AV_PixelInt));
        ASSERT_NE(core, nullptr);
        std::memcpy(core->secondLut, RandomTable(8).data(), kLutBytes);
    }
    std::unique_ptr<CAE_EnhanceCore> core;
};

// The first array allocation inside ApplyLutToImage fails. The call must return -1 and leave every
// destination byte as it was.
TEST_F(TableStepFailureTest, ApplyLutToImageReportsAMissingWorkLine) {
    const TestImage src(31, 3, 96, AV_BGR, AV_PixelInt, 1);
    TestImage dst(31, 3, 96, AV_BGR, AV_PixelInt, 2);
    const std::vector<uint8_t> before = dst.pixels;
    FailingArrayAllocation failing(1);
    EXPECT_EQ(ApplyLutToImage(*core, src.image, dst.image, core->secondLut), -1);
    EXPECT_EQ(dst.pixels, before);
}

// The shadow correction together with pending bit 0x40 makes the step run, and its first
// allocation fails. Pixels, both masks and the second table must all stay unchanged.
TEST_F(TableStepFailureTest, BuildCorrectionLutFailsWithoutItsSaveCopy) {
    TestImage image(31, 3, 96, AV_BGR, AV_PixelInt, 1);
    image.image.shadowCorrection = 0.5f;
    image.image.pendingSteps = 1u << 6;
    const std::vector<uint8_t> before = image.pixels;
    const std::vector<uint8_t> table(core->secondLut, core->secondLut + kLutBytes);
    FailingArrayAllocation failing(1);
    EXPECT_EQ(BuildCorrectionLut(*core, image.image, image.image, 0), -1);
    EXPECT_EQ(image.pixels, before);
    EXPECT_EQ(image.image.doneMask, 0u);
    EXPECT_EQ(image.image.pendingSteps, 1u << 6);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), core->secondLut));
}

TEST_F(TableStepFailureTest, BuildCorrectionLutRestoresTheTableWhenTheApplicationFails) {
    TestImage image(31, 3, 96, AV_BGR, AV_PixelInt, 1);
    image.image.monochromeMode = 1;
    const std::vector<uint8_t> before = image.pixels;
    const std::vector<uint8_t> table(core->secondLut, core->secondLut + kLutBytes);
    // Letting the second allocation fail shows that the table saved before the monochrome change
    // is written back on the error path too.
    FailingArrayAllocation failing(2);  // the save copy succeeds, the work line fails
    EXPECT_EQ(BuildCorrectionLut(*core, image.image, image.image, 0), -1);
    EXPECT_EQ(image.pixels, before);
    EXPECT_EQ(image.image.doneMask, 0u);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), core->secondLut));
}

TEST_F(TableStepFailureTest, CacheWithoutMemoryKeepsTheDestinations) {
    core->lutCache->SetScale(1.0, false);
    std::vector<uint8_t> work(kLutBytes, 7), second(kLutBytes, 9);
    {
        // Each failure gets its own scope, so the count is reset between Store and CreateDefault.
        // The caller's buffers must keep their fill values and no cache block may be kept.
        FailingArrayAllocation failing(1);
        core->lutCache->Store(work.data(), second.data(), 0.5);
    }
    {
        FailingArrayAllocation failing(1);
        EXPECT_EQ(core->lutCache->CreateDefault(), nullptr);
    }
    EXPECT_TRUE(std::all_of(work.begin(), work.end(), [](uint8_t v) { return v == 7; }));
    EXPECT_TRUE(std::all_of(second.begin(), second.end(), [](uint8_t v) { return v == 9; }));
    EXPECT_TRUE(core->lutCache->blocks.empty());
}

}  // namespace
