/*
 * Backs libtiff's client I/O with a MemoryStream. Reserve grows write buffers by doubling from
 * 4096 bytes up to kMaxStreamBytes and zero-fills the new bytes. The Tiff adapters reject negative
 * counts and oversized offsets, then forward to the MemoryStream functions. The expected order is
 * MemoryStreamOpen, MemoryStreamTiffOpen, libtiff's own calls (which end in close), and then
 * MemoryStreamRelease for a written buffer. Between open and close, mode is non-zero and every
 * operation checks it.
 */
#include "imageio/memory_stream.h"

#include <cstdlib>
#include <cstring>

namespace {

// Needed 10000 from capacity 0 grows 4096, then 8192, then 16384. The clamp cannot drop below
// `needed`, which was checked against the cap first.
bool Reserve(MemoryStream& s, uint64_t needed) {
    if (needed <= s.capacity) return true;
    if (needed > kMaxStreamBytes) return false;
    uint64_t capacity = s.capacity < 4096 ? 4096 : s.capacity;
    while (capacity < needed) capacity *= 2;
    if (capacity > kMaxStreamBytes) capacity = kMaxStreamBytes;
    auto* grown = static_cast<unsigned char*>(std::realloc(s.data, capacity));
    if (grown == nullptr) return false;
    // New bytes are zeroed, so a gap made by seeking past the end reads as zeros.
    std::memset(grown + s.capacity, 0, capacity - s.capacity);
    s.data = grown;
    s.capacity = capacity;
    return true;
}

MemoryStream& StreamOf(thandle_t handle) { return *static_cast<MemoryStream*>(handle); }

tmsize_t TiffRead(thandle_t h, void* buffer, tmsize_t count) {
    // A past-end read returns 0, which libtiff sees as a short read.
    return count < 0 ? -1 : tmsize_t(MemoryStreamRead(StreamOf(h), buffer, uint64_t(count)));
}

tmsize_t TiffWrite(thandle_t h, void* buffer, tmsize_t count) {
    return count < 0 ? -1 : tmsize_t(MemoryStreamWrite(StreamOf(h), buffer, uint64_t(count)));
}

toff_t TiffSeek(thandle_t h, toff_t offset, int origin) {
    // Offsets beyond INT64_MAX would turn negative when cast, so they are refused.
    if (offset > toff_t(INT64_MAX)) return toff_t(-1);
    return toff_t(MemoryStreamSeek(StreamOf(h), int64_t(offset), origin));
}

int TiffClose(thandle_t h) { return MemoryStreamClose(StreamOf(h)); }

toff_t TiffSize(thandle_t h) { return toff_t(MemoryStreamSize(StreamOf(h))); }

// Mapping is declined so that libtiff reads through the read procedure.
int TiffMap(thandle_t, void** data, toff_t* size) {
    *data = nullptr;
    *size = 0;
    return 0;
}

void TiffUnmap(thandle_t, void*, toff_t) {}

}  // namespace

MemoryStream::~MemoryStream() {
    // Only malloc'ed buffers are freed; caller bytes in read mode are left alone.
    if (owned) std::free(data);
}

int MemoryStreamOpen(MemoryStream& s, const unsigned char* data, uint64_t size, char mode) {
    // An open stream must be closed first.
    if (s.mode != 0) return -1;
    // A closed stream may still hold an unreleased write buffer; it is freed before the reset.
    if (s.owned) std::free(s.data);
    s = MemoryStream{};
    switch (mode) {
        case 'r':
            if (data == nullptr) return -1;
            s.data = const_cast<unsigned char*>(data);  // never written in read mode
            s.size = size;
            break;
        case 'w':
            if (data != nullptr) return -1;
            s.owned = true;
            break;
        case 'a':
            s.owned = true;
            if (data != nullptr) {
                if (!Reserve(s, size)) return -1;
                std::memcpy(s.data, data, size);
                s.size = size;
            }
            break;
        default:
            return -1;
    }
    s.mode = mode;
    return 0;
}

int64_t MemoryStreamRead(MemoryStream& s, void* buffer, uint64_t count) {
    if (s.mode == 0) return -1;
    // All or nothing: a read that would pass the end copies nothing and leaves the position
    // unchanged.
    if (s.position > s.size || count > s.size - s.position) return 0;
    if (count) std::memcpy(buffer, s.data + s.position, count);
    s.position += count;
    return int64_t(count);
}

int64_t MemoryStreamWrite(MemoryStream& s, const void* buffer, uint64_t count) {
    if (s.mode != 'w' && s.mode != 'a') return -1;
    // Append mode always writes at the end, whatever an earlier seek set.
    if (s.mode == 'a') s.position = s.size;
    // Checking count first keeps position + count from overflowing, since position never exceeds
    // the capacity cap.
    if (count > kMaxStreamBytes || !Reserve(s, s.position + count)) return -1;
    if (count) std::memcpy(s.data + s.position, buffer, count);
    s.position += count;
    // Size is the high-water mark; a write after seeking past the end leaves a zero-filled gap.
    if (s.position > s.size) s.size = s.position;
    return int64_t(count);
}

int64_t MemoryStreamSeek(MemoryStream& s, int64_t offset, int origin) {
    if (s.mode == 0) return -1;
    int64_t base = 0;
    switch (origin) {
        case 0:
            base = 0;
            break;
        case 1:
            base = int64_t(s.position);
            break;
        case 2:
            base = int64_t(s.size);
            break;
        default:
            return -1;
    }
    // Guards the addition against overflow; negative results are caught next.
    if ((offset > 0 && base > INT64_MAX - offset)) return -1;
    int64_t target = base + offset;
    if (target < 0) return -1;
    if (uint64_t(target) > s.size) {
        // Read mode never grows the caller's bytes; write modes make room
        // (zero-filled) and keep the size until a write.
        if (s.mode == 'r' || !Reserve(s, uint64_t(target))) return -1;
    }
    s.position = uint64_t(target);
    return target;
}

int MemoryStreamClose(MemoryStream& s) {
    if (s.mode == 0) return -1;
    // Data and ownership stay, so MemoryStreamRelease still works after close.
    s.mode = 0;
    return 0;
}

int64_t MemoryStreamSize(const MemoryStream& s) { return s.mode == 0 ? -1 : int64_t(s.size); }

unsigned char* MemoryStreamRelease(MemoryStream& s, uint64_t& size) {
    size = 0;
    // Read mode owns nothing, so nothing is handed over.
    if (!s.owned) return nullptr;
    unsigned char* data = s.data;
    size = s.size;
    s.data = nullptr;
    s.owned = false;
    s.size = s.capacity = s.position = 0;
    return data;
}

TIFF* MemoryStreamTiffOpen(MemoryStream& s, const char* name, const char* mode, TIFFOpenOptions* options) {
    TIFF* tif = TIFFClientOpenExt(name, mode, &s, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                  TiffUnmap, options);
    if (tif == nullptr) MemoryStreamClose(s);  // libtiff does not call the close procedure then
    return tif;
}
