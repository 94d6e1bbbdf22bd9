// The interactive red-eye exports and the red-eye step of the processing
// exports seen from a caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "handle_fixture.h"
#include "imageio/tests/image_fixtures.h"
#include "message_texts.h"
#include "pipeline/engine_image.h"
#include "pipeline/step_masks.h"
#include "redeye/correction_delta.h"
#include "testing/shared_data.h"
#include "zarada_64.h"

namespace {

// A caller's R, G, B record of grey with a red disc of radius 8 at (60, 50).
struct DiscPicture {
    // The record lives on the heap behind holder, and img is a reference to it. Members are
    // initialised in declaration order, so holder must stay declared before img or img would bind
    // to an empty pointer.
    std::unique_ptr<AV_Image> holder{new AV_Image};
    AV_Image& img = *holder;
    std::vector<uint8_t> pixels;
    // The picture is 160 x 120 with the disc centred at (60, 50). A pixel belongs to the disc when
    // its squared distance is at most 64: (68, 50) gives 64 and is inside, while (66, 56) gives 36
    // + 36 = 72 and is outside.
    static constexpr int kW = 160, kH = 120, kCx = 60, kCy = 50, kR = 8;

    DiscPicture() {
        // goofymickeytweety is given the RGB order and pixel interleave before the fields are
        // filled. The size, step and data assignments below come after it, so they are the values
        // the exports see.
        goofymickeytweety(&img, AV_RGB, AV_PixelInt);
        pixels.resize(size_t(kW) * kH * 3);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint8_t* p = At(x, y);
                const bool disc = (x - kCx) * (x - kCx) + (y - kCy) * (y - kCy) <= kR * kR;
                // Disc pixels are 200, 40, 40, a redness of 200 - (40 + 40) / 2 = 160. Background
                // channels run from 110 to 129 by position, so the grey has some texture but
                // almost no redness. For example, (0, 0) is 110, 110, 110.
                p[0] = disc ? 200 : uint8_t(110 + (x + y) % 20);
                p[1] = disc ? 40 : uint8_t(110 + (x * 3 + y) % 20);
                p[2] = disc ? 40 : uint8_t(110 + (x + 2 * y) % 20);
            }
        img.Width = kW;
        img.Height = kH;
        // Rows are packed with three bytes per pixel and no padding. The BytesPerLine case in the
        // code table relies on 480 being the step the analysis saw.
        img.BytesPerLine = kW * 3;
        img.Data = pixels.data();
        // The tests treat 1 as a fired flash. The no-flash row sets 16 instead.
        img.Info.Flash = 1;  // fired
    }
    ~DiscPicture() {
        // Each face entry's Landmarks buffer is released with std::free when the picture goes
        // away. Any faces are those the calls under test put into the record.
        for (AV_FaceResult& f : img.Faces) std::free(f.Landmarks);
    }
    // The byte offset is (y * 160 + x) * 3. For example, (60, 50) gives (8000 + 60) * 3 = 24180.
    uint8_t* At(int x, int y) { return pixels.data() + (size_t(y) * kW + x) * 3; }
    // Engine reinterprets img.EngineImage as the engine's image. The tests call it only after the
    // analysis call has succeeded.
    const AE_Image& Engine() const { return *static_cast<const AE_Image*>(img.EngineImage); }
};

// The fixture adds three things to the handle from HandleTest: a parameter setup, a reader for the
// last error text, and a builder for region options.
class RedEyeExportTest : public HandleTest {
  protected:
    // Red-eye work alone: no other correction touches the pixels.
    void RedEyeOnly() {
        // Starting from Current() keeps every other parameter as the handle already holds it. Only
        // the correction switches below change.
        AV_EnhancePars p = Current();
        p.Enhancemode = 0;
        p.NoiseRedMode = 0;
        p.SHPmode = 0;
        p.GAmode = 0;
        p.shpglobalstrength = 0.0f;
        p.RERmode = 1;
        // In gtest an ASSERT inside a void helper returns only from the helper. The calling test
        // goes on after a failure here.
        ASSERT_EQ(gundelclarabelladaisy(handle, &p), 0);
    }
    std::string LastError() {
        // plutocarlodaniel writes the handle's last error text into a buffer of AV_TEXT_SIZE. The
        // std::string is built up to its first NUL.
        char text[AV_TEXT_SIZE];
        EXPECT_EQ(plutocarlodaniel(handle, text), 0);
        return text;
    }
    // Region takes the defaults from tweetymickeygoofy and then sets a rectangle given by its
    // centre and size, a strength, mode 1 and the undo flag. For example, Region(60, 50, 30, 30,
    // 1.0f, 0) spans about 45..75 on both axes, which holds the disc's 52..68 with margin.
    static AV_ProcessOptions Region(int x, int y, int w, int h, float strength, int undo) {
        AV_ProcessOptions o;
        tweetymickeygoofy(&o);
        o.RegionCenterX = x, o.RegionCenterY = y, o.RegionWidth = w, o.RegionHeight = h;
        o.RedEyeStrength = strength;
        o.RedEyeMode = 1;
        o.RedEyeUndo = undo;
        return o;
    }
};

// The expected error text is the stored text of the failing export followed by the stored text of
// the cause.
std::string Composed(int32_t a, int32_t b) { return StoredMsgText(a) + StoredMsgText(b); }

// Each row is one call that must be refused. It holds a test name, a call given the fixture's
// handle and a fresh picture, the expected return code, and the two message ids making up the
// error text.
struct CodeRow {
    const char* name;
    std::function<int32_t(AV_EnhanceHandle*, DiscPicture&)> call;
    int32_t code;
    // A row with textA below zero skips the text check. These are the null and wrong-handle rows,
    // where the text is not read.
    int32_t textA, textB;  // textA < 0: no text checked
};

class RedEyeExportCodes : public RedEyeExportTest, public testing::WithParamInterface<CodeRow> {};

// Every refused call must also leave each byte of the caller's picture as it was.
TEST_P(RedEyeExportCodes, CodeAndText) {
    DiscPicture s;
    // The bytes are copied before the call, so the comparison at the end sees any write the call
    // made.
    const std::vector<uint8_t> before = s.pixels;
    EXPECT_EQ(GetParam().call(handle, s), GetParam().code);
    if (GetParam().textA >= 0) {
        EXPECT_EQ(LastError(), Composed(GetParam().textA, GetParam().textB));
    }
    EXPECT_EQ(s.pixels, before);
}

// WrongMagic returns a static block of 8192 bytes, aligned for long double, that no handle
// creation has filled. The exports must tell it apart from null: AV_ErrInvalidHandle rather than
// AV_ErrNullHandle.
AV_EnhanceHandle* WrongMagic() {
    static union {
        unsigned char bytes[8192];
        long double align;
    } fake;
    return reinterpret_cast<AV_EnhanceHandle*>(&fake);
}

// RegionCall passes the default options, with no rectangle, strength or undo set by the test.
int32_t RegionCall(AV_EnhanceHandle* h, AV_Image* img) {
    AV_ProcessOptions o;
    tweetymickeygoofy(&o);
    return daisydaniel(h, img, &o);
}

INSTANTIATE_TEST_SUITE_P(
    Exports, RedEyeExportCodes,
    testing::Values(
        CodeRow{"RegionNullHandle",
                [](AV_EnhanceHandle*, DiscPicture& s) { return RegionCall(nullptr, &s.img); },
                AV_ErrNullHandle, -1, -1},
        CodeRow{"RegionWrongMagic",
                [](AV_EnhanceHandle*, DiscPicture& s) { return RegionCall(WrongMagic(), &s.img); },
                AV_ErrInvalidHandle, -1, -1},
        CodeRow{"RegionNullImage",
                [](AV_EnhanceHandle* h, DiscPicture&) { return daisydaniel(h, nullptr, nullptr); },
                AV_ErrImageMissing, AV_MsgFuncRedEyeRegion, AV_MsgImageMissing},
        CodeRow{"RegionNullOptions",
                [](AV_EnhanceHandle* h, DiscPicture& s) { return daisydaniel(h, &s.img, nullptr); },
                AV_ErrRegionMissing, AV_MsgFuncRedEyeRegion, AV_MsgRegionMissing},
        CodeRow{"RegionWithoutAnalysis",
                [](AV_EnhanceHandle* h, DiscPicture& s) { return RegionCall(h, &s.img); }, AV_ErrRedEyeRegion,
                AV_MsgFuncRedEyeRegion, AV_MsgNoRedEyeAnalysis},
        CodeRow{"RegionAfterAnalysisWithoutFlash",
                [](AV_EnhanceHandle* h, DiscPicture& s) {
                    // With Flash set to 16 the analysis still succeeds. The region call is then
                    // refused with the no-flash text rather than the no-analysis text.
                    s.img.Info.Flash = 16;
                    EXPECT_EQ(minniegundelgoofy(h, &s.img), 0);
                    return RegionCall(h, &s.img);
                },
                AV_ErrRedEyeRegion, AV_MsgFuncRedEyeRegion, AV_MsgNoRedEyeNoFlash},
        // The remover would read the record with the analysed image's pixel
        // size and step: a record of another layout is refused unread.
        CodeRow{"RegionGreyRecordOfTheAnalysedSize",
                [](AV_EnhanceHandle* h, DiscPicture& s) {
                    // The analysis is run on the RGB disc picture. Then a second record of the
                    // same width and height is offered to the region call.
                    EXPECT_EQ(minniegundelgoofy(h, &s.img), 0);
                    std::vector<uint8_t> grey(size_t(DiscPicture::kW) * DiscPicture::kH, 128);
                    auto other = std::make_unique<AV_Image>();
                    goofymickeytweety(other.get(), AV_Gray, AV_PixelInt);
                    other->Width = DiscPicture::kW;
                    other->Height = DiscPicture::kH;
                    // The grey record has one byte per pixel, so its step is 160 instead of the
                    // analysed 480.
                    other->BytesPerLine = DiscPicture::kW;
                    other->Data = grey.data();
                    AV_ProcessOptions o;
                    tweetymickeygoofy(&o);
                    o.RegionCenterX = DiscPicture::kCx, o.RegionCenterY = DiscPicture::kCy;
                    o.RegionWidth = o.RegionHeight = 30;
                    o.RedEyeStrength = 1.0f;
                    return daisydaniel(h, other.get(), &o);
                },
                AV_ErrImageMissing, AV_MsgFuncRedEyeRegion, AV_MsgImageMissing},
        CodeRow{"RegionOtherColourOrder",
                [](AV_EnhanceHandle* h, DiscPicture& s) {
                    EXPECT_EQ(minniegundelgoofy(h, &s.img), 0);
                    // The same bytes are declared BGR after the analysis. The colour order alone
                    // differs from what was analysed.
                    s.img.ColorOrder = AV_BGR;
                    return RegionCall(h, &s.img);
                },
                AV_ErrImageMissing, AV_MsgFuncRedEyeRegion, AV_MsgImageMissing},
        CodeRow{"RegionOtherBytesPerLine",
                [](AV_EnhanceHandle* h, DiscPicture& s) {
                    EXPECT_EQ(minniegundelgoofy(h, &s.img), 0);
                    // The step grows from 480 to 483 while width, height and pixels stay, so only
                    // the line step differs from the analysed record.
                    s.img.BytesPerLine += 3;
                    return RegionCall(h, &s.img);
                },
                AV_ErrImageMissing, AV_MsgFuncRedEyeRegion, AV_MsgImageMissing},
        CodeRow{"RegionOtherSize",
                [](AV_EnhanceHandle* h, DiscPicture& s) {
                    EXPECT_EQ(minniegundelgoofy(h, &s.img), 0);
                    // The height drops from 120 to 119 after the analysis, which is enough for the
                    // record to be refused.
                    s.img.Height -= 1;
                    return RegionCall(h, &s.img);
                },
                AV_ErrImageMissing, AV_MsgFuncRedEyeRegion, AV_MsgImageMissing},
        CodeRow{"RegionOtherInterleave",
                [](AV_EnhanceHandle* h, DiscPicture& s) {
                    EXPECT_EQ(minniegundelgoofy(h, &s.img), 0);
                    // The interleave alone changes after the analysis, to line interleave.
                    s.img.Interleave = AV_LineInt;
                    return RegionCall(h, &s.img);
                },
                AV_ErrImageMissing, AV_MsgFuncRedEyeRegion, AV_MsgImageMissing},
        CodeRow{"FinishNullHandle",
                [](AV_EnhanceHandle*, DiscPicture& s) { return tweetydagobert(nullptr, &s.img); },
                AV_ErrNullHandle, -1, -1},
        CodeRow{"FinishWrongMagic",
                [](AV_EnhanceHandle*, DiscPicture& s) { return tweetydagobert(WrongMagic(), &s.img); },
                AV_ErrInvalidHandle, -1, -1},
        CodeRow{"FinishNullImage",
                [](AV_EnhanceHandle* h, DiscPicture&) { return tweetydagobert(h, nullptr); },
                AV_ErrImageMissing, AV_MsgFuncRedEyeFinish, AV_MsgImageMissing},
        CodeRow{"FinishWithoutAnalysis",
                [](AV_EnhanceHandle* h, DiscPicture& s) { return tweetydagobert(h, &s.img); },
                AV_ErrNoRedEyeAnalysis, AV_MsgFuncRedEyeFinish, AV_MsgNoRedEyeAnalysis}),
    [](const testing::TestParamInfo<CodeRow>& info) { return std::string(info.param.name); });

TEST_F(RedEyeExportTest, RegionOverARedDiscNeutralisesItAndUndoRestoresIt) {
    RedEyeOnly();
    DiscPicture s;
    ASSERT_EQ(minniegundelgoofy(handle, &s.img), 0) << LastError();
    // The analysis must have marked red eyes as detected in the engine's done mask. Otherwise the
    // region checks below would test nothing.
    ASSERT_NE(s.Engine().doneMask & kDoneRedEyesDetected, 0u);
    const std::vector<uint8_t> before = s.pixels;

    // The 30 x 30 rectangle around the disc centre at full strength is expected to correct the
    // disc.
    AV_ProcessOptions o = Region(DiscPicture::kCx, DiscPicture::kCy, 30, 30, 1.0f, 0);
    ASSERT_EQ(daisydaniel(handle, &s.img, &o), 0) << LastError();
    // The image record reports the applied correction through RerApplied.
    EXPECT_EQ(s.img.RerApplied, 1);
    int rednessSum = 0, inner = 0;
    for (int y = 0; y < DiscPicture::kH; ++y)
        for (int x = 0; x < DiscPicture::kW; ++x) {
            const uint8_t* o0 = &before[(size_t(y) * DiscPicture::kW + x) * 3];
            const uint8_t* p = s.At(x, y);
            // InRedSector receives blue, green, red, which is the stored R, G, B in reverse. Any
            // pixel it places outside the red sector must stay byte for byte as before.
            if (!InRedSector(o0[2], o0[1], o0[0])) {
                ASSERT_TRUE(std::equal(o0, o0 + 3, p)) << "outside the sector at " << x << "," << y;
            }
            const int d2 = (x - DiscPicture::kCx) * (x - DiscPicture::kCx) +
                           (y - DiscPicture::kCy) * (y - DiscPicture::kCy);
            // Only pixels within radius 6 are checked (squared distance at most 36). This keeps
            // two pixels clear of the rim, where the smoothing leaves more red.
            if (d2 <= (DiscPicture::kR - 2) * (DiscPicture::kR - 2)) {
                // Redness 160 before; the smoothing of the correction keeps
                // a little near the disc's rim.
                const int redness = p[0] - (p[1] + p[2]) / 2;
                EXPECT_LT(redness, 30) << x << "," << y;
                rednessSum += redness, ++inner;
            }
        }
    // The mean uses integer division over the inner pixels, and inner is never zero because the
    // centre itself qualifies. The mean must fall below 15, well under the 160 the disc started
    // with.
    EXPECT_LT(rednessSum / inner, 15);

    // With undo set, the rectangle is all zero and the strength is 0.5. The test expects every
    // byte restored exactly to the state before the correction.
    o = Region(0, 0, 0, 0, 0.5f, 1);
    ASSERT_EQ(daisydaniel(handle, &s.img, &o), 0) << LastError();
    EXPECT_EQ(s.pixels, before);

    // The finishing call must clear the pending red-eye step and mark the output transform as done
    // in the engine image.
    ASSERT_EQ(tweetydagobert(handle, &s.img), 0) << LastError();
    EXPECT_EQ(s.Engine().pendingSteps & kPendingRedEye, 0);
    EXPECT_NE(s.Engine().doneMask & kDoneOutputTransform, 0u);
}

// An undo with no correction applied before it must still succeed and change no byte.
TEST_F(RedEyeExportTest, UndoWithoutCorrectionChangesNothing) {
    RedEyeOnly();
    DiscPicture s;
    ASSERT_EQ(minniegundelgoofy(handle, &s.img), 0) << LastError();
    const std::vector<uint8_t> before = s.pixels;
    AV_ProcessOptions o = Region(0, 0, 0, 0, 0.5f, 1);
    ASSERT_EQ(daisydaniel(handle, &s.img, &o), 0) << LastError();
    EXPECT_EQ(s.pixels, before);
}

// At strength 0.3 the same rectangle that corrects the disc at 1.0 changes no byte.
TEST_F(RedEyeExportTest, WeakRegionStrengthCorrectsNothingThroughTheRectangle) {
    RedEyeOnly();
    DiscPicture s;
    ASSERT_EQ(minniegundelgoofy(handle, &s.img), 0) << LastError();
    const std::vector<uint8_t> before = s.pixels;
    AV_ProcessOptions o = Region(DiscPicture::kCx, DiscPicture::kCy, 30, 30, 0.3f, 0);
    ASSERT_EQ(daisydaniel(handle, &s.img, &o), 0) << LastError();
    EXPECT_EQ(s.pixels, before);
}

// With enhancement switched on as well, the analysis leaves the enhancement pending. The first
// region call, even with an empty rectangle, runs it and sets AlreadyProcessed. A second identical
// call must leave the bytes as the first left them, so the enhancement ran only once.
TEST_F(RedEyeExportTest, FirstRegionCallRunsThePendingEnhancementOnce) {
    AV_EnhancePars p = Current();
    p.RERmode = 1;
    p.Enhancemode = 1;
    ASSERT_EQ(gundelclarabelladaisy(handle, &p), 0);
    DiscPicture s;
    ASSERT_EQ(minniegundelgoofy(handle, &s.img), 0) << LastError();
    ASSERT_NE(s.Engine().pendingSteps & kPendingEnhancement, 0);
    AV_ProcessOptions o = Region(0, 0, 0, 0, 0.5f, 0);
    ASSERT_EQ(daisydaniel(handle, &s.img, &o), 0) << LastError();
    EXPECT_EQ(s.img.Info.AlreadyProcessed, 1);
    EXPECT_EQ(s.Engine().pendingSteps & kPendingEnhancement, 0);
    const std::vector<uint8_t> once = s.pixels;
    ASSERT_EQ(daisydaniel(handle, &s.img, &o), 0) << LastError();
    EXPECT_EQ(s.pixels, once);
}

// The time the user spends between the calls of an interactive correction
// (marking the next eye) is no processing time: a pause of a minute before
// each later call adds nothing to the image's time or to the statistics.
TEST_F(RedEyeExportTest, PausesBetweenTheCallsAreNotCounted) {
    RedEyeOnly();
    DiscPicture s;
    ASSERT_EQ(minniegundelgoofy(handle, &s.img), 0) << LastError();
    // Moving pausedSince back by 60000 simulates a minute of waiting without sleeping. The
    // assertions show both the analysis and the region call leave it set above zero.
    constexpr int64_t kMinute = 60000;
    ASSERT_GT(handle->analysed.pausedSince, 0);
    handle->analysed.pausedSince -= kMinute;
    AV_ProcessOptions o = Region(DiscPicture::kCx, DiscPicture::kCy, 30, 30, 1.0f, 0);
    ASSERT_EQ(daisydaniel(handle, &s.img, &o), 0) << LastError();
    ASSERT_GT(handle->analysed.pausedSince, 0);
    handle->analysed.pausedSince -= kMinute;
    ASSERT_EQ(tweetydagobert(handle, &s.img), 0) << LastError();
    ASSERT_EQ(s.img.RerApplied, 1);
    // With two simulated minutes of pause, Seconds below 60 shows neither pause was counted.
    EXPECT_LT(s.img.Seconds, 60.0);
    AV_EnhanceStatistics statistics;
    // The statistics must count the image once and add no paused time to the total.
    ASSERT_EQ(tweetyplutosylvester(handle, &statistics), 0);
    EXPECT_EQ(statistics.ImageCount, 1);
    EXPECT_LT(statistics.TotalSeconds, 60.0);
}

// ---------------------------------------------------------------- session end

// After the finishing call or a processing call the interactive session is
// over: a further region or finish is refused and changes nothing (a second
// finish would transform the output again and count the image twice).
struct EndRow {
    // Each row holds a call that ends the session, a later call that must be refused, the expected
    // code and the two message ids of the error text.
    const char* name;
    std::function<int32_t(AV_EnhanceHandle*, AV_Image*)> end;
    std::function<int32_t(AV_EnhanceHandle*, AV_Image*)> refused;
    int32_t code;
    int32_t textA, textB;
};

class RedEyeSessionEnd : public RedEyeExportTest, public testing::WithParamInterface<EndRow> {};

TEST_P(RedEyeSessionEnd, LaterCallIsRefusedAndChangesNothing) {
    const EndRow& row = GetParam();
    RedEyeOnly();
    DiscPicture s;
    ASSERT_EQ(minniegundelgoofy(handle, &s.img), 0) << LastError();
    ASSERT_EQ(row.end(handle, &s.img), 0) << LastError();
    const std::vector<uint8_t> before = s.pixels;
    // The image count and input megapixels are read after the session's end. This shows the
    // refused call adds nothing to the statistics.
    const uint32_t images = handle->imageCount;
    const double megapixels = handle->megapixelsIn;
    EXPECT_EQ(row.refused(handle, &s.img), row.code);
    EXPECT_EQ(LastError(), Composed(row.textA, row.textB));
    EXPECT_EQ(s.pixels, before);
    EXPECT_EQ(handle->imageCount, images);
    EXPECT_EQ(handle->megapixelsIn, megapixels);
}

// The named functions let the rows hold plain callables taking a handle and an image.
int32_t Finish(AV_EnhanceHandle* h, AV_Image* img) { return tweetydagobert(h, img); }
int32_t ProcessInPlace(AV_EnhanceHandle* h, AV_Image* img) { return mickeydanielcarl(h, img); }
int32_t ProcessWithOptions(AV_EnhanceHandle* h, AV_Image* img) {
    AV_ProcessOptions o;
    tweetymickeygoofy(&o);
    // The same record is passed as both input and output, with default options.
    return roadrunnermickeygoofy(h, img, img, &o);
}
// DiscRegion asks for the same 30 x 30 full-strength rectangle around the disc as the correcting
// test.
int32_t DiscRegion(AV_EnhanceHandle* h, AV_Image* img) {
    AV_ProcessOptions o;
    tweetymickeygoofy(&o);
    o.RegionCenterX = DiscPicture::kCx, o.RegionCenterY = DiscPicture::kCy;
    o.RegionWidth = o.RegionHeight = 30;
    o.RedEyeStrength = 1.0f;
    o.RedEyeMode = 1;
    return daisydaniel(h, img, &o);
}

INSTANTIATE_TEST_SUITE_P(
    Exports, RedEyeSessionEnd,
    testing::Values(EndRow{"FinishTwice", Finish, Finish, AV_ErrNoRedEyeAnalysis, AV_MsgFuncRedEyeFinish,
                           AV_MsgNoRedEyeAnalysis},
                    EndRow{"RegionAfterFinish", Finish, DiscRegion, AV_ErrRedEyeRegion,
                           AV_MsgFuncRedEyeRegion, AV_MsgNoRedEyeAnalysis},
                    EndRow{"RegionAfterProcessing", ProcessInPlace, DiscRegion, AV_ErrRedEyeRegion,
                           AV_MsgFuncRedEyeRegion, AV_MsgNoRedEyeAnalysis},
                    EndRow{"FinishAfterProcessing", ProcessWithOptions, Finish, AV_ErrNoRedEyeAnalysis,
                           AV_MsgFuncRedEyeFinish, AV_MsgNoRedEyeAnalysis}),
    [](const testing::TestParamInfo<EndRow>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- regions

// A grey picture of w x h with a red disc of radius r at its centre.
struct SmallDisc {
    // SmallDisc is built like DiscPicture but sized by its arguments, with the disc centred at (w
    // / 2, h / 2). Holder again comes before the img reference.
    std::unique_ptr<AV_Image> holder{new AV_Image};
    AV_Image& img = *holder;
    std::vector<uint8_t> pixels;
    int w, h, r;
    SmallDisc(int w_, int h_, int r_) : w(w_), h(h_), r(r_) {
        goofymickeytweety(&img, AV_RGB, AV_PixelInt);
        pixels.resize(size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &pixels[(size_t(y) * w + x) * 3];
                // For 36 x 36 the centre is (18, 18), and a radius of 4 covers squared distances
                // up to 16.
                const bool disc = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) <= r * r;
                p[0] = disc ? 200 : uint8_t(110 + (x + y) % 20);
                p[1] = disc ? 40 : uint8_t(110 + (x * 3 + y) % 20);
                p[2] = disc ? 40 : uint8_t(110 + (x + 2 * y) % 20);
            }
        img.Width = w;
        img.Height = h;
        img.BytesPerLine = w * 3;
        img.Data = pixels.data();
        img.Info.Flash = 1;
    }
    ~SmallDisc() {
        for (AV_FaceResult& f : img.Faces) std::free(f.Landmarks);
    }
    // Redness is red minus the integer mean of green and blue. It is 160 on the disc, and the grey
    // gives small values, for example 110 - (110 + 110) / 2 = 0 at (0, 0).
    int Redness(int x, int y) const {
        const uint8_t* p = &pixels[(size_t(y) * w + x) * 3];
        return p[0] - (p[1] + p[2]) / 2;
    }
};

// Each row names a picture size. The disc radius is fixed at 4 by the test.
struct SmallRow {
    const char* name;
    int w, h;
};

class RedEyeSmallImage : public RedEyeExportTest, public testing::WithParamInterface<SmallRow> {};

// The correction's fill stack has the same minimum as the detection's: a
// rectangle on a small picture corrects its disc.
TEST_P(RedEyeSmallImage, RectangleCorrectsTheDisc) {
    RedEyeOnly();
    SmallDisc s(GetParam().w, GetParam().h, 4);
    ASSERT_EQ(minniegundelgoofy(handle, &s.img), 0) << LastError();
    // A 16 x 16 rectangle around the centre must bring the centre's redness from 160 to below 60.
    AV_ProcessOptions o = Region(s.w / 2, s.h / 2, 16, 16, 1.0f, 0);
    ASSERT_EQ(daisydaniel(handle, &s.img, &o), 0) << LastError();
    EXPECT_LT(s.Redness(s.w / 2, s.h / 2), 60);
    // A rectangle over the whole picture holds no detected eye whole: the
    // rectangle itself is filled.
    o = Region(s.w / 2, s.h / 2, s.w, s.h, 1.0f, 0);
    EXPECT_EQ(daisydaniel(handle, &s.img, &o), 0) << LastError();
}

// The sizes run from 36 square up to a wide 64 x 40, all with the same radius 4 disc at the
// centre.
INSTANTIATE_TEST_SUITE_P(Exports, RedEyeSmallImage,
                         testing::Values(SmallRow{"Side36", 36, 36}, SmallRow{"Side40", 40, 40},
                                         SmallRow{"Side48", 48, 48}, SmallRow{"Wide64x40", 64, 40}),
                         [](const testing::TestParamInfo<SmallRow>& info) {
                             return std::string(info.param.name);
                         });

struct ExtremeRow {
    const char* name;
    // The centre and size are given in 32 bits so that a centre plus half the size can exceed the
    // int32 range.
    int32_t x, y, w, h;
};

class RedEyeExtremeRegion : public RedEyeExportTest, public testing::WithParamInterface<ExtremeRow> {};

// Corners beyond 32 bits are clamped to the image instead of wrapping into
// it: a region lying wholly outside leaves the red disc as it is.
TEST_P(RedEyeExtremeRegion, RegionOutsideTheImageLeavesTheDisc) {
    const ExtremeRow& row = GetParam();
    RedEyeOnly();
    DiscPicture s;
    ASSERT_EQ(minniegundelgoofy(handle, &s.img), 0) << LastError();
    const std::vector<uint8_t> before = s.pixels;
    AV_ProcessOptions o = Region(row.x, row.y, row.w, row.h, 1.0f, 0);
    // The return code is not checked. What matters is that the disc's pixels are untouched.
    daisydaniel(handle, &s.img, &o);
    // The loops cover the disc's bounding square, 52..68 across and 42..58 down.
    for (int y = DiscPicture::kCy - DiscPicture::kR; y <= DiscPicture::kCy + DiscPicture::kR; ++y)
        for (int x = DiscPicture::kCx - DiscPicture::kR; x <= DiscPicture::kCx + DiscPicture::kR; ++x) {
            const size_t i = (size_t(y) * DiscPicture::kW + x) * 3;
            ASSERT_TRUE(std::equal(&before[i], &before[i] + 3, s.At(x, y))) << x << "," << y;
        }
}

// In each row a centre near the int32 limit plus or minus half of INT32_MAX goes beyond 32 bits.
// The resulting rectangle must lie wholly outside the picture, leaving the disc at (60, 50)
// unchanged.
INSTANTIATE_TEST_SUITE_P(Exports, RedEyeExtremeRegion,
                         testing::Values(ExtremeRow{"FarRight", INT32_MAX, 50, INT32_MAX, 30},
                                         ExtremeRow{"FarLeft", INT32_MIN, 50, INT32_MAX, 30},
                                         ExtremeRow{"FarBelow", 60, INT32_MAX, 30, INT32_MAX},
                                         ExtremeRow{"FarAbove", 60, INT32_MIN, 30, INT32_MAX}),
                         [](const testing::TestParamInfo<ExtremeRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
