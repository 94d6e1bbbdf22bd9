// The instance's grain-addition (GA) object: strength, amplitudes and the
// grain tables built from them.
#pragma once

#include <cstdint>

#include "analysis/aligned_memory.h"
#include "analysis/kernel_path.h"

class AE_Image;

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

    // Adds the grain to every row of the image in place (three colour
    // channels; an alpha byte stays), in bands of rows under OpenCV's thread
    // setting with the same bytes for any count.  0; -1 when the work lines cannot be
    // allocated, the grain tables are missing or the image has no three
    // colour channels.
    int Process(AE_Image& img);
    // Adds grain row `row` (mod 128) to the three channel lines of one image
    // row; a monochrome row (flag >= 1) takes the green table for all three.
    void AddGrainToLine(uint8_t* first, uint8_t* second, uint8_t* third, int32_t count, int64_t row,
                        int16_t monochrome) const;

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
    // Grain kernel: the vector form or its scalar reference (identical bytes).
    KernelPath kernelPath = KernelPath::Wide;

  private:
    void BuildGrainTables();

    AlignedArray<uint8_t> grainTables_;
    double builtLuma_ = -1.0;  // amplitudes the tables are built for
    double builtChroma_ = -1.0;
};
