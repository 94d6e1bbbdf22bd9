// The face step's contract on an image without faces: reset face count and
// measures, done bit, remembered image, colour-order text.
#include "faces/face_detection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "pipeline/engine_image.h"

namespace {

// An image holding stale face results from an earlier detection.
std::unique_ptr<AE_Image> StaleImage(int32_t colorOrder) {
    auto image = std::make_unique<AE_Image>();
    image->colorOrder = colorOrder;
    image->faceCount = 2;
    image->faces[0].score = 0.9;
    image->orientationLikelihood[1] = 0.7;
    image->faceRedEyeValue = 0.4;
    image->faceMeanColor[0] = 180.0;
    image->faceMeanColor[1] = 120.0;
    image->faceMeanColor[2] = 90.0;
    return image;
}

TEST(FaceDetection, StepOnAnImageWithoutFacesResetsTheMeasures) {
    std::unique_ptr<CAE_FaceDetection> fd(CreateFaceDetection());
    ASSERT_TRUE(fd);
    auto image = StaleImage(AV_RGB);
    EXPECT_EQ(DetectFacesAndLandmarks(fd.get(), *image), 0);
    EXPECT_EQ(image->faceCount, 0u);
    for (double w : image->orientationLikelihood) EXPECT_EQ(w, 0.25);
    EXPECT_EQ(image->faceRedEyeValue, -1.0);
    for (double m : image->faceMeanColor) EXPECT_EQ(m, -1.0);
    EXPECT_EQ(image->doneMask & kDoneFacesSearched, kDoneFacesSearched);
    EXPECT_EQ(fd->currentImage, image.get());
    EXPECT_STREQ(fd->errorText, "");
}

TEST(FaceDetection, WrongColorOrderLeavesItsTextAndGoesOn) {
    std::unique_ptr<CAE_FaceDetection> fd(CreateFaceDetection());
    auto image = StaleImage(AV_Gray);
    EXPECT_EQ(DetectFacesAndLandmarks(fd.get(), *image), 0);
    EXPECT_STREQ(fd->errorText, "FD error (wrong color order)");
    EXPECT_EQ(image->faceCount, 0u);
    EXPECT_EQ(image->doneMask & kDoneFacesSearched, kDoneFacesSearched);
}

TEST(FaceDetection, MissingObjectLeavesTheImageAlone) {
    auto image = StaleImage(AV_BGR);
    EXPECT_EQ(DetectFacesAndLandmarks(nullptr, *image), -1);
    EXPECT_EQ(image->faceCount, 2u);
    EXPECT_EQ(image->faceMeanColor[0], 180.0);
    EXPECT_EQ(image->doneMask, 0u);
}

TEST(FaceDetection, ImageResetMarksTheMeanFaceColourAbsent) {
    auto image = StaleImage(AV_BGR);
    image->ResetAttributes();
    for (double m : image->faceMeanColor) EXPECT_EQ(m, -1.0);
}

}  // namespace
