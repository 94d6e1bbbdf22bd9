// TIFF encoder: 8 bits per sample, LZW with horizontal predictor, one row per
// strip, the version mark as ImageDescription, the output profile as the ICC
// tag and the resolution.
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include "imageio/encode_support.h"
#include "imageio/image_encoders.h"
#include "imageio/load_image.h"
#include "imageio/memory_stream.h"

namespace {

// The name libtiff records for the memory stream opened in SaveImageFile_TIFF.
constexpr char kStreamName[] = "memTIFF";

// Error handler passed through the open options; `user` is the codec set in SaveImageFile_TIFF.
// The optional "module: " prefix and the message share one fixed buffer, and vsnprintf cuts off
// what does not fit. Returning 1 keeps libtiff from passing the message on to its global handler.
int TiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    char text[kMessageLength];
    int n = module ? std::snprintf(text, sizeof text, "%s: ", module) : 0;
    // A prefix that fails, or that would reach the buffer's end, is dropped by restarting at 0, so
    // text + n always stays inside the buffer.
    if (n < 0 || n >= static_cast<int>(sizeof text)) n = 0;
    std::vsnprintf(text + n, sizeof text - static_cast<size_t>(n), format, args);
    static_cast<CAE_LoadImage*>(user)->SetMessage("TIFF error in SaveImageFile_TIFF: %s ", text);
    return 1;
}

// Warnings are dropped: nothing is stored in the codec, and libtiff's global handler is not
// reached.
int TiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Every order other than CMYK, grey and Lab is tagged as RGB.
uint16_t PhotometricOf(int32_t order) {
    switch (order) {
        case AV_CMYK:
            return PHOTOMETRIC_SEPARATED;
        case AV_Gray:
            return PHOTOMETRIC_MINISBLACK;
        case AV_Lab:
            return PHOTOMETRIC_CIELAB;
        default:
            return PHOTOMETRIC_RGB;
    }
}

// Lets the unique_ptr in SaveImageFile_TIFF free the open options on every return, the exception
// path included.
struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// Writes tags and rows; false after a libtiff failure (message in the codec).
bool WriteImage(TIFF* tif, const AV_Image& img, int32_t resolutionMode, double defaultResolution) {
    const PixelBytes bytes = PixelBytesOf(img.ColorOrder);
    const AlphaSource alpha = ChooseAlpha(img);
    const bool lab = img.ColorOrder == AV_Lab;
    // One extra sample for alpha: RGB with an alpha plane gives 4 samples.
    const uint16_t samples = static_cast<uint16_t>(bytes.colorCount + (alpha != AlphaSource::None ? 1 : 0));

    // The && chain stops at the first refused tag, and libtiff reports the refusal through
    // TiffError into the codec.
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(img.Width)) &&
              TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(img.Height)) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PhotometricOf(img.ColorOrder));

    double x = 0.0, y = 0.0;
    // kNoSaveResolution writes only the unit NONE. Otherwise unit 2 is written as centimetres and
    // any other unit as inches.
    const int32_t unit = GetSaveResolution(resolutionMode, defaultResolution, img, x, y);
    if (unit == kNoSaveResolution) {
        ok = ok && TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE);
    } else {
        ok = ok && TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(x)) &&
             TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(y)) &&
             TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, unit == 2 ? RESUNIT_CENTIMETER : RESUNIT_INCH);
    }
    if (alpha != AlphaSource::None) {
        // Unassociated alpha: the colour samples are written without being multiplied by alpha.
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        ok = ok && TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // One row per strip makes each TIFFWriteScanline call its own LZW-compressed strip.
    ok = ok && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples) &&
         TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1) &&
         TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
         TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
         TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, donaldtracktick());
    // The tag is written only when HasEmbeddableOutputProfile holds, with the size as 32 bits.
    if (ok && HasEmbeddableOutputProfile(img)) {
        ok = TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(img.Info.IccOutputProfileSize),
                          img.Info.IccOutputProfile);
    }
    if (!ok) return false;

    // Without alpha or Lab, in stored channel order and with no bytes between pixels, the first
    // Width * samples bytes of a line are the TIFF row. Every other case is packed by PackRow.
    const bool direct =
        alpha == AlphaSource::None && !lab && !bytes.reversed && bytes.stride == bytes.colorCount;
    // Holds one packed scanline: a 1000-pixel RGBA image gives 4000 bytes. Source lines are
    // stepped by BytesPerLine, so line padding is skipped.
    std::vector<unsigned char> row(static_cast<size_t>(img.Width) * samples);
    const int64_t planeWidth = img.Width;
    for (int32_t line = 0; line < img.Height; ++line) {
        const unsigned char* pixels =
            img.Data + static_cast<size_t>(img.BytesPerLine) * static_cast<size_t>(line);
        if (direct) {
            std::copy(pixels, pixels + row.size(), row.begin());
        } else {
            const unsigned char* alphaRow =
                alpha == AlphaSource::Plane ? img.Info.AlphaData + planeWidth * line : nullptr;
            PackRow(pixels, img.Width, bytes, alpha, alphaRow, lab, row.data());
        }
        // Any failed line aborts. The directory is written only after every line, and
        // TIFFWriteDirectory returns 1 on success.
        if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(line), 0) != 1) return false;
    }
    return TIFFWriteDirectory(tif) == 1;
}

}  // namespace

int32_t CAE_LoadTiff::SaveImageFile_TIFF(unsigned char*& buffer, uint64_t& size, AV_Image& img) {
    // Cleared first so that every failure reports a length of 0.
    size = 0;
    try {
        const int32_t prepared = PrepareImageForEncoding(*this, img, "SaveImageFile_TIFF", kTiffEncodeFailed);
        if (prepared != 0) return prepared;
        if (buffer != nullptr) {
            SetMessage("Output buffer not empty in SaveImageFile_TIFF. ");
            return kTiffOpenFailed;
        }

        // The handlers are set for this open only, with this codec as user data, so libtiff's
        // messages end up in this codec.
        std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
        if (!options) return kTiffOpenFailed;
        TIFFOpenOptionsSetErrorHandlerExtR(options.get(), TiffError, static_cast<CAE_LoadImage*>(this));
        TIFFOpenOptionsSetWarningHandlerExtR(options.get(), TiffWarning, nullptr);

        MemoryStream stream;
        // Opened for writing with no initial buffer; the stream grows as libtiff writes.
        if (MemoryStreamOpen(stream, nullptr, 0, 'w') != 0) {
            SetMessage("Cannot open a memory stream in SaveImageFile_TIFF. ");
            return kTiffOpenFailed;
        }
        TIFF* tif = MemoryStreamTiffOpen(stream, kStreamName, "w", options.get());
        if (!tif) return kTiffOpenFailed;

        const bool written = WriteImage(tif, img, m_saveResolutionMode, m_defaultSaveResolution);
        // Runs whether or not the write succeeded, and before the release, so every byte reaches
        // the stream before it is taken.
        TIFFClose(tif);  // flushes and closes the stream; its buffer stays with it
        if (!written) return kTiffEncodeFailed;
        uint64_t length = 0;
        // Hands the encoded bytes and their length to the caller through `buffer` and `size`.
        unsigned char* bytes = MemoryStreamRelease(stream, length);
        if (!bytes) {
            SetMessage("Memory stream lost its bytes in SaveImageFile_TIFF. ");
            return kTiffEncodeFailed;
        }
        buffer = bytes;
        size = length;
        return 0;
    } catch (const std::exception& e) {
        SetMessage("Exception in SaveImageFile_TIFF: %s ", e.what());
        return kTiffEncodeFailed;
    }
}
