// The colour test of a cluster found by a candidate pass: builds the eye
// window around the cluster in the object's `work` record, cuts the
// cluster's mask out of the pass's plane into clusterPlane, and compares
// the colours inside the cluster with those of a zone around it, of the
// window border and of a square ring around the window. Leaves the colour
// measures in the record and returns reject bits (0 keeps the cluster).
#pragma once

#include <cstdint>

class AE_Image;
class CAE_RedEyeRemoval;

// Reject bits of the colour test.
constexpr uint32_t kColourNoInsideOrOutside = 0x2;
// Result when the eye window leaves the image (errorText holds its text).
constexpr uint32_t kColourWindowOutside = 77;

// Pass 1 cuts the mask from planeB, pass 0 from planeA; the mask is dilated
// min(dilationCount, 10) times. Writes the record's size, pass and colour
// measures, and windowRow, windowCol. On a positive result winColour and
// clusterPlane may still hold their buffers (the caller releases them); a
// window outside the image leaves nothing allocated. Throws
// CAE_RERMemoryException (window, cluster plane, line buffer, dilation)
// after releasing the window's pixels and clusterPlane's bits.
uint32_t TestClusterColours(CAE_RedEyeRemoval& rer, const AE_Image& image, int32_t dilationCount,
                            int32_t pass);
