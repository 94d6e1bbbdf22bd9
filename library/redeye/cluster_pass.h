// The cluster pass: turns the red-pixel plane of the red-eye object into a
// plane of clean clusters. Every 4-connected region of planeA is isolated,
// traced, rated for redness, refined against the colour image and painted
// into a fresh plane, which then replaces planeA; regions too large, too
// small or not red enough disappear.
#pragma once

#include <cstdint>

class AE_Image;
class CAE_RedEyeRemoval;

// Needs planeA and planeVisited of the image's size and both stacks. A
// CAE_RERException leaving the pass has its message in rer.errorText.
void ClusterPass(CAE_RedEyeRemoval& rer, const AE_Image& image);
