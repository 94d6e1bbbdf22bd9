// Landmarks of one face (DetectLandmarks: alignment, the landmark network,
// colour statistics, eye boxes and the landmark array) on the shared
// portrait, the face found by the detector before timing starts. The
// network is looked up as the library does; run with ZIRIDA_DATA_DIR set to
// the build's library/DL_models folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "api/image_record.h"
#include "faces/facial_landmark_detection.h"
#include "faces/image_to_mat.h"
#include "faces/pcn_detector.h"
#include "pipeline/engine_image.h"
#include "pipeline/step_masks.h"
#include "zarada_64.h"

namespace {

cv::Mat DecodePortrait() {
    const char* env = std::getenv("ZIRIDA_SHARED_DIR");
    const std::string dir = env != nullptr && *env != '\0' ? env : "../shared";
    std::ifstream in(dir + "/testdata/photos/astronaut.png", std::ios::binary);
    if (!in) return {};
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto record = std::make_unique<AV_Image>();
    InitImageRecord(record.get(), AV_RGB, AV_PixelInt);
    cv::Mat color;
    if (mickeyplutodagobert(record.get(), bytes.data(), int32_t(bytes.size())) == 0) {
        AE_Image engine;
        CopyImageToEngine(AV_PixelInt, engine, *record);
        cv::Mat alpha;
        ConvertImageToMat(engine, color, alpha);
        color = color.clone();
    }
    std::free(record->Data);
    std::free(record->Info.IccInputProfile);
    std::free(record->Info.AlphaData);
    return color;
}

void BM_DetectLandmarks(benchmark::State& state) {
    const cv::Mat photo = DecodePortrait();
    if (photo.empty()) {
        state.SkipWithError("shared photo astronaut.png not found");
        return;
    }
    AE_Image image;
    image.colorOrder = AV_RGB;
    image.interleave = AV_PixelInt;
    image.width = uint64_t(photo.cols);
    image.height = uint64_t(photo.rows);
    image.bytesPerLine = uint64_t(photo.step[0]);
    image.data = photo.data;
    image.doneMask = kDoneProfiles;
    CAE_PCNDetector detector;
    detector.Detect(image, 0.5f);
    DL_FacialLandmarkDetection landmarks;
    DetectLandmarks(landmarks, image);
    if (image.faceCount == 0 || landmarks.network.empty()) {
        state.SkipWithError("no face or no landmark network");
        image.data = nullptr;
        return;
    }
    const double score = image.faces[0].score;
    for (auto _ : state) {
        image.faces[0].score = score;  // the skin-tone weighting multiplies it
        DetectLandmarks(landmarks, image);
        benchmark::DoNotOptimize(image.faces[0].landmarks);
    }
    state.counters["faces"] = image.faceCount;
    image.data = nullptr;
}
BENCHMARK(BM_DetectLandmarks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
