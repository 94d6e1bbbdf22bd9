// The result copy and the statistics update of the correction main routine.
#include "correction_main.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "handle_fixture.h"
#include "image_record.h"
#include "pipeline/engine_image.h"
#include "pipeline/step_masks.h"

namespace {

// Heap-allocated source and destination records, both initialised as RGB pixel-interleaved. Only
// their sizes are set, sw x sh for the source and dw x dh for the destination.
struct Records {
    std::unique_ptr<AV_Image> s{new AV_Image};
    std::unique_ptr<AV_Image> d{new AV_Image};
    Records(int sw, int sh, int dw, int dh) {
        InitImageRecord(s.get(), AV_RGB, AV_PixelInt);
        InitImageRecord(d.get(), AV_RGB, AV_PixelInt);
        s->Width = sw;
        s->Height = sh;
        d->Width = dw;
        d->Height = dh;
    }
};

// One row names a destination flag through a member pointer. It also says whether setting that
// flag alone makes UpdateStatistics count the call.
struct CountRow {
    const char* name;
    int16_t AV_Image::*flag;
    bool counted;
};

// This lets gtest print a failing row by its name instead of its raw bytes.
void PrintTo(const CountRow& row, std::ostream* os) { *os << row.name; }

class UpdateStatisticsTest : public HandleTest, public testing::WithParamInterface<CountRow> {};

// With a 1024 x 512 source, each call adds 524288 / 2^20 = 0.5 megapixels in, so two calls give
// 1.0. The 512 x 256 destination adds 0.125 a call, giving 0.25. The clock span of 3500 - 1000 ms
// adds 2.5 s a call to the handle's total. Each record's Seconds holds the last call's 2.5 rather
// than a sum.
TEST_P(UpdateStatisticsTest, CountsOnlyTheCountedSteps) {
    Records r(1024, 512, 512, 256);
    // Only the row's flag is set on the destination. Every other flag keeps the value
    // initialisation gave it.
    r.d.get()->*GetParam().flag = 1;
    handle->clockStart = 1000;
    handle->clockEnd = 3500;
    ASSERT_EQ(UpdateStatistics(handle, r.s.get(), r.d.get()), 0);
    // The second call with the same records shows the handle totals accumulate while the records'
    // Seconds do not.
    ASSERT_EQ(UpdateStatistics(handle, r.s.get(), r.d.get()), 0);
    if (GetParam().counted) {
        EXPECT_EQ(handle->imageCount, 2u);
        EXPECT_DOUBLE_EQ(handle->megapixelsIn, 1.0);
        EXPECT_DOUBLE_EQ(handle->megapixelsOut, 0.25);
        EXPECT_DOUBLE_EQ(handle->seconds, 5.0);
        EXPECT_DOUBLE_EQ(r.s->Seconds, 2.5);
        EXPECT_DOUBLE_EQ(r.d->Seconds, 2.5);
    } else {
        // An uncounted call leaves the image count, the megapixel total and both records' Seconds
        // untouched at zero.
        EXPECT_EQ(handle->imageCount, 0u);
        EXPECT_EQ(handle->megapixelsIn, 0.0);
        EXPECT_EQ(r.s->Seconds, 0.0);
        EXPECT_EQ(r.d->Seconds, 0.0);
    }
}

// The first six flags each make a call count, while the last four do not. Test names come from the
// rows' names.
INSTANTIATE_TEST_SUITE_P(CorrectionMain, UpdateStatisticsTest,
                         testing::Values(CountRow{"Enhancement", &AV_Image::IeApplied, true},
                                         CountRow{"RedEye", &AV_Image::RerApplied, true},
                                         CountRow{"NoiseReduction", &AV_Image::NrApplied, true},
                                         CountRow{"LocalSharpening", &AV_Image::LocalShpApplied, true},
                                         CountRow{"GlobalSharpening", &AV_Image::GlobalShpApplied, true},
                                         CountRow{"Resize", &AV_Image::ResizeApplied, true},
                                         CountRow{"Faces", &AV_Image::FdApplied, false},
                                         CountRow{"Grain", &AV_Image::GaApplied, false},
                                         CountRow{"SkinTone", &AV_Image::SkinToneAdjApplied, false},
                                         CountRow{"AdaptiveFlash", &AV_Image::AdaptiveFlashApplied, false}),
                         [](const testing::TestParamInfo<CountRow>& info) { return info.param.name; });

class UpdateStatisticsClock : public HandleTest {};

// The clock values keep 64 bits: a call across the point where 32-bit
// milliseconds wrap lasts what it lasted.
TEST_F(UpdateStatisticsClock, CallAcrossThe32BitWrapCountsItsSeconds) {
    Records r(64, 64, 64, 64);
    r.d->IeApplied = 1;
    // The span is 2000 ms, from 500 below INT32_MAX to 1500 above it, which gives 2.0 s.
    handle->clockStart = int64_t(INT32_MAX) - 500;
    handle->clockEnd = int64_t(INT32_MAX) + 1500;
    ASSERT_EQ(UpdateStatistics(handle, r.s.get(), r.d.get()), 0);
    EXPECT_DOUBLE_EQ(handle->seconds, 2.0);
    EXPECT_DOUBLE_EQ(r.s->Seconds, 2.0);
}

// The clock is the monotonic clock's milliseconds, whatever their size.
TEST(ClockMilliseconds, IsTheMonotonicClockUntruncated) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    using std::chrono::steady_clock;
    const int64_t before = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    const int64_t now = ClockMilliseconds();
    const int64_t after = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // The value read inside must lie between two steady_clock readings taken around it. Equal
    // values are allowed because all three can fall in the same millisecond.
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST(UpdateStatistics, RefusesNullAndInvalidHandles) {
    Records r(8, 8, 8, 8);
    EXPECT_EQ(UpdateStatistics(nullptr, r.s.get(), r.d.get()), AV_ErrNullHandle);
    // This is a 16-aligned buffer the size of a handle with only its first five bytes set.
    // UpdateStatistics must refuse it with the invalid-handle error, not the null-handle one.
    alignas(16) unsigned char fake[sizeof(AV_EnhanceHandle)] = {'A', 'R', 'V', 'L', 2};
    EXPECT_EQ(UpdateStatistics(reinterpret_cast<AV_EnhanceHandle*>(fake), r.s.get(), r.d.get()),
              AV_ErrInvalidHandle);
}

TEST(CopyResultsToImage, CopiesFlagsStrengthsAndGeometry) {
    Records r(64, 32, 64, 32);
    std::unique_ptr<AE_Image> e(new AE_Image());
    // Each Applied flag checked below follows its bit here. NrApplied stays 0 because no
    // noise-reduction bit is set.
    e->doneMask = kDoneEnhancement | kDoneGrain | kDoneFaces | kDoneSkinTone;
    e->monochrome = 1;
    e->artificial = 0;
    e->analysis.brightnessCorrStrength = 0.25;
    e->analysis.skinToneAmount = 0.5f;
    e->analysis.faceBrightening = 0.125f;
    e->noise.noiseProbability = 0.7;  // not copied without done bit 0x20
    e->cms.inputColorSpace = AV_Gray;
    std::strcpy(e->cms.inputText, "input profile");
    e->resizeFactorX = 2.0;
    e->cropTop = 3;
    e->cropRight = 9;
    // The engine image owns (and frees) its landmark arrays.
    const float landmarks[6] = {1, 2, 3, 4, 5, 6};
    e->faceCount = 1;
    e->faces[0].score = 0.9;
    e->faces[0].centerX = 30;
    e->faces[0].centerY = 20;
    e->faces[0].width = 12;
    e->faces[0].height = 14;
    e->faces[0].quadrant = 1;
    e->faces[0].angle = 88;
    e->faces[0].eyeBoxCount = 3;  // only two boxes reach the result
    // The three parts get x = 25, 35 and 45, so Eyes[1] comes from b = 1 with x 35, y 16, width 4
    // and height 2.
    for (int b = 0; b < 3; ++b) e->faces[0].parts[b] = AE_FacePart{25 + 10 * b, 16, 4, 2, 1.0, 88};
    e->faces[0].landmarks = new float[6];
    std::memcpy(e->faces[0].landmarks, landmarks, sizeof landmarks);
    e->faces[0].landmarkCount = 6;
    CopyResultsToImage(r.s.get(), e.get());
    // s refers to *r.s, so the checks after later copies see the values as they stand then.
    const AV_Image& s = *r.s;
    EXPECT_EQ(s.EngineImage, e.get());
    EXPECT_EQ(s.IeApplied, 1);
    EXPECT_EQ(s.GaApplied, 1);
    EXPECT_EQ(s.FdApplied, 1);
    EXPECT_EQ(s.SkinToneAdjApplied, 1);
    EXPECT_EQ(s.NrApplied, 0);
    EXPECT_EQ(s.IsMonochrome, 1);
    EXPECT_EQ(s.BrightnessCorrStrength, 0.25);
    EXPECT_EQ(s.SkinToneAdjStrength, 0.5);
    // The face brightening value is what the copy puts into AdaptiveFlashStrength.
    EXPECT_EQ(s.AdaptiveFlashStrength, 0.125);
    // NoiseStrength stays 0 while kDoneNoiseEstimated is clear, even though noiseProbability is
    // 0.7.
    EXPECT_EQ(s.NoiseStrength, 0.0);
    e->doneMask |= kDoneNoiseEstimated;
    CopyResultsToImage(r.s.get(), e.get());
    EXPECT_EQ(r.s->NoiseStrength, 0.7);
    // The bit is cleared again so the later copies run with the same mask as the first.
    e->doneMask &= ~kDoneNoiseEstimated;
    EXPECT_EQ(s.InputColorSpace, AV_Gray);
    EXPECT_STREQ(s.IccInputText, "input profile");
    EXPECT_EQ(s.ResizeFactorX, 2.0);
    EXPECT_EQ(s.RoiTop, 3);
    EXPECT_EQ(s.RoiRight, 9);
    ASSERT_EQ(s.FaceCount, 1u);
    EXPECT_EQ(s.Faces[0].Reliability, 0.9);
    EXPECT_EQ(s.Faces[0].CenterX, 30);
    EXPECT_EQ(s.Faces[0].CenterY, 20);
    EXPECT_EQ(s.Faces[0].SizeX, 12);
    EXPECT_EQ(s.Faces[0].SizeY, 14);
    EXPECT_EQ(s.Faces[0].FaceOrientation, 1);
    // The integer angle 88 arrives as the float 88.0.
    EXPECT_EQ(s.Faces[0].Angle, 88.0f);
    EXPECT_EQ(s.Faces[0].EyeCount, 3);
    EXPECT_EQ(s.Faces[0].Eyes[1].x, 35);
    EXPECT_EQ(s.Faces[0].Eyes[1].y, 16);
    EXPECT_EQ(s.Faces[0].Eyes[1].width, 4);
    EXPECT_EQ(s.Faces[0].Eyes[1].height, 2);
    ASSERT_EQ(s.Faces[0].LandmarkCount, 6);
    EXPECT_EQ(std::memcmp(s.Faces[0].Landmarks, landmarks, sizeof landmarks), 0);
    // A second copy replaces the landmark array instead of leaking it.
    CopyResultsToImage(r.s.get(), e.get());
    // Resetting the results clears the landmark pointer the copies set.
    ResetImageResults(r.s.get());
    EXPECT_EQ(r.s->Faces[0].Landmarks, nullptr);
    // A null record or a null engine image must be tolerated; nothing is checked after these
    // calls.
    CopyResultsToImage(nullptr, e.get());
    CopyResultsToImage(r.s.get(), nullptr);
}

}  // namespace

namespace {

// Leaders of a score of at least 0.0099 are reported with their group
// centre; the processed count counts the reported corrected ones only.
TEST(CopyResultsToImage, ReportsRedEyeGroupLeaders) {
    Records r(64, 32, 64, 32);
    std::unique_ptr<AE_Image> e(new AE_Image());
    AE_RedEyeResultTable& t = e->redEyeResults;
    // Entry k gets group row 10 + k, column 20 + k and size 5 + k. Entry 0 is therefore reported
    // at (20, 10) with size 5, and entry 3 at column 23.
    const auto entry = [&](int k, int32_t index, int32_t group, double groupScore, int32_t corrected) {
        t.entries[k].index = index;
        t.entries[k].group = group;
        t.entries[k].groupScore = groupScore;
        t.entries[k].groupRow = 10u + k;
        t.entries[k].groupCol = 20u + k;
        t.entries[k].groupSize = 5u + k;
        t.entries[k].corrected = corrected;
    };
    // An entry whose index equals its group is a leader. Entry 0 (4, 4) is one, while entry 1
    // (index 2 in group 4) is only a member.
    entry(0, 4, 4, 0.9, 1);     // reported, corrected
    entry(1, 2, 4, 0.5, 1);     // member: not reported
    entry(2, 7, 7, 0.0098, 1);  // below the score: not reported nor counted
    // A score of exactly 0.0099 is enough to be reported.
    entry(3, 1, 1, 0.0099, 0);  // reported
    // These totals also count entry 2. The expected 2 reported and 1 processed show the copy
    // counts the entries that pass the score, not these totals.
    t.leaders = 3;
    t.correctedLeaders = 2;
    r.s->RedEyes[5].CenterX = 99;  // stale results are cleared
    CopyResultsToImage(r.s.get(), e.get());
    const AV_Image& s = *r.s;
    EXPECT_EQ(s.RedEyeCount, 2u);
    EXPECT_EQ(s.RedEyeProcessedCount, 1u);
    EXPECT_EQ(s.RedEyes[0].CenterX, 20);
    EXPECT_EQ(s.RedEyes[0].CenterY, 10);
    EXPECT_EQ(s.RedEyes[0].Size, 5);
    EXPECT_EQ(s.RedEyes[0].Reliability, 0.9);
    EXPECT_EQ(s.RedEyes[0].Processed, 1);
    // The second reported eye is entry 3, which is uncorrected, so Processed is 0.
    EXPECT_EQ(s.RedEyes[1].CenterX, 23);
    EXPECT_EQ(s.RedEyes[1].Processed, 0);
    // Slots past the reported ones are zeroed, including a slot that held an earlier value.
    EXPECT_EQ(s.RedEyes[5].CenterX, 0);
}

}  // namespace
