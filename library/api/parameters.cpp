/*
 * Converts between the public parameter record and the engine's factor sets, and backs the exports
 * that set and read that record. DefaultParameters reads the core's current manual and local sets
 * and adds fixed strength and mode defaults. ApplyParameters goes the other way: it builds both
 * sets from a record, rebuilds the colour table only when the core reports a change, hands each
 * strength to its sub-object and keeps the record in the handle. Contrast is one value in the
 * record but two engine copies: it is written to both and read back as their mean.
 */
#include "parameters.h"

#include <cstring>
#include <string>

#include "analysis/noise_reduction.h"
#include "analysis/sharpening.h"
#include "faces/face_detection.h"
#include "pipeline/enhance_core.h"
#include "pipeline/ga_correction.h"
#include "pipeline/unit_limit.h"
#include "redeye/red_eye_removal.h"

namespace {

// Enhancemode 2 or 3 zeroes all seven manual values, which turns manual adjustment off. The two
// flags become 1 only for a mode of exactly 1, so a WFmode of 2 gives a wfFlag of 0.
AE_ManualFactors ManualFactorsOf(const AV_EnhancePars& p) {
    AE_ManualFactors m;
    const bool keepValues = p.Enhancemode != 2 && p.Enhancemode != 3;
    m.brightness = keepValues ? p.brightness : 0.0f;
    m.contrastLower = keepValues ? p.contrast : 0.0f;
    m.contrastUpper = keepValues ? p.contrast : 0.0f;
    m.b = keepValues ? p.b : 0.0f;
    m.g = keepValues ? p.g : 0.0f;
    m.r = keepValues ? p.r : 0.0f;
    m.saturation = keepValues ? p.saturation : 0.0f;
    m.wfFlag = p.WFmode == 1 ? 1 : 0;
    m.affFlag = p.AFFmode == 1 ? 1 : 0;
    return m;
}

AE_ZoneFactors ZoneFactorsOf(const AV_ZonePars& z) {
    AE_ZoneFactors f;
    f.huerotation = z.huerotation;
    f.saturation = z.saturation;
    f.brightness = z.brightness;
    f.contrastLower = z.contrast;
    f.contrastUpper = z.contrast;
    f.strength = z.strength;
    return f;
}

// This is the inverse of ZoneFactorsOf, except that contrast comes back as the mean of its two
// copies: lower 0.2 and upper 0.4 give 0.3.
AV_ZonePars ZoneParsOf(const AE_ZoneFactors& f) {
    return AV_ZonePars{f.huerotation, f.saturation, f.brightness, (f.contrastLower + f.contrastUpper) / 2.0f,
                       f.strength};
}

AE_LocalFactors LocalFactorsOf(const AV_EnhancePars& p) {
    AE_LocalFactors l;
    l.shadowfac = p.shadowfac;
    l.highlightfac = p.highlightfac;
    l.colorfac = p.colorfac;
    l.skintoneadjfac = p.skintoneadjfac;
    l.addflashfac = p.addflashfac;
    l.zones[0] = ZoneFactorsOf(p.skin);
    l.zones[1] = ZoneFactorsOf(p.sky);
    l.zones[2] = ZoneFactorsOf(p.veg);
    return l;
}

}  // namespace

AV_EnhancePars DefaultParameters(const CAE_EnhanceCore& core) {
    AV_EnhancePars p;
    // Every field that is not assigned below, and any padding, starts at zero, so each byte of the
    // record that is copied out later is set.
    std::memset(&p, 0, sizeof(p));
    const AE_ManualFactors& m = core.manual;
    p.brightness = m.brightness;
    p.contrast = (m.contrastLower + m.contrastUpper) / 2.0f;
    p.b = m.b;
    p.g = m.g;
    p.r = m.r;
    p.saturation = m.saturation;
    // A global strength of 0 keeps global sharpening out of the pending mask, because the
    // preparation only adds it above 0.001.
    p.shpglobalstrength = 0.0f;
    p.brstrength = 0.5f;
    p.ccstrength = 0.5f;
    p.shplocalstrength = 0.5f;
    p.nrstrength = 0.5f;
    p.nrmonostrength = 0.5f;
    p.gastrength = 0.5f;
    p.rerstrength = 0.5f;
    p.fdstrength = 0.5f;
    p.eyestrength = 0.5f;
    const AE_LocalFactors& l = core.local;
    p.shadowfac = l.shadowfac;
    p.highlightfac = l.highlightfac;
    p.colorfac = l.colorfac;
    p.skintoneadjfac = l.skintoneadjfac;
    p.addflashfac = l.addflashfac;
    p.skin = ZoneParsOf(l.zones[0]);
    p.sky = ZoneParsOf(l.zones[1]);
    p.veg = ZoneParsOf(l.zones[2]);
    // Decide reads these modes as follows: Enhancemode 1 allows the enhancement step, SKIPmode 1
    // turns off the skip for artificial images, and AFFmode 1 asks for face detection on any image
    // that is not small.
    p.Enhancemode = 1;
    p.RERmode = 1;
    p.SHPmode = 1;
    p.NoiseRedMode = 0;
    p.SKIPmode = 1;
    p.FDmode = 0;
    p.GAmode = 0;
    p.ProcessingSequence = 0;
    p.WFmode = 0;
    p.AFFmode = 1;
    return p;
}

void ApplyParameters(AV_EnhanceHandle& h, AV_EnhancePars& pars) {
    const AE_ManualFactors manual = ManualFactorsOf(pars);
    // Both factor sets come from pars before the clamping below; neither set includes the four
    // strengths that are clamped.
    const AE_LocalFactors local = LocalFactorsOf(pars);

    pars.brstrength = LimitToUnit(pars.brstrength);
    pars.ccstrength = LimitToUnit(pars.ccstrength);
    pars.shplocalstrength = LimitToUnit(pars.shplocalstrength);
    pars.shpglobalstrength = LimitToUnit(pars.shpglobalstrength);

    // The colour table is rebuilt only when LutFactorsChanged returns nonzero, so setting
    // identical factors again does not rebuild it.
    if (h.core->LutFactorsChanged(manual, local) != 0) h.core->RebuildColorLut(manual, local);
    h.core->SetStrengths(pars.ccstrength, pars.brstrength);
    h.sharpening->SetStrengths(pars.shplocalstrength, pars.shpglobalstrength);
    h.noiseReduction->SetStrengths(pars.nrstrength, pars.nrmonostrength, pars.NoiseRedMode);
    h.redEye->SetStrength(pars.rerstrength, pars.RERmode);
    // eyestrength and gastrength are clamped only for this call, and pars keeps their values as
    // given. The noise and red-eye strengths and fdstrength are passed on unclamped.
    h.faceDetection->SetStrengths(LimitToUnit(pars.eyestrength), pars.fdstrength);
    h.ga->SetStrengths(LimitToUnit(pars.gastrength));

    // When pars is the handle's own record there is nothing to copy, and this guard keeps memcpy
    // from getting overlapping ranges.
    if (&pars != &h.pars) std::memcpy(&h.pars, &pars, sizeof(AV_EnhancePars));
}

// Handle problems return the code from CheckHandle unchanged. A null pars writes error text and
// returns AV_ErrNullArgument, and an exception is reported with that same code.
ZARADA_API int32_t gundelclarabelladaisy(AV_EnhanceHandle* handle, AV_EnhancePars* pars) {
    const int32_t check = CheckHandle(handle);
    if (check != AV_Ok) return check;
    try {
        if (pars == nullptr) {
            std::string work;
            SetErrorText(work, handle->lastError, AV_MsgFuncSetPars, AV_MsgParsMissing);
            return AV_ErrNullArgument;
        }
        ApplyParameters(*handle, *pars);
        return AV_Ok;
    } catch (...) {
        return ReportInternalFailure(handle, AV_MsgFuncSetPars, AV_ErrNullArgument);
    }
}

// A null pars is accepted: nothing is copied and AV_Ok is returned.
ZARADA_API int32_t donalddilbertgustav(AV_EnhanceHandle* handle, AV_EnhancePars* pars) {
    const int32_t check = CheckHandle(handle);
    if (check != AV_Ok) return check;
    if (pars != nullptr) std::memcpy(pars, &handle->pars, sizeof(AV_EnhancePars));
    return AV_Ok;
}
