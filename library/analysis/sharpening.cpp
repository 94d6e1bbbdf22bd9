/*
 * Sets up and maintains the sharpening state. The constructor allocates the four tables together
 * with the local kernel's read slack and fills the fixed tables, and InitDefaults then sets the
 * parameters and calls SetStrengths. SetStrengths derives the effective strength and has
 * BuildTables and BuildMasks rebuild their output, each skipping the work when its inputs are
 * unchanged; tableBuilds and maskBuilds count the rebuilds that actually happen.
 */
#include "sharpening.h"

#include <cmath>
#include <cstring>
#include <new>

#include "analysis/local_sharpening_kernels.h"
#include "analysis/strength_change.h"
#include "pipeline/unit_limit.h"

CAE_Sharpening::CAE_Sharpening(int32_t redFirst_, int32_t interleave_)
    : redFirst(redFirst_),
      interleave(interleave_),
      tables_(
          MakeAlignedArray<uint8_t>(kSharpeningTableCount * kSharpeningTableBytes + kLocalKernelReadSlack)) {
    // A failed allocation throws bad_alloc, so an object never exists without its tables.
    if (!tables_) throw std::bad_alloc();
    FillBitTable(bitTable);
    builtStrength = -1.0f;
    InitDefaults();
    BuildDivisionTable(divisionTable);
    BuildClampTable(clampTable);
    BuildDetailCurve(detailCurve);
    std::memset(scaledCurve, 128, sizeof scaledCurve);
    scaledKey = 0;
    BuildSmoothingKernel(smoothingKernel, kernelSigma);
}

CAE_Sharpening::~CAE_Sharpening() = default;

void CAE_Sharpening::InitDefaults() {
    localStrength = 0.5f;
    globalStrength = 0.0f;
    effectiveStrength = 0.5f;
    darkLimit = 12;
    sharpenLimit = 40;
    for (int t = 0; t < kSharpeningTableCount; ++t) params[t] = kDefaultSharpeningParams[t];
    for (int z = 0; z < 3; ++z) zones[z] = kDefaultHueZones[z];
    SetStrengths();
}

void CAE_Sharpening::SetStrengths(float local, float global) {
    localStrength = local;
    globalStrength = global;
    SetStrengths();
}

void CAE_Sharpening::SetStrengths() {
    effectiveStrength = EffectiveSharpeningStrength(localStrength, globalStrength);
    // The tables depend on the effective strength and the table strength
    // only, so the same strengths again keep them.
    if (Moved(effectiveStrength, tablesEffective_)) builtStrength = -1.0f;
    BuildTables(1.0f);
    BuildMasks();
}

void CAE_Sharpening::BuildTables(float s) {
    const float c = LimitToUnit(s);
    if (!Moved(c, builtStrength)) return;
    uint8_t* const t[kSharpeningTableCount] = {Table(0), Table(1), Table(2), Table(3)};
    BuildSharpeningTables(t, params, effectiveStrength, c);
    builtStrength = c;
    tablesEffective_ = effectiveStrength;
    ++tableBuilds;
}

void CAE_Sharpening::BuildMasks() {
    // maskLayout_ starts at -1, so unless redFirst is -1, the first call always builds the masks.
    if (maskLayout_ == redFirst && SameZones(maskZones_, zones)) return;
    for (int z = 0; z < 3; ++z)
        BuildHueSectorMask(redFirst, zones[z].outerRadius, zones[z].innerRadius, zones[z].endAngle,
                           zones[z].startAngle, masks[z]);
    std::memcpy(maskZones_, zones, sizeof zones);
    maskLayout_ = redFirst;
    ++maskBuilds;
}
