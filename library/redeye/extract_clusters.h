// A candidate pass of red-eye detection: cuts a red plane into 4-connected
// clusters, puts each through the colour test (retried once on an enlarged
// box), erases the clusters that fail twice from the plane, and measures
// every cluster that passes and appends it to the object's candidates,
// alive (flags 0) or with the bits of the rules it failed.
#pragma once

#include <cstdint>

class AE_Image;
class CAE_RedEyeRemoval;

// Pass 1 works on planeB, pass 0 on planeA; both append to candidates after
// lastCandidate (-1 for an empty list). Needs planeVisited of the planes'
// size and stack A. The list holds at most 1000 records: once it is full
// the pass ends, keeping the candidates found. A CAE_RERException (stack
// overflow, memory) releases the window buffers and stack A and is thrown
// on.
void ExtractClusters(CAE_RedEyeRemoval& rer, const AE_Image& image, int32_t pass);

// The enlarged box of the colour test's retry: the rows grow by
// g = int(0.4 boxHeight) made even, g / 2 on each side; the columns by
// h = int(0.4 boxWidth), h / 2 on each side, with boxWidth growing by the
// whole h. Returns g / 2, the dilation count of the retry.
int32_t EnlargeClusterBox(int32_t& minRow, int32_t& maxRow, int32_t& boxHeight, int32_t& minCol,
                          int32_t& maxCol, int32_t& boxWidth);
