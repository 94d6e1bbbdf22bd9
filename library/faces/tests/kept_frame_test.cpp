// Working matrices laid over a kept block: a request no larger than the
// block reuses it, a larger one grows it, and OpenCV writes the results of
// resize, colour conversion and channel mixing where such a matrix lies.
#include "faces/kept_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace {

struct Request {
    int rows, cols, type;
    bool grows;  // the block must grow for it
};

struct KeptFrameRow {
    const char* name;
    std::vector<Request> requests;
};

class KeptFrameRequests : public ::testing::TestWithParam<KeptFrameRow> {};

TEST_P(KeptFrameRequests, ReuseOrGrow) {
    AE_KeptFrame frame;
    const uchar* start = nullptr;
    for (const Request& r : GetParam().requests) {
        cv::Mat m = frame.Matrix(r.rows, r.cols, r.type);
        EXPECT_EQ(m.rows, r.rows);
        EXPECT_EQ(m.cols, r.cols);
        EXPECT_EQ(m.type(), r.type);
        EXPECT_TRUE(m.isContinuous());
        const size_t bytes = size_t(r.rows) * size_t(r.cols) * m.elemSize();
        EXPECT_GE(frame.Bytes(), bytes);
        if (bytes == 0) continue;
        if (!r.grows) {
            EXPECT_EQ(m.data, start) << r.rows << " x " << r.cols;
        }
        start = m.data;
        m.ptr<uchar>(r.rows - 1)[r.cols * m.elemSize() - 1] = 1;  // the whole matrix is writable
    }
}

INSTANTIATE_TEST_SUITE_P(
    KeptFrame, KeptFrameRequests,
    ::testing::Values(
        KeptFrameRow{"SameSizeAgain", {{100, 80, CV_8UC3, true}, {100, 80, CV_8UC3, false}}},
        KeptFrameRow{"SmallerAfterLarger",
                     {{1000, 1200, CV_8UC3, true}, {700, 900, CV_8UC3, false}, {1, 1, CV_8UC1, false}}},
        KeptFrameRow{"WiderTypeGrows", {{300, 200, CV_8UC3, true}, {300, 200, CV_32FC3, true}}},
        KeptFrameRow{"SameBytesOtherShape", {{40, 30, CV_8UC3, true}, {30, 40, CV_8UC3, false}}},
        KeptFrameRow{"EmptyFirst", {{0, 10, CV_8UC3, true}, {5, 10, CV_8UC3, true}}},
        KeptFrameRow{"LargeOnHugePages", {{1600, 1200, CV_32FC3, true}, {1500, 1000, CV_32FC3, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The detector lets OpenCV write into matrices over the block: a result of
// the matrix's size and type stays where the matrix lies.
TEST(KeptFrame, OpenCvWritesWhereTheMatrixLies) {
    cv::Mat source(61, 97, CV_8UC4);
    cv::randu(source, cv::Scalar::all(0), cv::Scalar::all(256));
    AE_KeptFrame frame;
    cv::Mat resized = frame.Matrix(30, 45, CV_8UC4);
    const uchar* start = resized.data;
    cv::resize(source, resized, cv::Size(45, 30), 0.0, 0.0, cv::INTER_LINEAR);
    EXPECT_EQ(resized.data, start);
    cv::Mat expected;
    cv::resize(source, expected, cv::Size(45, 30), 0.0, 0.0, cv::INTER_LINEAR);
    EXPECT_EQ(cv::norm(resized, expected, cv::NORM_INF), 0.0);

    AE_KeptFrame other;
    cv::Mat mixed = other.Matrix(30, 45, CV_8UC3);
    const uchar* mixedStart = mixed.data;
    const int fromTo[] = {2, 0, 1, 1, 0, 2};
    cv::mixChannels(&resized, 1, &mixed, 1, fromTo, 3);
    EXPECT_EQ(mixed.data, mixedStart);
    cv::cvtColor(expected, expected, cv::COLOR_RGBA2BGR);
    EXPECT_EQ(cv::norm(mixed, expected, cv::NORM_INF), 0.0);
}

}  // namespace
