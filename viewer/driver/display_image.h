// The painted form of a public image record: an opaque 32-bit Qt image made
// once per display change, with transparency resolved over a checkerboard
// (or ignored, or shown as grey), drawn unscaled and centred into a target.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <memory>

#include "zarada_64.h"

class QPainter;

class CDisplayImage {
  public:
    // alphaMode 1 ignores any alpha, 2 shows the alpha as grey, any other
    // value composes the colours over a checkerboard of 8 x 8 squares. A
    // record without pixels leaves no image.
    void setImage(const AV_Image& source, int alphaMode);
    // Draws the image at its own size, centred in the target's size (the
    // target's position is not added); nothing without an image.
    void paint(QPainter* painter, const QRect& target) const;
    void clear();
    bool hasImage() const { return m_image != nullptr; }

    const QImage* image() const { return m_image.get(); }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }

  private:
    std::unique_ptr<QImage> m_image;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
