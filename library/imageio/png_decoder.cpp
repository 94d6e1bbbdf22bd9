/*
 * Decodes a PNG held in memory into the image record as 8-bit pixel-interleaved AV_RGB, with any
 * transparency split off into the record's alpha plane. LoadPngFromMemory checks the signature,
 * creates the libpng structures inside a PngRun and hands them to DecodeUnderJump, which makes
 * every libpng call under one setjmp. A libpng error jumps back there through PngFail and returns
 * -15, and PngRun's destructor frees whatever had been allocated. The declared size, resolution,
 * ICC profile and processed mark are copied before the image is validated, so they are set even
 * for a refused file. The record is converted to the requested layout only after the libpng
 * structures are gone.
 */
#include "imageio/png_decoder.h"

#include <png.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "imageio/exif_readers.h"
#include "imageio/png_memory_io.h"

namespace {

// Returned for every decode failure in this file, including a libpng error caught by the jump.
constexpr int32_t kPngFailed = -15;
constexpr double kDefaultFileGamma = 0.45455;
constexpr double kScreenGamma = 2.2;

// libpng structures and work buffers of one decode. They live in the frame
// of LoadPngFromMemory so that the jump back from a libpng error leaves
// nothing behind.
struct PngRun {
    png_structp png = nullptr;
    png_infop info = nullptr;
    unsigned char* row = nullptr;
    unsigned char* image = nullptr;
    png_bytep* rows = nullptr;
    // Runs on every exit from LoadPngFromMemory's inner block, including the early returns after a
    // failed create and the return after a jump; info is passed only once it has been created.
    ~PngRun() {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        std::free(row);
        std::free(image);
        std::free(rows);
    }
};

// Error handler: drops libpng's message and jumps to the setjmp in DecodeUnderJump, which then
// returns -15.
[[noreturn]] void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarnNothing(png_structp, png_const_charp) {}

// The bit depths the PNG standard allows for each colour type; any other colour type or depth
// refuses the image.
bool Accepted(int colorType, int depth) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case PNG_COLOR_TYPE_PALETTE:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case PNG_COLOR_TYPE_RGB:
        case PNG_COLOR_TYPE_GRAY_ALPHA:
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

// Splits RGBA rows into the record's RGB lines and the alpha plane.
void SplitAlpha(const unsigned char* rgba, AV_Image& img, int32_t line) {
    // Record lines are BytesPerLine apart and alpha lines Width apart; e.g. x = 2 reads RGBA bytes
    // 8 to 11, writes record bytes 6 to 8 and alpha byte 2.
    unsigned char* out = img.Data + size_t(line) * size_t(img.BytesPerLine);
    unsigned char* alpha = img.Info.AlphaData + size_t(line) * size_t(img.Width);
    for (int32_t x = 0; x < img.Width; ++x) {
        out[3 * x] = rgba[4 * x];
        out[3 * x + 1] = rgba[4 * x + 1];
        out[3 * x + 2] = rgba[4 * x + 2];
        alpha[x] = rgba[4 * x + 3];
    }
}

// Every libpng call of one decode runs here, under libpng's jump point.
// Nothing in this frame has a destructor.
int32_t DecodeUnderJump(CAE_LoadPNG& codec, PngRun& run, PngMemoryReader& reader, AV_Image& img) {
    png_structp png = run.png;
    png_infop info = run.info;
    // Non-zero when PngFail jumps back, whether from libpng itself or from PngReadFromMemory's
    // png_error; the buffers already in run are freed by its owner.
    if (setjmp(png_jmpbuf(png))) return kPngFailed;

    png_set_read_fn(png, &reader, PngReadFromMemory);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0, compression = 0, filter = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, &compression, &filter);
    // Recorded before any check, so the caller sees the declared size of a refused image too.
    codec.m_declaredWidth = int64_t(width);
    codec.m_declaredHeight = int64_t(height);

    // These markers stay when there is no pHYs chunk or its unit is not the metre.
    img.Info.ResolutionUnit = -32768;
    img.Info.ResolutionX = -1.0f;
    img.Info.ResolutionY = -1.0f;
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
        // Pixels per metre become pixels per centimetre, e.g. 3780 becomes 37.8; the encoder
        // scales unit 2 back by 100.
        img.Info.ResolutionX = float(resX * 0.01);
        img.Info.ResolutionY = float(resY * 0.01);
        img.Info.ResolutionUnit = 2;
    }

    png_charp name = nullptr;
    int iccCompression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(png, info, &name, &iccCompression, &profile, &profileLength) && profile &&
        profileLength > 0) {
        // libpng's profile belongs to the info structure that is destroyed with it, so the record
        // gets its own copy; when malloc fails the profile is left out.
        auto* copy = static_cast<unsigned char*>(std::malloc(profileLength));
        if (copy != nullptr) {
            std::memcpy(copy, profile, profileLength);
            img.Info.IccInputProfile = copy;
            img.Info.IccInputProfileSize = int32_t(profileLength);
        }
    }

    // The already-processed mark: a text chunk whose key begins with
    // "Comment" and whose text begins with the mark, both without regard to
    // case (the encoder writes the version text under "Comment").
    png_textp texts = nullptr;
    int textCount = 0;
    if (png_get_text(png, info, &texts, &textCount) > 0 && texts != nullptr) {
        for (int i = 0; i < textCount; ++i) {
            const png_text& t = texts[i];
            if (t.key != nullptr && strncasecmp(t.key, "Comment", 7) == 0 &&
                BeginsWithProcessedMark(t.text, t.text ? std::strlen(t.text) : 0))
                img.Info.AlreadyProcessed = 1;
        }
    }

    // The INT32_MAX bound matches the int32_t sizes that AllocateMemory and SplitAlpha take.
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX || !Accepted(colorType, depth) ||
        (interlace != PNG_INTERLACE_NONE && interlace != PNG_INTERLACE_ADAM7) ||
        compression != PNG_COMPRESSION_TYPE_BASE)
        return kPngFailed;
    // Makes png_read_image run all the Adam7 passes into full rows.
    if (interlace == PNG_INTERLACE_ADAM7) png_set_interlace_handling(png);

    // Kept when the file has no gAMA chunk, because png_get_gAMA then writes nothing.
    double fileGamma = kDefaultFileGamma;
    png_get_gAMA(png, info, &fileGamma);
    png_set_gamma(png, kScreenGamma, fileGamma);

    // These transforms bring every accepted type to 8-bit RGB, with alpha when the type carries it
    // or a tRNS chunk exists.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    bool alpha = colorType == PNG_COLOR_TYPE_GRAY_ALPHA || colorType == PNG_COLOR_TYPE_RGB_ALPHA;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        alpha = true;
    }
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    size_t pixelBytes = alpha ? 4 : 3;
    // Confirms that the transforms give 3 or 4 bytes a pixel, e.g. 400 bytes for a 100-pixel RGBA
    // row; otherwise the buffers sized below would not fit.
    if (png_get_rowbytes(png, info) != pixelBytes * width) return kPngFailed;

    // Everything the decode holds at once counts against one cap, checked
    // before the first allocation: the record's pixels and alpha plane, and
    // the row buffer, or for interlaced images the row table and the whole
    // RGBA image that is split afterwards.
    const bool interlaced = interlace == PNG_INTERLACE_ADAM7;
    const uint64_t pixels = uint64_t(width) * height;
    const uint64_t held = SaturatingSum({PixelBufferBytes(width, height, 3), alpha ? pixels : 0,
                                         !interlaced && alpha ? pixelBytes * width : 0,
                                         interlaced ? sizeof(png_bytep) * uint64_t(height) : 0,
                                         interlaced && alpha ? pixelBytes * pixels : 0});
    // A refused reservation ends the decode before any pixel buffer exists.
    if (codec.ReserveDecodeBytes(held) != 0) return kPngFailed;
    if (AllocateMemory(codec, img, int32_t(width), int32_t(height), AV_PixelInt, AV_RGB, alpha) < 0)
        return kPngFailed;

    const size_t stride = size_t(img.BytesPerLine);
    if (interlace == PNG_INTERLACE_NONE) {
        if (alpha) {
            // Alpha rows arrive as RGBA, so they pass through this buffer and are split line by
            // line.
            run.row = static_cast<unsigned char*>(std::malloc(pixelBytes * width));
            if (run.row == nullptr) return kPngFailed;
        }
        for (png_uint_32 y = 0; y < height; ++y) {
            if (alpha) {
                png_read_row(png, run.row, nullptr);
                SplitAlpha(run.row, img, int32_t(y));
            } else {
                // Without alpha a row is already 3 bytes a pixel and is read straight into the
                // record's line.
                png_read_row(png, img.Data + y * stride, nullptr);
            }
        }
    } else {
        // Adam7 passes revisit every row, so all rows must be addressable at once.
        run.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
        if (run.rows == nullptr) return kPngFailed;
        if (alpha) {
            // The whole RGBA image is held until every pass is done, then split.
            run.image = static_cast<unsigned char*>(std::malloc(size_t(pixelBytes) * width * height));
            if (run.image == nullptr) return kPngFailed;
            for (png_uint_32 y = 0; y < height; ++y) run.rows[y] = run.image + size_t(y) * pixelBytes * width;
        } else {
            for (png_uint_32 y = 0; y < height; ++y) run.rows[y] = img.Data + y * stride;
        }
        png_read_image(png, run.rows);
        if (alpha)
            for (png_uint_32 y = 0; y < height; ++y) SplitAlpha(run.rows[y], img, int32_t(y));
    }
    // Reads the chunks after the image data; an error there still jumps back and fails the decode.
    png_read_end(png, nullptr);
    return 0;
}

}  // namespace

int32_t LoadPngFromMemory(CAE_LoadPNG& codec, const unsigned char* data, uint64_t size, AV_Image& img) {
    // The eight-byte signature is checked before libpng is set up.
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) return kPngFailed;
    int32_t result = kPngFailed;
    {
        PngRun run;
        run.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngWarnNothing);
        if (run.png == nullptr) return kPngFailed;
        run.info = png_create_info_struct(run.png);
        if (run.info == nullptr) return kPngFailed;
        PngMemoryReader reader;
        reader.data = data;
        reader.size = size;
        result = DecodeUnderJump(codec, run, reader, img);
    }
    if (result != 0) return result;
    result = codec.ConvertToRequestedLayout(img);
    if (result != 0) return result;
    // Set only after the conversion has succeeded.
    img.Interleave = codec.m_requestedInterleave;
    img.Info.FileFormat = AV_FormatPNG;
    return 0;
}
