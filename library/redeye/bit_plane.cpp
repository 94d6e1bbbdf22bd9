/*
 * Manages the word block and geometry of AE_BitPlane through the red-eye block allocator:
 * allocation, freeing, clearing, copying and moving. The destructor frees the block as well. For
 * that reason TakeBitPlane nulls the source pointer, so only one plane owns the block.
 */
#include "redeye/bit_plane.h"

#include <cstring>

#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"

AE_BitPlane::~AE_BitPlane() { FreeBitPlane(*this); }

int32_t BitPlaneWordsPerLine(int32_t width) {
    // This is ceil(width / 32), rounded up to a multiple of 4 words. For example, width 33 gives 2
    // words, which rounds to 4 (16 bytes), and width 129 gives 5 words, which rounds to 8.
    const int32_t words = ((width - 1) >> 5) + 1;
    return (words + 3) & ~3;
}

int AllocBitPlane(AE_BitPlane& plane, int32_t width, int32_t height) {
    // The old block is freed and the new geometry stored before the size check. A failure
    // therefore leaves an empty plane that still reports the requested width and height.
    FreeBitPlane(plane);
    plane.width = width;
    plane.height = height;
    if (width <= 0 || height <= 0) return -1;
    plane.wordsPerLine = BitPlaneWordsPerLine(width);
    // 64-bit size: at most 2^26 words per line times 2^31 lines fits.
    const uint64_t bytes =
        uint64_t{4} * static_cast<uint64_t>(plane.wordsPerLine) * static_cast<uint64_t>(height);
    // On targets where size_t is narrower than 64 bits, this rejects sizes that cannot be
    // allocated.
    if (bytes > SIZE_MAX) return -1;
    plane.bits = static_cast<uint32_t*>(AllocateRedEyeBlock(static_cast<size_t>(bytes)));
    return plane.bits != nullptr ? 0 : -1;
}

void AllocBitPlaneOrThrow(AE_BitPlane& plane, int32_t width, int32_t height) {
    if (AllocBitPlane(plane, width, height) != 0)
        throw CAE_RERMemoryException(
            RedEyeDetail("out of memory allocating mask of dimension %d x %d", width, height));
}

void FreeBitPlane(AE_BitPlane& plane) {
    FreeRedEyeBlock(plane.bits);
    plane.bits = nullptr;
}

void ClearBitPlane(const AE_BitPlane& plane) {
    // Clearing covers the padding words too. A plane without a block is left alone.
    if (plane.bits != nullptr) std::memset(plane.bits, 0, plane.WordCount() * sizeof(uint32_t));
}

void CopyBitPlane(const AE_BitPlane& source, const AE_BitPlane& dest) {
    // Both planes must hold blocks, and dest needs at least source's word count.
    std::memcpy(dest.bits, source.bits, source.WordCount() * sizeof(uint32_t));
}

void TakeBitPlane(AE_BitPlane& to, AE_BitPlane& from) {
    FreeBitPlane(to);
    to.width = from.width;
    to.height = from.height;
    to.wordsPerLine = from.wordsPerLine;
    to.bits = from.bits;
    // Nulling from.bits stops the moved block from being freed twice, while from keeps its
    // geometry.
    from.bits = nullptr;
}
