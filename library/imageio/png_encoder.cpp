// PNG encoder: 8-bit RGB or RGB with alpha, the version mark as a "Comment"
// text chunk, the output profile as iCCP and the resolution as pHYs.
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "imageio/encode_support.h"
#include "imageio/image_encoders.h"
#include "imageio/load_image.h"
#include "imageio/png_memory_io.h"

namespace {

// Name written into the iCCP chunk beside the output profile.
constexpr char kProfileName[] = "ICC profile embedded by ZIRIDA";
// The decoder looks for its processed mark only under text keys that begin with "Comment".
constexpr char kCommentKey[] = "Comment";

// The error pointer is the codec given at creation; the message is recorded there, and the jump
// makes Write return false.
void PngError(png_structp png, png_const_charp message) {
    auto* codec = static_cast<CAE_LoadImage*>(png_get_error_ptr(png));
    codec->SetMessage("PNG error in SaveImageFile_PNG: %s ", message ? message : "");
    png_longjmp(png, 1);
}

// Warnings do not stop the write.
void PngWarning(png_structp, png_const_charp) {}

// Everything one write needs; lives in the caller's frame so that it keeps
// its values across libpng's error jump.
struct PngJob {
    // Filled before Write's setjmp and not changed after it, so the values still hold after the
    // jump; row points to the caller's vector.
    png_structp png;
    png_infop info;
    PngMemoryWriter writer;
    const AV_Image* img;
    PixelBytes bytes;
    AlphaSource alpha;
    int32_t unit;  // kNoSaveResolution: none
    double x;
    double y;
    bool embedProfile;
    bool direct;  // rows are written as they are
    std::vector<unsigned char>* row;
};

// True once png_write_end completes; false after any libpng error, whose message PngError has
// already set.
bool Write(PngJob& job) {
    if (setjmp(png_jmpbuf(job.png))) return false;
    const AV_Image& img = *job.img;
    png_set_write_fn(job.png, &job.writer, PngWriteToMemory, PngFlushNothing);
    png_set_IHDR(job.png, job.info, static_cast<png_uint_32>(img.Width), static_cast<png_uint_32>(img.Height),
                 8, job.alpha != AlphaSource::None ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

    if (job.unit != kNoSaveResolution) {
        // Unit 2 is pixels per centimetre, times 100 for per metre; any other unit is taken as per
        // inch, e.g. 300 gives 11811.5 and then 11811, since adding 0.5 rounds. Values outside 1
        // to 2^32 - 1 write no pHYs chunk.
        const double scale = job.unit == 2 ? 100.0 : 1.0 / 0.0254;
        const double x = job.x * scale + 0.5;
        const double y = job.y * scale + 0.5;
        if (x >= 1.0 && y >= 1.0 && x < 4294967296.0 && y < 4294967296.0) {
            png_set_pHYs(job.png, job.info, static_cast<png_uint_32>(x), static_cast<png_uint_32>(y),
                         PNG_RESOLUTION_METER);
        }
    }

    png_text comment{};
    comment.compression = PNG_TEXT_COMPRESSION_NONE;
    comment.key = const_cast<png_charp>(kCommentKey);
    // The chunk's text is whatever donaldtracktick() returns, measured with strlen.
    comment.text = const_cast<png_charp>(donaldtracktick());
    comment.text_length = std::strlen(comment.text);
    png_set_text(job.png, job.info, &comment, 1);

    if (job.embedProfile) {
        png_set_iCCP(job.png, job.info, kProfileName, PNG_COMPRESSION_TYPE_BASE, img.Info.IccOutputProfile,
                     static_cast<png_uint_32>(img.Info.IccOutputProfileSize));
    }
    png_write_info(job.png, job.info);

    // Held in 64 bits so that the alpha offset Width x line is not computed in int.
    const int64_t planeWidth = img.Width;
    for (int32_t line = 0; line < img.Height; ++line) {
        const unsigned char* pixels =
            img.Data + static_cast<size_t>(img.BytesPerLine) * static_cast<size_t>(line);
        // An AV_RGB image without alpha already has PNG's row layout and skips packing.
        if (job.direct) {
            png_write_row(job.png, pixels);
            continue;
        }
        const unsigned char* alphaRow =
            job.alpha == AlphaSource::Plane ? img.Info.AlphaData + planeWidth * line : nullptr;
        // Builds the PNG row in the buffer from the pixel bytes and, for AlphaSource::Plane, from
        // this line of the alpha plane.
        PackRow(pixels, img.Width, job.bytes, job.alpha, alphaRow, false, job.row->data());
        png_write_row(job.png, job.row->data());
    }
    png_write_end(job.png, nullptr);
    return true;
}

}  // namespace

int32_t CAE_LoadPNG::SaveImageFile_PNG(unsigned char*& buffer, uint64_t& size, AV_Image& img) {
    // Reset first so that every failure leaves size 0; buffer is set only on success.
    size = 0;
    const int32_t prepared = PrepareImageForEncoding(*this, img, "SaveImageFile_PNG", kPngEncodeFailed);
    if (prepared != 0) return prepared;
    // Only RGB-family images are written, so gray, CMYK and Lab are refused rather than converted.
    if (img.ColorOrder == AV_Gray || img.ColorOrder == AV_CMYK || img.ColorOrder == AV_Lab) {
        SetMessage("Colour order %d cannot be written as PNG in SaveImageFile_PNG. ", img.ColorOrder);
        return kPngEncodeFailed;
    }

    PngJob job{};
    job.img = &img;
    job.bytes = PixelBytesOf(img.ColorOrder);
    job.alpha = ChooseAlpha(img);
    job.unit = GetSaveResolution(m_saveResolutionMode, m_defaultSaveResolution, img, job.x, job.y);
    job.embedProfile = HasEmbeddableOutputProfile(img) != 0;
    job.direct = img.ColorOrder == AV_RGB && job.alpha == AlphaSource::None;
    std::vector<unsigned char> row;
    // Four bytes a pixel is the most one packed row needs: RGB plus alpha.
    if (!job.direct) row.resize(static_cast<size_t>(img.Width) * 4);
    job.row = &row;

    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, static_cast<CAE_LoadImage*>(this), PngError,
                                      PngWarning);
    if (job.png) job.info = png_create_info_struct(job.png);
    if (!job.png || !job.info) {
        // Frees the write structure when only the info structure failed; when the write structure
        // itself is missing, null is passed.
        png_destroy_write_struct(job.png ? &job.png : nullptr, nullptr);
        SetMessage("Cannot create the PNG write structures in SaveImageFile_PNG. ");
        return kPngEncodeFailed;
    }

    const bool ok = Write(job);
    // Both structures are destroyed on either outcome; on failure the partial output is freed too,
    // and on success it passes to the caller.
    png_destroy_write_struct(&job.png, &job.info);
    if (!ok) {
        std::free(job.writer.buffer);
        return kPngEncodeFailed;
    }
    buffer = job.writer.buffer;
    size = job.writer.length;
    return 0;
}
