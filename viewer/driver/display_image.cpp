// The display image: converts a record once per display change into an
// opaque Qt image, so that painting only draws.
#include "viewer/driver/display_image.h"

#include <QPainter>

#include "viewer/driver/pixel_addressing.h"

namespace {

// The per-pixel alpha a record offers, as where to find it.
struct AlphaSource {
    const unsigned char* plane = nullptr;  // width bytes per row
    int pixelOffset = -1;                  // alpha byte inside a 4-byte pixel
};

AlphaSource FindAlpha(const AV_Image& source, int alphaMode) {
    AlphaSource alpha;
    // Mode 1, or a record flagged as having no alpha, yields no source, so every pixel is taken as
    // opaque. A separate plane wins over in-pixel alpha, and a three-byte order with no matching
    // plane yields none.
    if (alphaMode == 1 || source.Info.AlphaPresent == 0) return alpha;
    if (source.Info.AlphaData != nullptr &&
        int64_t(source.Info.AlphaSize) == int64_t(source.Width) * int64_t(source.Height)) {
        alpha.plane = source.Info.AlphaData;
    } else if (source.ColorOrder == AV_BGRA || source.ColorOrder == AV_RGBA) {
        alpha.pixelOffset = 3;
    } else if (source.ColorOrder == AV_ABGR || source.ColorOrder == AV_ARGB) {
        alpha.pixelOffset = 0;
    }
    return alpha;
}

}  // namespace

void CDisplayImage::setImage(const AV_Image& source, int alphaMode) {
    // Clearing first means any early return leaves no image rather than the previous one.
    clear();
    if (!viewer::CanAddress(source)) return;
    // Format_RGB32 stores no alpha, so all transparency is resolved below into opaque colour. A
    // null QImage (failed allocation) leaves the object cleared.
    auto image = std::make_unique<QImage>(source.Width, source.Height, QImage::Format_RGB32);
    if (image->isNull()) return;

    const AlphaSource alpha = FindAlpha(source, alphaMode);
    const bool hasAlpha = alpha.plane != nullptr || alpha.pixelOffset >= 0;
    const int32_t order = source.ColorOrder;
    const bool blueFirst = order == AV_BGR || order == AV_BGRA || order == AV_ABGR;
    const unsigned char* const data = source.Data;
    for (int32_t y = 0; y < source.Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int32_t x = 0; x < source.Width; ++x) {
            size_t at[3];
            viewer::ColourByteOffsets(source, x, y, at);
            const int first = data[at[0]];
            const int green = data[at[1]];
            const int third = data[at[2]];
            // For the blue-first orders at[0] holds blue and at[2] red, so the two are swapped
            // here.
            int red = blueFirst ? third : first;
            int blue = blueFirst ? first : third;
            int g = green;
            if (hasAlpha) {
                const int a = alpha.plane != nullptr
                                  ? alpha.plane[size_t(y) * size_t(source.Width) + size_t(x)]
                                  : data[size_t(y) * size_t(source.BytesPerLine) + size_t(x) * 4 +
                                         size_t(alpha.pixelOffset)];
                if (alphaMode == 2) {
                    red = g = blue = a;
                } else {
                    // Transparent parts show a checkerboard of 8 x 8 squares.
                    const int background = ((x / 8 + y / 8) % 2 == 0) ? 255 : 204;
                    // This is a linear blend with integer division: red 0 at a = 128 over 255
                    // gives (0 + 255 * 127) / 255 = 127.
                    red = (red * a + background * (255 - a)) / 255;
                    g = (g * a + background * (255 - a)) / 255;
                    blue = (blue * a + background * (255 - a)) / 255;
                }
            }
            line[x] = qRgb(red, g, blue);
        }
    }
    m_image = std::move(image);
    m_width = source.Width;
    m_height = source.Height;
}

void CDisplayImage::paint(QPainter* painter, const QRect& target) const {
    if (m_image == nullptr || painter == nullptr) return;
    // The offsets go negative when the image is larger than the target, so the middle is shown and
    // both edges are cut. The target rectangle has the image's own size, so nothing is scaled.
    const int left = (target.width() - m_width) / 2;
    const int top = (target.height() - m_height) / 2;
    painter->drawImage(QRect(left, top, m_width, m_height), *m_image);
}

void CDisplayImage::clear() {
    m_image.reset();
    m_width = 0;
    m_height = 0;
}
