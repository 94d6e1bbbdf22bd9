/*
 * Derives what the image encoders write from an AV_Image record, without changing it: the
 * resolution and unit for the encoder's mode, an upright OpenCV copy of the pixels, and whether
 * the output profile is embedded. PixelBytesOf describes where a colour order's bytes lie.
 * IsEncodableImage checks a record against that layout, and ChooseAlpha picks the alpha source.
 * PackRow then uses that PixelBytes and AlphaSource to fill a caller-sized buffer, one row at a
 * time.
 */
#include "imageio/encode_support.h"

#include <cmath>
#include <cstring>
#include <opencv2/core.hpp>

#include "imageio/default_profiles.h"
#include "imageio/pixel_layout.h"

namespace {

// Zero is rejected as well as the no-save marker. The EXIF reader stores 0 for a file whose unit
// is "none", so such a file counts as having no resolution of its own.
bool ValidResolution(const AV_Image& img) {
    const AV_ImageInfo& info = img.Info;
    return info.ResolutionUnit != kNoSaveResolution && info.ResolutionUnit != 0 && info.ResolutionX >= 1.0f &&
           info.ResolutionY >= 1.0f;
}

}  // namespace

int32_t GetSaveResolution(int32_t mode, double defaultResolution, const AV_Image& img, double& x, double& y) {
    x = y = -1.0;
    const bool valid = ValidResolution(img);
    if (mode == 3 || ((mode == 1 || mode == 5) && !valid)) return kNoSaveResolution;

    int32_t unit = 1;
    double rx = defaultResolution;
    double ry = defaultResolution;
    // Mode 2 ignores the image's values. Example: in mode 4, a valid 300 x 300 per-inch image
    // resized by 0.5 gives unit 1 and 150 x 150. The same image marked invalid in mode 0 gives the
    // default per inch.
    if (mode != 2 && valid) {
        unit = img.Info.ResolutionUnit;
        rx = img.Info.ResolutionX;
        ry = img.Info.ResolutionY;
    }
    if ((mode == 4 || mode == 5) && img.ResizeApplied) {
        rx *= img.ResizeFactorX;
        ry *= img.ResizeFactorY;
    }
    // No resolution rather than a zero, negative or undefined one.
    if (!(rx > 0.0) || !(ry > 0.0) || !std::isfinite(rx) || !std::isfinite(ry)) return kNoSaveResolution;
    x = rx;
    y = ry;
    return unit;
}

bool OrientationTransposes(int32_t value) { return value >= 5 && value <= 8; }

cv::Mat OrientImage(const AV_Image& img) {
    const int channels = LayoutChannelCount(img.ColorOrder);
    // The view wraps the caller's buffer with its own line stride and copies nothing. Every branch
    // writes into the empty `upright` (the default branch by clone), so the result owns its pixels
    // and the caller's buffer is left as it was.
    const cv::Mat view(img.Height, img.Width, CV_8UC(channels), img.Data,
                       static_cast<size_t>(img.BytesPerLine));
    cv::Mat upright;
    switch (img.Info.Orientation) {
        case 2:
            cv::flip(view, upright, 1);
            break;
        case 3:
            cv::flip(view, upright, -1);
            break;
        case 4:
            cv::flip(view, upright, 0);
            break;
        case 5:
            cv::transpose(view, upright);
            break;
        case 6:
            cv::rotate(view, upright, cv::ROTATE_90_CLOCKWISE);
            break;
        case 7:
            // A transpose followed by a 180-degree turn gives the transverse.
            cv::transpose(view, upright), cv::flip(upright, upright, -1);
            break;
        case 8:
            cv::rotate(view, upright, cv::ROTATE_90_COUNTERCLOCKWISE);
            break;
        default:
            upright = view.clone();
            break;
    }
    return upright;
}

int HasEmbeddableOutputProfile(const AV_Image& img) {
    const AV_ImageInfo& info = img.Info;
    if (info.IccOutputProfileSize <= 0 || info.IccOutputProfile == nullptr || img.CmsError != 0) return 0;
    int32_t keywordType = 0;  // a keyword names a default profile instead of holding one
    // Only the match matters; the keyword's type is discarded.
    return ParseDefaultProfileKeyword(info.IccOutputProfile, info.IccOutputProfileSize, &keywordType) ? 0 : 1;
}

PixelBytes PixelBytesOf(int32_t colorOrder) {
    switch (colorOrder) {
        case AV_BGR:
            return {3, 3, 0, true, -1};
        case AV_Gray:
            return {1, 1, 0, false, -1};
        case AV_CMYK:
            return {4, 4, 0, false, -1};
        case AV_BGRA:
            return {4, 3, 0, true, 3};
        case AV_RGBA:
            return {4, 3, 0, false, 3};
        case AV_ABGR:
            return {4, 3, 1, true, 0};
        case AV_ARGB:
            return {4, 3, 1, false, 0};
        default:
            return {3, 3, 0, false, -1};  // AV_RGB, AV_Lab
    }
}

bool IsEncodableImage(const AV_Image& img) {
    if (img.Data == nullptr || img.Width <= 0 || img.Height <= 0) return false;
    if (img.Interleave != AV_PixelInt || img.ColorOrder < AV_BGR || img.ColorOrder > AV_ARGB) return false;
    // Widened to 64 bits before multiplying. For example, width 100 in a four-byte order needs
    // BytesPerLine of at least 400, and padding beyond that is allowed.
    const int64_t lineBytes = int64_t{img.Width} * PixelBytesOf(img.ColorOrder).stride;
    return img.BytesPerLine >= lineBytes;
}

AlphaSource ChooseAlpha(const AV_Image& img) {
    if (img.Info.AlphaPresent == 0) return AlphaSource::None;
    const int64_t planeBytes = int64_t{img.Width} * img.Height;
    if (img.Info.AlphaData != nullptr && img.Info.AlphaSize == planeBytes) return AlphaSource::Plane;
    return PixelBytesOf(img.ColorOrder).alpha >= 0 ? AlphaSource::Pixel : AlphaSource::None;
}

void PackRow(const unsigned char* pixels, int width, const PixelBytes& bytes, AlphaSource alpha,
             const unsigned char* alphaRow, bool signedLab, unsigned char* out) {
    // Subtracting 128 from unsigned bytes wraps: stored 200 gives 72, and stored 100 gives 228,
    // which a signed reader sees as -28.
    const unsigned char labOffset = signedLab ? 128 : 0;
    for (int i = 0; i < width; ++i, pixels += bytes.stride) {
        const unsigned char* color = pixels + bytes.colorStart;
        if (bytes.reversed) {
            *out++ = color[2];
            *out++ = color[1];
            *out++ = color[0];
        } else if (bytes.colorCount == 3) {
            *out++ = color[0];
            *out++ = static_cast<unsigned char>(color[1] - labOffset);
            *out++ = static_cast<unsigned char>(color[2] - labOffset);
        } else {
            for (int c = 0; c < bytes.colorCount; ++c) *out++ = color[c];
        }
        // The plane's byte is indexed by pixel number, while the pixel's own alpha is found at its
        // offset within the current stride.
        if (alpha == AlphaSource::Plane) *out++ = alphaRow[i];
        if (alpha == AlphaSource::Pixel) *out++ = pixels[bytes.alpha];
    }
}
