/*
 * Tests BuildCorrectionLut in both BGR and RGB byte orders. Its output must match applying the
 * second table directly with ApplyLutToImage. On a normal call it must set done bit 0x4000 and
 * clear only the 0x40 pending bit. A call from the analysis leaves both masks alone. Every path
 * must leave the second table as it found it. The monochrome, saturation-carry-over, shadow-lift
 * and refusal paths are checked here, along with the sampled values of ShadowLiftGains.
 */
#include "pipeline/correction_lut.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "lut_test_image.h"
#include "lut_test_tables.h"
#include "pipeline/enhance_core.h"
#include "pipeline/lut_apply.h"

namespace {

// Same value as kPendingColorLut.
constexpr uint16_t kPendingLut = 1u << 6;

class BuildCorrectionLutTest : public testing::TestWithParam<int32_t> {
  protected:
    void SetUp() override {
        core.reset(CAE_EnhanceCore::Create(AV_PixelInt));
        // For RGB images the core's tables are swapped to match the byte order of the pixels.
        if (Order() == AV_RGB) core->SwapLutChannelOrder();
        SetManual(AE_ManualFactors{});  // second table: the identity
    }
    int32_t Order() const { return GetParam(); }
    // Sets the manual factors as the parameter hand-over does.
    void SetManual(const AE_ManualFactors& m) {
        const AE_LocalFactors l;
        core->LutFactorsChanged(m, l);
        core->RebuildColorLut(m, l);
    }
    TestImage Image() const {
        // The image is 41 pixels by 6 rows, with 3 padding bytes per row. Pending starts at 0x41,
        // so a normal call must leave exactly 0x01 and keep the unrelated bit 0.
        TestImage im(41, 6, 41 * 3 + 3, Order(), AV_PixelInt, 21);
        im.image.pendingSteps = kPendingLut | 1u;
        return im;
    }
    // Offset of the blue byte of a pixel.
    int Blue() const { return Order() == AV_RGB ? 2 : 0; }
    std::unique_ptr<CAE_EnhanceCore> core;
};

TEST_P(BuildCorrectionLutTest, AppliesTheSecondTableAndMarksTheStep) {
    AE_ManualFactors m;
    m.r = 0.5f;
    SetManual(m);
    const std::vector<uint8_t> table(core->secondLut, core->secondLut + kLutBytes);
    TestImage image = Image();
    TestImage expected = image;
    // The expected pixels come from applying the same second table directly, so the two must agree
    // byte for byte.
    ASSERT_EQ(ApplyLutToImage(*core, expected.image, expected.image, core->secondLut), 0);
    ASSERT_EQ(BuildCorrectionLut(*core, image.image, image.image, 0), 0);
    EXPECT_EQ(image.pixels, expected.pixels);
    EXPECT_EQ(image.image.doneMask, 0x4000u);
    EXPECT_EQ(image.image.pendingSteps, 1u);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), core->secondLut));
}

TEST_P(BuildCorrectionLutTest, FromTheAnalysisTheMasksStay) {
    TestImage image = Image();
    ASSERT_EQ(BuildCorrectionLut(*core, image.image, image.image, 1), 0);
    EXPECT_EQ(image.image.doneMask, 0u);
    EXPECT_EQ(image.image.pendingSteps, kPendingLut | 1u);
}

TEST_P(BuildCorrectionLutTest, MonochromeModeGivesATonedGreyAndRestoresTheTable) {
    const std::vector<uint8_t> table(core->secondLut, core->secondLut + kLutBytes);
    for (bool fromAnalysis : {false, true}) {
        TestImage image = Image();
        image.image.monochromeMode = 1;
        ASSERT_EQ(BuildCorrectionLut(*core, image.image, image.image, fromAnalysis), 0);
        for (size_t p = 0; p < 41; ++p) {
            const uint8_t* px = &image.pixels[3 * p];
            ASSERT_TRUE(px[0] == px[1] && px[1] == px[2]) << p;
        }
        // A blue tone lifts the blue byte, in either channel order.
        TestImage toned = Image();
        toned.image.monochromeMode = 2;
        toned.image.monochromeToneB = 0.6f;
        ASSERT_EQ(BuildCorrectionLut(*core, toned.image, toned.image, fromAnalysis), 0);
        int bluer = 0;
        for (size_t p = 0; p < 41; ++p) {
            const uint8_t* px = &toned.pixels[3 * p];
            // Blue() picks the blue byte for the order and 2 - Blue() picks the red one, so the
            // test counts pixels where only blue rises above the grey level. More than 30 of the
            // 41 must do so.
            bluer += px[Blue()] > px[1] && px[2 - Blue()] == px[1];
        }
        EXPECT_GT(bluer, 30) << fromAnalysis;
        EXPECT_TRUE(std::equal(table.begin(), table.end(), core->secondLut));
    }
}

TEST_P(BuildCorrectionLutTest, AnalysisCarriesOverExtremeSaturationOnly) {
    struct Row {
        const char* name;
        float saturation;
        bool grey;
    };
    // From the analysis only an extreme saturation is applied. At -1 every pixel of the first row
    // turns grey, while at -0.9 the identity table leaves the pixels unchanged.
    const Row rows[] = {{"-1 gives grey", -1.0f, true}, {"-0.9 is not extreme", -0.9f, false}};
    for (const Row& row : rows) {
        AE_ManualFactors m;
        m.saturation = row.saturation;
        SetManual(m);
        TestImage image = Image();
        const std::vector<uint8_t> before = image.pixels;
        ASSERT_EQ(BuildCorrectionLut(*core, image.image, image.image, 1), 0);
        int grey = 0;
        for (size_t p = 0; p < 41; ++p)
            grey += image.pixels[3 * p] == image.pixels[3 * p + 1] &&
                    image.pixels[3 * p + 1] == image.pixels[3 * p + 2];
        if (row.grey) {
            EXPECT_EQ(grey, 41) << row.name;
        } else {
            EXPECT_EQ(image.pixels, before) << row.name << ": the identity";
        }
    }
}

TEST_P(BuildCorrectionLutTest, ShadowLiftBrightensTheShadowsOnly) {
    const std::vector<uint8_t> table(core->secondLut, core->secondLut + kLutBytes);
    TestImage image(4, 1, 12, Order(), AV_PixelInt, 0);
    // Pixel 0 is 40,40,40. Its gain interpolates between 35 and 70 as 1.4815 - 0.217 * 5 / 35,
    // about 1.4505, so the expected byte is int(58.02) = 58. Pixel 2 stays because the gain is 1.0
    // from 160 up.
    const uint8_t pixels[12] = {40, 40, 40, 10, 20, 30, 170, 170, 170, 100, 200, 50};
    std::memcpy(image.pixels.data(), pixels, 12);
    image.image.shadowCorrection = 0.5f;
    ASSERT_EQ(BuildCorrectionLut(*core, image.image, image.image, 0), 0);
    double gains[256];
    ShadowLiftGains(0.5, gains);
    EXPECT_EQ(image.pixels[0], static_cast<int>(40 * gains[40]));  // 1.2645 at 70, 40 lies on 35..70
    EXPECT_GT(image.pixels[3], 10);
    EXPECT_EQ(std::memcmp(&image.pixels[6], &pixels[6], 6), 0);  // brightest channel above 160
    EXPECT_EQ(image.image.doneMask, 0x4000u);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), core->secondLut));
}

TEST_P(BuildCorrectionLutTest, RefusedImagesGiveMinusOneAndKeepTheirMasks) {
    TestImage src = Image();
    // The destination is one pixel narrower than the source, so the call is refused before it
    // touches the masks or the table.
    TestImage dst(40, 6, 41 * 3 + 3, Order(), AV_PixelInt, 3);
    dst.image.pendingSteps = kPendingLut;
    src.image.shadowCorrection = 0.3f;
    const std::vector<uint8_t> table(core->secondLut, core->secondLut + kLutBytes);
    EXPECT_EQ(BuildCorrectionLut(*core, src.image, dst.image, 0), -1);
    EXPECT_EQ(dst.image.doneMask, 0u);
    EXPECT_EQ(dst.image.pendingSteps, kPendingLut);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), core->secondLut));
}

INSTANTIATE_TEST_SUITE_P(Orders, BuildCorrectionLutTest, testing::Values(AV_BGR, AV_RGB),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return info.param == AV_RGB ? "RGB" : "BGR";
                         });

TEST(ShadowLiftGains, PointsOfStrengthHalf) {
    double g[256];
    ShadowLiftGains(0.5, g);
    struct Row {
        int v;
        double gain;
    };
    // The gain is 1.0 at 0 and from 160 on. It peaks at 1.495 at 20, and g[52] interpolates to
    // about 1.3761.
    const Row rows[] = {{0, 1.0},     {15, 1.4515},  {20, 1.495}, {35, 1.4815}, {70, 1.2645},
                        {95, 1.1545}, {120, 1.0775}, {160, 1.0},  {161, 1.0},   {255, 1.0}};
    for (const Row& row : rows) EXPECT_NEAR(g[row.v], row.gain, 1e-12) << row.v;
    // Linear between the points: halfway from 35 to 70.
    EXPECT_NEAR(g[52], 1.4815 + (1.2645 - 1.4815) * 17.0 / 35.0, 1e-12);
}

TEST(ShadowLiftGains, StrengthAbove1IsTakenAs1) {
    double a[256], b[256];
    ShadowLiftGains(4.0, a);
    ShadowLiftGains(1.0, b);
    for (int v = 0; v < 256; ++v) ASSERT_EQ(a[v], b[v]) << v;
    // The lift above 1 doubles from 0.495 at strength 0.5 to 0.99 at strength 1.
    EXPECT_NEAR(b[20], 1.99, 1e-12);
}

}  // namespace
