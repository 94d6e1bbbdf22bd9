/*
 * Tests instance creation and deletion. They cover how a ZIRIDA_THREADS value is parsed and turned
 * into an OpenCV thread count, and how creation normalises the interleave and passes it and the
 * colour order to every sub-object. They also check how the working tables of BGR and RGB
 * instances relate, how CheckHandle tells null, invalid and valid handles apart, and that repeated
 * create-set-delete cycles leave the heap size as it was. ThreadsVariable sets the variable for
 * one scope and restores it afterwards. Heap use is read from the address sanitizer when built
 * with it, otherwise from the C library's counters.
 */
#include "instance_lifecycle.h"

#include <gtest/gtest.h>
#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the address sanitizer through __has_feature; GCC defines __SANITIZE_ADDRESS__
// instead, and both are tested below.
#define ZIRIDA_HAS_ASAN_FEATURE 1
#endif
#endif
#ifndef ZIRIDA_HAS_ASAN_FEATURE
// Defaults to 0 so that the #if below also compiles on compilers without __has_feature.
#define ZIRIDA_HAS_ASAN_FEATURE 0
#endif
#if defined(__SANITIZE_ADDRESS__) || ZIRIDA_HAS_ASAN_FEATURE
// Part of the address sanitizer's public interface.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <cstdlib>
#include <cstring>
#include <limits>
#include <opencv2/core/utility.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/noise_reduction.h"
#include "analysis/sharpening.h"
#include "cpu_info.h"
#include "imageio/color_management.h"
#include "pipeline/enhance_core.h"
#include "pipeline/ga_correction.h"
#include "redeye/red_eye_removal.h"

namespace {

// One parse case: text is the variable's value (nullopt when unset) and value is the number
// ParseThreadsValue must return.
struct ParseRow {
    const char* name;
    std::optional<std::string> text;  // nullopt: variable not set
    int32_t value;
};

class ThreadsValueTest : public testing::TestWithParam<ParseRow> {};

TEST_P(ThreadsValueTest, Parses) {
    const ParseRow& row = GetParam();
    EXPECT_EQ(ParseThreadsValue(row.text ? row.text->c_str() : nullptr), row.value);
}

// Unset gives 1, and text without digits gives 0. Otherwise leading blanks and one sign are
// accepted, and digits are read up to the first non-digit, so "2x" gives 2. A 31-character input
// still parses to 12, but one of 32 characters gives 0. Out-of-range values saturate to the int32
// limits.
INSTANTIATE_TEST_SUITE_P(Rows, ThreadsValueTest,
                         testing::Values(ParseRow{"Unset", std::nullopt, 1}, ParseRow{"Zero", "0", 0},
                                         ParseRow{"Letters", "abc", 0}, ParseRow{"Empty", "", 0},
                                         ParseRow{"DigitThenLetter", "2x", 2}, ParseRow{"FourA", "4a", 4},
                                         ParseRow{"LeadingSpace", " \t 7", 7}, ParseRow{"Negative", "-3", -3},
                                         ParseRow{"Plus", "+5", 5}, ParseRow{"SignOnly", "-", 0},
                                         ParseRow{"Longest", std::string(29, '0') + "12", 12},
                                         ParseRow{"TooLong", std::string(32, '1'), 0},
                                         ParseRow{"Huge", "99999999999", std::numeric_limits<int32_t>::max()},
                                         ParseRow{"HugeNegative", "-99999999999",
                                                  std::numeric_limits<int32_t>::min()}),
                         [](const testing::TestParamInfo<ParseRow>& info) { return info.param.name; });

// One decision case: the variable's value, the core count, whether a thread count is applied, and
// the count expected when it is.
struct DecisionRow {
    const char* name;
    std::optional<std::string> env;
    int32_t cores;
    bool apply;
    int32_t count;
};

class ThreadDecisionTest : public testing::TestWithParam<DecisionRow> {};

TEST_P(ThreadDecisionTest, Decides) {
    const DecisionRow& row = GetParam();
    const AV_ThreadSetting s =
        DecideThreadSetting(ParseThreadsValue(row.env ? row.env->c_str() : nullptr), row.cores);
    EXPECT_EQ(s.apply, row.apply);
    if (row.apply) {
        EXPECT_EQ(s.count, row.count);
    }
}

// A parsed 0 means OpenCV is left alone. Values up to the core count are passed on, and one above
// it becomes 0, which in OpenCV runs work on the calling thread. Negatives are passed through. An
// unset variable gives 1, or 0 when the core count is 0.
INSTANTIATE_TEST_SUITE_P(Rows, ThreadDecisionTest,
                         testing::Values(DecisionRow{"UnsetGivesOne", std::nullopt, 4, true, 1},
                                         DecisionRow{"ZeroLeavesAlone", "0", 4, false, 0},
                                         DecisionRow{"NoDigitsLeavesAlone", "abc", 4, false, 0},
                                         DecisionRow{"TrailingLetterReadsDigits", "2x", 4, true, 2},
                                         DecisionRow{"EqualToCores", "4", 4, true, 4},
                                         DecisionRow{"AboveCoresRunsOnCaller", "5", 4, true, 0},
                                         DecisionRow{"NegativePassedOn", "-2", 4, true, -2},
                                         DecisionRow{"UnknownCoresUnset", std::nullopt, 0, true, 0}),
                         [](const testing::TestParamInfo<DecisionRow>& info) { return info.param.name; });

// Sets or clears ZIRIDA_THREADS for one scope.
class ThreadsVariable {
  public:
    // The old value is saved before anything changes. A null value unsets the variable instead of
    // setting it.
    explicit ThreadsVariable(const char* value) {
        if (const char* old = std::getenv("ZIRIDA_THREADS")) saved_ = old;
        if (value)
            setenv("ZIRIDA_THREADS", value, 1);
        else
            unsetenv("ZIRIDA_THREADS");
    }
    // Restores the saved value, or unsets the variable if it was not set on entry.
    ~ThreadsVariable() {
        if (saved_)
            setenv("ZIRIDA_THREADS", saved_->c_str(), 1);
        else
            unsetenv("ZIRIDA_THREADS");
    }

  private:
    std::optional<std::string> saved_;
};

// A value of "0" must leave OpenCV's count at the 3 set just before. The unset case must set it to
// 1, and a rejected colour order must still apply the setting. OpenCV's original count is restored
// at the end.
TEST(InstanceLifecycleTest, CreationAppliesTheThreadSetting) {
    const int before = cv::getNumThreads();
    {
        cv::setNumThreads(3);
        ThreadsVariable v("0");
        AV_EnhanceHandle* h = trackdonaldtick(AV_BGR, AV_PixelInt);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(cv::getNumThreads(), 3);
        trickdonaldtrick(h);
    }
    // Guarded because with a core count of 0 an unset variable applies 0, not 1.
    if (CPUInfo().cores >= 1) {
        ThreadsVariable v(nullptr);
        AV_EnhanceHandle* h = trackdonaldtick(AV_BGR, AV_PixelInt);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(cv::getNumThreads(), 1);
        trickdonaldtrick(h);
    }
    {
        // An invalid colour order still sets the thread count first.
        cv::setNumThreads(3);
        ThreadsVariable v("1");
        // Colour order 5 is rejected, and creation returns null only after the thread setting is
        // applied.
        EXPECT_EQ(trackdonaldtick(5, AV_PixelInt), nullptr);
        if (CPUInfo().cores >= 1) {
            EXPECT_EQ(cv::getNumThreads(), 1);
        }
    }
    cv::setNumThreads(before);
}

// Values 0, 1 and 2 are kept; 7 and -1 become 0. Every sub-object must receive the same value the
// instance keeps.
TEST(InstanceLifecycleTest, InterleaveOutsideTheRangeIsNormalisedToPixelInterleave) {
    struct Row {
        int32_t given;
        int32_t kept;
    } rows[] = {{0, 0}, {1, 1}, {2, 2}, {7, 0}, {-1, 0}};
    for (const Row& row : rows) {
        AV_EnhanceHandle* h = trackdonaldtick(AV_RGB, row.given);
        ASSERT_NE(h, nullptr) << row.given;
        EXPECT_EQ(h->interleave, row.kept);
        EXPECT_EQ(h->colorOrder, AV_RGB);
        EXPECT_EQ(h->core->interleave, row.kept);
        EXPECT_EQ(h->sharpening->interleave, row.kept);
        EXPECT_EQ(h->noiseReduction->interleave, row.kept);
        EXPECT_EQ(h->colorManagement->interleave, row.kept);
        EXPECT_EQ(h->redEye->interleave, row.kept);
        EXPECT_EQ(h->ga->interleave, row.kept);
        trickdonaldtrick(h);
    }
}

// Each sub-object's red-first flag equals the colour order value itself. The handle carries the
// tag "ARVL" and version 1, which CheckHandle verifies.
TEST(InstanceLifecycleTest, SubObjectsGetTheRedFirstFlagOfTheColourOrder) {
    for (int32_t order : {AV_BGR, AV_RGB}) {
        AV_EnhanceHandle* h = trackdonaldtick(order, AV_PixelInt);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->colorOrder, order);
        EXPECT_EQ(h->sharpening->redFirst, order);
        EXPECT_EQ(h->noiseReduction->redFirst, order);
        EXPECT_EQ(h->colorManagement->redFirst, order);
        EXPECT_EQ(h->redEye->colourOrder, order);
        EXPECT_EQ(h->ga->redFirst, order);
        EXPECT_EQ(h->core->faceDetection, h->faceDetection);
        EXPECT_EQ(std::memcmp(h->magic, "ARVL", 4), 0);
        EXPECT_EQ(h->version, 1u);
        trickdonaldtrick(h);
    }
}

// A BGR instance keeps its tables unconverted. Swapping the orientation of its work and second
// tables must give exactly the RGB instance's tables.
TEST(InstanceLifecycleTest, WorkingTableFollowsTheInstanceOrientation) {
    AV_EnhanceHandle* bgr = trackdonaldtick(AV_BGR, AV_PixelInt);
    AV_EnhanceHandle* rgb = trackdonaldtick(AV_RGB, AV_PixelInt);
    ASSERT_NE(bgr, nullptr);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(bgr->core->convertedToRgb, 0);
    EXPECT_EQ(rgb->core->convertedToRgb, 1);
    std::vector<uint8_t> work(bgr->core->workLut, bgr->core->workLut + kLutBytes);
    std::vector<uint8_t> second(bgr->core->secondLut, bgr->core->secondLut + kLutBytes);
    SwapLutTableOrientation(work.data());
    SwapLutTableOrientation(second.data());
    EXPECT_EQ(std::memcmp(rgb->core->workLut, work.data(), kLutBytes), 0);
    EXPECT_EQ(std::memcmp(rgb->core->secondLut, second.data(), kLutBytes), 0);
    trickdonaldtrick(bgr);
    trickdonaldtrick(rgb);
}

// A version of 0x0101 passes because its low byte is 1, while 0x0102 fails with low byte 2. The
// magic comparison is case-sensitive, so 'l' fails.
TEST(InstanceLifecycleTest, CheckHandleTellsNullInvalidAndValid) {
    EXPECT_EQ(CheckHandle(nullptr), AV_ErrNullHandle);
    AV_EnhanceHandle* h = trackdonaldtick(AV_BGR, AV_PixelInt);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(CheckHandle(h), AV_Ok);
    // Only the low byte of the version word counts.
    h->version = 0x0101;
    EXPECT_EQ(CheckHandle(h), AV_Ok);
    h->version = 0x0102;
    EXPECT_EQ(CheckHandle(h), AV_ErrInvalidHandle);
    h->version = 1;
    h->magic[3] = 'l';
    EXPECT_EQ(CheckHandle(h), AV_ErrInvalidHandle);
    // The magic is restored so the instance can be deleted normally.
    h->magic[3] = 'L';
    trickdonaldtrick(h);
}

// Bytes the process holds on its heap right now. The sanitizer's count is
// exact. The C library's (blocks in use plus mapped large blocks) also
// holds what a thread keeps cached after freeing it, so work measured this
// way runs on a thread of its own (RunOnItsOwnThread), whose cache goes
// back to the heap when it ends; it still moves by a few bytes with the
// bookkeeping of other threads (reused stacks, thread-local blocks freed
// late), far below what one leaked instance or table holds.
#if defined(__SANITIZE_ADDRESS__) || ZIRIDA_HAS_ASAN_FEATURE
size_t HeapBytesInUse() { return __sanitizer_get_current_allocated_bytes(); }
constexpr size_t kHeapCountSlack = 0;
#else
// uordblks counts bytes in allocated chunks and hblkhd counts bytes in separately mapped blocks;
// their sum is the heap in use.
size_t HeapBytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
// Allows for the few bytes that other threads' bookkeeping can shift between the two readings.
constexpr size_t kHeapCountSlack = 4096;
#endif

// Runs work on a new thread and joins it before returning, so a reading taken afterwards sees
// everything that thread freed.
template <class F>
void RunOnItsOwnThread(F work) {
    std::thread worker(work);
    worker.join();
}

TEST(InstanceLifecycleTest, ManyCreateSetDeleteCyclesLeaveNothingBehind) {
    // Two instances live at once in every colour order and interleave; each
    // keeps the parameters it was given, and after a first cycle (which may
    // fill process-wide tables) further cycles leave the heap as they found
    // it. The leak checker of the test script covers the first cycle too.
    auto cycle = [](int i) {
        // i % 2 picks the colour order and i % 3 the interleave. b uses i + 1, so the two live
        // instances always differ in both.
        AV_EnhanceHandle* a = trackdonaldtick(i % 2, i % 3);
        AV_EnhanceHandle* b = trackdonaldtick((i + 1) % 2, (i + 1) % 3);
        ASSERT_NE(a, nullptr) << i;
        ASSERT_NE(b, nullptr) << i;
        AV_EnhancePars pa, pb;
        ASSERT_EQ(donalddilbertgustav(a, &pa), 0);
        ASSERT_EQ(donalddilbertgustav(b, &pb), 0);
        // colorfac steps through multiples of 1/7, so each cycle stores a different value.
        pa.colorfac = static_cast<float>(i % 7) / 7.0f;
        pa.brstrength = 1.5f;
        pb.colorfac = 0.9f;
        pb.gastrength = 0.25f;
        ASSERT_EQ(gundelclarabelladaisy(a, &pa), 0);
        ASSERT_EQ(gundelclarabelladaisy(b, &pb), 0);
        AV_EnhancePars ga, gb;
        ASSERT_EQ(donalddilbertgustav(a, &ga), 0);
        ASSERT_EQ(donalddilbertgustav(b, &gb), 0);
        EXPECT_EQ(ga.colorfac, pa.colorfac) << i;
        // brstrength 1.5 is read back as 1.0, so the set clamps it, and only on instance a.
        EXPECT_EQ(ga.brstrength, 1.0f) << i << " clamped on its own instance";
        EXPECT_EQ(gb.colorfac, 0.9f) << i;
        EXPECT_EQ(gb.gastrength, 0.25f) << i;
        trickdonaldtrick(a);
        // Deleting a must leave b usable.
        EXPECT_EQ(donalddilbertgustav(b, &gb), 0) << i << " survives its neighbour";
        trickdonaldtrick(b);
    };
    // The first cycle runs before the baseline, so any process-wide tables it fills are not
    // counted as growth.
    RunOnItsOwnThread([&] { cycle(0); });
    const size_t before = HeapBytesInUse();
    RunOnItsOwnThread([&] {
        for (int i = 1; i <= 6; ++i) cycle(i);
    });
    const size_t after = HeapBytesInUse();
    // With the sanitizer the count is exact, so the heap must match byte for byte; otherwise the
    // slack applies.
    if (kHeapCountSlack == 0) {
        EXPECT_EQ(after, before);
    } else {
        EXPECT_LE(after, before + kHeapCountSlack);
    }
}

}  // namespace
