#include "analysis/pre_step.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "pipeline/engine_image.h"

namespace {

// A pixel-interleaved engine image over its own buffer.
struct TestImage {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> alpha;
    AE_Image img;

    TestImage(int w, int h, int32_t order, std::function<void(int, int, uint8_t*)> fill) {
        const int bytes = AE_Image::AlphaPlacement(order) != 0 ? 4 : 3;
        pixels.assign(size_t(w) * h * bytes, 0);
        img.width = uint64_t(w);
        img.height = uint64_t(h);
        img.bytesPerLine = uint64_t(w) * bytes;
        img.colorOrder = order;
        img.interleave = AV_PixelInt;
        img.data = pixels.data();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) fill(x, y, pixels.data() + (size_t(y) * w + x) * bytes);
        if (bytes == 4) img.alphaMode = 1;
    }
};

// Colour order AV_RGB: bytes R, G, B.
void Flat(uint8_t* p, uint8_t r, uint8_t g, uint8_t b) {
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

struct ClassifyRow {
    const char* name;
    std::function<std::unique_ptr<TestImage>()> make;
    int16_t artificial;
    int16_t monochrome;
    int16_t redEyeSkip;
};

void PrintTo(const ClassifyRow& row, std::ostream* os) { *os << row.name; }

using ImagePtr = std::unique_ptr<TestImage>;

ImagePtr Noise(int w, int h, bool grey, uint32_t seed) {
    std::mt19937 rng(seed);
    return ImagePtr(new TestImage(w, h, AV_RGB, [&](int, int, uint8_t* p) {
        const uint8_t v = uint8_t(rng() % 256);
        if (grey) {
            Flat(p, v, v, v);
        } else {
            Flat(p, v, uint8_t(rng() % 256), uint8_t(rng() % 256));
        }
    }));
}

class ClassifyTest : public testing::TestWithParam<ClassifyRow> {};

TEST_P(ClassifyTest, Flags) {
    CAE_PreStep detector;
    ImagePtr t = GetParam().make();
    ASSERT_EQ(DetectMonochrome(&detector, &t->img, nullptr), 0);
    EXPECT_EQ(t->img.artificial, GetParam().artificial);
    EXPECT_EQ(t->img.monochrome, GetParam().monochrome);
    EXPECT_EQ(t->img.monochromeForRedEye, GetParam().redEyeSkip);
}

INSTANTIATE_TEST_SUITE_P(
    DetectMonochrome, ClassifyTest,
    testing::Values(
        // The border band is one level: peak share 1.0, score 1.0. One colour
        // has no spread inside its level and no dominant channel (D = 0.57),
        // so it also counts as monochrome.
        ClassifyRow{"FlatColourIsArtificial",
                    [] {
                        return ImagePtr(new TestImage(120, 80, AV_RGB,
                                                      [](int, int, uint8_t* p) { Flat(p, 30, 120, 200); }));
                    },
                    1, 1, 1},
        // Noise spreads the border over hundreds of levels: score p < 0.01.
        ClassifyRow{"ColourNoiseIsNeither", [] { return Noise(160, 120, false, 1); }, 0, 0, 0},
        ClassifyRow{"GreyNoiseIsMonochrome", [] { return Noise(160, 120, true, 2); }, 0, 1, 1},
        // A red-dominated flat field: D = 0.9 > 0.8, so not monochrome.
        ClassifyRow{"RedFieldIsNotMonochrome",
                    [] {
                        return ImagePtr(new TestImage(64, 64, AV_RGB,
                                                      [](int, int, uint8_t* p) { Flat(p, 180, 10, 10); }));
                    },
                    1, 0, 0},
        // Flash value 16: present and not fired; the red-eye skip is lifted.
        ClassifyRow{"FlashNotFiredLiftsRedEyeSkip",
                    [] {
                        ImagePtr t = Noise(160, 120, true, 3);
                        t->img.exif.Flash = 16;
                        return t;
                    },
                    0, 1, 0},
        ClassifyRow{"FlashFiredKeepsRedEyeSkip",
                    [] {
                        ImagePtr t = Noise(160, 120, true, 4);
                        t->img.exif.Flash = 1;
                        return t;
                    },
                    0, 1, 1},
        // Before the sRGB conversion the image was grey: index 1.
        ClassifyRow{"GreyInputIsMonochrome",
                    [] {
                        ImagePtr t = Noise(160, 120, false, 5);
                        t->img.cms.inputColorSpace = AV_Gray;
                        return t;
                    },
                    0, 1, 1},
        // No opaque pixel: no samples, index 0 instead of a division by zero.
        // The transparent band counts as varied (p = 0.5) and the flat grey
        // has neither edges nor opaque levels: score 0.
        ClassifyRow{"FullyTransparentIsNotMonochrome",
                    [] {
                        return ImagePtr(new TestImage(64, 48, AV_RGBA, [&](int, int, uint8_t* p) {
                            Flat(p, 128, 128, 128);
                            p[3] = 0;
                        }));
                    },
                    0, 0, 0}),
    [](const testing::TestParamInfo<ClassifyRow>& info) { return info.param.name; });

TEST(DetectMonochrome, RefusesMissingDetectorImageAndEmptyImage) {
    CAE_PreStep detector;
    ImagePtr t = Noise(8, 8, true, 7);
    EXPECT_EQ(DetectMonochrome(nullptr, &t->img, nullptr), -1);
    EXPECT_EQ(DetectMonochrome(&detector, nullptr, nullptr), -1);
    t->img.width = 0;
    EXPECT_EQ(DetectMonochrome(&detector, &t->img, nullptr), -1);
}

TEST(DetectMonochrome, ScoresAndIndexAreStored) {
    CAE_PreStep detector;
    TestImage flat(50, 40, AV_RGB, [](int, int, uint8_t* p) { Flat(p, 90, 90, 90); });
    ASSERT_EQ(DetectMonochrome(&detector, &flat.img, nullptr), 0);
    EXPECT_DOUBLE_EQ(flat.img.ArtificialScore(), 1.0);
    EXPECT_DOUBLE_EQ(flat.img.MonochromeIndex(), 1.0);
}

// Channel order and layout only change where the bytes are read.
TEST(DetectMonochrome, BgrAndRgbOfOnePictureAgree) {
    std::mt19937 rng(8);
    std::vector<uint8_t> rgb(96 * 64 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        const uint8_t v = uint8_t(rng() % 200);
        rgb[i] = uint8_t(v + 40);
        rgb[i + 1] = v;
        rgb[i + 2] = uint8_t(v / 2);
    }
    TestImage a(96, 64, AV_RGB, [&](int x, int y, uint8_t* p) {
        const uint8_t* s = &rgb[(size_t(y) * 96 + x) * 3];
        Flat(p, s[0], s[1], s[2]);
    });
    TestImage b(96, 64, AV_BGR, [&](int x, int y, uint8_t* p) {
        const uint8_t* s = &rgb[(size_t(y) * 96 + x) * 3];
        Flat(p, s[2], s[1], s[0]);
    });
    CAE_PreStep detector;
    ASSERT_EQ(DetectMonochrome(&detector, &a.img, nullptr), 0);
    ASSERT_EQ(DetectMonochrome(&detector, &b.img, nullptr), 0);
    EXPECT_DOUBLE_EQ(a.img.ArtificialScore(), b.img.ArtificialScore());
    EXPECT_DOUBLE_EQ(a.img.MonochromeIndex(), b.img.MonochromeIndex());
    EXPECT_EQ(detector.GetChannel(3, 2, 0, &a.img), detector.GetChannel(3, 2, 0, &b.img));
}

// A 30 % transparent band lowers the border peak share by 0.3: a flat
// field whose share would be 1.0 drops to 0.7, below the uniform-border
// shortcut, so the full score is computed.
TEST(DetectMonochrome, TransparentBandLowersBorderShare) {
    const int w = 100, h = 100;
    std::mt19937 rng(9);
    TestImage t(w, h, AV_RGBA, [&](int, int, uint8_t* p) {
        Flat(p, 60, 140, 200);
        p[3] = (rng() % 10) < 3 ? 0 : 255;
    });
    CAE_PreStep detector;
    detector.image = &t.img;
    const uint32_t opaque = detector.BorderHistogram(detector.borderFraction, true);
    EXPECT_NEAR(double(opaque) / detector.borderPixels, 0.7, 0.05);
    ASSERT_EQ(DetectMonochrome(&detector, &t.img, nullptr), 0);
    EXPECT_LT(t.img.ArtificialScore(), 0.9);
}

}  // namespace
