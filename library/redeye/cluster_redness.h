// Redness rating of closed outlines against the colour image.
#pragma once

#include <cstdint>

#include "redeye/component_contour.h"

class AE_Image;

// Rates every record of contour.parts over the image window of rows top ..
// bottom and columns left .. right (the chains are in window co-ordinates):
// the reddest span pixel of each record (maxRedness, -255 without pixels),
// and redRatio = 3R/(R+G+B+1) of the integer mean colour of its pixels whose
// red share exceeds 0.8 of the largest share seen in the window. Records
// below 0.8 x the best redRatio get 0. Throws CAE_RERMemoryException when the
// row lists cannot be had.
void ClusterRedness(ComponentContour& contour, const AE_Image& image, int32_t top, int32_t bottom,
                    int32_t left, int32_t right, int32_t interleave, int32_t alphaPosition);
