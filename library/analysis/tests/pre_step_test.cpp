#include "analysis/pre_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "pipeline/engine_image.h"

#include <opencv2/core/utility.hpp>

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

// ---- the profile pass ---------------------------------------------------------------

struct ProfileCase {
    const char* name;
    int32_t interleave;
    int32_t order;
    int32_t alphaMode;  // 0 none, 1 alpha byte in the pixels, 2 separate alpha plane
    int w, h;
    int padding = 5;  // bytes after each line
};

// An engine image of random bytes in any layout, with padded lines and a
// third of its pixels not opaque where it has alpha.
struct LayoutImage {
    std::vector<uint8_t> pixels, alpha;
    AE_Image img;

    explicit LayoutImage(const ProfileCase& c, uint32_t seed) {
        std::mt19937 rng(seed);
        const uint64_t bytes =
            c.interleave == AV_PixelInt ? (AE_Image::AlphaPlacement(c.order) != 0 ? 4 : 3) : 1;
        const uint64_t planes = c.interleave == AV_PixelInt ? 1 : 3;
        img.width = uint64_t(c.w);
        img.height = uint64_t(c.h);
        img.bytesPerLine = uint64_t(c.w) * bytes + uint64_t(c.padding);
        img.colorOrder = c.order;
        img.interleave = c.interleave;
        pixels.resize(size_t(img.bytesPerLine * img.height * planes));
        // Smooth runs with noise: levels repeat the way photos have them.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(rng() % 4 == 0 ? rng() : 100 + (i / 97) % 60);
        img.data = pixels.data();
        if (c.alphaMode == 1) img.alphaMode = 1;
        if (c.alphaMode == 2) {
            alpha.resize(size_t(c.w) * size_t(c.h));
            for (auto& a : alpha) a = rng() % 3 == 0 ? uint8_t(rng() % 255) : 255;
            img.alphaData = alpha.data();
            img.alphaMode = 2;
        } else if (c.alphaMode == 1) {
            const int at = AE_Image::AlphaPlacement(c.order) == 2 ? 0 : 3;
            for (uint64_t y = 0; y < img.height; ++y)
                for (uint64_t x = 0; x < img.width; ++x) {
                    uint8_t& a = pixels[y * img.bytesPerLine + x * 4 + uint64_t(at)];
                    a = rng() % 3 == 0 ? uint8_t(rng() % 255) : 255;
                }
        }
    }
    ~LayoutImage() {
        img.data = nullptr;
        img.alphaData = nullptr;
    }
    bool Opaque(uint64_t x, uint64_t y) const {
        if (img.alphaMode == 2) return alpha[y * img.width + x] == 255;
        if (img.alphaMode == 1) {
            const int at = AE_Image::AlphaPlacement(img.colorOrder) == 2 ? 0 : 3;
            return pixels[y * img.bytesPerLine + x * 4 + uint64_t(at)] == 255;
        }
        return true;
    }
};

const ProfileCase kProfileCases[] = {
    {"PixelRgb", AV_PixelInt, AV_RGB, 0, 203, 131},
    {"PixelBgr", AV_PixelInt, AV_BGR, 0, 67, 300},
    {"PixelRgbaAlphaLast", AV_PixelInt, AV_RGBA, 1, 99, 70},
    {"PixelArgbAlphaFirst", AV_PixelInt, AV_ARGB, 1, 45, 263},
    // Lines end at the last pixel: nothing may be read beyond its bytes.
    {"PixelAbgrAlphaFirstUnpadded", AV_PixelInt, AV_ABGR, 1, 51, 70, 0},
    {"PixelRgbUnpadded", AV_PixelInt, AV_RGB, 0, 33, 65, 0},
    {"PixelBgrAlphaPlane", AV_PixelInt, AV_BGR, 2, 130, 66},
    {"PixelGrey", AV_PixelInt, AV_Gray, 0, 77, 90},
    {"LineRgb", AV_LineInt, AV_RGB, 0, 61, 270},
    {"LineBgrAlphaPlane", AV_LineInt, AV_BGR, 2, 33, 50},
    {"PlaneBgr", AV_PlaneInt, AV_BGR, 0, 150, 257},
    {"OneColumn", AV_PixelInt, AV_RGB, 0, 1, 140},
    {"OneRow", AV_PixelInt, AV_RGB, 0, 333, 1},
};

class ProfilePass : public testing::TestWithParam<ProfileCase> {
  protected:
    void TearDown() override { cv::setNumThreads(-1); }
};

// The one pass gives every row and column mean and the level histogram of
// the opaque pixels as they are defined pixel by pixel, in every layout and
// for any number of bands.
TEST_P(ProfilePass, MatchesTheDirectSumsOnOneAndFourThreads) {
    const ProfileCase& c = GetParam();
    LayoutImage t(c, uint32_t(c.w * 7 + c.h));
    CAE_PreStep detector;
    const uint64_t w = t.img.width, h = t.img.height;
    std::vector<double> rows[3], columns[3];
    std::vector<uint32_t> levels(CAE_PreStep::kLevels, 0);
    uint32_t samples = 0;
    for (int ch = 0; ch < 3; ++ch) {
        rows[ch].assign(h, 0.0);
        columns[ch].assign(w, 0.0);
    }
    for (uint64_t y = 0; y < h; ++y)
        for (uint64_t x = 0; x < w; ++x) {
            int level = 0;
            for (int ch = 0; ch < 3; ++ch) level += detector.GetChannel(x, y, ch, &t.img);
            if (t.Opaque(x, y)) {
                ++levels[size_t(level)];
                ++samples;
            }
        }
    for (int ch = 0; ch < 3; ++ch) {
        for (uint64_t y = 0; y < h; ++y) {
            uint64_t sum = 0;
            for (uint64_t x = 0; x < w; ++x) sum += detector.GetChannel(x, y, ch, &t.img);
            rows[ch][y] = double(sum) / double(w);
        }
        for (uint64_t x = 0; x < w; ++x) {
            uint64_t sum = 0;
            for (uint64_t y = 0; y < h; ++y) sum += detector.GetChannel(x, y, ch, &t.img);
            columns[ch][x] = double(sum) / double(h);
        }
    }
    for (int threads : {1, 4}) {
        cv::setNumThreads(threads);
        detector.image = &t.img;
        detector.imageHistogramState = detector.profilesState = 0;
        detector.RowColumnProfiles();
        ASSERT_TRUE(detector.profilesValid) << threads;
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(detector.rowProfiles[ch], rows[ch]) << "channel " << ch << ", threads " << threads;
            EXPECT_EQ(detector.columnProfiles[ch], columns[ch])
                << "channel " << ch << ", threads " << threads;
        }
        EXPECT_EQ(detector.imageHistogramState, 1);
        EXPECT_EQ(detector.imageSamples, samples) << threads;
        EXPECT_TRUE(std::equal(levels.begin(), levels.end(), std::begin(detector.imageLevels))) << threads;
    }
}

INSTANTIATE_TEST_SUITE_P(PreStep, ProfilePass, testing::ValuesIn(kProfileCases),
                         [](const testing::TestParamInfo<ProfileCase>& info) { return info.param.name; });

// The border band's level histogram and its opaque pixels, as defined
// pixel by pixel: every pixel within m of an edge counts, m from the band
// fraction and at most half a side.
TEST_P(ProfilePass, BorderLevelsMatchTheDirectCount) {
    const ProfileCase& c = GetParam();
    LayoutImage t(c, uint32_t(c.w * 3 + c.h));
    CAE_PreStep detector;
    const uint64_t w = t.img.width, h = t.img.height;
    uint64_t m = std::max<uint64_t>(uint64_t(0.1 * double(w + h) * 0.5), 1);
    m = std::min({m, w / 2, h / 2});
    std::vector<uint32_t> levels(CAE_PreStep::kLevels, 0);
    uint32_t pixels = 0, opaque = 0;
    for (uint64_t y = 0; y < h; ++y)
        for (uint64_t x = 0; x < w; ++x) {
            if (!(y < m || y >= h - m || x < m || x >= w - m)) continue;
            int level = 0;
            for (int ch = 0; ch < 3; ++ch) level += detector.GetChannel(x, y, ch, &t.img);
            ++levels[size_t(level)];
            ++pixels;
            if (t.Opaque(x, y)) ++opaque;
        }
    detector.image = &t.img;
    const uint32_t reported = detector.BorderHistogram(0.1, true);
    EXPECT_EQ(reported, c.alphaMode != 0 ? opaque : 0u);
    EXPECT_EQ(detector.borderPixels, pixels);
    EXPECT_TRUE(std::equal(levels.begin(), levels.end(), std::begin(detector.borderLevels)));
    // With the channel histograms as well, the levels are the same.
    detector.BorderHistogram(0.1, false);
    EXPECT_EQ(detector.borderPixels, pixels);
    EXPECT_TRUE(std::equal(levels.begin(), levels.end(), std::begin(detector.borderLevels)));
}

// A histogram counted before the profiles is kept as it was: the profile
// pass adds no level a second time.
TEST(ProfilePassLevels, KeepsAHistogramCountedBefore) {
    LayoutImage t(ProfileCase{"", AV_PixelInt, AV_RGB, 0, 40, 30}, 3);
    CAE_PreStep detector;
    detector.image = &t.img;
    detector.ImageHistogram(false);
    const std::vector<uint32_t> before(std::begin(detector.imageLevels), std::end(detector.imageLevels));
    detector.RowColumnProfiles();
    EXPECT_EQ(detector.imageHistogramState, 2);
    EXPECT_EQ(before,
              std::vector<uint32_t>(std::begin(detector.imageLevels), std::end(detector.imageLevels)));
    EXPECT_EQ(detector.imageSamples, 40u * 30u);
}

// A grey image keeps its index high through all fifty passes, so that
// every row is summed: the level accumulators hold the sums over all pixels
// whatever the number of bands the passes ran in.
TEST(DetectMonochrome, GreyImageSumsEveryRowOnOneAndFourThreads) {
    const int w = 37, h = 3301;
    std::mt19937 rng(21);
    TestImage grey(w, h, AV_RGB, [&](int, int, uint8_t* p) {
        const uint8_t v = uint8_t(rng() % 256);
        Flat(p, v, v, v);
    });
    std::vector<uint32_t> counts(CAE_PreStep::kLevels, 0);
    std::vector<double> sums(size_t(CAE_PreStep::kAreas) * CAE_PreStep::kLevels, 0.0);
    for (int i = 0; i < w * h; ++i) {
        const double v = grey.pixels[size_t(i) * 3];
        const size_t level = size_t(3 * v);
        ++counts[level];
        for (int a = 0; a < 3; ++a) sums[size_t(a) * CAE_PreStep::kLevels + level] += v;
        for (int a = 3; a < 6; ++a) sums[size_t(a) * CAE_PreStep::kLevels + level] += v * v;
    }
    for (int threads : {1, 4}) {
        cv::setNumThreads(threads);
        CAE_PreStep detector;
        ASSERT_EQ(DetectMonochrome(&detector, &grey.img, nullptr), 0);
        EXPECT_EQ(grey.img.MonochromeIndex(), 1.0) << threads;
        EXPECT_EQ(detector.levelCounts, counts) << threads;
        EXPECT_EQ(detector.levelSums, sums) << threads;
    }
    cv::setNumThreads(-1);
}

// The classification does not depend on the thread count.
TEST(DetectMonochrome, OneAndFourThreadsGiveTheSameScores) {
    LayoutImage t(ProfileCase{"", AV_PixelInt, AV_BGR, 0, 301, 277}, 11);
    double scores[2], indices[2];
    for (int i = 0; i < 2; ++i) {
        cv::setNumThreads(i == 0 ? 1 : 4);
        CAE_PreStep detector;
        ASSERT_EQ(DetectMonochrome(&detector, &t.img, nullptr), 0);
        scores[i] = t.img.ArtificialScore();
        indices[i] = t.img.MonochromeIndex();
    }
    cv::setNumThreads(-1);
    EXPECT_EQ(scores[0], scores[1]);
    EXPECT_EQ(indices[0], indices[1]);
}

}  // namespace
