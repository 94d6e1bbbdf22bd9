/*
 * Provides the red-eye removal's helpers: an integer line walk that turns a segment into
 * 4-connected chain codes, row tables carved from one aligned block, and a shape-checked copy of
 * one engine image into another. AppendLineChainCode steps along the longer axis and hands each
 * pair of consecutive points to EmitMove, so a diagonal step becomes two codes. A row table is
 * released with FreeRowTable, which frees the block through its first pointer. CopyImageInto uses
 * CopyLines for the pixel lines and for the residual lines alike.
 */
#include "analysis/red_eye_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "analysis/aligned_memory.h"
#include "pipeline/engine_image.h"

namespace {

// Codes of the move between two neighbouring points, first coordinate first.
void EmitMove(int64_t fromX, int64_t fromY, int64_t toX, int64_t toY, std::vector<uint8_t>& codes) {
    if (toX != fromX) codes.push_back(toX > fromX ? 0 : 2);
    if (toY != fromY) codes.push_back(toY > fromY ? 1 : 3);
}

}  // namespace

void AppendLineChainCode(int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::vector<uint8_t>& codes) {
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    // Ties count as steep, so (0,0) to (1,1) walks along y: major 1, minor 1, err 1, and that
    // single step moves both a and b, giving codes 0 then 1.
    const bool steep = (dy < 0 ? -dy : dy) >= (dx < 0 ? -dx : dx);
    // Walk along the major axis; (a, b) are (major, minor) coordinates.
    int64_t a = steep ? y0 : x0, b = steep ? x0 : y0;
    const int64_t aEnd = steep ? y1 : x1, bEnd = steep ? x1 : y1;
    const int64_t major = aEnd > a ? aEnd - a : a - aEnd;
    const int64_t minor = bEnd > b ? bEnd - b : b - bEnd;
    const int64_t aStep = aEnd >= a ? 1 : -1, bStep = bEnd >= b ? 1 : -1;
    // Error term of the integer line walk: the minor coordinate advances whenever err is positive.
    // For (0,0) to (2,1), err 0 keeps b at 0 for (1,0); err 2 then moves b, reaching (2,1), so the
    // codes are 0, 0, 1.
    int64_t err = 2 * minor - major;
    auto point = [&](int64_t& x, int64_t& y) {
        x = steep ? b : a;
        y = steep ? a : b;
    };
    int64_t px, py;
    point(px, py);
    while (a != aEnd) {
        a += aStep;
        if (err < 1) {
            err += 2 * minor;
        } else {
            err += 2 * minor - 2 * major;
            b += bStep;
        }
        int64_t x, y;
        point(x, y);
        EmitMove(px, py, x, y, codes);
        px = x, py = y;
    }
    // Close any gap the error term left to the end point.
    while (px != x1 || py != y1) {
        const int64_t nx = px == x1 ? px : px + (x1 > px ? 1 : -1);
        const int64_t ny = py == y1 ? py : py + (y1 > py ? 1 : -1);
        EmitMove(px, py, nx, ny, codes);
        px = nx, py = ny;
    }
}

int AllocateRowTable(uint8_t** rows, int32_t n, int32_t width) {
    const int32_t stride = RoundUpTo16(width);
    if (n <= 0 || stride <= 0) return -1;
    // The size is computed in size_t so that n times stride cannot overflow int32, and the rows
    // lie back to back, stride bytes apart.
    auto* block = static_cast<uint8_t*>(AllocateAligned(static_cast<size_t>(n) * stride));
    if (!block) return -1;
    for (int32_t i = 0; i < n; ++i) rows[i] = block + static_cast<size_t>(i) * stride;
    return 0;
}

void FreeRowTable(uint8_t** rows, int32_t n) {
    if (n <= 0) return;
    std::free(rows[0]);
    for (int32_t i = 0; i < n; ++i) rows[i] = nullptr;
}

namespace {

void CopyLines(uint8_t* dst, uint64_t dstStride, const uint8_t* src, uint64_t srcStride, uint64_t lines) {
    // Equal strides make the lines contiguous in both buffers, so one memcpy covers them all.
    if (dstStride == srcStride) {
        std::memcpy(dst, src, lines * srcStride);
        return;
    }
    const uint64_t length = std::min(dstStride, srcStride);
    for (uint64_t y = 0; y < lines; ++y) std::memcpy(dst + y * dstStride, src + y * srcStride, length);
}

}  // namespace

int CopyImageInto(const AE_Image& source, AE_Image& destination) {
    if (&source == &destination) return -1;
    if (source.width != destination.width || source.height != destination.height ||
        source.interleave != destination.interleave || source.colorOrder != destination.colorOrder ||
        source.colorOrder == AV_Gray || !source.data || !destination.data)
        return -1;
    // Line and plane interleaving hold three channel lines per image row, so these layouts copy 3
    // x height lines; other layouts copy height lines.
    const uint64_t lines = source.interleave == AV_LineInt || source.interleave == AV_PlaneInt
                               ? 3 * source.height
                               : source.height;
    CopyLines(destination.data, destination.bytesPerLine, source.data, source.bytesPerLine, lines);
    if (source.alphaData && destination.alphaData)
        std::memcpy(destination.alphaData, source.alphaData, source.width * source.height);
    if (source.workLine && destination.workLine && source.workBytesPerLine > 0 &&
        destination.workBytesPerLine > 0)
        CopyLines(destination.workLine, static_cast<uint64_t>(destination.workBytesPerLine), source.workLine,
                  static_cast<uint64_t>(source.workBytesPerLine), lines);
    return 0;
}
