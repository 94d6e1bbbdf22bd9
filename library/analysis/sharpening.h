// The instance's sharpening object: strengths of the local and the global
// sharpening and the tables built from them. The tables are rebuilt only
// when the strength they are built for changes by more than 0.001.
#pragma once

#include <cstdint>

#include "analysis/aligned_memory.h"
#include "analysis/hue_sector_mask.h"
#include "analysis/kernel_path.h"
#include "analysis/sharpening_tables.h"

class AE_Image;

class CAE_Sharpening {
  public:
    CAE_Sharpening(int32_t redFirst, int32_t interleave);
    ~CAE_Sharpening();
    CAE_Sharpening(const CAE_Sharpening&) = delete;
    CAE_Sharpening& operator=(const CAE_Sharpening&) = delete;

    // Default strengths and limits, then SetStrengths().
    void InitDefaults();
    // Stores the two strengths, then SetStrengths().
    void SetStrengths(float local, float global);
    // Effective strength from the local and global strength; the tables are
    // rebuilt for strength 1.0 and the hue masks for the zones, each only
    // when what it is built from has changed.
    void SetStrengths();
    // Rebuilds the tables for strength s limited to 0..1, unless they are
    // already built for a strength within 0.001 of it.
    void BuildTables(float s);

    // Local sharpening of the image in place (local_sharpening.cpp): 0, or
    // -1 when the line storage cannot be allocated (the image is then
    // unchanged). Clears pending bit 0x8 and sets done bit 0x400 either way.
    int ProcessLocal(AE_Image& img, KernelPath path = KernelPath::Wide);
    // Global sharpening of the image in place (global_sharpening.cpp): 0
    // when sharpened or when the strength is too small to matter; -1 when
    // the work storage cannot be allocated (the image is then unchanged).
    int ProcessGlobal(AE_Image& img, KernelPath path = KernelPath::Wide);

    // Sharpening table t (0..3: A greens, B skin, C sky, D the rest), 256 x 256
    // bytes, row = pixel value, column = local mean.
    uint8_t* Table(int t) const { return tables_.get() + t * kSharpeningTableBytes; }
    // Hue mask of zone z (0..2, the zones of tables A, B and C).
    const uint32_t* Mask(int z) const { return masks[z]; }

    float localStrength = 0.5f;
    float globalStrength = 0.0f;
    float effectiveStrength = 0.5f;
    int32_t darkLimit = 12;
    int32_t sharpenLimit = 40;
    SharpeningTableParams params[kSharpeningTableCount];
    HueZone zones[3];
    int32_t redFirst;
    int32_t interleave;
    float builtStrength = -1.0f;  // strength the tables are built for; -1 none

    uint32_t masks[3][kHueMaskWords];
    uint8_t divisionTable[kDivisionTableBytes];
    uint8_t clampTable[kClampTableBytes];
    int32_t bitTable[32];

    // Global sharpening: detail curve, its scaled form with the key it was
    // built for, line buffers and the smoothing kernel.
    int16_t detailCurve[256];
    uint8_t scaledCurve[256];
    int32_t scaledKey = 0;
    SharpeningLineBuffers lineBuffers;
    int16_t smoothingKernel[kSmoothingTaps];
    double kernelSigma = kSmoothingSigma;
    int32_t kernelTaps = kSmoothingTaps;

    // How often the tables and the masks were built (for the tests and the
    // benchmarks: the same parameters again rebuild nothing).
    int32_t tableBuilds = 0;
    int32_t maskBuilds = 0;

  private:
    void BuildMasks();

    AlignedArray<uint8_t> tables_;                  // the four tables and the local kernel's read slack
    AlignedArray<uint8_t> zoneBits_;                // the masks as bytes for the local kernel's vector form
    uint32_t zoneBitMasks_[3][kHueMaskWords] = {};  // the masks zoneBits_ holds
    bool zoneBitsValid_ = false;
    float tablesEffective_ = -1.0f;  // effective strength the tables are built with
    HueZone maskZones_[3] = {};      // zones and layout the masks are built for
    int32_t maskLayout_ = -1;
};
