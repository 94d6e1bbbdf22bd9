// JPEG encoder: baseline JPEG at the codec's quality with the version mark in
// a COM marker, the output profile in APP2 markers and the JFIF density.
// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>  // jpeglib.h needs size_t and FILE declared first
#include <cstdio>

#include <jpeglib.h>

#include <cstddef>
#include <cstdio>
// jerror.h after jpeglib.h: its macros use the library's types.
#include <jerror.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "imageio/encode_support.h"
#include "imageio/image_encoders.h"
#include "imageio/load_image.h"

#ifndef JCS_EXTENSIONS
#error "the JPEG encoder needs the extended colour spaces of libjpeg-turbo"
#endif

namespace {

// Profile bytes one APP2 marker carries and the number of markers a profile
// may span (the sequence number is one byte).
constexpr uint64_t kIccBytesPerMarker = 65519;
constexpr uint64_t kMaxIccMarkers = 255;
// Largest file handed out: the export reports the size as int32.
constexpr size_t kMaxJpegBytes = INT32_MAX;
constexpr size_t kFirstBufferBytes = 64 * 1024;

// Destination that grows one malloc'ed buffer; the buffer stays reachable
// for release when libjpeg fails half way.
struct MemoryDestination {
    jpeg_destination_mgr pub;
    unsigned char* buffer = nullptr;
    size_t capacity = 0;
    size_t used = 0;
};

void InitDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    dest->buffer = static_cast<unsigned char*>(std::malloc(kFirstBufferBytes));
    if (!dest->buffer) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    dest->capacity = kFirstBufferBytes;
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = dest->capacity;
}

boolean GrowDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    const size_t grown = std::min(dest->capacity * 2, kMaxJpegBytes);
    if (grown <= dest->capacity) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    auto* bigger = static_cast<unsigned char*>(std::realloc(dest->buffer, grown));
    if (!bigger) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 2);
    dest->buffer = bigger;
    dest->pub.next_output_byte = bigger + dest->capacity;
    dest->pub.free_in_buffer = grown - dest->capacity;
    dest->capacity = grown;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    dest->used = dest->capacity - dest->pub.free_in_buffer;
}

struct JpegInput {
    J_COLOR_SPACE space;
    int components;
};

// The input colour space libjpeg reads each colour order as; alpha bytes
// are skipped by the extended spaces.
JpegInput InputOf(int32_t order) {
    switch (order) {
        case AV_BGR:
            return {JCS_EXT_BGR, 3};
        case AV_Gray:
            return {JCS_GRAYSCALE, 1};
        case AV_CMYK:
            return {JCS_CMYK, 4};
        case AV_BGRA:
            return {JCS_EXT_BGRX, 4};
        case AV_RGBA:
            return {JCS_EXT_RGBX, 4};
        case AV_ABGR:
            return {JCS_EXT_XBGR, 4};
        case AV_ARGB:
            return {JCS_EXT_XRGB, 4};
        default:
            return {JCS_EXT_RGB, 3};
    }
}

// Everything one compression needs; lives in the caller's frame so that it
// keeps its values across the error jump.
struct JpegJob {
    JpegErrorManager error;
    jpeg_compress_struct cinfo;
    MemoryDestination dest;
    const unsigned char* rows;
    size_t step;
    int width;
    int height;
    JpegInput input;
    int quality;
    int32_t densityUnit;  // kNoSaveResolution: none
    double densityX;
    double densityY;
    const unsigned char* profile;
    unsigned int profileSize;
    const std::vector<CAE_LoadJPG::ExtraMarker>* extraMarkers;
    bool created;
};

// Runs the compression; false after a libjpeg error (message in the job's
// error manager). Only the job changes between the jump point and a jump.
bool Compress(JpegJob& job) {
    job.cinfo.err = InitJpegErrorManager(job.error);
    if (setjmp(job.error.jump)) return false;
    jpeg_create_compress(&job.cinfo);
    job.created = true;

    job.dest.pub.init_destination = InitDestination;
    job.dest.pub.empty_output_buffer = GrowDestination;
    job.dest.pub.term_destination = TermDestination;
    job.cinfo.dest = &job.dest.pub;

    job.cinfo.image_width = static_cast<JDIMENSION>(job.width);
    job.cinfo.image_height = static_cast<JDIMENSION>(job.height);
    job.cinfo.input_components = job.input.components;
    job.cinfo.in_color_space = job.input.space;
    jpeg_set_defaults(&job.cinfo);
    jpeg_set_quality(&job.cinfo, job.quality, TRUE);
    if (job.densityUnit != kNoSaveResolution) {
        const double density = std::clamp((job.densityX + job.densityY) * 0.5 + 0.5, 1.0, 65535.0);
        job.cinfo.density_unit = static_cast<UINT8>(job.densityUnit);
        job.cinfo.X_density = job.cinfo.Y_density = static_cast<UINT16>(density);
    }

    jpeg_start_compress(&job.cinfo, TRUE);
    const char* mark = donaldtracktick();
    jpeg_write_marker(&job.cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(mark),
                      static_cast<unsigned int>(std::strlen(mark)));
    for (const CAE_LoadJPG::ExtraMarker& m : *job.extraMarkers)
        jpeg_write_marker(&job.cinfo, m.code, m.data, m.length);
    if (job.profile) jpeg_write_icc_profile(&job.cinfo, job.profile, job.profileSize);

    while (job.cinfo.next_scanline < job.cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(job.rows + job.step * job.cinfo.next_scanline);
        jpeg_write_scanlines(&job.cinfo, &row, 1);
    }
    jpeg_finish_compress(&job.cinfo);
    return true;
}

}  // namespace

int32_t CAE_LoadJPG::SaveImageFile_IJG(unsigned char*& buffer, uint64_t& size, AV_Image& img) {
    size = 0;
    const int32_t prepared = PrepareImageForEncoding(*this, img, "SaveImageFile_IJG", kJpegEncodeFailed);
    if (prepared != 0) return prepared;
    if (img.ColorOrder == AV_Lab) {
        SetMessage("Lab images cannot be written as JPEG in SaveImageFile_IJG. ");
        return kJpegEncodeFailed;
    }

    JpegJob job{};
    job.input = InputOf(img.ColorOrder);
    job.quality = m_quality;
    job.extraMarkers = &m_extraMarkers;

    // Orientations other than upright are written as an upright copy.
    const int16_t orientation = m_writeUpright ? img.Info.Orientation : int16_t(1);
    cv::Mat upright;
    if (orientation >= 2 && orientation <= 8) {
        try {
            upright = OrientImage(img);
        } catch (const std::exception&) {
            SetMessage("Memory allocation error in SaveImageFile_IJG. ");
            return kJpegEncodeFailed;
        }
        job.rows = upright.data;
        job.step = upright.step;
        job.width = upright.cols;
        job.height = upright.rows;
    } else {
        job.rows = img.Data;
        job.step = static_cast<size_t>(img.BytesPerLine);
        job.width = img.Width;
        job.height = img.Height;
    }

    job.densityUnit =
        GetSaveResolution(m_saveResolutionMode, m_defaultSaveResolution, img, job.densityX, job.densityY);
    if (OrientationTransposes(orientation)) std::swap(job.densityX, job.densityY);

    if (HasEmbeddableOutputProfile(img)) {
        const auto profileSize = static_cast<uint64_t>(img.Info.IccOutputProfileSize);
        if (profileSize > kIccBytesPerMarker * kMaxIccMarkers) {
            SetMessage("ICC profile of %llu bytes too large for JPEG in SaveImageFile_IJG. ",
                       static_cast<unsigned long long>(profileSize));
            return kJpegEncodeFailed;
        }
        job.profile = img.Info.IccOutputProfile;
        job.profileSize = static_cast<unsigned int>(profileSize);
    }

    const bool ok = Compress(job);
    if (!ok)
        SetMessage("JPEG error in SaveImageFile_IJG: %s ",
                   JpegLastMessage(reinterpret_cast<j_common_ptr>(&job.cinfo)).c_str());
    if (job.created) jpeg_destroy_compress(&job.cinfo);
    if (!ok) {
        std::free(job.dest.buffer);
        return kJpegEncodeFailed;
    }
    buffer = job.dest.buffer;
    size = job.dest.used;
    return 0;
}
