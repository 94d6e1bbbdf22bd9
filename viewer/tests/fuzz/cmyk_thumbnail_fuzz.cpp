// libFuzzer entry point over the CMYK thumbnail decode (built with
// -DZIRIDA_BUILD_FUZZ=ON and clang).
#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>

#include "viewer/panels/cmyk_thumbnail.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QImage picture;
    bool isCmyk = false;
    viewer::DecodeCmykJpegThumbnail(data, size, QSize(150, 100), picture, &isCmyk);
    return 0;
}
