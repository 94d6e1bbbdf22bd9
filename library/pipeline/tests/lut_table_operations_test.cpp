/*
 * Tests the table operations one at a time: HueZonePosition's window test, SaturateTable,
 * BlendTowardIdentity, the zone hue, saturation, brightness/contrast and strength operations,
 * HighlightCurve and SmoothTable. Hue and Chroma recompute the hue-plane coordinates
 * independently, so expectations do not reuse the code under test. Single-point tests write one
 * point at the start of a zeroed table and read it back. The zone test puts one probe inside each
 * zone and requires an operation to move only the probe of the window it was given and no grey
 * point.
 */
#include "pipeline/lut_table_operations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "lut_test_tables.h"

namespace {

// The same constants Hue and Chroma use: √3/2 and the degree/radian conversion factors.
const AE_HueModel kModel{0.8660254f, 57.29578f, 0.017453292f};

// Probe colours (B, G, R) of the three zones, and grid points holding them.
struct Probe {
    const char* name;
    AE_HueWindow window;
    int i, j, k;  // point whose identity value is (4i, 4j, 4k)
};
// Each probe lies in its own zone's window. The hue comments are for the identity values (4i, 4j,
// 4k).
const Probe kProbes[] = {
    {"skin", kSkinWindow, 20, 30, 50},              // hue 229
    {"sky", kSkyWindow, 50, 37, 25},                // hue 60
    {"vegetation", kVegetationWindow, 15, 40, 25},  // hue 307
};

double Hue(const uint8_t* p) {
    const double x = (p[1] - p[2]) * 0.8660254;
    const double y = p[0] - (p[1] + p[2]) / 2.0;
    // atan2 in degrees, shifted into 0..360. For the skin probe (80, 120, 200): x = -80 × 0.866 =
    // -69.3, y = 80 - 160 = -80, atan2 gives -130.9°, so the hue is 229.1.
    const double h = std::atan2(y, x) * 57.29578;
    return h < 0 ? h + 360 : h;
}

double Chroma(const uint8_t* p) {
    const double x = (p[1] - p[2]) * 0.8660254;
    const double y = p[0] - (p[1] + p[2]) / 2.0;
    return std::sqrt(x * x + y * y);
}

int Sum(const uint8_t* p) { return p[0] + p[1] + p[2]; }

TEST(HueZonePosition, WindowsAndGreyPoints) {
    struct Row {
        const char* name;
        uint8_t point[3];
        AE_HueWindow window;
        bool inside;
    };
    const Row rows[] = {
        {"grey has no hue", {90, 90, 90}, kSkinWindow, false},
        {"skin colour in the skin window", {80, 120, 200}, kSkinWindow, true},
        {"skin colour outside the sky window", {80, 120, 200}, kSkyWindow, false},
        {"sky colour in the sky window", {200, 150, 100}, kSkyWindow, true},
        {"green in the vegetation window", {60, 160, 100}, kVegetationWindow, true},
        {"green outside the skin window", {60, 160, 100}, kSkinWindow, false},
        {"pure blue: hue 90 lies outside the sky window", {255, 0, 0}, kSkyWindow, false},
    };
    for (const Row& row : rows) {
        // Preset to 9, outside the -1..1 range checked below, so an inside result that wrote no z
        // fails.
        double z = 9, c = 9;
        EXPECT_EQ(HueZonePosition(row.point, kModel, row.window, &z, &c), row.inside) << row.name;
        if (row.inside) {
            const double h = Hue(row.point);
            // z is the hue's offset from the window centre in half-widths: 0 at the centre and ±1
            // at the edges.
            EXPECT_NEAR(z, (h - (row.window.lo + row.window.hi) / 2) * 2 / (row.window.hi - row.window.lo),
                        1e-6);
            EXPECT_NEAR(c, Chroma(row.point), 1e-5);  // single-precision constants
            EXPECT_GT(z, -1.0);
            EXPECT_LT(z, 1.0);
        }
    }
}

TEST(SaturateTable, FactorsAboutTheMean) {
    struct Row {
        const char* name;
        double s;
        uint8_t in[3];
        uint8_t out[3];
    };
    // Deviations from the truncated mean are scaled, but the factor is capped so the largest
    // deviation fits the room. Room is the mean itself below mid-grey and 255 - mean above it. (0,
    // 40, 80): mean 40, room 40, deviation 40, cap 1. (200, 220, 240): room 35, deviation 20, cap
    // 1.75, giving 185 and 255. (10, 20, 31) at factor 0: 61 / 3 truncates to 20.
    const Row rows[] = {
        {"1 keeps the point", 1.0, {10, 20, 31}, {10, 20, 31}},
        {"0 gives the truncated mean", 0.0, {10, 20, 31}, {20, 20, 20}},
        {"0.5 halves the deviations", 0.5, {10, 20, 30}, {15, 20, 25}},
        {"2 doubles them when there is room", 2.0, {10, 20, 30}, {0, 20, 40}},
        {"2 is limited so that no channel leaves 0..255", 2.0, {0, 40, 80}, {0, 40, 80}},
        {"above mid-grey the room is 255 - mean", 3.0, {200, 220, 240}, {185, 220, 255}},
    };
    for (const Row& row : rows) {
        // Only point (0, 0, 0) is set. The results are read from its first three bytes.
        std::vector<uint8_t> t(kLutBytes, 0);
        std::memcpy(t.data(), row.in, 3);
        SaturateTable(t.data(), row.s);
        EXPECT_EQ(t[0], row.out[0]) << row.name;
        EXPECT_EQ(t[1], row.out[1]) << row.name;
        EXPECT_EQ(t[2], row.out[2]) << row.name;
    }
}

TEST(SaturateTable, OneKeepsEveryPointOfARandomTable) {
    std::vector<uint8_t> t = RandomTable(4);
    const std::vector<uint8_t> before = t;
    SaturateTable(t.data(), 1.0);
    EXPECT_EQ(t, before);
}

TEST(BlendTowardIdentity, ColourFactorZeroGivesIdentityOneKeepsNinetyPercent) {
    const std::vector<uint8_t> identity = IdentityTable();
    std::vector<uint8_t> t = RandomTable(5);
    // Colour factor 0 must give exactly the identity in bytes 0 and 2 of every point of a random
    // table.
    BlendTowardIdentity(t.data(), 0.0);
    for (int n = 0; n < kLutPoints; ++n) {
        ASSERT_EQ(t[4 * n], identity[4 * n]) << n;
        ASSERT_EQ(t[4 * n + 2], identity[4 * n + 2]) << n;
    }
    std::vector<uint8_t> kept(kLutBytes, 200);
    BlendTowardIdentity(kept.data(), 1.0);
    // Point (10, 0, 64): 200 x 0.9 + 40 x 0.1, 200 x 0.9 + 0, min(255, 200 x 0.9 + 25.6).
    const uint8_t* p = PointOf(kept, 10, 0, 64);
    // Products are truncated: 25.6 + 180 = 205.6 gives 205. The identity term uses 4 × 64 = 256,
    // not the clamped 255.
    EXPECT_EQ(p[0], 184);
    EXPECT_EQ(p[1], 180);
    EXPECT_EQ(p[2], 205);
    EXPECT_EQ(p[3], 200);  // the spare byte is not touched
}

// Each zone operation changes the probe of its zone as it should and leaves
// the other zones' probes and every grey point alone.
TEST(ZoneOperations, ChangeOnlyTheirZone) {
    // apply runs the operation on one window, and changedAsExpected judges the zone's own probe
    // before and after.
    struct Op {
        const char* name;
        void (*apply)(uint8_t*, AE_HueWindow);
        bool (*changedAsExpected)(const uint8_t* before, const uint8_t* after);
    };
    const Op ops[] = {
        {"hue rotation +10", [](uint8_t* t, AE_HueWindow w) { ZoneHueRotation(t, kModel, w, 10.0); },
         [](const uint8_t* b, const uint8_t* a) {
             // remainder brings the hue difference into -180..180, so a shift across 0/360 counts
             // correctly. The sum may move by at most 3, so a rotation must keep brightness.
             const double d = std::remainder(Hue(a) - Hue(b), 360.0);
             return std::fabs(d) > 1.0 && std::fabs(Sum(a) - Sum(b)) <= 3;
         }},
        {"saturation 0", [](uint8_t* t, AE_HueWindow w) { ZoneSaturation(t, kModel, w, 0.0); },
         [](const uint8_t* b, const uint8_t* a) { return Chroma(a) < Chroma(b) - 5; }},
        {"saturation 2", [](uint8_t* t, AE_HueWindow w) { ZoneSaturation(t, kModel, w, 2.0); },
         [](const uint8_t* b, const uint8_t* a) { return Chroma(a) > Chroma(b) + 5; }},
        {"brightness +0.5",
         [](uint8_t* t, AE_HueWindow w) { ZoneBrightnessContrast(t, kModel, w, 0.5, 0.0, 0.0); },
         [](const uint8_t* b, const uint8_t* a) { return Sum(a) > Sum(b) + 30; }},
        {"contrast -1 flattens toward mid-grey",
         [](uint8_t* t, AE_HueWindow w) { ZoneBrightnessContrast(t, kModel, w, 0.0, -1.0, -1.0); },
         [](const uint8_t* b, const uint8_t* a) {
             // Contrast -1 must bring the channel sum nearer 3 × 127, mid-grey.
             return std::abs(Sum(a) - 3 * 127) < std::abs(Sum(b) - 3 * 127);
         }},
        {"strength 0 pulls toward the identity",
         [](uint8_t* t, AE_HueWindow w) { ZoneStrength(t, kModel, w, 0.0); },
         [](const uint8_t* b, const uint8_t* a) { return a[0] != b[0] || a[1] != b[1] || a[2] != b[2]; }},
    };
    const std::vector<uint8_t> identity = IdentityTable();
    for (const Op& op : ops)
        for (const Probe& zone : kProbes) {
            // A table whose probes are their identity colours with an offset
            // that keeps them in their zones, so that the pull toward the
            // identity shows.
            std::vector<uint8_t> t = identity;
            for (const Probe& p : kProbes) {
                uint8_t* q = CAE_EnhanceCore::LutAt(t.data(), p.i, p.j, p.k);
                // 6 is added to each channel of every probe.
                for (int n = 0; n < 3; ++n) q[n] = static_cast<uint8_t>(q[n] + 6);
            }
            const std::vector<uint8_t> before = t;
            op.apply(t.data(), zone.window);
            for (const Probe& p : kProbes) {
                const uint8_t* b = PointOf(before, p.i, p.j, p.k);
                const uint8_t* a = PointOf(t, p.i, p.j, p.k);
                // Comparing addresses picks out the probe of the zone being operated on.
                if (&p == &zone) {
                    EXPECT_TRUE(op.changedAsExpected(b, a))
                        << op.name << " in " << zone.name << ": (" << int(b[0]) << "," << int(b[1]) << ","
                        << int(b[2]) << ") -> (" << int(a[0]) << "," << int(a[1]) << "," << int(a[2]) << ")";
                } else {
                    EXPECT_EQ(std::memcmp(a, b, 3), 0)
                        << op.name << " in " << zone.name << " moved " << p.name;
                }
            }
            // All 4 bytes of every grey point, the spare byte included, must survive every
            // operation.
            for (int v = 0; v <= 64; ++v) {
                const uint8_t* g = PointOf(t, v, v, v);
                ASSERT_EQ(std::memcmp(g, PointOf(before, v, v, v), 4), 0) << op.name << " grey " << v;
            }
        }
}

// Strength 1 must leave even a random table, spare bytes included, untouched.
TEST(ZoneStrength, OneKeepsTheZone) {
    std::vector<uint8_t> t = RandomTable(6);
    const std::vector<uint8_t> before = t;
    ZoneStrength(t.data(), kModel, kSkinWindow, 1.0);
    EXPECT_EQ(t, before);
}

TEST(HighlightCurve, PullsBrightPointsDown) {
    struct Row {
        const char* name;
        double h;
        uint8_t in[3];
        uint8_t out[3];
    };
    // Each channel v becomes 255 - (255 - v) × gain, truncated. Gain 2 sends 230 to 205, and gain
    // 1.25 sends 185 to 167.5, kept as 167. The factor scales the gain's excess over 1: 1 + 0.5 ×
    // (2 - 1) = 1.5. White stays 255 at any gain.
    const Row rows[] = {
        {"mean below 128 unchanged", 1.0, {120, 127, 130}, {120, 127, 130}},
        {"mean 128..139 has gain 1", 1.0, {130, 135, 140}, {130, 135, 140}},
        {"mean 235, gain 2", 1.0, {230, 235, 240}, {205, 215, 225}},
        {"mean 235, factor 0.5: gain 1.5", 0.5, {230, 235, 240}, {217, 225, 232}},
        {"mean 180, gain 1.25", 1.0, {175, 180, 185}, {155, 161, 167}},
        {"white keeps gain 1", 1.0, {255, 255, 255}, {255, 255, 255}},
        {"factor 0 keeps everything", 0.0, {230, 235, 240}, {230, 235, 240}},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> t(kLutBytes, 0);
        std::memcpy(t.data(), row.in, 3);
        HighlightCurve(t.data(), row.h);
        EXPECT_EQ(t[0], row.out[0]) << row.name;
        EXPECT_EQ(t[1], row.out[1]) << row.name;
        EXPECT_EQ(t[2], row.out[2]) << row.name;
    }
}

TEST(SmoothTable, EachPassReadsTheValuesAtItsStart) {
    std::vector<uint8_t> t(kLutBytes, 0);
    // A spike in byte 1 of an interior point, with a marker in the spare byte.
    CAE_EnhanceCore::LutAt(t.data(), 32, 32, 32)[1] = 135;
    CAE_EnhanceCore::LutAt(t.data(), 32, 32, 32)[3] = 77;
    // If a pass read neighbours it had already updated, the points after the centre would see a
    // diluted spike and come out below 5.
    SmoothTable(t.data(), 1);
    // The spike is spread evenly over its 27 neighbours: 135 / 27 = 5 each.
    for (int i = 30; i <= 34; ++i)
        for (int j = 30; j <= 34; ++j)
            for (int k = 30; k <= 34; ++k) {
                const bool near = std::abs(i - 32) <= 1 && std::abs(j - 32) <= 1 && std::abs(k - 32) <= 1;
                // Points two steps from the spike are outside every 3 × 3 × 3 neighbourhood that
                // contains it, so they stay 0.
                ASSERT_EQ(PointOf(t, i, j, k)[1], near ? 5 : 0) << i << " " << j << " " << k;
                ASSERT_EQ(PointOf(t, i, j, k)[0], 0);
            }
    EXPECT_EQ(PointOf(t, 32, 32, 32)[3], 77);  // the spare byte is not smoothed
}

TEST(SmoothTable, FacesKeepTheirValuesAndLinearTablesStay) {
    std::vector<uint8_t> t = RandomTable(9);
    const std::vector<uint8_t> before = t;
    SmoothTable(t.data(), 4);
    for (int i = 0; i < kLutGrid; ++i)
        for (int j = 0; j < kLutGrid; ++j)
            for (int k = 0; k < kLutGrid; ++k) {
                // Points with an index of 0 or 64 form the faces. They keep all 4 bytes through
                // every pass.
                const bool face = i == 0 || j == 0 || k == 0 || i == 64 || j == 64 || k == 64;
                if (face) {
                    ASSERT_EQ(std::memcmp(PointOf(t, i, j, k), PointOf(before, i, j, k), 4), 0);
                }
            }
    // The mean of a linear table is the table itself, away from the clipped top.
    std::vector<uint8_t> identity = IdentityTable();
    const std::vector<uint8_t> exact = identity;
    SmoothTable(identity.data(), 4);
    // Four passes reach four points away. Point 59 therefore averages up to 63 (value 252, still
    // linear), while point 60 would reach 64, whose value is clamped to 255 instead of 256.
    for (int i = 0; i <= 59; ++i)
        ASSERT_EQ(std::memcmp(PointOf(identity, i, 17, 33), PointOf(exact, i, 17, 33), 3), 0);
}

}  // namespace
