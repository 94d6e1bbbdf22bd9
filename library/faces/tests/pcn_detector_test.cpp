// The three-stage face detector: the strength mapping, the window rules of
// the stages (turns, angles, quadrants, suppression, the 128-largest rule)
// on windows built here, and detection on the shared photos with the
// embedded networks.
#include "faces/pcn_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "api/image_record.h"
#include "faces/image_to_mat.h"
#include "imageio/tests/image_fixtures.h"
#include "pipeline/engine_image.h"
#include "zarada_64.h"

namespace {

// ---------------------------------------------------------------- strength

struct StrengthRow {
    const char* name;
    float strength;
    int32_t shortSide;
    float scaleStep;
};

class StrengthMapping : public ::testing::TestWithParam<StrengthRow> {};

TEST_P(StrengthMapping, WorkingShortSideAndScaleStep) {
    const StrengthRow& row = GetParam();
    // The rows lie on straight lines: short side 240 + 960 × strength (720 at 0.5), step 1.414 −
    // 0.214 × strength (1.307 at 0.5).
    EXPECT_EQ(WorkingShortSide(row.strength), row.shortSide);
    EXPECT_NEAR(PyramidScaleStep(row.strength), row.scaleStep, 1e-6f);
    // A large and a small image both end with the target short side.
    // A large and a small image, landscape and portrait, all end with the
    // target short side and keep their aspect ratio.
    for (const cv::Size size : {cv::Size(4000, 3000), cv::Size(100, 80), cv::Size(80, 100)}) {
        // WorkingSize takes height then width; 4000 × 3000 at 0.5 has reduction 3000 / 720 ≈ 4.17
        // and becomes 960 × 720, while 100 × 80 is enlarged by a reduction below one.
        const cv::Size working = WorkingSize(size.height, size.width, row.strength);
        EXPECT_EQ(std::min(working.width, working.height), row.shortSide) << size;
        // The long side is the original long side divided by the same reduction and truncated, so
        // the aspect ratio holds to within a pixel.
        EXPECT_EQ(std::max(working.width, working.height),
                  int(float(std::max(size.width, size.height)) /
                      WorkingReduction(size.height, size.width, row.strength)))
            << size;
    }
}

INSTANTIATE_TEST_SUITE_P(PcnDetector, StrengthMapping,
                         ::testing::Values(StrengthRow{"Default", 0.5f, 720, 1.307f},
                                           StrengthRow{"Lowest", 0.0f, 240, 1.414f},
                                           StrengthRow{"Highest", 1.0f, 1200, 1.2f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- angles

AE_FaceWindow Window(int x, int y, int size, float angle, float scale = 1.0f, float score = 0.995f) {
    // Square windows only: w and h both take size; the default score 0.995 passes the 0.99
    // threshold of the stage-3 test.
    AE_FaceWindow w;
    w.x = x;
    w.y = y;
    w.w = w.h = size;
    w.angle = angle;
    w.scale = scale;
    w.score = score;
    return w;
}

struct Stage3Row {
    const char* name;
    float windowAngle;  // turn found by stage 2
    float regression;   // remaining angle in units of 45 degrees
    int32_t angle, quadrant;
};

class Stage3Angle : public ::testing::TestWithParam<Stage3Row> {};

TEST_P(Stage3Angle, RecordAngleAndQuadrant) {
    const Stage3Row& row = GetParam();
    constexpr int kRows = 400, kCols = 500;
    AE_StageOutput out;
    out.score = 0.995f;
    // box[0] of 1 is the unit scale regression, leaving the window size unchanged; rotation[0]
    // carries the remaining angle at 45 degrees per unit.
    out.box[0] = 1.0f;
    out.rotation[0] = row.regression;
    AE_FaceWindow refined;
    // 0.99 is the score threshold the window's 0.995 must pass.
    ASSERT_TRUE(RefineStage3Window(Window(150, 120, 60, row.windowAngle), out, 0.99f, kRows, kCols, refined));
    EXPECT_EQ(refined.w, 60);
    auto image = std::make_unique<AE_Image>();
    WriteFaceRecords({refined}, 0, 0, 1.0f, *image);
    ASSERT_EQ(image->faceCount, 1u);
    // Upright, 0 + 0.5 × 45 = 22.5 truncates to 22; −90 + 22.5 = −67.5 gives −67. The −0.2 row at
    // 180 ends at −171, that is 189 folded, so in the upside-down view the regressed angle adds
    // with its sign reversed.
    EXPECT_EQ(image->faces[0].angle, row.angle);
    EXPECT_EQ(image->faces[0].quadrant, row.quadrant);
    // The unit box regression keeps the window where it was in every view.
    EXPECT_EQ(image->faces[0].centerX, 150 + 30);
    EXPECT_EQ(image->faces[0].centerY, 120 + 30);
    // The record's height is 1.2 times the width, truncated: 60 gives 72, while the centre stays
    // the window's centre.
    EXPECT_EQ(image->faces[0].height, 72);
}

INSTANTIATE_TEST_SUITE_P(PcnDetector, Stage3Angle,
                         ::testing::Values(Stage3Row{"UprightHalfStep", 0.0f, 0.5f, 22, 0},
                                           Stage3Row{"TurnedRightHalfStep", -90.0f, 0.5f, -67, 3},
                                           Stage3Row{"TurnedLeft", 90.0f, 0.0f, 90, 1},
                                           Stage3Row{"UpsideDown", 180.0f, 0.0f, 180, 2},
                                           Stage3Row{"UpsideDownPastHalf", 180.0f, -0.2f, -171, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AngleRow {
    const char* name;
    float windowAngle;
    int32_t angle, quadrant;
};

class AngleFolding : public ::testing::TestWithParam<AngleRow> {};

TEST_P(AngleFolding, WholeDegreesAndQuadrant) {
    int32_t angle = 0, quadrant = 0;
    // Folds into (−180, 180] and truncates toward zero; the rows put −45 in quadrant 0 and 45 in
    // quadrant 1, so quadrant q covers [90q − 45, 90q + 45) modulo four: −67 lands in 3, −160 in
    // 2.
    FaceAngleAndQuadrant(GetParam().windowAngle, angle, quadrant);
    EXPECT_EQ(angle, GetParam().angle);
    EXPECT_EQ(quadrant, GetParam().quadrant);
}

INSTANTIATE_TEST_SUITE_P(
    PcnDetector, AngleFolding,
    ::testing::Values(AngleRow{"Plus180Stays", 180.0f, 180, 2}, AngleRow{"Minus180Folds", -180.0f, 180, 2},
                      AngleRow{"TruncatedTowardZero", 22.5f, 22, 0},
                      AngleRow{"NegativeTruncated", -67.5f, -67, 3}, AngleRow{"QuadrantEdge45", 45.0f, 45, 1},
                      AngleRow{"JustBelowMinus45", -45.0f, -45, 0}, AngleRow{"Beyond180", 200.0f, -160, 2},
                      AngleRow{"Turn270", 270.0f, -90, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PcnDetector, Stage2SortsTurnsAndMapsUpsideDownWindowsBack) {
    constexpr int kRows = 300, kCols = 300;
    AE_StageOutput out;
    out.score = 0.5f;
    out.box[0] = 1.0f;
    struct Row {
        float windowAngle;
        float turns[3];
        float angle;
    };
    // Each row gives the window's turn, the three class scores and the expected angle: for an
    // upright window a winning class 0, 1 or 2 gives 90, 0 or −90; for an upside-down window class
    // 1 keeps 180 and class 2 gives −90. The tied last row shows the first class wins.
    const Row rows[] = {{0.0f, {0.7f, 0.2f, 0.1f}, 90.0f},    {0.0f, {0.1f, 0.8f, 0.1f}, 0.0f},
                        {0.0f, {0.1f, 0.2f, 0.7f}, -90.0f},   {180.0f, {0.1f, 0.8f, 0.1f}, 180.0f},
                        {180.0f, {0.2f, 0.2f, 0.6f}, -90.0f}, {0.0f, {0.4f, 0.4f, 0.2f}, 90.0f}};
    for (const Row& row : rows) {
        for (int c = 0; c < 3; ++c) out.rotation[c] = row.turns[c];
        AE_FaceWindow refined;
        ASSERT_TRUE(
            RefineStage2Window(Window(40, 50, 30, row.windowAngle), out, 0.43f, kRows, kCols, refined));
        EXPECT_EQ(refined.angle, row.angle);
        // Position is unchanged in every row, including the upside-down windows.
        EXPECT_EQ(refined.x, 40);
        EXPECT_EQ(refined.y, 50) << "an upside-down window comes back to the upright view";
    }
    out.score = 0.42f;
    AE_FaceWindow refined;
    // 0.42 is below the 0.43 threshold, so the window is rejected.
    EXPECT_FALSE(RefineStage2Window(Window(40, 50, 30, 0.0f), out, 0.43f, kRows, kCols, refined));
    out.score = 0.9f;
    out.box[1] = 0.5f;  // shifted half a window right, past the edge
    // Shifted by 0.5 × 30 = 15 to x 295, the window would end at 325, past the 300 columns, so it
    // is refused.
    EXPECT_FALSE(RefineStage2Window(Window(280, 50, 30, 0.0f), out, 0.43f, kRows, kCols, refined));
}

// ---------------------------------------------------------------- suppression

struct SuppressRow {
    const char* name;
    std::vector<AE_FaceWindow> windows;
    bool sameScale;
    float threshold;
    std::vector<int> keptX;  // x of the kept windows, in result order
};

class Suppression : public ::testing::TestWithParam<SuppressRow> {};

TEST_P(Suppression, KeptWindows) {
    const SuppressRow& row = GetParam();
    // threshold is the overlap ratio at which the lower-scored window is dropped; with sameScale
    // set, only windows of equal scale are compared.
    const auto kept = SuppressWindows(row.windows, row.sameScale, row.threshold);
    std::vector<int> xs;
    for (const AE_FaceWindow& w : kept) xs.push_back(w.x);
    EXPECT_EQ(xs, row.keptX);
}

// In SameScaleFlagKeepsOtherScales the overlap 48 × 50 gives a ratio of 2400 / 2600 ≈ 0.92, above
// 0.8, yet both stay because their scales differ; in EqualScoresKeepInputOrder x 0 and 1 overlap
// 19 / 21 ≈ 0.90, so x 1 goes, and the equal scores keep the order 200, 0, 100.
INSTANTIATE_TEST_SUITE_P(PcnDetector, Suppression,
                         ::testing::Values(
                             // Overlap 90 x 100: union ratio 0.818 is below 0.9, but 90 % of the
                             // lower-scored window lies inside the better one.
                             SuppressRow{"ContainmentBeatsLowOverlapRatio",
                                         {Window(10, 0, 100, 0, 1, 0.6f), Window(0, 0, 100, 0, 1, 0.9f)},
                                         false,
                                         0.9f,
                                         {0}},
                             // 75 % inside: neither rule applies.
                             SuppressRow{"BelowContainmentKept",
                                         {Window(25, 0, 100, 0, 1, 0.6f), Window(0, 0, 100, 0, 1, 0.9f)},
                                         false,
                                         0.9f,
                                         {0, 25}},
                             // A small better window inside a large weaker one suppresses itself.
                             SuppressRow{"SmallInsideLargeSuppressesTheBetter",
                                         {Window(0, 0, 100, 0, 1, 0.6f), Window(10, 10, 30, 0, 1, 0.9f)},
                                         false,
                                         0.9f,
                                         {0}},
                             SuppressRow{"SameScaleFlagKeepsOtherScales",
                                         {Window(0, 0, 50, 0, 1.0f, 0.9f), Window(2, 0, 50, 0, 1.5f, 0.8f)},
                                         true,
                                         0.8f,
                                         {0, 2}},
                             SuppressRow{"AnyScaleSuppresses",
                                         {Window(0, 0, 50, 0, 1.0f, 0.9f), Window(2, 0, 50, 0, 1.5f, 0.8f)},
                                         false,
                                         0.8f,
                                         {0}},
                             SuppressRow{"EqualScoresKeepInputOrder",
                                         {Window(200, 0, 20, 0, 1, 0.5f), Window(0, 0, 20, 0, 1, 0.5f),
                                          Window(100, 0, 20, 0, 1, 0.5f), Window(1, 0, 20, 0, 1, 0.5f)},
                                         false,
                                         0.3f,
                                         {200, 0, 100}},
                             SuppressRow{"Empty", {}, true, 0.8f, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- records

TEST(PcnDetector, WritesThe128LargestFacesLargestFirst) {
    // 37 and 200 share no factor, so (k × 37) % 200 takes every value 0..199 once: sizes 10..209,
    // all distinct, and the 128 largest are 209 down to 82.
    std::vector<AE_FaceWindow> windows;
    for (int k = 0; k < 200; ++k) windows.push_back(Window(k * 3, 0, 10 + (k * 37) % 200, 0.0f));
    windows.push_back(Window(5, 5, 0, 0.0f));  // empty windows are dropped
    auto image = std::make_unique<AE_Image>();
    WriteFaceRecords(windows, 0, 0, 1.0f, *image);
    ASSERT_EQ(image->faceCount, 128u);
    // Largest first: record k has width 209 − k.
    for (int k = 0; k < 128; ++k) EXPECT_EQ(image->faces[k].width, 209 - k) << k;
    EXPECT_EQ(image->faces[0].quadrant, 0);
    // Writing records adds no landmarks; the pointer stays null.
    EXPECT_EQ(image->faces[0].landmarks, nullptr);
}

TEST(PcnDetector, RecordsAreInImagePixels) {
    auto image = std::make_unique<AE_Image>();
    // Padding offsets (rows 30, columns 40) come off first, then the
    // working image's reduction 2.5 scales up.
    WriteFaceRecords({Window(140, 130, 41, 0.0f)}, 30, 40, 2.5f, *image);
    ASSERT_EQ(image->faceCount, 1u);
    const AE_FaceRecord& r = image->faces[0];
    // 41 × 2.5 = 102.5 truncates to 102; the height is 1.2 × 102 = 122.4, truncated to 122.
    EXPECT_EQ(r.width, 102);
    EXPECT_EQ(r.height, 122);
    // x: (140 − 40) × 2.5 = 250; y: (130 − 30) × 2.5 = 250; both centres add half the width, 51.
    EXPECT_EQ(r.centerX, 250 + 51);
    EXPECT_EQ(r.centerY, 250 + 51);
    // The record's score is the window's float score widened to double.
    EXPECT_EQ(r.score, double(0.995f));
}

// ---------------------------------------------------------------- photos

// Detection on a shared photo; each photo is decoded once for the suite.
class PhotoDetection : public ::testing::Test {
  protected:
    static cv::Mat Photo(const char* file) {
        const std::string dir = fixtures::SharedDir();
        const std::string path = dir + "/testdata/photos/" + file;
        if (dir.empty() || !std::filesystem::exists(path)) return {};
        fixtures::Bytes bytes = fixtures::ReadFileBytes(path);
        fixtures::Record record(file);
        if (mickeyplutodagobert(&record.img, bytes.data(), int32_t(bytes.size())) != 0) return {};
        AE_Image engine;
        CopyImageToEngine(AV_PixelInt, engine, record.img);
        cv::Mat color, alpha;
        ConvertImageToMat(engine, color, alpha);
        // clone gives the returned Mat pixels of its own, independent of the record and engine
        // image that end with this call.
        return color.clone();
    }
    // Each photo is decoded on first use only (CTest runs every test in a
    // process of its own) and kept for the suite.
    static const cv::Mat& Astronaut() {
        // Decoded once and held through a static pointer until TearDownTestSuite; a missing photo
        // is cached as an empty Mat, so each test checks for empty itself.
        if (astronaut == nullptr) astronaut = new cv::Mat(Photo("astronaut.png"));
        return *astronaut;
    }
    static const cv::Mat& Forest() {
        if (forest == nullptr) forest = new cv::Mat(Photo("path-forest.jpg"));
        return *forest;
    }
    static void TearDownTestSuite() {
        delete astronaut;
        delete forest;
        astronaut = forest = nullptr;
    }
    void SetUp() override {
        if (!CAE_PCNDetector::NetworksEmbedded()) GTEST_SKIP() << "library built without the face networks";
    }
    // An engine image describing the pixels of `rgb`.
    static std::unique_ptr<AE_Image> Engine(const cv::Mat& rgb) {
        auto image = std::make_unique<AE_Image>();
        image->colorOrder = AV_RGB;
        image->interleave = AV_PixelInt;
        image->width = uint64_t(rgb.cols);
        image->height = uint64_t(rgb.rows);
        image->bytesPerLine = uint64_t(rgb.step[0]);
        // The engine image points at rgb's pixels and takes its row stride from step, so rgb must
        // outlive the image.
        image->data = rgb.data;
        return image;
    }
    static cv::Mat* astronaut;
    static cv::Mat* forest;
};
cv::Mat* PhotoDetection::astronaut = nullptr;
cv::Mat* PhotoDetection::forest = nullptr;

// True centre of the astronaut's face in the upright photo (512 x 512):
// midway between the line of the eyes (y 101) and the mouth (y 144), on the
// middle between the eyes (x 204 and 246).
constexpr double kFaceX = 225.0, kFaceY = 122.0;

struct Turn {
    const char* name;
    int degrees;
    int rotateCode;  // -1: none
};

class AstronautTurned : public PhotoDetection, public ::testing::WithParamInterface<Turn> {};

TEST_P(AstronautTurned, OneFaceWithQuadrantAndAngle) {
    const Turn& t = GetParam();
    const cv::Mat& photo = Astronaut();
    if (photo.empty()) GTEST_SKIP() << "shared photo astronaut.png not found";
    cv::Mat turned;
    if (t.rotateCode < 0)
        turned = photo;
    else
        cv::rotate(photo, turned, t.rotateCode);
    const int n = photo.cols;  // square photo
    double cx = kFaceX, cy = kFaceY;
    // A counter-clockwise quarter turn sends (x, y) to (y, n − 1 − x): the face centre (225, 122)
    // lands at (122, 286) after one turn.
    for (int k = 0; k < t.degrees / 90; ++k) {  // a counter-clockwise quarter turn
        const double x = cx;
        cx = cy;
        cy = n - 1 - x;
    }
    CAE_PCNDetector detector;
    auto image = Engine(turned);
    ASSERT_TRUE(detector.Detect(*image, 0.5f));
    EXPECT_STREQ(detector.errorText, "");
    ASSERT_EQ(image->faceCount, 1u);
    const AE_FaceRecord& face = image->faces[0];
    // Ten percent of the found width.
    const double tolerance = 0.1 * face.width;
    EXPECT_NEAR(face.centerX, cx, tolerance);
    EXPECT_NEAR(face.centerY, cy, tolerance);
    EXPECT_EQ(face.quadrant, t.degrees / 90);
    // Wraps the difference into [−180, 180): an angle of −90 for the 270 row gives 0, and 170
    // against 180 gives −10.
    const int difference = ((face.angle - t.degrees) % 360 + 540) % 360 - 180;
    EXPECT_LE(std::abs(difference), 20) << "angle " << face.angle;
    EXPECT_GE(face.score, 0.99);
    EXPECT_GT(face.width, 60);
    EXPECT_LT(face.width, 160);
}

// Angles count counter-clockwise as the picture is seen (rows downward): a
// face turned by +90 degrees has its top at the left.
INSTANTIATE_TEST_SUITE_P(PhotoDetection, AstronautTurned,
                         ::testing::Values(Turn{"Upright", 0, -1},
                                           Turn{"Left", 90, cv::ROTATE_90_COUNTERCLOCKWISE},
                                           Turn{"UpsideDown", 180, cv::ROTATE_180},
                                           Turn{"Right", 270, cv::ROTATE_90_CLOCKWISE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhotoDetection, ForestHasNoFace) {
    const cv::Mat& photo = Forest();
    if (photo.empty()) GTEST_SKIP() << "shared photo path-forest.jpg not found";
    CAE_PCNDetector detector;
    auto image = Engine(photo);
    ASSERT_TRUE(detector.Detect(*image, 0.5f));
    EXPECT_EQ(image->faceCount, 0u);
    for (uint32_t k = 0; k < image->faceCount; ++k) EXPECT_LE(image->faces[k].score, 0.99);
}

// ---------------------------------------------------------------- kept state

// The fields the detector writes into a face record.
struct FaceFields {
    int32_t centerX, centerY, width, height, angle, quadrant;
    double score;
    // Exact equality, the double score included: kept and fresh detectors must agree bit for bit.
    bool operator==(const FaceFields& o) const {
        return centerX == o.centerX && centerY == o.centerY && width == o.width && height == o.height &&
               angle == o.angle && quadrant == o.quadrant && score == o.score;
    }
};

std::ostream& operator<<(std::ostream& os, const FaceFields& f) {
    return os << "(" << f.centerX << ", " << f.centerY << ") " << f.width << "x" << f.height << " angle "
              << f.angle << " quadrant " << f.quadrant << " score " << f.score;
}

// A photo of a detection sequence: the shared photo it starts from (nullptr:
// a generated blurred noise pattern), the canvas it is pasted into (0: the
// photo's own size) and its quarter turns.
struct SequencePhoto {
    const char* file;
    int canvasWidth, canvasHeight;
    int rotateCode;  // -1: none
};

struct SequenceRow {
    const char* name;
    std::vector<SequencePhoto> photos;
};

class KeptStateDetection : public PhotoDetection, public ::testing::WithParamInterface<SequenceRow> {
  protected:
    // The photo in red, green, blue order; empty when its shared photo is
    // missing.
    cv::Mat Make(const SequencePhoto& p) {
        cv::Mat photo;
        if (p.file == nullptr) {
            photo.create(p.canvasHeight, p.canvasWidth, CV_8UC3);
            // The seed comes from the canvas size, so the same size always gives the same noise
            // and the fresh detector sees the identical picture.
            cv::RNG rng(uint64_t(p.canvasWidth) * 7919u + uint64_t(p.canvasHeight));
            rng.fill(photo, cv::RNG::UNIFORM, 0, 256);
            cv::GaussianBlur(photo, photo, cv::Size(7, 7), 2.0);
        } else {
            const cv::Mat& shared = std::string(p.file) == "astronaut.png" ? Astronaut() : Forest();
            if (shared.empty()) return {};
            if (p.canvasWidth == 0) {
                photo = shared.clone();
            } else {
                photo.create(p.canvasHeight, p.canvasWidth, CV_8UC3);
                photo.setTo(cv::Scalar(90, 110, 70));
                // The photo goes into the top-right corner of a flat-coloured canvas, which must
                // be at least as large as the photo in both directions.
                shared.copyTo(photo(cv::Rect(p.canvasWidth - shared.cols, 0, shared.cols, shared.rows)));
            }
        }
        // The turn comes after pasting, so the whole canvas turns.
        if (p.rotateCode >= 0) cv::rotate(photo, photo, p.rotateCode);
        return photo;
    }
    static std::vector<FaceFields> Faces(const AE_Image& image) {
        std::vector<FaceFields> faces;
        for (uint32_t k = 0; k < image.faceCount; ++k) {
            const AE_FaceRecord& r = image.faces[k];
            faces.push_back({r.centerX, r.centerY, r.width, r.height, r.angle, r.quadrant, r.score});
        }
        return faces;
    }
};

// One detector serving the photos in turn (sizes changing between calls,
// the same size again) finds the same face records as a fresh detector
// for each photo. A detector's first photo runs the smaller pyramid levels
// on one shared network, the second makes their own networks, the third
// reuses them: the rows cover all three.
TEST_P(KeptStateDetection, SameFacesAsAFreshDetector) {
    CAE_PCNDetector kept;
    // expected holds the fresh detector's faces per distinct photo, keyed by file, canvas and
    // turn.
    size_t index = 0, faces = 0;
    std::map<std::string, std::vector<FaceFields>> expected;
    for (const SequencePhoto& p : GetParam().photos) {
        const cv::Mat photo = Make(p);
        // Skips the whole test at the first missing photo.
        if (photo.empty()) GTEST_SKIP() << "shared photo " << p.file << " not found";
        auto keptImage = Engine(photo);
        ASSERT_TRUE(kept.Detect(*keptImage, 0.5f));
        // A fresh detector's faces, once per distinct photo.
        const std::string key = std::string(p.file != nullptr ? p.file : "noise") + "/" +
                                std::to_string(p.canvasWidth) + "x" + std::to_string(p.canvasHeight) + "/" +
                                std::to_string(p.rotateCode);
        if (expected.count(key) == 0) {
            CAE_PCNDetector fresh;
            auto freshImage = Engine(photo);
            ASSERT_TRUE(fresh.Detect(*freshImage, 0.5f));
            expected[key] = Faces(*freshImage);
        }
        EXPECT_EQ(Faces(*keptImage), expected[key])
            << "photo " << index << " (" << photo.cols << " x " << photo.rows << ")";
        faces += keptImage->faceCount;
        ++index;
    }
    EXPECT_GT(faces, 0u) << "every sequence holds a portrait, so the later stages run";
}

// The middle row changes size between calls (600 × 900 after the turn, then 700 × 520) and returns
// to an earlier size at the end.
INSTANTIATE_TEST_SUITE_P(PhotoDetection, KeptStateDetection,
                         ::testing::Values(SequenceRow{"PortraitThriceThenNoise",
                                                       {{"astronaut.png", 0, 0, -1},
                                                        {"astronaut.png", 0, 0, -1},
                                                        {"astronaut.png", 0, 0, -1},
                                                        {nullptr, 640, 480, -1}}},
                                           SequenceRow{
                                               "TurnedPortraitsOfChangingSizes",
                                               {{"astronaut.png", 900, 600, cv::ROTATE_90_COUNTERCLOCKWISE},
                                                {"astronaut.png", 900, 600, cv::ROTATE_90_CLOCKWISE},
                                                {"astronaut.png", 700, 520, cv::ROTATE_180},
                                                {"astronaut.png", 900, 600, cv::ROTATE_90_COUNTERCLOCKWISE}}},
                                           SequenceRow{"ForestBetweenPortraits",
                                                       {{"astronaut.png", 0, 0, -1},
                                                        {"path-forest.jpg", 0, 0, -1},
                                                        {nullptr, 333, 777, -1},
                                                        {"path-forest.jpg", 0, 0, -1}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// OpenCV's thread count (the networks split their work among the threads)
// changes no face record.
TEST_F(PhotoDetection, OneAndFourThreadsFindTheSameFaces) {
    const cv::Mat& photo = Astronaut();
    if (photo.empty()) GTEST_SKIP() << "shared photo astronaut.png not found";
    cv::Mat turned;
    cv::rotate(photo, turned, cv::ROTATE_90_CLOCKWISE);
    // The thread count is global to OpenCV; it is saved here and restored after the loop.
    const int saved = cv::getNumThreads();
    std::vector<FaceFields> found[2];
    const int counts[2] = {1, 4};
    for (int k = 0; k < 2; ++k) {
        // Set before the detector is made, so both its set-up and its run see this count.
        cv::setNumThreads(counts[k]);
        CAE_PCNDetector detector;
        auto image = Engine(turned);
        EXPECT_TRUE(detector.Detect(*image, 0.5f));
        for (uint32_t f = 0; f < image->faceCount; ++f) {
            const AE_FaceRecord& r = image->faces[f];
            found[k].push_back({r.centerX, r.centerY, r.width, r.height, r.angle, r.quadrant, r.score});
        }
    }
    cv::setNumThreads(saved);
    // The turned portrait must yield one face, the same with either count.
    EXPECT_EQ(found[0].size(), 1u);
    EXPECT_EQ(found[0], found[1]);
}

// A stage-1 network gives the same outputs for an input whatever shapes it
// ran on before: the levels after the first share one network.
TEST_F(PhotoDetection, Stage1OutputsDoNotDependOnEarlierShapes) {
    CAE_PCNDetector detector;
    // InitNetworks loads the networks without running a detection.
    ASSERT_TRUE(detector.InitNetworks());
    const std::vector<cv::String> names = {"cls_prob", "rotate_cls_prob", "bbox_reg_1"};
    auto run = [&](cv::dnn::Net& net, const cv::Mat& level) {
        // LevelBlob already subtracts the mean, so setInput gets scale 1 and no mean.
        net.setInput(LevelBlob(level), "", 1.0, cv::Scalar());
        std::vector<cv::Mat> out;
        net.forward(out, names);
        // Cloned so each result holds its own bytes after later forward calls.
        for (cv::Mat& m : out) m = m.clone();
        return out;
    };
    cv::RNG rng(7);
    std::vector<cv::Mat> levels;
    // The last size repeats the first after two smaller ones, so the reused network has run on
    // other shapes in between.
    for (const cv::Size size : {cv::Size(150, 90), cv::Size(61, 47), cv::Size(24, 24), cv::Size(150, 90)}) {
        cv::Mat level(size, CV_8UC3);
        rng.fill(level, cv::RNG::UNIFORM, 0, 256);
        levels.push_back(level);
    }
    for (const cv::Mat& level : levels) {
        const auto reused = run(detector.stage1, level);
        CAE_PCNDetector fresh;
        ASSERT_TRUE(fresh.InitNetworks());
        const auto expected = run(fresh.stage1, level);
        ASSERT_EQ(reused.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            ASSERT_EQ(reused[k].size, expected[k].size) << level.size();
            // memcmp compares the float bytes: any difference, however small, fails.
            EXPECT_EQ(std::memcmp(reused[k].ptr(), expected[k].ptr(), expected[k].total() * sizeof(float)), 0)
                << level.size() << " output " << k;
        }
    }
}

TEST(PcnDetector, WithoutNetworksFindsNoFaceAndSucceeds) {
    // Runs only in builds without the embedded networks.
    if (CAE_PCNDetector::NetworksEmbedded()) GTEST_SKIP() << "library built with the face networks";
    CAE_PCNDetector detector;
    cv::Mat gray(80, 100, CV_8UC3, cv::Scalar(90, 120, 150));
    auto image = std::make_unique<AE_Image>();
    image->width = 100;
    image->height = 80;
    image->bytesPerLine = gray.step[0];
    image->data = gray.data;
    // Pre-set to 3, so the check shows Detect writes 0 instead of leaving the old count.
    image->faceCount = 3;
    EXPECT_TRUE(detector.Detect(*image, 0.5f));
    EXPECT_EQ(image->faceCount, 0u);
    EXPECT_STREQ(detector.errorText, "");
}

TEST_F(PhotoDetection, SmallImageWithoutFacesSucceeds) {
    CAE_PCNDetector detector;
    cv::Mat flat(80, 100, CV_8UC3, cv::Scalar(90, 120, 150));
    auto image = Engine(flat);
    image->faceCount = 3;
    // Strength 0: the 1.414 step matches the Lowest row of the strength table.
    EXPECT_TRUE(detector.Detect(*image, 0.0f));
    EXPECT_EQ(image->faceCount, 0u);
    EXPECT_TRUE(detector.networksReady);
    EXPECT_NEAR(detector.scaleStep, 1.414f, 1e-6f);
}

// ---------------------------------------------------------------- level blob

struct BlobRow {
    const char* name;
    int rows, cols;
};

class LevelBlobBytes : public ::testing::TestWithParam<BlobRow> {};

// The direct network input equals OpenCV's blob of the level converted to
// floats minus the mean, bit for bit.
TEST_P(LevelBlobBytes, EqualsTheBlobOfTheMeanSubtractedLevel) {
    const BlobRow& row = GetParam();
    cv::Mat level(row.rows, row.cols, CV_8UC3);
    cv::randu(level, cv::Scalar::all(0), cv::Scalar::all(256));
    // One pixel equal to the mean, subtracted channel by channel, must become exactly zero.
    level.at<cv::Vec3b>(0, 0) = cv::Vec3b(104, 117, 123);  // exactly the mean
    cv::Mat f;
    level.convertTo(f, CV_32F);
    cv::subtract(f, cv::Scalar(104.0, 117.0, 123.0), f);
    // Reference blob: swapRB and crop off, one plane per channel in channel order, 32-bit floats.
    const cv::Mat expected = cv::dnn::blobFromImage(f, 1.0, cv::Size(), cv::Scalar(), false, false, CV_32F);
    // Rows run in bands: one and four threads give the same bytes.
    const int saved = cv::getNumThreads();
    for (const int threads : {1, 4}) {
        cv::setNumThreads(threads);
        const cv::Mat blob = LevelBlob(level);
        ASSERT_EQ(blob.total(), expected.total());
        ASSERT_EQ(blob.size, expected.size);
        EXPECT_EQ(std::memcmp(blob.ptr(), expected.ptr(), expected.total() * sizeof(float)), 0) << threads;
    }
    cv::setNumThreads(saved);
}

INSTANTIATE_TEST_SUITE_P(PcnDetector, LevelBlobBytes,
                         ::testing::Values(BlobRow{"Square", 24, 24}, BlobRow{"OddWide", 37, 101},
                                           BlobRow{"OddTall", 95, 29}, BlobRow{"FirstLevel", 617, 987}),
                         [](const ::testing::TestParamInfo<BlobRow>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- patches

struct PatchRow {
    const char* name;
    int x, y, size;
};

class WindowPatches : public ::testing::TestWithParam<PatchRow> {};

// A window's patch cut from the working image equals, byte for byte, the
// rectangle the stages take from the padded image and its turned copies.
TEST_P(WindowPatches, EqualTheRectanglesOfTheTurnedPaddedImage) {
    const PatchRow& row = GetParam();
    cv::Mat working(53, 71, CV_8UC3);
    cv::RNG rng(11);
    rng.fill(working, cv::RNG::UNIFORM, 0, 256);
    // 14 columns and 10 rows of zero padding on each side make the padded image 99 × 73.
    const cv::Size pad(14, 10);
    cv::Mat padded, upsideDown, left, right;
    cv::copyMakeBorder(working, padded, pad.height, pad.height, pad.width, pad.width, cv::BORDER_CONSTANT,
                       cv::Scalar());
    // Upside-down is a flip about the horizontal axis; left is the transpose and right its
    // vertical flip.
    cv::flip(padded, upsideDown, 0);
    cv::transpose(padded, left);
    cv::flip(left, right, 0);
    const int H = padded.rows, W = padded.cols;
    AE_FaceWindow win;
    win.x = row.x;
    win.y = row.y;
    win.w = win.h = row.size;
    // Each view's rectangle: flipped rows map y to H − y − h, the transpose swaps x and y, and its
    // flip starts the row at W − x − w; windows are square, so the width and height order in each
    // Rect does not matter.
    const struct {
        AE_PatchView view;
        cv::Mat expected;
    } views[] = {
        {kViewUpright, padded(cv::Rect(win.x, win.y, win.w, win.h))},
        {kViewUpsideDown, upsideDown(cv::Rect(win.x, H - win.y - win.h, win.w, win.h))},
        {kViewLeft, left(cv::Rect(win.y, win.x, win.h, win.w))},
        {kViewRight, right(cv::Rect(win.y, W - 1 - (win.x + win.w - 1), win.w, win.h))},
    };
    for (const auto& v : views) {
        const cv::Mat patch = WindowPatch(working, pad, win, v.view);
        ASSERT_EQ(patch.size(), v.expected.size()) << v.view;
        ASSERT_EQ(patch.type(), v.expected.type()) << v.view;
        // An infinity norm of 0 means every byte matches.
        EXPECT_EQ(cv::norm(patch, v.expected, cv::NORM_INF), 0.0) << v.view;
    }
}

// The rows reach the padded size: BottomRightCorner ends at 99 and 73, WholePaddedHeight spans all
// 73 rows, and AllPadding lies wholly in the 14 × 10 corner of padding.
INSTANTIATE_TEST_SUITE_P(PcnDetector, WindowPatches,
                         ::testing::Values(PatchRow{"Inside", 20, 15, 24},
                                           PatchRow{"TopLeftCorner", 0, 0, 30},
                                           PatchRow{"BottomRightCorner", 99 - 30, 73 - 30, 30},
                                           PatchRow{"AcrossTheLeftBorder", 5, 30, 17},
                                           PatchRow{"AllPadding", 0, 0, 10}, PatchRow{"OnePixel", 50, 40, 1},
                                           PatchRow{"WholePaddedHeight", 10, 0, 73}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PcnDetector, WindowPatchLeavingThePaddedImageIsRefused) {
    const cv::Mat working(20, 30, CV_8UC3, cv::Scalar::all(7));
    AE_FaceWindow win;
    win.x = 40;
    win.y = 5;
    win.w = win.h = 12;
    // x 40 + 12 = 52 passes the padded width 30 + 2 × 4 = 38, so every view throws cv::Exception.
    for (const AE_PatchView view : {kViewUpright, kViewUpsideDown, kViewLeft, kViewRight})
        EXPECT_THROW(WindowPatch(working, cv::Size(4, 3), win, view), cv::Exception) << view;
}

}  // namespace
