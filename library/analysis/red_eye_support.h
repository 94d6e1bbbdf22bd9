// Small building blocks of the red-eye removal: the 4-connected chain code of
// a digital straight line, the searches over span records and the tables of
// row pointers into one aligned block, and the copy of one engine image into
// another of the same shape.
#pragma once

#include <cstdint>
#include <vector>

class AE_Image;

// Chain codes: 0 = one step towards larger first coordinate, 1 = towards
// larger second coordinate, 2 = smaller first, 3 = smaller second.
// Appends the codes of the line from (x0, y0) to (x1, y1); a diagonal step
// gives two codes, the first-coordinate code first.  A single point appends
// nothing.
void AppendLineChainCode(int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::vector<uint8_t>& codes);

// Span searches over records with the members `key`, `bound` and `taken`.
// Forward: the first record from `start` (before `count`) that is not taken,
// has this key and a bound greater than the key.  Backward: the first record
// from `start` down to index 0 that is not taken, has this key and a bound
// smaller than the key.  -1 when none; indices outside the array are never
// read.
template <class Record>
int FindSpanForwardFrom(int start, int count, const Record* records, int32_t key) {
    for (int i = start < 0 ? 0 : start; i < count; ++i) {
        const Record& r = records[i];
        if (!r.taken && r.key == key && r.bound > key) return i;
    }
    return -1;
}

template <class Record>
int FindSpanBackwardFrom(int start, int count, const Record* records, int32_t key) {
    for (int i = start >= count ? count - 1 : start; i >= 0; --i) {
        const Record& r = records[i];
        if (!r.taken && r.key == key && r.bound < key) return i;
    }
    return -1;
}

template <class Record>
int FindSpan(const std::vector<Record>& records, int32_t key, bool forward) {
    const int count = static_cast<int>(records.size());
    return forward ? FindSpanForwardFrom(0, count, records.data(), key)
                   : FindSpanBackwardFrom(count - 1, count, records.data(), key);
}

// n row pointers into one 16-byte-aligned block of n rows, the row stride
// being the width rounded up to a multiple of 16.  0, or -1 when the
// allocation fails or the size is not positive (rows untouched).
int AllocateRowTable(uint8_t** rows, int32_t n, int32_t width);
// Frees the block (rows[0]) and clears all n pointers.
void FreeRowTable(uint8_t** rows, int32_t n);

// Copies the pixels (and, when both images have them, the alpha plane and
// the residual buffer) of `source` into `destination`.  Returns -1 and
// changes nothing unless both have pixels and the same width, height,
// interleave and colour order, the colour order is not grey, and they are
// two different images.  Lines of different length are copied as far as
// both reach.
int CopyImageInto(const AE_Image& source, AE_Image& destination);
