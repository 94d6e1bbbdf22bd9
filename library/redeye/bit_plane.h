// AE_BitPlane: a one-bit-per-pixel plane of the red-eye detector. Pixel (row
// r, column c) is bit c mod 32 (bit k has the value 2^k, bit 0 the leftmost
// pixel of the word) of word r x wordsPerLine + c / 32. Every line starts on
// a 16-byte boundary, so lines end in padding bits.
#pragma once

#include <cstddef>
#include <cstdint>

struct AE_BitPlane {
    int32_t width = 0;
    int32_t height = 0;
    int32_t wordsPerLine = 0;
    uint32_t* bits = nullptr;  // owned by the plane, freed by FreeBitPlane or the destructor

    AE_BitPlane() = default;
    ~AE_BitPlane();
    AE_BitPlane(const AE_BitPlane&) = delete;
    AE_BitPlane& operator=(const AE_BitPlane&) = delete;

    uint32_t* Line(int32_t row) const { return bits + static_cast<size_t>(row) * wordsPerLine; }
    bool Get(int32_t row, int32_t col) const { return (Line(row)[col >> 5] >> (col & 31)) & 1u; }
    void Set(int32_t row, int32_t col) const { Line(row)[col >> 5] |= 1u << (col & 31); }
    void Reset(int32_t row, int32_t col) const { Line(row)[col >> 5] &= ~(1u << (col & 31)); }
    size_t WordCount() const { return static_cast<size_t>(wordsPerLine) * static_cast<size_t>(height); }
};

// ((width - 1) >> 5) + 1 rounded up to a multiple of 4.
int32_t BitPlaneWordsPerLine(int32_t width);

// Gives the plane width x height pixels (an earlier block is freed first).
// The words are not cleared. 0, or -1 when the size is not positive or the
// memory is not available (the plane is then empty with its geometry set).
int AllocBitPlane(AE_BitPlane& plane, int32_t width, int32_t height);
// As AllocBitPlane; a failure throws CAE_RERMemoryException "out of memory
// allocating mask of dimension W x H".
void AllocBitPlaneOrThrow(AE_BitPlane& plane, int32_t width, int32_t height);
void FreeBitPlane(AE_BitPlane& plane);
void ClearBitPlane(const AE_BitPlane& plane);
// Copies the words of `source` into `dest` (same geometry).
void CopyBitPlane(const AE_BitPlane& source, const AE_BitPlane& dest);
// Moves the block of `from` into `to` (the old block of `to` is freed).
void TakeBitPlane(AE_BitPlane& to, AE_BitPlane& from);
