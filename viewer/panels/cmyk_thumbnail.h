// Thumbnails of CMYK JPEG files made as the viewer shows the opened image:
// the four samples read the way the image-file code reads them and brought
// into sRGB through the file's embedded profile or the library's default
// CMYK profile, by the same kind of colour transform the library's input
// conversion makes. Qt's own reader turns CMYK into RGB by a plain formula
// that ignores both and gives other colours than the main view.
#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>

namespace viewer {

// Decodes a JPEG held in memory whose colour space is CMYK or YCCK to an
// sRGB picture of at most `target` (the aspect of `target` is the caller's;
// libjpeg's scaled decoding brings the image close to it first). Returns
// false with *isCmyk false for every other JPEG (and for data that is no
// JPEG header) without decoding; false with *isCmyk true and a null picture
// for a CMYK file that cannot be decoded (damaged, cut short, or larger
// than the library's decoders hold).
bool DecodeCmykJpegThumbnail(const unsigned char* data, size_t size, const QSize& target, QImage& picture,
                             bool* isCmyk);

}  // namespace viewer
