// The detector's working image made without a frame-sized copy equals, byte
// for byte, the image converted to red, green, blue at full size, resampled
// and turned to blue, green, red.
#include <gtest/gtest.h>

#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "faces/image_to_mat.h"
#include "faces/pcn_detector.h"
#include "pipeline/engine_image.h"
#include "zarada_64.h"

namespace {

struct OrderRow {
    const char* name;
    int32_t order;
    int channels;
};

class DetectionImageBytes : public ::testing::TestWithParam<OrderRow> {};

TEST_P(DetectionImageBytes, EqualToTheFullSizeConversion) {
    const OrderRow& row = GetParam();
    // Odd sizes; the target sizes below cover enlarging (131 x 83), reducing (45 x 29) and the
    // image's own size (97 x 61).
    cv::Mat pixels(61, 97, CV_MAKETYPE(CV_8U, row.channels));
    cv::RNG rng(45);
    rng.fill(pixels, cv::RNG::UNIFORM, 0, 256);
    AE_Image image;
    image.colorOrder = row.order;
    image.interleave = AV_PixelInt;
    image.width = uint64_t(pixels.cols);
    image.height = uint64_t(pixels.rows);
    image.bytesPerLine = uint64_t(pixels.step[0]);
    image.data = pixels.data;
    for (const cv::Size size : {cv::Size(131, 83), cv::Size(45, 29), cv::Size(97, 61)}) {
        cv::Mat color, alpha, expected;
        // The reference path: a full-size red, green, blue conversion, bilinear resampling, then
        // the swap to blue, green, red.
        ConvertImageToMat(image, color, alpha);
        cv::resize(color, expected, size, 0.0, 0.0, cv::INTER_LINEAR);
        cv::cvtColor(expected, expected, cv::COLOR_RGB2BGR);
        const cv::Mat made = DetectionImage(image, size);
        ASSERT_EQ(made.size(), size);
        ASSERT_EQ(made.type(), CV_8UC3);
        // An infinity-norm distance of 0 means every byte is equal.
        EXPECT_EQ(cv::norm(made, expected, cv::NORM_INF), 0.0) << size;
    }
    image.data = nullptr;
}

// Three- and four-byte orders take the in-place path; the one-byte gray image is gathered first,
// so both paths are compared with the same reference.
INSTANTIATE_TEST_SUITE_P(PcnDetector, DetectionImageBytes,
                         ::testing::Values(OrderRow{"Bgr", AV_BGR, 3}, OrderRow{"Rgb", AV_RGB, 3},
                                           OrderRow{"Bgra", AV_BGRA, 4}, OrderRow{"Rgba", AV_RGBA, 4},
                                           OrderRow{"Abgr", AV_ABGR, 4}, OrderRow{"Argb", AV_ARGB, 4},
                                           OrderRow{"Gray", AV_Gray, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PcnDetector, DetectionImageOfCmykIsEmpty) {
    // Four bytes per pixel like the four-byte orders, but CMYK must give an empty working image.
    cv::Mat pixels(8, 8, CV_8UC4, cv::Scalar::all(9));
    AE_Image image;
    image.colorOrder = AV_CMYK;
    image.width = image.height = 8;
    image.bytesPerLine = uint64_t(pixels.step[0]);
    image.data = pixels.data;
    EXPECT_TRUE(DetectionImage(image, cv::Size(4, 4)).empty());
    image.data = nullptr;
}

}  // namespace
