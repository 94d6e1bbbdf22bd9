// The red-eye share of the default enhancement of a 12-megapixel portrait:
// the shared portrait with flash-red pupils enlarged to 3464 x 3464 and
// processed in place with the default parameters, flash fired, once with
// red-eye removal (RERmode 1) and once without (RERmode 0); and the red-eye
// detection and correction alone on the same picture, its faces found
// before timing. Run with ZIRIDA_DATA_DIR set to the build's
// library/DL_models folder so the landmark network (and with it the eye
// boxes the face confirmation uses) is found.
//
// The red-pixel classification alone (the first stage of the detection, run
// on every flash photo) on the shared forest photo (2560 x 1600, no faces)
// and it enlarged to 4000 x 3000, in both colour orders, on one thread and
// with OpenCV's default threads.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "api/image_record.h"
#include "bench_photos.h"
#include "faces/face_detection.h"
#include "pipeline/engine_image.h"
#include "redeye/classify_red_pixels.h"
#include "redeye/correct_red_eyes.h"
#include "redeye/red_eye_exceptions.h"
#include "redeye/red_eye_removal.h"
#include "redeye/region_labeling.h"
#include "redeye/remove_red_eyes.h"
#include "testing/shared_data.h"
#include "zarada_64.h"

namespace {

constexpr int kSide = 3464;  // 12 megapixels

// R, G, B bytes of the enlarged portrait; empty when the photo is missing.
const std::vector<uint8_t>& Portrait() {
    static const std::vector<uint8_t> pixels = [] {
        const std::string dir = testing_support::SharedDir();
        std::ifstream in(dir + "/testdata/photos/portrait-redeye.png", std::ios::binary);
        if (!in) return std::vector<uint8_t>();
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        auto record = std::make_unique<AV_Image>();
        InitImageRecord(record.get(), AV_RGB, AV_PixelInt);
        std::vector<uint8_t> out;
        if (mickeyplutodagobert(record.get(), bytes.data(), int32_t(bytes.size())) == 0 &&
            record->ColorOrder == AV_RGB) {
            const cv::Mat small(record->Height, record->Width, CV_8UC3, record->Data,
                                size_t(record->BytesPerLine));
            cv::Mat big;
            cv::resize(small, big, cv::Size(kSide, kSide), 0, 0, cv::INTER_CUBIC);
            out.assign(big.data, big.data + size_t(kSide) * kSide * 3);
        }
        std::free(record->Data);
        std::free(record->Info.IccInputProfile);
        std::free(record->Info.AlphaData);
        return out;
    }();
    return pixels;
}

void BM_DefaultEnhancement(benchmark::State& state) {
    const std::vector<uint8_t>& photo = Portrait();
    if (photo.empty()) {
        state.SkipWithError("shared photo portrait-redeye.png not found");
        return;
    }
    AV_EnhanceHandle* h = trackdonaldtick(AV_RGB, AV_PixelInt);
    AV_EnhancePars p;
    donalddilbertgustav(h, &p);
    p.RERmode = static_cast<int32_t>(state.range(0));
    gundelclarabelladaisy(h, &p);
    std::vector<uint8_t> pixels;
    auto img = std::make_unique<AV_Image>();
    uint32_t corrected = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pixels = photo;
        goofymickeytweety(img.get(), AV_RGB, AV_PixelInt);
        img->Width = img->Height = kSide;
        img->BytesPerLine = kSide * 3;
        img->Data = pixels.data();
        img->Info.Flash = 1;
        state.ResumeTiming();
        if (mickeydanielcarl(h, img.get()) != 0) state.SkipWithError("processing failed");
        corrected = img->RedEyeProcessedCount;
        for (AV_FaceResult& f : img->Faces) std::free(f.Landmarks), f.Landmarks = nullptr;
    }
    state.counters["eyes"] = corrected;
    state.counters["Mpix"] =
        benchmark::Counter(double(kSide) * kSide / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    trickdonaldtrick(h);
}
BENCHMARK(BM_DefaultEnhancement)
    ->ArgName("RERmode")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RedEyeDetectionAndCorrection(benchmark::State& state) {
    const std::vector<uint8_t>& photo = Portrait();
    if (photo.empty()) {
        state.SkipWithError("shared photo portrait-redeye.png not found");
        return;
    }
    std::vector<uint8_t> pixels = photo;
    auto image = std::make_unique<AE_Image>();
    image->colorOrder = AV_RGB;
    image->interleave = AV_PixelInt;
    image->width = image->height = kSide;
    image->bytesPerLine = kSide * 3;
    image->data = pixels.data();
    std::unique_ptr<CAE_FaceDetection> faces(CreateFaceDetection());
    DetectFacesAndLandmarks(faces.get(), *image);
    auto rer = std::make_unique<CAE_RedEyeRemoval>();
    rer->Init(AV_RGB, AV_PixelInt);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(pixels.data(), photo.data(), photo.size());
        state.ResumeTiming();
        if (RemoveRedEyes(*rer, faces.get(), *image) != 0 ||
            CorrectRedEyes(*rer, *image, *image, nullptr) != 0)
            state.SkipWithError(rer->errorText);
    }
    state.counters["candidates"] = rer->lastCandidate + 1;
    image->data = nullptr;
}
BENCHMARK(BM_RedEyeDetectionAndCorrection)->Unit(benchmark::kMillisecond)->UseRealTime();

// R, G, B bytes of forest photo `index` (0: as it is, 1: enlarged to
// 4000 x 3000) with its size; empty when the photo is missing.
struct ForestPhoto {
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
};

const ForestPhoto& Forest(int index) {
    static const std::array<ForestPhoto, 2> photos = [] {
        using namespace bench_photos;
        const Bytes file = ReadFile(testing_support::SharedDir() + "/testdata/photos/path-forest.jpg");
        ForestPhoto small, large;
        if (file.empty() || !DecodeRgb(file, small.rgb, small.width, small.height))
            return std::array<ForestPhoto, 2>{};
        const Bytes big = Enlargement(file, 4000, 3000);
        if (big.empty() || !DecodeRgb(big, large.rgb, large.width, large.height)) large = {};
        return std::array<ForestPhoto, 2>{small, large};
    }();
    return photos[index];
}

void BM_ClassifyRedPixels(benchmark::State& state) {
    const ForestPhoto& photo = Forest(int(state.range(0)));
    if (photo.rgb.empty()) {
        state.SkipWithError("shared photo path-forest.jpg not found");
        return;
    }
    const int saved = cv::getNumThreads();
    if (state.range(2) > 0) cv::setNumThreads(int(state.range(2)));
    const int32_t order = state.range(1) != 0 ? AV_RGB : AV_BGR;
    auto image = std::make_unique<AE_Image>();
    image->colorOrder = order;
    image->interleave = AV_PixelInt;
    image->width = uint64_t(photo.width);
    image->height = uint64_t(photo.height);
    image->bytesPerLine = uint64_t(photo.width) * 3;
    image->data = const_cast<unsigned char*>(photo.rgb.data());
    image->faceRedEyeValue = -1.0;
    auto rer = std::make_unique<CAE_RedEyeRemoval>();
    rer->Init(order == AV_RGB ? 1 : 0, AV_PixelInt);
    rer->width = photo.width;
    rer->height = photo.height;
    rer->minSide = std::min(photo.width, photo.height);
    for (AE_BitPlane* p : {&rer->planeSeg, &rer->planeA, &rer->planeB, &rer->planeVisited})
        AllocBitPlaneOrThrow(*p, photo.width, photo.height);
    AllocateStackA(rer->labeling, rer->planeA);
    AllocateStackB(rer->labeling, rer->planeA);
    for (auto _ : state) {
        if (RunRedEyeStage(rer->errorText, sizeof rer->errorText, [&] { ClassifyRedPixels(*rer, *image); }) !=
            0)
            state.SkipWithError(rer->errorText);
    }
    state.counters["Mpix"] = benchmark::Counter(double(photo.width) * photo.height / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    image->data = nullptr;
    cv::setNumThreads(saved);
}
BENCHMARK(BM_ClassifyRedPixels)
    ->ArgNames({"photo", "rgb", "threads"})
    ->ArgsProduct({{0, 1}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
