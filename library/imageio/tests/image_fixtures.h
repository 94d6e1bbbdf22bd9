// Small image files made in memory for the decoder tests, written with the
// format libraries directly.
#pragma once

#include <cstddef>  // jpeglib.h needs size_t and FILE declared first
#include <cstdio>

#include <jpeglib.h>

#include <lcms2.h>
#include <png.h>
#include <setjmp.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "imageio/memory_stream.h"
#include "testing/shared_data.h"

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// Deterministic test pattern of width x height x channels bytes.
inline Bytes Pattern(int width, int height, int channels, int seed = 0) {
    // Each value is (x*37 + y*11 + c*71 + seed) & 0xFF, stored at ((y*width + x)*channels + c).
    // For x=1, y=2, c=1 and seed 0 that gives 37+22+71 = 130. Callers pass a row-byte count as
    // width with one channel to fill packed rows.
    Bytes out(size_t(width) * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                out[(size_t(y) * width + x) * channels + c] =
                    uint8_t((x * 37 + y * 11 + c * 71 + seed) & 0xFF);
    return out;
}

inline Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives an empty vector, which the tests treat as a reason to
    // skip.
    if (!in) return {};
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Shared data folder, or empty when it is missing.
using testing_support::SharedDir;

// ---------------------------------------------------------------- JPEG

struct JpegMarker {
    int code;  // JPEG_APP0 + n or JPEG_COM
    Bytes data;
};

struct JpegFixture {
    int width = 17, height = 9;
    int components = 3;
    J_COLOR_SPACE in = JCS_RGB;
    J_COLOR_SPACE out = JCS_YCbCr;  // colour space stored in the file
    bool progressive = false;
    int densityUnit = -1;  // -1: keep libjpeg's JFIF default
    int density = 0;
    bool jfif = true;
    bool adobe = false;
    std::vector<JpegMarker> markers;
    Bytes pixels;  // empty: Pattern
};

// JpegFixtureExit casts cinfo->err back to this type, so pub must stay the first member.
struct JpegFixtureError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// Replaces libjpeg's default error exit, which ends the process, with a longjmp to the setjmp of
// the caller that owns the struct.
inline void JpegFixtureExit(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<JpegFixtureError*>(cinfo->err)->jump, 1);
}

inline Bytes EncodeJpeg(const JpegFixture& desc) {
    Bytes pixels = desc.pixels.empty() ? Pattern(desc.width, desc.height, desc.components) : desc.pixels;
    jpeg_compress_struct c;
    JpegFixtureError err;
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegFixtureExit;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // Control comes back here through longjmp on any libjpeg error. Destroying the compressor and
    // freeing out release whatever had been allocated, and the caller gets an empty vector.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        std::free(out);
        return {};
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = desc.width;
    c.image_height = desc.height;
    c.input_components = desc.components;
    c.in_color_space = desc.in;
    // jpeg_set_defaults reads in_color_space, so the input fields must be set before it. Every
    // override below must come after it, or the defaults would overwrite them.
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, desc.out);
    c.write_JFIF_header = desc.jfif ? TRUE : FALSE;
    c.write_Adobe_marker = desc.adobe ? TRUE : FALSE;
    // Density is written only when a unit is given; with -1 the JFIF values from jpeg_set_defaults
    // stay.
    if (desc.densityUnit >= 0) {
        c.density_unit = uint8_t(desc.densityUnit);
        c.X_density = c.Y_density = uint16_t(desc.density);
    }
    jpeg_set_quality(&c, 95, TRUE);
    if (desc.progressive) jpeg_simple_progression(&c);
    // Markers are written after jpeg_start_compress and before the first scanline, the only point
    // where libjpeg accepts them. They follow the JFIF or Adobe header that libjpeg writes itself.
    jpeg_start_compress(&c, TRUE);
    for (const JpegMarker& m : desc.markers)
        jpeg_write_marker(&c, m.code, m.data.data(), unsigned(m.data.size()));
    while (c.next_scanline < c.image_height) {
        // Rows are tightly packed, so row y starts at y × width × components, and pixels must hold
        // height such rows.
        JSAMPROW row = pixels.data() + size_t(c.next_scanline) * desc.width * desc.components;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // jpeg_mem_dest left the output in a malloc'ed buffer of outSize bytes; it is copied here and
    // then freed.
    Bytes result(out, out + outSize);
    std::free(out);
    return result;
}

// Decodes a JPEG with plain libjpeg into tightly packed lines (reference).
inline Bytes DecodeJpegPlain(const Bytes& file, J_COLOR_SPACE out, int& width, int& height, int& components) {
    jpeg_decompress_struct d;
    JpegFixtureError err;
    d.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegFixtureExit;
    Bytes pixels;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        return {};
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), file.size());
    jpeg_read_header(&d, TRUE);
    d.out_color_space = out;
    // With fancy upsampling and block smoothing off, the reference bytes depend on these two
    // settings. A decoder compared against it can only match byte for byte if it decodes the same
    // way.
    d.do_fancy_upsampling = FALSE;
    d.do_block_smoothing = FALSE;
    jpeg_start_decompress(&d);
    width = int(d.output_width);
    height = int(d.output_height);
    components = d.output_components;
    // width, height and components are set from libjpeg's output dimensions, and the buffer holds
    // exactly that many packed bytes.
    pixels.resize(size_t(width) * height * components);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = pixels.data() + size_t(d.output_scanline) * width * components;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return pixels;
}

// APP2 markers carrying `profile` in `chunks` pieces, in the order given by
// `sequence` (1-based numbers; empty: natural order).
inline std::vector<JpegMarker> IccMarkers(const Bytes& profile, int chunks, std::vector<int> sequence = {}) {
    if (sequence.empty())
        for (int i = 1; i <= chunks; ++i) sequence.push_back(i);
    // The piece size rounds up so the chunks cover the whole profile. 1000 bytes in 3 chunks gives
    // 334, so chunk 1 is bytes 0–333, chunk 2 is 334–667 and chunk 3 is 668–999.
    size_t piece = (profile.size() + chunks - 1) / chunks;
    std::vector<JpegMarker> out;
    for (int s : sequence) {
        // For a number of 0, or one above chunks, begin lies past the profile and min clamps it to
        // the end. That marker then carries a header but no profile bytes.
        size_t begin = std::min(profile.size(), piece * (s - 1));
        size_t end = std::min(profile.size(), begin + piece);
        // Each marker holds the 12-byte ICC_PROFILE identifier with its zero, then the sequence
        // number at offset 12 and the chunk count at offset 13, then the piece.
        JpegMarker m{JPEG_APP0 + 2, Bytes{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0}};
        m.data.push_back(uint8_t(s));
        m.data.push_back(uint8_t(chunks));
        m.data.insert(m.data.end(), profile.begin() + long(begin), profile.begin() + long(end));
        out.push_back(m);
    }
    return out;
}

// A fake ICC profile: a header with its size and the "acsp" signature, then
// a counting pattern.
inline Bytes FakeProfile(size_t size) {
    // size must be at least 40, because the signature is copied to offset 36.
    Bytes p(size);
    for (size_t i = 0; i < size; ++i) p[i] = uint8_t(i * 7 + 3);
    // The first four bytes hold size in big-endian order.
    p[0] = uint8_t(size >> 24);
    p[1] = uint8_t(size >> 16);
    p[2] = uint8_t(size >> 8);
    p[3] = uint8_t(size);
    std::memcpy(p.data() + 36, "acsp", 4);
    return p;
}

// A real sRGB profile made by Little CMS (libpng validates embedded
// profiles).
inline Bytes SrgbProfile() {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    // The first call, with a null buffer, only reports the size; the second fills a buffer of that
    // size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes out(size);
    cmsSaveProfileToMem(profile, out.data(), &size);
    cmsCloseProfile(profile);
    return out;
}

// ---------------------------------------------------------------- EXIF

struct ExifEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    Bytes value;  // in the block's byte order; more than 4 bytes go behind the directory
};

// Builds a TIFF-structured EXIF block (header + directories) in one byte
// order. Directory 0 is IFD0; `exif` becomes a sub-directory linked from
// IFD0 by tag 34665 when not empty; `ifd1` becomes the next directory of
// IFD0 when not empty.
class ExifBuilder {
  public:
    explicit ExifBuilder(bool bigEndian) : m_big(bigEndian) {}

    // Numbers follow the builder's byte order: U16(0x0102) is 01 02 when big-endian and 02 01 when
    // little-endian.
    Bytes U16(uint16_t v) const {
        return m_big ? Bytes{uint8_t(v >> 8), uint8_t(v)} : Bytes{uint8_t(v), uint8_t(v >> 8)};
    }
    Bytes U32(uint32_t v) const {
        return m_big ? Bytes{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}
                     : Bytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    }
    Bytes Rational(uint32_t n, uint32_t d) const {
        Bytes b = U32(n), e = U32(d);
        b.insert(b.end(), e.begin(), e.end());
        return b;
    }
    ExifEntry Short(uint16_t tag, uint16_t v) const { return {tag, 3, 1, U16(v)}; }
    ExifEntry Shorts(uint16_t tag, std::vector<uint16_t> v) const {
        Bytes b;
        for (uint16_t s : v) {
            Bytes x = U16(s);
            b.insert(b.end(), x.begin(), x.end());
        }
        return {tag, 3, uint32_t(v.size()), b};
    }
    ExifEntry Rat(uint16_t tag, uint32_t n, uint32_t d) const { return {tag, 5, 1, Rational(n, d)}; }
    // The signed parts are stored as their two's-complement bit patterns.
    ExifEntry SRat(uint16_t tag, int32_t n, int32_t d) const {
        return {tag, 10, 1, Rational(uint32_t(n), uint32_t(d))};
    }
    ExifEntry Ascii(uint16_t tag, const std::string& s) const {
        Bytes b(s.begin(), s.end());
        b.push_back(0);
        return {tag, 2, uint32_t(b.size()), b};
    }

    // Block starting at the TIFF header. selfLoop: the EXIF directory links
    // to itself through a second 34665 entry and IFD0's next pointer leads
    // back to IFD0.
    Bytes Build(std::vector<ExifEntry> ifd0, const std::vector<ExifEntry>& exif,
                const std::vector<ExifEntry>& ifd1, bool selfLoop = false) const {
        // The 8-byte header is the byte-order mark, 42, and offset 8, where IFD0 starts right
        // after it.
        Bytes block = m_big ? Bytes{'M', 'M', 0, 42} : Bytes{'I', 'I', 42, 0};
        Append(block, U32(8));
        size_t exifLinkIndex = SIZE_MAX;
        if (!exif.empty()) {
            // IFD0 gets a link entry with a placeholder offset, which is patched once the EXIF
            // directory's place is known.
            exifLinkIndex = ifd0.size();
            ifd0.push_back({34665, 4, 1, U32(0)});
        }
        // Offsets are computed before writing, in the order the directories are appended: IFD0,
        // EXIF, IFD1. IFD0 with one inline entry plus the link has 2 entries and size 2+24+4 = 30,
        // so EXIF starts at 38.
        size_t ifd0Offset = block.size();
        size_t ifd0Size = DirSize(ifd0);
        size_t exifOffset = ifd0Offset + ifd0Size;
        std::vector<ExifEntry> exifDir = exif;
        if (selfLoop && !exifDir.empty()) exifDir.push_back({34665, 4, 1, U32(uint32_t(exifOffset))});
        size_t ifd1Offset = exifOffset + (exifDir.empty() ? 0 : DirSize(exifDir));
        if (exifLinkIndex != SIZE_MAX) ifd0[exifLinkIndex].value = U32(uint32_t(exifOffset));
        // IFD1 takes precedence: when ifd1 is not empty, IFD0 links to it even with selfLoop. Only
        // without IFD1 does selfLoop point IFD0's next offset back at IFD0.
        uint32_t next0 = !ifd1.empty() ? uint32_t(ifd1Offset) : selfLoop ? uint32_t(ifd0Offset) : 0;
        WriteDir(block, ifd0, next0);
        if (!exifDir.empty()) WriteDir(block, exifDir, 0);
        if (!ifd1.empty()) WriteDir(block, ifd1, 0);
        return block;
    }

    // The APP1 marker data: "Exif\0\0" + block.
    static Bytes App1(const Bytes& block) {
        Bytes out{'E', 'x', 'i', 'f', 0, 0};
        out.insert(out.end(), block.begin(), block.end());
        return out;
    }

  private:
    static void Append(Bytes& a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); }
    static size_t DirSize(const std::vector<ExifEntry>& dir) {
        // The size counts the entry count, the 12-byte entries and the next offset, plus each
        // value over four bytes, which is stored after the directory.
        size_t size = 2 + 12 * dir.size() + 4;
        for (const ExifEntry& e : dir)
            if (e.value.size() > 4) size += e.value.size();
        return size;
    }
    void WriteDir(Bytes& block, const std::vector<ExifEntry>& dir, uint32_t next) const {
        size_t start = block.size();
        // extra is where the out-of-line values begin, just past the next offset. Each long
        // value's entry gets extra plus the bytes of long values already queued in tail.
        size_t extra = start + 2 + 12 * dir.size() + 4;
        Bytes tail;
        Append(block, U16(uint16_t(dir.size())));
        for (const ExifEntry& e : dir) {
            Append(block, U16(e.tag));
            Append(block, U16(e.type));
            Append(block, U32(e.count));
            if (e.value.size() > 4) {
                Append(block, U32(uint32_t(extra + tail.size())));
                Append(tail, e.value);
            } else {
                Bytes v = e.value;
                // Values of up to four bytes sit zero-padded in the entry's own value field.
                v.resize(4, 0);
                Append(block, v);
            }
        }
        Append(block, U32(next));
        // Long values follow the next pointer in entry order, matching the offsets written above.
        Append(block, tail);
    }
    bool m_big;
};

// ---------------------------------------------------------------- PNG

struct PngFixture {
    int width = 3, height = 2;
    int colorType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    bool interlace = false;
    Bytes samples;  // packed rows as libpng wants them; empty: Pattern of the row bytes
    std::vector<png_color> palette;
    Bytes trnsAlpha;        // palette transparency
    bool greyTrns = false;  // tRNS for grey / RGB images (value 0)
    int physPerMetre = 0;
    double gamma = 0.0;
    Bytes icc;
    std::vector<std::pair<std::string, std::string>> texts;  // tEXt chunks: key, text
};

// Palette and grey count as one channel, and bits round up to bytes. Width 3 RGB at depth 8 gives
// 9 bytes; width 3 grey at depth 1 gives 1.
inline size_t PngRowBytes(const PngFixture& s) {
    int channels = s.colorType == PNG_COLOR_TYPE_RGB          ? 3
                   : s.colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                   : s.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                              : 1;
    return (size_t(s.width) * channels * s.depth + 7) / 8;
}

// libpng's write callback appends to the vector passed as io pointer to png_set_write_fn.
inline void PngFixtureWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
inline void PngFixtureFlush(png_structp) {}

inline Bytes EncodePng(const PngFixture& s) {
    Bytes out;
    size_t rowBytes = PngRowBytes(s);
    // The default is a Pattern with one channel per row byte, so any colour type and depth gets
    // packed rows of the right length.
    Bytes samples = s.samples.empty() ? Pattern(int(rowBytes), s.height, 1) : s.samples;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng longjmps here on error; the partial output is dropped and an empty vector returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngFixtureWrite, PngFixtureFlush);
    png_set_IHDR(png, info, s.width, s.height, s.depth, s.colorType,
                 s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
    if (!s.trnsAlpha.empty()) png_set_tRNS(png, info, s.trnsAlpha.data(), int(s.trnsAlpha.size()), nullptr);
    // The tRNS colour is zero-initialised, so for grey or RGB images samples equal to zero are
    // marked transparent.
    if (s.greyTrns) {
        png_color_16 value{};
        png_set_tRNS(png, info, nullptr, 0, &value);
    }
    if (s.physPerMetre) png_set_pHYs(png, info, s.physPerMetre, s.physPerMetre, PNG_RESOLUTION_METER);
    if (s.gamma > 0.0) png_set_gAMA(png, info, s.gamma);
    if (!s.icc.empty()) png_set_iCCP(png, info, "test", 0, s.icc.data(), png_uint_32(s.icc.size()));
    std::vector<png_text> texts(s.texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        texts[i].compression = PNG_TEXT_COMPRESSION_NONE;
        // key and text point into s.texts, so s must outlive png_set_text.
        texts[i].key = const_cast<char*>(s.texts[i].first.c_str());
        texts[i].text = const_cast<char*>(s.texts[i].second.c_str());
    }
    if (!texts.empty()) png_set_text(png, info, texts.data(), int(texts.size()));
    png_write_info(png, info);
    std::vector<png_bytep> rows(s.height);
    // Rows are rowBytes apart, so samples must hold height rows.
    for (int y = 0; y < s.height; ++y) rows[y] = samples.data() + size_t(y) * rowBytes;
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---------------------------------------------------------------- TIFF

struct TiffFixture {
    uint32_t width = 10, height = 4;
    uint16_t samples = 3, bits = 8;
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t extraSamples = 0;  // number of extra samples declared
    bool bigEndian = false;
    bool tiled = false;
    uint32_t rowsPerStrip = 2;
    uint16_t compression = COMPRESSION_NONE;
    int resolutionUnit = -1;         // -1: no tag
    float resolution = 0.0f;         // 0: no tags
    std::vector<uint16_t> colormap;  // 3 x 256 entries
    Bytes icc;
    std::string description;
    int orientation = -1;  // main-directory Orientation; -1: no tag
    Bytes samplesData;     // empty: Pattern (16-bit samples in machine order)
    int pages = 1;
    // EXIF directory: FNumber, ExposureTime (0: absent), Flash, ISO (-1:
    // absent).
    double exifFNumber = 0.0, exifExposure = 0.0;
    int exifFlash = -1, exifIso = -1;
};

inline Bytes EncodeTiff(const TiffFixture& s) {
    MemoryStream stream;
    // The file is written into a MemoryStream. "wb" and "wl" select big- or little-endian byte
    // order in libtiff.
    if (MemoryStreamOpen(stream, nullptr, 0, 'w') != 0) return {};
    TIFF* tif = MemoryStreamTiffOpen(stream, "fixture", s.bigEndian ? "wb" : "wl", nullptr);
    if (tif == nullptr) return {};
    uint64_t exifOffset = 0;
    // The EXIF directory is created only when FNumber or Flash is set. ExposureTime and ISO are
    // written only inside it, so on their own they produce no directory.
    if (s.exifFNumber > 0.0 || s.exifFlash >= 0) {
        // The EXIF directory goes first; the image directory links to it.
        TIFFCreateEXIFDirectory(tif);
        if (s.exifFNumber > 0.0) TIFFSetField(tif, EXIFTAG_FNUMBER, s.exifFNumber);
        if (s.exifExposure > 0.0) TIFFSetField(tif, EXIFTAG_EXPOSURETIME, s.exifExposure);
        if (s.exifFlash >= 0) TIFFSetField(tif, EXIFTAG_FLASH, uint16_t(s.exifFlash));
        if (s.exifIso >= 0) {
            // ISO is written as two values: the fixture value, then 7.
            uint16_t iso[2] = {uint16_t(s.exifIso), 7};
            TIFFSetField(tif, EXIFTAG_ISOSPEEDRATINGS, 2, iso);
        }
        // Writing the EXIF directory first gives its offset. Freeing it and creating a new
        // directory starts the image directory, and page 0 links to that offset.
        TIFFWriteCustomDirectory(tif, &exifOffset);
        TIFFFreeDirectory(tif);
        TIFFCreateDirectory(tif);
    }
    // sampleBytes assumes whole-byte samples. lineBytes rounds bits up: width 10 with 3 samples of
    // 8 bits gives 30.
    const size_t sampleBytes = s.bits / 8;
    const size_t lineBytes = (size_t(s.width) * s.samples * s.bits + 7) / 8;
    Bytes data = s.samplesData.empty() ? Pattern(int(lineBytes), int(s.height), 1) : s.samplesData;
    for (int page = 0; page < s.pages; ++page) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.height);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.samples);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.bits);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, s.photometric);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, s.planar);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, s.compression);
        // Pages are marked only when there is more than one, and each page repeats the same tags
        // and data.
        if (s.pages > 1) {
            TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(tif, TIFFTAG_PAGENUMBER, page, s.pages);
        }
        if (s.extraSamples) {
            std::vector<uint16_t> kinds(s.extraSamples, EXTRASAMPLE_UNASSALPHA);
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, s.extraSamples, kinds.data());
        }
        if (s.resolutionUnit >= 0) TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(s.resolutionUnit));
        if (s.resolution > 0.0f) {
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, s.resolution);
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, s.resolution);
        }
        if (!s.colormap.empty())
            TIFFSetField(tif, TIFFTAG_COLORMAP, s.colormap.data(), s.colormap.data() + 256,
                         s.colormap.data() + 512);
        if (!s.icc.empty()) TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(s.icc.size()), s.icc.data());
        if (!s.description.empty()) TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, s.description.c_str());
        if (s.orientation >= 0) TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(s.orientation));
        if (exifOffset != 0 && page == 0) TIFFSetField(tif, TIFFTAG_EXIFIFD, exifOffset);
        // Tiles are 16×16 and written all zero, in steps of 16 across the image, so the pattern
        // data is not used.
        if (s.tiled) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
            Bytes tile(size_t(TIFFTileSize(tif)), 0);
            for (uint32_t y = 0; y < s.height; y += 16)
                for (uint32_t x = 0; x < s.width; x += 16) TIFFWriteTile(tif, tile.data(), x, y, 0, 0);
        } else if (s.planar == PLANARCONFIG_SEPARATE) {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.rowsPerStrip);
            // For plane p, each line collects sample p of every pixel from the interleaved data at
            // (x*samples + p)*sampleBytes. The line is then written as row y of plane p.
            size_t planeLine = size_t(s.width) * sampleBytes;
            Bytes line(planeLine);
            for (uint16_t p = 0; p < s.samples; ++p)
                for (uint32_t y = 0; y < s.height; ++y) {
                    for (uint32_t x = 0; x < s.width; ++x)
                        std::memcpy(line.data() + x * sampleBytes,
                                    data.data() + y * lineBytes + (size_t(x) * s.samples + p) * sampleBytes,
                                    sampleBytes);
                    TIFFWriteScanline(tif, line.data(), y, p);
                }
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.rowsPerStrip);
            for (uint32_t y = 0; y < s.height; ++y) TIFFWriteScanline(tif, data.data() + y * lineBytes, y, 0);
        }
        // Closes this page's directory; the next iteration fills a new one.
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    uint64_t size = 0;
    // The stream hands over its buffer and size; the bytes are copied and the buffer is freed with
    // std::free.
    unsigned char* bytes = MemoryStreamRelease(stream, size);
    Bytes out(bytes, bytes + size);
    std::free(bytes);
    return out;
}

// ---------------------------------------------------------------- WebP

inline Bytes EncodeWebp(int width, int height, bool lossless, bool alpha = false) {
    // The row stride is width × channels and lossy quality is 90. A failed encode returns size 0,
    // which gives an empty vector.
    int channels = alpha ? 4 : 3;
    Bytes pixels = Pattern(width, height, channels);
    uint8_t* out = nullptr;
    size_t size = 0;
    if (alpha)
        size = lossless ? WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &out)
                        : WebPEncodeRGBA(pixels.data(), width, height, width * 4, 90, &out);
    else
        size = lossless ? WebPEncodeLosslessRGB(pixels.data(), width, height, width * 3, &out)
                        : WebPEncodeRGB(pixels.data(), width, height, width * 3, 90, &out);
    Bytes result(out, out + size);
    WebPFree(out);
    return result;
}

// ---------------------------------------------------------------- DNG

// A minimal uncompressed 16-bit RGGB DNG with an EXIF directory, written with
// libtiff.
inline Bytes EncodeDng(int width, int height) {
    MemoryStream stream;
    if (MemoryStreamOpen(stream, nullptr, 0, 'w') != 0) return {};
    TIFF* tif = MemoryStreamTiffOpen(stream, "dng", "wl", nullptr);
    if (tif == nullptr) return {};
    // EXIF holds exposure 0.01, f/5.6 and ISO 320. It is written before the image directory, as in
    // EncodeTiff.
    TIFFCreateEXIFDirectory(tif);
    TIFFSetField(tif, EXIFTAG_EXPOSURETIME, 0.01);
    TIFFSetField(tif, EXIFTAG_FNUMBER, 5.6);
    uint16_t iso[1] = {320};
    TIFFSetField(tif, EXIFTAG_ISOSPEEDRATINGS, 1, iso);
    uint64_t exifOffset = 0;
    TIFFWriteCustomDirectory(tif, &exifOffset);
    TIFFFreeDirectory(tif);
    TIFFCreateDirectory(tif);

    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 32803);  // colour filter array
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // One strip holds the whole image.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(tif, TIFFTAG_MAKE, "Testmaker");
    TIFFSetField(tif, TIFFTAG_MODEL, "Fixture One");
    const uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Testmaker Fixture One");
    const uint16_t dim[2] = {2, 2};
    TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, dim);
    // With a 2×2 repeat, the entries 0, 1, 1, 2 form the RGGB layout named above.
    const uint8_t pattern[4] = {0, 1, 1, 2};
    TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
    const float matrix[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, matrix);
    const float neutral[3] = {0.5f, 1.0f, 0.5f};
    TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    TIFFSetField(tif, TIFFTAG_EXIFIFD, exifOffset);
    std::vector<uint16_t> line(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        // Samples cycle through 1000 + 200 × ((x + y) mod 7), so they stay between 1000 and 2200.
        for (int x = 0; x < width; ++x) line[size_t(x)] = uint16_t(1000 + 200 * ((x + y) % 7));
        TIFFWriteScanline(tif, line.data(), uint32_t(y), 0);
    }
    TIFFWriteDirectory(tif);
    TIFFClose(tif);
    uint64_t size = 0;
    unsigned char* bytes = MemoryStreamRelease(stream, size);
    Bytes out(bytes, bytes + size);
    std::free(bytes);
    return out;
}

}  // namespace fixtures

#include <memory>

#include "api/image_record.h"

namespace fixtures {

// A public image record on the heap that frees the buffers a decoder placed
// into it.
struct Record {
    // holder is declared before img, so the AV_Image exists when the reference is bound. The
    // unique_ptr makes Record non-copyable.
    std::unique_ptr<AV_Image> holder{new AV_Image};
    AV_Image& img = *holder;
    explicit Record(const char* fileName = "") {
        InitImageRecord(&img, AV_RGB, AV_PixelInt);
        // snprintf cuts a long name to FileName's size and always terminates it.
        std::snprintf(img.FileName, sizeof img.FileName, "%s", fileName);
    }
    ~Record() { Release(); }
    // Each pointer is nulled after freeing, so an explicit Release followed by the destructor
    // frees nothing twice.
    void Release() {
        std::free(img.Data);
        std::free(img.Info.IccInputProfile);
        std::free(img.Info.AlphaData);
        // The record owns the landmark arrays of its face results.
        for (AV_FaceResult& face : img.Faces) {
            std::free(face.Landmarks);
            face.Landmarks = nullptr;
            face.LandmarkCount = 0;
        }
        img.Data = nullptr;
        img.Info.IccInputProfile = nullptr;
        img.Info.AlphaData = nullptr;
    }
    // y must lie within the decoded height. Lines are BytesPerLine apart, which can exceed width ×
    // channels.
    const uint8_t* Line(int y) const { return img.Data + size_t(y) * img.BytesPerLine; }
};

}  // namespace fixtures
