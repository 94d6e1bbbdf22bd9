// The geometry set-up of a processing call: which part of the source is
// cropped and how it is scaled to the destination.
#pragma once

#include <cstdint>

class AE_Image;
class CAE_Resize;

// The resize request of a call: ResizeMode and the inclusive crop rectangle
// of the source.
struct AE_ResizeRequest {
    int32_t mode;
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};

// Resets the geometry of `resize`, works out crop and scale from the source
// `src`, the destination `dst` (may be `src`; null is refused) and the
// request (null: the whole source, or nothing when the sizes agree), and
// writes the resize record into both images (role 0 in the source, 1 in the
// destination). 0 on success, with done bit 0x800 and, when a crop or a
// scale is needed, pending bit 4 set in `src`; -16 for a missing image or
// different colour orders; -17 for a crop rectangle outside the source.
int32_t InitResizeInfo(CAE_Resize& resize, AE_Image* src, AE_Image* dst, const AE_ResizeRequest* request);

// Writes the geometry of `resize` (mode, crop rectangle, scale factors, crop
// flag, input megapixels) and the role (0 source, 1 destination) into the
// resize record of `img`.
void WriteResizeRecord(const CAE_Resize& resize, AE_Image& img, int32_t role);
