// Crafted camera raw files for the tests of the raw decoder and of the
// enhancer's source check and for the benchmarks, written byte by byte with
// a little-endian TIFF writer: a DNG laid out as a camera writes one (a
// small RGB preview in the first directory, the raw mosaic in a
// sub-directory whose data comes last), a DNG whose raw directory declares
// a huge mosaic in lossless-JPEG tiles that all point at one small tile, a
// DNG whose tiles all point at one stream that declares more than a tile,
// DNGs whose tiles start at offsets of their own yet all read on into one
// stream, a DNG laid out as raw converters write one (a thumbnail first,
// the raw and a tiled preview in sub-directories), DNGs whose directories
// tell the raw's own tile apart from decoys pointing at the same data
// (entries typed 14, a decoy ahead of empty directories, a raw reached
// through a table tag, entries LibRaw passes over), a DNG whose chain goes
// on into directories of thousands of sub-directory links, the big-endian
// twin of any of them, and a CR2 whose raw directory, last in the chain,
// holds its mosaic as a lossless JPEG at the end of the file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/crafted_jpeg.h"

namespace testing_support {

// A little-endian TIFF being written: its header, then 16- and 32-bit
// values and directory entries (one SHORT value sits in the first half of
// the entry's value field).
struct TiffBytes {
    std::string bytes{"II*\0", 4};

    void U16(uint32_t v) {
        bytes += char(v & 0xFF);
        bytes += char((v >> 8) & 0xFF);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Entry(uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
        U16(tag);
        U16(type);
        U32(count);
        if (type == 3 && count == 1) {
            U16(value);
            U16(0);
        } else {
            U32(value);
        }
    }
};

// One directory of such a TIFF: its entries in tag order with their value
// bytes; values longer than four bytes follow the directory. Its size
// depends only on the entries and their counts, so a file is laid out with
// placeholder offsets first and the same entries set again once the
// offsets are known.
class TiffDirectory {
  public:
    void Bytes(uint16_t tag, const std::vector<uint8_t>& values) {
        Set(tag, 1, uint32_t(values.size()), std::string(values.begin(), values.end()));
    }
    void Ascii(uint16_t tag, const std::string& text) { Set(tag, 2, uint32_t(text.size() + 1), text + '\0'); }
    void Shorts(uint16_t tag, const std::vector<uint32_t>& values) {
        TiffBytes b;
        b.bytes.clear();
        for (uint32_t v : values) b.U16(v);
        Set(tag, 3, uint32_t(values.size()), b.bytes);
    }
    void Longs(uint16_t tag, const std::vector<uint32_t>& values) {
        TiffBytes b;
        b.bytes.clear();
        for (uint32_t v : values) b.U32(v);
        Set(tag, 4, uint32_t(values.size()), b.bytes);
    }
    // RATIONAL (type 5) or SRATIONAL (type 10) numerator / denominator pairs.
    void Rationals(uint16_t tag, uint16_t type, const std::vector<std::pair<int32_t, uint32_t>>& values) {
        TiffBytes b;
        b.bytes.clear();
        for (const auto& v : values) {
            b.U32(uint32_t(v.first));
            b.U32(v.second);
        }
        Set(tag, type, uint32_t(values.size()), b.bytes);
    }

    // An entry of `count` LONG values kept elsewhere, at `offset`.
    void LongsAt(uint16_t tag, uint32_t count, uint32_t offset) {
        TiffBytes b;
        b.bytes.clear();
        b.U32(offset);
        Set(tag, 4, count, b.bytes);
    }

    // An entry of any type and count with these value bytes: kept in the
    // entry when they are four bytes or fewer (whatever type and count
    // say), else where the entry points. `again` adds it after an entry of
    // the same tag instead of replacing that one.
    void Typed(uint16_t tag, uint16_t type, uint32_t count, std::string value, bool again = false) {
        if (!again) {
            Set(tag, type, count, std::move(value));
            return;
        }
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Field& f) { return f.tag > tag; });
        entries_.insert(it, Field{tag, type, count, std::move(value)});
    }

    // Where the values of the first entry of `tag` lie when the directory
    // is appended at `at`: its own value field, or the place after the
    // directory it points at.
    uint32_t ValuesAt(uint16_t tag, uint32_t at) const {
        uint32_t outside = at + 2 + uint32_t(entries_.size()) * 12 + 4;
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Field& f = entries_[i];
            if (f.tag == tag) return f.value.size() <= 4 ? at + 2 + uint32_t(i) * 12 + 8 : outside;
            if (f.value.size() > 4) outside += uint32_t(f.value.size() + 1) / 2 * 2;
        }
        return 0;
    }

    void Erase(uint16_t tag) {
        entries_.erase(
            std::remove_if(entries_.begin(), entries_.end(), [&](const Field& f) { return f.tag == tag; }),
            entries_.end());
    }

    // Bytes of the directory with its out-of-line values.
    uint32_t Size() const {
        uint32_t size = 2 + uint32_t(entries_.size()) * 12 + 4;
        for (const Field& f : entries_)
            if (f.value.size() > 4) size += uint32_t(f.value.size() + 1) / 2 * 2;
        return size;
    }

    // Appends the directory at the end of the file (which must be at an
    // even offset), linked to `next`; its offset is the file's size before.
    void AppendTo(TiffBytes& t, uint32_t next) const {
        const uint32_t at = uint32_t(t.bytes.size());
        uint32_t outside = at + 2 + uint32_t(entries_.size()) * 12 + 4;
        std::string values;
        t.U16(uint32_t(entries_.size()));
        for (const Field& f : entries_) {
            t.U16(f.tag);
            t.U16(f.type);
            t.U32(f.count);
            if (f.value.size() <= 4) {
                t.bytes += f.value + std::string(4 - f.value.size(), '\0');
            } else {
                t.U32(outside);
                std::string padded = f.value;
                if (padded.size() % 2 != 0) padded += '\0';
                values += padded;
                outside += uint32_t(padded.size());
            }
        }
        t.U32(next);
        t.bytes += values;
    }

  private:
    struct Field {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        std::string value;
    };

    void Set(uint16_t tag, uint16_t type, uint32_t count, std::string value) {
        auto it =
            std::find_if(entries_.begin(), entries_.end(), [&](const Field& f) { return f.tag >= tag; });
        if (it != entries_.end() && it->tag == tag)
            *it = Field{tag, type, count, std::move(value)};
        else
            entries_.insert(it, Field{tag, type, count, std::move(value)});
    }

    std::vector<Field> entries_;
};

// The tags of a DNG's first directory that LibRaw needs to develop its raw
// data: maker, model, DNG version, colour matrix and white balance, and
// those of a small RGB preview stored there.
inline void DngMainTags(TiffDirectory& d, uint32_t previewWidth, uint32_t previewHeight) {
    d.Longs(254, {1});  // a reduced-resolution image
    d.Longs(256, {previewWidth});
    d.Longs(257, {previewHeight});
    d.Shorts(258, {8, 8, 8});
    d.Shorts(259, {1});
    d.Shorts(262, {2});
    d.Ascii(271, "Testmaker");
    d.Ascii(272, "Crafted One");
    d.Shorts(277, {3});
    d.Longs(278, {previewHeight});
    d.Shorts(284, {1});
    d.Bytes(50706, {1, 4, 0, 0});
    d.Ascii(50708, "Testmaker Crafted One");
    d.Rationals(50721, 10,
                {{10000, 10000},
                 {0, 10000},
                 {0, 10000},
                 {0, 10000},
                 {10000, 10000},
                 {0, 10000},
                 {0, 10000},
                 {0, 10000},
                 {10000, 10000}});
    d.Rationals(50728, 5, {{5, 10}, {10, 10}, {6, 10}});
    d.Shorts(50778, {21});
}

// The tags of a DNG raw directory holding a width x height 16-bit RGGB
// mosaic.
inline void DngRawTags(TiffDirectory& d, uint32_t width, uint32_t height, uint32_t compression) {
    d.Longs(254, {0});
    d.Longs(256, {width});
    d.Longs(257, {height});
    d.Shorts(258, {16});
    d.Shorts(259, {compression});
    d.Shorts(262, {32803});  // colour filter array
    d.Shorts(277, {1});
    d.Shorts(284, {1});
    d.Shorts(33421, {2, 2});
    d.Bytes(33422, {0, 1, 1, 2});
    d.Longs(50717, {65535});
}

// A DNG as a camera writes one: the header, the first directory with a
// preview of previewWidth x previewHeight, its EXIF directory, the preview's pixels, then the raw
// directory of a width x height uncompressed mosaic (linked as the first
// directory's sub-directory) and last the mosaic itself. LibRaw develops
// it; a copy cut anywhere lacks raw data or a directory.
inline std::string CameraLayoutDng(uint32_t width, uint32_t height, uint32_t previewWidth = 32,
                                   uint32_t previewHeight = 24) {
    TiffDirectory main, exif, raw;
    DngMainTags(main, previewWidth, previewHeight);
    exif.Rationals(33434, 5, {{1, 100}});
    exif.Rationals(33437, 5, {{56, 10}});
    exif.Shorts(34855, {320});
    DngRawTags(raw, width, height, 1);
    const uint32_t previewBytes = previewWidth * previewHeight * 3;
    const uint32_t rawBytes = width * height * 2;
    // Placeholders first: the sizes do not depend on the offsets.
    main.Longs(273, {0});
    main.Longs(279, {previewBytes});
    main.Longs(330, {0});
    main.Longs(34665, {0});
    raw.Longs(273, {0});
    raw.Longs(278, {height});
    raw.Longs(279, {rawBytes});
    const uint32_t mainAt = 8;
    const uint32_t exifAt = mainAt + main.Size();
    const uint32_t previewAt = exifAt + exif.Size();
    const uint32_t rawAt = previewAt + previewBytes + previewBytes % 2;
    const uint32_t dataAt = rawAt + raw.Size();
    main.Longs(273, {previewAt});
    main.Longs(330, {rawAt});
    main.Longs(34665, {exifAt});
    raw.Longs(273, {dataAt});

    TiffBytes t;
    t.U32(mainAt);
    main.AppendTo(t, 0);
    exif.AppendTo(t, 0);
    for (uint32_t i = 0; i < previewBytes; ++i) t.bytes += char(60 + (i * 7) % 120);
    if (previewBytes % 2 != 0) t.bytes += '\0';
    raw.AppendTo(t, 0);
    // A smooth scene with some texture, well inside the white level.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            t.U16(6000 + 90 * ((x + y) % 64) + 700 * ((x / 16 + y / 16) % 5));
    return t.bytes;
}

// The frame and scan headers of a lossless JPEG (SOF3, predictor 1) of
// width x height pixels of `components` samples of `bits` bits each, every
// component coded with Huffman table 0.
inline std::string LosslessFrameAndScan(uint32_t bits, uint32_t width, uint32_t height, uint32_t components,
                                        unsigned char frameMarker = 0xC3) {
    std::string j;
    const uint32_t frameLength = 8 + 3 * components;
    j += '\xFF';
    j += char(frameMarker);
    j += char(frameLength >> 8);
    j += char(frameLength & 0xFF);
    j += char(bits);
    j += char(height >> 8);
    j += char(height & 0xFF);
    j += char(width >> 8);
    j += char(width & 0xFF);
    j += char(components);
    for (uint32_t c = 0; c < components; ++c) j += std::string{char(c + 1), '\x11', '\0'};
    const uint32_t scanLength = 6 + 2 * components;
    j += std::string("\xFF\xDA", 2);
    j += char(scanLength >> 8);
    j += char(scanLength & 0xFF);
    j += char(components);
    for (uint32_t c = 0; c < components; ++c) j += std::string{char(c + 1), '\0'};
    j += std::string("\x01\x00\x00", 3);
    return j;
}

// A lossless JPEG (SOF3) header of width x height pixels of `components`
// 16-bit samples each, every difference coded in one bit, followed by zero
// bits up to `bytes` bytes in all: far fewer than such an image needs.
inline std::string ShortLosslessJpeg(uint32_t width, uint32_t height, uint32_t components, size_t bytes) {
    std::string j = "\xFF\xD8";
    // One Huffman table: a single one-bit code for difference category 0.
    j += std::string("\xFF\xC4\x00\x14\x00", 5);
    j += std::string("\x01", 1) + std::string(15, '\0');
    j += std::string("\x00", 1);
    j += LosslessFrameAndScan(16, width, height, components);
    if (j.size() + 2 < bytes) j += std::string(bytes - j.size() - 2, '\0');
    return j + "\xFF\xD9";
}

// A lossless JPEG in ShortLosslessJpeg's form whose header declares two
// frames: first `side` x `side` of one sample in a frame header of
// `firstMarker` (0xC3, or another start-of-frame marker LibRaw's lossless
// loader reads past), then, after `between` (such as an end-of-image
// marker, which that loader reads as a segment), width x height of
// `components` samples. LibRaw's loader decodes the last frame it reads.
inline std::string ShortLosslessJpegRedeclared(uint32_t side, unsigned char firstMarker,
                                               const std::string& between, uint32_t width, uint32_t height,
                                               uint32_t components, size_t bytes) {
    const std::string first = LosslessFrameAndScan(16, side, side, 1, firstMarker);
    const std::string j = ShortLosslessJpeg(width, height, components, bytes);
    const size_t frame = j.find("\xFF\xC3", 0, 2);
    return j.substr(0, frame) + first.substr(0, first.find("\xFF\xDA", 0, 2)) + between + j.substr(frame);
}

// A lossless JPEG (SOF3, predictor 1) of `components` interleaved
// 12-bit samples a line, `columns` pixels wide and `rows` high, as cameras
// wrap their raw mosaic: samples[row][column * components + c].
inline std::string LosslessJpeg(const std::vector<uint16_t>& samples, uint32_t columns, uint32_t rows,
                                uint32_t components) {
    constexpr uint32_t kBits = 12;
    std::string j = "\xFF\xD8";
    // One table: difference categories 0 to 16, each a five-bit code.
    j += std::string("\xFF\xC4\x00\x24\x00", 5);
    for (int length = 1; length <= 16; ++length) j += char(length == 5 ? 17 : 0);
    for (int category = 0; category <= 16; ++category) j += char(category);
    j += LosslessFrameAndScan(kBits, columns, rows, components);

    uint32_t buffer = 0;
    int filled = 0;
    const auto put = [&](uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            buffer = buffer << 1 | ((bits >> i) & 1);
            if (++filled == 8) {
                j += char(buffer);
                if ((buffer & 0xFF) == 0xFF) j += '\0';
                buffer = 0;
                filled = 0;
            }
        }
    };
    std::vector<int32_t> above(components, 1 << (kBits - 1));
    for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t x = 0; x < columns; ++x) {
            for (uint32_t c = 0; c < components; ++c) {
                const size_t at = (size_t(y) * columns + x) * components + c;
                const int32_t value = samples[at];
                // The first column is predicted from the line above (the
                // middle value on the first line), the others from the left.
                const int32_t predicted = x == 0 ? above[c] : samples[at - components];
                if (x == 0) above[c] = value;
                const int32_t diff = value - predicted;
                int category = 0;
                while ((diff < 0 ? -diff : diff) >> category) ++category;
                put(uint32_t(category), 5);
                if (category > 0) put(uint32_t(diff < 0 ? diff + (1 << category) - 1 : diff), category);
            }
        }
    }
    if (filled > 0) put((1u << (8 - filled)) - 1, 8 - filled);
    return j + "\xFF\xD9";
}

// A CR2 laid out as the camera writes its TIFF structure: the header with
// the "CR" mark, the first directory (maker, model, a 32 x 24 RGB preview,
// the EXIF directory), the EXIF directory, the preview's pixels, then the
// raw directory, linked last in the chain, and its lossless-JPEG mosaic
// of width x height 12-bit samples (two components a line) at the end.
inline std::string TiffLayoutCr2(uint32_t width, uint32_t height) {
    constexpr uint32_t kPreviewWidth = 32, kPreviewHeight = 24;
    std::vector<uint16_t> mosaic(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            mosaic[size_t(y) * width + x] =
                uint16_t(900 + 20 * ((x + y) % 64) + 150 * ((x / 16 + y / 16) % 5));
    const std::string jpeg = LosslessJpeg(mosaic, width / 2, height, 2);
    TiffDirectory main, exif, raw;
    main.Longs(256, {kPreviewWidth});
    main.Longs(257, {kPreviewHeight});
    main.Shorts(258, {8, 8, 8});
    main.Shorts(259, {1});
    main.Shorts(262, {2});
    main.Ascii(271, "Canon");
    main.Ascii(272, "Canon EOS Crafted");
    main.Longs(273, {0});
    main.Shorts(277, {3});
    main.Longs(278, {kPreviewHeight});
    main.Longs(279, {kPreviewWidth * kPreviewHeight * 3});
    main.Longs(34665, {0});
    exif.Rationals(33434, 5, {{1, 100}});
    exif.Rationals(33437, 5, {{56, 10}});
    exif.Shorts(34855, {320});
    raw.Shorts(259, {6});
    raw.Longs(273, {0});
    raw.Longs(279, {uint32_t(jpeg.size())});
    const uint32_t mainAt = 16;
    const uint32_t exifAt = mainAt + main.Size();
    const uint32_t previewAt = exifAt + exif.Size();
    const uint32_t rawAt = previewAt + kPreviewWidth * kPreviewHeight * 3;
    const uint32_t dataAt = rawAt + raw.Size();
    main.Longs(273, {previewAt});
    main.Longs(34665, {exifAt});
    raw.Longs(273, {dataAt});

    TiffBytes t;
    t.U32(mainAt);
    t.bytes += std::string("CR\x02\0", 4);
    t.U32(rawAt);
    main.AppendTo(t, rawAt);
    exif.AppendTo(t, 0);
    for (uint32_t i = 0; i < kPreviewWidth * kPreviewHeight * 3; ++i) t.bytes += char(60 + (i * 7) % 120);
    raw.AppendTo(t, 0);
    return t.bytes + jpeg;
}

// A DNG whose raw sub-directory declares a width x height image in
// tileWidth x tileHeight tiles whose streams lie in the `body` that follows
// the directory: tile i starts at body offset starts[i] (every tile at 0
// when `starts` is empty) and runs to the body's end. A lossless-JPEG
// mosaic (compression 7) or lossy-JPEG RGB tiles (34892, 8-bit linear
// raw).
inline std::string TiledDngOf(uint32_t width, uint32_t height, uint32_t tileWidth, uint32_t tileHeight,
                              uint32_t compression, const std::string& body,
                              const std::vector<uint32_t>& starts = {}) {
    constexpr uint32_t kPreview = 8;
    const uint32_t tiles = (width + tileWidth - 1) / tileWidth * ((height + tileHeight - 1) / tileHeight);
    std::vector<uint32_t> at(tiles, 0);
    for (uint32_t i = 0; i < tiles && i < starts.size(); ++i) at[i] = starts[i];
    TiffDirectory main, raw;
    DngMainTags(main, kPreview, kPreview);
    main.Longs(273, {0});
    main.Longs(279, {kPreview * kPreview * 3});
    main.Longs(330, {0});
    DngRawTags(raw, width, height, compression);
    if (compression == 34892) {
        raw.Shorts(258, {8, 8, 8});
        raw.Shorts(262, {34892});  // linear raw
        raw.Shorts(277, {3});
        raw.Erase(33421);
        raw.Erase(33422);
        raw.Longs(50717, {255});
    }
    raw.Longs(322, {tileWidth});
    raw.Longs(323, {tileHeight});
    std::vector<uint32_t> offsets(tiles, 0), counts(tiles, 0);
    for (uint32_t i = 0; i < tiles; ++i) counts[i] = uint32_t(body.size()) - at[i];
    raw.Longs(324, offsets);
    raw.Longs(325, counts);
    const uint32_t mainAt = 8;
    const uint32_t previewAt = mainAt + main.Size();
    const uint32_t rawAt = previewAt + kPreview * kPreview * 3;
    const uint32_t bodyAt = rawAt + raw.Size();
    main.Longs(273, {previewAt});
    main.Longs(330, {rawAt});
    for (uint32_t i = 0; i < tiles; ++i) offsets[i] = bodyAt + at[i];
    raw.Longs(324, offsets);

    TiffBytes t;
    t.U32(mainAt);
    main.AppendTo(t, 0);
    t.bytes += std::string(kPreview * kPreview * 3, '\x80');
    raw.AppendTo(t, 0);
    // Other data after the body, as in a camera's file: a stream that
    // ended the file would stop LibRaw at its first read past the end.
    return t.bytes + body + std::string(64, '\0');
}

// The same for a rawSide x rawSide image in tileSide x tileSide tiles.
inline std::string TiledDng(uint32_t rawSide, uint32_t tileSide, uint32_t compression,
                            const std::string& body, const std::vector<uint32_t>& starts = {}) {
    return TiledDngOf(rawSide, rawSide, tileSide, tileSide, compression, body, starts);
}

// The streams of a lossless mosaic of width x height in tileWidth x
// tileHeight tiles as a writer makes them: every tile a stream of its own
// that holds the whole tile, padded past the image's right and bottom
// edges where the tiles reach beyond them, one after the other; `starts`
// gets where each begins.
inline std::string LosslessTileStreams(uint32_t width, uint32_t height, uint32_t tileWidth,
                                       uint32_t tileHeight, std::vector<uint32_t>& starts) {
    const uint32_t across = (width + tileWidth - 1) / tileWidth,
                   down = (height + tileHeight - 1) / tileHeight;
    std::string body;
    starts.clear();
    std::vector<uint16_t> samples(size_t(tileWidth) * tileHeight);
    for (uint32_t t = 0; t < across * down; ++t) {
        const uint32_t left = t % across * tileWidth, top = t / across * tileHeight;
        for (uint32_t y = 0; y < tileHeight; ++y)
            for (uint32_t x = 0; x < tileWidth; ++x)
                samples[size_t(y) * tileWidth + x] = uint16_t(900 + 20 * ((left + x + top + y) % 64) +
                                                              150 * (((left + x) / 16 + (top + y) / 16) % 5));
        starts.push_back(uint32_t(body.size()));
        body += LosslessJpeg(samples, tileWidth, tileHeight, 1);
    }
    return body;
}

// A lossless DNG of width x height in tileWidth x tileHeight tiles as a
// writer makes one, every tile a stream of its own (LosslessTileStreams).
inline std::string LosslessTiledDng(uint32_t width, uint32_t height, uint32_t tileWidth,
                                    uint32_t tileHeight) {
    std::vector<uint32_t> starts;
    const std::string body = LosslessTileStreams(width, height, tileWidth, tileHeight, starts);
    return TiledDngOf(width, height, tileWidth, tileHeight, 7, body, starts);
}

// What a DNG laid out as raw converters write one holds: in its first
// directory a thumbnail of thumbnailSide x thumbnailSide RGB pixels, in one
// uncompressed strip, or, when thumbnailTileSide is not 0, in JPEG tiles of
// thumbnailTileSide x thumbnailTileSide, each the stream `thumbnailTile`;
// and two sub-directories: the raw mosaic of width x height in
// lossless-JPEG tiles of rawTile x rawTile, and, when previewTileSide is
// not 0, an RGB preview of previewWidth x previewHeight in JPEG tiles of
// previewTileSide x previewTileSide, each the stream `previewTile`. The
// raw's tiles are streams of their own (LosslessTileStreams), or, when
// `rawStream` is not empty, all that one stream.
// Directories a DNG may carry beside its images that LibRaw parses as
// directories of its own, inside a thumbnail's stream or a maker note,
// where a walk of the TIFF structure does not go (ConverterDngLayout).
enum class DirectoriesBeside {
    kNone,
    // The chain's second directory a 64 x 64 thumbnail in one JPEG
    // (compression 6, given by a JPEG offset and length, without bits per
    // sample) whose Exif block holds a TIFF structure of its own.
    kJpegThumbnailWithExif,
    // An Exif directory whose maker note holds a preview directory of a
    // 64 x 64 JPEG; the maker one whose notes LibRaw reads that directory
    // of.
    kMakerNotePreview,
    // That maker note in DNGPrivateData, as a DNG converter keeps it.
    kPrivateMakerNote,
};

struct ConverterDngLayout {
    uint32_t width = 0, height = 0, rawTile = 256;
    std::string rawStream;
    // The raw in one strip, `rawStream`, instead of tiles; given by a JPEG
    // offset and length (tags 513 and 514) instead of a strip's when
    // rawAsJpegOffset.
    bool rawInOneStrip = false;
    bool rawAsJpegOffset = false;
    uint32_t previewWidth = 0, previewHeight = 0, previewTileSide = 0;
    std::string previewTile;
    // The preview's sub-directory listed before the raw's.
    bool previewFirst = false;
    uint32_t thumbnailSide = 16, thumbnailTileSide = 0;
    std::string thumbnailTile;
    // The thumbnail's tiles all point at the raw's (first) stream instead.
    bool thumbnailOnRawStream = false;
    DirectoriesBeside beside = DirectoriesBeside::kNone;
};

// A baseline JPEG of side x side whose APP1 segment holds an Exif block,
// the TIFF structure `tiff` (at most 65527 bytes).
inline std::string JpegWithExifBlock(int side, const std::string& tiff) {
    const std::string exif = std::string("Exif\0\0", 6) + tiff;
    const size_t length = exif.size() + 2;
    const std::string jpeg = FlatRgbJpeg(side);
    return jpeg.substr(0, 2) + "\xFF\xE1" + char(length >> 8) + char(length & 0xFF) + exif + jpeg.substr(2);
}

// That JPEG with a TIFF structure of one directory (maker, model,
// orientation).
inline std::string JpegWithExif(int side) {
    TiffDirectory d;
    d.Ascii(271, "Testmaker");
    d.Ascii(272, "Crafted One");
    d.Shorts(274, {1});
    TiffBytes tiff;
    tiff.U32(8);
    d.AppendTo(tiff, 0);
    return JpegWithExifBlock(side, tiff.bytes);
}

// The tags of a directory of a side x side thumbnail in one JPEG of
// `bytes` at `at`, given by a JPEG offset and length (compression 6),
// without bits per sample.
inline void JpegThumbnailTags(TiffDirectory& d, uint32_t side, uint32_t at, uint32_t bytes) {
    d.Longs(254, {1});  // a reduced-resolution image
    d.Longs(256, {side});
    d.Longs(257, {side});
    d.Shorts(259, {6});
    d.Shorts(262, {6});
    d.Shorts(277, {3});
    d.Longs(513, {at});
    d.Longs(514, {bytes});
}

// The maker whose notes LibRaw reads a preview directory of, as its Make
// entry names it.
constexpr const char kMakerOfNotesWithAPreview[] = "NIKON CORPORATION";

// A maker note as that maker writes one: its signature and version, then
// a TIFF structure of its own (offsets from the structure's header) whose
// one directory names its version and links a preview directory (tag 17)
// of a 64 x 64 JPEG in one stream (compression 6, JPEG offset and length)
// that follows.
inline std::string MakerNoteWithAPreview() {
    TiffDirectory note, preview;
    note.Bytes(1, {'0', '2', '1', '0'});
    note.Longs(17, {0});
    preview.Shorts(259, {6});
    preview.Longs(513, {0});
    preview.Longs(514, {0});
    preview.Shorts(531, {1});
    const std::string jpeg = FlatRgbJpeg(64);
    const uint32_t previewAt = 8 + note.Size();
    const uint32_t jpegAt = previewAt + preview.Size();
    note.Longs(17, {previewAt});
    preview.Longs(513, {jpegAt});
    preview.Longs(514, {uint32_t(jpeg.size())});
    TiffBytes tiff;
    tiff.U32(8);
    note.AppendTo(tiff, 0);
    preview.AppendTo(tiff, 0);
    return std::string("Nikon\0\x02\x10\0\0", 10) + tiff.bytes + jpeg;
}

// DNGPrivateData as a DNG converter writes it, holding the maker note the
// raw file it converted had at `originalOffset`: the converter's
// signature, then a "MakN" block (its length, the note's byte order and
// original offset, big-endian, then the note).
inline std::string PrivateDataWithMakerNote(const std::string& note, uint32_t originalOffset) {
    const auto big32 = [](uint32_t v) {
        return std::string{char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
    };
    return std::string("Adobe\0MakN", 10) + big32(uint32_t(note.size()) + 6) + "II" + big32(originalOffset) +
           note;
}

// That DNG: the header, the first directory, the two sub-directories, then
// the raw's, the thumbnail's and the preview's data.
inline std::string ConverterLayoutDng(const ConverterDngLayout& l) {
    const auto tilesOf = [](uint32_t width, uint32_t height, uint32_t side) {
        return (width + side - 1) / side * ((height + side - 1) / side);
    };
    const auto tiled = [](TiffDirectory& d, uint32_t side, uint32_t tiles, uint32_t bytes) {
        d.Erase(273);
        d.Erase(278);
        d.Erase(279);
        d.Longs(322, {side});
        d.Longs(323, {side});
        d.Longs(324, std::vector<uint32_t>(tiles, 0));
        d.Longs(325, std::vector<uint32_t>(tiles, bytes));
    };
    // Offsets of `tiles` tiles of one stream each of `bytes` from `at`.
    const auto each = [](uint32_t at, uint32_t tiles, uint32_t bytes) {
        std::vector<uint32_t> offsets;
        for (uint32_t i = 0; i < tiles; ++i) offsets.push_back(at + i * bytes);
        return offsets;
    };

    const uint32_t rawTiles = l.rawInOneStrip ? 1 : tilesOf(l.width, l.height, l.rawTile);
    std::vector<uint32_t> starts(rawTiles, 0);
    const std::string rawBody = l.rawStream.empty()
                                    ? LosslessTileStreams(l.width, l.height, l.rawTile, l.rawTile, starts)
                                    : l.rawStream;
    TiffDirectory main, raw, preview;
    DngMainTags(main, l.thumbnailSide, l.thumbnailSide);
    std::string thumbnail;
    const bool thumbnailTiled = l.thumbnailTileSide != 0;
    const uint32_t thumbnailTiles =
        thumbnailTiled ? tilesOf(l.thumbnailSide, l.thumbnailSide, l.thumbnailTileSide) : 1;
    if (thumbnailTiled) {
        main.Shorts(259, {7});
        main.Shorts(262, {6});
        tiled(main, l.thumbnailTileSide, thumbnailTiles,
              uint32_t(l.thumbnailOnRawStream ? rawBody.size() : l.thumbnailTile.size()));
        for (uint32_t i = 0; i < thumbnailTiles && !l.thumbnailOnRawStream; ++i) thumbnail += l.thumbnailTile;
    } else {
        main.Longs(273, {0});
        main.Longs(279, {l.thumbnailSide * l.thumbnailSide * 3});
        for (uint32_t i = 0; i < l.thumbnailSide * l.thumbnailSide * 3; ++i)
            thumbnail += char(60 + (i * 7) % 120);
    }
    if (thumbnail.size() % 2 != 0) thumbnail += '\0';
    const bool withPreview = l.previewTileSide != 0;
    main.Longs(330, std::vector<uint32_t>(withPreview ? 2 : 1, 0));

    DngRawTags(raw, l.width, l.height, 7);
    if (l.rawInOneStrip) {
        raw.Longs(l.rawAsJpegOffset ? 513 : 273, {0});
        if (!l.rawAsJpegOffset) raw.Longs(278, {l.height});
        raw.Longs(l.rawAsJpegOffset ? 514 : 279, {uint32_t(rawBody.size())});
    } else {
        tiled(raw, l.rawTile, rawTiles, 0);
        std::vector<uint32_t> counts(rawTiles, 0);
        for (uint32_t i = 0; i < rawTiles; ++i)
            counts[i] = (i + 1 < rawTiles && l.rawStream.empty() ? starts[i + 1] : uint32_t(rawBody.size())) -
                        starts[i];
        raw.Longs(325, counts);
    }

    // What LibRaw parses beside the images: the chain's thumbnail
    // directory and its JPEG (which follows the preview's data), or the
    // Exif directory with the maker note, or the note in the first
    // directory's private data.
    TiffDirectory beside;
    std::string besideJpeg;
    constexpr uint32_t kBesideSide = 64;
    switch (l.beside) {
        case DirectoriesBeside::kNone:
            break;
        case DirectoriesBeside::kJpegThumbnailWithExif:
            besideJpeg = JpegWithExif(int(kBesideSide));
            JpegThumbnailTags(beside, kBesideSide, 0, uint32_t(besideJpeg.size()));
            break;
        case DirectoriesBeside::kMakerNotePreview: {
            const std::string note = MakerNoteWithAPreview();
            main.Ascii(271, kMakerOfNotesWithAPreview);
            main.Longs(34665, {0});
            beside.Typed(37500, 7, uint32_t(note.size()), note);
            break;
        }
        case DirectoriesBeside::kPrivateMakerNote: {
            const std::string data = PrivateDataWithMakerNote(MakerNoteWithAPreview(), 0x2F6);
            main.Ascii(271, kMakerOfNotesWithAPreview);
            main.Typed(50740, 1, uint32_t(data.size()), data);
            break;
        }
    }
    const bool besideDirectory = l.beside == DirectoriesBeside::kJpegThumbnailWithExif ||
                                 l.beside == DirectoriesBeside::kMakerNotePreview;

    const uint32_t previewTiles =
        withPreview ? tilesOf(l.previewWidth, l.previewHeight, l.previewTileSide) : 0;
    if (withPreview) {
        preview.Longs(254, {1});  // a reduced-resolution image
        preview.Longs(256, {l.previewWidth});
        preview.Longs(257, {l.previewHeight});
        preview.Shorts(258, {8, 8, 8});
        preview.Shorts(259, {7});
        preview.Shorts(262, {6});
        preview.Shorts(277, {3});
        preview.Shorts(284, {1});
        tiled(preview, l.previewTileSide, previewTiles, uint32_t(l.previewTile.size()));
    }

    const uint32_t mainAt = 8;
    const uint32_t firstAt = mainAt + main.Size();
    const TiffDirectory& first = l.previewFirst && withPreview ? preview : raw;
    const TiffDirectory& second = l.previewFirst && withPreview ? raw : preview;
    const uint32_t secondAt = firstAt + first.Size();
    const uint32_t besideAt = secondAt + (withPreview ? second.Size() : 0);
    const uint32_t rawBodyAt = besideAt + (besideDirectory ? beside.Size() : 0);
    const uint32_t thumbnailAt = rawBodyAt + uint32_t(rawBody.size() + rawBody.size() % 2);
    const uint32_t previewAt = thumbnailAt + uint32_t(thumbnail.size());
    const uint32_t besideJpegAt = previewAt + previewTiles * uint32_t(l.previewTile.size());
    if (l.beside == DirectoriesBeside::kJpegThumbnailWithExif)
        JpegThumbnailTags(beside, kBesideSide, besideJpegAt, uint32_t(besideJpeg.size()));
    if (l.beside == DirectoriesBeside::kMakerNotePreview) main.Longs(34665, {besideAt});
    // The sub-directories are listed in the order they lie in the file.
    main.Longs(330, withPreview ? std::vector<uint32_t>{firstAt, secondAt} : std::vector<uint32_t>{firstAt});
    if (thumbnailTiled)
        main.Longs(324, l.thumbnailOnRawStream
                            ? std::vector<uint32_t>(thumbnailTiles, rawBodyAt)
                            : each(thumbnailAt, thumbnailTiles, uint32_t(l.thumbnailTile.size())));
    else
        main.Longs(273, {thumbnailAt});
    std::vector<uint32_t> offsets(rawTiles);
    for (uint32_t i = 0; i < rawTiles; ++i) offsets[i] = rawBodyAt + starts[i];
    raw.Longs(l.rawInOneStrip ? (l.rawAsJpegOffset ? 513 : 273) : 324, offsets);
    if (withPreview) preview.Longs(324, each(previewAt, previewTiles, uint32_t(l.previewTile.size())));

    TiffBytes t;
    t.U32(mainAt);
    main.AppendTo(t, l.beside == DirectoriesBeside::kJpegThumbnailWithExif ? besideAt : 0);
    first.AppendTo(t, 0);
    if (withPreview) second.AppendTo(t, 0);
    if (besideDirectory) beside.AppendTo(t, 0);
    t.bytes += rawBody;
    if (rawBody.size() % 2 != 0) t.bytes += '\0';
    t.bytes += thumbnail;
    for (uint32_t i = 0; i < previewTiles; ++i) t.bytes += l.previewTile;
    t.bytes += besideJpeg;
    // Other data after the streams, as in a converter's file.
    return t.bytes + std::string(64, '\0');
}

// A DNG laid out as raw converters write one: a thumbnail in the first
// directory, then the raw of width x height in lossless-JPEG tiles of
// 256 x 256, each a stream of its own, and an RGB preview of the same size
// in one JPEG tile of previewTileSide x previewTileSide, the stream
// `previewTile` (such as a flat JPEG of that side); the preview's
// sub-directory before the raw's when `previewFirst`.
inline std::string TiledPreviewDng(uint32_t width, uint32_t height, uint32_t previewTileSide,
                                   const std::string& previewTile, bool previewFirst) {
    ConverterDngLayout l;
    l.width = width;
    l.height = height;
    l.previewWidth = width;
    l.previewHeight = height;
    l.previewTileSide = previewTileSide;
    l.previewTile = previewTile;
    l.previewFirst = previewFirst;
    return ConverterLayoutDng(l);
}

// A DNG laid out as raw converters write one, its side x side raw held one
// of three ways (`form`: 0 one lossless stream in a strip, 1 that stream
// given by a JPEG offset, 2 one tile of 256 x 256 padded past the raw)
// after a preview of the same size in one tile of 1024 x 1024, the stream
// `previewTile`.
inline std::string OneStreamRawAfterAPreviewDng(uint32_t side, int form, const std::string& previewTile) {
    ConverterDngLayout l;
    l.width = l.height = side;
    if (form == 2) {
        l.rawTile = 256;
    } else {
        std::vector<uint32_t> starts;
        l.rawStream = LosslessTileStreams(side, side, side, side, starts);
        l.rawInOneStrip = true;
        l.rawAsJpegOffset = form == 1;
    }
    l.previewWidth = l.previewHeight = side;
    l.previewTileSide = 1024;
    l.previewTile = previewTile;
    l.previewFirst = true;
    return ConverterLayoutDng(l);
}

// A DNG laid out as raw converters write one, its width x height raw in
// lossless tiles of rawTile x rawTile (one tile padded past the raw where
// it holds the whole raw), after a preview of the same size in one tile of
// 1024 x 1024, carrying the directories `beside`.
inline std::string RawBesideOtherDirectoriesDng(uint32_t width, uint32_t height, uint32_t rawTile,
                                                DirectoriesBeside beside) {
    ConverterDngLayout l;
    l.width = width;
    l.height = height;
    l.rawTile = rawTile;
    l.previewWidth = width;
    l.previewHeight = height;
    l.previewTileSide = 1024;
    l.previewTile = FlatRgbJpeg(1024);
    l.previewFirst = true;
    l.beside = beside;
    return ConverterLayoutDng(l);
}

// The big-endian twin of a little-endian TIFF structure of this writer:
// the header, every directory of the chain and the sub-directories and
// EXIF directories they link, and every value those directories hold,
// turned to big-endian numbers; the bytes nothing points at as numbers
// (image streams) kept as they are.
inline std::string BigEndianCopy(const std::string& le) {
    std::string be = le;
    const auto get = [&](uint32_t at, unsigned bytes) {
        uint32_t v = 0;
        for (unsigned i = 0; i < bytes; ++i) v |= uint32_t(uint8_t(le[at + i])) << (8 * i);
        return v;
    };
    const auto swap = [&](uint32_t at, unsigned bytes) {
        for (unsigned i = 0; i < bytes; ++i) be[at + i] = le[at + bytes - 1 - i];
    };
    be[0] = be[1] = 'M';
    swap(2, 2);
    swap(4, 4);
    std::vector<uint32_t> pending{get(4, 4)}, seen;
    while (!pending.empty()) {
        const uint32_t at = pending.back();
        pending.pop_back();
        if (at == 0 || std::find(seen.begin(), seen.end(), at) != seen.end()) continue;
        seen.push_back(at);
        const uint32_t entries = get(at, 2);
        swap(at, 2);
        for (uint32_t i = 0; i < entries; ++i) {
            const uint32_t e = at + 2 + 12 * i;
            const uint32_t tag = get(e, 2), type = get(e + 2, 2), count = get(e + 4, 4);
            swap(e, 2);
            swap(e + 2, 2);
            swap(e + 4, 4);
            // Bytes of one number of the type, and numbers of each value.
            const unsigned unit = type == 3 || type == 8                               ? 2
                                  : type == 4 || type == 9 || type == 11 || type == 13 ? 4
                                  : type == 5 || type == 10                            ? 4
                                  : type == 12                                         ? 8
                                                                                       : 1;
            const unsigned per = type == 5 || type == 10 ? 2 : 1;
            const uint32_t bytes = count * unit * per;
            const uint32_t values = bytes > 4 ? get(e + 8, 4) : e + 8;
            if (bytes > 4) swap(e + 8, 4);
            if (unit > 1)
                for (uint32_t k = 0; k < count * per; ++k) swap(values + k * unit, unit);
            if (tag == 330 || tag == 34665)
                for (uint32_t k = 0; k < count; ++k) pending.push_back(get(values + 4 * k, 4));
        }
        swap(at + 2 + 12 * entries, 4);
        pending.push_back(get(at + 2 + 12 * entries, 4));
    }
    return be;
}

// A DNG whose 512 x 512 raw in 256 x 256 tiles points every tile at one
// lossless stream declaring 1024 x 1024, sixteen times a tile, behind a
// 16 x 16 thumbnail in the first directory in one tile of 1024 x 1024, the
// stream `thumbnailTile`: a stream the raw's own tiles cannot hold.
inline std::string ThumbnailTileDecoyDng(const std::string& thumbnailTile) {
    ConverterDngLayout l;
    l.width = l.height = 512;
    l.rawStream = ShortLosslessJpeg(1024, 1024, 1, 250);
    l.thumbnailSide = 16;
    l.thumbnailTileSide = 1024;
    l.thumbnailTile = thumbnailTile;
    return ConverterLayoutDng(l);
}

// A DNG whose 256 x 256 raw is one lossless stream declaring 1024 x 1024,
// sixteen times the raw, in one tile of 256 x 256 or in one strip; the
// 16 x 16 thumbnail in the first directory, in one tile of 1024 x 1024,
// points at that same stream: a stream the raw's own directory does not
// let it hold.
inline std::string ThumbnailOnTheRawStreamDng(bool rawInOneStrip) {
    ConverterDngLayout l;
    l.width = l.height = 256;
    l.rawStream = ShortLosslessJpeg(1024, 1024, 1, 250);
    l.rawInOneStrip = rawInOneStrip;
    l.thumbnailSide = 16;
    l.thumbnailTileSide = 1024;
    l.thumbnailOnRawStream = true;
    return ConverterLayoutDng(l);
}

// Four little-endian bytes of `v`.
inline std::string U32Bytes(uint32_t v) {
    TiffBytes b;
    b.bytes.clear();
    b.U32(v);
    return b.bytes;
}

// TileWidth and TileLength of side x side: LONG values, or typed 14 (two
// bytes a value for LibRaw) with a count of 3, their values where the
// entries point and the entries' own fields holding that place.
inline void SquareTile(TiffDirectory& d, uint32_t side, bool typed14) {
    for (uint16_t tag : {uint16_t(322), uint16_t(323)}) {
        if (typed14)
            d.Typed(tag, 14, 3, U32Bytes(side) + std::string(2, '\0'));
        else
            d.Longs(tag, {side});
    }
}

// Forms of a DNG whose raw LibRaw steps by small tiles, all pointing at one
// stream, told apart by which directory says what tile the stream may
// fill (RawOnOneStreamDng).
enum class RawDirectoryForm {
    // A 16 x 16 thumbnail in one strip in the first directory, the raw in
    // its sub-directory: what the other forms are refused as.
    kHonest,
    // The raw's TileWidth and TileLength typed 14 (two bytes a value for
    // LibRaw) with a count of 3: LibRaw reads them where the entries point,
    // and the entries' own fields hold that place, some hundred bytes in.
    kTileTyped14,
    // The raw's TileOffsets typed 14 with a count of 3 and pointing at its
    // table, which LibRaw reads there; a 768 x 768 thumbnail in tiles of
    // 256 x 256 in the first directory has its table on the raw's.
    kTableTyped14UnderADecoyThumbnail,
    // The chain's second directory a 768 x 768 preview in tiles of
    // 256 x 256 whose table is the raw's, ahead of 64 empty directories.
    kDecoyAheadOf64EmptyDirectories,
    // The raw's directory linked from the first one only by a table tag
    // (61440) LibRaw parses as a directory of its own, beside a 768 x 768
    // thumbnail in tiles of 256 x 256 whose table is the raw's.
    kRawThroughATableTagBesideADecoyThumbnail,
};

// A DNG of a side x side raw in tile x tile lossless tiles that all point at
// the one `stream`, in one of those forms: the header, the first
// directory, the raw's, the chain's further directories, the raw's tables,
// the thumbnail's strip, the stream.
inline std::string RawOnOneStreamDng(RawDirectoryForm form, uint32_t side, uint32_t tile,
                                     const std::string& stream) {
    const uint32_t tiles = (side + tile - 1) / tile * ((side + tile - 1) / tile);
    const bool decoyThumbnail = form == RawDirectoryForm::kTableTyped14UnderADecoyThumbnail ||
                                form == RawDirectoryForm::kRawThroughATableTagBesideADecoyThumbnail;
    const bool chain = form == RawDirectoryForm::kDecoyAheadOf64EmptyDirectories;
    constexpr uint32_t kDecoySide = 768, kDecoyTile = 256, kDecoyTiles = 9, kEmpty = 64, kThumbnail = 16;
    // A directory of an RGB image of kDecoySide in tiles of kDecoyTile whose
    // tables are the raw's.
    const auto decoy = [&](TiffDirectory& d, uint32_t tableAt, uint32_t countsAt) {
        d.Longs(256, {kDecoySide});
        d.Longs(257, {kDecoySide});
        d.Shorts(259, {7});
        d.Shorts(262, {6});
        d.Erase(273);
        d.Erase(278);
        d.Erase(279);
        d.Longs(322, {kDecoyTile});
        d.Longs(323, {kDecoyTile});
        d.LongsAt(324, kDecoyTiles, tableAt);
        d.LongsAt(325, kDecoyTiles, countsAt);
    };
    TiffDirectory main, raw, second;
    const auto lay = [&](uint32_t rawAt, uint32_t tableAt, uint32_t countsAt, uint32_t thumbnailAt) {
        DngMainTags(main, kThumbnail, kThumbnail);
        if (decoyThumbnail) {
            decoy(main, tableAt, countsAt);
        } else {
            main.Longs(273, {thumbnailAt});
            main.Longs(279, {kThumbnail * kThumbnail * 3});
        }
        if (form == RawDirectoryForm::kRawThroughATableTagBesideADecoyThumbnail)
            main.Typed(61440, 4, 1, U32Bytes(rawAt));
        else
            main.Longs(330, {rawAt});
        DngRawTags(raw, side, side, 7);
        SquareTile(raw, tile, form == RawDirectoryForm::kTileTyped14);
        if (form == RawDirectoryForm::kTableTyped14UnderADecoyThumbnail)
            raw.Typed(324, 14, 3, U32Bytes(tableAt));
        else
            raw.LongsAt(324, tiles, tableAt);
        raw.LongsAt(325, tiles, countsAt);
        if (chain) {
            second.Longs(254, {1});
            second.Shorts(258, {8, 8, 8});
            second.Shorts(277, {3});
            second.Shorts(284, {1});
            decoy(second, tableAt, countsAt);
        }
    };
    // Placeholders first: the sizes do not depend on the offsets.
    lay(0, 0, 0, 0);
    const uint32_t mainAt = 8;
    const uint32_t rawAt = mainAt + main.Size();
    const uint32_t secondAt = rawAt + raw.Size();
    const uint32_t emptyAt = secondAt + (chain ? second.Size() : 0);
    const uint32_t tableAt = emptyAt + (chain ? kEmpty * 6 : 0);
    const uint32_t countsAt = tableAt + tiles * 4;
    const uint32_t thumbnailAt = countsAt + tiles * 4;
    const uint32_t streamAt = thumbnailAt + (decoyThumbnail ? 0 : kThumbnail * kThumbnail * 3);
    main = raw = second = TiffDirectory();
    lay(rawAt, tableAt, countsAt, thumbnailAt);

    TiffBytes t;
    t.U32(mainAt);
    main.AppendTo(t, chain ? secondAt : 0);
    raw.AppendTo(t, 0);
    if (chain) {
        second.AppendTo(t, emptyAt);
        for (uint32_t i = 0; i < kEmpty; ++i) {
            t.U16(0);
            t.U32(i + 1 < kEmpty ? emptyAt + (i + 1) * 6 : 0);
        }
    }
    for (uint32_t i = 0; i < tiles; ++i) t.U32(streamAt);
    for (uint32_t i = 0; i < tiles; ++i) t.U32(uint32_t(stream.size()));
    if (!decoyThumbnail)
        for (uint32_t i = 0; i < kThumbnail * kThumbnail * 3; ++i) t.bytes += char(60 + (i * 7) % 120);
    // Other data after the stream, as in a camera's file.
    return t.bytes + stream + std::string(64, '\0');
}

// RawOnOneStreamDng of side x side in tiles of 16 x 16, the stream a
// lossless one declaring 180 x 180.
inline std::string RawOnAStreamOf180(RawDirectoryForm form, uint32_t side) {
    return RawOnOneStreamDng(form, side, 16, ShortLosslessJpeg(180, 180, 1, 250));
}

// Forms of a DNG whose raw is one lossless stream in one tile of the raw's
// size (OneTileRawDng), which LibRaw reads as the whole raw in one stream
// and whose tile it does not keep.
enum class OneTileRawForm {
    // TileWidth and TileLength as LONG values.
    kHonest,
    // TileWidth and TileLength typed 14 with a count of 3: LibRaw reads
    // them where the entries point; the entries' own fields hold that
    // place, some hundred bytes in.
    kTileTyped14,
    // TileWidth and TileLength each declared again by an entry of 2^30
    // bytes, which LibRaw passes over as reaching beyond twice the file,
    // pointing at `looser` x `looser`.
    kTileDeclaredAgainWhereLibRawPassesOver,
    // A tile twice as wide as the raw and half as high.
    kTileWiderAndLowerThanTheRaw,
};

// A DNG of a side x side raw in one tile of side x side (or as `form`
// says), the lossless `stream`, behind a 16 x 16 thumbnail in one strip in
// the first directory.
inline std::string OneTileRawDng(OneTileRawForm form, uint32_t side, const std::string& stream,
                                 uint32_t looser = 0) {
    constexpr uint32_t kThumbnail = 16, kLooserTag = 65520;
    TiffDirectory main, raw;
    const auto lay = [&](uint32_t rawAt, uint32_t thumbnailAt, uint32_t streamAt, uint32_t looserAt) {
        DngMainTags(main, kThumbnail, kThumbnail);
        main.Longs(273, {thumbnailAt});
        main.Longs(279, {kThumbnail * kThumbnail * 3});
        main.Longs(330, {rawAt});
        DngRawTags(raw, side, side, 7);
        SquareTile(raw, side, form == OneTileRawForm::kTileTyped14);
        if (form == OneTileRawForm::kTileWiderAndLowerThanTheRaw) {
            raw.Longs(322, {side * 2});
            raw.Longs(323, {side / 2});
        }
        raw.Longs(324, {streamAt});
        raw.Longs(325, {uint32_t(stream.size())});
        if (form == OneTileRawForm::kTileDeclaredAgainWhereLibRawPassesOver) {
            raw.Longs(kLooserTag, {looser, looser});
            raw.Typed(322, 1, uint32_t(1) << 30, U32Bytes(looserAt), true);
            raw.Typed(323, 1, uint32_t(1) << 30, U32Bytes(looserAt), true);
        }
    };
    lay(0, 0, 0, 0);
    const uint32_t rawAt = 8 + main.Size();
    const uint32_t thumbnailAt = rawAt + raw.Size();
    const uint32_t streamAt = thumbnailAt + kThumbnail * kThumbnail * 3;
    const uint32_t looserAt = raw.ValuesAt(kLooserTag, rawAt);
    main = raw = TiffDirectory();
    lay(rawAt, thumbnailAt, streamAt, looserAt);

    TiffBytes t;
    t.U32(8);
    main.AppendTo(t, 0);
    raw.AppendTo(t, 0);
    for (uint32_t i = 0; i < kThumbnail * kThumbnail * 3; ++i) t.bytes += char(60 + (i * 7) % 120);
    return t.bytes + stream + std::string(64, '\0');
}

// Forms of a DNG whose raw LibRaw finds in a directory it parses inside a
// JPEG thumbnail's Exif block, at the place of a decoy the walk of the
// TIFF structure reads and LibRaw does not (HiddenRawBesideADecoyDng).
enum class HiddenRawForm {
    // Seven empty directories before the raw's in the Exif block: LibRaw
    // keeps ten directories and parses no more, and the decoy follows the
    // thumbnail in the chain.
    kDecoyBeyondLibRawsLimit,
    // One empty directory before the raw's in the Exif block; the decoy a
    // sub-directory of a first directory whose sub-directories LibRaw does
    // not follow: of the one model it passes them over for, 3872 pixels
    // wide.
    kDecoyWhereLibRawDoesNotFollow,
};

// A DNG whose 256 x 256 raw is one lossless stream declaring 1024 x 1024,
// in one tile of 256 x 256 declared by a directory LibRaw parses inside the
// Exif block of a 64 x 64 JPEG thumbnail (the chain's second directory,
// compression 6, given by a JPEG offset); a decoy directory of the raw's
// size at the same stream declares one tile of 1024 x 1024. The header,
// the first directory (a 16 x 16 thumbnail in one strip), the thumbnail's,
// the decoy's, the strip, the JPEG, the stream.
inline std::string HiddenRawBesideADecoyDng(HiddenRawForm form) {
    constexpr uint32_t kSide = 256, kThumbnail = 16, kThumbnailBytes = kThumbnail * kThumbnail * 3;
    const bool beyondLimit = form == HiddenRawForm::kDecoyBeyondLibRawsLimit;
    const std::string stream = ShortLosslessJpeg(1024, 1024, 1, 250);
    const auto rawDirectory = [&](TiffDirectory& d, uint32_t tile, uint32_t streamAt) {
        DngRawTags(d, kSide, kSide, 7);
        d.Longs(322, {tile});
        d.Longs(323, {tile});
        d.Longs(324, {streamAt});
        d.Longs(325, {uint32_t(stream.size())});
    };
    // The JPEG whose Exif block holds the empty directories and the raw's,
    // its offsets from the block's TIFF header; the raw's one tile offset
    // is the stream's place in the file, as LibRaw reads it.
    const auto jpegWithTheRaw = [&](uint32_t streamAt) {
        TiffDirectory raw;
        rawDirectory(raw, kSide, streamAt);
        TiffBytes tiff;
        tiff.U32(8);
        for (uint32_t i = 0; i < (beyondLimit ? 7u : 1u); ++i) {
            tiff.U16(0);
            tiff.U32(uint32_t(tiff.bytes.size()) + 4);
        }
        raw.AppendTo(tiff, 0);
        return JpegWithExifBlock(64, tiff.bytes);
    };
    TiffDirectory main, thumbnail, decoy;
    const auto lay = [&](uint32_t decoyAt, uint32_t stripAt, uint32_t jpegAt, uint32_t jpegBytes,
                         uint32_t streamAt) {
        main = thumbnail = decoy = TiffDirectory();
        DngMainTags(main, kThumbnail, kThumbnail);
        main.Longs(273, {stripAt});
        main.Longs(279, {kThumbnailBytes});
        if (!beyondLimit) {
            main.Longs(256, {3872});
            main.Ascii(272, "DSLR-A100");
            main.Longs(330, {decoyAt});
        }
        JpegThumbnailTags(thumbnail, 64, jpegAt, jpegBytes);
        rawDirectory(decoy, 1024, streamAt);
    };
    // Placeholders first: the sizes do not depend on the offsets.
    lay(0, 0, 0, 0, 0);
    const uint32_t mainAt = 8;
    const uint32_t thumbnailAt = mainAt + main.Size();
    const uint32_t decoyAt = thumbnailAt + thumbnail.Size();
    const uint32_t stripAt = decoyAt + decoy.Size();
    const uint32_t jpegAt = stripAt + kThumbnailBytes;
    const uint32_t jpegBytes = uint32_t(jpegWithTheRaw(0).size());
    const uint32_t streamAt = jpegAt + jpegBytes + jpegBytes % 2;
    lay(decoyAt, stripAt, jpegAt, jpegBytes, streamAt);

    TiffBytes t;
    t.U32(mainAt);
    main.AppendTo(t, thumbnailAt);
    thumbnail.AppendTo(t, beyondLimit ? decoyAt : 0);
    decoy.AppendTo(t, 0);
    for (uint32_t i = 0; i < kThumbnailBytes; ++i) t.bytes += char(60 + (i * 7) % 120);
    t.bytes += jpegWithTheRaw(streamAt);
    if (jpegBytes % 2 != 0) t.bytes += '\0';
    return t.bytes + stream + std::string(64, '\0');
}

// A file whose first directory declares an RGB image of `width` pixels by
// `strips` rows in strips of one row, every strip's offset pointing at one
// row of pixels and its byte count that row's, in tables of SHORT values
// that end the file: 4 bytes a strip, filling it (96 MB at 25,165,824
// strips), for an image whose size passes the bound on such tables (a
// reader keeping 16 bytes a strip holds four times the file). A TIFF, or
// (`dng`) a camera-layout DNG whose raw, of 256 x 192, is in a
// sub-directory. `head` is the file up to the tables (empty when the row
// would lie beyond a SHORT offset); every offset in them is `offset`,
// every byte count `count`.
struct StripTablesFile {
    std::string head;
    uint32_t offset = 0, count = 0;
};

inline StripTablesFile StripTablesFillingTheFile(uint32_t strips, uint32_t width, bool dng) {
    constexpr uint32_t kRawWidth = 256, kRawHeight = 192;
    const uint32_t rowBytes = width * 3;
    TiffDirectory main, raw;
    if (dng) {
        DngMainTags(main, width, strips);
    } else {
        main.Longs(256, {width});
        main.Longs(257, {strips});
        main.Shorts(258, {8, 8, 8});
        main.Shorts(259, {1});
        main.Shorts(262, {2});
        main.Shorts(277, {3});
        main.Shorts(284, {1});
    }
    main.Longs(278, {1});
    main.Typed(273, 3, strips, U32Bytes(0));
    main.Typed(279, 3, strips, U32Bytes(0));
    if (dng) main.Longs(330, {0});
    DngRawTags(raw, kRawWidth, kRawHeight, 1);
    raw.Longs(273, {0});
    raw.Longs(278, {kRawHeight});
    raw.Longs(279, {kRawWidth * kRawHeight * 2});
    const uint32_t rawAt = 8 + main.Size();
    const uint32_t rowAt = rawAt + (dng ? raw.Size() : 0);
    const uint32_t rawDataAt = rowAt + rowBytes + rowBytes % 2;
    const uint32_t offsetsAt = rawDataAt + (dng ? kRawWidth * kRawHeight * 2 : 0);
    main.Typed(273, 3, strips, U32Bytes(offsetsAt));
    main.Typed(279, 3, strips, U32Bytes(uint32_t(offsetsAt + 2 * uint64_t(strips))));
    if (dng) main.Longs(330, {rawAt});
    raw.Longs(273, {rawDataAt});
    StripTablesFile f;
    if (rowAt + rowBytes > 0xFFFF) return f;
    TiffBytes t;
    t.U32(8);
    main.AppendTo(t, 0);
    if (dng) raw.AppendTo(t, 0);
    for (uint32_t i = 0; i < rowBytes + rowBytes % 2; ++i) t.bytes += char(90 + 5 * (i % 32));
    for (uint32_t y = 0; y < kRawHeight && dng; ++y)
        for (uint32_t x = 0; x < kRawWidth; ++x)
            t.U16(6000 + 90 * ((x + y) % 64) + 700 * ((x / 16 + y / 16) % 5));
    f.head = t.bytes;
    f.offset = rowAt;
    f.count = rowBytes;
    return f;
}

// The DNG with `directories` directories of 65535 entries each in the
// chain after its first directory, every entry a SubIFDs entry of 64
// offsets that point at zeros: tens of megabytes of links to directories.
inline std::string WithDirectoriesOfSubDirectoryLinks(std::string dng, uint32_t directories) {
    constexpr uint32_t kEntries = 65535, kLinks = 64;
    const auto read32 = [&](size_t at) {
        return uint32_t(uint8_t(dng[at])) | uint32_t(uint8_t(dng[at + 1])) << 8 |
               uint32_t(uint8_t(dng[at + 2])) << 16 | uint32_t(uint8_t(dng[at + 3])) << 24;
    };
    const uint32_t first = read32(4);
    const uint32_t entries = uint32_t(uint8_t(dng[first])) | uint32_t(uint8_t(dng[first + 1])) << 8;
    if (dng.size() % 2 != 0) dng += '\0';
    const uint32_t zerosAt = uint32_t(dng.size());
    const uint32_t directoryBytes = 2 + kEntries * 12 + 4;
    const uint32_t firstAt = zerosAt + kLinks * 4;
    const std::string link = U32Bytes(firstAt);
    dng.replace(first + 2 + entries * 12, 4, link);
    TiffBytes t;
    t.bytes = std::string(kLinks * 4, '\0');
    for (uint32_t d = 0; d < directories; ++d) {
        t.U16(kEntries);
        for (uint32_t i = 0; i < kEntries; ++i) t.Entry(330, 4, kLinks, zerosAt);
        t.U32(d + 1 < directories ? firstAt + (d + 1) * directoryBytes : 0);
    }
    return dng + t.bytes;
}

// A DNG whose raw sub-directory declares a rawSide x rawSide image in
// tileSide x tileSide tiles, every tile's offset pointing at the one
// `stream` that follows the directory. A stream that declares more than
// its tile is what the raw decoder must refuse before it decodes it.
inline std::string TileStreamDng(uint32_t rawSide, uint32_t tileSide, uint32_t compression,
                                 const std::string& stream) {
    return TiledDng(rawSide, tileSide, compression, stream);
}

// A DNG of across x across tiles of tileSide x tileSide, each starting at
// an offset of its own, all leading into the one JPEG `stream`: tile i
// starts at a head of its own, a start-of-image marker and a comment
// segment that passes over the heads after it, so that every tile reads
// the stream after its start-of-image marker. At most 10922 tiles.
inline std::string TilesLeadingIntoOneStream(uint32_t across, uint32_t tileSide, uint32_t compression,
                                             const std::string& stream) {
    const uint32_t tiles = across * across;
    constexpr uint32_t kHead = 6;
    std::string body;
    std::vector<uint32_t> starts;
    for (uint32_t i = 0; i < tiles; ++i) {
        starts.push_back(uint32_t(body.size()));
        const uint32_t length = kHead * (tiles - i) - 4;
        body += std::string("\xFF\xD8\xFF\xFE", 4);
        body += char(length >> 8);
        body += char(length & 0xFF);
    }
    return TiledDng(across * tileSide, tileSide, compression, body + stream.substr(2), starts);
}

// The JPEG with `pad` zero bytes before its end-of-image marker, which a
// decoder reads through to reach that marker.
inline std::string WithPadBeforeItsEnd(const std::string& jpeg, size_t pad) {
    const size_t end = jpeg.rfind("\xFF\xD9");
    if (end == std::string::npos) return std::string();
    return jpeg.substr(0, end) + std::string(pad, '\0') + jpeg.substr(end);
}

// The JPEG with a chain of `segments` application segments of
// `segmentBytes` each (4 to 65537, 64 KB by default) after its
// start-of-image marker, which a decoder reads through to reach its frame
// header.
inline std::string WithSegmentChain(const std::string& jpeg, size_t segments,
                                    uint32_t segmentBytes = 0x10001) {
    const uint32_t length = segmentBytes - 2;
    std::string chain;
    for (size_t i = 0; i < segments; ++i)
        chain += std::string("\xFF\xEF", 2) + char(length >> 8) + char(length & 0xFF) +
                 std::string(length - 2, '\0');
    return jpeg.substr(0, 2) + chain + jpeg.substr(2);
}

// A DNG whose raw sub-directory declares a side x side mosaic in 256 x 256
// lossless-JPEG tiles whose offsets all point at the same 250-byte tile: a
// few tens of kilobytes for billions of pixels. Every byte it points at is
// inside the file.
inline std::string SharedTileDng(uint32_t side) {
    constexpr uint32_t kTile = 256, kTileBytes = 250;
    return TileStreamDng(side, kTile, 7, ShortLosslessJpeg(kTile, kTile, 1, kTileBytes));
}

}  // namespace testing_support
