// Face detection (CAE_PCNDetector::Detect at the default strength 0.5) on a
// 12-megapixel photo: the shared photos scaled to 4000 x 3000 when
// ZIRIDA_SHARED_DIR points to the shared data, else a generated pattern.
// The networks are loaded before timing starts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "api/image_record.h"
#include "faces/image_to_mat.h"
#include "faces/pcn_detector.h"
#include "pipeline/engine_image.h"
#include "zarada_64.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

cv::Mat DecodePhoto(const std::string& file) {
    const char* env = std::getenv("ZIRIDA_SHARED_DIR");
    const std::string dir = env != nullptr && *env != '\0' ? env : "../shared";
    std::ifstream in(dir + "/testdata/photos/" + file, std::ios::binary);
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

// The forest photo with the astronaut's portrait pasted in, scaled to 12 MP.
cv::Mat TwelveMegapixelPhoto() {
    cv::Mat forest = DecodePhoto("path-forest.jpg");
    const cv::Mat astronaut = DecodePhoto("astronaut.png");
    cv::Mat out;
    if (forest.empty()) {
        out.create(kHeight, kWidth, CV_8UC3);
        cv::randu(out, cv::Scalar::all(0), cv::Scalar::all(255));
        cv::GaussianBlur(out, out, cv::Size(9, 9), 3.0);
        return out;
    }
    if (!astronaut.empty()) astronaut.copyTo(forest(cv::Rect(300, 200, astronaut.cols, astronaut.rows)));
    cv::resize(forest, out, cv::Size(kWidth, kHeight), 0.0, 0.0, cv::INTER_LINEAR);
    return out;
}

void BM_PcnDetect(benchmark::State& state) {
    const cv::Mat photo = TwelveMegapixelPhoto();
    AE_Image image;
    image.colorOrder = AV_RGB;
    image.interleave = AV_PixelInt;
    image.width = uint64_t(photo.cols);
    image.height = uint64_t(photo.rows);
    image.bytesPerLine = uint64_t(photo.step[0]);
    image.data = photo.data;
    CAE_PCNDetector detector;
    if (!CAE_PCNDetector::NetworksEmbedded()) state.SkipWithError("library built without the face networks");
    detector.Detect(image, 0.5f);
    for (auto _ : state) {
        detector.Detect(image, 0.5f);
        benchmark::DoNotOptimize(image.faceCount);
    }
    state.counters["faces"] = image.faceCount;
    state.counters["MP"] = double(photo.total()) / 1e6;
}
BENCHMARK(BM_PcnDetect)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same photo in blue, green, red order: the detector resamples it where
// it lies, without a converted frame-sized copy.
void BM_PcnDetectBgr(benchmark::State& state) {
    cv::Mat photo = TwelveMegapixelPhoto();
    cv::cvtColor(photo, photo, cv::COLOR_RGB2BGR);
    AE_Image image;
    image.colorOrder = AV_BGR;
    image.interleave = AV_PixelInt;
    image.width = uint64_t(photo.cols);
    image.height = uint64_t(photo.rows);
    image.bytesPerLine = uint64_t(photo.step[0]);
    image.data = photo.data;
    CAE_PCNDetector detector;
    if (!CAE_PCNDetector::NetworksEmbedded()) state.SkipWithError("library built without the face networks");
    detector.Detect(image, 0.5f);
    for (auto _ : state) {
        detector.Detect(image, 0.5f);
        benchmark::DoNotOptimize(image.faceCount);
    }
    state.counters["faces"] = image.faceCount;
    image.data = nullptr;
}
BENCHMARK(BM_PcnDetectBgr)->Unit(benchmark::kMillisecond)->UseRealTime();

// A narrow strip of noise (width x height from the arguments): the working
// image stays within the detector's pixel budget.
void BM_PcnDetectStrip(benchmark::State& state) {
    cv::Mat strip(int(state.range(1)), int(state.range(0)), CV_8UC3);
    cv::randu(strip, cv::Scalar::all(0), cv::Scalar::all(255));
    AE_Image image;
    image.colorOrder = AV_RGB;
    image.interleave = AV_PixelInt;
    image.width = uint64_t(strip.cols);
    image.height = uint64_t(strip.rows);
    image.bytesPerLine = uint64_t(strip.step[0]);
    image.data = strip.data;
    CAE_PCNDetector detector;
    if (!CAE_PCNDetector::NetworksEmbedded()) state.SkipWithError("library built without the face networks");
    detector.InitNetworks();
    for (auto _ : state) {
        detector.Detect(image, 0.5f);
        benchmark::DoNotOptimize(image.faceCount);
    }
    image.data = nullptr;
}
BENCHMARK(BM_PcnDetectStrip)
    ->Args({8000, 32})
    ->Args({32, 8000})
    ->Args({70000, 40})
    ->Args({40, 70000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
