// The partner rule of red-eye detection: big candidates must come in pairs,
// like two eyes.
#pragma once

class CAE_RedEyeRemoval;

// For every alive candidate in index order whose size reaches
// pairMinRelSize x the smaller image side: the first other alive candidate
// whose relative size difference is at most pairMaxSizeDiff and whose
// relative centre distance lies in [pairMinDist, pairMaxDist] is its
// partner (pairSizeDiff and pairDistance are stored); without one the
// candidate gets flags 0x200000 and is no partner for later candidates.
void ApplyPartnerRule(CAE_RedEyeRemoval& rer);
