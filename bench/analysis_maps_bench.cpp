// Analysis of a 12-megapixel photograph: the whole map build (sampling,
// statistics, skin-hue score, zones) and the sampling alone, against reducing
// the image to the map size with the image library's area resize, which reads
// every pixel. Images per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <opencv2/imgproc.hpp>

#include "analysis/analysis_maps.h"
#include "pipeline/engine_image.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

struct Photo {
    cv::Mat pixels = cv::Mat(kHeight, kWidth, CV_8UC3);
    AE_Image image;
    Photo() {
        // Smooth colour gradients with noise, so that every stage has work.
        cv::Mat noise(kHeight, kWidth, CV_8UC3);
        cv::randu(noise, 0, 40);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = pixels.ptr<cv::Vec3b>(y);
            for (int x = 0; x < kWidth; ++x)
                row[x] = cv::Vec3b(uint8_t(40 + 150 * y / kHeight), uint8_t(60 + 120 * x / kWidth),
                                   uint8_t(200 - 150 * (x + y) / (kWidth + kHeight)));
        }
        pixels += noise;
        image.width = kWidth;
        image.height = kHeight;
        image.bytesPerLine = pixels.step[0];
        image.data = pixels.data;
        image.colorOrder = AV_BGR;
        image.interleave = AV_PixelInt;
    }
};

Photo& SharedPhoto() {
    static Photo photo;
    return photo;
}

void BM_BuildAnalysisMaps(benchmark::State& state) {
    Photo& photo = SharedPhoto();
    auto maps = std::make_unique<AE_AnalysisMaps>();
    maps->InitWorkAreas();
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildAnalysisMaps(*maps, photo.image, AV_PixelInt, 0, nullptr, 0));
    }
    state.counters["images/s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SampleMapPlanes(benchmark::State& state) {
    Photo& photo = SharedPhoto();
    uint8_t planes[3 * kMapCells];
    for (auto _ : state) {
        SampleMapPlanes(photo.image.data, kWidth, kHeight, photo.image.bytesPerLine, planes, AV_PixelInt, 0);
        benchmark::DoNotOptimize(planes);
    }
    state.counters["images/s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CvResizeAreaToMap(benchmark::State& state) {
    Photo& photo = SharedPhoto();
    cv::Mat map;
    for (auto _ : state) {
        cv::resize(photo.pixels, map, cv::Size(64, 48), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(map.data);
    }
    state.counters["images/s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_BuildAnalysisMaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleMapPlanes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvResizeAreaToMap)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
