// The public image record AV_Image: its initialisation, the reset of its
// result block and its description as the engine's working image.
// Reserved bytes of the records are never written.
#pragma once

#include <cstdint>

#include "zarada_64.h"

class AE_Image;

// Prepares a record for use (the body of goofymickeytweety): no pixels, no
// profiles, no alpha, EXIF facts absent, empty results, orientation
// likelihoods 0.25, resize factors 1.0, region of interest (0, 0, -1, -1).
// Colour order and interleave are stored unchecked. Nothing is freed; a null
// record is ignored.
void InitImageRecord(AV_Image* img, int32_t order, int32_t interleave);

// Sets an information block to its absent values (the body of
// dagobertdaisydaniel); profile and alpha pointers and sizes stay. A null
// block is ignored.
void InitImageInfo(AV_ImageInfo* info);

// Clears the result block before an analysis or processing: texts, flags,
// strengths, faces (freeing their landmark arrays), red eyes, timing, resize
// factors and region of interest. Geometry, pixels, orders, Info and the file
// name stay. A null record is ignored.
void ResetImageResults(AV_Image* img);

// Makes `engine` describe `src` without copying pixels: the attributes are
// reset, then geometry, pixels (shared), EXIF facts, profiles, alpha, file
// name, resolution and source format are taken over. The engine interleave
// comes from the instance (0 pixel, 1 line, anything else plane).
void CopyImageToEngine(int32_t instanceInterleave, AE_Image& engine, const AV_Image& src);
