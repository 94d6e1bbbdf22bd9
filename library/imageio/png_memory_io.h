// libpng read and write procedures on memory.
#ifndef ZIRIDA_IMAGEIO_PNG_MEMORY_IO_H
#define ZIRIDA_IMAGEIO_PNG_MEMORY_IO_H

#include <png.h>

#include <cstdint>

// I/O record of a decode: libpng reads from data[position..size).
struct PngMemoryReader {
    const unsigned char* data = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
};

// I/O record of an encode: a malloc'ed buffer that grows with each write and
// belongs to the encoder (null until the first write).
struct PngMemoryWriter {
    unsigned char* buffer = nullptr;
    uint64_t length = 0;
    uint64_t capacity = 0;  // allocated bytes; grows by doubling
};

// Read function (io pointer: PngMemoryReader). A read past the end raises
// libpng's error "Read Error" without reading.
void PngReadFromMemory(png_structp png, png_bytep out, png_size_t count);
// Write function (io pointer: PngMemoryWriter). Raises "Write Error" when the
// buffer cannot grow.
void PngWriteToMemory(png_structp png, png_bytep bytes, png_size_t count);
void PngFlushNothing(png_structp png);

#endif
