// The network wrapper: the tiled run against the whole-image result, the
// retry loops of the image operation and the drivers.
#include "faces/dl_dnn.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace {

// A network passing its input through, or enlarging it by `zoom` (nearest).
cv::dnn::Net PassThrough(int zoom) {
    // With zoom 1 an Identity layer hands its input back; otherwise a nearest Resize by a whole
    // factor makes every output value a copy of one input value, so tiled and whole-image results
    // can be compared for exact equality.
    cv::dnn::Net net;
    cv::dnn::LayerParams lp;
    if (zoom == 1) {
        lp.type = "Identity";
        lp.name = "same";
    } else {
        lp.type = "Resize";
        lp.name = "zoom";
        lp.set("interpolation", "nearest");
        lp.set("zoom_factor", zoom);
    }
    net.addLayerToPrev(lp.name, lp.type, lp);
    // Pinning the OpenCV backend keeps the layers on OpenCV's own implementation for every case.
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    return net;
}

// Each value 1000·c + y·cols + x is a small integer that float holds exactly, and values differ
// from pixel to pixel within a channel, so a tile placed at a wrong offset shows up as a nonzero
// NORM_INF difference.
cv::Mat Ramp(int rows, int cols, int channels) {
    cv::Mat m(rows, cols, CV_32FC(channels));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            for (int c = 0; c < channels; ++c)
                m.ptr<float>(y)[x * channels + c] = float(1000 * c + y * cols + x);
    return m;
}

// One case: image size and channel count, then the tile width, tile height, border, batch size and
// zoom given to the wrapper; name becomes the test name's suffix.
struct TileRow {
    const char* name;
    int rows, cols, channels;
    int tileWidth, tileHeight, border, batch, zoom;
};

class Tiling : public testing::TestWithParam<TileRow> {};

// Tiles stitched together give the whole-image result (nearest enlargement
// of the image; three channels come back in reverse order).
TEST_P(Tiling, StitchedTilesGiveTheWholeImage) {
    const TileRow& row = GetParam();
    DL_DNN dnn(kLandmarkNetworkKind, "tiles");
    dnn.network = PassThrough(row.zoom);
    dnn.tileWidth = row.tileWidth;
    dnn.tileHeight = row.tileHeight;
    dnn.border = row.border;
    dnn.batchSize = row.batch;
    const cv::Mat in = Ramp(row.rows, row.cols, row.channels);
    cv::Mat out;
    ASSERT_TRUE(dnn.inferMat(in, out));
    EXPECT_TRUE(dnn.success);
    cv::Mat expected;
    cv::resize(in, expected, cv::Size(), row.zoom, row.zoom, cv::INTER_NEAREST);
    if (row.channels == 3) cv::cvtColor(expected, expected, cv::COLOR_BGR2RGB);
    ASSERT_EQ(out.size(), expected.size());
    ASSERT_EQ(out.type(), expected.type());
    EXPECT_EQ(cv::norm(out, expected, cv::NORM_INF), 0.0);
    EXPECT_EQ(dnn.outputChannels, row.channels);
    // The reported width is that of one padded tile, not of the image: for
    // TwiceTheSizeWithBorder8, (32 + 2·8)·2 = 96.
    EXPECT_EQ(dnn.outputWidth, (row.tileWidth + 2 * row.border) * row.zoom);
}

// The rows cover an image smaller than one tile, sizes that are exact multiples, last tiles cut
// short (70 × 100 in 32 × 24 tiles, batches of three), three channels, and a zoom of 2.
INSTANTIATE_TEST_SUITE_P(DL_DNN, Tiling,
                         testing::Values(TileRow{"SmallerThanOneTile", 20, 30, 1, 64, 64, 4, 1, 1},
                                         TileRow{"ExactMultiple", 64, 96, 1, 32, 32, 8, 2, 1},
                                         TileRow{"ShortLastTilesInBatches", 70, 100, 1, 32, 24, 8, 3, 1},
                                         TileRow{"ThreeChannelsReversed", 40, 50, 3, 16, 16, 2, 4, 1},
                                         TileRow{"TwiceTheSizeWithBorder8", 48, 80, 1, 32, 32, 8, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a network, inferMat fails and must not write the output: the 5 planted at (1, 1) has to
// survive.
TEST(DL_DNN, WithoutNetworkInferMatLeavesTheOutputAlone) {
    DL_DNN dnn(kLandmarkNetworkKind, "none");
    cv::Mat out(2, 2, CV_32F, cv::Scalar(5));
    EXPECT_FALSE(dnn.inferMat(Ramp(8, 8, 1), out));
    EXPECT_EQ(out.at<float>(1, 1), 5.0f);
    EXPECT_FALSE(dnn.isLoaded());
}

// Records the tile sizes of every attempt and succeeds at attempt
// `succeedAt` (0: never).
class Recorder : public DL_DNN {
  public:
    Recorder(int32_t kind, int succeedAt) : DL_DNN(kind, "recorder"), succeedAt(succeedAt) {
        network = PassThrough(1);
        configurationManager = std::make_shared<DL_ConfigurationManager>(kind, "recorder");
    }
    bool inferImages(AE_Image*, AE_Image*) override { return Attempt(); }
    bool runStepA(const cv::Mat&, cv::Mat&) override { return Attempt(); }

    // Each try records the tile width in effect and succeeds only when the try count equals
    // succeedAt; the count starts at 1, so succeedAt 0 never succeeds. Both overrides call this,
    // so whichever retry loop runs gets recorded.
    bool Attempt() {
        widths.push_back(tileWidth);
        success = int(widths.size()) == succeedAt;
        return success;
    }
    int succeedAt;
    std::vector<int32_t> widths;
};

// After each hit the search resumes one character later, so overlapping matches are counted too.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

const std::string kRetryWarning =
    "Warning in DL_DNN: Not enough GPU memory to perform the current inference. Retrying with a reduced "
    "Input "
    "layer size.\n";

// Eleven tries per call: 192 scaled by 1.0, 0.9, … 0.1 and rounded (192 × 0.9 = 172.8 → 173), with
// the last scale tried twice; a warning comes before each of the ten retries.
TEST(DL_DNN, InferenceRetriesTenTimesThenRunsOnceMoreOnEveryCall) {
    Recorder dnn(kLandmarkNetworkKind, 0);  // tiles of 192
    for (int call = 0; call < 2; ++call) {
        dnn.widths.clear();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(dnn.inference(nullptr, nullptr));
        EXPECT_EQ(Count(testing::internal::GetCapturedStderr(), kRetryWarning), 10u);
        // The scale starts afresh on every call.
        const std::vector<int32_t> expected = {192, 173, 154, 134, 115, 96, 77, 58, 38, 19, 19};
        EXPECT_EQ(dnn.widths, expected);
    }
}

// Kind 1 starts at 24 and its scaled widths are held at 16 or more, whereas the driver below lets
// the same start fall to 2.
TEST(DL_DNN, InferenceTilesNeverGoBelow16) {
    Recorder dnn(1, 0);  // tiles of 24
    testing::internal::CaptureStderr();
    dnn.inference(nullptr, nullptr);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(dnn.widths.size(), 11u);
    EXPECT_EQ(dnn.widths[0], 24);
    for (int32_t w : dnn.widths) EXPECT_GE(w, 16);
}

TEST(DL_DNN, InferenceStopsAtTheFirstSuccess) {
    Recorder dnn(kLandmarkNetworkKind, 3);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(dnn.inference(nullptr, nullptr));
    EXPECT_EQ(Count(testing::internal::GetCapturedStderr(), kRetryWarning), 2u);
    EXPECT_EQ(dnn.widths.size(), 3u);
}

// The scaling runs from 24 × 0.9 = 21.6 → 22 down to 24 × 0.1 = 2.4 → 2, with nothing written to
// standard error; with succeedAt set to 1, a first-try success makes only one attempt.
TEST(DL_DNN, DriverHasNoLowerTileLimitAndNoWarning) {
    Recorder dnn(1, 0);
    cv::Mat in = Ramp(4, 4, 1), out;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dnn.runWithInputScaling(in, out));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::vector<int32_t> expected = {24, 22, 19, 17, 14, 12, 10, 7, 5, 2, 2};
    EXPECT_EQ(dnn.widths, expected);
    dnn.widths.clear();
    dnn.succeedAt = 1;
    EXPECT_TRUE(dnn.runWithInputScaling(in, out));
    EXPECT_EQ(dnn.widths.size(), 1u);
}

// No network is loaded; standard error is captured only to keep the warnings out of the test log.
TEST(DL_DNN, DriversWithoutNetworkReturnFalse) {
    DL_DNN dnn(kLandmarkNetworkKind, "AbsentEverywhere");
    cv::Mat in = Ramp(4, 4, 1), out;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dnn.runWithInputScalingB(in, out));
    EXPECT_FALSE(dnn.runWithInputScalingC(in, out));
    EXPECT_FALSE(dnn.inference(nullptr, nullptr));
    testing::internal::GetCapturedStderr();
}

}  // namespace
