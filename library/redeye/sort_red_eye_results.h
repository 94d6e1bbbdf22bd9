// Rebuilds an engine image's red-eye result table from the candidates of the
// red-eye object.
#pragma once

class AE_Image;
class CAE_RedEyeRemoval;

// Lists candidates 0 to lastCandidate by descending priorScore (equal scores
// keep their slot order), joins every later candidate whose circle overlaps
// a leader's (size(i) + size(j) > 2 x centre distance) into the leader's
// group, and stores the first 100 entries with their four counts; the rest
// of the 100 entries are emptied. Grouping considers all candidates. A group
// whose score sum is 0 keeps its leader's own centre.
void SortRedEyeResults(const CAE_RedEyeRemoval& rer, AE_Image& image);
