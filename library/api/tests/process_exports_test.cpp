// The analyse and process exports seen from a caller: the checks of the
// records, the steps chosen for an image, the colour corrections that run,
// the results reported and the statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "correction_main.h"
#include "faces/pcn_detector.h"
#include "handle_fixture.h"
#include "imageio/tests/image_fixtures.h"
#include "message_texts.h"
#include "picture_fixture.h"
#include "pipeline/engine_image.h"
#include "pipeline/step_masks.h"
#include "testing/shared_data.h"
#include "zarada_64.h"

namespace {

// Red, green and blue of pixel i, with little relation between them.
void FillColourful(Picture& p, uint32_t seed) {
    // A fixed seed makes each picture reproducible; every channel gets 40 plus 0..179, so values
    // lie in 40..219 and none starts at 0 or 255.
    std::mt19937 rng(seed);
    for (int y = 0; y < p.img.Height; ++y)
        for (int x = 0; x < p.img.Width; ++x) {
            uint8_t* q = p.At(x, y);
            q[0] = uint8_t(40 + rng() % 180);
            q[1] = uint8_t(40 + rng() % 180);
            q[2] = uint8_t(40 + rng() % 180);
        }
}

// Expected error texts are built by joining the stored texts of the function id and the message
// id, in the shape the checks below compare against.
std::string Msg(int32_t id) { return StoredMsgText(id); }

// Clamps to 0..255 before the uint8_t conversion, so 260.4 becomes 255 instead of wrapping and
// -3.1 becomes 0.
double ClampOf(double v) { return v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v); }

class ProcessExportTest : public HandleTest {
  protected:
    // Edits a copy of the stored record and stores it back, so each test changes only the fields
    // its lambda sets.
    void SetPars(const std::function<void(AV_EnhancePars&)>& change) {
        AV_EnhancePars p = Current();
        change(p);
        ASSERT_EQ(gundelclarabelladaisy(handle, &p), 0);
    }
    // Reads the instance's current error text into a buffer of AV_TEXT_SIZE bytes.
    std::string LastError() {
        char text[AV_TEXT_SIZE];
        EXPECT_EQ(plutocarlodaniel(handle, text), 0);
        return text;
    }
};

// ---------------------------------------------------------------------------
// Checks of the handle and the records.

struct CheckRow {
    // Row name, used both as the instantiated test's name and for printing.
    const char* name;
    // Makes the call's records bad; returns the result of the call.
    std::function<int32_t(AV_EnhanceHandle*, Picture&, Picture&)> call;
    // The return code the call must give.
    int32_t code;
    std::function<std::string()> text;  // null: no text checked
};

// Lets gtest print a row by its name instead of dumping the bytes of the functions inside it.
void PrintTo(const CheckRow& row, std::ostream* os) { *os << row.name; }

class RecordCheckTest : public ProcessExportTest, public testing::WithParamInterface<CheckRow> {};

TEST_P(RecordCheckTest, CodeAndText) {
    // Both records are 40 x 40 RGB, 120 bytes a line; each row then breaks one check by changing a
    // field of a record or the call's arguments.
    Picture s(40, 40), d(40, 40);
    FillColourful(s, 1);
    const std::vector<uint8_t> before = s.pixels;
    EXPECT_EQ(GetParam().call(handle, s, d), GetParam().code);
    if (GetParam().text) {
        EXPECT_EQ(LastError(), GetParam().text());
    }
    // A refused call must leave the caller's source pixels as they were.
    if (GetParam().code != 0) {
        EXPECT_EQ(s.pixels, before) << "a refused call touches no pixel";
    }
}

AV_ProcessOptions WholeImage(const AV_Image& img) {
    // Defaults come first, then a crop over the whole picture; bottom and right are inclusive last
    // indices, so a 40 x 40 record gives 39 and 39.
    AV_ProcessOptions o;
    tweetymickeygoofy(&o);
    o.CropBottom = img.Height - 1;
    o.CropRight = img.Width - 1;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Exports, RecordCheckTest,
    testing::Values(
        CheckRow{"NullHandle",
                 [](AV_EnhanceHandle*, Picture& s, Picture&) { return mickeydanielcarl(nullptr, &s.img); },
                 AV_ErrNullHandle, nullptr},
        CheckRow{"WrongVersionByte",
                 [](AV_EnhanceHandle*, Picture& s, Picture&) {
                     // Being static, the buffer stays zero beyond the header and outlives the
                     // lambda; the long double member aligns it for the cast to a handle pointer.
                     static union {
                         unsigned char bytes[8192];
                         long double align;
                     } fake;
                     // Only this header is written; the call must reject the buffer as an instance
                     // with AV_ErrInvalidHandle.
                     const unsigned char head[8] = {'A', 'R', 'V', 'L', 2, 0, 0, 0};
                     std::memcpy(fake.bytes, head, sizeof head);
                     return mickeydanielcarl(reinterpret_cast<AV_EnhanceHandle*>(&fake), &s.img);
                 },
                 AV_ErrInvalidHandle, nullptr},
        CheckRow{"NullRecord",
                 [](AV_EnhanceHandle* h, Picture&, Picture&) { return mickeydanielcarl(h, nullptr); },
                 AV_ErrImageMissing, [] { return Msg(AV_MsgFuncAnalyze) + Msg(AV_MsgImageMissing); }},
        CheckRow{"AnalyseNullRecord",
                 [](AV_EnhanceHandle* h, Picture&, Picture&) { return minniegundelgoofy(h, nullptr); },
                 AV_ErrImageMissing, [] { return Msg(AV_MsgFuncAnalyze) + Msg(AV_MsgImageMissing); }},
        CheckRow{"NoPixels",
                 [](AV_EnhanceHandle* h, Picture& s, Picture&) {
                     // A record without pixel data gives AV_ErrDataMissing.
                     s.img.Data = nullptr;
                     return mickeydanielcarl(h, &s.img);
                 },
                 AV_ErrDataMissing, [] { return Msg(AV_MsgFuncAnalyze) + Msg(AV_MsgDataMissing); }},
        CheckRow{"NullDestination",
                 [](AV_EnhanceHandle* h, Picture& s, Picture&) {
                     // The process export checks its destination the way it checks the source, and
                     // the function part of the text is still the analyse one.
                     return roadrunnermickeygoofy(h, &s.img, nullptr, nullptr);
                 },
                 AV_ErrImageMissing, [] { return Msg(AV_MsgFuncAnalyze) + Msg(AV_MsgDestImageMissing); }},
        CheckRow{"DestinationWithoutPixels",
                 [](AV_EnhanceHandle* h, Picture& s, Picture& d) {
                     d.img.Data = nullptr;
                     return roadrunnermickeygoofy(h, &s.img, &d.img, nullptr);
                 },
                 AV_ErrDataMissing, [] { return Msg(AV_MsgFuncAnalyze) + Msg(AV_MsgDestDataMissing); }},
        CheckRow{"LinesShorterThanTheWidth",
                 [](AV_EnhanceHandle* h, Picture& s, Picture&) {
                     // 40 RGB pixels need 120 bytes a line, so 119 is one byte short.
                     s.img.BytesPerLine = 3 * s.img.Width - 1;
                     return mickeydanielcarl(h, &s.img);
                 },
                 AV_ErrDataMissing, [] { return Msg(AV_MsgFuncAnalyze) + Msg(AV_MsgDataMissing); }},
        CheckRow{"NegativeHeight",
                 [](AV_EnhanceHandle* h, Picture& s, Picture&) {
                     // A negative height is refused in the same way as missing data.
                     s.img.Height = -4;
                     return mickeydanielcarl(h, &s.img);
                 },
                 AV_ErrDataMissing, [] { return Msg(AV_MsgFuncAnalyze) + Msg(AV_MsgDataMissing); }},
        // A grey destination record of one byte a pixel cannot take the
        // three-byte pixels of the converted source.
        CheckRow{"DestinationTooSmallForTheOutput",
                 [](AV_EnhanceHandle* h, Picture& s, Picture& d) {
                     // A 40 x 40 grey record has 40 bytes a line, a third of the 120 that
                     // three-byte output needs.
                     d.img.ColorOrder = AV_Gray;
                     d.img.BytesPerLine = d.img.Width;
                     return roadrunnermickeygoofy(h, &s.img, &d.img, nullptr);
                 },
                 AV_ErrDataMissing, [] { return Msg(AV_MsgFuncAnalyze) + Msg(AV_MsgDestDataMissing); }},
        CheckRow{"InterleaveMismatch",
                 [](AV_EnhanceHandle* h, Picture& s, Picture&) {
                     // The text gives the record's interleave, 1, and then the instance's, 0.
                     s.img.Interleave = AV_LineInt;
                     return mickeydanielcarl(h, &s.img);
                 },
                 AV_ErrInterleave,
                 [] { return Msg(AV_MsgFuncAnalyze) + " (" + Msg(AV_MsgInterleave) + ", 1, not 0)"; }},
        CheckRow{"DestinationInterleaveMismatch",
                 [](AV_EnhanceHandle* h, Picture& s, Picture& d) {
                     // For the destination, the text adds "of dest. image" and gives the value 2.
                     d.img.Interleave = AV_PlaneInt;
                     return roadrunnermickeygoofy(h, &s.img, &d.img, nullptr);
                 },
                 AV_ErrInterleave,
                 [] {
                     return Msg(AV_MsgFuncAnalyze) + " (" + Msg(AV_MsgInterleave) +
                            " of dest. image, 2, not 0)";
                 }},
        CheckRow{"ColourOrderMismatch",
                 [](AV_EnhanceHandle* h, Picture& s, Picture&) {
                     // A BGR record on an RGB instance is refused, and the text names the
                     // instance's order, 1.
                     s.img.ColorOrder = AV_BGR;
                     return mickeydanielcarl(h, &s.img);
                 },
                 AV_ErrColorOrder,
                 [] { return Msg(AV_MsgFuncAnalyze) + " (" + Msg(AV_MsgColorOrder) + ", should be 1)"; }},
        CheckRow{"UndefinedColourOrderNine",
                 [](AV_EnhanceHandle* h, Picture& s, Picture&) {
                     // An order outside the defined ones is not reported as an order mismatch; it
                     // fails the geometry set-up, and only the set-up text is stored.
                     s.img.ColorOrder = 9;
                     return mickeydanielcarl(h, &s.img);
                 },
                 AV_ErrGeometry, [] { return Msg(AV_MsgGeometrySetup); }},
        CheckRow{"UndefinedColourOrderMinusOne",
                 [](AV_EnhanceHandle* h, Picture& s, Picture& d) {
                     // The process export gives the same result for -1.
                     s.img.ColorOrder = -1;
                     return roadrunnermickeygoofy(h, &s.img, &d.img, nullptr);
                 },
                 AV_ErrGeometry, [] { return Msg(AV_MsgGeometrySetup); }},
        CheckRow{"AnalyseUndefinedColourOrderHundred",
                 [](AV_EnhanceHandle* h, Picture& s, Picture&) {
                     // The analyse export gives the same result for 100.
                     s.img.ColorOrder = 100;
                     return minniegundelgoofy(h, &s.img);
                 },
                 AV_ErrGeometry, [] { return Msg(AV_MsgGeometrySetup); }},
        CheckRow{"AlphaOrderOfTheOtherChannelOrder",
                 [](AV_EnhanceHandle* h, Picture& s, Picture&) {
                     // BGRA carries the bytes of BGR, which does not fit the RGB instance, so the
                     // text says the RGB part must match.
                     s.img.ColorOrder = AV_BGRA;
                     s.img.Width = 30;  // 4 bytes a pixel fit the 120-byte lines
                     return mickeydanielcarl(h, &s.img);
                 },
                 AV_ErrColorOrder,
                 [] {
                     return Msg(AV_MsgFuncAnalyze) + " (" + Msg(AV_MsgColorOrder) +
                            ", RGB-part of RGBA-data should fit with object colororder 1)";
                 }},
        CheckRow{"AlphaSourceThreeChannelDestination",
                 [](AV_EnhanceHandle* h, Picture& s, Picture& d) {
                     // An RGBA source with a three-byte RGB destination is refused because both
                     // records must share the same four-byte type.
                     s.img.ColorOrder = AV_RGBA;
                     s.img.Width = 30;
                     return roadrunnermickeygoofy(h, &s.img, &d.img, nullptr);
                 },
                 AV_ErrColorOrder,
                 [] {
                     return Msg(AV_MsgFuncAnalyze) + " (" + Msg(AV_MsgColorOrder) +
                            ", for RGB images, source and dest. need to have both same RGBA type)";
                 }},
        CheckRow{"AlreadyProcessed",
                 [](AV_EnhanceHandle* h, Picture& s, Picture&) {
                     // Under the stored defaults, a record already marked as processed is refused.
                     s.img.Info.AlreadyProcessed = 1;
                     return mickeydanielcarl(h, &s.img);
                 },
                 AV_ErrAlreadyProcessed, [] { return Msg(AV_MsgAlreadyProcessed); }},
        CheckRow{"AlreadyProcessedPassesWithEnhancemodeZero",
                 [](AV_EnhanceHandle* h, Picture& s, Picture&) {
                     // The record is read from the instance and only Enhancemode is set to 0; with
                     // that stored, the same mark is accepted.
                     AV_EnhancePars p;
                     donalddilbertgustav(h, &p);
                     p.Enhancemode = 0;
                     gundelclarabelladaisy(h, &p);
                     s.img.Info.AlreadyProcessed = 1;
                     return mickeydanielcarl(h, &s.img);
                 },
                 0, nullptr},
        CheckRow{"CropBottomAtTheHeight",
                 [](AV_EnhanceHandle* h, Picture& s, Picture& d) {
                     AV_ProcessOptions o = WholeImage(s.img);
                     // The crop is inclusive, so a CropBottom equal to the height is one row past
                     // the picture.
                     o.CropBottom = s.img.Height;
                     return roadrunnermickeygoofy(h, &s.img, &d.img, &o);
                 },
                 AV_ErrCropRectangle, [] { return Msg(AV_MsgGeometrySetup) + Msg(AV_MsgCropRectangle); }},
        CheckRow{"CropLeftRightReversed",
                 [](AV_EnhanceHandle* h, Picture& s, Picture& d) {
                     AV_ProcessOptions o = WholeImage(s.img);
                     // A left edge beyond the right edge is refused.
                     o.CropLeft = 20;
                     o.CropRight = 10;
                     return roadrunnermickeygoofy(h, &s.img, &d.img, &o);
                 },
                 AV_ErrCropRectangle, [] { return Msg(AV_MsgGeometrySetup) + Msg(AV_MsgCropRectangle); }}),
    [](const testing::TestParamInfo<CheckRow>& info) { return info.param.name; });

TEST(ProcessExportLineInstance, RefusesGreyImageAfterTheInterleaveCheck) {
    // On a line-interleaved instance, a grey record with matching interleave passes that check and
    // then fails with AV_ErrOrderInterleave, with a text made of two halves joined by a space.
    AV_EnhanceHandle* h = trackdonaldtick(AV_RGB, AV_LineInt);
    ASSERT_NE(h, nullptr);
    Picture s(40, 40, AV_Gray, 1);
    s.img.Interleave = AV_LineInt;
    EXPECT_EQ(minniegundelgoofy(h, &s.img), AV_ErrOrderInterleave);
    char text[AV_TEXT_SIZE];
    plutocarlodaniel(h, text);
    EXPECT_EQ(std::string(text), Msg(AV_MsgFuncAnalyze) + " (" + Msg(AV_MsgOrderFirstHalf) + " " +
                                     Msg(AV_MsgOrderSecondHalf) + ")");
    trickdonaldtrick(h);
}

// ---------------------------------------------------------------------------
// Steps chosen for an image.

struct SizeRow {
    const char* name;
    int width;
    int height;
    // The kPending bits the analysis must set for this size.
    uint16_t pending;
};

void PrintTo(const SizeRow& row, std::ostream* os) { *os << row.name; }

class PendingStepsTest : public ProcessExportTest, public testing::WithParamInterface<SizeRow> {};

TEST_P(PendingStepsTest, AnalyseSetsTheStepsAllowedForTheSize) {
    // Noise reduction, GA mode, global sharpening and a brightness change are all requested, so
    // every step the size permits is asked for.
    SetPars([](AV_EnhancePars& p) {
        p.NoiseRedMode = 1;
        p.GAmode = 1;
        p.shpglobalstrength = 0.5f;
        p.brightness = 0.2f;
    });
    Picture s(GetParam().width, GetParam().height);
    FillColourful(s, 2);
    // Only the analyse export runs, so the pending mask is the decision made before any step runs.
    ASSERT_EQ(minniegundelgoofy(handle, &s.img), 0);
    ASSERT_NE(s.img.EngineImage, nullptr);
    EXPECT_EQ(s.Engine().pendingSteps, GetParam().pending);
    // The random fill holds no face, so none is recorded.
    EXPECT_EQ(s.Engine().faceCount, 0u);
}

// A side of 31 drops every size-bound step, while 32 x 32 keeps all seven requested ones.
INSTANTIATE_TEST_SUITE_P(Exports, PendingStepsTest,
                         testing::Values(
                             // Global sharpening and the colour table do not depend on the size.
                             SizeRow{"Narrow31x1000", 31, 1000, kPendingGlobalSharpening | kPendingColorLut},
                             SizeRow{"Short1000x31", 1000, 31, kPendingGlobalSharpening | kPendingColorLut},
                             SizeRow{"Smallest32x32", 32, 32,
                                     kPendingNoiseReduction | kPendingEnhancement | kPendingRedEye |
                                         kPendingLocalSharpening | kPendingGlobalSharpening |
                                         kPendingColorLut | kPendingGrain}),
                         [](const testing::TestParamInfo<SizeRow>& info) { return info.param.name; });

TEST_F(ProcessExportTest, EnhancemodeThreeGetsNoColourTable) {
    // Enhancemode 3 still asks for the enhancement step but not for the colour table, even with a
    // brightness change.
    SetPars([](AV_EnhancePars& p) {
        p.Enhancemode = 3;
        p.brightness = 0.2f;
    });
    Picture s(64, 64);
    FillColourful(s, 3);
    ASSERT_EQ(minniegundelgoofy(handle, &s.img), 0);
    EXPECT_TRUE(s.Engine().pendingSteps & kPendingEnhancement);
    EXPECT_FALSE(s.Engine().pendingSteps & kPendingColorLut);
}

TEST_F(ProcessExportTest, ShadowOptionAsksForTheColourTable) {
    Picture s(64, 64);
    FillColourful(s, 4);
    AV_ProcessOptions o = WholeImage(s.img);
    // Under the stored defaults, the shadow option on its own makes the colour table run.
    o.ShadowCorrection = 0.2f;
    ASSERT_EQ(roadrunnermickeygoofy(handle, &s.img, &s.img, &o), 0);
    EXPECT_EQ(s.Engine().doneMask & kDoneColorLut, kDoneColorLut);
    // Under Enhancemode 2, the same option no longer runs the colour table.
    SetPars([](AV_EnhancePars& p) { p.Enhancemode = 2; });
    FillColourful(s, 4);
    s.img.Info.AlreadyProcessed = 0;  // the first call marked the picture
    ASSERT_EQ(roadrunnermickeygoofy(handle, &s.img, &s.img, &o), 0);
    EXPECT_EQ(s.Engine().doneMask & kDoneColorLut, 0u);
}

// The steps that later builds add run through their wrappers but leave the
// image untouched, so their pending bits stay and no done bit of theirs
// appears; the face step, the enhancement and the sharpening run (the local
// sharpening skips a 64 x 64 image by its size rule).
TEST_F(ProcessExportTest, EveryDecidedStepRuns) {
    SetPars([](AV_EnhancePars& p) {
        p.NoiseRedMode = 1;
        p.GAmode = 1;
        p.shpglobalstrength = 0.5f;
    });
    Picture s(64, 64);
    FillColourful(s, 5);
    // mickeydanielcarl analyses and processes in one call, so a pending bit left afterwards
    // belongs to a step that did not clear it.
    ASSERT_EQ(mickeydanielcarl(handle, &s.img), 0);
    // No red-eye step is left pending, and nothing red was there to correct.
    EXPECT_EQ(s.Engine().pendingSteps & kPendingRedEye, 0);
    EXPECT_EQ(s.img.RedEyeProcessedCount, 0u);
    // A library built without the face networks searches no faces.
    const uint32_t faces = CAE_PCNDetector::NetworksEmbedded() ? kDoneFaces : 0u;
    EXPECT_EQ(s.Engine().doneMask & (kDoneFaces | kDoneEnhancement), faces | kDoneEnhancement);
    // Noise reduction and grain run (the estimated noise strength decides
    // whether the filter touches the picture); both sharpening steps run, the
    // local one leaving a picture this small alone.
    EXPECT_EQ(s.Engine().pendingSteps & (kPendingNoiseReduction | kPendingGrain | kPendingLocalSharpening |
                                         kPendingGlobalSharpening),
              0);
    // The local step clears its pending bit but sets no done bit on a 64 x 64 picture.
    EXPECT_EQ(s.Engine().doneMask & (kDoneLocalSharpening | kDoneGlobalSharpening), kDoneGlobalSharpening);
    // GaApplied and GlobalShpApplied report to the caller that the GA step and the global
    // sharpening ran.
    EXPECT_EQ(s.img.GaApplied, 1);
    EXPECT_EQ(s.img.GlobalShpApplied, 1);
}

// The instance's step times cover the steps of the last call only: a
// call without the grain step leaves no grain time of the call before.
TEST_F(ProcessExportTest, StepTimesAreThoseOfTheLastCall) {
    // Reads the time recorded for one step on the instance.
    const auto Time = [&](AV_Step step) { return handle->stepTimes.nanoseconds[int(step)]; };
    SetPars([](AV_EnhancePars& p) { p.GAmode = 1; });
    Picture first(64, 64);
    FillColourful(first, 5);
    ASSERT_EQ(mickeydanielcarl(handle, &first.img), 0);
    // With GAmode 1, the grain, monochrome and enhancement steps all record a time.
    EXPECT_GT(Time(AV_Step::Grain), 0);
    EXPECT_GT(Time(AV_Step::Monochrome), 0);
    EXPECT_GT(Time(AV_Step::Enhancement), 0);
    SetPars([](AV_EnhancePars& p) { p.GAmode = 0; });
    Picture second(64, 64);
    FillColourful(second, 6);
    ASSERT_EQ(mickeydanielcarl(handle, &second.img), 0);
    // With GAmode 0, the grain time is zero instead of the first call's value, and no resize ran
    // in either call.
    EXPECT_EQ(Time(AV_Step::Grain), 0);
    EXPECT_GT(Time(AV_Step::Enhancement), 0);
    EXPECT_EQ(Time(AV_Step::Resize), 0);
}

// ---------------------------------------------------------------------------
// Colour corrections through the exports.

TEST_F(ProcessExportTest, SaturationMinusOneTurnsAColourImageGrey) {
    // Enhancemode 0 leaves only the manual corrections, and saturation -1 must make the channels
    // of every pixel equal.
    SetPars([](AV_EnhancePars& p) {
        p.Enhancemode = 0;
        p.saturation = -1.0f;
    });
    Picture s(64, 48);
    FillColourful(s, 6);
    ASSERT_EQ(mickeydanielcarl(handle, &s.img), 0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t* q = s.At(x, y);
            ASSERT_TRUE(q[0] == q[1] && q[1] == q[2]) << x << "," << y;
        }
}

TEST_F(ProcessExportTest, BrightnessRaisesTheMeanOfMidGrey) {
    SetPars([](AV_EnhancePars& p) { p.brightness = 0.5f; });
    Picture s(64, 64);
    // Pixel i/3 gets 118 + (i/3 % 21), so values run from 118 to 138 with a mean near 128, equal
    // in all three channels.
    for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = uint8_t(118 + (i / 3) % 21);
    double before = 0.0, after = 0.0;
    for (uint8_t v : s.pixels) before += v;
    ASSERT_EQ(mickeydanielcarl(handle, &s.img), 0);
    for (uint8_t v : s.pixels) after += v;
    // The mean must rise by more than 5 of 255.
    EXPECT_GT(after / s.pixels.size(), before / s.pixels.size() + 5.0);
}

TEST_F(ProcessExportTest, ShadowLiftRaisesDarkPixelsAndKeepsTheBrightest) {
    Picture s(256, 40);
    // Column x holds x in all three channels, a ramp from 0 at the left to 255 at column 255.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 256; ++x) std::memset(s.At(x, y), x, 3);
    const std::vector<uint8_t> before = s.pixels;
    AV_ProcessOptions o = WholeImage(s.img);
    o.ShadowCorrection = 0.5f;
    ASSERT_EQ(roadrunnermickeygoofy(handle, &s.img, &s.img, &o), 0);
    for (int x : {10, 20, 30, 40})
        EXPECT_GT(s.At(x, 5)[1], before[size_t(5) * s.img.BytesPerLine + size_t(x) * 3 + 1]) << x;
    // The brightest column keeps 255 in every channel.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(s.At(255, 5)[c], 255);
}

TEST(ProcessExportOrders, BgrAndRgbInstancesGiveTheSamePicture) {
    // The BGR picture holds the same colours as the RGB one, with the first and third bytes
    // swapped.
    Picture rgb(80, 60, AV_RGB), bgr(80, 60, AV_BGR);
    FillColourful(rgb, 7);
    for (size_t i = 0; i < rgb.pixels.size(); i += 3) {
        bgr.pixels[i] = rgb.pixels[i + 2];
        bgr.pixels[i + 1] = rgb.pixels[i + 1];
        bgr.pixels[i + 2] = rgb.pixels[i];
    }
    for (Picture* p : {&rgb, &bgr}) {
        // Each picture gets an instance of its own order and the same corrections.
        AV_EnhanceHandle* h = trackdonaldtick(p->img.ColorOrder, AV_PixelInt);
        ASSERT_NE(h, nullptr);
        AV_EnhancePars pars;
        donalddilbertgustav(h, &pars);
        pars.brightness = 0.2f;
        pars.saturation = 0.3f;
        pars.r = 0.1f;
        pars.b = -0.1f;
        ASSERT_EQ(gundelclarabelladaisy(h, &pars), 0);
        EXPECT_EQ(mickeydanielcarl(h, &p->img), 0);
        trickdonaldtrick(h);
    }
    size_t differing = 0;
    // After processing, every BGR pixel must still be its RGB pixel with the bytes swapped; the
    // count of pixels that differ must be zero.
    for (size_t i = 0; i < rgb.pixels.size(); i += 3)
        if (bgr.pixels[i] != rgb.pixels[i + 2] || bgr.pixels[i + 1] != rgb.pixels[i + 1] ||
            bgr.pixels[i + 2] != rgb.pixels[i])
            ++differing;
    EXPECT_EQ(differing, 0u);
}

// The noise strength the analysis reports for one noisy picture does not
// depend on the colour order of its record or on an alpha byte, whatever
// value the alpha bytes hold.
TEST(ProcessExportOrders, NoiseStrengthIsTheSameInEveryOrder) {
    // instanceOrder is the three-byte order each instance is created with; a four-byte record must
    // match it in the order of its colour bytes.
    struct OrderRow {
        const char* name;
        int32_t order;
        int32_t instanceOrder;
        int red, green, blue, alpha;  // byte of each in a pixel (alpha -1: none)
    };
    const OrderRow rows[] = {
        {"Rgb", AV_RGB, AV_RGB, 0, 1, 2, -1},  {"Bgr", AV_BGR, AV_BGR, 2, 1, 0, -1},
        {"Bgra", AV_BGRA, AV_BGR, 2, 1, 0, 3}, {"Rgba", AV_RGBA, AV_RGB, 0, 1, 2, 3},
        {"Abgr", AV_ABGR, AV_BGR, 3, 2, 1, 0}, {"Argb", AV_ARGB, AV_RGB, 1, 2, 3, 0},
    };
    std::mt19937 rng(31);
    // Gaussian noise with a sigma of 5 is added to a smooth ramp.
    std::normal_distribution<double> noise(0.0, 5.0);
    const int w = 320, h = 240;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(ClampOf(70.0 + double(i / 3 % w) * 100.0 / w + 20.0 * double(i % 3) + noise(rng)));
    double reference = -1.0;
    for (const OrderRow& row : rows) {
        for (uint8_t alpha : {uint8_t(0), uint8_t(255)}) {
            // Records with an alpha byte run once with alpha 0 and once with 255; those without
            // run only once.
            if (row.alpha < 0 && alpha != 0) continue;
            // Four bytes a pixel with alpha, three without.
            const int bytes = row.alpha < 0 ? 3 : 4;
            Picture p(w, h, row.order, bytes);
            // Copies the same colours into each layout, at the byte positions the row names.
            for (size_t i = 0; i < size_t(w) * h; ++i) {
                uint8_t* q = p.pixels.data() + i * bytes;
                q[row.red] = rgb[i * 3];
                q[row.green] = rgb[i * 3 + 1];
                q[row.blue] = rgb[i * 3 + 2];
                if (row.alpha >= 0) q[row.alpha] = alpha;
            }
            AV_EnhanceHandle* handle = trackdonaldtick(row.instanceOrder, AV_PixelInt);
            ASSERT_NE(handle, nullptr);
            AV_EnhancePars pars;
            donalddilbertgustav(handle, &pars);
            pars.NoiseRedMode = 1;
            ASSERT_EQ(gundelclarabelladaisy(handle, &pars), 0);
            EXPECT_EQ(mickeydanielcarl(handle, &p.img), 0) << row.name;
            trickdonaldtrick(handle);
            // The first run sets the reference, and every later run must match it exactly, not
            // just closely.
            if (reference < 0.0) reference = p.img.NoiseStrength;
            EXPECT_GT(p.img.NoiseStrength, 0.0) << row.name;
            EXPECT_EQ(p.img.NoiseStrength, reference) << row.name << " alpha " << int(alpha);
        }
    }
}

// ---------------------------------------------------------------------------
// Destinations.

TEST_F(ProcessExportTest, DistinctDestinationOfTheSameSizeGetsTheResult) {
    SetPars([](AV_EnhancePars& p) { p.brightness = 0.3f; });
    Picture s(64, 48), d(64, 48);
    FillColourful(s, 8);
    const std::vector<uint8_t> original = s.pixels;
    AV_ProcessOptions o = WholeImage(s.img);
    // WholeImage of the source equals the destination's size, so no resize takes place; the error
    // text is printed if the call fails.
    ASSERT_EQ(roadrunnermickeygoofy(handle, &s.img, &d.img, &o), 0) << LastError();
    EXPECT_NE(d.pixels, original);
    // Under the default sequence, both records end up with the same corrected pixels.
    EXPECT_EQ(d.pixels, s.pixels);
    // The destination reports factor 1, a region covering the whole 64 x 48 picture, and the same
    // working image as the source.
    EXPECT_EQ(d.img.ResizeFactorX, 1.0);
    EXPECT_EQ(d.img.RoiBottom, 47);
    EXPECT_EQ(d.img.RoiRight, 63);
    EXPECT_EQ(d.img.EngineImage, s.img.EngineImage);
}

// Sequence mode 2 resizes (here: copies) first, so the corrections work on
// the destination and the source keeps its pixels.
TEST_F(ProcessExportTest, ResizeFirstCorrectsTheDestinationOnly) {
    SetPars([](AV_EnhancePars& p) {
        p.brightness = 0.3f;
        p.ProcessingSequence = 2;
    });
    Picture s(64, 48), d(64, 48);
    FillColourful(s, 14);
    const std::vector<uint8_t> original = s.pixels;
    AV_ProcessOptions o = WholeImage(s.img);
    ASSERT_EQ(roadrunnermickeygoofy(handle, &s.img, &d.img, &o), 0) << LastError();
    // The source keeps its pixels while the destination gets the corrections.
    EXPECT_EQ(s.pixels, original);
    EXPECT_NE(d.pixels, original);
}

// The steps that run on the destination after a resize-first copy report to
// the working image, like the others: their done flags reach both records
// and no pending bit stays behind for a later call. The 128 x 96 source is
// too small for local sharpening unless it has been resized first. The
// noise reduction is kept weak enough for the noise analysis to leave the
// sharpening on, which the destination follows as the source does.
TEST_F(ProcessExportTest, StepsAfterAResizeFirstReportTheirResults) {
    for (int32_t sequence : {0, 2}) {
        // Local sharpening is expected to be reported only when the resize runs first.
        const int16_t sharpened = sequence == 2 ? 1 : 0;
        SetPars([sequence](AV_EnhancePars& p) {
            p.ProcessingSequence = sequence;
            p.SHPmode = 1;
            p.NoiseRedMode = 2;
            p.nrstrength = 0.1f;
        });
        Picture s(128, 96), d(64, 48);
        FillColourful(s, 23);
        // With no options, the whole 128 x 96 source goes into the 64 x 48 destination.
        ASSERT_EQ(roadrunnermickeygoofy(handle, &s.img, &d.img, nullptr), 0) << LastError();
        for (const AV_Image* img : {&s.img, &d.img}) {
            // Both records report the noise reduction in each sequence.
            EXPECT_EQ(img->NrApplied, 1) << "sequence " << sequence;
            EXPECT_EQ(img->LocalShpApplied, sharpened) << "sequence " << sequence;
        }
        EXPECT_EQ(s.Engine().pendingSteps & (kPendingNoiseReduction | kPendingLocalSharpening), 0)
            << "sequence " << sequence;
    }
}

TEST_F(ProcessExportTest, FailingStepStoresTheEndTime) {
    // A sentinel end time that the failed call must overwrite.
    handle->clockEnd = -12345;
    // RunCorrectionSteps without records fails with AV_ErrImageMissing but still stores the end
    // time.
    ASSERT_EQ(RunCorrectionSteps(handle, nullptr, nullptr), AV_ErrImageMissing);
    EXPECT_NE(handle->clockEnd, -12345);
}

TEST_F(ProcessExportTest, UnusableInputProfileFailsTheSetUp) {
    Picture s(64, 48);
    FillColourful(s, 16);
    // 600 bytes of one repeated value are not a usable profile, so the set-up fails with
    // AV_ErrCmsSetup.
    std::vector<unsigned char> garbage(600, 0x5A);
    s.img.Info.IccInputProfile = garbage.data();
    s.img.Info.IccInputProfileSize = int32_t(garbage.size());
    EXPECT_EQ(mickeydanielcarl(handle, &s.img), AV_ErrCmsSetup);
    // rfind from position 0 checks that the text starts with the set-up message; more text may
    // follow it.
    EXPECT_EQ(LastError().rfind(Msg(AV_MsgCmsSetup), 0), 0u) << LastError();
    // The pointers are cleared so the record no longer refers to the vector once it is destroyed.
    s.img.Info.IccInputProfile = nullptr;
    s.img.Info.IccInputProfileSize = 0;
}

TEST_F(ProcessExportTest, CropWithTheSourceAsDestinationIsIgnored) {
    Picture s(64, 48);
    FillColourful(s, 10);
    // A crop from 5, 5 to 20, 20, with the source used as its own destination.
    AV_ProcessOptions o;
    tweetymickeygoofy(&o);
    o.CropTop = o.CropLeft = 5;
    o.CropBottom = o.CropRight = 20;
    ASSERT_EQ(roadrunnermickeygoofy(handle, &s.img, &s.img, &o), 0);
    // The region still covers the whole 64 x 48 picture.
    EXPECT_EQ(s.img.RoiTop, 0);
    EXPECT_EQ(s.img.RoiBottom, 47);
    EXPECT_EQ(s.img.RoiRight, 63);
}

// ---------------------------------------------------------------------------
// Resize through the process export.

AV_ProcessOptions Crop(int32_t mode, int top, int left, int bottom, int right) {
    // Defaults first, then the resize mode and an inclusive crop rectangle.
    AV_ProcessOptions o;
    tweetymickeygoofy(&o);
    o.ResizeMode = mode;
    o.CropTop = top;
    o.CropLeft = left;
    o.CropBottom = bottom;
    o.CropRight = right;
    return o;
}

// Integer clamp to 0..255, used to turn expected sums into the bytes the library writes.
int ClampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

TEST_F(ProcessExportTest, DestinationTwiceTheCropReportsFactorTwoAndTheCrop) {
    // NeutralPars keeps the other steps from changing pixels, so the checks see only the resize.
    SetPars(NeutralPars);
    Picture s(64, 48), d(40, 30);
    FillColourful(s, 9);
    // Rows 5..19 and columns 10..29 give a 20 x 15 crop, half the 40 x 30 destination, so the
    // factor is 2 in both directions.
    AV_ProcessOptions o = Crop(0, 5, 10, 19, 29);
    ASSERT_EQ(roadrunnermickeygoofy(handle, &s.img, &d.img, &o), 0) << LastError();
    // Both records report the same factor, the same region and the applied resize.
    for (const AV_Image* img : {&s.img, &d.img}) {
        EXPECT_EQ(img->ResizeFactorX, 2.0);
        EXPECT_EQ(img->ResizeFactorY, 2.0);
        EXPECT_EQ(img->RoiTop, 5);
        EXPECT_EQ(img->RoiLeft, 10);
        EXPECT_EQ(img->RoiBottom, 19);
        EXPECT_EQ(img->RoiRight, 29);
        EXPECT_EQ(img->ResizeApplied, 1);
    }
}

TEST_F(ProcessExportTest, WholeSourceIntoAnotherSizeIsResampled) {
    SetPars(NeutralPars);
    // Without options, the whole 64 x 48 source goes into a 128 x 96 destination, a factor of 2.
    Picture s(64, 48), d(128, 96);
    FillColourful(s, 9);
    ASSERT_EQ(roadrunnermickeygoofy(handle, &s.img, &d.img, nullptr), 0) << LastError();
    EXPECT_EQ(d.img.ResizeFactorX, 2.0);
    EXPECT_EQ(d.img.RoiBottom, 47);
    // The destination must no longer be all zeros.
    EXPECT_NE(d.pixels, std::vector<uint8_t>(d.pixels.size(), 0));
}

// Half size with the cubic kernel: weights -4, 36, 36, -4 on columns
// 2i - 1 .. 2i + 2 (the edge repeated); rows of a ramp along x are equal,
// so the vertical pass keeps them.
TEST_F(ProcessExportTest, HalfSizeBicubicOfARampFollowsTheCubicFormula) {
    SetPars(NeutralPars);
    Picture s(64, 32), d(32, 16);
    // Channel c of column x holds 10 + 3x + 7c, at most 213, so no value clips.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c) s.At(x, y)[c] = uint8_t(10 + 3 * x + 7 * c);
    const std::vector<uint8_t> source = s.pixels;
    // Column indices are clamped to 0..63, which repeats the edge column.
    auto at = [&](int x, int c) { return int(source[size_t(std::min(std::max(x, 0), 63)) * 3 + c]); };
    // Mode 1 over the whole 64 x 32 source into 32 x 16, half size.
    AV_ProcessOptions o = Crop(1, 0, 0, 31, 63);
    ASSERT_EQ(roadrunnermickeygoofy(handle, &s.img, &d.img, &o), 0) << LastError();
    for (int y = 0; y < 16; ++y)
        for (int i = 0; i < 32; ++i)
            for (int c = 0; c < 3; ++c) {
                // The weights sum to 64, so (sum + 32) >> 6 rounds the weighted mean; for example,
                // column 1 of channel 0 uses source columns 1..4 with 13, 16, 19, 22: -52 + 576 +
                // 684 - 88 = 1120, and (1120 + 32) >> 6 = 18.
                const int sum =
                    -4 * at(2 * i - 1, c) + 36 * at(2 * i, c) + 36 * at(2 * i + 1, c) - 4 * at(2 * i + 2, c);
                ASSERT_EQ(d.At(i, y)[c], ClampByte((sum + 32) >> 6)) << "column " << i << " row " << y;
            }
}

// The grain goes into the working image before the resize, so a half-size
// destination carries it.
TEST_F(ProcessExportTest, GrainSurvivesAResizeToHalfSize) {
    // Mode 0 is the control: without grain, the flat picture must stay flat.
    for (int32_t mode : {0, 1}) {
        SetPars([mode](AV_EnhancePars& p) {
            NeutralPars(p);
            p.GAmode = mode;
            p.gastrength = 0.5f;
        });
        Picture s(128, 96), d(64, 48);
        // A flat source of grey 128, so any spread in the destination comes from the grain.
        std::fill(s.pixels.begin(), s.pixels.end(), uint8_t(128));
        ASSERT_EQ(roadrunnermickeygoofy(handle, &s.img, &d.img, nullptr), 0) << LastError();
        const auto [low, high] = std::minmax_element(d.pixels.begin(), d.pixels.end());
        if (mode == 0) {
            EXPECT_EQ(*low, *high);
        } else {
            EXPECT_LT(*low, *high);
            EXPECT_EQ(d.img.GaApplied, 1);
        }
    }
}

TEST_F(ProcessExportTest, NearestNeighbourPicksTheSourcePixelOfEachPosition) {
    SetPars(NeutralPars);
    Picture s(50, 40), d(45, 13);
    FillColourful(s, 21);
    const std::vector<uint8_t> source = s.pixels;
    AV_ProcessOptions o = Crop(4, 3, 5, 28, 34);  // 30 x 26: scale 1.5 and 0.5
    ASSERT_EQ(roadrunnermickeygoofy(handle, &s.img, &d.img, &o), 0) << LastError();
    // Positions left + (x + 0.5) / scale, accumulated step by step.
    double row = 3 + 0.5 / 0.5;
    for (int y = 0; y < 13; ++y, row += 1.0 / 0.5) {
        double column = 5 + 0.5 / 1.5;
        for (int x = 0; x < 45; ++x, column += 1.0 / 1.5)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(d.At(x, y)[c], source[(size_t(row) * 50 + size_t(column)) * 3 + c])
                    << x << "," << y;
    }
}

TEST_F(ProcessExportTest, CropOfTheDestinationSizeIsAnExactCrop) {
    SetPars(NeutralPars);
    Picture s(64, 48), d(32, 24);
    FillColourful(s, 22);
    const std::vector<uint8_t> source = s.pixels;
    // Rows 7..30 and columns 9..40 form a 32 x 24 crop, exactly the destination's size, so each
    // destination row must be a byte copy of the source.
    AV_ProcessOptions o = Crop(1, 7, 9, 30, 40);
    ASSERT_EQ(roadrunnermickeygoofy(handle, &s.img, &d.img, &o), 0) << LastError();
    for (int y = 0; y < 24; ++y)
        ASSERT_EQ(std::memcmp(d.At(0, y), &source[(size_t(y + 7) * 64 + 9) * 3], 32 * 3), 0) << "row " << y;
}

TEST_F(ProcessExportTest, FourfoldEnlargementOfAFlatImageStaysFlat) {
    SetPars(NeutralPars);
    // 20 x 15 into 80 x 60 without options, a factor of 4.
    Picture s(20, 15), d(80, 60);
    for (size_t i = 0; i < s.pixels.size(); i += 3) {
        s.pixels[i] = 90;
        s.pixels[i + 1] = 140;
        s.pixels[i + 2] = 200;
    }
    ASSERT_EQ(roadrunnermickeygoofy(handle, &s.img, &d.img, nullptr), 0) << LastError();
    // Every destination pixel must hold the source colour exactly, so any rounding drift in the
    // kernel would show here.
    for (size_t i = 0; i < d.pixels.size(); i += 3) {
        ASSERT_EQ(d.pixels[i], 90) << i;
        ASSERT_EQ(d.pixels[i + 1], 140) << i;
        ASSERT_EQ(d.pixels[i + 2], 200) << i;
    }
}

// The alpha planes of the records are resampled bilinearly whatever the
// mode: twice the size gives weights 16, 48 from columns k - 1, k for even
// x and 48, 16 from k, k + 1 for odd x (k = x / 2).
TEST_F(ProcessExportTest, AlphaPlanesAreResampled) {
    SetPars(NeutralPars);
    Picture s(32, 16), d(64, 32);
    FillColourful(s, 23);
    std::vector<uint8_t> alpha(32 * 16), alphaOut(64 * 32, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) alpha[size_t(y) * 32 + x] = uint8_t(7 * x + 3);
    // Both records carry a separate alpha plane matching their own size.
    s.img.Info.AlphaPresent = 1;
    s.img.Info.AlphaData = alpha.data();
    s.img.Info.AlphaSize = int32_t(alpha.size());
    d.img.Info.AlphaPresent = 1;
    d.img.Info.AlphaData = alphaOut.data();
    d.img.Info.AlphaSize = int32_t(alphaOut.size());
    AV_ProcessOptions o = Crop(1, 0, 0, 15, 31);
    ASSERT_EQ(roadrunnermickeygoofy(handle, &s.img, &d.img, &o), 0) << LastError();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const int k = x / 2;
            // Row 0 of the source plane stands for every row, and the edge columns repeat; for
            // example, x = 4 gives k = 2, a = 10, b = 17 and (160 + 816 + 32) >> 6 = 15, while x =
            // 5 gives a = 17, b = 24 and (816 + 384 + 32) >> 6 = 19.
            const int a = alpha[size_t(x % 2 == 0 ? std::max(k - 1, 0) : k)];
            const int b = alpha[size_t(x % 2 == 0 ? k : std::min(k + 1, 31))];
            const int expected = x % 2 == 0 ? (16 * a + 48 * b + 32) >> 6 : (48 * a + 16 * b + 32) >> 6;
            ASSERT_EQ(alphaOut[size_t(y) * 64 + x], expected) << x << "," << y;
        }
    // The plane pointers are cleared before the vectors go away.
    s.img.Info.AlphaData = nullptr;
    d.img.Info.AlphaData = nullptr;
}

struct AlphaByteRow {
    const char* name;
    // Value written into the source's AlphaPresent.
    int32_t alphaPresent;
    // ResizeMode passed in the options.
    int32_t resizeMode;
};

void PrintTo(const AlphaByteRow& row, std::ostream* os) { *os << row.name; }

class ResizeAlphaByteTest : public ProcessExportTest, public testing::WithParamInterface<AlphaByteRow> {};

// The alpha byte of a four-byte order is resampled with the colours in every
// mode, whether or not the record says it carries alpha; the caller's fill
// of the destination's alpha bytes never shows through.
TEST_P(ResizeAlphaByteTest, FourByteOrdersKeepTheirAlphaBytes) {
    SetPars(NeutralPars);
    // 24 x 16 RGBA into 48 x 32, a factor of 2.
    Picture s(24, 16, AV_RGBA, 4), d(48, 32, AV_RGBA, 4);
    for (size_t i = 0; i < s.pixels.size(); i += 4) {
        // Red ramps up and blue ramps down along x, while green and alpha are flat at 120 and 200.
        s.pixels[i] = uint8_t(i / 4 % 24 * 9);
        s.pixels[i + 1] = 120;
        s.pixels[i + 2] = uint8_t(200 - i / 4 % 24 * 5);
        s.pixels[i + 3] = 200;
    }
    // The destination's alpha bytes are pre-filled with 77, so any alpha byte not written by the
    // resize shows as 77.
    for (size_t i = 3; i < d.pixels.size(); i += 4) d.pixels[i] = 77;
    s.img.Info.AlphaPresent = GetParam().alphaPresent;
    AV_ProcessOptions o = Crop(GetParam().resizeMode, 0, 0, 15, 23);
    ASSERT_EQ(roadrunnermickeygoofy(handle, &s.img, &d.img, &o), 0) << LastError();
    for (size_t i = 0; i < d.pixels.size(); i += 4) {
        // A flat channel must stay flat under every kernel, so green must be 120 and alpha 200
        // everywhere.
        ASSERT_EQ(d.pixels[i + 3], 200) << i / 4;
        ASSERT_EQ(d.pixels[i + 1], 120) << i / 4;
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, ResizeAlphaByteTest,
                         testing::Values(AlphaByteRow{"AlphaPresentNotSetDefault", 0, 0},
                                         AlphaByteRow{"AlphaPresentNotSetBicubic", 0, 1},
                                         AlphaByteRow{"AlphaPresentNotSetBiquadratic", 0, 2},
                                         AlphaByteRow{"AlphaPresentNotSetBilinear", 0, 3},
                                         AlphaByteRow{"AlphaPresentNotSetNearest", 0, 4},
                                         AlphaByteRow{"AlphaInThePixelsDefault", 1, 0},
                                         AlphaByteRow{"AlphaInThePixelsBicubic", 1, 1},
                                         AlphaByteRow{"AlphaInThePixelsNearest", 1, 4}),
                         [](const testing::TestParamInfo<AlphaByteRow>& info) { return info.param.name; });

// With an input and an output profile the residual of the direct transform
// is resampled with the pixels: a flat picture comes out enlarged exactly as
// it comes out at its own size.
TEST_F(ProcessExportTest, ResidualOfTheDirectTransformIsResampled) {
    // The profiles are read from the shared test data; when the files are absent the vectors stay
    // empty and the test is skipped.
    std::ifstream fa(testing_support::SharedDir() + "/testdata/icc/AdobeRGB1998.icc", std::ios::binary);
    std::ifstream fp(testing_support::SharedDir() + "/testdata/icc/ProPhotoRGB.icc", std::ios::binary);
    std::vector<unsigned char> adobe((std::istreambuf_iterator<char>(fa)), std::istreambuf_iterator<char>());
    std::vector<unsigned char> prophoto((std::istreambuf_iterator<char>(fp)),
                                        std::istreambuf_iterator<char>());
    if (adobe.empty() || prophoto.empty()) GTEST_SKIP() << "shared ICC profiles not found";
    SetPars(NeutralPars);
    std::vector<uint8_t> results[2];
    // The first run keeps the picture's own size and the second doubles it.
    const int sizes[2][2] = {{24, 16}, {48, 32}};
    for (int k = 0; k < 2; ++k) {
        Picture s(24, 16), d(sizes[k][0], sizes[k][1]);
        // A flat colour of 200, 60, 30, so every output pixel should come out the same.
        for (size_t i = 0; i < s.pixels.size(); i += 3) {
            s.pixels[i] = 200;
            s.pixels[i + 1] = 60;
            s.pixels[i + 2] = 30;
        }
        s.img.Info.IccInputProfile = adobe.data();
        s.img.Info.IccInputProfileSize = int32_t(adobe.size());
        s.img.Info.IccOutputProfile = prophoto.data();
        s.img.Info.IccOutputProfileSize = int32_t(prophoto.size());
        ASSERT_EQ(roadrunnermickeygoofy(handle, &s.img, &d.img, nullptr), 0) << LastError();
        // An output different from the input colour shows the profiles were applied.
        EXPECT_FALSE(d.pixels[0] == 200 && d.pixels[1] == 60 && d.pixels[2] == 30)
            << "output profile applied";
        results[k] = d.pixels;
        // The profile pointers are cleared before the next pass and before the vectors go away.
        s.img.Info.IccInputProfile = s.img.Info.IccOutputProfile = nullptr;
        s.img.Info.IccInputProfileSize = s.img.Info.IccOutputProfileSize = 0;
    }
    // i % 3 picks the matching channel of the first pixel of the same-size result, which every
    // enlarged byte must equal; the next loop checks that the same-size result is flat as well.
    for (size_t i = 0; i < results[1].size(); ++i) ASSERT_EQ(results[1][i], results[0][i % 3]) << i;
    for (size_t i = 0; i < results[0].size(); ++i) ASSERT_EQ(results[0][i], results[0][i % 3]) << i;
}

// ---------------------------------------------------------------------------
// Noise estimation through the analyse export.

// Added Gaussian noise raises the block statistics and the probability
// they give before the trained models; the reported strength is the final
// probability.
TEST_F(ProcessExportTest, AddedNoiseRaisesTheNoiseFeatures) {
    SetPars([](AV_EnhancePars& p) {
        NeutralPars(p);
        // Only the noise analysis is switched on.
        p.NoiseRedMode = 1;
    });
    std::mt19937 rng(4);
    // Gaussian noise with a sigma of 4, used for the second picture only.
    std::normal_distribution<double> gauss(0.0, 4.0);
    AE_NoiseAnalysis results[2];
    for (int noisy = 0; noisy < 2; ++noisy) {
        Picture s(256, 192);
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 256; ++x)
                for (int c = 0; c < 3; ++c) {
                    const double v =
                        70.0 + 30.0 * x / 256 + 20.0 * y / 192 + 25.0 * c + (noisy ? gauss(rng) : 0.0);
                    s.At(x, y)[c] = uint8_t(ClampByte(int(std::lround(v))));
                }
        ASSERT_EQ(mickeydanielcarl(handle, &s.img), 0) << LastError();
        results[noisy] = s.Engine().noise;
        // Each call must have run the noise estimation and report noiseProbability as
        // NoiseStrength.
        EXPECT_NE(s.Engine().doneMask & kDoneNoiseEstimated, 0u);
        EXPECT_EQ(s.img.NoiseStrength, s.Engine().noise.noiseProbability);
    }
    // Each of these four values must be higher for the noisy picture.
    EXPECT_GT(results[1].meanLumaNoise, results[0].meanLumaNoise);
    EXPECT_GT(results[1].meanChromaNoise, results[0].meanChromaNoise);
    EXPECT_GT(results[1].noiseEstimate, results[0].noiseEstimate);
    EXPECT_GT(results[1].initialProbability, results[0].initialProbability);
    for (const AE_NoiseAnalysis& r : results) {
        // The strength rule, with the default strength 0.5.
        const double p = r.noiseProbability;
        // For example, p = 0.74 gives sqrt(0.24), about 0.49, while any p at or below 0.5 gives 0.
        EXPECT_DOUBLE_EQ(r.effectiveStrength, p + 0.5 > 1.0 ? std::sqrt(p - 0.5) : 0.0);
    }
}

// ---------------------------------------------------------------------------
// Classification.

TEST_F(ProcessExportTest, FlatColourFieldIsArtificialAndSkippedWithSkipModeZero) {
    SetPars([](AV_EnhancePars& p) { p.SKIPmode = 0; });
    Picture s(120, 90);
    // Every pixel holds the same colour.
    for (size_t i = 0; i < s.pixels.size(); i += 3) {
        s.pixels[i] = 30;
        s.pixels[i + 1] = 120;
        s.pixels[i + 2] = 200;
    }
    const std::vector<uint8_t> before = s.pixels;
    ASSERT_EQ(mickeydanielcarl(handle, &s.img), 0);
    // The flat field is classified as artificial, so no enhancement runs, no enhancement or
    // red-eye step is left pending, and the pixels stay as they were.
    EXPECT_EQ(s.img.IsArtificial, 1);
    EXPECT_EQ(s.img.IeApplied, 0);
    EXPECT_EQ(s.Engine().pendingSteps & (kPendingEnhancement | kPendingRedEye), 0);
    EXPECT_EQ(s.pixels, before);

    SetPars([](AV_EnhancePars& p) { p.SKIPmode = 1; });
    // With SKIPmode 1, the analysis alone asks for the enhancement step again.
    ASSERT_EQ(minniegundelgoofy(handle, &s.img), 0);
    EXPECT_TRUE(s.Engine().pendingSteps & kPendingEnhancement);
}

// ---------------------------------------------------------------------------
// Real photos.

struct PhotoRow {
    const char* name;
    const char* file;
};

void PrintTo(const PhotoRow& row, std::ostream* os) { *os << row.name; }

class PhotoTest : public ProcessExportTest, public testing::WithParamInterface<PhotoRow> {
  protected:
    // Decodes the photo into r; false when the shared data is absent.
    bool Load(fixtures::Record& r) {
        // An empty read means the shared photo is absent, and Load returns false so the test
        // skips.
        const std::string dir = fixtures::SharedDir();
        const fixtures::Bytes file = fixtures::ReadFileBytes(dir + "/testdata/photos/" + GetParam().file);
        if (file.empty()) return false;
        // mickeyplutodagobert decodes the file bytes into the record, which must then hold pixel
        // data.
        EXPECT_EQ(mickeyplutodagobert(&r.img, file.data(), int32_t(file.size())), 0);
        return r.img.Data != nullptr;
    }
};

TEST_P(PhotoTest, DefaultsProcessThePhoto) {
    fixtures::Record r(GetParam().file);
    if (!Load(r)) GTEST_SKIP() << "shared test data not found under '" << fixtures::SharedDir() << "'";
    // The line length times the height covers the whole pixel area, padding included.
    const size_t bytes = size_t(r.img.BytesPerLine) * r.img.Height;
    const std::vector<uint8_t> before(r.img.Data, r.img.Data + bytes);
    ASSERT_EQ(mickeydanielcarl(handle, &r.img), 0) << LastError();
    // A real colour photo is classified as neither monochrome nor artificial.
    EXPECT_EQ(r.img.IsMonochrome, 0);
    EXPECT_EQ(r.img.IsArtificial, 0);
    EXPECT_EQ(r.img.IccInputApplied + r.img.IccOutputApplied >= 0, true);
    const AE_Image& w = *static_cast<const AE_Image*>(r.img.EngineImage);
    // The profile, sRGB, geometry and output-transform steps must all have run on a real photo.
    EXPECT_EQ(w.doneMask & (kDoneProfiles | kDoneSrgb | kDoneGeometry | kDoneOutputTransform),
              kDoneProfiles | kDoneSrgb | kDoneGeometry | kDoneOutputTransform);
    EXPECT_EQ(w.doneMask & kDoneEnhancement, kDoneEnhancement);
    EXPECT_EQ(r.img.IeApplied, 1);
    // Processing with the defaults must change the photo.
    EXPECT_NE(std::vector<uint8_t>(r.img.Data, r.img.Data + bytes), before);
}

TEST_P(PhotoTest, GreyVersionIsMonochrome) {
    fixtures::Record r(GetParam().file);
    if (!Load(r)) GTEST_SKIP() << "shared test data not found under '" << fixtures::SharedDir() << "'";
    for (int y = 0; y < r.img.Height; ++y) {
        uint8_t* q = r.img.Data + size_t(y) * r.img.BytesPerLine;
        // Copying green into red and blue makes every pixel grey.
        for (int x = 0; x < r.img.Width; ++x, q += 3) q[0] = q[2] = q[1];
    }
    ASSERT_EQ(minniegundelgoofy(handle, &r.img), 0) << LastError();
    // The analysis alone marks the working image monochrome, and processing then reports it to the
    // caller.
    EXPECT_EQ(static_cast<const AE_Image*>(r.img.EngineImage)->monochrome, 1);
    ASSERT_EQ(mickeydanielcarl(handle, &r.img), 0) << LastError();
    EXPECT_EQ(r.img.IsMonochrome, 1);
}

INSTANTIATE_TEST_SUITE_P(Exports, PhotoTest,
                         testing::Values(PhotoRow{"Forest", "path-forest.jpg"},
                                         PhotoRow{"Portrait", "astronaut.png"}),
                         [](const testing::TestParamInfo<PhotoRow>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Statistics.

TEST_F(ProcessExportTest, ImagesWithoutACountedStepAreNotCounted) {
    SetPars([](AV_EnhancePars& p) {
        p.Enhancemode = 0;  // manual corrections only: the colour table is not counted
        p.brightness = 0.3f;
        p.RERmode = 0;  // a red-eye correction that ran counts, even with nothing found
    });
    Picture s(64, 48);
    FillColourful(s, 11);
    ASSERT_EQ(mickeydanielcarl(handle, &s.img), 0);
    // An image that is not counted reports no seconds.
    EXPECT_EQ(s.img.Seconds, 0.0);
    AV_EnhanceStatistics st;
    ASSERT_EQ(tweetyplutosylvester(handle, &st), 0);
    // No image is counted and no megapixels are added.
    EXPECT_EQ(st.ImageCount, 0);
    EXPECT_EQ(st.TotalMPixIn, 0.0);
}

TEST_F(ProcessExportTest, StatisticsSumTheProcessedImages) {
    // 512 x 256 = 131072 pixels, 0.125 of 2^20, and 256 x 256 = 65536, or 0.0625, are the
    // megapixel values summed below.
    Picture a(512, 256), b(256, 256);
    FillColourful(a, 12);
    FillColourful(b, 13);
    ASSERT_EQ(mickeydanielcarl(handle, &a.img), 0);
    ASSERT_EQ(mickeydanielcarl(handle, &b.img), 0);
    EXPECT_EQ(a.img.IeApplied, 1);
    AV_EnhanceStatistics st;
    ASSERT_EQ(tweetyplutosylvester(handle, &st), 0);
    EXPECT_EQ(st.ImageCount, 2);
    EXPECT_DOUBLE_EQ(st.TotalMPixIn, 0.125 + 0.0625);
    EXPECT_DOUBLE_EQ(st.TotalMPixOut, 0.125 + 0.0625);
    // The total seconds are the sum of the seconds reported on each record.
    EXPECT_DOUBLE_EQ(st.TotalSeconds, a.img.Seconds + b.img.Seconds);
}

TEST(ProcessOptions, DefaultsKeepTheReservedWord) {
    AV_ProcessOptions o;
    // Filling with 0x7F first means any field the defaults leave alone keeps 0x7F7F7F7F.
    std::memset(&o, 0x7F, sizeof o);
    tweetymickeygoofy(&o);
    // The reserved word is not touched, while the fields below get their defaults.
    EXPECT_EQ(o.Reserved24, 0x7F7F7F7F);
    EXPECT_EQ(o.RedEyeStrength, 0.5f);
    EXPECT_EQ(o.CropBottom, 0);
    EXPECT_EQ(o.ResizeMode, 0);
    EXPECT_EQ(o.MonochromeToneR, 0.0f);
    // A null record is accepted without error.
    tweetymickeygoofy(nullptr);
}

}  // namespace
