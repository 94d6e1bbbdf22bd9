// The instance's sharpening object: strengths of the local and the global
// sharpening and the tables built from them. The tables are rebuilt only
// when the strength they are built for changes by more than 0.001.
#pragma once

#include <cstdint>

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
    // Effective strength from the local and global strength; tables rebuilt.
    void SetStrengths();
    // Rebuilds the tables for strength s limited to 0..1, unless they are
    // already built for a strength within 0.001 of it.
    void BuildTables(float s);

    float localStrength = 0.5f;
    float globalStrength = 0.0f;
    float effectiveStrength = 0.5f;
    int32_t darkLimit = 12;
    int32_t sharpenLimit = 40;
    int32_t redFirst;
    int32_t interleave;
    float builtStrength = -1.0f;  // strength the tables are built for; -1 none
};
