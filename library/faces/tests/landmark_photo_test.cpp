// The face step with the landmark network the build carries, on the shared
// portrait turned by quarter turns and on its red-eye copy: both eye boxes
// must sit on the real eyes, which only a landmark network that sees the
// face upright achieves.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "api/image_record.h"
#include "faces/face_detection.h"
#include "faces/image_to_mat.h"
#include "faces/pcn_detector.h"
#include "imageio/tests/image_fixtures.h"
#include "pipeline/engine_image.h"
#include "pipeline/step_masks.h"
#include "zarada_64.h"

#ifndef ZIRIDA_LANDMARK_NETWORK_REAL
#define ZIRIDA_LANDMARK_NETWORK_REAL 0
#endif

namespace {

// Eye centres of the upright 512 x 512 portrait (both photos share them).
constexpr double kEyes[2][2] = {{202.0, 101.0}, {247.0, 103.0}};

cv::Mat Photo(const std::string& file) {
    const std::string path = fixtures::SharedDir() + "/testdata/" + file;
    if (fixtures::SharedDir().empty() || !std::filesystem::exists(path)) return {};
    fixtures::Bytes bytes = fixtures::ReadFileBytes(path);
    fixtures::Record record(file.c_str());
    if (mickeyplutodagobert(&record.img, bytes.data(), int32_t(bytes.size())) != 0) return {};
    AE_Image engine;
    CopyImageToEngine(AV_PixelInt, engine, record.img);
    cv::Mat color, alpha;
    ConvertImageToMat(engine, color, alpha);
    return color.clone();
}

// Where a point of the upright square photo of side n lands after `turns`
// counter-clockwise quarter turns.
cv::Point2d Turned(cv::Point2d p, int turns, int n) {
    for (int k = 0; k < turns; ++k) p = {p.y, double(n - 1) - p.x};
    return p;
}

struct TurnRow {
    const char* name;
    const char* file;  // under testdata/
    int turns;         // counter-clockwise quarter turns
};

class LandmarkPhoto : public ::testing::TestWithParam<TurnRow> {};

TEST_P(LandmarkPhoto, EyeBoxesHoldTheEyeCentres) {
    const TurnRow& row = GetParam();
    if (!CAE_PCNDetector::NetworksEmbedded()) GTEST_SKIP() << "library built without the face networks";
    if (!ZIRIDA_LANDMARK_NETWORK_REAL)
        GTEST_SKIP()
            << "the build carries the mean face: no face-landmark network in the shared models folder";
    const cv::Mat photo = Photo(row.file);
    if (photo.empty()) GTEST_SKIP() << "shared photo " << row.file << " not found";
    static constexpr int kCodes[4] = {-1, cv::ROTATE_90_COUNTERCLOCKWISE, cv::ROTATE_180,
                                      cv::ROTATE_90_CLOCKWISE};
    cv::Mat turned;
    if (row.turns == 0)
        turned = photo;
    else
        cv::rotate(photo, turned, kCodes[row.turns]);

    auto image = std::make_unique<AE_Image>();
    image->colorOrder = AV_RGB;
    image->interleave = AV_PixelInt;
    image->width = uint64_t(turned.cols);
    image->height = uint64_t(turned.rows);
    image->bytesPerLine = uint64_t(turned.step[0]);
    image->data = turned.data;
    image->doneMask = kDoneProfiles;
    std::unique_ptr<CAE_FaceDetection> fd(CreateFaceDetection());
    ASSERT_TRUE(fd);
    ASSERT_EQ(DetectFacesAndLandmarks(fd.get(), *image), 0) << fd->errorText;
    ASSERT_EQ(image->faceCount, 1u);
    const AE_FaceRecord& face = image->faces[0];
    ASSERT_EQ(face.eyeBoxCount, 2);
    ASSERT_EQ(face.landmarkCount, 1404);

    const double eyeDistance = std::hypot(kEyes[1][0] - kEyes[0][0], kEyes[1][1] - kEyes[0][1]);
    std::vector<bool> taken(2, false);
    for (const auto& eye : kEyes) {
        const cv::Point2d truth = Turned({eye[0], eye[1]}, row.turns, photo.cols);
        int best = -1;
        double nearest = 1e9;
        for (int b = 0; b < 2; ++b) {
            const double d = std::hypot(face.parts[b].centerX - truth.x, face.parts[b].centerY - truth.y);
            if (!taken[size_t(b)] && d < nearest) nearest = d, best = b;
        }
        ASSERT_GE(best, 0);
        taken[size_t(best)] = true;
        EXPECT_LE(nearest, 0.25 * eyeDistance) << "eye at " << truth << ", box " << best << " at "
                                               << face.parts[best].centerX << "," << face.parts[best].centerY;
    }
    // A measured skin: the face counts in the mean face colour.
    EXPECT_GE(face.luminance, 0.0);
    EXPECT_GT(image->faceMeanColor[0], 0.0);
}

INSTANTIATE_TEST_SUITE_P(FacialLandmarks, LandmarkPhoto,
                         ::testing::Values(TurnRow{"Upright", "photos/astronaut.png", 0},
                                           TurnRow{"Left", "photos/astronaut.png", 1},
                                           TurnRow{"UpsideDown", "photos/astronaut.png", 2},
                                           TurnRow{"Right", "photos/astronaut.png", 3},
                                           TurnRow{"RedEyeUpright", "redeye/astronaut-oversize-pupils.png",
                                                   0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
