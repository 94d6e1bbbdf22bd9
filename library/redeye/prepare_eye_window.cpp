/*
 * Cuts the square eye window of the object's current candidate out of the engine image and stores
 * it in winColour as B, G, R bytes. The window's centre and half side come from the `work` record,
 * and can be mapped onto the resized image. A window that leaves the image is either clipped or
 * refused, depending on the caller's row0 and col0. A new pixel block is then allocated and filled
 * one row at a time through ReadImageLine.
 */
#include "redeye/prepare_eye_window.h"

#include <algorithm>
#include <cstdio>

#include "pipeline/engine_image.h"
#include "redeye/read_image_line.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"
#include "redeye/red_eye_removal.h"

int PrepareEyeWindow(CAE_RedEyeRemoval& rer, const AE_Image& image, int32_t& row0, int32_t& col0,
                     int32_t scaled) {
    const AE_RedEyeCandidate& w = rer.work;
    // Wide sums: the record's fields are free to be anything a caller wrote.
    int64_t cc = (int64_t{w.minCol} + 2 * int64_t{w.centreCol} + w.maxCol) >> 2;
    int64_t cr = (int64_t{w.minRow} + 2 * int64_t{w.centreRow} + w.maxRow) >> 2;
    int64_t hs = std::max(w.boxHeight, w.boxWidth);
    if (scaled > 0) {
        const double sx = image.resizeFactorX, sy = image.resizeFactorY;
        // Adding 0.5 before truncating rounds: with factor 0.5 and crop 0, centre 21 becomes 11;
        // the half side uses the mean of both factors.
        cc = static_cast<int64_t>(sx * static_cast<double>(cc - image.cropLeft) + 0.5);
        cr = static_cast<int64_t>(sy * static_cast<double>(cr - image.cropTop) + 0.5);
        hs = static_cast<int64_t>((sx + sy) / 2.0 * static_cast<double>(hs) + 0.5);
    }
    // The side is 2 hs + 1: half side 12 around column 21 spans columns 9 to 33, 25 pixels.
    int64_t r0 = cr - hs, r1 = cr + hs, c0 = cc - hs, c1 = cc + hs;
    const int64_t lastRow = static_cast<int64_t>(image.height) - 1;
    const int64_t lastCol = static_cast<int64_t>(image.width) - 1;
    const auto refuse = [&] {
        std::snprintf(rer.errorText, sizeof rer.errorText,
                      "Img.-window outside image boundary (row %lld-%lld, col %lld-%lld)",
                      static_cast<long long>(r0), static_cast<long long>(r1), static_cast<long long>(c0),
                      static_cast<long long>(c1));
        return -1;
    };
    if (r0 < 0 || r1 > lastRow || c0 < 0 || c1 > lastCol) {
        // Only the -1, -1 request may clip; refuse prints the bounds as they stand when it is
        // called.
        if (row0 != -1 || col0 != -1) return refuse();
        const int64_t cr0 = std::max<int64_t>(r0, 0), cr1 = std::min(r1, lastRow);
        const int64_t cc0 = std::max<int64_t>(c0, 0), cc1 = std::min(c1, lastCol);
        // A window wholly outside the image leaves nothing to clip to.
        if (cr1 < cr0 || cc1 < cc0) return refuse();
        // For example, columns -5 to 19 in a 100-pixel-wide image become 0 to 19, a window 20 wide
        // that is no longer centred on the candidate.
        r0 = cr0, r1 = cr1, c0 = cc0, c1 = cc1;
    }
    if (image.data == nullptr) return refuse();

    const int32_t width = static_cast<int32_t>(c1 - c0 + 1), height = static_cast<int32_t>(r1 - r0 + 1);
    AE_Image& win = rer.winColour;
    // The previous window goes before the new block is requested, so a throw below leaves
    // winColour without pixels.
    win.Release();
    win.data = nullptr;
    const size_t bytesPerLine = 3 * static_cast<size_t>(width);
    auto* pixels = static_cast<uint8_t*>(AllocateRedEyeBlock(bytesPerLine * static_cast<size_t>(height)));
    if (pixels == nullptr)
        throw CAE_RERMemoryException(
            RedEyeDetail("out of memory allocating mask of dimension %d x %d", width, height));
    win.data = pixels;
    win.ownsData = 1;
    win.width = static_cast<uint64_t>(width);
    win.height = static_cast<uint64_t>(height);
    win.bytesPerLine = bytesPerLine;
    win.colorOrder = AV_BGR;
    win.interleave = AV_PixelInt;

    // row0 and col0 are written only here, after every refusal point has passed.
    row0 = static_cast<int32_t>(r0);
    col0 = static_cast<int32_t>(c0);
    const int32_t alpha = AE_Image::AlphaPlacement(image.colorOrder);
    for (int32_t i = 0; i < height; ++i)
        ReadImageLine(rer, image, pixels + i * bytesPerLine, row0 + i, col0, width, 0, alpha);
    return 0;
}
