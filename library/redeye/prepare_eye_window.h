// The colour eye window of a red-eye candidate: the square of the image
// around the candidate in the object's `work` record, copied into the
// object's winColour as B, G, R bytes (3 bytes per pixel, bytes per line
// 3 x width) whatever the image's layout and byte order. Detection, the
// candidate features and the correction all measure the eye there.
#pragma once

#include <cstdint>

class AE_Image;
class CAE_RedEyeRemoval;

// Centre column (minCol + 2 centreCol + maxCol) >> 2, centre row likewise,
// half side max(boxHeight, boxWidth); with `scaled` > 0 the three are mapped
// through the image's resize factors and crop corner (a window on the
// resized image). On entry row0 = col0 = -1 asks to clip a window that
// leaves the image; anything else makes such a window fail: -1 with
// "Img.-window outside image boundary (row %d-%d, col %d-%d)" (unclipped
// bounds) in rer.errorText. A window that clipping leaves empty fails the
// same way. On success 0, and row0, col0 hold the window's top-left corner.
// Throws CAE_RERMemoryException "out of memory allocating mask of dimension
// W x H" when the window's pixels cannot be had.
int PrepareEyeWindow(CAE_RedEyeRemoval& rer, const AE_Image& image, int32_t& row0, int32_t& col0,
                     int32_t scaled);
