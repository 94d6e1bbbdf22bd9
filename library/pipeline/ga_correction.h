// The instance's grain-addition (GA) object: strength, amplitudes and the
// grain tables built from them.
#pragma once

#include <cstdint>

#include "analysis/aligned_memory.h"

class CAE_GaCorrection {
  public:
    CAE_GaCorrection(int32_t redFirst, int32_t interleave);
    ~CAE_GaCorrection();
    CAE_GaCorrection(const CAE_GaCorrection&) = delete;
    CAE_GaCorrection& operator=(const CAE_GaCorrection&) = delete;

    // Strength 0.5 and every amplitude 2.5, then the grain tables.
    void InitDefaults();
    // Strength (already limited to 0..1 by the caller); every amplitude
    // becomes 10 x strength; the grain tables are rebuilt when an amplitude
    // moved by more than 0.001.
    void SetStrengths(double strength);

    // Grain table k (0..2) of 128 x 128 bytes, matching byte k of a pixel;
    // null when the tables could not be allocated (the step then adds no
    // grain).
    uint8_t* GrainTable(int k) const { return grainTables_ ? grainTables_.get() + k * 128 * 128 : nullptr; }

    int32_t redFirst;
    int32_t interleave;
    double strength = 0.5;
    double amplitude = 2.5;
    double lumaAmplitude = 2.5;
    double blueDiffAmplitude = 2.5;
    double redDiffAmplitude = 2.5;

    int32_t tableBuilds = 0;  // how often the grain tables were built

  private:
    void BuildGrainTables();

    AlignedArray<uint8_t> grainTables_;
    double builtLuma_ = -1.0;  // amplitudes the tables are built for
    double builtChroma_ = -1.0;
};
