#include "manual_corrections.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lut_cache.h"
#include "lut_table_operations.h"
#include "tone_curve.h"

namespace {

// Limits a factor to lo..hi. A NaN factor becomes `nanValue`, so that a
// hostile parameter record leaves the tables neutral rather than black.
float Clamp(float v, float lo, float hi, float nanValue = 0.0f) {
    if (std::isnan(v)) return nanValue;
    return std::min(std::max(v, lo), hi);
}

void ClampManual(AE_ManualFactors& m) {
    for (float* v : {&m.brightness, &m.contrastLower, &m.contrastUpper, &m.b, &m.g, &m.r, &m.saturation})
        *v = Clamp(*v, -1.0f, 1.0f);
}

// The zone ranges of the rebuild; the strength is limited only where the
// zones are applied.
void ClampZone(AE_ZoneFactors& z) {
    z.huerotation = Clamp(z.huerotation, -10.0f, 10.0f);
    for (float* v : {&z.saturation, &z.brightness, &z.contrastLower, &z.contrastUpper})
        *v = Clamp(*v, -1.0f, 1.0f);
}

AE_HueModel HueModelOf(const CAE_EnhanceCore& core) {
    return AE_HueModel{core.cos30, core.radToDeg, core.degToRad};
}

void ApplyZone(uint8_t* table, const AE_HueModel& model, AE_HueWindow window, const AE_ZoneFactors& z) {
    const double hue = z.huerotation, saturation = z.saturation, brightness = z.brightness;
    const double upper = z.contrastUpper, lower = z.contrastLower;
    if (std::fabs(hue) > 0.1) ZoneHueRotation(table, model, window, hue);
    if (std::fabs(saturation) > 0.01) ZoneSaturation(table, model, window, 1.0 + saturation);
    if (std::fabs(brightness) > 0.01 || std::fabs(upper) > 0.01 || std::fabs(lower) > 0.01)
        ZoneBrightnessContrast(table, model, window, brightness / 2.0, upper, lower);
    // A strength below 0.2 acts as 0.2; from 0.99 on the zone is kept as it is.
    // Taken in single precision, so that 0.1 and the record's 0.2 agree.
    const float s = z.strength < 0.2f ? 0.2f : z.strength;
    if (s < 0.99f) ZoneStrength(table, model, window, s);
}

// Pins the top corner of a B, G, R table so that the brightest inputs stay
// white after the manual corrections. The values are fixed data of the
// correction, kept as they are although their raised byte lies on the
// channel opposite to the raised index (point (64, 63, 63) gets byte 2 = 255).
void FixWhite(uint8_t* table) {
    struct Pin {
        int i, j, k;
        uint8_t bytes[3];
    };
    static const Pin pins[8] = {
        {63, 63, 63, {252, 252, 252}}, {63, 63, 64, {254, 252, 252}}, {63, 64, 63, {252, 254, 252}},
        {63, 64, 64, {254, 254, 252}}, {64, 63, 63, {252, 252, 255}}, {64, 63, 64, {255, 252, 255}},
        {64, 64, 63, {252, 255, 255}}, {64, 64, 64, {255, 255, 255}},
    };
    for (const Pin& p : pins) std::memcpy(CAE_EnhanceCore::LutAt(table, p.i, p.j, p.k), p.bytes, 3);
}

void ApplyManualToTable(uint8_t* table, const AE_ManualFactors& f) {
    ApplyToneAndBalance(table, f.brightness, f.b, f.g, f.r, f.contrastUpper, f.contrastLower,
                        1.0 + f.saturation);
}

bool Differs(float a, float b) { return std::fabs(static_cast<double>(a) - b) > 0.001; }

bool ManualChanged(const AE_ManualFactors& a, const AE_ManualFactors& b) {
    return Differs(a.brightness, b.brightness) || Differs(a.contrastUpper, b.contrastUpper) ||
           Differs(a.contrastLower, b.contrastLower) || Differs(a.b, b.b) || Differs(a.g, b.g) ||
           Differs(a.r, b.r) || Differs(a.saturation, b.saturation) || a.wfFlag != b.wfFlag ||
           a.affFlag != b.affFlag;
}

// Every local value except the skin-tone factor.
bool LocalChanged(const AE_LocalFactors& a, const AE_LocalFactors& b) {
    if (Differs(a.shadowfac, b.shadowfac) || Differs(a.highlightfac, b.highlightfac) ||
        Differs(a.colorfac, b.colorfac) || Differs(a.addflashfac, b.addflashfac))
        return true;
    for (int z = 0; z < 3; ++z) {
        const AE_ZoneFactors& p = a.zones[z];
        const AE_ZoneFactors& q = b.zones[z];
        if (Differs(p.huerotation, q.huerotation) || Differs(p.saturation, q.saturation) ||
            Differs(p.brightness, q.brightness) || Differs(p.contrastUpper, q.contrastUpper) ||
            Differs(p.contrastLower, q.contrastLower) || Differs(p.strength, q.strength))
            return true;
    }
    return false;
}

}  // namespace

void ApplyToneAndBalance(uint8_t* table, double brightness, double o0, double o1, double o2,
                         double contrastUpper, double contrastLower, double saturationFactor) {
    const double offsets[3] = {o0, o1, o2};
    uint8_t tables[3][256];
    BuildToneTables(brightness, offsets, contrastUpper, contrastLower, tables);
    if (saturationFactor > 0.001) {
        ApplyByteTables(table, tables);
        SaturateTable(table, saturationFactor);
    } else {
        // Grey first, so that the channel offsets tint the grey image.
        SaturateTable(table, 0.0);
        ApplyByteTables(table, tables);
    }
}

void ApplyLocalCorrections(CAE_EnhanceCore& core, const AE_LocalFactors& factors) {
    AE_LocalFactors& f = core.local;
    f = factors;
    f.shadowfac = Clamp(f.shadowfac, 0.0f, 1.0f);
    f.highlightfac = Clamp(f.highlightfac, 0.0f, 1.0f);
    f.colorfac = Clamp(f.colorfac, 0.0f, 1.0f);
    for (AE_ZoneFactors& z : f.zones) {
        ClampZone(z);
        z.strength = Clamp(z.strength, 0.0f, 1.0f, 1.0f);
    }

    uint8_t* table = core.workLut;
    const AE_HueModel model = HueModelOf(core);
    BlendTowardIdentity(table, f.colorfac);
    ApplyZone(table, model, kSkinWindow, f.zones[kSkinZone]);
    ApplyZone(table, model, kSkyWindow, f.zones[kSkyZone]);
    ApplyZone(table, model, kVegetationWindow, f.zones[kVegetationZone]);
    HighlightCurve(table, f.highlightfac);
    SmoothTable(table, 4);
}

void ApplyManualCorrections(CAE_EnhanceCore& core, const AE_ManualFactors& factors) {
    core.manual = factors;
    ApplyManualToTable(core.workLut, core.manual);
    if (core.manual.wfFlag != 0) FixWhite(core.workLut);
}

void BuildSecondTable(CAE_EnhanceCore& core, const AE_ManualFactors& factors) {
    std::memcpy(core.secondLut, core.identityLut, kLutBytes);
    ApplyManualToTable(core.secondLut, factors);
}

int32_t CAE_EnhanceCore::LutFactorsChanged(const AE_ManualFactors& newManual,
                                           const AE_LocalFactors& newLocal) {
    const bool manualChange = ManualChanged(newManual, previousManual);
    const bool localChange = LocalChanged(newLocal, previousLocal);
    const bool skinChange = Differs(newLocal.skintoneadjfac, previousLocal.skintoneadjfac);
    if (previousValid != 0 && !manualChange && !localChange && !skinChange) return 0;
    // Cached pairs hold the old corrections unless only the skin-tone factor
    // moved: that changes which amount a key stands for, not the pairs.
    if (lutCache) lutCache->SetScale(newLocal.skintoneadjfac, manualChange || localChange);
    previousManual = newManual;
    previousLocal = newLocal;
    previousValid = 1;
    return 1;
}

void CAE_EnhanceCore::RebuildColorLut(const AE_ManualFactors& newManual, const AE_LocalFactors& newLocal) {
    std::memcpy(workLut, baseLut, kLutBytes);

    AE_ManualFactors m = newManual;
    ClampManual(m);
    // The enhancement's table gets a slightly raised brightness.
    AE_ManualFactors raised = m;
    raised.brightness = std::min(m.brightness + 0.1f, 1.0f);

    AE_LocalFactors l = newLocal;
    l.shadowfac = Clamp(l.shadowfac, 0.0f, 1.0f);
    l.highlightfac = Clamp(l.highlightfac, 0.0f, 1.0f);
    l.colorfac = Clamp(l.colorfac, 0.0f, 1.0f);
    l.skintoneadjfac = Clamp(l.skintoneadjfac, 0.0f, 1.0f);
    for (AE_ZoneFactors& z : l.zones) ClampZone(z);
    if (l.shadowfac > 0.5f) l.shadowfac = (l.shadowfac + 0.5f) / 2.0f;
    l.highlightfac = l.highlightfac * 0.3f;

    ApplyLocalCorrections(*this, l);
    ApplyManualCorrections(*this, raised);
    BuildSecondTable(*this, m);
    if (convertedToRgb == 1) SwapLutChannelOrder();
}
