/*
 * Tests zone features on maps that match the 64 × 48 partition or its 48 × 64 transpose, with
 * blue, green and red planes stored one after another. Each test builds features once, which also
 * refines zone borders and fills per-zone colour-class shares and means. They cover the default
 * partition, uniform and split scenes, colour classes, size rejection and border refinement. The
 * last tests cover the hue-class score on planar RGB images and 3 × 3 dilation and erosion.
 */
#include "analysis/zone_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/statistics_kernels.h"
#include "pipeline/engine_image.h"

namespace {

// Cell count of the 64 × 48 partition.
constexpr int kN = 64 * 48;

// Planes blue, green, red of a map of width x height cells.
struct Map {
    Map(int w, int h) : width(w), height(h), planes(3 * w * h) {}
    void Set(int row, int column, uint8_t b, uint8_t g, uint8_t r) {
        // Row-major cell index, used at the same offset in each of the three planes.
        const int c = row * width + column;
        planes[c] = b;
        planes[width * height + c] = g;
        planes[2 * width * height + c] = r;
    }
    void Fill(uint8_t b, uint8_t g, uint8_t r) {
        for (int i = 0; i < height; ++i)
            for (int k = 0; k < width; ++k) Set(i, k, b, g, r);
    }
    // The passes count is forwarded unchanged. The portrait test passes 0.
    const AE_ZoneFeatures* Build(AE_ZoneAnalysis& zones, int passes = 10) const {
        const int n = width * height;
        return BuildZoneFeatures(zones, planes.data(), planes.data() + n, planes.data() + 2 * n, width,
                                 height, passes);
    }
    int width, height;
    std::vector<uint8_t> planes;
};

TEST(ZoneAnalysis, DefaultPartition) {
    auto zones = std::make_unique<AE_ZoneAnalysis>();
    struct Cell {
        int row, column, zone;
    } cells[] = {{24, 32, 0}, {0, 32, 1}, {47, 32, 2}, {24, 0, 3}, {24, 63, 4},
                 {0, 0, 3},   {0, 1, 1},  {47, 0, 2},  {0, 63, 4}, {47, 63, 2}};
    for (const Cell& c : cells)
        EXPECT_EQ(zones->defaultZones[c.row][c.column], c.zone) << c.row << "," << c.column;
    // Before any build, the working partition is a copy of the default one.
    EXPECT_EQ(0, std::memcmp(zones->zoneix, zones->defaultZones, sizeof zones->zoneix));
    EXPECT_EQ(zones->partitionWidth, 64);
    EXPECT_EQ(zones->partitionHeight, 48);
}

TEST(ZoneAnalysis, UniformMidGrey) {
    auto zones = std::make_unique<AE_ZoneAnalysis>();
    Map map(64, 48);
    map.Fill(128, 128, 128);
    const AE_ZoneFeatures* f = map.Build(*zones);
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f->features[CL_GrayMean], 1.0f);
    EXPECT_FLOAT_EQ(f->features[CL_GrayMax], 1.0f);
    EXPECT_NEAR(f->features[CL_Indoors], 0.0f, 1e-6f);
    EXPECT_NEAR(f->features[CL_Cnt1], 0.0f, 1e-6f);
    EXPECT_NEAR(f->features[CL_Cnt2], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(f->features[CL_Monochrome1], 1.0f);
    EXPECT_FLOAT_EQ(f->features[CL_Exp], 128.0f / 255.0f);
    // Index 5 counts the whole map, here all 3072 cells.
    EXPECT_EQ(zones->zoneCounts[5], kN);
    // The zone colour image is the grey again.
    for (int i = 0; i < 3 * kN; ++i) ASSERT_NEAR(zones->classifierMap[i], 128, 1) << i;
}

TEST(ZoneAnalysis, SkyOverVegetation) {
    auto zones = std::make_unique<AE_ZoneAnalysis>();
    Map map(64, 48);
    for (int i = 0; i < 48; ++i)
        for (int k = 0; k < 64; ++k) {
            if (i < 24)
                map.Set(i, k, 230, 160, 90);  // sky: x = 60.6, y = 105
            else
                map.Set(i, k, 40, 140, 60);  // vegetation: x = 69.3, y = -60
        }
    const AE_ZoneFeatures* f = map.Build(*zones);
    ASSERT_NE(f, nullptr);
    // classShare is indexed by zone and then by colour class.
    EXPECT_FLOAT_EQ(f->classShare[1][4], 1.0f) << "top zone is sky";
    EXPECT_FLOAT_EQ(f->classShare[2][2], 1.0f) << "bottom zone is vegetation";
    // The feature is the gap between the third mean component of the top and bottom zones.
    EXPECT_NEAR(f->features[CL_TDBck], std::fabs(f->zoneMean[1][2] - f->zoneMean[2][2]), 1e-6);
    EXPECT_GT(f->features[CL_TDBck], 0.1f);
    EXPECT_FLOAT_EQ(f->features[CL_SkyVeg], 1.0f);
    EXPECT_FLOAT_EQ(f->features[CL_SkyI], 1.0f);
    EXPECT_FLOAT_EQ(f->features[CL_VegI], 1.0f);
}

struct ClassCase {
    const char* name;
    uint8_t b, g, r;
    int colorClass;
};

class ColorClasses : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ColorClasses, WholeMapShare) {
    const ClassCase& c = GetParam();
    auto zones = std::make_unique<AE_ZoneAnalysis>();
    Map map(64, 48);
    map.Fill(c.b, c.g, c.r);
    const AE_ZoneFeatures* f = map.Build(*zones);
    ASSERT_NE(f, nullptr);
    // Zone index 5 gives the share over the whole map.
    EXPECT_FLOAT_EQ(f->classShare[5][c.colorClass], 1.0f);
}

// x = 0.866 (g - r), y = b - (g + r)/2.
INSTANTIATE_TEST_SUITE_P(
    ZoneAnalysis, ColorClasses,
    ::testing::Values(ClassCase{"dark", 10, 20, 30, 8}, ClassCase{"bright", 230, 240, 250, 9},
                      ClassCase{"grey", 100, 110, 100, 6}, ClassCase{"strong", 255, 0, 0, 7},
                      ClassCase{"sky", 200, 130, 60, 4}, ClassCase{"cyan", 150, 160, 40, 3},
                      ClassCase{"x_zero_y_positive", 200, 100, 100, 2},
                      ClassCase{"x_negative_y_zero", 110, 80, 140, 2},
                      ClassCase{"yellow_orange", 59, 127, 150, 1}, ClassCase{"skin", 100, 120, 170, 0},
                      ClassCase{"magenta", 170, 60, 200, 5}),
    [](const ::testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.name); });

TEST(ZoneAnalysis, PortraitReadsThePartitionTransposed) {
    auto zones = std::make_unique<AE_ZoneAnalysis>();
    Map map(48, 64);
    // Bright top rows of the portrait map.
    for (int i = 0; i < 64; ++i)
        for (int k = 0; k < 48; ++k) map.Set(i, k, i < 8 ? 200 : 60, i < 8 ? 200 : 60, i < 8 ? 200 : 60);
    const AE_ZoneFeatures* f = map.Build(*zones, 0);
    ASSERT_NE(f, nullptr);
    // Portrait row 0, column 24 reads partition (24, 0): the left zone.
    EXPECT_GT(f->zoneMean[3][2], f->zoneMean[4][2]);
    // The right zone never reads the bright rows, so its third mean component is exactly 60/255.
    EXPECT_FLOAT_EQ(f->zoneMean[4][2], 60.0f / 255.0f);
}

TEST(ZoneAnalysis, SizeMismatch) {
    auto zones = std::make_unique<AE_ZoneAnalysis>();
    // A 64 × 64 map matches neither the partition nor its transpose. Building features then gives
    // null, and refining gives -1.
    Map map(64, 64);
    EXPECT_EQ(map.Build(*zones), nullptr);
    const int n = 64 * 64;
    EXPECT_EQ(RefineZoneBoundaries(*zones, map.planes.data(), map.planes.data() + n,
                                   map.planes.data() + 2 * n, 64, 64),
              -1);
}

TEST(ZoneAnalysis, RefinementMovesBordersToColourEdges) {
    // The left zone's colour reaches three columns further in than the default border.
    auto zones = std::make_unique<AE_ZoneAnalysis>();
    Map map(64, 48);
    map.Fill(128, 128, 128);
    for (int i = 0; i < 48; ++i)
        for (int k = 0; k < 19; ++k) map.Set(i, k, 200, 40, 40);
    ASSERT_NE(map.Build(*zones), nullptr);
    EXPECT_EQ(zones->defaultZones[24][16], 0);
    // Cells 16..18 move into the left zone, while column 30 stays in the centre.
    EXPECT_EQ(zones->zoneix[24][16], 3);
    EXPECT_EQ(zones->zoneix[24][30], 0);
}

std::unique_ptr<AE_Image> RgbMapCopy(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    auto img = std::make_unique<AE_Image>(uint64_t(w), uint64_t(h), AV_RGB);
    for (int y = 0; y < h; ++y) {
        // Planes are red, green, then blue, each h rows of bytesPerLine bytes. The parameters come
        // in r, g, b order to match.
        std::memset(img->data + (0 * h + y) * img->bytesPerLine, r, w);
        std::memset(img->data + (1 * h + y) * img->bytesPerLine, g, w);
        std::memset(img->data + (2 * h + y) * img->bytesPerLine, b, w);
    }
    return img;
}

TEST(HueClassScore, NoSkinHuesGiveZero) {
    // A null image gives -1. Neutral grey and a blue-dominant colour both give 0.
    EXPECT_EQ(HueClassScore(nullptr), -1.0f);
    EXPECT_EQ(HueClassScore(RgbMapCopy(64, 48, 128, 128, 128).get()), 0.0f);
    EXPECT_EQ(HueClassScore(RgbMapCopy(64, 48, 20, 60, 200).get()), 0.0f);
}

TEST(HueClassScore, CentredSkinHuesScore) {
    // A skin-hued patch (hue 15 degrees, saturation 0.6, value 0.8 in linear
    // light: a full member of class 0) in the centre of a grey map.
    auto map = RgbMapCopy(64, 48, 128, 128, 128);
    for (int y = 12; y < 36; ++y) {
        // Rows 12..35 and columns 16..47 form a 24 × 32 block centred in the 64 × 48 map.
        std::memset(map->data + (0 * 48 + y) * map->bytesPerLine + 16, 231, 32);
        std::memset(map->data + (1 * 48 + y) * map->bytesPerLine + 16, 176, 32);
        std::memset(map->data + (2 * 48 + y) * map->bytesPerLine + 16, 153, 32);
    }
    const float score = HueClassScore(map.get());
    // Every patch cell is a near-full member and weighs at least the weight
    // at its border ramp position, so the score is well above 0.
    EXPECT_GT(score, 0.5f);
    EXPECT_LE(score, 4.0f);

    // The same hue over the whole map: the centre weights average below 0
    // on a 64 x 48 map, so the clamped score is 0.
    auto full = RgbMapCopy(64, 48, 231, 176, 153);
    EXPECT_EQ(HueClassScore(full.get()), 0.0f);
}

TEST(HueClassScore, MorphologyCountsOnlyNeighboursInside) {
    AE_Image img(5, 4, AV_Gray);
    img.data[1 * img.bytesPerLine + 2] = 9;
    // A 3 × 3 dilation copies the 9 at row 1, column 2 into rows 0..2 and columns 1..3. Row 3 is
    // two rows away and stays 0.
    DilatePlanes(&img, 3);
    EXPECT_EQ(img.data[0 * img.bytesPerLine + 1], 9);
    EXPECT_EQ(img.data[2 * img.bytesPerLine + 3], 9);
    EXPECT_EQ(img.data[3 * img.bytesPerLine + 2], 0);
    // Erosion then keeps 9 only where the whole dilated window is 9, which is the original cell.
    // Cell (0,1) has 0 in column 0 of its window and drops back to 0.
    ErodePlanes(&img, 3);
    EXPECT_EQ(img.data[1 * img.bytesPerLine + 2], 9);
    EXPECT_EQ(img.data[0 * img.bytesPerLine + 1], 0);
}

}  // namespace
