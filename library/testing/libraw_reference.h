// LibRaw's own development of a raw file, as a reference for the raw
// decoder and the enhancer: the processor opened on the bytes, unpacked and
// processed with the camera's white balance and LibRaw's defaults otherwise
// (8-bit RGB), as the decoder asks it to; and the means of an RGB image's
// channels.
#pragma once

#include <libraw/libraw.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

struct LibRawImage {
    int width = 0, height = 0;
    // Rows of width x 3 bytes, red first; empty when LibRaw fails.
    std::vector<uint8_t> rgb;
};

inline LibRawImage LibRawDevelop(const std::string& file) {
    LibRawImage out;
    auto raw = std::make_unique<LibRaw>();
    if (raw->open_buffer(const_cast<char*>(file.data()), file.size()) != LIBRAW_SUCCESS) return out;
    if (raw->unpack() != LIBRAW_SUCCESS) return out;
    raw->imgdata.params.use_camera_wb = 1;
    if (raw->dcraw_process() != LIBRAW_SUCCESS) return out;
    int error = 0;
    libraw_processed_image_t* image = raw->dcraw_make_mem_image(&error);
    if (image == nullptr) return out;
    if (image->type == LIBRAW_IMAGE_BITMAP && image->colors == 3 && image->bits == 8) {
        out.width = image->width;
        out.height = image->height;
        out.rgb.assign(image->data, image->data + size_t(image->width) * image->height * 3);
    }
    LibRaw::dcraw_clear_mem(image);
    return out;
}

// The mean of each of the three channels of width x height pixels of three
// bytes, rows `stride` bytes apart.
inline std::array<double, 3> ChannelMeans(const uint8_t* data, int width, int height, size_t stride) {
    std::array<double, 3> sums{0, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                sums[size_t(c)] += data[size_t(y) * stride + size_t(x) * 3 + size_t(c)];
    const double pixels = double(width) * height;
    for (double& s : sums) s = pixels > 0 ? s / pixels : 0;
    return sums;
}

}  // namespace testing_support
