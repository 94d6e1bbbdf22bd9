// A public image record on the heap for the viewer's tests, initialised as
// the viewer does (colour order 1, pixel-interleaved) and freed with
// everything hung on it.
#pragma once

#include <cstdlib>
#include <memory>

#include "viewer/driver/image_file_context.h"
#include "viewer/driver/image_records.h"
#include "zarada_64.h"

namespace viewer_testing {

class ImageRecordHolder {
  public:
    ImageRecordHolder() : m_img(new AV_Image) { goofymickeytweety(m_img.get(), AV_RGB, AV_PixelInt); }
    ~ImageRecordHolder() {
        viewer::ImageFileContext context;
        viewer::FreeImageMemory(context, *m_img);
    }
    ImageRecordHolder(const ImageRecordHolder&) = delete;
    ImageRecordHolder& operator=(const ImageRecordHolder&) = delete;

    AV_Image& operator*() { return *m_img; }
    AV_Image* operator->() { return m_img.get(); }

  private:
    std::unique_ptr<AV_Image> m_img;
};

}  // namespace viewer_testing
