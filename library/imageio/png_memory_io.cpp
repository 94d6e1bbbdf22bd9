#include "imageio/png_memory_io.h"

#include <cstdlib>
#include <cstring>

void PngReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<PngMemoryReader*>(png_get_io_ptr(png));
    if (reader == nullptr || reader->position > reader->size || count > reader->size - reader->position)
        png_error(png, "Read Error");
    std::memcpy(out, reader->data + reader->position, count);
    reader->position += count;
}

void PngWriteToMemory(png_structp png, png_bytep bytes, png_size_t count) {
    auto* writer = static_cast<PngMemoryWriter*>(png_get_io_ptr(png));
    if (count == 0) return;
    if (writer == nullptr || count > SIZE_MAX - writer->length) png_error(png, "Write Error");
    auto* grown = static_cast<unsigned char*>(std::realloc(writer->buffer, writer->length + count));
    if (grown == nullptr) png_error(png, "Write Error");
    writer->buffer = grown;
    std::memcpy(writer->buffer + writer->length, bytes, count);
    writer->length += count;
}

void PngFlushNothing(png_structp) {}
