// Reduction of one byte channel of an image to the analysis map size:
// the image is sampled on a grid of 256 x 192 points (192 x 256 when it is
// not wider than tall) and 4 x 4 blocks of samples are averaged into a map
// of 64 x 48 (48 x 64) bytes. The analysis uses it for the alpha channel.
#pragma once

#include <cstdint>

// One byte of every 4-byte pixel: `pixels` points at that byte of the first
// pixel, lines are `bytesPerLine` apart. `map` receives 3072 bytes.
void SampleAnalysisImage(const uint8_t* pixels, uint64_t width, uint64_t height, uint64_t bytesPerLine,
                         uint8_t* map);

// A separate plane of one byte per pixel, lines `stride` bytes apart.
void SampleAnalysisPlane(const uint8_t* plane, uint64_t width, uint64_t height, uint64_t stride,
                         uint8_t* map);
