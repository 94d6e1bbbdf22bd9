#include "viewer/panels/cmyk_thumbnail.h"

#include <lcms2.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imageio/color_management.h"
#include "imageio/default_profiles.h"
#include "imageio/jpeg_decoder.h"
#include "imageio/load_image.h"

namespace viewer {

namespace {

constexpr int kMaxLinesPerRead = 16;

// The decoded samples of one CMYK file at the scaled size.
struct CmykSamples {
    unsigned char* pixels = nullptr;  // malloc, width x 4 bytes a line, no padding
    int width = 0;
    int height = 0;
    unsigned char* profile = nullptr;  // malloc, the embedded ICC profile or null
    uint32_t profileLength = 0;
};

enum class Decode { NotCmyk, Failed, Done };

// Every libjpeg call runs here, under the jump point of the error manager.
// Nothing in this frame has a destructor; what it allocates is handed out
// through `out` before any call that may jump, and freed by the caller.
Decode DecodeUnderJump(jpeg_decompress_struct* cinfo, JpegErrorManager* error, const unsigned char* data,
                       size_t size, int targetWidth, int targetHeight, CmykSamples* out) {
    if (setjmp(error->jump)) return Decode::Failed;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    for (int i = 0; i < 16; ++i) jpeg_save_markers(cinfo, JPEG_APP0 + i, 0xFFFF);
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return Decode::Failed;
    if (cinfo->jpeg_color_space != JCS_CMYK && cinfo->jpeg_color_space != JCS_YCCK) return Decode::NotCmyk;
    cinfo->out_color_space = JCS_CMYK;
    // As the image-file code decodes: no fancy upsampling, no block
    // smoothing.
    cinfo->do_fancy_upsampling = FALSE;
    cinfo->do_block_smoothing = FALSE;
    // The same cap as a full decode of the file.
    jpeg_calc_output_dimensions(cinfo);
    if (JpegDecodeBytes(cinfo) > kMaxImageBytes) return Decode::Failed;
    // The coarsest of libjpeg's scales that still covers the target.
    cinfo->scale_num = 1;
    cinfo->scale_denom = 1;
    for (unsigned denom = 8; denom > 1; denom /= 2) {
        if (cinfo->image_width / denom >= JDIMENSION(targetWidth) &&
            cinfo->image_height / denom >= JDIMENSION(targetHeight)) {
            cinfo->scale_denom = denom;
            break;
        }
    }
    jpeg_calc_output_dimensions(cinfo);
    cinfo->mem->max_memory_to_use = long(kMaxImageBytes);
    if (ReadJpegIccProfile(cinfo->marker_list, out->profile, out->profileLength) && out->profileLength == 0) {
        std::free(out->profile);
        out->profile = nullptr;
    }
    if (!jpeg_start_decompress(cinfo) || cinfo->output_components != 4 ||
        cinfo->rec_outbuf_height > kMaxLinesPerRead)
        return Decode::Failed;
    const size_t line = size_t(cinfo->output_width) * 4;
    out->pixels = static_cast<unsigned char*>(std::calloc(size_t(cinfo->output_height), line));
    if (out->pixels == nullptr) return Decode::Failed;
    out->width = int(cinfo->output_width);
    out->height = int(cinfo->output_height);
    JSAMPROW rows[kMaxLinesPerRead];
    while (cinfo->output_scanline < cinfo->output_height) {
        const JDIMENSION first = cinfo->output_scanline;
        JDIMENSION count = cinfo->output_height - first;
        if (count > JDIMENSION(cinfo->rec_outbuf_height)) count = JDIMENSION(cinfo->rec_outbuf_height);
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = out->pixels + size_t(first + i) * line;
        if (jpeg_read_scanlines(cinfo, rows, count) == 0) return Decode::Failed;
    }
    // Made-up data where the file is damaged or cut short: the image-file
    // code refuses such a file, so the thumbnail does too.
    if (cinfo->err->num_warnings > 0) return Decode::Failed;
    return Decode::Done;
}

// The source profile of the conversion: the embedded one when it is a CMYK
// profile that opens, otherwise the library's default CMYK profile.
cmsHPROFILE OpenCmykProfile(cmsContext context, DefaultProfileCache& defaults, const CmykSamples& samples) {
    if (samples.profile != nullptr) {
        cmsHPROFILE embedded = cmsOpenProfileFromMemTHR(context, samples.profile, samples.profileLength);
        if (embedded != nullptr && cmsGetColorSpace(embedded) == cmsSigCmykData) return embedded;
        if (embedded != nullptr) cmsCloseProfile(embedded);
    }
    uint32_t size = 0;
    const uint8_t* bytes = defaults.GetData(kDefaultProfileCmyk, &size);
    return bytes != nullptr ? cmsOpenProfileFromMemTHR(context, bytes, size) : nullptr;
}

// CMYK samples to an sRGB picture, pixel for pixel.
QImage ToSrgb(const CmykSamples& samples) {
    QImage picture;
    cmsContext context = cmsCreateContext(nullptr, nullptr);
    if (context == nullptr) return picture;
    DefaultProfileCache defaults;
    cmsHPROFILE source = OpenCmykProfile(context, defaults, samples);
    cmsHPROFILE srgb = cmsCreate_sRGBProfileTHR(context);
    cmsHTRANSFORM transform = nullptr;
    if (source != nullptr && srgb != nullptr) {
        // The pixel format and intent of the library's input conversion of
        // a JPEG's CMYK samples.
        const cmsUInt32Number format =
            CAE_ColorManagement::GetTransformFormat(AV_CMYK, AV_FormatJPEG, AV_PixelInt);
        transform = cmsCreateTransformTHR(context, source, format, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    }
    if (transform != nullptr) {
        picture = QImage(samples.width, samples.height, QImage::Format_RGB888);
        if (!picture.isNull()) {
            for (int y = 0; y < samples.height; ++y)
                cmsDoTransform(transform, samples.pixels + size_t(y) * size_t(samples.width) * 4,
                               picture.scanLine(y), cmsUInt32Number(samples.width));
        }
        cmsDeleteTransform(transform);
    }
    if (srgb != nullptr) cmsCloseProfile(srgb);
    if (source != nullptr) cmsCloseProfile(source);
    cmsDeleteContext(context);
    return picture;
}

}  // namespace

bool DecodeCmykJpegThumbnail(const unsigned char* data, size_t size, const QSize& target, QImage& picture,
                             bool* isCmyk) {
    picture = QImage();
    *isCmyk = false;
    if (data == nullptr || size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) return false;
    if (target.width() < 1 || target.height() < 1) return false;

    JpegErrorManager error;
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = InitJpegErrorManager(error);
    jpeg_create_decompress(&cinfo);
    CmykSamples samples;
    const Decode decoded =
        DecodeUnderJump(&cinfo, &error, data, size, target.width(), target.height(), &samples);
    jpeg_destroy_decompress(&cinfo);

    *isCmyk = decoded != Decode::NotCmyk;
    if (decoded == Decode::Done) {
        const QImage full = ToSrgb(samples);
        if (!full.isNull())
            picture = full.size() == target
                          ? full
                          : full.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    std::free(samples.pixels);
    std::free(samples.profile);
    return !picture.isNull();
}

}  // namespace viewer
