/*
 * Checks the enhancement core's correction driver. It covers how correction strengths come from
 * three channel curves, how a face-brightening amount follows from the mean face luminance, and
 * what AnalyzeAndPrepareCorrection and RunAnalysis leave in an image's done and pending bits.
 * Synthetic cases build a core the way instance creation does and pair it with a gradient picture
 * in the matching colour order. Photo cases decode shared test files, run analysis and correction
 * in place, and pin the resulting strengths. They skip when the shared data directory or file is
 * absent.
 */
#include "analysis/analysis_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "api/image_record.h"
#include "imageio/tests/image_fixtures.h"
#include "pipeline/engine_image.h"
#include "pipeline/enhance_core.h"
#include "zarada_64.h"

namespace {

namespace fs = std::filesystem;

// Holds three 256-entry channel tables in t, and p points at each of them so the set can be passed
// where three table pointers are expected. The default member initialiser ties p to this object's
// own t, so an implicitly copied Curves keeps pointing at the tables it was copied from.
struct Curves {
    uint8_t t[3][256];
    const uint8_t* p[3] = {t[0], t[1], t[2]};
};

using CurveRule = int (*)(int channel, int i);

// One parameterised case: a rule that gives the curve value for a channel and index, and the three
// strengths CorrectionStrengths should return for the resulting curves.
struct StrengthCase {
    const char* name;
    CurveRule rule;
    double brightness, color, contrast;
};

class Strengths : public ::testing::TestWithParam<StrengthCase> {};

TEST_P(Strengths, FromTheChannelCurves) {
    const StrengthCase& c = GetParam();
    Curves curves;
    // Rule outputs outside 0..255 are clamped. For example, i + 20 stays at 255 from index 235 on,
    // and 2 * i - 128 is 0 up to index 64 and 255 from index 192.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 256; ++i) curves.t[k][i] = static_cast<uint8_t>(std::clamp(c.rule(k, i), 0, 255));
    // The strengths come from the pointer set alone. The 1e-12 tolerance demands the exact
    // arithmetic of the expected formulas below.
    const AE_CorrectionStrengths s = CorrectionStrengths(curves.p);
    EXPECT_NEAR(s.brightness, c.brightness, 1e-12);
    EXPECT_NEAR(s.color, c.color, 1e-12);
    EXPECT_NEAR(s.contrast, c.contrast, 1e-12);
}

// Expected values are written as the arithmetic they must equal. EqualBrighter expects 3 × 149 /
// 387 − 1 ≈ 0.155. StrongCastCapped expects a brightness of 322 / 387 − 1 ≈ −0.168 and a contrast
// of 32 / 192 − 1 ≈ −0.833. The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    AnalysisDriver, Strengths,
    ::testing::Values(StrengthCase{"Identity", [](int, int i) { return i; }, 0.0, 0.0, 0.0},
                      // Three equal curves carry no colour correction.
                      StrengthCase{"EqualBrighter", [](int, int i) { return i + 20; }, 3.0 * 149 / 387 - 1,
                                   0.0, 0.0},
                      // One channel far from the others: amplified beyond 1, kept at 1.
                      StrengthCase{"StrongCastCapped", [](int k, int i) { return k == 0 ? 255 : i / 4; },
                                   (256.0 + 2 * 33) / 387 - 1, 1.0, (0.0 + 16 + 16) / 192 - 1.0},
                      StrengthCase{"DoubleSlope", [](int, int i) { return 2 * i - 128; }, 0.0, 0.0, 1.0}),
    [](const ::testing::TestParamInfo<StrengthCase>& info) { return info.param.name; });

// The curves are identity except channel 2, which maps 128 to 132. With the sums used here, s =
// 391 and q = 50971, so d = sqrt(32 / 152913) ≈ 0.0145. The assertion that d exceeds 0.01 keeps
// the amplified branch in play, and its result is about 0.0145 + 4 × 0.0045 ≈ 0.0324.
TEST(AnalysisDriver, SmallColourDifferencesAreAmplifiedFivefold) {
    // Values 129, 129, 133 at 128: d = sqrt(1 - s²/3q), then d + 4 (d - 0.01).
    Curves curves;
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 256; ++i) curves.t[k][i] = static_cast<uint8_t>(k == 2 && i == 128 ? 132 : i);
    const double s = 129 + 129 + 133, q = 129.0 * 129 * 2 + 133.0 * 133;
    const double d = std::sqrt(1 - s * s / (3 * q));
    ASSERT_GT(d, 0.01);
    EXPECT_NEAR(CorrectionStrengths(curves.p).color, d + 4 * (d - 0.01), 1e-12);
}

// Face count, the mean face luminance, and the brightening FaceBrightening should report for them
// when called with 0.5 as its second argument.
struct FaceCase {
    const char* name;
    int faces;
    double luminance;
    double expected;
};

class FaceBrighteningRule : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FaceBrighteningRule, FromTheMeanFaceLuminance) {
    const FaceCase& c = GetParam();
    AE_Image image;
    image.faceCount = static_cast<uint32_t>(c.faces);
    // Faces alternate 0.01 below and above the case's luminance. With the even counts used here,
    // the mean is exactly c.luminance while the individual faces still differ.
    for (int i = 0; i < c.faces; ++i) image.faces[i].luminance = c.luminance + (i % 2 ? 0.01 : -0.01);
    EXPECT_NEAR(FaceBrightening(image, 0.5), c.expected, 1e-12);
}

// With 0.5 as the second argument, a mean face luminance of 0.075 gives 0.25, 0.15 already gives
// nothing, and an image without faces gives 0.
INSTANTIATE_TEST_SUITE_P(AnalysisDriver, FaceBrighteningRule,
                         ::testing::Values(FaceCase{"DarkFaces", 2, 0.075, 0.25},
                                           FaceCase{"AtTheLimit", 2, 0.15, 0.0},
                                           FaceCase{"NoFaces", 0, 0.0, 0.0}),
                         [](const ::testing::TestParamInfo<FaceCase>& info) { return info.param.name; });

// A core set up as instance creation does, and a picture in its layout.
struct CoreAndPicture {
    // Builds the core for pixel-interleaved work. When UnpackStoredLut returns 0, the base table
    // is copied into the working table and, for red-first pictures, its channel order is swapped.
    // Only then are the LUT factors announced and the colour table rebuilt from default manual and
    // local factors.
    explicit CoreAndPicture(int32_t order = AV_RGB) {
        core.reset(CAE_EnhanceCore::Create(AV_PixelInt));
        if (core->UnpackStoredLut() == 0) {
            std::memcpy(core->workLut, core->baseLut, kLutBytes);
            if (order == AV_RGB) core->SwapLutChannelOrder();
        }
        AE_ManualFactors manual;
        AE_LocalFactors local;
        core->LutFactorsChanged(manual, local);
        core->RebuildColorLut(manual, local);
        // The 240 × 160 picture has three bytes per pixel and no line padding. Byte 0 rises
        // across, byte 1 rises down, and byte 2 repeats every 90 steps of x + y, so pixel (120,
        // 80) is (105, 100, 80).
        const uint64_t w = 240, h = 160;
        pixels.resize(w * h * 3);
        for (uint64_t y = 0; y < h; ++y)
            for (uint64_t x = 0; x < w; ++x) {
                uint8_t* p = &pixels[(y * w + x) * 3];
                p[0] = static_cast<uint8_t>(30 + 150 * x / w);
                p[1] = static_cast<uint8_t>(40 + 120 * y / h);
                p[2] = static_cast<uint8_t>(60 + (x + y) % 90);
            }
        image.colorOrder = order;
        image.interleave = AV_PixelInt;
        image.width = w;
        image.height = h;
        image.bytesPerLine = w * 3;
        image.data = pixels.data();
        std::snprintf(image.fileName, sizeof image.fileName, "%s", "driver.png");
    }
    // Owns the core returned by Create, so it is destroyed with the fixture.
    std::unique_ptr<CAE_EnhanceCore> core;
    std::vector<uint8_t> pixels;
    AE_Image image;
};

TEST(AnalysisDriver, DarkFacesAreBrightenedAndMarked) {
    CoreAndPicture s;
    s.image.faceCount = 1;
    s.image.faces[0].luminance = 0.075;
    // Pending enhancement is requested so the correction pass has work to do and its pending bit
    // can be seen cleared afterwards.
    s.image.pendingSteps = kPendingEnhancement;
    // The default factors are checked first, so a changed default shows up here rather than as a
    // wrong amount below. The expected 0.25 is the same value the DarkFaces case of the face rule
    // gives at 0.5.
    ASSERT_EQ(s.core->previousLocal.addflashfac, 0.5f);
    ASSERT_EQ(s.core->previousManual.affFlag, 1);
    // The same image is both input and output, so the correction is written into its pixels in
    // place.
    ASSERT_EQ(s.core->AnalyzeAndPrepareCorrection(s.image, &s.image, kAnalysisBuildMaps | kAnalysisCorrect),
              0);
    EXPECT_NE(s.image.doneMask & kDoneFaceBrightening, 0u);
    EXPECT_FLOAT_EQ(s.image.analysis.faceBrightening, 0.25f);
    EXPECT_NE(s.image.doneMask & kDoneEnhanced, 0u);
    EXPECT_NE(s.image.doneMask & kDoneMapsBuilt, 0u);
    EXPECT_EQ(s.image.pendingSteps & kPendingEnhancement, 0);
    EXPECT_EQ(s.core->curve.gain, 1.0f);
}

// At luminance 0.15 the face rule gives 0, so neither the done bit nor the stored amount may be
// set.
TEST(AnalysisDriver, BrightFacesAreLeftAlone) {
    CoreAndPicture s;
    s.image.faceCount = 1;
    s.image.faces[0].luminance = 0.15;
    ASSERT_EQ(s.core->AnalyzeAndPrepareCorrection(s.image, &s.image, kAnalysisBuildMaps | kAnalysisCorrect),
              0);
    EXPECT_EQ(s.image.doneMask & kDoneFaceBrightening, 0u);
    EXPECT_EQ(s.image.analysis.faceBrightening, 0.0f);
}

// RunAnalysis gets 13 as its second argument. It must set only the maps-built bit, keep both
// pending bits, and leave every pixel byte untouched, even with a very dark face present.
TEST(AnalysisDriver, RunAnalysisOnlyBuildsTheMaps) {
    CoreAndPicture s;
    const std::vector<uint8_t> before = s.pixels;
    s.image.pendingSteps = kPendingEnhancement | kPendingColorLut;
    s.image.faceCount = 1;
    s.image.faces[0].luminance = 0.01;
    ASSERT_EQ(s.core->RunAnalysis(s.image, 13), 0);
    EXPECT_EQ(s.image.doneMask, kDoneMapsBuilt);
    EXPECT_EQ(s.image.pendingSteps, kPendingEnhancement | kPendingColorLut);
    EXPECT_EQ(s.pixels, before);
}

// A non-zero status2 makes the picture unanalysable. The first 65536 bytes of curveTable are
// copied beforehand so the test can show that the refusal wrote nothing into them and set no done
// bit.
TEST(AnalysisDriver, RefusedImageLeavesTheCoreAlone) {
    CoreAndPicture s;
    s.image.status2 = 1;
    const std::vector<uint8_t> table(&s.core->curveTable[0][0], &s.core->curveTable[0][0] + 65536);
    EXPECT_EQ(s.core->AnalyzeAndPrepareCorrection(s.image, &s.image, kAnalysisBuildMaps | kAnalysisCorrect),
              kMapsNotAnalysable);
    EXPECT_NE(std::string(s.core->GetErrorText()), "");
    EXPECT_EQ(0, std::memcmp(table.data(), s.core->curveTable, table.size()));
    EXPECT_EQ(s.image.doneMask, 0u);
}

// After a full analysis and correction, both pending bits are cleared and the colour-table done
// bit is set.
TEST(AnalysisDriver, CorrectionClearsThePendingColourTable) {
    CoreAndPicture s;
    s.image.pendingSteps = kPendingEnhancement | kPendingColorLut;
    ASSERT_EQ(s.core->AnalyzeAndPrepareCorrection(s.image, &s.image, kAnalysisBuildMaps | kAnalysisCorrect),
              0);
    EXPECT_EQ(s.image.pendingSteps, 0);
    EXPECT_NE(s.image.doneMask & kDoneColorLut, 0u);
}

// Decodes a shared photo (its path under testdata/) into a record and an
// engine image that describes it.
struct Photo {
    // Each missing piece returns early and leaves found false: no shared directory, no file, or a
    // non-zero result from mickeyplutodagobert. path is set before these checks so a skip message
    // can show it.
    explicit Photo(const std::string& file) : record(file.c_str()) {
        const std::string dir = fixtures::SharedDir();
        path = dir + "/testdata/" + file;
        if (dir.empty() || !fs::exists(path)) return;
        fixtures::Bytes bytes = fixtures::ReadFileBytes(path);
        if (mickeyplutodagobert(&record.img, bytes.data(), int32_t(bytes.size())) != 0) return;
        // engine is filled from the decoded record image, with AV_PixelInt as the layout argument.
        CopyImageToEngine(AV_PixelInt, engine, record.img);
        found = true;
    }
    std::string path;
    fixtures::Record record;
    AE_Image engine;
    bool found = false;
};

struct PhotoCase {
    const char* file;
    // Strengths found when the table was made; a change beyond the tolerance
    // means the analysis or the curves changed their results.
    double brightness, color, contrast;
};

class Photos : public ::testing::TestWithParam<PhotoCase> {};

TEST_P(Photos, AnalyseAndCorrectEndToEnd) {
    const PhotoCase& c = GetParam();
    Photo photo(c.file);
    if (!photo.found) GTEST_SKIP() << "shared test photo not found: " << photo.path;
    // Only the core of this CoreAndPicture is used. It is built for the photo's colour order so
    // its working table is set up for those pixels.
    CoreAndPicture s(photo.engine.colorOrder);
    AE_Image& img = photo.engine;
    // The pixels are copied before the run, because the correction writes straight into img.data.
    const std::vector<uint8_t> before(img.data, img.data + img.bytesPerLine * img.height);
    img.pendingSteps = kPendingEnhancement;
    ASSERT_EQ(s.core->AnalyzeAndPrepareCorrection(img, &img, kAnalysisBuildMaps | kAnalysisCorrect), 0)
        << s.core->GetErrorText();
    EXPECT_EQ(img.doneMask & (kDoneMapsBuilt | kDoneEnhanced), kDoneMapsBuilt | kDoneEnhanced);
    EXPECT_NEAR(img.analysis.brightnessCorrStrength, c.brightness, 1e-9);
    EXPECT_NEAR(img.analysis.colorCorrStrength, c.color, 1e-9);
    EXPECT_NEAR(img.analysis.contrastCorrStrength, c.contrast, 1e-9);
    // Counts the bytes that differ afterwards. More than one in a hundred must change for the
    // enhancement pass to count as applied.
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) changed += before[i] != img.data[i];
    EXPECT_GT(changed, before.size() / 100) << "the enhancement pass wrote corrected pixels";
}

// The astronaut photo and its red-eye variant are expected to give identical strengths.
INSTANTIATE_TEST_SUITE_P(AnalysisDriver, Photos,
                         ::testing::Values(PhotoCase{"photos/path-forest.jpg", 0.48578811369509034,
                                                     0.0065070924710185357, 0.015625},
                                           PhotoCase{"photos/astronaut.png", 0.0, 0.01481118551720703,
                                                     0.0052083333333332593},
                                           PhotoCase{"redeye/astronaut-oversize-pupils.png", 0.0,
                                                     0.01481118551720703, 0.0052083333333332593}),
                         [](const ::testing::TestParamInfo<PhotoCase>& info) {
                             // The test name keeps the file name between the first slash and the
                             // first dot, with hyphens turned into underscores. For example,
                             // photos/path-forest.jpg becomes path_forest, since parameter names
                             // may hold only letters, digits and underscores.
                             std::string name = info.param.file;
                             name = name.substr(name.find('/') + 1);
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A warm cast laid over a photo asks for a stronger colour correction.
TEST(AnalysisDriver, ColourCastCopyGetsAStrongerColourCorrection) {
    // The cast copy is taken before the first run because that run corrects img's pixels in place,
    // so the warm cast is laid over the uncorrected photo.
    Photo photo("photos/path-forest.jpg");
    if (!photo.found) GTEST_SKIP() << "shared test photo not found: " << photo.path;
    // Each run gets a freshly set-up core, so nothing the first analysis leaves in its core can
    // influence the second.
    CoreAndPicture plain(photo.engine.colorOrder);
    std::vector<uint8_t> cast(photo.engine.data,
                              photo.engine.data + photo.engine.bytesPerLine * photo.engine.height);
    AE_Image& img = photo.engine;
    ASSERT_EQ(plain.core->AnalyzeAndPrepareCorrection(img, &img, kAnalysisBuildMaps | kAnalysisCorrect), 0);
    const double plainStrength = img.analysis.colorCorrStrength;

    // Every pixel moved 35 % of the way toward a warm tone of its own
    // brightness (the record is red first); the tinted grey bands become
    // shadow and highlight casts that the curves remove.
    for (uint64_t y = 0; y < img.height; ++y)
        for (uint64_t x = 0; x < img.width; ++x) {
            uint8_t* p = cast.data() + y * img.bytesPerLine + x * 3;
            const int grey = (p[0] + p[1] + p[2]) / 3;
            // For a pixel with mean 100, warm is (160, 110, 30), and a byte of 100 in each channel
            // becomes 121, 103 and 75. min and max keep warm and the blended result within 0..255.
            const int warm[3] = {std::min(255, grey + 60), grey + 10, std::max(0, grey - 70)};
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(std::min(255, (p[c] * 65 + warm[c] * 35) / 100));
        }
    CoreAndPicture castSetup(img.colorOrder);
    // From here img describes the cast pixels. Afterwards img.data is pointed back at the record's
    // buffer before cast, which is declared after photo, is destroyed.
    img.data = cast.data();
    ASSERT_EQ(castSetup.core->AnalyzeAndPrepareCorrection(img, &img, kAnalysisBuildMaps | kAnalysisCorrect),
              0);
    const double castStrength = img.analysis.colorCorrStrength;
    img.data = photo.record.img.Data;
    EXPECT_GT(castStrength, plainStrength);
}

}  // namespace
