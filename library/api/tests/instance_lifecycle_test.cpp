#include "instance_lifecycle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <opencv2/core/utility.hpp>
#include <optional>
#include <string>
#include <vector>

#include "analysis/noise_reduction.h"
#include "analysis/sharpening.h"
#include "cpu_info.h"
#include "imageio/color_management.h"
#include "pipeline/enhance_core.h"
#include "pipeline/ga_correction.h"
#include "redeye/red_eye_removal.h"

namespace {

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
    explicit ThreadsVariable(const char* value) {
        if (const char* old = std::getenv("ZIRIDA_THREADS")) saved_ = old;
        if (value)
            setenv("ZIRIDA_THREADS", value, 1);
        else
            unsetenv("ZIRIDA_THREADS");
    }
    ~ThreadsVariable() {
        if (saved_)
            setenv("ZIRIDA_THREADS", saved_->c_str(), 1);
        else
            unsetenv("ZIRIDA_THREADS");
    }

  private:
    std::optional<std::string> saved_;
};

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
        EXPECT_EQ(trackdonaldtick(5, AV_PixelInt), nullptr);
        if (CPUInfo().cores >= 1) {
            EXPECT_EQ(cv::getNumThreads(), 1);
        }
    }
    cv::setNumThreads(before);
}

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

TEST(InstanceLifecycleTest, SubObjectsGetTheRedFirstFlagOfTheColourOrder) {
    for (int32_t order : {AV_BGR, AV_RGB}) {
        AV_EnhanceHandle* h = trackdonaldtick(order, AV_PixelInt);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->colorOrder, order);
        EXPECT_EQ(h->sharpening->redFirst, order);
        EXPECT_EQ(h->noiseReduction->redFirst, order);
        EXPECT_EQ(h->colorManagement->redFirst, order);
        EXPECT_EQ(h->redEye->redFirst, order);
        EXPECT_EQ(h->ga->redFirst, order);
        EXPECT_EQ(h->core->faceDetection, h->faceDetection);
        EXPECT_EQ(std::memcmp(h->magic, "ARVL", 4), 0);
        EXPECT_EQ(h->version, 1u);
        trickdonaldtrick(h);
    }
}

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
    h->magic[3] = 'L';
    trickdonaldtrick(h);
}

TEST(InstanceLifecycleTest, ManyCreateSetDeleteCyclesLeaveNothingBehind) {
    // Run under the leak checker by the test script; each cycle builds and
    // frees the full instance. Every creation and most settings rebuild the
    // colour tables (tens of milliseconds under the sanitizers), hence 200.
    for (int i = 0; i < 200; ++i) {
        AV_EnhanceHandle* h = trackdonaldtick(i % 2, i % 3);
        ASSERT_NE(h, nullptr) << i;
        AV_EnhancePars p;
        ASSERT_EQ(donalddilbertgustav(h, &p), 0);
        p.colorfac = static_cast<float>(i % 7) / 7.0f;
        p.brstrength = 1.5f;
        ASSERT_EQ(gundelclarabelladaisy(h, &p), 0);
        trickdonaldtrick(h);
    }
}

}  // namespace
