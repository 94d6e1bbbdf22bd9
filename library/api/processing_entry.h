// The first half of every analysis and processing call: the checks of the
// handle and the image records, the conversion to sRGB, the geometry set-up,
// the classification, the faces, the analysis and the red-eye detection,
// ending in the pending-step mask of the working image.
#pragma once

#include <cstdint>

#include "zarada_64.h"

class AE_Image;

// True for a handle with the magic "ARVL" and version byte 1.
bool IsValidHandle(const AV_EnhanceHandle* handle);

// Checks the call and prepares the working image (see the file comment).
// 0 when the correction steps may run; -22 when they may run but the red-eye
// detection failed (its text is in the handle); any other negative
// AV_EnhanceError code when the call must stop, with its text in the handle
// (no text for -1). `destination` may be `source`; `options` may be null.
int32_t PrepareProcessing(AV_EnhanceHandle* handle, AV_Image* source, AV_Image* destination,
                          const AV_ProcessOptions* options);

// The whole in-place processing of one record: preparation, correction
// steps and statistics; the first failing result, else the statistics'.
int32_t ProcessImageInPlace(AV_EnhanceHandle* handle, AV_Image* image);

// Clears index, eye-box count and landmark reference of all face records of
// an engine image made for one call.
void ResetFaceRecords(AE_Image& img);

// Releases the colour-management residual of the working image and drops
// the reference a second image holds to it (either may be null).
void FreeEngineBuffers(AV_EnhanceHandle& handle, AE_Image* first, AE_Image* second);
