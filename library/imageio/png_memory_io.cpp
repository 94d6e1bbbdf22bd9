/*
 * libpng callbacks that read from memory and append to a growing memory buffer, through the record
 * set as libpng's io pointer; a failure calls png_error, which reaches the error handler and its
 * jump instead of returning.
 */
#include "imageio/png_memory_io.h"

#include <cstdlib>
#include <cstring>

void PngReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<PngMemoryReader*>(png_get_io_ptr(png));
    // position > size is tested first so the subtraction cannot wrap; e.g. size 100, position 96,
    // count 8 fails without copying.
    if (reader == nullptr || reader->position > reader->size || count > reader->size - reader->position)
        png_error(png, "Read Error");
    std::memcpy(out, reader->data + reader->position, count);
    reader->position += count;
}

void PngWriteToMemory(png_structp png, png_bytep bytes, png_size_t count) {
    auto* writer = static_cast<PngMemoryWriter*>(png_get_io_ptr(png));
    if (count == 0) return;
    if (writer == nullptr || count > SIZE_MAX - writer->length) png_error(png, "Write Error");
    const uint64_t needed = writer->length + count;
    if (needed > writer->capacity) {
        // Doubling keeps the number of copies logarithmic in the file size.
        uint64_t capacity = writer->capacity < 65536 ? 65536 : writer->capacity;
        while (capacity < needed) capacity = capacity > SIZE_MAX / 2 ? needed : capacity * 2;
        // Growth starts at 65536 bytes and falls back to exactly the needed size near SIZE_MAX; a
        // failed realloc leaves the old buffer in place for the encoder to free.
        auto* grown = static_cast<unsigned char*>(std::realloc(writer->buffer, capacity));
        if (grown == nullptr) png_error(png, "Write Error");
        writer->buffer = grown;
        writer->capacity = capacity;
    }
    std::memcpy(writer->buffer + writer->length, bytes, count);
    writer->length += count;
}

void PngFlushNothing(png_structp) {}
