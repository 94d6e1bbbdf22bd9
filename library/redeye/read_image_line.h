// Reads a run of engine-image pixels as B, G, R byte triples, whatever the
// image's layout: the one reader of the red-eye object's colour windows and
// rings. The layout is the object's interleave, the byte order the object's
// colour order (0: B, G, R; 1: R, G, B) and the alpha position the caller's.
#pragma once

#include <cstdint>

class AE_Image;
class CAE_RedEyeRemoval;

// Copies `count` pixels from (row, column), going right (vertical 0) or down
// (vertical 1), into `buffer` as B, G, R triples (3 x count bytes). The run
// must lie inside the image. `alphaPosition` is 0 without alpha, 1 for the
// alpha byte after the colour bytes (colour orders 5, 6), 2 before them (7,
// 8). Returns 0.
int ReadImageLine(const CAE_RedEyeRemoval& rer, const AE_Image& image, uint8_t* buffer, int32_t row,
                  int32_t column, int32_t count, int32_t vertical, int32_t alphaPosition);
