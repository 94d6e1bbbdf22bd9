/*
 * Works out the crop rectangle and scale factors for one resize from a source image, an optional
 * destination and an optional request, then copies them into the resize record of each image.
 * InitResizeInfo first resets the CAE_Resize, then Work fills it, and only then are the records
 * written, so both images get whatever state was reached, even on failure. A successful call marks
 * geometry as done in the source and, when a crop or scale is needed, queues the resize step.
 */
#include "resize_info.h"

#include "engine_image.h"
#include "resize.h"
#include "step_masks.h"

namespace {

// Negative results: -16 for a missing or mismatched image, -17 for a bad crop rectangle.
constexpr int32_t kGeometryImages = -16;
constexpr int32_t kGeometryCrop = -17;

// The crop defaults to the whole source, and megapixels use 2^20 pixels, so 2048x1024 gives 2.0.
// An in-place call ignores the request. With no request and equal sizes, the call ends with both
// flags at 0.
int32_t Work(CAE_Resize& r, AE_Image& a, AE_Image* b, const AE_ResizeRequest* q) {
    r.cropBottom = static_cast<int32_t>(a.height) - 1;
    r.cropRight = static_cast<int32_t>(a.width) - 1;
    r.inputMegapixels = double(a.width) * double(a.height) / 1048576.0;
    if (b == nullptr || b->colorOrder != a.colorOrder) return kGeometryImages;
    if (b == &a) return 0;
    if (q != nullptr) {
        r.mode = q->mode;
        r.cropTop = q->top;
        r.cropLeft = q->left;
        r.cropBottom = q->bottom;
        r.cropRight = q->right;
    } else if (a.width == b->width && a.height == b->height) {
        return 0;
    }
    // Bounds are checked in 64 bits, so the request's int32 values cannot overflow the width sums.
    // The rectangle is inclusive: left 10 and right 59 on a source 100 wide give a crop width of
    // 50. A destination width of 25 then gives scaleX 0.5, with cropNeeded and scaleNeeded both 1.
    const int64_t top = r.cropTop, left = r.cropLeft, bottom = r.cropBottom, right = r.cropRight;
    if (top < 0 || left < 0 || bottom >= int64_t(a.height) || right >= int64_t(a.width) || top > bottom ||
        left > right)
        return kGeometryCrop;
    const uint64_t cropWidth = uint64_t(right - left + 1), cropHeight = uint64_t(bottom - top + 1);
    r.cropNeeded = cropWidth != a.width || cropHeight != a.height ? 1 : 0;
    r.scaleNeeded = cropWidth != b->width || cropHeight != b->height ? 1 : 0;
    r.scaleX = double(b->width) / double(cropWidth);
    r.scaleY = double(b->height) / double(cropHeight);
    return 0;
}

}  // namespace

void WriteResizeRecord(const CAE_Resize& r, AE_Image& img, int32_t role) {
    img.resizeMode = r.mode;
    img.cropTop = r.cropTop;
    img.cropLeft = r.cropLeft;
    img.cropBottom = r.cropBottom;
    img.cropRight = r.cropRight;
    img.resizeFactorX = r.scaleX;
    img.resizeFactorY = r.scaleY;
    img.resized = r.cropNeeded;
    img.inputMegapixels = r.inputMegapixels;
    img.resizeRole = role;
}

// Records are written even when Work fails, so a refused request still leaves its copied mode and
// rectangle in both images.
int32_t InitResizeInfo(CAE_Resize& r, AE_Image* a, AE_Image* b, const AE_ResizeRequest* q) {
    r.scaleX = r.scaleY = 1.0;
    r.inputMegapixels = -1.0;
    r.mode = r.cropTop = r.cropLeft = r.cropBottom = r.cropRight = 0;
    r.cropNeeded = r.scaleNeeded = 0;
    if (a == nullptr) {
        if (b != nullptr) WriteResizeRecord(r, *b, 1);
        return kGeometryImages;
    }
    const int32_t result = Work(r, *a, b, q);
    WriteResizeRecord(r, *a, 0);
    if (b != nullptr) WriteResizeRecord(r, *b, 1);
    // Done and pending bits are set only on success.
    if (result != 0) return result;
    a->doneMask |= kDoneGeometry;
    if (r.cropNeeded != 0 || r.scaleNeeded != 0) a->pendingSteps |= kPendingResize;
    return 0;
}
