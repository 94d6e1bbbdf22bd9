// Small helpers of the colour management: the texts of the engine image and
// the sizes of Little CMS pixel formats.
#pragma once

#include <lcms2.h>

#include <cstddef>
#include <cstdint>

// Formats into a 1024-byte colour-management text, replacing it.
void SetCmsText(char* text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Appends `suffix` when the text and the suffix together stay below 1024
// characters; otherwise leaves the text as it is.
void AppendCmsText(char* text, const char* suffix);

// Bytes of one pixel in a pixel-interleaved Little CMS format (channels and
// extra channels times the sample size; 8 for doubles).
size_t FormatPixelBytes(cmsUInt32Number format);
