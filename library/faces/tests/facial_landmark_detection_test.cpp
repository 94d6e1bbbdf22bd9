// The landmark step: geometry helpers, the cases where there is nothing to
// do, a network of the wrong output size, a missing network, and the
// project's mean-face network on a face record.
#include "faces/facial_landmark_detection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pipeline/engine_image.h"
#include "pipeline/step_masks.h"

namespace {

struct RotateRow {
    const char* name;
    cv::Point p;
    cv::Point2f centre;
    float degrees;
    cv::Point expected;
};

class Rotate : public testing::TestWithParam<RotateRow> {};

TEST_P(Rotate, TruncatedTurnedPoint) {
    const RotateRow& row = GetParam();
    EXPECT_EQ(RotatePoint(row.p, row.centre, row.degrees), row.expected);
}

// A positive angle turns counter-clockwise as the picture is seen (rows
// downward): the right-hand neighbour moves above the centre.
INSTANTIATE_TEST_SUITE_P(FacialLandmarks, Rotate,
                         testing::Values(RotateRow{"NoTurnTruncates", {13, 7}, {5.5f, 5.5f}, 0.0f, {12, 6}},
                                         RotateRow{"QuarterTurn", {10, 0}, {0.0f, 0.0f}, 90.0f, {0, -10}},
                                         RotateRow{"HalfTurn", {10, 5}, {5.0f, 5.0f}, 180.0f, {0, 5}},
                                         // dx truncates to 2 before turning.
                                         RotateRow{"TruncatedOffsets", {12, 5}, {9.5f, 5.0f}, 0.0f, {11, 5}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SizeRow {
    const char* name;
    int32_t width, height;
    cv::Size expected;
};

class AlignedSize : public testing::TestWithParam<SizeRow> {};

TEST_P(AlignedSize, EvenSizesPlusMargins) {
    const SizeRow& row = GetParam();
    EXPECT_EQ(AlignedFaceSize(row.width, row.height), row.expected);
}

INSTANTIATE_TEST_SUITE_P(FacialLandmarks, AlignedSize,
                         testing::Values(SizeRow{"OddSizes", 101, 121, {136, 162}},
                                         SizeRow{"EvenSizes", 100, 120, {136, 162}},
                                         SizeRow{"Tiny", 3, 3, {2, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A grey image with one face record in the middle.
struct FaceImage {
    cv::Mat pixels = cv::Mat(240, 320, CV_8UC3, cv::Scalar(150, 110, 90));
    AE_Image image;
    FaceImage() {
        image.colorOrder = AV_RGB;
        image.width = uint64_t(pixels.cols);
        image.height = uint64_t(pixels.rows);
        image.bytesPerLine = uint64_t(pixels.step[0]);
        image.data = pixels.data;
        image.doneMask = kDoneProfiles;
        image.faceCount = 1;
        AE_FaceRecord& f = image.faces[0];
        f.centerX = 160;
        f.centerY = 120;
        f.width = 100;
        f.height = 120;
        f.score = 0.9;
    }
    ~FaceImage() { image.data = nullptr; }
};

// A network answering with `values` constants.
cv::dnn::Net ConstantNetwork(int values) {
    cv::dnn::Net net;
    cv::dnn::LayerParams pool;
    pool.name = "pool";
    pool.type = "Pooling";
    pool.set("pool", "ave");
    pool.set("global_pooling", true);
    net.addLayerToPrev(pool.name, pool.type, pool);
    cv::dnn::LayerParams ip;
    ip.name = "out";
    ip.type = "InnerProduct";
    ip.set("num_output", values);
    ip.set("bias_term", true);
    ip.blobs = {cv::Mat::zeros(values, 3, CV_32F), cv::Mat(1, values, CV_32F, cv::Scalar(96.0f))};
    net.addLayerToPrev(ip.name, ip.type, ip);
    return net;
}

TEST(FacialLandmarks, NothingToDoWithoutProfilesOrFaces) {
    DL_FacialLandmarkDetection detector;
    FaceImage a;
    a.image.doneMask = 0;
    EXPECT_TRUE(DetectLandmarks(detector, a.image));
    EXPECT_EQ(a.image.faces[0].eyeBoxCount, 0);
    FaceImage b;
    b.image.faceCount = 0;
    EXPECT_TRUE(DetectLandmarks(detector, b.image));
    EXPECT_TRUE(detector.network.empty());  // nothing loaded
}

TEST(FacialLandmarks, WrongOutputSizeFails) {
    DL_FacialLandmarkDetection detector;
    detector.network = ConstantNetwork(1000);
    FaceImage f;
    EXPECT_FALSE(DetectLandmarks(detector, f.image));
    EXPECT_STREQ(detector.errorText, "FLM error detections too small size = 1000");
    EXPECT_EQ(f.image.faces[0].eyeBoxCount, 0);
    EXPECT_EQ(f.image.faces[0].landmarks, nullptr);
    EXPECT_FALSE(detector.success);
}

TEST(FacialLandmarks, MissingNetworkKeepsTheFacesWithoutEyes) {
    DL_FacialLandmarkDetection detector;
    detector.modelName = "NoSuchLandmarkModel";
    FaceImage f;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(DetectLandmarks(detector, f.image));
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("Warning in DL_DNN: file "), std::string::npos) << warning;
    EXPECT_EQ(f.image.faceCount, 1u);
    EXPECT_EQ(f.image.faces[0].score, 0.9);
    EXPECT_EQ(f.image.faces[0].eyeBoxCount, 0);
    EXPECT_EQ(f.image.faces[0].landmarkCount, 0);
}

// The constant network puts every point at the centre of the input: the
// points come back at the centre of the face, the eye boxes are 1 x 1.
TEST(FacialLandmarks, PointsMapBackIntoTheImage) {
    DL_FacialLandmarkDetection detector;
    detector.network = ConstantNetwork(kLandmarkValues);
    FaceImage f;
    ASSERT_TRUE(DetectLandmarks(detector, f.image));
    EXPECT_TRUE(detector.success);
    const AE_FaceRecord& r = f.image.faces[0];
    ASSERT_EQ(r.eyeBoxCount, 2);
    ASSERT_EQ(r.landmarkCount, kLandmarkValues);
    for (int e = 0; e < 2; ++e) {
        EXPECT_NEAR(r.parts[e].centerX, 160, 1);
        EXPECT_NEAR(r.parts[e].centerY, 120, 1);
        EXPECT_EQ(r.parts[e].width, 1);
        EXPECT_EQ(r.parts[e].height, 1);
        EXPECT_EQ(r.parts[e].confidence, 1.0);
    }
    EXPECT_NEAR(r.landmarks[0], 160.0f, 1.0f);
    EXPECT_NEAR(r.landmarks[1], 120.0f, 1.0f);
    EXPECT_EQ(r.landmarks[2], 96.0f);  // z as the network gave it
}

// The project's mean-face network, found beside the test program: on an
// upright face the first eye lies left of the second, both in the upper
// half of the face box.
TEST(FacialLandmarks, MeanFaceNetworkPlacesTheEyes) {
    DL_FacialLandmarkDetection detector;
    FaceImage f;
    testing::internal::CaptureStderr();
    const bool ok = DetectLandmarks(detector, f.image);
    const std::string warnings = testing::internal::GetCapturedStderr();
    if (detector.network.empty()) GTEST_SKIP() << "landmark model not built: " << warnings;
    ASSERT_TRUE(ok) << detector.errorText;
    const AE_FaceRecord& r = f.image.faces[0];
    ASSERT_EQ(r.eyeBoxCount, 2);
    EXPECT_LT(r.parts[0].centerX, 160);
    EXPECT_GT(r.parts[1].centerX, 160);
    for (int e = 0; e < 2; ++e) {
        EXPECT_GT(r.parts[e].centerY, 120 - 60);
        EXPECT_LT(r.parts[e].centerY, 120);
        EXPECT_GT(r.parts[e].width, r.parts[e].height);
    }
    EXPECT_EQ(r.landmarkCount, kLandmarkValues);
}

}  // namespace
