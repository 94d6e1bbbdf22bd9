#include "viewer/panels/thumbnail_limits.h"

#include <QFile>
#include <csetjmp>

#include "imageio/jpeg_decoder.h"
#include "imageio/load_image.h"

namespace viewer {

namespace {

// Every libjpeg call of the header read runs here, under the error
// manager's jump point. Nothing in this frame has a destructor, so the jump
// back from a fatal libjpeg error skips no clean-up.
uint64_t JpegHeaderBytes(j_decompress_ptr cinfo, JpegErrorManager& error, const unsigned char* data,
                         unsigned long size) {
    if (setjmp(error.jump)) return UINT64_MAX;
    jpeg_mem_src(cinfo, data, size);
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return UINT64_MAX;
    // The library decodes colour JPEG to RGB; the output size follows from
    // that choice as in its decoder.
    if (cinfo->jpeg_color_space == JCS_YCbCr) cinfo->out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(cinfo);
    return JpegDecodeBytes(cinfo);
}

uint64_t JpegFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0) return UINT64_MAX;
    // Mapped, not read: the header is all libjpeg touches.
    const unsigned char* data = file.map(0, file.size());
    if (data == nullptr) return UINT64_MAX;
    jpeg_decompress_struct cinfo;
    JpegErrorManager error;
    cinfo.err = InitJpegErrorManager(error);
    jpeg_create_decompress(&cinfo);
    const uint64_t bytes = JpegHeaderBytes(&cinfo, error, data, static_cast<unsigned long>(file.size()));
    jpeg_destroy_decompress(&cinfo);
    return bytes;
}

}  // namespace

uint64_t DeclaredDecodeBytes(const QString& path, const QByteArray& format, const QSize& size) {
    if (!size.isValid() || size.isEmpty()) return UINT64_MAX;
    const QByteArray lower = format.toLower();
    if (lower == "jpeg" || lower == "jpg") return JpegFileBytes(path);
    return PixelBufferBytes(size.width(), size.height(), 3);
}

bool WithinDecodeLimits(const QString& path, const QByteArray& format, const QSize& size) {
    return DeclaredDecodeBytes(path, format, size) <= kMaxImageBytes;
}

}  // namespace viewer
