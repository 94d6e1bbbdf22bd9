#include "imageio/tiff_decoder.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imageio/exif_readers.h"
#include "imageio/memory_stream.h"

namespace {

constexpr int32_t kTiffOpenFailed = -5;
constexpr int32_t kTiffUnsupported = -13;
constexpr int32_t kTiffFailed = -14;

// Sample layouts the decoder turns into record pixels.
enum class Layout { Grey, GreyAlpha, Palette, Rgb8, Rgb16, Rgba8, Cmyk, CmykAlpha, Lab8, LabAlpha, Lab16 };

struct Shape {
    uint32_t width = 0, height = 0, rowsPerStrip = 1;
    uint16_t bits = 0, photometric = 0, samples = 0, planar = 0, extraCount = 0;
};

int TiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    char text[kMessageLength];
    int n = module ? snprintf(text, sizeof text, "%s: ", module) : 0;
    if (n < 0 || n >= int(sizeof text)) n = 0;
    vsnprintf(text + n, sizeof text - size_t(n), format, args);
    static_cast<CAE_LoadImage*>(user)->SetMessage("%s", text);
    return 1;
}

int TiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Picks the layout or the failure code for the tags of the first directory.
int32_t Classify(const Shape& s, Layout& layout) {
    bool rgb3 = s.photometric == PHOTOMETRIC_RGB && s.samples == 3;
    if (rgb3 && ((s.bits != 8 && s.bits != 16) || s.rowsPerStrip == 0 || s.planar == PLANARCONFIG_SEPARATE))
        return kTiffFailed;
    // Separate planes are decoded only as the refused 3-sample RGB above.
    if (s.planar != PLANARCONFIG_CONTIG) return kTiffUnsupported;
    switch (s.photometric) {
        case PHOTOMETRIC_MINISWHITE:
        case PHOTOMETRIC_MINISBLACK:
            if (s.samples == 1 && s.bits == 8) return layout = Layout::Grey, 0;
            // Grey with alpha, as the encoder writes a grey image with an
            // alpha plane.
            if (s.samples == 2 && s.bits == 8 && s.extraCount == 1) return layout = Layout::GreyAlpha, 0;
            break;
        case PHOTOMETRIC_RGB:
            if (rgb3) return layout = s.bits == 8 ? Layout::Rgb8 : Layout::Rgb16, 0;
            if (s.samples == 4 && s.bits == 8 && s.extraCount == 1) return layout = Layout::Rgba8, 0;
            break;
        case PHOTOMETRIC_PALETTE:
            if (s.samples == 1 && s.bits == 8) return layout = Layout::Palette, 0;
            break;
        case PHOTOMETRIC_SEPARATED:
            if (s.samples == 4 && s.bits == 8) return layout = Layout::Cmyk, 0;
            if (s.samples == 5 && s.bits == 8 && s.extraCount == 1) return layout = Layout::CmykAlpha, 0;
            break;
        case PHOTOMETRIC_CIELAB:
        case PHOTOMETRIC_ICCLAB:
            if (s.samples == 3 && (s.bits == 8 || s.bits == 16))
                return layout = s.bits == 8 ? Layout::Lab8 : Layout::Lab16, 0;
            // L*a*b* with alpha, as the encoder writes a Lab image with an
            // alpha plane.
            if (s.samples == 4 && s.bits == 8 && s.extraCount == 1) return layout = Layout::LabAlpha, 0;
            break;
        default:
            break;
    }
    return kTiffUnsupported;
}

int32_t OrderOf(uint16_t photometric) {
    switch (photometric) {
        case PHOTOMETRIC_CIELAB:
        case PHOTOMETRIC_ICCLAB:
            return AV_Lab;
        case PHOTOMETRIC_SEPARATED:
            return AV_CMYK;
        case PHOTOMETRIC_MINISWHITE:
        case PHOTOMETRIC_MINISBLACK:
            return AV_Gray;
        default:
            return AV_RGB;
    }
}

// Output byte of each 8-bit sample value, per channel (one channel for grey,
// three for a palette).
bool BuildLookup(TIFF* tif, const Shape& s, std::vector<uint8_t> (&lut)[3]) {
    for (auto& t : lut) t.resize(256);
    if (s.photometric != PHOTOMETRIC_PALETTE) {
        for (int i = 0; i < 256; ++i)
            lut[0][i] = uint8_t(s.photometric == PHOTOMETRIC_MINISWHITE ? 255 - i : i);
        return true;
    }
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) != 1 || !r || !g || !b) return false;
    bool wide = false;
    for (int i = 0; i < 256; ++i) wide = wide || r[i] > 255 || g[i] > 255 || b[i] > 255;
    int shift = wide ? 8 : 0;
    for (int i = 0; i < 256; ++i) {
        lut[0][i] = uint8_t(r[i] >> shift);
        lut[1][i] = uint8_t(g[i] >> shift);
        lut[2][i] = uint8_t(b[i] >> shift);
    }
    return true;
}

// Writes one scanline into record line y (and the alpha plane).
void ConvertLine(Layout layout, const uint8_t* in, const std::vector<uint8_t> (&lut)[3], AV_Image& img,
                 uint32_t y) {
    const uint32_t w = uint32_t(img.Width);
    uint8_t* out = img.Data + size_t(y) * size_t(img.BytesPerLine);
    uint8_t* alpha = img.Info.AlphaData ? img.Info.AlphaData + size_t(y) * w : nullptr;
    auto high = [in](size_t i) {
        uint16_t v;
        std::memcpy(&v, in + 2 * i, 2);
        return uint8_t(v >> 8);
    };
    switch (layout) {
        case Layout::Grey:
            for (uint32_t x = 0; x < w; ++x) out[x] = lut[0][in[x]];
            break;
        case Layout::GreyAlpha:
            for (uint32_t x = 0; x < w; ++x) {
                out[x] = lut[0][in[2 * x]];
                if (alpha) alpha[x] = in[2 * x + 1];
            }
            break;
        case Layout::Palette:
            for (uint32_t x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) out[3 * x + c] = lut[c][in[x]];
            break;
        case Layout::Rgb8:
        case Layout::Lab8:
            std::memcpy(out, in, size_t(w) * 3);
            break;
        case Layout::Rgb16:
        case Layout::Lab16:
            for (size_t i = 0; i < size_t(w) * 3; ++i) out[i] = high(i);
            break;
        case Layout::Cmyk:
            std::memcpy(out, in, size_t(w) * 4);
            break;
        case Layout::Rgba8:
        case Layout::LabAlpha:
        case Layout::CmykAlpha: {
            const int colour = layout == Layout::CmykAlpha ? 4 : 3;
            for (uint32_t x = 0; x < w; ++x) {
                std::memcpy(out + colour * x, in + (colour + 1) * x, size_t(colour));
                if (alpha) alpha[x] = in[(colour + 1) * x + colour];
            }
            break;
        }
    }
}

int32_t DecodeOpen(CAE_LoadTiff& codec, TIFF* tif, uint64_t dataSize, AV_Image& img) {
    uint16_t unit = 0;
    float resX = -1.0f, resY = -1.0f;
    bool hasUnit = TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit) == 1;
    bool hasX = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &resX) == 1;
    bool hasY = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &resY) == 1;
    if (hasX && hasY) {
        img.Info.ResolutionX = resX;
        img.Info.ResolutionY = resY;
    }
    if (!hasUnit)
        img.Info.ResolutionUnit = (hasX && hasY && resX > 1.0f && resY > 1.0f) ? 1 : -32768;
    else if (unit == RESUNIT_CENTIMETER)
        img.Info.ResolutionUnit = 2;
    else if (unit == RESUNIT_INCH)
        img.Info.ResolutionUnit = 1;
    else if (unit == RESUNIT_NONE)
        img.Info.ResolutionUnit = 0;

    Shape s;
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &s.rowsPerStrip);
    uint16_t* extraList = nullptr;
    TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &s.extraCount, &extraList);
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &s.width) != 1 ||
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &s.height) != 1 ||
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &s.bits) != 1 ||
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &s.photometric) != 1 ||
        TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &s.samples) != 1 ||
        TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &s.planar) != 1 || TIFFIsTiled(tif) || s.width == 0 ||
        s.height == 0)
        return kTiffFailed;
    codec.m_declaredWidth = int64_t(s.width);
    codec.m_declaredHeight = int64_t(s.height);
    Layout layout = Layout::Grey;
    int32_t result = Classify(s, layout);
    if (result != 0) return result;

    uint32_t iccLength = 0;
    void* icc = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &iccLength, &icc) == 1 && icc != nullptr && iccLength > 0) {
        auto* copy = static_cast<unsigned char*>(std::malloc(iccLength));
        if (copy != nullptr) {
            std::memcpy(copy, icc, iccLength);
            img.Info.IccInputProfile = copy;
            img.Info.IccInputProfileSize = int32_t(iccLength);
        }
    }

    std::vector<uint8_t> lut[3];
    if ((layout == Layout::Grey || layout == Layout::GreyAlpha || layout == Layout::Palette) &&
        !BuildLookup(tif, s, lut))
        return kTiffFailed;

    int32_t order = OrderOf(s.photometric);
    if (s.width > uint32_t(INT32_MAX) || s.height > uint32_t(INT32_MAX)) {
        codec.SetMessage("AllocateMemory error (image size %d x %d). ", int32_t(s.width), int32_t(s.height));
        return -8;
    }
    int32_t width = int32_t(s.width), height = int32_t(s.height);
    const int channels = order == AV_CMYK ? 4 : 3;
    int64_t bytesPerLine = AlignedLineBytes(width, channels);
    bool alpha = layout == Layout::Rgba8 || layout == Layout::CmykAlpha || layout == Layout::GreyAlpha ||
                 layout == Layout::LabAlpha;
    uint64_t expected = (uint64_t(s.samples) * s.bits * s.width + 7) / 8;
    if (uint64_t(TIFFScanlineSize64(tif)) != expected) return kTiffFailed;

    // Pixel buffer, alpha plane and line buffer are held at once and are
    // checked against the cap together, before any of them exists.
    result = codec.ReserveDecodeBytes(
        SaturatingSum({PixelBufferBytes(width, height, channels),
                       alpha ? uint64_t(width) * uint64_t(height) : 0, expected + 8}));
    if (result != 0) return result;
    // Uncompressed strips hold exactly their lines: data shorter than that
    // cannot fill the declared image.
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_NONE && expected * s.height > dataSize) {
        codec.SetMessage("TIFF data of %llu bytes cannot hold %u uncompressed lines of %llu bytes. ",
                         static_cast<unsigned long long>(dataSize), s.height,
                         static_cast<unsigned long long>(expected));
        return kTiffFailed;
    }

    result = AllocatePixelBuffer(codec, img, width, height, bytesPerLine);
    int32_t alphaResult = AllocateAlphaPlane(codec, img, width, height, alpha && result == 0);
    if (alphaResult != 0) return alphaResult;
    if (result != 0) return result;
    img.Width = width;
    img.Height = height;
    img.BytesPerLine = int32_t(bytesPerLine);
    img.Interleave = AV_PixelInt;
    img.ColorOrder = order;

    if (img.Data == nullptr) return -8;
    std::vector<uint8_t> line(size_t(expected) + 8);
    for (uint32_t y = 0; y < s.height; ++y) {
        // An unreadable line fails the decode with libtiff's message.
        if (TIFFReadScanline(tif, line.data(), y, 0) < 0) return kTiffFailed;
        ConvertLine(layout, line.data(), lut, img, y);
    }
    if (s.photometric == PHOTOMETRIC_CIELAB) {
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* p = img.Data + size_t(y) * size_t(bytesPerLine);
            for (int32_t x = 0; x < width; ++x) {
                p[3 * x + 1] = uint8_t(p[3 * x + 1] + 128);
                p[3 * x + 2] = uint8_t(p[3 * x + 2] + 128);
            }
        }
    }
    result = codec.ConvertToRequestedLayout(img);
    if (result != 0) return result;
    ReadTiffExifInfo(codec, &img.Info, tif);
    img.Interleave = codec.m_requestedInterleave;
    img.Info.FileFormat = AV_FormatTIFF;
    return 0;
}

// Whether libtiff is to read the offset and byte-count tables of the first
// image of a TIFF of `size` bytes laid out as `layout` on demand, entry by
// entry as strips are read (open mode "O"), rather than whole when it
// opens the file: when it would hold them (kBlockTableBytes a block) in
// more memory than the whole file takes. No writer lays strips out so,
// each holding bytes of its own; read whole, such tables would make a file
// refused before its decode cost several times its size. Smaller tables
// are read whole, which lets libtiff mend the byte counts some writers get
// wrong.
bool TablesOnDemand(const TiffFirstImageBlocks& layout, uint64_t size) {
    return layout.known && layout.blocks > size / kBlockTableBytes;
}

}  // namespace

int32_t LoadTiffFromMemory(CAE_LoadTiff& codec, const unsigned char* data, uint64_t size, AV_Image& img) {
    // libtiff reads the whole offset and byte-count tables when it opens
    // the file, or as the strips are read: tables costing more than the
    // image are refused first, and those costing more than the file are
    // read on demand.
    const TiffFirstImageBlocks layout = ReadTiffFirstImageBlocks(data, size);
    if (layout.known && BlockTablesTooLarge(layout.blocks, layout.imageBytes)) {
        codec.SetMessage("AllocateMemory error. %llu %s.", static_cast<unsigned long long>(layout.blocks),
                         layout.tiled ? "tiles" : "strips");
        codec.SetLimitReason(BlockTablesReason(layout.blocks, layout.tiled, layout.imageBytes));
        return -8;
    }
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return kTiffOpenFailed;
    TIFFOpenOptionsSetErrorHandlerExtR(options, TiffError, &codec);
    TIFFOpenOptionsSetWarningHandlerExtR(options, TiffWarning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kMaxImageBytes));
    MemoryStream stream;
    TIFF* tif = nullptr;
    int32_t result = kTiffOpenFailed;
    if (MemoryStreamOpen(stream, data, size, 'r') == 0)
        tif =
            MemoryStreamTiffOpen(stream, kTiffStreamName, TablesOnDemand(layout, size) ? "rO" : "r", options);
    if (tif != nullptr) {
        try {
            result = DecodeOpen(codec, tif, size, img);
        } catch (...) {
            result = kTiffFailed;
        }
        TIFFClose(tif);
    }
    TIFFOpenOptionsFree(options);
    return result;
}
