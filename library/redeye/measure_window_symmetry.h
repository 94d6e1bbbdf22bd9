// Symmetry and spread of the two grey planes of an eye window, and the
// rules on them: point and diagonal asymmetry of the redness plane (over all
// pixels and over the dark ones), the range, mean and deviation of both
// planes, a weight from the cluster's elongation, exemptions for
// dark and glinting pupils, and two final colour rules.
#pragma once

#include <cstdint>

class CAE_RedEyeRemoval;

// Reject bits of the symmetry rules.
constexpr uint32_t kSymmetryPointAsymmetric = 0x2;
constexpr uint32_t kSymmetryDiagonalAsymmetric = 0x4;
constexpr uint32_t kSymmetryElongated = 0x8;
constexpr uint32_t kSymmetryFlatRedness = 0x10;
constexpr uint32_t kSymmetryFlatBrightness = 0x20;
constexpr uint32_t kSymmetryNarrowRedness = 0x40;
constexpr uint32_t kSymmetryNarrowBrightness = 0x80;
constexpr uint32_t kSymmetryWeakChroma = 0x4000;
constexpr uint32_t kSymmetryColourMismatch = 0x10000;

// Builds winGreyA and winGreyB from winColour, then writes the work
// record's isLarge, relSize, asymmetries, plane statistics, weight, flags
// and exemptFlags. The window is square (the detection windows are); a
// non-square one is measured over its leading square for the diagonal
// steps. Throws CAE_RERMemoryException "out of memory allocating unsigned
// int buffer of dimension N" (N = width x height).
void MeasureWindowSymmetry(CAE_RedEyeRemoval& rer);
