// Writes the red-eye object's colour window back into an image.
#pragma once

#include <cstdint>

class AE_Image;
class CAE_RedEyeRemoval;

// The B, G, R pixels of rer.winColour go to the image from (row0, col0) on,
// in the image's layout and the object's colour order (R first for colour
// order 1); alpha bytes stay untouched. Parts of the window outside the
// image are not written.
void ExtractRedEyeWindow(const CAE_RedEyeRemoval& rer, AE_Image& image, int32_t row0, int32_t col0);
