/*
 * Checks CAE_EnhanceCore's colour tables: construction defaults, the 65 x 65 x 65 grid of 4-byte
 * entries read through LutAt, the curve table from BuildCurveTable, the mixing tables, the stored
 * table unpacked once and shared between cores, change detection of manual and local factors, and
 * RebuildColorLut. Each test gets a fresh core from the fixture.
 */
#include "pipeline/enhance_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

class EnhanceCoreTest : public testing::Test {
  protected:
    void SetUp() override {
        // Interleave 2 is what ConstructionDefaults expects back; the ASSERT stops the test before
        // a null core is used.
        core.reset(CAE_EnhanceCore::Create(2));
        ASSERT_NE(core, nullptr);
    }
    std::unique_ptr<CAE_EnhanceCore> core;
};

TEST_F(EnhanceCoreTest, ConstructionDefaults) {
    EXPECT_EQ(core->interleave, 2);
    EXPECT_EQ(core->convertedToRgb, 0);
    EXPECT_EQ(core->previousValid, 0);
    EXPECT_EQ(core->faceDetection, nullptr);
    EXPECT_EQ(core->alignedWork, nullptr);
    EXPECT_FLOAT_EQ(core->mixParams[0], 3.0f);
    EXPECT_FLOAT_EQ(core->mixParams[1], 2.0f);
    EXPECT_FLOAT_EQ(core->mixParams[2], 0.6f);
    EXPECT_FLOAT_EQ(core->curve.gain, 1.0f);
    EXPECT_EQ(core->curve.pointCount, 8);
    EXPECT_FLOAT_EQ(core->curve.y[2], 1.99f);
    EXPECT_FLOAT_EQ(core->local.skintoneadjfac, 0.2f);
    EXPECT_EQ(core->manual.affFlag, 1);
    EXPECT_EQ(core->manual.wfFlag, 0);
    // Before any comparison, the stored previous factors equal the current ones.
    EXPECT_TRUE(core->previousLocal == core->local);
    EXPECT_TRUE(core->previousManual == core->manual);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(core->byteIdentity[i], i);
    ASSERT_NE(core->lutCache, nullptr);
    EXPECT_EQ(core->lutCache->flag, 1);
    EXPECT_EQ(core->lutCache->core, core.get());
    EXPECT_TRUE(core->lutCache->blocks.empty());
    EXPECT_EQ(core->skinToneReference[0], -41.0);
    EXPECT_EQ(core->skinToneReference[1], -38.0);
}

TEST_F(EnhanceCoreTest, IdentityAndBaseTablesAndAnEmptyWorkingTable) {
    // Node 64 is the top corner: 64 x 4 = 256 clips to 255, and the fourth byte is 0.
    const uint8_t* top = core->LutAt(core->identityLut, 64, 64, 64);
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(top[1], 255);
    EXPECT_EQ(top[2], 255);
    EXPECT_EQ(top[3], 0);
    const uint8_t* p = core->LutAt(core->identityLut, 1, 2, 3);
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(p[1], 8);
    EXPECT_EQ(p[2], 12);
    EXPECT_EQ(p[3], 0);
    // Offset for (1, 2, 3): ((65 + 2) x 65 + 3) x 4 = 17432; identity entries hold 4 x node.
    EXPECT_EQ(p - core->identityLut, ((65 * 1 + 2) * 65 + 3) * 4);
    EXPECT_TRUE(std::equal(core->baseLut, core->baseLut + kLutBytes, core->identityLut));
    // The base table starts as the identity and the working table as all zero.
    EXPECT_TRUE(std::all_of(core->workLut, core->workLut + kLutBytes, [](uint8_t v) { return v == 0; }));
}

TEST_F(EnhanceCoreTest, DefaultCurveTable) {
    // h = 0.8, no raise: row 20 maps m to min(trunc(1.792 m), 255).
    const struct {
        int m;
        int value;
    } row20[] = {{0, 0}, {10, 17}, {100, 179}, {142, 254}, {143, 255}, {255, 255}};
    // Worked: 1.792 x 142 = 254.5 truncates to 254, and 1.792 x 143 = 256.3 clips to 255.
    for (const auto& c : row20) EXPECT_EQ(core->curveTable[20][c.m], c.value) << c.m;
    // Beyond the last point (130) the gain is 1.
    for (int m = 0; m < 256; m += 17) EXPECT_EQ(core->curveTable[200][m], m);
    // shadowfac 0.5 gives no offset: row 0 has gain 1.
    EXPECT_EQ(core->curveTable[0][0], 0);
    EXPECT_EQ(core->curveTable[0][100], 100);
    const float x[8] = {0, 15, 20, 30, 60, 80, 100, 130};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(core->curve.x[i], x[i]);
}

TEST_F(EnhanceCoreTest, StrongShadowFactorLiftsTheDarkRows) {
    core->local.shadowfac = 0.75f;  // v = 2: rows below 50 get 0.2 x (50 - r)
    const AE_CurveRecord record = core->curve;
    core->BuildCurveTable(record, 0.0f, 0.0f);
    // Row 0 gets 0.2 x 50 = 10: 0 -> 10, 100 -> 110, 250 -> 260 clipped to 255; row 40 gets 0.2 x
    // 10 = 2, and row 50 gets nothing.
    EXPECT_EQ(core->curveTable[0][0], 10);
    EXPECT_EQ(core->curveTable[0][100], 110);
    EXPECT_EQ(core->curveTable[0][250], 255);
    EXPECT_EQ(core->curveTable[40][0], 2);
    EXPECT_EQ(core->curveTable[50][0], 0);
}

TEST_F(EnhanceCoreTest, RaisedCurveMovesThePoints) {
    const AE_CurveRecord record = core->curve;
    core->BuildCurveTable(record, 0.3f, 0.2f);  // e = 0.6, h = 0.8 + 0.2 + 0.3
    const float x[8] = {0, 15, 20, 33, 66, 89, 112, 148};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(core->curve.x[i], x[i]) << i;
    // Row 20: g = 1 + 1.3 x 0.99 = 2.287.
    EXPECT_EQ(core->curveTable[20][10], 22);
    EXPECT_EQ(core->curveTable[20][100], 228);
}

// NaN and negative shadow factors, a negative gain and a negative mix only need to leave byte
// values: the corner entries still come out clipped to 255 and 0.
TEST_F(EnhanceCoreTest, HostileCurveValuesStayInsideTheByteRange) {
    core->local.shadowfac = std::nanf("");
    AE_CurveRecord record = core->curve;
    record.gain = -3.0f;
    record.mix[2] = -1.0f;
    core->BuildCurveTable(record, 0.0f, 0.0f);
    core->local.shadowfac = -2.0f;
    core->BuildCurveTable(record, 0.0f, 0.0f);
    EXPECT_EQ(core->curveTable[255][255], 255);
    EXPECT_EQ(core->mixA[255][255], 0);
}

TEST_F(EnhanceCoreTest, StoredTableIsUnpackedOnceAndShared) {
    std::unique_ptr<CAE_EnhanceCore> other(CAE_EnhanceCore::Create(0));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->identityLut, core->identityLut);
    // Unpacking again returns the first result and the same shared base pointer; a failure is
    // negative and leaves the base on the identity.
    const int32_t result = core->UnpackStoredLut();
    EXPECT_EQ(other->UnpackStoredLut(), result);
    EXPECT_EQ(other->baseLut, core->baseLut);
    if (result == 0) {
        EXPECT_NE(core->baseLut, core->identityLut);
    } else {
        EXPECT_LT(result, 0);
        EXPECT_EQ(core->baseLut, core->identityLut);
    }
}

TEST_F(EnhanceCoreTest, MixingTablesForTheDefaultParameter) {
    for (int j = 0; j < 256; ++j) {
        ASSERT_EQ(core->mixA[0][j], 0);
        ASSERT_EQ(core->mixB[0][j], j);
        ASSERT_EQ(core->mixA[84][j], j);
        ASSERT_EQ(core->mixB[84][j], 0);
        ASSERT_EQ(core->mixA[255][j], j);
        // Both halves are truncated separately, so their sum can fall one short of j.
        const int sum = core->mixA[83][j] + core->mixB[83][j];
        ASSERT_TRUE(sum == j || sum == j - 1) << j;
    }
    EXPECT_EQ(core->mixA[83][255], 253);  // w = 0.996
}

TEST_F(EnhanceCoreTest, FactorsChangeIsReportedOncePerDifference) {
    AE_ManualFactors manual;
    AE_LocalFactors local;
    EXPECT_EQ(core->LutFactorsChanged(manual, local), 1);  // previous sets not valid yet
    EXPECT_EQ(core->previousValid, 1);
    EXPECT_EQ(core->LutFactorsChanged(manual, local), 0);
    local.zones[2].strength = 0.5f;
    local.skintoneadjfac = -0.3f;
    // A difference reports 1 and is stored in the previous sets, while local and the LUT cache's
    // skin scale stay as they were.
    EXPECT_EQ(core->LutFactorsChanged(manual, local), 1);
    EXPECT_EQ(core->previousLocal.zones[2].strength, 0.5f);
    EXPECT_EQ(core->local.zones[2].strength, 1.0f);  // applied only by a rebuild
    EXPECT_EQ(core->lutCache->skinScale, 0.0);
    manual.wfFlag = 1;
    EXPECT_EQ(core->LutFactorsChanged(manual, local), 1);
    EXPECT_EQ(core->previousManual.wfFlag, 1);
    EXPECT_EQ(core->LutFactorsChanged(manual, local), 0);
}

TEST_F(EnhanceCoreTest, RebuildStartsFromTheBaseTable) {
    std::vector<uint8_t> base(core->identityLut, core->identityLut + kLutBytes);
    // A block wide enough to survive the smoothing.
    for (int i = 24; i <= 36; ++i)
        for (int j = 24; j <= 36; ++j)
            for (int k = 24; k <= 36; ++k) core->LutAt(base.data(), i, j, k)[0] = 200;
    const AE_ManualFactors manual;
    const AE_LocalFactors local;
    core->baseLut = core->identityLut;
    // The rebuild from the identity serves as reference for the rebuild from a base with a 13-node
    // cube of red 200 around node 30.
    core->RebuildColorLut(manual, local);
    const std::vector<uint8_t> fromIdentity(core->workLut, core->workLut + kLutBytes);
    core->baseLut = base.data();
    core->RebuildColorLut(manual, local);
    // (30 x 65 x 65 + 30 x 65 + 30) x 4 is LutAt's offset for node (30, 30, 30).
    EXPECT_GT(core->LutAt(core->workLut, 30, 30, 30)[0], fromIdentity[(30 * 65 * 65 + 30 * 65 + 30) * 4]);
    // A second rebuild starts over from the base, not from the working table.
    const std::vector<uint8_t> once(core->workLut, core->workLut + kLutBytes);
    core->RebuildColorLut(manual, local);
    EXPECT_TRUE(std::equal(once.begin(), once.end(), core->workLut));
    // With default factors the second table stays equal to the identity.
    EXPECT_TRUE(std::equal(core->secondLut, core->secondLut + kLutBytes, core->identityLut));
    EXPECT_EQ(core->LutAt(base.data(), 30, 30, 30)[0], 200);  // the base stays as stored
}

}  // namespace
