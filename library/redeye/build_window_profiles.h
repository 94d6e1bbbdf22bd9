// Six straight profiles across the two grey planes of an eye window (the
// middle row and column, and four lines tilted between them), each turned
// into a level code over the letters a (more than one deviation below the
// plane's mean), b (within) and c (above); with the peak counts of the
// profiles, the folded mean profile of each plane and the turn code of the
// curve the two folded profiles trace together.
#pragma once

#include <cstdint>

class CAE_RedEyeRemoval;

constexpr int32_t kProfileSamples = 33;

// Needs winGreyA, winGreyB and the plane means and deviations of the work
// record. Fills profileSamples (smoothed samples, then their levels) and the
// record's codesA, codesB, turnCode, peaksA, peaksB and folded minima and
// maxima.
void BuildWindowProfiles(CAE_RedEyeRemoval& rer);

// Every inner level that differs by exactly one from its two equal
// neighbours takes their value (judged on the levels as they came).
void RemoveLevelBlips(uint8_t* levels);

// The level code of 33 levels (0, 1, 2): one letter a, b, c per run of equal
// levels, stored in the direction that reads smaller; `code` holds at least
// 34 bytes.
void EncodeProfileLevels(const uint8_t* levels, char* code);
