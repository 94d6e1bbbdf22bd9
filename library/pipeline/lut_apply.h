// Application of a colour lookup table to an engine image.
#pragma once

#include <cstdint>

class AE_Image;
class CAE_EnhanceCore;

// Writes every pixel of `dst` from the same pixel of `src` through `table`
// (trilinear lookup, lut_apply_kernels.h), in the core's sample layout:
// pixel-interleaved (3 bytes a pixel, or 4 for the colour orders with an
// alpha byte, which is left unwritten), line-interleaved (three channel
// lines of bytesPerLine bytes a row) or plane-interleaved (three planes).
// `src` and `dst` may be the same image.
// Returns 0, or -1 when the images differ in width, height or bytes per
// line, have no pixels, lines too short for their width, or when the work
// line cannot be allocated (the destination is then unwritten).
int32_t ApplyLutToImage(const CAE_EnhanceCore& core, const AE_Image& src, AE_Image& dst,
                        const uint8_t* table);
