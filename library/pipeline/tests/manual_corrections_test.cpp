/*
 * Tests RebuildColorLut by rebuilding a fresh core over TestBase for each correction and comparing
 * its work and second tables, and the factors it records, with Baseline's default rebuild. Rows()
 * lists hand-written corrections and then adds five zone corrections per zone through ZoneChanged,
 * which also requires the second table to stay as in Baseline. Further tests cover the RGB
 * orientation, NaN factors, ApplyToneAndBalance called directly, and how LutFactorsChanged decides
 * whether factors moved and whether to empty the cache.
 */
#include "pipeline/manual_corrections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "lut_test_tables.h"
#include "pipeline/lut_cache.h"
#include "pipeline/lut_table_operations.h"
#include "zarada_64.h"

namespace {

// A base table that is not the identity: the identity with its saturation
// raised by 1.3, so that the blend toward the identity shows.
const std::vector<uint8_t>& TestBase() {
    // Built once on first use. Raising the identity's saturation by 1.3 makes a blend toward the
    // identity visible.
    static const std::vector<uint8_t> base = [] {
        std::vector<uint8_t> t = IdentityTable();
        SaturateTable(t.data(), 1.3);
        return t;
    }();
    return base;
}

// The rebuilt tables plus the manual and local factors the core recorded. The recorded factors can
// differ from those passed in, being raised or limited.
struct Tables {
    std::vector<uint8_t> work, second;
    AE_ManualFactors manual;
    AE_LocalFactors local;
};

using Change = std::function<void(AE_ManualFactors&, AE_LocalFactors&)>;

Tables Rebuilt(const Change& change, int32_t order = AV_BGR) {
    std::unique_ptr<CAE_EnhanceCore> core(CAE_EnhanceCore::Create(AV_PixelInt));
    // baseLut points into TestBase's static vector, which lives for the whole program, so it
    // outlives every core.
    core->baseLut = TestBase().data();
    // The swap must come before the rebuild so the tables are built turned.
    if (order == AV_RGB) core->SwapLutChannelOrder();
    AE_ManualFactors m;
    AE_LocalFactors l;
    change(m, l);
    core->RebuildColorLut(m, l);
    // The tables are copied into vectors before core is destroyed at the end of the function.
    return Tables{std::vector<uint8_t>(core->workLut, core->workLut + kLutBytes),
                  std::vector<uint8_t>(core->secondLut, core->secondLut + kLutBytes), core->manual,
                  core->local};
}

const Tables& Baseline() {
    // Default factors, rebuilt once and shared by every row's check.
    static const Tables t = Rebuilt([](AE_ManualFactors&, AE_LocalFactors&) {});
    return t;
}

double Chroma(const uint8_t* p) {
    const double x = (p[1] - p[2]) * 0.8660254;
    const double y = p[0] - (p[1] + p[2]) / 2.0;
    return std::sqrt(x * x + y * y);
}

double Hue(const uint8_t* p) {
    // Unlike a 0..360 hue, this one lies in -180..180. Callers compare hues only through
    // std::remainder.
    return std::atan2(p[0] - (p[1] + p[2]) / 2.0, (p[1] - p[2]) * 0.8660254) * 57.29578;
}

int Sum(const uint8_t* p) { return p[0] + p[1] + p[2]; }

// Largest minus smallest channel.
int Spread(const uint8_t* p) { return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}); }

// Distance of point (i, j, k) from its identity value.
int FromIdentity(const std::vector<uint8_t>& t, int i, int j, int k) {
    const uint8_t* p = PointOf(t, i, j, k);
    // The identity value used here is 4 × index, unclamped. The points checked stay at 50 or
    // below, where that equals IdentityTable.
    return std::abs(p[0] - 4 * i) + std::abs(p[1] - 4 * j) + std::abs(p[2] - 4 * k);
}

// Probe points (B, G, R orientation) of the zones.
struct Point {
    int i, j, k;
};
// kColour has the same coordinates as kSkin, so colour-wide checks use a skin point.
constexpr Point kSkin{20, 30, 50}, kSky{50, 37, 25}, kVegetation{15, 40, 25};
constexpr Point kGrey{32, 32, 32}, kDark{8, 8, 8}, kBright{56, 56, 56}, kColour{20, 30, 50};

const uint8_t* At(const std::vector<uint8_t>& t, Point p) { return PointOf(t, p.i, p.j, p.k); }

bool SameBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) { return a == b; }

struct Row {
    std::string name;
    Change change;
    // Checks the rebuilt tables against the baseline (default factors).
    std::function<void(const Tables& base, const Tables& row)> check;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Every zone row also requires the second table to equal Baseline's, since zone corrections reach
// only the work table.
void ZoneChanged(const Tables& b, const Tables& r, Point zone,
                 const std::function<bool(const uint8_t*, const uint8_t*)>& as) {
    const uint8_t* before = At(b.work, zone);
    const uint8_t* after = At(r.work, zone);
    EXPECT_TRUE(as(before, after)) << "(" << int(before[0]) << "," << int(before[1]) << "," << int(before[2])
                                   << ") -> (" << int(after[0]) << "," << int(after[1]) << ","
                                   << int(after[2]) << ")";
    EXPECT_TRUE(SameBytes(r.second, b.second)) << "zones do not reach the second table";
}

std::vector<Row> Rows() {
    std::vector<Row> rows = {
        {"brightness_0_8", [](AE_ManualFactors& m, AE_LocalFactors&) { m.brightness = 0.8f; },
         [](const Tables& b, const Tables& r) {
             // Brightness 0.8 lifts grey by more than 60 per channel in the second table and more
             // than 50 in the work table.
             EXPECT_GT(Sum(At(r.second, kGrey)), Sum(At(b.second, kGrey)) + 3 * 60);
             EXPECT_GT(Sum(At(r.work, kGrey)), Sum(At(b.work, kGrey)) + 3 * 50);
             EXPECT_FLOAT_EQ(r.manual.brightness, 0.9f);  // the working table's brightness is raised by 0.1
         }},
        {"brightness_1_is_not_raised_past_1",
         [](AE_ManualFactors& m, AE_LocalFactors&) { m.brightness = 1.0f; },
         [](const Tables&, const Tables& r) { EXPECT_EQ(r.manual.brightness, 1.0f); }},
        {"second_table_gets_the_unraised_brightness",
         [](AE_ManualFactors& m, AE_LocalFactors&) { m.brightness = 0.5f; },
         [](const Tables&, const Tables& r) {
             std::vector<uint8_t> expected = IdentityTable();
             // The second table equals the identity put through ApplyToneAndBalance with
             // brightness 0.5. It is built from the identity, not baseLut, and with the unraised
             // brightness.
             ApplyToneAndBalance(expected.data(), 0.5, 0, 0, 0, 0, 0, 1.0);
             EXPECT_TRUE(SameBytes(r.second, expected));
         }},
        {"contrast_0_5_spreads_the_tones",
         [](AE_ManualFactors& m, AE_LocalFactors&) { m.contrastLower = m.contrastUpper = 0.5f; },
         [](const Tables& b, const Tables& r) {
             // Dark points get darker and bright points brighter by more than 5 per channel in the
             // second table. The work table only has to move dark points down.
             EXPECT_LT(Sum(At(r.second, kDark)), Sum(At(b.second, kDark)) - 3 * 5);
             EXPECT_GT(Sum(At(r.second, kBright)), Sum(At(b.second, kBright)) + 3 * 5);
             EXPECT_LT(Sum(At(r.work, kDark)), Sum(At(b.work, kDark)));
         }},
        {"contrast_minus_0_5_flattens_the_tones",
         [](AE_ManualFactors& m, AE_LocalFactors&) { m.contrastLower = m.contrastUpper = -0.5f; },
         [](const Tables& b, const Tables& r) {
             EXPECT_GT(Sum(At(r.second, kDark)), Sum(At(b.second, kDark)) + 3 * 5);
             EXPECT_LT(Sum(At(r.second, kBright)), Sum(At(b.second, kBright)) - 3 * 5);
         }},
        {"saturation_minus_0_7_greys_the_colours",
         [](AE_ManualFactors& m, AE_LocalFactors&) { m.saturation = -0.7f; },
         [](const Tables& b, const Tables& r) {
             // Saturation -0.7 leaves less than 35% of the chroma in both tables.
             EXPECT_LT(Chroma(At(r.second, kColour)), 0.35 * Chroma(At(b.second, kColour)));
             EXPECT_LT(Chroma(At(r.work, kColour)), 0.35 * Chroma(At(b.work, kColour)));
         }},
        {"saturation_0_5_raises_the_colours",
         [](AE_ManualFactors& m, AE_LocalFactors&) { m.saturation = 0.5f; },
         [](const Tables& b, const Tables& r) {
             EXPECT_GT(Chroma(At(r.second, kColour)), 1.3 * Chroma(At(b.second, kColour)));
         }},
        {"saturation_minus_1_makes_the_second_table_grey",
         [](AE_ManualFactors& m, AE_LocalFactors&) { m.saturation = -1.0f; },
         [](const Tables&, const Tables& r) {
             // At saturation -1 every point of the second table has three equal channels.
             for (int n = 0; n < kLutPoints; ++n)
                 ASSERT_TRUE(r.second[4 * n] == r.second[4 * n + 1] && r.second[4 * n] == r.second[4 * n + 2])
                     << n;
         }},
        {"blue_offset_0_5", [](AE_ManualFactors& m, AE_LocalFactors&) { m.b = 0.5f; },
         [](const Tables&, const Tables& r) {
             // A blue offset lifts only channel 0 of grey, leaving channels 1 and 2 equal. The
             // green and red rows below mirror this.
             const uint8_t* p = At(r.second, kGrey);
             EXPECT_GT(p[0], p[1] + 30);
             EXPECT_EQ(p[1], p[2]);
         }},
        {"green_offset_0_5", [](AE_ManualFactors& m, AE_LocalFactors&) { m.g = 0.5f; },
         [](const Tables&, const Tables& r) {
             const uint8_t* p = At(r.second, kGrey);
             EXPECT_GT(p[1], p[0] + 30);
             EXPECT_EQ(p[0], p[2]);
         }},
        {"red_offset_0_5", [](AE_ManualFactors& m, AE_LocalFactors&) { m.r = 0.5f; },
         [](const Tables&, const Tables& r) {
             const uint8_t* p = At(r.second, kGrey);
             EXPECT_GT(p[2], p[0] + 30);
             // The red offset reaches the work table too.
             EXPECT_GT(At(r.work, kGrey)[2], At(r.work, kGrey)[0] + 30);
         }},
        {"manual_values_are_limited_to_1", [](AE_ManualFactors& m, AE_LocalFactors&) { m.r = 7.0f; },
         [](const Tables&, const Tables& r) {
             // 7 is limited to 1, so the second table matches a rebuild with r = 1.
             EXPECT_TRUE(SameBytes(
                 r.second, Rebuilt([](AE_ManualFactors& m, AE_LocalFactors&) { m.r = 1.0f; }).second));
         }},
        {"white_fix_pins_the_top_corner",
         [](AE_ManualFactors& m, AE_LocalFactors&) {
             m.wfFlag = 1;
             m.brightness = -0.6f;
         },
         [](const Tables&, const Tables& r) {
             // The expected bytes of the 8 corners of the top cell. Bit 2 of c picks i = 64, bit 1
             // picks j = 64 and bit 0 picks k = 64, so c = 5 is point (64, 63, 64).
             const uint8_t expected[8][3] = {{252, 252, 252}, {254, 252, 252}, {252, 254, 252},
                                             {254, 254, 252}, {252, 252, 255}, {255, 252, 255},
                                             {252, 255, 255}, {255, 255, 255}};
             for (int c = 0; c < 8; ++c) {
                 const uint8_t* p = PointOf(r.work, 63 + (c >> 2), 63 + ((c >> 1) & 1), 63 + (c & 1));
                 EXPECT_EQ(std::memcmp(p, expected[c], 3), 0) << c;
             }
             // Point (63, 63, 64) is corner 1. The second table does not get the pinned value
             // there.
             EXPECT_NE(std::memcmp(PointOf(r.second, 63, 63, 64), expected[1], 3),
                       0);  // not in the second table
         }},
        {"without_white_fix_the_corner_follows_the_corrections",
         [](AE_ManualFactors& m, AE_LocalFactors&) { m.brightness = -0.6f; },
         [](const Tables&, const Tables& r) {
             // Brightness -0.6 alone leaves channels 0 and 2 of (63, 63, 63) below 250.
             const uint8_t* p = PointOf(r.work, 63, 63, 63);
             EXPECT_LT(p[0], 250);
             EXPECT_LT(p[2], 250);
         }},
        {"colour_factor_0_is_closest_to_the_identity",
         [](AE_ManualFactors&, AE_LocalFactors& l) { l.colorfac = 0.0f; },
         [](const Tables& b, const Tables& r) {
             // Distance from the identity must rise with the colour factor: 0 is nearest, the
             // default is next and 1 is farthest. The second table is not affected.
             const Tables full = Rebuilt([](AE_ManualFactors&, AE_LocalFactors& l) { l.colorfac = 1.0f; });
             EXPECT_LT(FromIdentity(r.work, 20, 30, 50), FromIdentity(b.work, 20, 30, 50));
             EXPECT_LT(FromIdentity(b.work, 20, 30, 50), FromIdentity(full.work, 20, 30, 50));
             EXPECT_TRUE(SameBytes(r.second, b.second));
         }},
        {"highlight_factor_1_darkens_the_highlights",
         [](AE_ManualFactors&, AE_LocalFactors& l) { l.highlightfac = 1.0f; },
         [](const Tables& b, const Tables& r) {
             // A bright point's channel sum drops by more than 3, while (20, 20, 20) stays
             // byte-identical. The factor given as 1.0 is recorded as 0.3.
             EXPECT_LT(Sum(PointOf(r.work, 56, 60, 60)), Sum(PointOf(b.work, 56, 60, 60)) - 3);
             EXPECT_EQ(std::memcmp(PointOf(r.work, 20, 20, 20), PointOf(b.work, 20, 20, 20), 3), 0);
             EXPECT_TRUE(SameBytes(r.second, b.second));
             EXPECT_FLOAT_EQ(r.local.highlightfac, 0.3f);
         }},
        {"shadow_factor_reaches_the_curve_not_the_tables",
         [](AE_ManualFactors&, AE_LocalFactors& l) { l.shadowfac = 0.9f; },
         [](const Tables& b, const Tables& r) {
             // Neither table changes, and the factor given as 0.9 is recorded as 0.7.
             EXPECT_TRUE(SameBytes(r.work, b.work));
             EXPECT_TRUE(SameBytes(r.second, b.second));
             EXPECT_FLOAT_EQ(r.local.shadowfac, 0.7f);
         }},
        {"add_flash_factor_leaves_the_tables",
         [](AE_ManualFactors&, AE_LocalFactors& l) { l.addflashfac = 0.9f; },
         [](const Tables& b, const Tables& r) {
             EXPECT_TRUE(SameBytes(r.work, b.work));
             EXPECT_EQ(r.local.addflashfac, 0.9f);
         }},
        {"zone_strength_0_1_acts_as_0_2",
         [](AE_ManualFactors&, AE_LocalFactors& l) { l.zones[kSkinZone].strength = 0.1f; },
         [](const Tables& b, const Tables& r) {
             // Strengths 0.1, 0 and 0.2 give identical work tables, and all differ from Baseline.
             const Tables zero =
                 Rebuilt([](AE_ManualFactors&, AE_LocalFactors& l) { l.zones[kSkinZone].strength = 0.0f; });
             const Tables fifth =
                 Rebuilt([](AE_ManualFactors&, AE_LocalFactors& l) { l.zones[kSkinZone].strength = 0.2f; });
             EXPECT_TRUE(SameBytes(r.work, zero.work));
             EXPECT_TRUE(SameBytes(r.work, fifth.work));
             EXPECT_FALSE(SameBytes(r.work, b.work));
         }},
        {"zone_strength_0_99_is_skipped",
         [](AE_ManualFactors&, AE_LocalFactors& l) { l.zones[kSkyZone].strength = 0.99f; },
         [](const Tables& b, const Tables& r) { EXPECT_TRUE(SameBytes(r.work, b.work)); }},
    };

    // Each zone gets five rows, named zone_correction, that check the zone's own probe.
    struct ZoneCase {
        const char* name;
        int zone;
        Point probe;
    };
    const ZoneCase zones[] = {
        {"skin", kSkinZone, kSkin}, {"sky", kSkyZone, kSky}, {"vegetation", kVegetationZone, kVegetation}};
    for (const ZoneCase& z : zones) {
        const int zone = z.zone;
        const Point probe = z.probe;
        // The row's lambdas copy zone, probe, set and as by value, so they stay valid after this
        // loop iteration ends. add itself captures by reference but runs only inside the
        // iteration.
        auto add = [&](const char* what, std::function<void(AE_ZoneFactors&)> set,
                       std::function<bool(const uint8_t*, const uint8_t*)> as) {
            rows.push_back(
                Row{std::string(z.name) + "_" + what,
                    [zone, set](AE_ManualFactors&, AE_LocalFactors& l) { set(l.zones[zone]); },
                    [probe, as](const Tables& b, const Tables& r) { ZoneChanged(b, r, probe, as); }});
        };
        add(
            "hue_rotation_10", [](AE_ZoneFactors& f) { f.huerotation = 10.0f; },
            [](const uint8_t* b, const uint8_t* a) {
                // A 10° rotation must move the probe's hue by more than 2°.
                return std::fabs(std::remainder(Hue(a) - Hue(b), 360.0)) > 2.0;
            });
        add(
            "saturation_minus_1", [](AE_ZoneFactors& f) { f.saturation = -1.0f; },
            [](const uint8_t* b, const uint8_t* a) { return Chroma(a) < 0.8 * Chroma(b); });
        add(
            "brightness_1", [](AE_ZoneFactors& f) { f.brightness = 1.0f; },
            [](const uint8_t* b, const uint8_t* a) { return Sum(a) > Sum(b) + 3 * 10; });
        add(
            "contrast_minus_1", [](AE_ZoneFactors& f) { f.contrastLower = f.contrastUpper = -1.0f; },
            [](const uint8_t* b, const uint8_t* a) { return Spread(a) < 0.67 * Spread(b); });
        add(
            "strength_0", [](AE_ZoneFactors& f) { f.strength = 0.0f; },
            [probe](const uint8_t* b, const uint8_t* a) {
                // Distance of the probe from its own identity value, which strength 0 must shrink.
                auto distance = [&](const uint8_t* p) {
                    return std::abs(p[0] - 4 * probe.i) + std::abs(p[1] - 4 * probe.j) +
                           std::abs(p[2] - 4 * probe.k);
                };
                return distance(a) < distance(b);
            });
    }
    return rows;
}

class RebuildColorLutTest : public testing::TestWithParam<Row> {};

TEST_P(RebuildColorLutTest, CorrectionReachesTheTables) {
    const Row& row = GetParam();
    const Tables rebuilt = Rebuilt(row.change);
    row.check(Baseline(), rebuilt);
}

// Rows() runs once at registration. The generated names, such as skin_hue_rotation_10, contain
// only letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Corrections, RebuildColorLutTest, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

TEST(RebuildColorLut, RgbInstanceGetsTheTurnedTables) {
    // A manual offset and a zone rotation together, so the swap is checked on both kinds of
    // correction.
    const Change change = [](AE_ManualFactors& m, AE_LocalFactors& l) {
        m.r = 0.4f;
        l.zones[kSkinZone].huerotation = -8.0f;
    };
    const Tables bgr = Rebuilt(change);
    const Tables rgb = Rebuilt(change, AV_RGB);
    std::vector<uint8_t> work = bgr.work, second = bgr.second;
    SwapLutTableOrientation(work.data());
    SwapLutTableOrientation(second.data());
    // The RGB core's tables must equal the BGR tables after SwapLutTableOrientation.
    EXPECT_TRUE(SameBytes(rgb.work, work));
    EXPECT_TRUE(SameBytes(rgb.second, second));
}

TEST(RebuildColorLut, NanFactorsLeaveNeutralTables) {
    const float nan = std::nanf("");
    // NaN brightness, saturation and colour factor must act as 0, and a NaN sky strength as 1.
    const Tables t = Rebuilt([nan](AE_ManualFactors& m, AE_LocalFactors& l) {
        m.brightness = nan;
        m.saturation = nan;
        l.colorfac = nan;
        l.zones[kSkyZone].strength = nan;
    });
    const Tables neutral = Rebuilt([](AE_ManualFactors& m, AE_LocalFactors& l) {
        m.brightness = 0.0f;
        m.saturation = 0.0f;
        l.colorfac = 0.0f;
        l.zones[kSkyZone].strength = 1.0f;
    });
    EXPECT_TRUE(SameBytes(t.work, neutral.work));
    EXPECT_TRUE(SameBytes(t.second, neutral.second));
}

TEST(ApplyToneAndBalance, SaturationZeroWithoutOffsetsIsGrey) {
    std::vector<uint8_t> t = RandomTable(11);
    // Saturation 0 with no offsets turns every point of a random table grey.
    ApplyToneAndBalance(t.data(), 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    for (int n = 0; n < kLutPoints; ++n)
        ASSERT_TRUE(t[4 * n] == t[4 * n + 1] && t[4 * n + 1] == t[4 * n + 2]) << n;
}

TEST(ApplyToneAndBalance, SaturationZeroWithOffsetsTintsTheGrey) {
    std::vector<uint8_t> t = IdentityTable();
    // The 0.6 offset raises only channel 2 of the greyed point.
    ApplyToneAndBalance(t.data(), 0.0, 0.0, 0.0, 0.6, 0.0, 0.0, 0.0);
    const uint8_t* p = PointOf(t, 10, 40, 30);  // any colour becomes a reddish grey
    EXPECT_GT(p[2], p[0]);
    EXPECT_EQ(p[0], p[1]);
}

TEST(ApplyToneAndBalance, NeutralSettingsKeepTheTable) {
    std::vector<uint8_t> t = RandomTable(12);
    const std::vector<uint8_t> before = t;
    // All zeros with a last factor of 1.0 keep a random table byte for byte, spare bytes included.
    ApplyToneAndBalance(t.data(), 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    EXPECT_EQ(t, before);
}

class LutFactorsChangedTest : public testing::Test {
  protected:
    // Records the default factors, fixes the scale at 1 and stores one block, so each test can see
    // whether a change empties the cache.
    void SetUp() override {
        core.reset(CAE_EnhanceCore::Create(AV_PixelInt));
        ASSERT_EQ(core->LutFactorsChanged(manual, local), 1);  // the first record always counts
        core->lutCache->SetScale(1.0, false);
        core->lutCache->Store(work.data(), second.data(), 0.5);
        ASSERT_EQ(core->lutCache->blocks.size(), 1u);
    }
    std::unique_ptr<CAE_EnhanceCore> core;
    AE_ManualFactors manual;
    AE_LocalFactors local;
    std::vector<uint8_t> work = std::vector<uint8_t>(kLutBytes), second = std::vector<uint8_t>(kLutBytes);
};

TEST_F(LutFactorsChangedTest, MovesUpTo0_001DoNotCount) {
    EXPECT_EQ(core->LutFactorsChanged(manual, local), 0);
    // Moves of 0.0009 stay within the 0.001 tolerance. They return 0, are not recorded as the
    // previous factors, and keep the block.
    manual.brightness += 0.0009f;
    local.zones[kVegetationZone].contrastUpper -= 0.0009f;
    local.skintoneadjfac += 0.0009f;
    EXPECT_EQ(core->LutFactorsChanged(manual, local), 0);
    EXPECT_EQ(core->previousManual.brightness, 0.0f);  // not taken over
    EXPECT_EQ(core->lutCache->blocks.size(), 1u);
}

TEST_F(LutFactorsChangedTest, ManualOrLocalChangeEmptiesTheCache) {
    struct Row {
        const char* name;
        std::function<void(AE_ManualFactors&, AE_LocalFactors&)> change;
    };
    // Brightness 0.002 is just past the tolerance. The flag and factor rows show that flags and
    // non-zone local factors count too.
    const Row rows[] = {
        {"brightness", [](AE_ManualFactors& m, AE_LocalFactors&) { m.brightness = 0.002f; }},
        {"white-fix flag", [](AE_ManualFactors& m, AE_LocalFactors&) { m.wfFlag = 1; }},
        {"add-flash flag", [](AE_ManualFactors& m, AE_LocalFactors&) { m.affFlag = 0; }},
        {"add-flash factor", [](AE_ManualFactors&, AE_LocalFactors& l) { l.addflashfac = 0.6f; }},
        {"sky strength", [](AE_ManualFactors&, AE_LocalFactors& l) { l.zones[kSkyZone].strength = 0.5f; }},
    };
    for (const Row& row : rows) {
        AE_ManualFactors m = manual;
        AE_LocalFactors l = local;
        row.change(m, l);
        // A block is stored again each time, because the previous row emptied the cache.
        core->lutCache->Store(work.data(), second.data(), 0.5);
        ASSERT_FALSE(core->lutCache->blocks.empty());
        EXPECT_EQ(core->LutFactorsChanged(m, l), 1) << row.name;
        EXPECT_TRUE(core->lutCache->blocks.empty()) << row.name;
        EXPECT_EQ(core->previousValid, 1);
        // The changed factors are now the recorded ones, so passing them again returns 0.
        EXPECT_EQ(core->LutFactorsChanged(m, l), 0) << row.name;
        // Restores the fixture's factors as the recorded ones. That is itself a change, so the
        // next row starts from the same state.
        ASSERT_EQ(core->LutFactorsChanged(manual, local), 1);
    }
}

// A skin-tone factor change still returns 1 and is recorded. It only sets skinScale, to the float
// value widened to double, and keeps the stored block.
TEST_F(LutFactorsChangedTest, SkinToneOnlyChangesTheScaleAndKeepsTheBlocks) {
    local.skintoneadjfac = 0.7f;
    EXPECT_EQ(core->LutFactorsChanged(manual, local), 1);
    EXPECT_EQ(core->lutCache->skinScale, static_cast<double>(0.7f));
    EXPECT_EQ(core->lutCache->blocks.size(), 1u);
    EXPECT_EQ(core->previousLocal.skintoneadjfac, 0.7f);
}

}  // namespace
