/*
 * Tests how ConfirmCandidatesByFaces turns detected faces into prior scores, decision scores,
 * decision limits, insideFace marks and flag changes on red-eye candidates, and checks
 * ScoreEyeCandidatesByFaces and FaceFailureBudget on their own. A Fixture initialises a
 * CAE_RedEyeRemoval, resets lastCandidate so that Add appends from index 0, and ties the face
 * detector object to the fixture's image. AddFace then writes one upright face with two eye boxes
 * into that image. Each test adds candidates, makes one call and checks the candidates by index,
 * so the order of the Add calls decides which expectation belongs to which candidate.
 */
#include "redeye/face_confirmation.h"

#include <gtest/gtest.h>

#include <memory>

#include "faces/face_detection.h"
#include "pipeline/engine_image.h"
#include "redeye/red_eye_removal.h"

namespace {

// A face of 200 x 240 at (300, 300), upright, score `score`, with its eyes
// (40 x 20) at (260, 270) and (340, 270).
void AddFace(AE_Image& image, double score) {
    // Writes at faceCount and then increments it, so it relies on faceCount already holding the
    // number of faces present; the Fixture sets it to 0.
    AE_FaceRecord& f = image.faces[image.faceCount++];
    f.centerX = 300;
    f.centerY = 300;
    f.width = 200;
    f.height = 240;
    f.score = score;
    f.angle = 0;
    f.eyeBoxCount = 2;
    const int32_t xs[2] = {260, 340};
    for (int e = 0; e < 2; ++e) {
        f.parts[e].centerX = xs[e];
        f.parts[e].centerY = 270;
        f.parts[e].width = 40;
        f.parts[e].height = 20;
    }
}

struct Fixture {
    std::unique_ptr<CAE_RedEyeRemoval> rer = std::make_unique<CAE_RedEyeRemoval>();
    std::unique_ptr<CAE_FaceDetection> faces{CreateFaceDetection()};
    AE_Image image;

    Fixture() {
        EXPECT_EQ(rer->Init(AV_BGR, AV_PixelInt), 0);
        // Add increments lastCandidate before writing, so -1 makes the first Add fill
        // candidates[0].
        rer->lastCandidate = -1;
        image.faceCount = 0;
        faces->currentImage = &image;
    }
    AE_RedEyeCandidate& Add(int32_t col, int32_t row, int32_t size, uint32_t flags) {
        AE_RedEyeCandidate& c = rer->candidates[++rer->lastCandidate];
        c.centreCol = col;
        c.centreRow = row;
        c.size = size;
        c.flags = flags;
        c.weight = 1.0;
        return c;
    }
};

// With faceCount 0 the two candidates differ only in their flags. The expected prior is 0.01 for
// flags 0 but a third of that for flags 0x5, whose flags are kept as given. Both get -1e-6 as
// score and as limit.
TEST(FaceConfirmation, WithoutFacesEveryCandidateGetsTheFlagStanding) {
    Fixture fx;
    fx.Add(100, 100, 20, 0);
    fx.Add(200, 100, 20, 0x5);
    ConfirmCandidatesByFaces(*fx.rer, fx.faces.get(), fx.image);
    for (int32_t k = 0; k < 2; ++k) {
        const AE_RedEyeCandidate& c = fx.rer->candidates[k];
        EXPECT_EQ(c.insideFace, 0);
        EXPECT_DOUBLE_EQ(c.decisionScore, -1e-6);
        EXPECT_DOUBLE_EQ(c.decisionLimit, -1e-6);
    }
    EXPECT_DOUBLE_EQ(fx.rer->candidates[0].priorScore, 0.01);
    EXPECT_DOUBLE_EQ(fx.rer->candidates[1].priorScore, 0.01 / 3);
    EXPECT_EQ(fx.rer->candidates[1].flags, 0x5u);
}

// Passing nullptr as the detector still sets insideFace from the image's faces: (260, 270) lies
// inside the 200 x 240 face centred at (300, 300), while (20, 20) does not. The scores stay 0 and
// the flags are not touched.
TEST(FaceConfirmation, WithoutFaceObjectOnlyTheMarksAreSet) {
    Fixture fx;
    AddFace(fx.image, 0.9);
    fx.Add(260, 270, 20, 0);
    fx.Add(20, 20, 20, 0x80000);
    ConfirmCandidatesByFaces(*fx.rer, nullptr, fx.image);
    EXPECT_EQ(fx.rer->candidates[0].insideFace, 1);
    EXPECT_EQ(fx.rer->candidates[1].insideFace, 0);
    EXPECT_EQ(fx.rer->candidates[0].priorScore, 0.0);
    EXPECT_EQ(fx.rer->candidates[0].decisionScore, 0.0);
    EXPECT_EQ(fx.rer->candidates[1].flags, 0x80000u);
}

TEST(FaceConfirmation, BothEyesOfAConfidentFaceLiveAndFarCandidatesDie) {
    Fixture fx;
    AddFace(fx.image, 0.9);
    fx.Add(260, 270, 20, 0);
    fx.Add(340, 270, 20, 0x80000);  // softly rejected, rescued by its face
    fx.Add(300, 380, 20, 0);        // inside the face, nowhere near an eye
    fx.Add(20, 20, 20, 0);          // outside every face
    ConfirmCandidatesByFaces(*fx.rer, fx.faces.get(), fx.image);
    const AE_RedEyeCandidate* c = fx.rer->candidates;
    // Both at an eye centre with the eye's height: P = 1 each, then 1.25 x
    // their mean for a pair of a face scoring above 0.6.
    EXPECT_DOUBLE_EQ(c[0].priorScore, 0.01 + 0.99 * 1.25);
    EXPECT_DOUBLE_EQ(c[0].decisionLimit, 1.01);
    EXPECT_GT(c[0].decisionScore, 1.0);
    EXPECT_EQ(c[0].flags, 0u);
    EXPECT_EQ(c[1].flags, 0u);
    EXPECT_DOUBLE_EQ(c[1].decisionLimit, c[1].decisionScore);
    EXPECT_EQ(c[2].flags, 1u);  // P = 1e-6 calibrates to 0.5 x P / 0.01 < 1 - strength
    // The calibration in the comment above, worked through: 0.5 x 1e-6 / 0.01 = 5e-5.
    EXPECT_DOUBLE_EQ(c[2].decisionScore, 5e-5);
    EXPECT_EQ(c[3].flags, 0u);
    EXPECT_DOUBLE_EQ(c[3].decisionScore, -1e-6);
}

// A weight of 0.3 on the left-eye candidate pulls its decision score below 0.5 and sets its flags
// to 1, while its unweighted partner at the right eye keeps flags 0.
TEST(FaceConfirmation, WeightScalesTheDecision) {
    Fixture fx;
    AddFace(fx.image, 0.9);
    fx.Add(260, 270, 20, 0).weight = 0.3;
    fx.Add(340, 270, 20, 0);
    ConfirmCandidatesByFaces(*fx.rer, fx.faces.get(), fx.image);
    EXPECT_LT(fx.rer->candidates[0].decisionScore, 0.5);
    EXPECT_EQ(fx.rer->candidates[0].flags, 1u);
    EXPECT_EQ(fx.rer->candidates[1].flags, 0u);
}

TEST(ScoreEyeCandidatesByFaces, OneCandidateOfAFaceIsHalved) {
    AE_Image image;
    AddFace(image, 0.9);
    const std::vector<double> P = ScoreEyeCandidatesByFaces({{260, 270, 20}}, &image, 0.5f);
    ASSERT_EQ(P.size(), 1u);
    EXPECT_DOUBLE_EQ(P[0], 0.5);
}

// The face scores 0.5 here; the two candidates on the eye centres come out at exactly 1.0, and the
// third, 6 columns and 2 rows off the left eye, stays below 0.25.
TEST(ScoreEyeCandidatesByFaces, ThreeCandidatesKeepTheBestTwoApart) {
    AE_Image image;
    AddFace(image, 0.5);
    // Two on the eye centres, one slightly off the left eye.
    const std::vector<double> P =
        ScoreEyeCandidatesByFaces({{260, 270, 20}, {340, 270, 20}, {266, 272, 20}}, &image, 0.5f);
    ASSERT_EQ(P.size(), 3u);
    EXPECT_DOUBLE_EQ(P[0], 1.0);
    EXPECT_DOUBLE_EQ(P[1], 1.0);
    EXPECT_LT(P[2], 0.25);
}

TEST(ScoreEyeCandidatesByFaces, SizeOutsideTheEyeRangeScoresNothing) {
    AE_Image image;
    AddFace(image, 0.9);
    // L = 100 / 20 = 5 is beyond 4 - 2F.
    const std::vector<double> P = ScoreEyeCandidatesByFaces({{260, 270, 100}}, &image, 0.5f);
    EXPECT_DOUBLE_EQ(P[0], 1e-6);
}

// FaceFailureBudget reads strength when it is called, which here is after ConfirmCandidatesByFaces
// has run: 0.5 gives 5 and 0.0 gives 0, for one candidate inside a face with flags 0x7.
TEST(FaceFailureBudget, StrengthBoundsTheFlagBits) {
    Fixture fx;
    AddFace(fx.image, 0.9);
    fx.Add(260, 270, 20, 0x7);
    ConfirmCandidatesByFaces(*fx.rer, nullptr, fx.image);
    fx.rer->strength = 0.5f;
    EXPECT_EQ(FaceFailureBudget(*fx.rer), 5);
    fx.rer->strength = 0.0f;
    EXPECT_EQ(FaceFailureBudget(*fx.rer), 0);
}

}  // namespace
