/*
 * Tests the colour correction helpers. CalcColorCorrectionFactors is run on planar 64x48 blue,
 * green and red maps; CAE_Color's CIELAB conversions are round-tripped. CAE_CorrectionFactors'
 * multiply limit and chroma limiting, CAE_AutoLevels percentiles, CAE_WeightedGreyWorld sector
 * weights and CAE_CalcColorCorrection's method choice are also covered. CastChroma measures how
 * strong a set of factors is by undoing them on a neutral grey and reading the Lab chroma of the
 * result.
 */
#include "analysis/color_correction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pipeline/engine_image.h"

namespace {

constexpr int kW = 64;
constexpr int kH = 48;
constexpr int kN = kW * kH;

// Map planes blue, green, red with every cell (b, g, r).
std::vector<uint8_t> UniformMap(uint8_t b, uint8_t g, uint8_t r) {
    // The three planes lie one after another, each kN bytes long, blue first and red last.
    std::vector<uint8_t> planes(3 * kN);
    std::fill(planes.begin(), planes.begin() + kN, b);
    std::fill(planes.begin() + kN, planes.begin() + 2 * kN, g);
    std::fill(planes.begin() + 2 * kN, planes.end(), r);
    return planes;
}

struct Factors {
    double r, g, b;
};

Factors Calc(const std::vector<uint8_t>& planes) {
    Factors f{0, 0, 0};
    // The call must report success (1) on every map used here.
    EXPECT_EQ(CalcColorCorrectionFactors(planes.data(), kW, kH, &f.r, &f.g, &f.b), 1);
    return f;
}

// CIELAB chroma of the cast the factors correct, on a middle grey.
double CastChroma(const CAE_CorrectionFactors& f) {
    CAE_Color color;
    double X, Y, Z;
    color.LabToXYZ(50, 0, 0, X, Y, Z);
    // XYZ to linear sRGB. Dividing by the factors re-creates the cast they would remove, and the
    // forward matrix takes it back to XYZ, so unit factors give a chroma of 0.
    double R = 3.24062547732005 * X - 1.53720797221032 * Y - 0.49862859869825 * Z;
    double G = -0.96893071472932 * X + 1.87575606088524 * Y + 0.04151752384295 * Z;
    double B = 0.05571012044551 * X - 0.20402105059849 * Y + 1.05699594225439 * Z;
    R /= f.red;
    G /= f.green;
    B /= f.blue;
    double L, a, b;
    color.XYZToLab(0.4124 * R + 0.3576 * G + 0.1805 * B, 0.2126 * R + 0.7152 * G + 0.0722 * B,
                   0.0193 * R + 0.1192 * G + 0.9505 * B, L, a, b);
    return std::sqrt(a * a + b * b);
}

struct UnitCase {
    const char* name;
    uint8_t b, g, r;
};

class UnitFactors : public ::testing::TestWithParam<UnitCase> {};

// Maps without a usable cast give unit factors.
TEST_P(UnitFactors, Calc) {
    const UnitCase& c = GetParam();
    const Factors f = Calc(UniformMap(c.b, c.g, c.r));
    EXPECT_NEAR(f.r, 1.0, 1e-9);
    EXPECT_NEAR(f.g, 1.0, 1e-9);
    EXPECT_NEAR(f.b, 1.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(ColorCorrection, UnitFactors,
                         ::testing::Values(UnitCase{"black", 0, 0, 0}, UnitCase{"nearly_black", 12, 5, 10},
                                           UnitCase{"nearly_white", 200, 240, 172},
                                           UnitCase{"mid_grey", 128, 128, 128},
                                           UnitCase{"dark_grey", 40, 40, 40}),
                         [](const ::testing::TestParamInfo<UnitCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ColorCorrection, ReddishMapLowersRedRaisesBlue) {
    // Red 150 is well above blue 90, so red is damped and blue boosted.
    const Factors f = Calc(UniformMap(90, 110, 150));
    EXPECT_LT(f.r, 1.0);
    EXPECT_GT(f.b, 1.0);
}

TEST(ColorCorrection, NullOrEmptyMapGivesUnitFactors) {
    double r = 0, g = 0, b = 0;
    // A null map still returns 1 and writes unit factors.
    EXPECT_EQ(CalcColorCorrectionFactors(nullptr, kW, kH, &r, &g, &b), 1);
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(g, 1.0);
    EXPECT_EQ(b, 1.0);
}

TEST(ColorCorrection, LabRoundTrip) {
    CAE_Color color;
    double X, Y, Z, L, a, b;
    color.LabToXYZ(50, 20, -30, X, Y, Z);
    color.XYZToLab(X, Y, Z, L, a, b);
    EXPECT_NEAR(L, 50, 1e-9);
    EXPECT_NEAR(a, 20, 1e-9);
    EXPECT_NEAR(b, -30, 1e-9);
    // This XYZ maps to L = 100, a = b = 0, which makes it the reference white of the converter.
    color.XYZToLab(0.9501671224551808, 1.0, 1.0887268307505318, L, a, b);
    EXPECT_NEAR(L, 100, 1e-9);
    EXPECT_NEAR(a, 0, 1e-9);
    EXPECT_NEAR(b, 0, 1e-9);
}

TEST(ColorCorrection, MultiplyLimitIsStrict) {
    CAE_CorrectionFactors f;
    f.red = 5.57;
    CAE_CorrectionFactors other;
    // 5.57 * 4.99 = 27.7943 is accepted while 27.85 is refused and leaves red unchanged. A
    // negative factor is refused the same way, so green stays 1.
    other.red = 5.0;  // 27.85: rejected
    f.Multiply(other);
    EXPECT_EQ(f.red, 5.57);
    other.red = 4.99;
    f.Multiply(other);
    EXPECT_NEAR(f.red, 5.57 * 4.99, 1e-12);
    CAE_CorrectionFactors negative;
    negative.green = -1.0;
    f.Multiply(negative);
    EXPECT_EQ(f.green, 1.0);
}

TEST(ColorCorrection, LimitChromaWeakensStrongCasts) {
    CAE_CorrectionFactors unit;
    // Unit factors have no chroma, so LimitChroma succeeds and leaves them unchanged.
    EXPECT_EQ(unit.LimitChroma(50), 1);
    EXPECT_EQ(unit.red, 1.0);
    EXPECT_EQ(unit.blue, 1.0);

    CAE_CorrectionFactors strong;
    strong.red = 4.0;
    strong.blue = 0.25;
    ASSERT_GT(CastChroma(strong), 50.0);
    strong.LimitChroma(50);
    EXPECT_LE(CastChroma(strong), 50.0);
    // Weakened by whole powers of 0.9: red = 4^(0.9^k), blue = 0.25^(0.9^k).
    const double k = std::log(std::log(strong.red) / std::log(4.0)) / std::log(0.9);
    EXPECT_NEAR(k, std::round(k), 1e-9);
    EXPECT_NEAR(std::log(strong.blue), -std::log(strong.red), 1e-9);
    CAE_CorrectionFactors oneLess;
    oneLess.red = std::pow(4.0, std::pow(0.9, std::round(k) - 1));
    oneLess.blue = std::pow(0.25, std::pow(0.9, std::round(k) - 1));
    EXPECT_GT(CastChroma(oneLess), 50.0) << "no more weakening than needed";
}

TEST(ColorCorrection, PercentileAndAutoLevels) {
    CAE_AutoLevels levels;
    double h[256] = {};
    h[10] = 0.5;
    h[200] = 0.5;
    // With half the mass at bin 10 and half at 200, fraction 0.5 gives 11 and 0.999776 gives 201:
    // one above the bin that reaches the fraction.
    EXPECT_EQ(levels.Percentile(h, 0.0), 0);
    EXPECT_EQ(levels.Percentile(h, 0.5), 11);
    EXPECT_EQ(levels.Percentile(h, 0.999776), 201);
    double none[256] = {};
    EXPECT_EQ(levels.Percentile(none, 0.5), 255) << "256 bins become 255";

    // No used sample: flat histograms, white points 255, unit factors.
    AE_Image image(8, 8, AV_RGB), mask(8, 8, AV_Gray);
    CAE_CorrectionFactors out;
    // The mask is all zeros, so no pixel is used.
    EXPECT_EQ(levels.Compute(image, mask, 0.0, 0.000224, 0.982108, out), 1);
    EXPECT_NEAR(out.red, 1.0, 1e-12);
    EXPECT_NEAR(out.green, 1.0, 1e-12);
}

TEST(ColorCorrection, GreyWorldSectorsAndWeights) {
    AV_Vector radii(6);
    const double r[6] = {0.67753, 0.538342, 0.008654, 5.477906, 5.455923, 0.109194};
    for (int i = 0; i < 6; ++i) radii.data[i] = r[i];
    CAE_WeightedGreyWorld world;
    EXPECT_EQ(world.SetWeights(radii, 0.65092), 1);
    ASSERT_EQ(world.sectorCount, 6);
    // The six sectors are evenly spaced by 6.2831854 / 6, and cosineTerms[0] is radius 0 times cos
    // 0.
    EXPECT_DOUBLE_EQ(world.angles->data[1], 6.2831854 / 6);
    EXPECT_DOUBLE_EQ(world.cosineTerms->data[0], r[0]);
    EXPECT_DOUBLE_EQ(world.sineTerms->data[0], -0.0);

    // A saturated green sample lies outside the tiny green radius and gets
    // no weight: with only such samples every sum is 0 and the factors are 1.
    AE_Image image(4, 4, AV_RGB), mask(4, 4, AV_Gray);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The image is planar: plane p, row y starts at (p*4 + y) * bytesPerLine, with plane 0
            // red, 1 green and 2 blue.
            image.data[(1 * 4 + y) * image.bytesPerLine + x] = 200;  // green
            image.data[(0 * 4 + y) * image.bytesPerLine + x] = 40;   // red
            image.data[(2 * 4 + y) * image.bytesPerLine + x] = 40;   // blue
            // A mask value of 1 marks the pixel as used.
            mask.data[y * mask.bytesPerLine + x] = 1;
        }
    }
    CAE_CorrectionFactors out;
    EXPECT_EQ(world.Compute(image, mask, 1.0, out), 1);
    EXPECT_NEAR(out.red, 1.0, 1e-12);
    EXPECT_NEAR(out.green, 1.0, 1e-12);
    EXPECT_NEAR(out.blue, 1.0, 1e-12);
}

TEST(ColorCorrection, OnlyMethodFourExists) {
    AE_Image image(4, 4, AV_RGB);
    CAE_CorrectionFactors result;
    result.red = 3.0;
    // Method 3 fails and also resets the result to unit factors (red back to 1); method 4
    // succeeds.
    EXPECT_EQ(CAE_CalcColorCorrection().Calculate(image, result, 3), 0);
    EXPECT_EQ(result.red, 1.0);
    EXPECT_EQ(CAE_CalcColorCorrection().Calculate(image, result, 4), 1);
}

}  // namespace
