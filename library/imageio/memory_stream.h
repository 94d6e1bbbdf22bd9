// In-memory streams through which libtiff reads and writes. A stream lives
// from open to close inside one decoder or encoder call; its state belongs to
// that call.
//
// Read mode ('r') works on the caller's bytes and never writes or grows them;
// a seek or read past the end fails. Write mode ('w', or 'a' without data)
// writes into a buffer from malloc that the stream grows; after close the
// buffer belongs to whoever takes it with MemoryStreamRelease. Append mode
// ('a') with data starts from a copy of the data.
#ifndef ZIRIDA_IMAGEIO_MEMORY_STREAM_H
#define ZIRIDA_IMAGEIO_MEMORY_STREAM_H

#include <tiffio.h>

#include <cstdint>

// Largest buffer a write-mode stream grows to.
constexpr uint64_t kMaxStreamBytes = uint64_t(INT32_MAX);

struct MemoryStream {
    unsigned char* data = nullptr;
    uint64_t size = 0;      // valid bytes
    uint64_t capacity = 0;  // allocated bytes (write modes)
    uint64_t position = 0;  // next byte to read or write
    char mode = 0;          // 'r', 'w' or 'a'; 0 when closed
    bool owned = false;     // data comes from malloc and belongs to the stream
    ~MemoryStream();
};

// 0 or -1 (stream already open, unknown mode, read mode without data, write
// mode with data, allocation failure).
int MemoryStreamOpen(MemoryStream& s, const unsigned char* data, uint64_t size, char mode);
// count, 0 when the read would pass the end (nothing read), -1 when closed.
// Write modes read back what was written (libtiff does so when it links
// directories).
int64_t MemoryStreamRead(MemoryStream& s, void* buffer, uint64_t count);
// count, or -1 (read mode, closed, cannot grow).
int64_t MemoryStreamWrite(MemoryStream& s, const void* buffer, uint64_t count);
// origin 0 = start, 1 = current, 2 = end. New position or -1 (negative
// result, unknown origin, beyond the end in read mode).
int64_t MemoryStreamSeek(MemoryStream& s, int64_t offset, int origin);
// 0 or -1 when not open. A write buffer stays with the stream for
// MemoryStreamRelease.
int MemoryStreamClose(MemoryStream& s);
int64_t MemoryStreamSize(const MemoryStream& s);
// Hands the written bytes (malloc) to the caller; `size` gets their number.
unsigned char* MemoryStreamRelease(MemoryStream& s, uint64_t& size);

// Opens libtiff on an open stream with the stream procedures. `options` may
// be null. On failure the stream is closed.
TIFF* MemoryStreamTiffOpen(MemoryStream& s, const char* name, const char* mode, TIFFOpenOptions* options);

#endif
