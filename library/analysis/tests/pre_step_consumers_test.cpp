// From pixels through the monochrome analysis to every reader of its two
// measures: the damping of artificial images in the first curve pass, the
// skin-tone weighting of faces and the warm-cast gate. Each reader must get
// the measure it names, whatever order the analysis stores them in.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis_maps.h"
#include "analysis/pre_step.h"
#include "analysis/tone_class.h"
#include "analysis/tone_curves.h"
#include "faces/face_colour_statistics.h"
#include "pipeline/engine_image.h"

namespace {

// An AV_RGB pixel-interleaved image over its own buffer, filled by `fill`.
struct Picture {
    std::vector<uint8_t> pixels;
    AE_Image img;

    Picture(int w, int h, const std::function<void(int, int, uint8_t*)>& fill) {
        pixels.assign(size_t(w) * h * 3, 0);
        img.width = uint64_t(w);
        img.height = uint64_t(h);
        img.bytesPerLine = uint64_t(w) * 3;
        img.colorOrder = AV_RGB;
        img.interleave = AV_PixelInt;
        img.data = pixels.data();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) fill(x, y, pixels.data() + (size_t(y) * w + x) * 3);
    }
};

// A grey photo: a soft gradient under noise, all three channels equal.
std::unique_ptr<Picture> GreyPhoto() {
    std::mt19937 rng(11);
    return std::make_unique<Picture>(160, 120, [&](int x, int y, uint8_t* p) {
        const int v = 30 + x + y / 2 + int(rng() % 40);
        p[0] = p[1] = p[2] = uint8_t(v > 255 ? 255 : v);
    });
}

// A drawn graphic: a white frame around stripes of pure red, green and blue.
std::unique_ptr<Picture> Graphic() {
    return std::make_unique<Picture>(160, 120, [](int x, int y, uint8_t* p) {
        const bool frame = x < 16 || x >= 144 || y < 16 || y >= 104;
        for (int c = 0; c < 3; ++c) p[c] = frame || (x / 8) % 3 == c ? 255 : 0;
    });
}

// A colour photo: independent noise in the three channels.
std::unique_ptr<Picture> ColourPhoto() {
    std::mt19937 rng(12);
    return std::make_unique<Picture>(160, 120, [&](int, int, uint8_t* p) {
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(rng() % 256);
    });
}

struct ConsumerRow {
    const char* name;
    std::function<std::unique_ptr<Picture>()> make;
    double lightFactor;  // damping L of the first curve pass
    double faceScore;    // score of a blue-grey face of score 1 after the skin-tone weighting
    bool gatePasses;     // warm-cast gate with warm, orange statistics
};

void PrintTo(const ConsumerRow& row, std::ostream* os) { *os << row.name; }

class PreStepConsumers : public ::testing::TestWithParam<ConsumerRow> {};

TEST_P(PreStepConsumers, EachReaderGetsTheMeasureItNames) {
    const ConsumerRow& row = GetParam();
    std::unique_ptr<Picture> picture = row.make();
    AE_Image& image = picture->img;
    CAE_PreStep detector;
    ASSERT_EQ(DetectMonochrome(&detector, &image, nullptr), 0);

    // First curve pass of an ordinary automatic image.
    auto maps = std::make_unique<AE_AnalysisMaps>();
    maps->stats.xyzmeans[2] = 120.0f;
    maps->stats.xyzmins[2] = 10.0f;
    maps->stats.xyzmaxs[2] = 240.0f;
    maps->stats.sectmaxix = 5;
    AE_CurveParameters p;
    ComputeFirstPassStrengths(*maps, image, p);
    EXPECT_NEAR(p.lightFactor, row.lightFactor, 1e-9);

    // A face far from skin tone: weighted down unless the image is monochrome.
    AE_FaceRecord face;
    face.score = 1.0;
    face.meanRed = 120.0;
    face.meanGreen = 150.0;
    face.meanBlue = 200.0;
    WeightFaceBySkinTone(image, face);
    EXPECT_NEAR(face.score, row.faceScore, 1e-9);

    // The gate with statistics of a strong warm cast.
    static constexpr float kOrange[33] = {
        0.168161f,    0.000182812f, 0.000232942f, 0.000439432f, 0.000235928f, 0.000384823f, 0.000674293f,
        0.000737435f, 0.000494041f, 0.000377144f, 0.000241901f, 0.000158708f, 0.000111778f, 0.000123297f,
        0.000152095f, 0.000197744f, 0.000251713f, 0.00067088f,  0.00266667f,  0.0332394f,   0.109425f,
        0.271844f,    0.289115f,    0.0934849f,   0.0176125f,   0.00559038f,  0.00151305f,  0.000493188f,
        0.000383756f, 0.000200944f, 0.000157427f, 0.000242968f, 0.000203504f};
    std::memcpy(image.analysis.secthist, kOrange, sizeof kOrange);
    image.analysis.xyzmeans[0] = -20.0f;
    image.analysis.xyzmeans[1] = -40.0f;
    EXPECT_EQ(PassesCastGate(image), row.gatePasses);
}

INSTANTIATE_TEST_SUITE_P(Rows, PreStepConsumers,
                         ::testing::Values(
                             // Monochrome index 1, artificial score low: no damping, faces keep
                             // their score, no warm cast in a grey image.
                             ConsumerRow{"GreyPhoto", GreyPhoto, 1.0, 1.0, false},
                             // Artificial score 1 (uniform frame), monochrome index 0: fully
                             // damped (L = 0), skin weighting applies.
                             ConsumerRow{"DrawnGraphic", Graphic, 0.0, 0.0, true},
                             ConsumerRow{"ColourPhoto", ColourPhoto, 1.0, 0.0, true}),
                         [](const ::testing::TestParamInfo<ConsumerRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
