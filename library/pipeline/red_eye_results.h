// The red-eye result table every engine image carries: the candidates of the
// last red-eye detection by descending score, overlapping candidates joined
// into groups led by their best-scoring member, with four counts. Rebuilt by
// SortRedEyeResults after detection, after every correction and after the
// interactive undo; the correction main routine reports its group leaders.
#pragma once

#include <cstdint>

constexpr int kRedEyeResultEntries = 100;

struct AE_RedEyeResult {
    int32_t index = -1;  // candidate slot in the red-eye object; -1 when empty
    double score = 0.0;  // the candidate's priorScore
    uint32_t row = 0;
    uint32_t col = 0;
    uint32_t size = 0;
    int32_t state = 0;      // 0 untouched, 1 selected for correction, 2 corrected
    int32_t group = -1;     // index of the group's leader (own index when leading); -1 when empty
    uint32_t members = 0;   // entries of the group, leader included (leaders only)
    uint32_t groupRow = 0;  // score-weighted centre of the group
    uint32_t groupCol = 0;
    uint32_t groupSize = 0;
    double groupScore = 0.0;
    int32_t corrected = 0;  // members with state 2, leader included
};

struct AE_RedEyeResultTable {
    AE_RedEyeResult entries[kRedEyeResultEntries];
    uint32_t correctedEntries = 0;  // stored entries with state 2
    uint32_t usedEntries = 0;       // stored entries (at most 100)
    uint32_t correctedLeaders = 0;  // stored leaders with corrected > 0
    uint32_t leaders = 0;           // stored leaders

    // 100 empty entries, all counts 0.
    void Clear() { *this = AE_RedEyeResultTable(); }
};
