// The resize step: plain copy, crop, or resampling of the crop into the
// destination with the alpha plane and the residual of colour management;
// the crop and nearest-neighbour copies. The separable resampling lives in
// separable_resampling.cpp.
#include "resize.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine_image.h"
#include "image_buffers.h"
#include "image_view.h"
#include "resize_info.h"
#include "step_masks.h"

namespace {

constexpr int32_t kFailed = -1;
// Returned when the destination or the temporary crop cannot get a residual buffer matching the
// source's work colour order.
constexpr int32_t kResidualMissing = -31;

// Any mode outside kResizeDefault..kResizeNearest falls back to the default mode, so a stored 7 or
// -1 resizes like 0.
int32_t ValidMode(int32_t mode) { return mode >= kResizeDefault && mode <= kResizeNearest ? mode : 0; }

void ClearPendingResize(AE_Image& img) {
    // Clears only the resize bit and leaves the other pending steps; the cast is needed because
    // `~` promotes to int.
    img.pendingSteps = static_cast<uint16_t>(img.pendingSteps & ~kPendingResize);
}

// Copies `lines` lines of `bytes` bytes between two buffers.
void CopyLines(const uint8_t* from, int64_t fromStride, uint8_t* to, int64_t toStride, int64_t lines,
               int64_t bytes) {
    // When both strides equal the bytes to copy, the lines are contiguous and one memcpy covers
    // them; otherwise each line is copied on its own, leaving the bytes past `bytes` in each
    // destination line untouched.
    if (fromStride == toStride && bytes == fromStride) {
        std::memcpy(to, from, static_cast<size_t>(lines * bytes));
        return;
    }
    for (int64_t y = 0; y < lines; ++y) std::memcpy(to + y * toStride, from + y * fromStride, size_t(bytes));
}

// The pixels of one buffer row in bytes.
int64_t RowBytes(const ImageView& v) { return v.interleave == AV_PixelInt ? v.width * v.Step() : v.width; }

}  // namespace

int32_t CAE_Resize::CopyPlain(AE_Image& src, AE_Image& dst) const {
    // The images must be distinct and share size, colour order and interleave, so the buffers
    // differ at most in their strides.
    if (&src == &dst || src.width != dst.width || src.height != dst.height ||
        src.colorOrder != dst.colorOrder || src.interleave != dst.interleave || src.data == nullptr ||
        dst.data == nullptr)
        return kFailed;
    const ImageView from = PixelsOf(src), to = PixelsOf(dst);
    // Only the shorter stride is copied per line, which must still hold a whole row of pixels; a
    // source of 100 four-byte pixels needs at least 400.
    const int64_t bytes = std::min(from.bytesPerLine, to.bytesPerLine);
    if (bytes < RowBytes(from)) return kFailed;
    CopyLines(from.data, from.bytesPerLine, to.data, to.bytesPerLine, from.Lines(), bytes);
    if (HasAlphaPlane(src) && HasAlphaPlane(dst))
        std::memcpy(dst.alphaData, src.alphaData, size_t(src.width * src.height));
    if (HasResidual(src) && HasResidual(dst)) {
        const ImageView a = ResidualOf(src), b = ResidualOf(dst);
        const int64_t residualBytes = std::min(a.bytesPerLine, b.bytesPerLine);
        CopyLines(a.data, a.bytesPerLine, b.data, b.bytesPerLine, from.Lines(), residualBytes);
    }
    return 0;
}

int32_t CAE_Resize::CropView(const ImageView& src, const ImageView& dst) const {
    // The crop rectangle is inclusive: left 10 and right 19 give 10 columns, which must equal the
    // destination width.
    const int64_t cropWidth = int64_t(cropRight) - cropLeft + 1,
                  cropHeight = int64_t(cropBottom) - cropTop + 1;
    if (cropWidth != dst.width || cropHeight != dst.height || src.interleave != dst.interleave ||
        src.colorOrder != dst.colorOrder || cropTop < 0 || cropLeft < 0 || cropBottom >= src.height ||
        cropRight >= src.width || src.data == nullptr || dst.data == nullptr)
        return kFailed;
    // With interleaved pixels, each crop line is one run of cropWidth × step bytes starting at
    // byte cropLeft × step of the source line.
    if (src.interleave == AV_PixelInt) {
        const int64_t step = src.Step();
        CopyLines(src.Row(cropTop, 0) + cropLeft * step, src.bytesPerLine, dst.data, dst.bytesPerLine,
                  cropHeight, cropWidth * step);
        return 0;
    }
    // Otherwise each plane is cropped separately, one byte per sample.
    for (int32_t plane = 0; plane < src.Planes(); ++plane)
        for (int64_t y = 0; y < cropHeight; ++y)
            std::memcpy(dst.Row(y, plane), src.Row(cropTop + y, plane) + cropLeft, size_t(cropWidth));
    return 0;
}

int32_t CAE_Resize::CropImage(const AE_Image& src, AE_Image& dst) const {
    if (CropView(PixelsOf(src), PixelsOf(dst)) != 0) return kFailed;
    // A failed residual crop fails the whole crop, while the alpha plane's result does not change
    // the return value.
    if (HasResidual(src) && HasResidual(dst) && CropView(ResidualOf(src), ResidualOf(dst)) != 0)
        return kFailed;
    if (HasAlphaPlane(src) && HasAlphaPlane(dst)) CropView(AlphaOf(src), AlphaOf(dst));
    return 0;
}

int32_t CAE_Resize::NearestView(const ImageView& src, const ImageView& dst) const {
    if (src.interleave != dst.interleave || src.colorOrder != dst.colorOrder) return kFailed;
    // An empty destination succeeds before the crop and scale are checked.
    if (dst.width <= 0 || dst.height <= 0) return 0;
    if (scaleX <= 0.0 || scaleY <= 0.0 || cropLeft < 0 || cropTop < 0 || cropRight >= src.width ||
        cropBottom >= src.height || src.data == nullptr || dst.data == nullptr)
        return kFailed;
    // Source positions by repeated addition of 1 / scale from the centre of
    // the first destination sample; kept inside the crop rectangle against
    // rounding drift at the far edge.
    std::vector<int64_t> columns;
    try {
        columns.resize(size_t(dst.width));
    } catch (...) {
        return kFailed;
    }
    // Each destination sample takes the source pixel under its centre: with cropLeft 4 and scaleX
    // 2 the positions run 4.25, 4.75, 5.25, 5.75 and truncate to columns 4, 4, 5, 5.
    double position = cropLeft + 0.5 / scaleX;
    for (int64_t x = 0; x < dst.width; ++x, position += 1.0 / scaleX)
        columns[size_t(x)] = std::min<int64_t>(std::max<int64_t>(int64_t(position), cropLeft), cropRight);
    const int32_t step = src.Step();
    // Interleaved pixels need one copy per line; planar data gets one copy per plane.
    const int32_t channels = src.interleave == AV_PixelInt ? 1 : src.Planes();
    double rowPosition = cropTop + 0.5 / scaleY;
    for (int64_t y = 0; y < dst.height; ++y, rowPosition += 1.0 / scaleY) {
        const int64_t row = std::min<int64_t>(std::max<int64_t>(int64_t(rowPosition), cropTop), cropBottom);
        for (int32_t c = 0; c < channels; ++c) {
            const uint8_t* in = src.Row(row, c);
            uint8_t* out = dst.Row(y, c);
            // With several bytes per pixel the whole pixel is copied, alpha byte included.
            if (step == 1) {
                for (int64_t x = 0; x < dst.width; ++x) out[x] = in[columns[size_t(x)]];
            } else {
                for (int64_t x = 0; x < dst.width; ++x)
                    std::memcpy(out + x * step, in + columns[size_t(x)] * step, size_t(step));
            }
        }
    }
    return 0;
}

int32_t CAE_Resize::ResampleNearest(const AE_Image& src, AE_Image& dst) const {
    return NearestView(PixelsOf(src), PixelsOf(dst));
}

int32_t CAE_Resize::WithMode(int32_t method, const ImageView& from, const ImageView& uncropped,
                             const ImageView& dst, bool* alphaResampled) {
    *alphaResampled = false;
    // Bicubic uses the object's cubic parameter on both axes; the quadratic and linear kernels
    // take no parameter.
    switch (method) {
        case kResizeBicubic:
            return ResampleView(from, dst, 0, cubicParameter, 0, cubicParameter, alphaResampled);
        case kResizeBiquadratic:
            return ResampleView(from, dst, 1, 0.0, 1, 0.0, alphaResampled);
        case kResizeBilinear:
            return ResampleView(from, dst, 2, 0.0, 2, 0.0, alphaResampled);
        case kResizeNearest:
            // Whole pixels, the alpha byte of four-byte pixels included.
            *alphaResampled = uncropped.alphaMode == 1;
            return NearestView(uncropped, dst);
        default:
            return DefaultView(from, dst, alphaResampled);
    }
}

int32_t CAE_Resize::Scale(AE_Image& src, AE_Image& dst) {
    if (&src == &dst) return kFailed;
    const int32_t method = ValidMode(mode);
    // The crop goes into a temporary image for the separable methods, and
    // for every method when there is an alpha plane to resample.
    std::unique_ptr<AE_Image> temp;
    AE_Image* from = &src;
    int32_t result = 0;
    // A temporary crop is built unless the method is nearest and there is no alpha plane, since
    // the alpha plane is resampled from a cropped copy.
    if (cropNeeded != 0 && (method != kResizeNearest || HasAlphaPlane(src))) {
        temp.reset(new (std::nothrow) AE_Image());
        if (!temp) return kFailed;
        temp->ResetAttributes();
        const int64_t cropWidth = int64_t(cropRight) - cropLeft + 1,
                      cropHeight = int64_t(cropBottom) - cropTop + 1;
        result = AllocateImagePixels(*temp, int32_t(cropWidth), int32_t(cropHeight), src.colorOrder,
                                     src.interleave, src.alphaMode != 0);
        if (result == 0) {
            CopyImageAttributes(src, *temp);
            // The temporary needs its own residual buffer so that CropImage also crops the
            // residual.
            if (HasResidual(src) && EnsureAlignedBuffer(*temp, src.workColorOrder) != 0)
                result = kResidualMissing;
        }
        if (result == 0 && CropImage(src, *temp) != 0) result = kFailed;
        // `from` points at the temporary even after a failure; it is read only while result is 0.
        from = temp.get();
    }
    if (result == 0) {
        bool alphaByte = false;
        if (WithMode(method, PixelsOf(*from), PixelsOf(src), PixelsOf(dst), &alphaByte) != 0)
            result = kFailed;
        // alphaMode 1 records that the alpha byte of the pixels went through the resampling; a
        // resampled alpha plane overrides it with 2.
        if (result == 0 && alphaByte) dst.alphaMode = 1;
        if (result == 0 && HasAlphaPlane(*from) && HasAlphaPlane(dst)) {
            // The alpha plane is always resampled bilinearly.
            bool unused = false;
            if (ResampleView(AlphaOf(*from), AlphaOf(dst), 2, 0.0, 2, 0.0, &unused) != 0) result = kFailed;
            dst.alphaMode = 2;
        }
        if (result == 0 && HasResidual(*from) && HasResidual(dst)) {
            bool unused = false;
            // The residual follows the pixels with the same method, so both stay aligned in the
            // destination.
            if (WithMode(method, ResidualOf(*from), ResidualOf(src), ResidualOf(dst), &unused) != 0)
                result = kFailed;
        }
    }
    // Pixel buffers of the temporary are freed on every path; the unique_ptr frees the object
    // itself.
    if (temp) FreeImagePixels(*temp);
    return result;
}

int32_t CAE_Resize::Process(AE_Image& src, AE_Image& dst) {
    int32_t result = 0;
    // Without colour management done on the source the step fails, yet the resize records below
    // are still written.
    if ((src.doneMask & kDoneProfiles) == 0) {
        result = kFailed;
    } else {
        // The destination gets a residual buffer when the source has one; for the same image the
        // existing buffer serves.
        if (HasResidual(src) && !HasResidual(dst) && &src != &dst &&
            EnsureAlignedBuffer(dst, src.workColorOrder) != 0)
            result = kResidualMissing;
        // Neither crop nor scale: a plain copy, and the images are not marked resized.
        if (cropNeeded == 0 && scaleNeeded == 0) {
            if (result == 0) result = CopyPlain(src, dst);
            ClearPendingResize(src);
            ClearPendingResize(dst);
        } else {
            if (result == 0)
                result = cropNeeded != 0 && scaleNeeded == 0 ? CropImage(src, dst) : Scale(src, dst);
            // Only the destination's residual is used from here on.
            if (&src != &dst) FreeResidualBuffer(src);
            for (AE_Image* img : {&src, &dst}) {
                img->resizeFactorX = scaleX;
                img->resizeFactorY = scaleY;
                // `resized` holds whether a crop was needed, not whether scaling happened.
                img->resized = cropNeeded;
                img->doneMask |= kDoneResized;
                ClearPendingResize(*img);
            }
        }
    }
    // Both records are written on every path, failure included, with 0 marking the source and 1
    // the destination.
    WriteResizeRecord(*this, src, 0);
    WriteResizeRecord(*this, dst, 1);
    return result;
}

// The nothrow new yields null instead of throwing when allocation fails.
CAE_Resize* CreateResize() { return new (std::nothrow) CAE_Resize(); }
