// The mean level the progress line reports beside the library's strengths:
// which records it can measure and how the change is shown.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image_enhancer.h"

namespace {

struct MeanRow {
    const char* name;
    int32_t colorOrder;
    int32_t interleave;
    int32_t bytesPerPixel;
    int32_t padding;  // bytes after each line's pixels, filled with 255
    double expected;
};

void PrintTo(const MeanRow& row, std::ostream* os) { *os << row.name; }

class MeanLevelTest : public ::testing::TestWithParam<MeanRow> {};

// A 4 x 3 record whose colour bytes run 0, 10, 20, ... by byte position
// within a line, so the mean is known and padding would change it.
TEST_P(MeanLevelTest, MeasuresTheColourBytes) {
    const MeanRow& row = GetParam();
    const int32_t width = 4, height = 3;
    const int32_t bpl = width * row.bytesPerPixel + row.padding;
    std::vector<unsigned char> data(size_t(bpl) * height, 255);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width * row.bytesPerPixel; ++x) data[size_t(y) * bpl + x] = uint8_t(10 * x);
    AV_Image img;
    std::memset(&img, 0, sizeof img);
    img.Width = width;
    img.Height = height;
    img.BytesPerLine = bpl;
    img.Data = data.data();
    img.ColorOrder = row.colorOrder;
    img.Interleave = row.interleave;
    EXPECT_DOUBLE_EQ(MeanLevel(img), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, MeanLevelTest,
                         ::testing::Values(MeanRow{"Rgb", AV_RGB, AV_PixelInt, 3, 0, 55.0},
                                           MeanRow{"Bgr", AV_BGR, AV_PixelInt, 3, 0, 55.0},
                                           MeanRow{"PaddingLeftOut", AV_RGB, AV_PixelInt, 3, 4, 55.0},
                                           MeanRow{"Grey", AV_Gray, AV_PixelInt, 1, 0, 15.0},
                                           MeanRow{"PlanarNotMeasured", AV_RGB, AV_PlaneInt, 1, 0, -1.0},
                                           MeanRow{"CmykNotMeasured", AV_CMYK, AV_PixelInt, 4, 0, -1.0}),
                         [](const ::testing::TestParamInfo<MeanRow>& info) {
                             return std::string(info.param.name);
                         });

// A photo brightened by its curves while the strengths say 0: the line
// shows the measured change beside them.
TEST(DescribeEnhancement, ShowsTheMeanChangeBesideTheStrengths) {
    std::vector<unsigned char> data(3 * 2 * 2, 138);
    AV_Image img;
    std::memset(&img, 0, sizeof img);
    img.Width = 2;
    img.Height = 2;
    img.BytesPerLine = 6;
    img.Data = data.data();
    img.ColorOrder = AV_RGB;
    img.Interleave = AV_PixelInt;
    img.IeApplied = 1;
    const std::string text = DescribeEnhancement(img, 128.5);
    EXPECT_NE(text.find("brightness 0.00"), std::string::npos) << text;
    EXPECT_NE(text.find("(mean 128.5 -> 138.0)"), std::string::npos) << text;
    // Without a measured source no change is claimed.
    EXPECT_EQ(DescribeEnhancement(img).find("mean"), std::string::npos);
}

}  // namespace
