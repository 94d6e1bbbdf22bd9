// Files that a hostile or careless uploader could drop into a hot folder,
// made in memory for the enhancer's tests and benchmark, beside the crafted
// JPEGs of library/testing: progressive JPEGs of any size whose scans can be
// repeated into thousands, image files cut short, and plain files for the
// good and the odd cases.
#pragma once

#include <webp/encode.h>

#include <cstddef>  // jpeglib.h needs size_t and FILE declared first
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "small_photo.h"
#include "testing/crafted_jpeg.h"
#include "testing/crafted_raw.h"
#include "zarada_64.h"

namespace hostile_files {

// A grey or RGB progressive JPEG of width x height made by libjpeg: the
// encoder's own scan sequence, or `scans` when given; a pattern, or one flat
// grey whose scans after the first hold a few bytes each; empty on an error.
inline std::string ProgressiveJpeg(int width, int height, int components,
                                   const std::vector<jpeg_scan_info>& scans = {}, bool flat = false) {
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * size_t(components), 128);
    for (size_t i = 0; i < pixels.size() && !flat; ++i)
        pixels[i] = uint8_t((i * 7 + i / size_t(width) * 5) % 200 + 20);
    return testing_support::EncodeJpeg(pixels.data(), width, height, components, 90, true, scans);
}

// The number of scans of a JPEG: its start-of-scan markers (entropy-coded
// data never holds one: a 0xFF byte there is followed by 0x00).
inline size_t ScanCount(const std::string& jpeg) {
    size_t count = 0;
    for (size_t at = jpeg.find("\xFF\xDA"); at != std::string::npos; at = jpeg.find("\xFF\xDA", at + 2))
        ++count;
    return count;
}

// The file with its last scan repeated until it holds `total` scans.
inline std::string WithScansRepeated(const std::string& jpeg, size_t total) {
    const size_t last = jpeg.rfind("\xFF\xDA");
    const size_t end = jpeg.rfind("\xFF\xD9");
    if (last == std::string::npos || end == std::string::npos || end < last) return {};
    const std::string scan = jpeg.substr(last, end - last);
    std::string bytes = jpeg.substr(0, end);
    for (size_t n = ScanCount(jpeg); n < total; ++n) bytes += scan;
    return bytes + "\xFF\xD9";
}

// Test pixels encoded by the library in `format` (its encoder marks them as
// enhanced: good for files that must not decode anyway).
inline std::string LibraryEncoded(int32_t width, int32_t height, int32_t format) {
    std::unique_ptr<AV_Image> img(new AV_Image);
    goofymickeytweety(img.get(), AV_RGB, AV_PixelInt);
    img->Width = width;
    img->Height = height;
    img->BytesPerLine = width * 3;
    img->Data = static_cast<unsigned char*>(std::malloc(size_t(width) * size_t(height) * 3));
    if (img->Data == nullptr) return {};
    for (size_t i = 0; i < size_t(width) * size_t(height) * 3; ++i)
        img->Data[i] = uint8_t(40 + (i * 13) % 170);
    unsigned char* encoded = nullptr;
    int32_t size = 0;
    const int32_t code = goofymickeydagobert(img.get(), &encoded, &size, format);
    std::free(img->Data);
    if (code != 0 || encoded == nullptr) return {};
    std::string bytes(reinterpret_cast<const char*>(encoded), size_t(size));
    std::free(encoded);
    return bytes;
}

using testing_support::TiffBytes;

// An uncompressed RGB TIFF of width x height in one strip, little-endian,
// its directory first.
inline std::string PlainTiff(uint32_t width, uint32_t height) {
    TiffBytes t;
    constexpr uint32_t kEntries = 9;
    const uint32_t bits = 8 + 2 + kEntries * 12 + 4;
    const uint32_t data = bits + 6;
    const uint32_t bytes = width * height * 3;
    t.U32(8);
    t.U16(kEntries);
    t.Entry(256, 4, 1, width);
    t.Entry(257, 4, 1, height);
    t.Entry(258, 3, 3, bits);
    t.Entry(259, 3, 1, 1);
    t.Entry(262, 3, 1, 2);
    t.Entry(273, 4, 1, data);
    t.Entry(277, 3, 1, 3);
    t.Entry(278, 4, 1, height);
    t.Entry(279, 4, 1, bytes);
    t.U32(0);
    t.U16(8);
    t.U16(8);
    t.U16(8);
    for (uint32_t i = 0; i < bytes; ++i) t.bytes += char(40 + (i * 13) % 170);
    return t.bytes;
}

// A TIFF as a writer leaves it before it closes the file: the header, its
// first-directory offset still 0, and the strip data written so far; the
// directory comes last, at the close.
inline std::string TiffAwaitingItsDirectory(bool bigEndian, size_t dataBytes) {
    std::string t = bigEndian ? std::string("MM\0*\0\0\0\0", 8) : std::string("II*\0\0\0\0\0", 8);
    for (size_t i = 0; i < dataBytes; ++i) t += char(40 + (i * 13) % 170);
    return t;
}

// A lossy DNG of 10,000 tiles of 16 x 16, each starting at an offset of
// its own, all reading on into one 16 x 16 JPEG padded with `pad` bytes
// before its end marker (63 MB as it stands).
inline std::string LossyTilesIntoOnePaddedJpeg(size_t pad = size_t(60) << 20) {
    return testing_support::TilesLeadingIntoOneStream(
        100, 16, 34892, testing_support::WithPadBeforeItsEnd(testing_support::FlatRgbJpeg(16), pad));
}

// A lossless DNG of 10,000 tiles of 16 x 16, each starting at an offset of
// its own, all walking one chain of `segments` segments of 64 KB before a
// lossless JPEG's frame header (66 MB as it stands).
inline std::string LosslessTilesThroughOneSegmentChain(size_t segments = 1000) {
    return testing_support::TilesLeadingIntoOneStream(
        100, 16, 7,
        testing_support::WithSegmentChain(testing_support::ShortLosslessJpeg(16, 16, 1, 250), segments));
}

// An uncompressed grey TIFF of side x side in tiles of tile x tile.
inline std::string TiledGreyTiff(uint32_t side, uint32_t tile) {
    const uint32_t tiles = (side + tile - 1) / tile * ((side + tile - 1) / tile);
    testing_support::TiffDirectory d;
    d.Longs(256, {side});
    d.Longs(257, {side});
    d.Shorts(258, {8});
    d.Shorts(259, {1});
    d.Shorts(262, {1});
    d.Shorts(277, {1});
    d.Longs(322, {tile});
    d.Longs(323, {tile});
    std::vector<uint32_t> offsets(tiles, 0), counts(tiles, tile * tile);
    d.Longs(324, offsets);
    d.Longs(325, counts);
    const uint32_t dataAt = 8 + d.Size();
    for (uint32_t i = 0; i < tiles; ++i) offsets[i] = dataAt + i * tile * tile;
    d.Longs(324, offsets);
    testing_support::TiffBytes t;
    t.U32(8);
    d.AppendTo(t, 0);
    for (uint32_t i = 0; i < tiles * tile * tile; ++i) t.bytes += char(i * 7);
    return t.bytes;
}

// Writes `count` times the `bytes` (2 or 4) little-endian bytes of `value`
// to `file`, in pieces of 2^18 values; false on a write error.
inline bool WriteRepeated(std::FILE* file, uint32_t value, unsigned bytes, uint64_t count) {
    testing_support::TiffBytes piece;
    piece.bytes.clear();
    for (int i = 0; i < (1 << 18); ++i) bytes == 2 ? piece.U16(value) : piece.U32(value);
    for (uint64_t left = count; left > 0;) {
        const uint64_t n = std::min<uint64_t>(left, 1 << 18);
        if (std::fwrite(piece.bytes.data(), bytes, size_t(n), file) != n) return false;
        left -= n;
    }
    return true;
}

// A lossless DNG whose raw image, in its first directory, declares
// width x height in tiles of one pixel, every tile's offset pointing at one
// 53-byte lossless stream of 1 x 1, with a byte count for each tile or
// without: 4 bytes a tile, or 8 (330 or 660 MB at 10432 x 7904). Written
// straight to `path`, never held in memory; false on a write error.
inline bool WriteOnePixelTileDng(const std::string& path, uint32_t width, uint32_t height, bool byteCounts) {
    const uint64_t tiles = uint64_t(width) * height;
    const std::string stream = testing_support::ShortLosslessJpeg(1, 1, 1, 53);
    testing_support::TiffDirectory raw;
    testing_support::DngMainTags(raw, 8, 8);
    testing_support::DngRawTags(raw, width, height, 7);
    raw.Erase(273);
    raw.Erase(278);
    raw.Erase(279);
    raw.Longs(322, {1});
    raw.Longs(323, {1});
    raw.LongsAt(324, uint32_t(tiles), 0);
    if (byteCounts) raw.LongsAt(325, uint32_t(tiles), 0);
    const uint32_t streamAt = 8 + raw.Size();
    const uint32_t offsetsAt = streamAt + uint32_t(stream.size() + stream.size() % 2);
    raw.LongsAt(324, uint32_t(tiles), offsetsAt);
    if (byteCounts) raw.LongsAt(325, uint32_t(tiles), uint32_t(offsetsAt + 4 * tiles));
    testing_support::TiffBytes t;
    t.U32(8);
    raw.AppendTo(t, 0);
    t.bytes += stream;
    if (stream.size() % 2 != 0) t.bytes += '\0';
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(t.bytes.data(), 1, t.bytes.size(), file) == t.bytes.size();
    // The tables: every offset the stream's, every count its length.
    ok = ok && WriteRepeated(file, streamAt, 4, tiles) &&
         (!byteCounts || WriteRepeated(file, uint32_t(stream.size()), 4, tiles));
    return std::fclose(file) == 0 && ok;
}

// testing_support::StripTablesFillingTheFile written straight to `path`,
// its tables never held in memory; false on a write error.
inline bool WriteStripTablesFillingTheFile(const std::string& path, uint32_t strips, uint32_t width,
                                           bool dng) {
    const testing_support::StripTablesFile f = testing_support::StripTablesFillingTheFile(strips, width, dng);
    if (f.head.empty()) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(f.head.data(), 1, f.head.size(), file) == f.head.size();
    ok = ok && WriteRepeated(file, f.offset, 2, strips) && WriteRepeated(file, f.count, 2, strips);
    return std::fclose(file) == 0 && ok;
}

// A little-endian BigTIFF (version 43) of a width x height grey image in
// one strip after the header, its directory last, as libtiff writes one.
inline std::string GreyBigTiff(uint32_t width, uint32_t height) {
    std::string t("II+\0\x08\0\0\0", 8);
    const auto put = [&t](uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) t += char((v >> (8 * i)) & 0xFF);
    };
    const uint64_t strip = 16, bytes = uint64_t(width) * height;
    const uint64_t directory = (strip + bytes + 1) / 2 * 2;
    put(directory, 8);
    for (uint64_t i = 0; i < bytes; ++i) t += char(30 + (i * 7) % 200);
    t.resize(size_t(directory), '\0');
    const uint32_t entries[][3] = {{256, 3, width}, {257, 3, height}, {258, 3, 8},
                                   {259, 3, 1},     {262, 3, 1},      {273, 16, 16},
                                   {277, 3, 1},     {278, 3, height}, {279, 16, width * height}};
    put(sizeof entries / sizeof entries[0], 8);
    for (const auto& e : entries) {
        put(e[0], 2);
        put(e[1], 2);
        put(1, 8);
        put(e[2], 8);
    }
    put(0, 8);
    return t;
}

// A BigTIFF (version 43) as its writer leaves it before it closes the
// file: the header with its 64-bit first-directory offset still 0, and the
// strip data written so far.
inline std::string BigTiffAwaitingItsDirectory(bool bigEndian, size_t dataBytes) {
    std::string t = bigEndian ? std::string("MM\0+\0\x08\0\0", 8) : std::string("II+\0\x08\0\0\0", 8);
    t += std::string(8, '\0');
    for (size_t i = 0; i < dataBytes; ++i) t += char(40 + (i * 13) % 170);
    return t;
}

inline std::string CutBy(std::string bytes, size_t missing) {
    bytes.resize(bytes.size() > missing ? bytes.size() - missing : 0);
    return bytes;
}

// The first half of a lossy WebP of width x height.
inline std::string HalfAWebp(int width, int height) {
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(30 + (i * 11) % 190);
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeRGB(rgb.data(), width, height, width * 3, 90.0f, &out);
    if (size == 0 || out == nullptr) return {};
    std::string bytes(reinterpret_cast<const char*>(out), size / 2);
    WebPFree(out);
    return bytes;
}

}  // namespace hostile_files
