// The instance's grain-addition (GA) object: strength, amplitudes and the
// grain tables built from them.
#pragma once

#include <cstdint>

class CAE_GaCorrection {
public:
    CAE_GaCorrection(int32_t redFirst, int32_t interleave);
    ~CAE_GaCorrection();
    CAE_GaCorrection(const CAE_GaCorrection&) = delete;
    CAE_GaCorrection& operator=(const CAE_GaCorrection&) = delete;

    // Strength 0.5 and every amplitude 2.5, then the grain tables.
    void InitDefaults();
    // Strength (already limited to 0..1 by the caller); every amplitude
    // becomes 10 x strength; the grain tables are rebuilt.
    void SetStrengths(double strength);

    int32_t redFirst;
    int32_t interleave;
    double strength = 0.5;
    double amplitude = 2.5;
    double lumaAmplitude = 2.5;
    double blueDiffAmplitude = 2.5;
    double redDiffAmplitude = 2.5;

private:
    void BuildGrainTables();
};
