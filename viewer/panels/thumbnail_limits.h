// The memory a full decode of an image file would hold at once, counted as
// the enhancement library's decoders count it, so that the thumbnail strip
// refuses exactly the files the library would refuse before it reads their
// pixels. Qt's readers build their own buffers from the header's size (a
// progressive JPEG its whole coefficient buffer, even for a scaled read), so
// a tiny hostile file can declare gigabytes.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <cstdint>

namespace viewer {

// What a decode of the file at its declared size holds at once: the pixel
// buffer (three bytes a pixel, four for CMYK JPEG, lines rounded up to 16)
// and, for a JPEG of several scans, libjpeg's coefficient buffer. `format`
// is Qt's name of the file's format; a JPEG's own header is read for the
// scans and components. UINT64_MAX for a size that is not valid and for a
// JPEG header that cannot be read.
uint64_t DeclaredDecodeBytes(const QString& path, const QByteArray& format, const QSize& size);

// Whether DeclaredDecodeBytes stays within the library's decode cap.
bool WithinDecodeLimits(const QString& path, const QByteArray& format, const QSize& size);

}  // namespace viewer
