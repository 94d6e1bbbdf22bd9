// The face results of a processing call on the shared portrait, turned by
// quarter turns: one face where the photo has it, two eye boxes on the eyes
// and the landmark array, on an instance that processes it repeatedly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "analysis/classifier_cascade.h"
#include "api/image_record.h"
#include "faces/face_detection.h"
#include "faces/image_to_mat.h"
#include "faces/pcn_detector.h"
#include "handle_fixture.h"
#include "imageio/tests/image_fixtures.h"
#include "pipeline/engine_image.h"
#include "pipeline/step_masks.h"
#include "zarada_64.h"

namespace {

// The portrait as red, green, blue pixels; empty without the shared data.
cv::Mat Astronaut() {
    const std::string dir = fixtures::SharedDir();
    const std::string path = dir + "/testdata/photos/astronaut.png";
    if (dir.empty() || !std::filesystem::exists(path)) return {};
    fixtures::Bytes bytes = fixtures::ReadFileBytes(path);
    fixtures::Record record("astronaut.png");
    if (mickeyplutodagobert(&record.img, bytes.data(), int32_t(bytes.size())) != 0) return {};
    AE_Image engine;
    CopyImageToEngine(AV_PixelInt, engine, record.img);
    cv::Mat color, alpha;
    ConvertImageToMat(engine, color, alpha);
    return color.clone();
}

// Where the upright portrait (512 x 512) has the face centre and the eyes
// (the first at the left of the picture).
const cv::Point2d kFace(225.0, 122.0), kEye1(202.0, 101.0), kEye2(247.0, 103.0);

// A point of the upright portrait after `quarters` counter-clockwise turns.
cv::Point2d Turn(cv::Point2d p, int quarters, int side) {
    for (int k = 0; k < quarters; ++k) p = {p.y, side - 1 - p.x};
    return p;
}

struct TurnRow {
    const char* name;
    int quarters;
    int rotateCode;  // -1: none
};

class FaceResults : public HandleTest, public testing::WithParamInterface<TurnRow> {};

TEST_P(FaceResults, OneFaceWithEyesAndLandmarks) {
    const TurnRow& row = GetParam();
    if (!CAE_PCNDetector::NetworksEmbedded()) GTEST_SKIP() << "library built without the face networks";
    const cv::Mat photo = Astronaut();
    if (photo.empty()) GTEST_SKIP() << "shared photo astronaut.png not found";
    const int n = photo.cols;
    const cv::Point2d face = Turn(kFace, row.quarters, n);
    const cv::Point2d eyes[2] = {Turn(kEye1, row.quarters, n), Turn(kEye2, row.quarters, n)};
    // Towards the top of the face, in picture axes.
    const cv::Point2d kUp[4] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
    const cv::Point2d up = kUp[row.quarters];

    // Repeated calls on one instance.
    for (int call = 0; call < 2; ++call) {
        cv::Mat turned;
        if (row.rotateCode < 0)
            turned = photo.clone();
        else
            cv::rotate(photo, turned, row.rotateCode);
        std::unique_ptr<AV_Image> img(new AV_Image);
        goofymickeytweety(img.get(), AV_RGB, AV_PixelInt);
        img->Width = turned.cols;
        img->Height = turned.rows;
        img->BytesPerLine = int32_t(turned.step[0]);
        img->Data = turned.data;
        ASSERT_EQ(mickeydanielcarl(handle, img.get()), 0) << handle->lastError;
        const AV_Image& r = *img;
        EXPECT_EQ(r.FdApplied, 1);
        ASSERT_EQ(r.FaceCount, 1u);
        const AV_FaceResult& f = r.Faces[0];
        EXPECT_NEAR(f.CenterX, face.x, 0.1 * f.SizeX);
        EXPECT_NEAR(f.CenterY, face.y, 0.1 * f.SizeX);
        EXPECT_EQ(f.FaceOrientation, row.quarters);
        EXPECT_EQ(f.LandmarkCount, 1404);
        EXPECT_NE(f.Landmarks, nullptr);
        ASSERT_EQ(f.EyeCount, 2);
        const double halfX = 0.5 * (row.quarters % 2 == 0 ? f.SizeX : f.SizeY);
        const double halfY = 0.5 * (row.quarters % 2 == 0 ? f.SizeY : f.SizeX);
        for (int e = 0; e < 2; ++e) {
            const AV_EyeRect& eye = f.Eyes[e];
            // Inside the face box, on the side of the eyes, near the eye.
            EXPECT_LT(std::abs(eye.x - f.CenterX), halfX) << "eye " << e;
            EXPECT_LT(std::abs(eye.y - f.CenterY), halfY) << "eye " << e;
            const cv::Point2d fromCentre(eye.x - f.CenterX, eye.y - f.CenterY);
            EXPECT_GT(fromCentre.dot(up), 0.0) << "eye " << e;
            EXPECT_LT(cv::norm(cv::Point2d(eye.x, eye.y) - eyes[e]), 12.0)
                << "eye " << e << " at " << eye.x << ", " << eye.y << " expected " << eyes[e];
            EXPECT_GT(eye.width, 4);
            EXPECT_GE(eye.height, 1);
        }
        for (AV_FaceResult& fr : img->Faces) {
            std::free(fr.Landmarks);
            fr.Landmarks = nullptr;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Astronaut, FaceResults,
                         testing::Values(TurnRow{"Upright", 0, -1},
                                         TurnRow{"Left", 1, cv::ROTATE_90_COUNTERCLOCKWISE},
                                         TurnRow{"UpsideDown", 2, cv::ROTATE_180},
                                         TurnRow{"Right", 3, cv::ROTATE_90_CLOCKWISE}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every stage passes; the calls are recorded.
std::vector<uint32_t>* gCalls = nullptr;
double PassingStage(AE_ClassifierCascade&, const AE_Image&, uint32_t type) {
    gCalls->push_back(type);
    return 1.0;
}

// The cascade searches the faces itself and, with the portrait's face
// scoring well above 0.3, consults the skin classifier (type 14).
TEST(Astronaut, CascadeConsultsTheDetectedFace) {
    if (!CAE_PCNDetector::NetworksEmbedded()) GTEST_SKIP() << "library built without the face networks";
    cv::Mat photo = Astronaut();
    if (photo.empty()) GTEST_SKIP() << "shared photo astronaut.png not found";
    auto image = std::make_unique<AE_Image>();
    image->colorOrder = AV_RGB;
    image->interleave = AV_PixelInt;
    image->width = uint64_t(photo.cols);
    image->height = uint64_t(photo.rows);
    image->bytesPerLine = uint64_t(photo.step[0]);
    image->data = photo.data;
    image->doneMask = kDoneProfiles;
    std::unique_ptr<CAE_FaceDetection> fd(CreateFaceDetection());
    AE_ClassifierCascade record;
    record.faceDetection = fd.get();
    std::vector<uint32_t> calls;
    gCalls = &calls;
    EXPECT_EQ(RunClassifierCascade(record, *image, PassingStage), 1.0);
    gCalls = nullptr;
    ASSERT_EQ(image->faceCount, 1u);
    EXPECT_GE(image->faces[0].score, 0.3);
    EXPECT_GE(image->faceMeanColor[0], 0.0);
    EXPECT_GT(image->faceRedEyeValue, 0.0);  // face size measure
    ASSERT_EQ(calls.size(), 15u);
    EXPECT_EQ(calls[13], 14u);
    EXPECT_EQ(calls[14], 13u);
    image->data = nullptr;
}

}  // namespace
