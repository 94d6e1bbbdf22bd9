/*
 * Tests CAE_LutCache, which keeps work and second table pairs in blocks keyed by a quantised skin
 * amount. Store turns strength × skinScale into a key. When that is positive, it sets the core's
 * skin-zone saturation to minus the amount, rebuilds, and copies the core's pair to the
 * destinations. A later Store with the same key copies the pair from the block instead.
 * CreateDefault and GetDefault save and restore the unmodified tables and local factors, and
 * SetScale with true empties every block. NewCore gives each test a rebuilt core with default
 * factors and scale 1.
 */
#include "pipeline/lut_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "lut_test_tables.h"
#include "pipeline/enhance_core.h"
#include "pipeline/manual_corrections.h"
#include "zarada_64.h"

namespace {

// Distance from the grey axis in the hue plane. x is the difference of channels 1 and 2 times
// √3/2, and y is channel 0 minus the mean of the other two, so any grey point gives 0.
double Chroma(const uint8_t* p) {
    const double x = (p[1] - p[2]) * 0.8660254;
    const double y = p[0] - (p[1] + p[2]) / 2.0;
    return std::sqrt(x * x + y * y);
}

std::vector<uint8_t> Copy(const uint8_t* table) { return std::vector<uint8_t>(table, table + kLutBytes); }

class LutCacheTest : public testing::Test {
  protected:
    void SetUp() override { core = NewCore(AV_BGR); }

    // Order matters: the channel swap comes before LutFactorsChanged and RebuildColorLut, so an
    // RGB core's tables are built turned. Scale 1 makes a key depend on the strength alone.
    static std::unique_ptr<CAE_EnhanceCore> NewCore(int32_t order) {
        std::unique_ptr<CAE_EnhanceCore> c(CAE_EnhanceCore::Create(AV_PixelInt));
        if (order == AV_RGB) c->SwapLutChannelOrder();
        const AE_ManualFactors m;
        const AE_LocalFactors l;
        c->LutFactorsChanged(m, l);
        c->RebuildColorLut(m, l);
        c->lutCache->SetScale(1.0, false);
        return c;
    }

    CAE_LutCache& cache() { return *core->lutCache; }

    std::unique_ptr<CAE_EnhanceCore> core;
    // Filled with 7 and 9 so a destination that Store did not write is recognisable.
    std::vector<uint8_t> work = std::vector<uint8_t>(kLutBytes, 7);
    std::vector<uint8_t> second = std::vector<uint8_t>(kLutBytes, 9);
};

TEST_F(LutCacheTest, NothingIsStoredForAmountsThatAreNotPositive) {
    struct Row {
        const char* name;
        double strength, scale;
    };
    // Either the strength or the scale makes the amount zero, negative or NaN. In each case Store
    // must write neither destination and create no block.
    const Row rows[] = {
        {"strength 0", 0.0, 1.0},
        {"skin scale 0", 0.5, 0.0},
        {"negative strength", -0.5, 1.0},
        {"NaN strength", std::nan(""), 1.0},
    };
    for (const Row& row : rows) {
        // false changes the scale without emptying the blocks.
        cache().SetScale(row.scale, false);
        cache().Store(work.data(), second.data(), row.strength);
        EXPECT_EQ(work[0], 7) << row.name;
        EXPECT_EQ(second[kLutBytes - 1], 9) << row.name;
        EXPECT_TRUE(cache().blocks.empty()) << row.name;
    }
}

TEST_F(LutCacheTest, KeysQuantiseTheAmountIn40Steps) {
    struct Row {
        double amount;
        int32_t key;
    };
    // The key is the amount × 40, truncated. 0.32 gives 12.8 and key 12, 0.3249 gives 12.996 and
    // key 12, 0.3251 gives 13.004 and key 13, and 0.01 gives 0.4 and key 0.
    const Row rows[] = {{0.30, 12}, {0.32, 12}, {0.3249, 12}, {0.3251, 13}, {0.01, 0}, {1.0, 40}};
    for (const Row& row : rows) EXPECT_EQ(CAE_LutCache::KeyOf(row.amount), row.key) << row.amount;

    // 0.30 and 0.32 both map to key 12, so the second Store reuses the first block.
    cache().Store(work.data(), second.data(), 0.30);
    cache().Store(work.data(), second.data(), 0.32);
    ASSERT_EQ(cache().blocks.size(), 1u);
    EXPECT_EQ(cache().blocks.begin()->first, 12);
    // An amount above 1 is taken as 1 and never meets the default key.
    cache().Store(work.data(), second.data(), 3.0);
    EXPECT_EQ(cache().blocks.count(40), 1u);
    EXPECT_EQ(cache().blocks.count(CAE_LutCache::kDefaultKey), 0u);
}

TEST_F(LutCacheTest, StoredPairLowersTheSkinSaturationOnly) {
    // The normal table is captured before Store rebuilds the core with the changed skin
    // saturation.
    const std::vector<uint8_t> normalWork = Copy(core->workLut);
    cache().Store(work.data(), second.data(), 0.8);
    // Strength 0.8 × skinScale 1.0 is written as skin saturation -0.8.
    EXPECT_FLOAT_EQ(core->local.zones[kSkinZone].saturation, -0.8f);
    // The skin probe loses more than a fifth of its chroma, while the sky probe stays
    // byte-identical because only the skin zone changed.
    EXPECT_LT(Chroma(PointOf(work, 20, 30, 50)), 0.8 * Chroma(PointOf(normalWork, 20, 30, 50)));  // skin
    EXPECT_EQ(std::memcmp(PointOf(work, 50, 37, 25), PointOf(normalWork, 50, 37, 25), 3), 0);     // sky
    // The destinations get the pair the core now holds.
    EXPECT_EQ(work, Copy(core->workLut));
    EXPECT_EQ(second, Copy(core->secondLut));
}

TEST_F(LutCacheTest, AStoredPairIsCopiedFromItsBlock) {
    cache().Store(work.data(), second.data(), 0.5);
    // Strength 0.5 gives key 20. The block holds the work table at kWorkTableOffset and the second
    // table at kSecondTableOffset.
    uint8_t* block = cache().blocks.at(20).get();
    block[CAE_LutCache::kWorkTableOffset + 100] ^= 0xFF;  // a rebuild would not give this
    block[CAE_LutCache::kSecondTableOffset + 100] ^= 0xFF;
    std::vector<uint8_t> w2(kLutBytes), s2(kLutBytes);
    // 0.51 gives 20.4 and the same key 20. The flipped bytes come back, which shows the pair was
    // copied from the block, not rebuilt.
    cache().Store(w2.data(), s2.data(), 0.51);
    EXPECT_EQ(w2[100], static_cast<uint8_t>(work[100] ^ 0xFF));
    EXPECT_EQ(s2[100], static_cast<uint8_t>(second[100] ^ 0xFF));
}

TEST_F(LutCacheTest, DefaultBlockPutsTheNormalTablesAndRecordsBack) {
    const std::vector<uint8_t> normalWork = Copy(core->workLut), normalSecond = Copy(core->secondLut);
    // The local factors in effect before Store are kept for comparison after GetDefault.
    const AE_LocalFactors applied = core->local;
    // The default block must be created before Store changes the core's tables and factors.
    ASSERT_NE(cache().CreateDefault(), nullptr);
    // Store writes into the core's own tables, so the default block is the only record of the
    // normal pair.
    cache().Store(core->workLut, core->secondLut, 0.6);
    EXPECT_NE(Copy(core->workLut), normalWork);
    EXPECT_FLOAT_EQ(core->local.zones[kSkinZone].saturation, -0.6f);
    // Restores both tables and the local factors from the default block.
    cache().GetDefault();
    EXPECT_EQ(Copy(core->workLut), normalWork);
    EXPECT_EQ(Copy(core->secondLut), normalSecond);
    EXPECT_TRUE(core->local == applied);
    // The default block plus the block Store made.
    EXPECT_EQ(cache().blocks.size(), 2u);
}

TEST_F(LutCacheTest, GetDefaultWithoutDefaultBlockChangesNothing) {
    // A changed byte, so any restore from somewhere would show.
    core->workLut[5] ^= 0x55;
    const std::vector<uint8_t> before = Copy(core->workLut);
    cache().GetDefault();
    EXPECT_EQ(Copy(core->workLut), before);
    // Nor after the cache was emptied.
    ASSERT_NE(cache().CreateDefault(), nullptr);
    // true empties all blocks, the default block included, so the GetDefault below has nothing to
    // restore.
    cache().SetScale(0.5, true);
    EXPECT_TRUE(cache().blocks.empty());
    core->workLut[6] ^= 0x55;
    cache().GetDefault();
    EXPECT_EQ(core->workLut[6], static_cast<uint8_t>(before[6] ^ 0x55));
}

// Two cores each keep their own skinScale, and the scale decides the key of a stored pair.
TEST_F(LutCacheTest, SkinScaleBelongsToTheInstance) {
    std::unique_ptr<CAE_EnhanceCore> other = NewCore(AV_BGR);
    other->lutCache->SetScale(0.5, false);
    cache().SetScale(1.5, false);  // limited to 1
    EXPECT_EQ(cache().skinScale, 1.0);
    EXPECT_EQ(other->lutCache->skinScale, 0.5);
    cache().Store(work.data(), second.data(), 0.8);
    other->lutCache->Store(work.data(), second.data(), 0.8);
    // Amount 0.8 × 1.0 gives key 32, and 0.8 × 0.5 = 0.4 gives key 16.
    EXPECT_EQ(cache().blocks.count(32), 1u);
    EXPECT_EQ(other->lutCache->blocks.count(16), 1u);
}

// An RGB core must store the BGR core's pair after SwapLutTableOrientation. The comparison turns
// the BGR pair in place and then compares.
TEST_F(LutCacheTest, RgbInstanceStoresTurnedTables) {
    std::unique_ptr<CAE_EnhanceCore> rgb = NewCore(AV_RGB);
    std::vector<uint8_t> w2(kLutBytes), s2(kLutBytes);
    cache().Store(work.data(), second.data(), 0.7);
    rgb->lutCache->Store(w2.data(), s2.data(), 0.7);
    SwapLutTableOrientation(work.data());
    SwapLutTableOrientation(second.data());
    EXPECT_EQ(w2, work);
    EXPECT_EQ(s2, second);
}

}  // namespace
