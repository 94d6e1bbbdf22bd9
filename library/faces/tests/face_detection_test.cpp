// The face step's contract on an image without faces (reset face count and
// measures, done bit, remembered image, colour-order text), the face
// measures condensed from the faces, and the reset of a face record.
#include "faces/face_detection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "faces/face_colour_statistics.h"
#include "faces/pcn_detector.h"
#include "pipeline/engine_image.h"

namespace {

// The done bit of a face search, which a library built without the face
// networks never sets.
uint32_t SearchedBit() { return CAE_PCNDetector::NetworksEmbedded() ? kDoneFacesSearched : 0u; }

// An image holding stale face results from an earlier detection.
std::unique_ptr<AE_Image> StaleImage(int32_t colorOrder) {
    auto image = std::make_unique<AE_Image>();
    image->colorOrder = colorOrder;
    // Every value here differs from its reset value (count 0, likelihood 0.25, -1 measures), so
    // each check below sees a real reset.
    image->faceCount = 2;
    image->faces[0].score = 0.9;
    image->orientationLikelihood[1] = 0.7;
    image->faceRedEyeValue = 0.4;
    image->faceMeanColor[0] = 180.0;
    image->faceMeanColor[1] = 120.0;
    image->faceMeanColor[2] = 90.0;
    return image;
}

// The step returns 0, spreads the orientation likelihood evenly over its four entries, marks the
// red-eye value and mean colour absent with -1, remembers the image and leaves the error text
// empty.
TEST(FaceDetection, StepOnAnImageWithoutFacesResetsTheMeasures) {
    std::unique_ptr<CAE_FaceDetection> fd(CreateFaceDetection());
    ASSERT_TRUE(fd);
    auto image = StaleImage(AV_RGB);
    EXPECT_EQ(DetectFacesAndLandmarks(fd.get(), *image), 0);
    EXPECT_EQ(image->faceCount, 0u);
    for (double w : image->orientationLikelihood) EXPECT_EQ(w, 0.25);
    EXPECT_EQ(image->faceRedEyeValue, -1.0);
    for (double m : image->faceMeanColor) EXPECT_EQ(m, -1.0);
    // Comparing with SearchedBit lets the check hold whether or not the face networks are
    // embedded.
    EXPECT_EQ(image->doneMask & kDoneFacesSearched, SearchedBit());
    EXPECT_EQ(fd->currentImage, image.get());
    EXPECT_STREQ(fd->errorText, "");
}

// A grey image is not rejected: the error text stays set, yet the step returns 0 and still resets
// the faces and sets the done bit.
TEST(FaceDetection, WrongColorOrderLeavesItsTextAndGoesOn) {
    std::unique_ptr<CAE_FaceDetection> fd(CreateFaceDetection());
    auto image = StaleImage(AV_Gray);
    EXPECT_EQ(DetectFacesAndLandmarks(fd.get(), *image), 0);
    EXPECT_STREQ(fd->errorText, "FD error (wrong color order)");
    EXPECT_EQ(image->faceCount, 0u);
    EXPECT_EQ(image->doneMask & kDoneFacesSearched, SearchedBit());
}

// With no detector object the step returns -1 before touching the image, so the stale count, the
// stale colour and the empty done mask remain.
TEST(FaceDetection, MissingObjectLeavesTheImageAlone) {
    auto image = StaleImage(AV_BGR);
    EXPECT_EQ(DetectFacesAndLandmarks(nullptr, *image), -1);
    EXPECT_EQ(image->faceCount, 2u);
    EXPECT_EQ(image->faceMeanColor[0], 180.0);
    EXPECT_EQ(image->doneMask, 0u);
}

// ResetAttributes by itself also marks the mean face colour absent with -1.
TEST(FaceDetection, ImageResetMarksTheMeanFaceColourAbsent) {
    auto image = StaleImage(AV_BGR);
    image->ResetAttributes();
    for (double m : image->faceMeanColor) EXPECT_EQ(m, -1.0);
}

// Describes a face to place: its score, size, quadrant and skin mean. When measured is false, the
// skin gets kUnmeasuredLuminance below, which keeps that face's colour out of the mean.
struct Face {
    double score;
    int32_t width, height, quadrant;
    double red, green, blue;
    bool measured = true;  // false: the skin was not measured
};

struct MeasureRow {
    const char* name;
    uint64_t width, height;
    std::vector<Face> faces;
    double sizeMeasure;
    double meanColor[3];
};

class FaceMeasures : public testing::TestWithParam<MeasureRow> {};

TEST_P(FaceMeasures, SizeMeasureAndMeanColour) {
    const MeasureRow& row = GetParam();
    auto image = std::make_unique<AE_Image>();
    image->width = row.width;
    image->height = row.height;
    for (const Face& f : row.faces) {
        // faceCount serves as the next free slot and ends as the number of faces placed.
        AE_FaceRecord& r = image->faces[image->faceCount++];
        r.score = f.score;
        r.width = f.width;
        r.height = f.height;
        r.quadrant = f.quadrant;
        r.meanRed = f.red;
        r.meanGreen = f.green;
        r.meanBlue = f.blue;
        // Any luminance other than kUnmeasuredLuminance marks the skin as measured; 0.2 has no
        // other role.
        r.luminance = f.measured ? 0.2 : kUnmeasuredLuminance;
    }
    // From the rows: an upright face 300 high in a 1000 × 800 image gives 300 / 800 = 0.375, and a
    // quarter-turned face uses its width, 200 / 800 = 0.25. At total scores of 0.15 and 0.3 the
    // size measure stays -1, while the colour is still score-weighted: (0.1·200 + 0.05·100) / 0.15
    // = 166.67.
    ComputeFaceMeasures(*image);
    EXPECT_DOUBLE_EQ(image->faceRedEyeValue, row.sizeMeasure);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(image->faceMeanColor[c], row.meanColor[c], 1e-9);
}

// In TwoFacesCapped the half-turned faces count by their heights, 400 and 200, against the 200 ×
// 100 image, pushing the weighted size well past the cap.
INSTANTIATE_TEST_SUITE_P(
    FaceDetection, FaceMeasures,
    testing::Values(
        MeasureRow{"NoFaces", 1000, 800, {}, -1.0, {-1.0, -1.0, -1.0}},
        MeasureRow{"OneUprightFace", 1000, 800, {{0.9, 250, 300, 0, 200, 150, 100}}, 0.375, {200, 150, 100}},
        // Quarter-turned faces contribute their width.
        MeasureRow{"TurnedFace", 1000, 800, {{0.9, 200, 300, 1, 200, 150, 100}}, 0.25, {200, 150, 100}},
        MeasureRow{"WeakFacesOnly",
                   1000,
                   800,
                   {{0.1, 250, 300, 0, 200, 150, 100}, {0.05, 250, 300, 0, 100, 50, 0}},
                   -1.0,
                   {2.0 * 200 / 3 + 100.0 / 3, 2.0 * 150 / 3 + 50.0 / 3, 2.0 * 100 / 3}},
        // Score-weighted, capped at 1.
        MeasureRow{
            "TwoFacesCapped",
            200,
            100,
            {{0.3, 100, 90, 0, 180, 120, 60}, {0.1, 40, 400, 2, 60, 60, 60}, {0.3, 150, 200, 2, 100, 80, 40}},
            1.0,
            {(0.3 * 180 + 0.1 * 60 + 0.3 * 100) / 0.7, (0.3 * 120 + 0.1 * 60 + 0.3 * 80) / 0.7,
             (0.3 * 60 + 0.1 * 60 + 0.3 * 40) / 0.7}},
        MeasureRow{"TotalScoreTooLow", 1000, 800, {{0.3, 250, 300, 0, 0, 0, 0}}, -1.0, {0, 0, 0}},
        // A face whose skin was not measured has no colour: alone it leaves
        // the mean face colour absent, beside a measured face it is left out.
        MeasureRow{
            "UnmeasuredFaceOnly", 1000, 800, {{0.9, 250, 300, 0, 0, 0, 0, false}}, 0.375, {-1, -1, -1}},
        MeasureRow{"UnmeasuredFaceLeftOut",
                   1000,
                   800,
                   {{0.9, 250, 300, 0, 0, 0, 0, false}, {0.5, 250, 300, 0, 200, 150, 100}},
                   0.375,
                   {200, 150, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

// The landmarks are allocated with new[] and handed to the record, because the reset is expected
// to release them and null the pointer.
TEST(FaceDetection, ResetFreesTheLandmarksAndClearsTheRecord) {
    AE_FaceRecord record;
    record.index = 4;
    record.centerX = 10;
    record.score = 0.8;
    record.quadrant = 2;
    record.eyeBoxCount = 2;
    record.parts[1].confidence = 1.0;
    record.meanRed = 100.0;
    record.secondMeanRed = 90.0;
    record.angle = 170;
    record.landmarks = new float[1404];
    record.landmarkCount = 1404;
    ResetFaceRecord(record);
    EXPECT_EQ(record.landmarks, nullptr);
    EXPECT_EQ(record.landmarkCount, 0);
    // quadrant resets to -1 rather than 0, while the other cleared fields go to zero.
    EXPECT_EQ(record.quadrant, -1);
    EXPECT_EQ(record.centerX, 0);
    EXPECT_EQ(record.score, 0.0);
    EXPECT_EQ(record.eyeBoxCount, 0);
    EXPECT_EQ(record.parts[1].confidence, 0.0);
    EXPECT_EQ(record.meanRed, 0.0);
    // Index, angle and the second means keep their values.
    EXPECT_EQ(record.index, 4);
    EXPECT_EQ(record.angle, 170);
    EXPECT_EQ(record.secondMeanRed, 90.0);
}

}  // namespace
