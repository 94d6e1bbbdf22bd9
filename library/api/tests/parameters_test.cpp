/*
 * Checks the parameter record of an instance made by the HandleTest fixture: its creation
 * defaults, how storing an edited copy clamps fields, which values reach handle->faceDetection,
 * handle->redEye, handle->ga, handle->noiseReduction, handle->sharpening and handle->core, and
 * what a failed store leaves behind. Float fields are addressed through FIELD rows of name and
 * byte offset and read or written with FloatAt, so one loop covers many members. Each store goes
 * through gundelclarabelladaisy and is read back with Current(), and error texts are read with
 * plutocarlodaniel. The colour-table checks rely on the instance keeping its last record between
 * calls, because they expect a rebuild only when a correction value changes. The last test reads a
 * record back with DefaultParameters from a core built without any instance.
 */
#include "parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "analysis/noise_reduction.h"
#include "analysis/sharpening.h"
#include "faces/face_detection.h"
#include "handle_fixture.h"
#include "pipeline/enhance_core.h"
#include "pipeline/ga_correction.h"
#include "redeye/red_eye_removal.h"

namespace {

using ParametersTest = HandleTest;

// One row of the defaults table: the field's name for failure messages, its byte offset in
// AV_EnhancePars and the float it must hold.
struct FloatField {
    const char* name;
    std::size_t offset;
    float value;
};

// Adds the byte offset to the record's address and treats the result as a float, so a table row
// can reach any float member; the offset must belong to a float member, as FIELD rows give.
float& FloatAt(AV_EnhancePars& p, std::size_t offset) {
    return *reinterpret_cast<float*>(reinterpret_cast<char*>(&p) + offset);
}

// Expands to the first two initialisers of a row: FIELD(brstrength) gives "brstrength",
// offsetof(AV_EnhancePars, brstrength).
#define FIELD(f) #f, offsetof(AV_EnhancePars, f)

TEST_F(ParametersTest, FreshInstanceHoldsTheCreationDefaults) {
    // The manual corrections and the global sharpening strength start at zero, skintoneadjfac at
    // 0.2 and every other strength or factor listed at 0.5.
    const FloatField floats[] = {
        {FIELD(brightness), 0},
        {FIELD(contrast), 0},
        {FIELD(b), 0},
        {FIELD(g), 0},
        {FIELD(r), 0},
        {FIELD(saturation), 0},
        {FIELD(shpglobalstrength), 0},
        {FIELD(brstrength), 0.5f},
        {FIELD(ccstrength), 0.5f},
        {FIELD(shplocalstrength), 0.5f},
        {FIELD(nrstrength), 0.5f},
        {FIELD(nrmonostrength), 0.5f},
        {FIELD(gastrength), 0.5f},
        {FIELD(rerstrength), 0.5f},
        {FIELD(fdstrength), 0.5f},
        {FIELD(eyestrength), 0.5f},
        {FIELD(shadowfac), 0.5f},
        {FIELD(highlightfac), 0.5f},
        {FIELD(colorfac), 0.5f},
        {FIELD(skintoneadjfac), 0.2f},
        {FIELD(addflashfac), 0.5f},
    };
    AV_EnhancePars p = Current();
    for (const FloatField& f : floats) EXPECT_EQ(FloatAt(p, f.offset), f.value) << f.name;
    // Each of the three zone records starts with zero corrections and a strength of 1.
    for (const AV_ZonePars* z : {&p.skin, &p.sky, &p.veg}) {
        EXPECT_EQ(z->huerotation, 0.0f);
        EXPECT_EQ(z->saturation, 0.0f);
        EXPECT_EQ(z->brightness, 0.0f);
        EXPECT_EQ(z->contrast, 0.0f);
        EXPECT_EQ(z->strength, 1.0f);
    }
    // One memcmp checks ten consecutive 32-bit mode fields starting at Enhancemode, so the check
    // depends on their order and packing in the record.
    const int32_t modes[10] = {1, 1, 1, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(&p.Enhancemode, modes, sizeof(modes)), 0);
}

TEST_F(ParametersTest, FreshInstanceHasNoErrorTextZeroStatisticsAndAClearWorkingImage) {
    char text[AV_TEXT_SIZE];
    // The buffer is filled with 'x' first, so the loop below proves the read writes a zero into
    // every byte and not just a terminator.
    std::memset(text, 'x', sizeof(text));
    EXPECT_EQ(plutocarlodaniel(handle, text), 0);
    for (char c : text) ASSERT_EQ(c, '\0');
    EXPECT_EQ(handle->megapixelsIn, 0.0);
    EXPECT_EQ(handle->megapixelsOut, 0.0);
    EXPECT_EQ(handle->seconds, 0.0);
    EXPECT_EQ(handle->imageCount, 0u);
    EXPECT_EQ(handle->clockStart, 0);
    EXPECT_EQ(handle->clockEnd, 0);
    // A fresh working image owns no pixel data, has no pending or done steps, and every face slot
    // is empty with no landmarks.
    const AE_Image& image = handle->image;
    EXPECT_EQ(image.doneMask, 0u);
    EXPECT_EQ(image.pendingSteps, 0);
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(image.ownsData, 0);
    EXPECT_EQ(image.faceCount, 0u);
    for (const AE_FaceRecord& face : image.faces) {
        EXPECT_EQ(face.index, 0);
        EXPECT_EQ(face.landmarks, nullptr);
        EXPECT_EQ(face.landmarkCount, 0);
    }
}

// One clamp case: the field by name and offset, the value stored and the value both records must
// hold afterwards.
struct ClampRow {
    const char* name;
    std::size_t offset;
    float given;
    float expected;  // NaN: stays NaN
};

TEST_F(ParametersTest, StrengthsAreClampedInTheCallersAndTheStoredRecord) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // brstrength, shpglobalstrength, ccstrength and shplocalstrength are limited to 0..1 (1.7
    // gives 1, -5 gives 0, 0.3 stays) and a NaN stays NaN, while nrstrength, eyestrength,
    // gastrength and rerstrength reach the stored record unchanged even outside 0..1.
    const ClampRow rows[] = {
        {FIELD(brstrength), 1.7f, 1.0f},   {FIELD(shpglobalstrength), -0.2f, 0.0f},
        {FIELD(ccstrength), -5.0f, 0.0f},  {FIELD(shplocalstrength), 0.3f, 0.3f},
        {FIELD(brstrength), nan, nan},     {FIELD(shplocalstrength), 2.0f, 1.0f},
        {FIELD(nrstrength), 3.0f, 3.0f},   {FIELD(eyestrength), 3.0f, 3.0f},
        {FIELD(gastrength), -1.0f, -1.0f}, {FIELD(rerstrength), 7.0f, 7.0f},
    };
    for (const ClampRow& row : rows) {
        // Each row starts from the stored record, so only its own field differs from what the
        // instance already holds.
        AV_EnhancePars p = Current();
        FloatAt(p, row.offset) = row.given;
        ASSERT_EQ(gundelclarabelladaisy(handle, &p), 0) << row.name;
        AV_EnhancePars stored = Current();
        if (std::isnan(row.expected)) {
            // A NaN never compares equal to itself, so isnan stands in for EXPECT_EQ here.
            EXPECT_TRUE(std::isnan(FloatAt(p, row.offset))) << row.name;
            EXPECT_TRUE(std::isnan(FloatAt(stored, row.offset))) << row.name;
        } else {
            // The store limits the caller's record in place as well, so both p and the stored copy
            // must hold the expected value.
            EXPECT_EQ(FloatAt(p, row.offset), row.expected) << row.name;
            EXPECT_EQ(FloatAt(stored, row.offset), row.expected) << row.name;
        }
    }
}

TEST_F(ParametersTest, SubObjectsWorkWithLimitedValues) {
    AV_EnhancePars p = Current();
    p.eyestrength = 3.0f;
    p.fdstrength = 1.5f;
    p.rerstrength = -0.5f;
    p.RERmode = 5;
    p.gastrength = 4.0f;
    p.nrstrength = 1.5f;
    p.nrmonostrength = -1.0f;
    p.NoiseRedMode = 2;
    p.shplocalstrength = 0.9f;
    p.shpglobalstrength = 0.5f;
    p.ccstrength = 0.25f;
    p.brstrength = 0.75f;
    handle->faceDetection->landmarkVariant = 1;
    ASSERT_EQ(gundelclarabelladaisy(handle, &p), 0);
    // The stored record keeps 3.0 while the face detector's eye strength is limited to 1; a face
    // strength of 1.5 passes, and the landmark variant set before the call is reset to 0.
    EXPECT_EQ(Current().eyestrength, 3.0f);
    EXPECT_EQ(handle->faceDetection->eyeStrength, 1.0f);
    EXPECT_EQ(handle->faceDetection->faceStrength, 1.5f);
    EXPECT_EQ(handle->faceDetection->landmarkVariant, 0);
    // rerstrength -0.5 reaches the red-eye object as 0, and RERmode 5 arrives as mode 2; further
    // down, -3 arrives as 1.
    EXPECT_EQ(handle->redEye->strength, 0.0f);
    EXPECT_EQ(handle->redEye->mode, 2);
    // gastrength 4 reaches handle->ga as 1, together with lumaAmplitude 10.
    EXPECT_EQ(handle->ga->strength, 1.0);
    EXPECT_EQ(handle->ga->lumaAmplitude, 10.0);
    // nrstrength 1.5 arrives as 1 and nrmonostrength -1 as 0; NoiseRedMode 2 clears the automatic
    // flag, and 1 sets it further down.
    EXPECT_EQ(handle->noiseReduction->strength, 1.0);
    EXPECT_EQ(handle->noiseReduction->monoStrength, 0.0);
    EXPECT_EQ(handle->noiseReduction->automatic, 0);
    // Only the effective sharpening strength derived from shplocalstrength 0.9 and
    // shpglobalstrength 0.5 is checked, with a float tolerance.
    EXPECT_NEAR(handle->sharpening->effectiveStrength, 0.7f, 1e-6);
    EXPECT_EQ(handle->core->maps.ccStrength, 0.25);
    EXPECT_EQ(handle->core->maps.brStrength, 0.75);

    p.RERmode = -3;
    p.NoiseRedMode = 1;
    ASSERT_EQ(gundelclarabelladaisy(handle, &p), 0);
    EXPECT_EQ(handle->redEye->mode, 1);
    EXPECT_EQ(handle->noiseReduction->automatic, 1);
}

TEST_F(ParametersTest, ManualSetIsZeroForEnhancemodesTwoAndThree) {
    // Modes 2 and 3 run before 0 and 1, so modes 0 and 1 must fill the manual set again after it
    // was zeroed; the zeroing does not carry over between stores.
    for (int32_t mode : {2, 3, 0, 1}) {
        AV_EnhancePars p = Current();
        p.Enhancemode = mode;
        p.brightness = 0.4f;
        p.contrast = 0.3f;
        p.WFmode = 1;
        ASSERT_EQ(gundelclarabelladaisy(handle, &p), 0);
        EXPECT_EQ(Current().brightness, 0.4f);
        const AE_ManualFactors& m = handle->core->previousManual;
        // For modes 0 and 1, brightness 0.4 and contrast 0.3 reach previousManual, with the
        // contrast in both its lower and upper copies; wfFlag follows WFmode in every mode.
        const float expected = (mode == 2 || mode == 3) ? 0.0f : 0.4f;
        EXPECT_EQ(m.brightness, expected) << mode;
        EXPECT_EQ(m.contrastLower, expected == 0.0f ? 0.0f : 0.3f) << mode;
        EXPECT_EQ(m.contrastUpper, m.contrastLower) << mode;
        EXPECT_EQ(m.wfFlag, 1) << mode;
    }
}

TEST_F(ParametersTest, NullRecordGivesMinus10AndTheComposedText) {
    // A record with gastrength 0.25 is stored first, so the test can show that the failed call
    // leaves it in place.
    AV_EnhancePars before = Current();
    before.gastrength = 0.25f;
    ASSERT_EQ(gundelclarabelladaisy(handle, &before), 0);
    EXPECT_EQ(gundelclarabelladaisy(handle, nullptr), AV_ErrNullArgument);
    char text[AV_TEXT_SIZE];
    ASSERT_EQ(plutocarlodaniel(handle, text), 0);
    std::string expected;
    // The expected text is the function's part followed by the message's part, checked here
    // against both GetMsgText and the literal.
    GetMsgText(expected, AV_MsgFuncSetPars, AV_MsgParsMissing);
    EXPECT_EQ(std::string(text), expected);
    EXPECT_EQ(std::string(text), "Setting the parameters: parameter record missing");
    // The instance keeps its record, and the text stays for a second read.
    EXPECT_EQ(Current().gastrength, 0.25f);
    char again[AV_TEXT_SIZE];
    ASSERT_EQ(plutocarlodaniel(handle, again), 0);
    EXPECT_EQ(std::memcmp(text, again, sizeof(text)), 0);
    // A later success leaves the text in place.
    ASSERT_EQ(gundelclarabelladaisy(handle, &before), 0);
    ASSERT_EQ(plutocarlodaniel(handle, again), 0);
    EXPECT_EQ(std::string(again), expected);
}

TEST_F(ParametersTest, NullBuffersAreRefusedOrIgnored) {
    // A null buffer for the error text is refused with AV_ErrNullArgument, while
    // donalddilbertgustav given null returns 0.
    EXPECT_EQ(plutocarlodaniel(handle, nullptr), AV_ErrNullArgument);
    EXPECT_EQ(donalddilbertgustav(handle, nullptr), 0);
}

TEST_F(ParametersTest, SameRecordTwiceRebuildsTheColourTableOnce) {
    AV_EnhancePars p = Current();
    p.colorfac = 0.7f;
    ASSERT_EQ(gundelclarabelladaisy(handle, &p), 0);
    // Mark the working table: a rebuild would overwrite the mark.
    uint8_t* point = handle->core->LutAt(handle->core->workLut, 10, 20, 30);
    const uint8_t rebuilt = point[0];
    point[0] = static_cast<uint8_t>(rebuilt + 1);
    // Storing the identical record again must leave the mark.
    ASSERT_EQ(gundelclarabelladaisy(handle, &p), 0);
    EXPECT_EQ(point[0], static_cast<uint8_t>(rebuilt + 1));
    // Changing only a strength does not rebuild either.
    p.brstrength = 0.1f;
    ASSERT_EQ(gundelclarabelladaisy(handle, &p), 0);
    EXPECT_EQ(point[0], static_cast<uint8_t>(rebuilt + 1));
    // A changed correction value does: the table is the one a fresh
    // instance builds for the record.
    p.sky.contrast = 0.2f;
    ASSERT_EQ(gundelclarabelladaisy(handle, &p), 0);
    // A second instance gets the same record on top of its own defaults; its working table is the
    // reference, and trickdonaldtrick releases it afterwards.
    AV_EnhanceHandle* fresh = trackdonaldtick(AV_RGB, AV_PixelInt);
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(gundelclarabelladaisy(fresh, &p), 0);
    // The whole table, kLutBytes long, must match byte for byte.
    EXPECT_EQ(std::memcmp(handle->core->workLut, fresh->core->workLut, kLutBytes), 0);
    trickdonaldtrick(fresh);
}

TEST_F(ParametersTest, LocalFactorChangeTellsTheCacheItsScale) {
    AV_EnhancePars p = Current();
    // skintoneadjfac 1.5 reaches the cache's skin scale as 1, while 0.25 passes unchanged.
    p.skintoneadjfac = 1.5f;
    ASSERT_EQ(gundelclarabelladaisy(handle, &p), 0);
    ASSERT_NE(handle->core->lutCache, nullptr);
    EXPECT_EQ(handle->core->lutCache->skinScale, 1.0);
    p.skintoneadjfac = 0.25f;
    ASSERT_EQ(gundelclarabelladaisy(handle, &p), 0);
    EXPECT_EQ(handle->core->lutCache->skinScale, 0.25);
}

TEST(DefaultParametersTest, ContrastIsReadBackAsTheMeanOfItsTwoCopies) {
    // The core is built directly, without an instance, and a record is then read back from it.
    std::unique_ptr<CAE_EnhanceCore> core(CAE_EnhanceCore::Create(0));
    ASSERT_NE(core, nullptr);
    core->manual.contrastLower = 0.2f;
    core->manual.contrastUpper = 0.4f;
    core->local.zones[1].contrastLower = -0.5f;
    core->local.zones[1].contrastUpper = 0.5f;
    // contrast is (0.2 + 0.4) / 2 = 0.3, and zone 1's (-0.5 + 0.5) / 2 = 0 is what sky.contrast
    // reports.
    const AV_EnhancePars p = DefaultParameters(*core);
    EXPECT_FLOAT_EQ(p.contrast, 0.3f);
    EXPECT_FLOAT_EQ(p.sky.contrast, 0.0f);
}

}  // namespace
