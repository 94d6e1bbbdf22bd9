#include "source_completeness.h"

#include <cstddef>  // jpeglib.h needs size_t and FILE declared first
#include <cstdio>

#include <jpeglib.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// ---- JPEG ---------------------------------------------------------------

struct JpegCheck {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char firstWarning[JMSG_LENGTH_MAX];
};

void JpegCheckExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegCheck*>(cinfo->err)->jump, 1); }

void JpegCheckOutput(j_common_ptr) {}

// Level -1 is a warning: data libjpeg had to make up or skip.
void JpegCheckEmit(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* check = reinterpret_cast<JpegCheck*>(cinfo->err);
    if (check->pub.num_warnings++ == 0) check->pub.format_message(cinfo, check->firstWarning);
}

// Every libjpeg call under the one jump point, in a frame without objects
// that need destructors. 0 complete, 1 warned, 2 libjpeg gave up.
int DecodeJpegQuietly(jpeg_decompress_struct& cinfo, JpegCheck& check, const unsigned char* data, size_t size,
                      unsigned char* volatile* row) {
    if (setjmp(check.jump) != 0) return 2;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // Every entropy-coded byte is still decoded at 1/8 scale, which is where
    // libjpeg finds missing and corrupt data; only the pixels come cheaper.
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * size_t(cinfo.output_components);
    *row = static_cast<unsigned char*>(std::malloc(stride > 0 ? stride : 1));
    if (*row == nullptr) return 2;
    JSAMPROW rows[1] = {*row};
    while (cinfo.output_scanline < cinfo.output_height) {
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
    }
    jpeg_finish_decompress(&cinfo);
    return check.pub.num_warnings > 0 ? 1 : 0;
}

std::string JpegReason(const unsigned char* data, size_t size) {
    jpeg_decompress_struct cinfo;
    JpegCheck check;
    std::memset(check.firstWarning, 0, sizeof check.firstWarning);
    cinfo.err = jpeg_std_error(&check.pub);
    check.pub.error_exit = JpegCheckExit;
    check.pub.output_message = JpegCheckOutput;
    check.pub.emit_message = JpegCheckEmit;
    jpeg_create_decompress(&cinfo);
    unsigned char* volatile row = nullptr;
    const int outcome = DecodeJpegQuietly(cinfo, check, data, size, &row);
    jpeg_destroy_decompress(&cinfo);
    std::free(row);
    // A file libjpeg gives up on without having warned is the decoder's to
    // refuse; one cut inside its header warns first.
    if (outcome == 0 || check.pub.num_warnings == 0) return std::string();
    return std::string("incomplete or corrupt JPEG data (") + check.firstWarning + ")";
}

// ---- PNG ----------------------------------------------------------------

uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

std::string PngReason(const unsigned char* data, size_t size) {
    size_t at = 8;
    while (at + 8 <= size) {
        const uint64_t length = BigEndian32(data + at);
        // Length, type, data and CRC.
        const uint64_t end = uint64_t(at) + 12 + length;
        if (end > size) break;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return std::string();
        at = size_t(end);
    }
    return "the PNG file ends before its last chunk: rows are missing";
}

// ---- TIFF ---------------------------------------------------------------

struct MemoryFile {
    const unsigned char* data;
    toff_t size;
    toff_t at;
};

tmsize_t TiffRead(thandle_t handle, void* buffer, tmsize_t count) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (count < 0 || file->at >= file->size) return 0;
    const toff_t left = file->size - file->at;
    const toff_t n = toff_t(count) < left ? toff_t(count) : left;
    std::memcpy(buffer, file->data + file->at, size_t(n));
    file->at += n;
    return tmsize_t(n);
}

tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR) base = file->at;
    if (whence == SEEK_END) base = file->size;
    file->at = base + offset;
    return file->at;
}

int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size; }
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}
int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

std::string TiffReason(const unsigned char* data, size_t size) {
    MemoryFile file{data, toff_t(size), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return std::string();
    TIFFOpenOptionsSetErrorHandlerExtR(options, TiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, TiffQuiet, nullptr);
    TIFF* tif = TIFFClientOpenExt("source", "rm", &file, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize,
                                  TiffMap, TiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (tif == nullptr) {
        // The first directory is often written last: a file cut short has
        // lost it. Any other file libtiff cannot open is the decoder's to
        // refuse.
        const bool little = data[0] == 'I';
        const auto value = [&](size_t at, size_t bytes) {
            uint64_t v = 0;
            for (size_t i = 0; i < bytes; ++i)
                v |= uint64_t(data[at + (little ? i : bytes - 1 - i)]) << (8 * i);
            return v;
        };
        const uint64_t directory = size >= 8 ? value(4, 4) : uint64_t(size);
        return directory >= uint64_t(size) ? "the TIFF file ends before its image directory" : std::string();
    }
    std::string reason;
    const uint32_t count = TIFFNumberOfStrips(tif);
    for (uint32_t i = 0; i < count && reason.empty(); ++i) {
        const uint64_t offset = TIFFGetStrileOffset(tif, i);
        const uint64_t bytes = TIFFGetStrileByteCount(tif, i);
        if (offset > uint64_t(size) || bytes > uint64_t(size) - offset)
            reason = "the TIFF file ends before its last " +
                     std::string(TIFFIsTiled(tif) ? "tile" : "strip") + ": rows are missing";
    }
    TIFFClose(tif);
    return reason;
}

}  // namespace

std::string IncompleteSourceReason(const unsigned char* data, size_t size) {
    if (data == nullptr) return std::string();
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return JpegReason(data, size);
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return PngReason(data, size);
    if (size >= 4 && (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0))
        return TiffReason(data, size);
    return std::string();
}
