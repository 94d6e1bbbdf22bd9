// The last rules of a cluster in a candidate pass: its profile codes and
// turn code looked up in the object's pattern dictionaries, and the rules
// on profile shape, border and ring colours and the band around the
// cluster. Reject bits are or-ed into the work record's flags.
#pragma once

#include <cstdint>

#include "redeye/red_eye_candidate.h"

class CAE_RedEyeRemoval;

constexpr uint32_t kPatternUnknownCodeA = 0x100;
constexpr uint32_t kPatternUnknownCodeB = 0x200;
constexpr uint32_t kPatternNoKnownCodeA = 0x800;
constexpr uint32_t kPatternNoKnownCodeB = 0x1000;
constexpr uint32_t kPatternIrregularOutline = 0x2000;
constexpr uint32_t kPatternSectorColour = 0x20000;
constexpr uint32_t kPatternCentreBump = 0x40000;
// The turn-code rule is the one later stages may overturn.
constexpr uint32_t kPatternUnknownTurn = kCandidateOverturnable;
constexpr uint32_t kPatternDarkOrGreenEdge = 0x100000;
// The flat-colour rule shares its bit with the missing partner of the
// partner rule: both mark a candidate that stands alone in its surroundings.
constexpr uint32_t kPatternFlatColour = kCandidateWithoutPartner;
constexpr uint32_t kPatternFlatProfiles = 0x400000;
constexpr uint32_t kPatternPaleCentre = 0x800000;
constexpr uint32_t kPatternGreenBorder = 0x2000000;
constexpr uint32_t kPatternManyPeaks = 0x4000000;
// Seven bits at once, 0x40 | 0x100 | 0x400 | 0x800 | 0x10000 | 0x20000 |
// 0x8000000, for a cluster with few known codes and a pale, colourful
// surround.
constexpr uint32_t kPatternFewKnownCodes = 0x8030D40;
constexpr uint32_t kPatternBandLikeInside = 0x10000000;

// Builds the profiles (BuildWindowProfiles), then applies the pattern tests
// (each only when its testEnable switch is on) and the final rules. The
// dictionaries are sets 0 to 4 for records of pass 0, 5 to 9 for pass 1.
void TestClusterPatterns(CAE_RedEyeRemoval& rer);
