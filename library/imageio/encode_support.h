// What the JPEG, PNG and TIFF encoders share: the choice of the resolution to
// write, the upright copy for the orientation, the test whether the output
// profile is embedded, the check of the record they are given and the packing
// of one file row from the record's pixels.
//
// The encoders never change the caller's record: rows are packed into the
// file's channel order (red first, alpha last) while they are written.
#ifndef ZIRIDA_IMAGEIO_ENCODE_SUPPORT_H
#define ZIRIDA_IMAGEIO_ENCODE_SUPPORT_H

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

#include "zarada_64.h"

// Resolution unit meaning "write no resolution".
constexpr int32_t kNoSaveResolution = -32768;

// The resolution to write for `img` under the encoder's resolution mode and
// default resolution. Returns 1 (per inch), 2 (per centimetre) or
// kNoSaveResolution (x and y then -1). Modes: 3 never writes one; 1 and 5
// only the image's own valid resolution; 2 always the default per inch;
// others the image's valid resolution, else the default per inch; 4 and 5
// scale by the resize factors of a resized image. A resolution that is not
// above 0 is not written.
int32_t GetSaveResolution(int32_t mode, double defaultResolution, const AV_Image& img, double& x, double& y);

// An upright copy of the pixels (channels by LayoutChannelCount) for the EXIF
// orientation: 2 mirror left-right, 3 turn 180, 4 mirror top-bottom, 5
// transpose, 6 turn 90 clockwise, 7 transverse, 8 turn 90 counter-clockwise;
// any other value copies unchanged.
cv::Mat OrientImage(const AV_Image& img);

// True when orientation `value` exchanges width and height (5 to 8).
bool OrientationTransposes(int32_t value);

// 1 when the image's output profile is to be embedded: bytes present, no
// colour-management error, and not a default-profile keyword.
int HasEmbeddableOutputProfile(const AV_Image& img);

// Where the bytes of one pixel of a colour order lie.
struct PixelBytes {
    int stride = 3;         // bytes per pixel
    int colorCount = 3;     // colour channels written
    int colorStart = 0;     // first colour byte
    bool reversed = false;  // colour bytes stored blue first: written red first
    int alpha = -1;         // the pixel's own alpha byte, or -1
};
PixelBytes PixelBytesOf(int32_t colorOrder);

// True when the record can be read as a pixel-interleaved image: pixels
// present, positive size, lines long enough, a known colour order, and the
// whole buffer addressable with 64-bit offsets.
bool IsEncodableImage(const AV_Image& img);

// Where a row's alpha byte comes from.
enum class AlphaSource { None, Plane, Pixel };

// The alpha the encoders write: the separate plane when the alpha flag is set
// and the plane holds width x height bytes; else the pixel's own alpha byte
// (alpha orders) when the flag is set; else none.
AlphaSource ChooseAlpha(const AV_Image& img);

// Packs one file row of `width` pixels: colour channels red first (for the
// red/blue families), then the alpha byte when `alpha` is not None.
// `alphaRow` is the row of the alpha plane for AlphaSource::Plane. With
// `signedLab` the second and third channels are written as signed values
// (stored value minus 128).
void PackRow(const unsigned char* pixels, int width, const PixelBytes& bytes, AlphaSource alpha,
             const unsigned char* alphaRow, bool signedLab, unsigned char* out);

#endif  // ZIRIDA_IMAGEIO_ENCODE_SUPPORT_H
