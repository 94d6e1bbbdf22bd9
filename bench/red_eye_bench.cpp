// The red-eye share of the default enhancement of a 12-megapixel portrait:
// the shared portrait with painted red pupils enlarged to 3464 x 3464 and
// processed in place with the default parameters, flash fired, once with
// red-eye removal (RERmode 1) and once without (RERmode 0); and the red-eye
// detection and correction alone on the same picture, its faces found
// before timing. Run with ZIRIDA_DATA_DIR set to the build's
// library/DL_models folder so the landmark network (and with it the eye
// boxes the face confirmation uses) is found.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "api/image_record.h"
#include "faces/face_detection.h"
#include "pipeline/engine_image.h"
#include "redeye/correct_red_eyes.h"
#include "redeye/red_eye_removal.h"
#include "redeye/remove_red_eyes.h"
#include "zarada_64.h"

namespace {

constexpr int kSide = 3464;  // 12 megapixels

// R, G, B bytes of the enlarged portrait; empty when the photo is missing.
const std::vector<uint8_t>& Portrait() {
    static const std::vector<uint8_t> pixels = [] {
        const char* env = std::getenv("ZIRIDA_SHARED_DIR");
        const std::string dir = env != nullptr && *env != '\0' ? env : "../shared";
        std::ifstream in(dir + "/testdata/photos/astronaut-redeye.png", std::ios::binary);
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
        state.SkipWithError("shared photo astronaut-redeye.png not found");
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
        state.SkipWithError("shared photo astronaut-redeye.png not found");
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

}  // namespace

BENCHMARK_MAIN();
