// The parameter hand-over bakes the manual and local corrections into the
// instance's colour tables: one row per correction, each showing which of the
// two tables it reaches and how a probe colour moves. The instance works in
// R, G, B, so byte 0 of a table point is red.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "handle_fixture.h"
#include "pipeline/enhance_core.h"

namespace {

struct Probe {
    int r, g, b;  // grid point; its input colour is 4 times the indices
};
// Grey, dark and bright lie on the diagonal, so their three channels are equal. The other three
// probes are the points used by the skin, sky and vegetation rows.
constexpr Probe kGrey{32, 32, 32}, kDark{8, 8, 8}, kBright{56, 56, 56};
constexpr Probe kSkin{50, 30, 20}, kSky{25, 37, 50}, kVegetation{25, 40, 15};

// Whole copies of the core's two tables, taken from workLut and secondLut.
struct Tables {
    std::vector<uint8_t> work, second;
};

// Returns the three output bytes of the table point at the probe's grid indices, using the core's
// own addressing.
const uint8_t* At(const std::vector<uint8_t>& t, Probe p) {
    return CAE_EnhanceCore::LutAt(t.data(), p.r, p.g, p.b);
}
// Sum of the three channels, used as a rough brightness measure.
int Sum(const uint8_t* p) { return p[0] + p[1] + p[2]; }
// Distance from the grey axis in an opponent plane: x weighs green against red by sqrt(3)/2, and y
// is blue minus the mean of red and green. Equal channels give 0. For (100, 0, 0), x = -86.6 and y
// = -50, so chroma is 100.
double Chroma(const uint8_t* p) {
    const double x = (p[1] - p[0]) * 0.8660254;
    const double y = p[2] - (p[1] + p[0]) / 2.0;
    return std::sqrt(x * x + y * y);
}
// Angle of the same opponent vector in degrees, from -180 to 180; the hue rows compare it before
// and after a change.
double Hue(const uint8_t* p) {
    return std::atan2(p[2] - (p[1] + p[0]) / 2.0, (p[1] - p[0]) * 0.8660254) * 57.29578;
}

// workChanges and secondChanges say whether each table must differ at all from its default
// snapshot.
struct Row {
    const char* name;
    std::function<void(AV_EnhancePars&)> set;
    bool workChanges;
    bool secondChanges;
    // How the probe moved (default tables, tables of the row); null: no check.
    std::function<bool(const Tables&, const Tables&)> moved;
};

// Lets gtest print a row by its name instead of dumping its bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

const Row kRows[] = {
    {"brightness_0_8", [](AV_EnhancePars& p) { p.brightness = 0.8f; }, true, true,
     [](const Tables& d, const Tables& r) {
         // Brightness 0.8 must raise the grey probe's channel sum by more than 150 in both tables.
         return Sum(At(r.work, kGrey)) > Sum(At(d.work, kGrey)) + 150 &&
                Sum(At(r.second, kGrey)) > Sum(At(d.second, kGrey)) + 150;
     }},
    {"contrast_0_5", [](AV_EnhancePars& p) { p.contrast = 0.5f; }, true, true,
     [](const Tables& d, const Tables& r) {
         // Positive contrast spreads the second table: the dark probe must get darker and the
         // bright probe brighter.
         return Sum(At(r.second, kDark)) < Sum(At(d.second, kDark)) &&
                Sum(At(r.second, kBright)) > Sum(At(d.second, kBright));
     }},
    {"contrast_minus_0_5", [](AV_EnhancePars& p) { p.contrast = -0.5f; }, true, true,
     [](const Tables& d, const Tables& r) { return Sum(At(r.second, kDark)) > Sum(At(d.second, kDark)); }},
    {"r_0_5", [](AV_EnhancePars& p) { p.r = 0.5f; }, true, true,
     [](const Tables&, const Tables& r) {
         // With r at 0.5 the grey probe must turn red, with red more than 30 above blue in both
         // tables.
         return At(r.second, kGrey)[0] > At(r.second, kGrey)[2] + 30 &&
                At(r.work, kGrey)[0] > At(r.work, kGrey)[2] + 30;
     }},
    {"g_0_5", [](AV_EnhancePars& p) { p.g = 0.5f; }, true, true,
     [](const Tables&, const Tables& r) { return At(r.second, kGrey)[1] > At(r.second, kGrey)[0] + 30; }},
    {"b_0_5", [](AV_EnhancePars& p) { p.b = 0.5f; }, true, true,
     [](const Tables&, const Tables& r) { return At(r.second, kGrey)[2] > At(r.second, kGrey)[0] + 30; }},
    {"saturation_minus_0_7", [](AV_EnhancePars& p) { p.saturation = -0.7f; }, true, true,
     [](const Tables& d, const Tables& r) {
         // Saturation -0.7 must cut skin chroma below 40 percent of its default value in both
         // tables.
         return Chroma(At(r.work, kSkin)) < 0.4 * Chroma(At(d.work, kSkin)) &&
                Chroma(At(r.second, kSkin)) < 0.4 * Chroma(At(d.second, kSkin));
     }},
    {"white_fix", [](AV_EnhancePars& p) { p.WFmode = 1; }, true, false,
     [](const Tables&, const Tables& r) {
         // Point (64, 63, 63) of the stored orientation, turned.
         const uint8_t* p = CAE_EnhanceCore::LutAt(r.work.data(), 63, 63, 64);
         // The white fix must send this near-white point to 255, 252, 252 in the work table, while
         // the second table stays at its default.
         return p[0] == 255 && p[1] == 252 && p[2] == 252;
     }},
    {"enhancemode_2_drops_the_manual_values",
     [](AV_EnhancePars& p) {
         // With Enhancemode 2 even a large brightness leaves both tables at their defaults, so the
         // row only checks that nothing changed.
         p.Enhancemode = 2;
         p.brightness = 0.8f;
     },
     false, false, nullptr},
    {"highlightfac_1", [](AV_EnhancePars& p) { p.highlightfac = 1.0f; }, true, false,
     [](const Tables& d, const Tables& r) {
         // Input colour (240, 240, 224): a light point with blue below red and green, which must
         // get darker in the work table.
         const Probe light{60, 60, 56};
         return Sum(At(r.work, light)) < Sum(At(d.work, light));
     }},
    // The stored base table is the identity, which the blend toward the
    // identity leaves as it is.
    {"colorfac_0_9_on_the_identity_base", [](AV_EnhancePars& p) { p.colorfac = 0.9f; }, false, false,
     nullptr},
    {"shadowfac_reaches_the_curve_table_only", [](AV_EnhancePars& p) { p.shadowfac = 0.9f; }, false, false,
     nullptr},
    {"addflashfac_reaches_no_table", [](AV_EnhancePars& p) { p.addflashfac = 0.9f; }, false, false, nullptr},
    {"skintoneadjfac_reaches_no_table", [](AV_EnhancePars& p) { p.skintoneadjfac = 0.6f; }, false, false,
     nullptr},
    {"skin_huerotation_10", [](AV_EnhancePars& p) { p.skin.huerotation = 10.0f; }, true, false,
     [](const Tables& d, const Tables& r) {
         return std::fabs(Hue(At(r.work, kSkin)) - Hue(At(d.work, kSkin))) > 2;
     }},
    {"skin_saturation_minus_1", [](AV_EnhancePars& p) { p.skin.saturation = -1.0f; }, true, false,
     [](const Tables& d, const Tables& r) {
         return Chroma(At(r.work, kSkin)) < 0.8 * Chroma(At(d.work, kSkin));
     }},
    {"sky_brightness_1", [](AV_EnhancePars& p) { p.sky.brightness = 1.0f; }, true, false,
     [](const Tables& d, const Tables& r) { return Sum(At(r.work, kSky)) > Sum(At(d.work, kSky)) + 30; }},
    {"sky_huerotation_minus_10", [](AV_EnhancePars& p) { p.sky.huerotation = -10.0f; }, true, false,
     [](const Tables& d, const Tables& r) {
         return std::fabs(Hue(At(r.work, kSky)) - Hue(At(d.work, kSky))) > 2;
     }},
    {"veg_contrast_minus_1", [](AV_EnhancePars& p) { p.veg.contrast = -1.0f; }, true, false,
     [](const Tables& d, const Tables& r) {
         const uint8_t* before = At(d.work, kVegetation);
         const uint8_t* after = At(r.work, kVegetation);
         // The spread between the largest and smallest channel must shrink, which is how reduced
         // contrast shows at one point.
         return std::max({after[0], after[1], after[2]}) - std::min({after[0], after[1], after[2]}) <
                std::max({before[0], before[1], before[2]}) - std::min({before[0], before[1], before[2]});
     }},
    {"veg_saturation_0_5", [](AV_EnhancePars& p) { p.veg.saturation = 0.5f; }, true, false,
     [](const Tables& d, const Tables& r) {
         return Chroma(At(r.work, kVegetation)) > 1.1 * Chroma(At(d.work, kVegetation));
     }},
};

class ParameterTablesTest : public HandleTest, public testing::WithParamInterface<Row> {
  protected:
    // Copies kLutBytes from each table, so later changes to the instance do not alter the
    // snapshot.
    Tables Snapshot() const {
        const CAE_EnhanceCore& c = *handle->core;
        return Tables{std::vector<uint8_t>(c.workLut, c.workLut + kLutBytes),
                      std::vector<uint8_t>(c.secondLut, c.secondLut + kLutBytes)};
    }
};

// The default snapshot is taken before any change. The row then edits one field of the current
// parameters, hands them over, and compares each table whole against its default copy before
// running the row's direction check.
TEST_P(ParameterTablesTest, CorrectionReachesItsTables) {
    const Row& row = GetParam();
    const Tables defaults = Snapshot();  // creation handed the default record over
    AV_EnhancePars p = Current();
    row.set(p);
    // ASSERT stops the row if the hand-over fails, so the table comparisons never run against
    // unchanged tables.
    ASSERT_EQ(gundelclarabelladaisy(handle, &p), 0);
    const Tables changed = Snapshot();
    EXPECT_EQ(changed.work != defaults.work, row.workChanges);
    EXPECT_EQ(changed.second != defaults.second, row.secondChanges);
    if (row.moved) {
        EXPECT_TRUE(row.moved(defaults, changed));
    }
}

INSTANTIATE_TEST_SUITE_P(Corrections, ParameterTablesTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
