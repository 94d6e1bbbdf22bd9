// The engine image as a red, green, blue matrix: every colour order and
// interleave gives the same picture, and the caller's buffer is never
// changed.
#include "faces/image_to_mat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pipeline/engine_image.h"

namespace {

// An 8-byte line holds only 5 pixels, so every line ends in padding that the conversion must step
// over using bytesPerLine.
constexpr int kWidth = 5, kHeight = 3;
constexpr int kLine = 8;  // bytes per line of one channel line or plane line

// Red, green, blue, alpha of pixel (x, y).
uint8_t Sample(int x, int y, int c) { return uint8_t(10 + 40 * c + 7 * x + 3 * y); }

// Byte positions of red, green, blue and alpha within a pixel of an order.
struct Order {
    const char* name;
    int32_t order;
    int channels;
    int red, green, blue, alpha;  // -1: none
};

// The index columns give where red, green, blue and alpha sit within a pixel; Abgr, for example,
// keeps alpha first and red last.
const Order kOrders[] = {
    {"Rgb", AV_RGB, 3, 0, 1, 2, -1},  {"Bgr", AV_BGR, 3, 2, 1, 0, -1},  {"Bgra", AV_BGRA, 4, 2, 1, 0, 3},
    {"Rgba", AV_RGBA, 4, 0, 1, 2, 3}, {"Abgr", AV_ABGR, 4, 3, 2, 1, 0}, {"Argb", AV_ARGB, 4, 1, 2, 3, 0},
};

struct Layout {
    const Order* order;
    int32_t interleave;
};

// The buffer is filled with 0xEE first so that bytes the layout leaves unused stand out; its size
// covers four channels of three 8-byte lines, plus slack.
std::vector<uint8_t> Pixels(const Order& o, int32_t interleave) {
    std::vector<uint8_t> buffer(size_t(kHeight) * kLine * 4 + 16, 0xEE);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int where[4] = {o.red, o.green, o.blue, o.alpha};
            for (int c = 0; c < 4; ++c) {
                if (where[c] < 0) continue;
                const int slot = where[c];
                size_t at = 0;
                // Examples for Bgr red (slot 2) at x = 1, y = 1: pixel-interleaved 1·24 + 1·3 + 2
                // = 29, line-interleaved (1·3 + 2)·8 + 1 = 41, plane-interleaved (2·3 + 1)·8 + 1 =
                // 57.
                if (interleave == AV_PixelInt)
                    at = size_t(y) * kLine * o.channels + size_t(x) * o.channels + slot;
                else if (interleave == AV_LineInt)
                    at = (size_t(y) * o.channels + slot) * kLine + x;
                else
                    at = (size_t(slot) * kHeight + y) * kLine + x;
                buffer[at] = Sample(x, y, c);
            }
        }
    }
    return buffer;
}

class ImageToMat : public ::testing::TestWithParam<Layout> {};

TEST_P(ImageToMat, SamePictureAndBufferUntouched) {
    const Order& o = *GetParam().order;
    const int32_t interleave = GetParam().interleave;
    std::vector<uint8_t> pixels = Pixels(o, interleave);
    const std::vector<uint8_t> before = pixels;
    auto image = std::make_unique<AE_Image>();
    image->colorOrder = o.order;
    image->interleave = interleave;
    image->width = kWidth;
    image->height = kHeight;
    // bytesPerLine counts every channel of a pixel-interleaved row, but only one channel line
    // otherwise.
    image->bytesPerLine = interleave == AV_PixelInt ? uint64_t(kLine) * o.channels : kLine;
    image->data = pixels.data();
    cv::Mat color, alpha;
    EXPECT_EQ(ConvertImageToMat(*image, color, alpha), 0);
    ASSERT_EQ(color.type(), CV_8UC3);
    ASSERT_EQ(color.rows, kHeight);
    ASSERT_EQ(color.cols, kWidth);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(color.at<cv::Vec3b>(y, x)[c], Sample(x, y, c)) << x << "," << y;
    if (o.alpha >= 0) {
        ASSERT_EQ(alpha.type(), CV_8UC1);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) EXPECT_EQ(alpha.at<uint8_t>(y, x), Sample(x, y, 3));
    } else {
        EXPECT_TRUE(alpha.empty()) << "alpha stays as given";
    }
    // Afterwards the bytes, data pointer, interleave and line length must all match what was
    // given, even when the conversion had to reorder channels.
    EXPECT_EQ(pixels, before) << "the caller's pixels are never changed";
    EXPECT_EQ(image->data, pixels.data());
    EXPECT_EQ(image->interleave, interleave);
    EXPECT_EQ(image->bytesPerLine,
              interleave == AV_PixelInt ? uint64_t(kLine) * o.channels : uint64_t(kLine));
}

// Line and plane layouts are built only for three-channel orders; four-channel orders are tested
// pixel-interleaved only.
std::vector<Layout> Layouts() {
    std::vector<Layout> rows;
    for (const Order& o : kOrders) {
        rows.push_back({&o, AV_PixelInt});
        if (o.channels == 3) {
            rows.push_back({&o, AV_LineInt});
            rows.push_back({&o, AV_PlaneInt});
        }
    }
    return rows;
}

std::string LayoutName(const ::testing::TestParamInfo<Layout>& info) {
    static const char* const kInterleave[] = {"Pixel", "Line", "Plane"};
    // The interleave value indexes the three words, so this relies on the pixel, line and plane
    // constants being 0, 1 and 2.
    return std::string(info.param.order->name) + kInterleave[info.param.interleave];
}

INSTANTIATE_TEST_SUITE_P(ImageToMat, ImageToMat, ::testing::ValuesIn(Layouts()), LayoutName);

TEST(ImageToMat, RgbPixelsAreSharedAndGreyIsSpread) {
    std::vector<uint8_t> rgb = Pixels(kOrders[0], AV_PixelInt);
    auto image = std::make_unique<AE_Image>();
    image->width = kWidth;
    image->height = kHeight;
    image->bytesPerLine = kLine * 3;
    image->data = rgb.data();
    cv::Mat color, alpha;
    ConvertImageToMat(*image, color, alpha);
    // With colour order and interleave left at the AE_Image defaults, the matrix is expected to
    // wrap the caller's bytes rather than copy them.
    EXPECT_EQ(color.data, rgb.data());

    std::vector<uint8_t> grey(size_t(kHeight) * kLine, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) grey[size_t(y) * kLine + x] = Sample(x, y, 0);
    image->colorOrder = AV_Gray;
    image->interleave = AV_LineInt;  // a grey image has one line per row
    image->bytesPerLine = kLine;
    image->data = grey.data();
    ConvertImageToMat(*image, color, alpha);
    ASSERT_EQ(color.type(), CV_8UC3);
    // A grey pixel comes back with the same value in all three channels; (4, 2) is the last pixel
    // before the padding.
    EXPECT_EQ(color.at<cv::Vec3b>(2, 4), cv::Vec3b(Sample(4, 2, 0), Sample(4, 2, 0), Sample(4, 2, 0)));

    // A single row of 5 four-byte pixels is 20 bytes, which fits within the 24-byte grey buffer
    // reused here.
    image->colorOrder = AV_CMYK;
    image->interleave = AV_PixelInt;
    image->bytesPerLine = kLine * 4;
    image->height = 1;
    ConvertImageToMat(*image, color, alpha);
    EXPECT_TRUE(color.empty()) << "no colour picture is defined for CMYK";
}

}  // namespace
