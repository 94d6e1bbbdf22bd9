#include "noise_reduction.h"

#include <cmath>
#include <cstring>

#include "analysis/grain_tables.h"
#include "analysis/strength_change.h"
#include "pipeline/unit_limit.h"

CAE_NoiseReduction::CAE_NoiseReduction() : CAE_NoiseReduction(0, 0) {}

CAE_NoiseReduction::CAE_NoiseReduction(int32_t redFirst_, int32_t interleave_)
    : redFirst(redFirst_), interleave(interleave_) {
    FillBitTable(bitTable);
    InitDefaults();
    AllocateEstimateBuffers();
}

CAE_NoiseReduction::~CAE_NoiseReduction() = default;

void CAE_NoiseReduction::AllocateEstimateBuffers() {
    // A buffer that cannot be allocated stays null; the estimation skips
    // what needs it.
    histograms = MakeAlignedArray<int32_t>(512);
    lumaHistogram = histograms.get();
    ratioHistogram = histograms ? histograms.get() + 256 : nullptr;
    bandLumaMinimum = MakeAlignedArray<double>(16);
    bandChromaMinimum = MakeAlignedArray<double>(16);
    bandCount = MakeAlignedArray<uint32_t>(16);
    meanLumaNoise = meanChromaNoise = -1.0;
    usableBlocks = gridBlocks = -1;
    noiseEstimate = estimateWeight = -1.0;
}

void CAE_NoiseReduction::InitDefaults() {
    strength = 0.5;
    monoStrength = 0.5;
    automatic = 1;
    const double defaults[5] = {0.3, 1.0, 1.0, 1.0, 1.0};
    for (int i = 0; i < 5; ++i) params[i] = defaults[i];
    lumaPatternStrength = 1.0;
    chromaPatternStrength = 1.0;
    for (int z = 0; z < 3; ++z)
        zones[z] = {kDefaultHueZones[z].outerRadius, kDefaultHueZones[z].innerRadius,
                    kDefaultHueZones[z].endAngle, kDefaultHueZones[z].startAngle};
    levelLimits[0] = 12;
    levelLimits[1] = 40;
    BuildTables();
}

void CAE_NoiseReduction::SetStrengths(double strength_, double monoStrength_, int32_t mode) {
    strength = LimitToUnit(strength_);
    monoStrength = LimitToUnit(monoStrength_);
    automatic = mode == 2 ? 0 : 1;
    BuildTables();
}

void CAE_NoiseReduction::BuildTables() {
    if (!patternTables_) {
        patternTables_ = MakeAlignedArray<uint8_t>(kGrainTableBytes);
        builtLuma_ = builtChroma_ = -1.0;
    }
    // Without the tables the step goes without grain; the masks are built
    // all the same.
    if (patternTables_ &&
        (Moved(lumaPatternStrength, builtLuma_) || Moved(chromaPatternStrength, builtChroma_))) {
        BuildGrainTables(patternTables_.get(), redFirst, lumaPatternStrength, chromaPatternStrength);
        builtLuma_ = lumaPatternStrength;
        builtChroma_ = chromaPatternStrength;
        ++tableBuilds;
    }
    if (maskLayout_ != redFirst || !SameZones(maskZones_, zones)) {
        for (int z = 0; z < 3; ++z)
            BuildHueSectorMask(redFirst, zones[z].outerRadius, zones[z].innerRadius, zones[z].endAngle,
                               zones[z].startAngle, masks[z]);
        std::memcpy(maskZones_, zones, sizeof zones);
        maskLayout_ = redFirst;
        ++maskBuilds;
    }
}
