// The mean level the progress line reports beside the library's strengths:
// which records it can measure and how the change is shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "image_enhancer.h"
#include "testing/shared_data.h"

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

// From a megapixel on the mean is sampled: every 4th row and column, the
// padding still left out, sizes that are no multiple of 4 counted right.
TEST(MeanLevelSampled, LeavesOutPaddingAtAnySize) {
    for (const int32_t width : {1024, 1030, 1027}) {
        for (const int32_t height : {1024, 1021}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
            const int32_t bpl = width * 3 + 5;
            std::vector<unsigned char> data(size_t(bpl) * size_t(height), 255);
            for (int32_t y = 0; y < height; ++y)
                std::memset(data.data() + size_t(y) * size_t(bpl), 100 + y % 3, size_t(width) * 3);
            AV_Image img;
            std::memset(&img, 0, sizeof img);
            img.Width = width;
            img.Height = height;
            img.BytesPerLine = bpl;
            img.Data = data.data();
            img.ColorOrder = AV_RGB;
            img.Interleave = AV_PixelInt;
            // Rows 0, 4, 8, ... hold 100, 101, 102, ... in turn: the mean of
            // the sampled rows, within a tenth of the whole image's 101.
            EXPECT_NEAR(MeanLevel(img), 101.0, 0.01);
        }
    }
}

// Full mean of a decoded record, byte by byte.
double FullMean(const AV_Image& img) {
    const int bytes = img.ColorOrder == AV_Gray ? 1 : 3;
    uint64_t sum = 0;
    for (int32_t y = 0; y < img.Height; ++y)
        for (int32_t x = 0; x < img.Width * bytes; ++x)
            sum += img.Data[size_t(y) * size_t(img.BytesPerLine) + size_t(x)];
    return double(sum) / (double(img.Width) * bytes * double(img.Height));
}

// The sampled mean of real photos is the full mean to a twentieth, so the
// tenth the progress line shows is the full mean's.
TEST(MeanLevelSampled, IsTheFullMeanOfThePhotos) {
    const std::string dir = testing_support::SharedDir() + "/testdata/photos/";
    int measured = 0;
    for (const char* name : {"path-forest.jpg", "portrait-redeye.png", "astronaut.png"}) {
        SCOPED_TRACE(name);
        std::ifstream in(dir + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty()) continue;
        std::unique_ptr<AV_Image> img(new AV_Image);
        goofymickeytweety(img.get(), AV_RGB, AV_PixelInt);
        ASSERT_EQ(mickeyplutodagobert(img.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                      int32_t(bytes.size())),
                  0);
        const double full = FullMean(*img);
        EXPECT_NEAR(MeanLevel(*img), full, 0.05);
        if (int64_t(img->Width) * img->Height < kMeanSampledFromPixels) {
            EXPECT_DOUBLE_EQ(MeanLevel(*img), full);
        }
        std::free(img->Data);
        std::free(img->Info.IccInputProfile);
        std::free(img->Info.AlphaData);
        ++measured;
    }
    if (measured == 0) GTEST_SKIP() << "shared photos absent in " << dir;
}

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
