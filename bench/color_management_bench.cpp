// The library's conversion of an Adobe-RGB-like image into sRGB (profile
// set-up with its identity test, then the in-place transform) beside a bare
// Little CMS transform of the same image, in megapixels per second.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <random>
#include <vector>

#include "imageio/color_management.h"
#include "pipeline/engine_image.h"

namespace {

constexpr uint64_t kWidth = 1920;
constexpr uint64_t kHeight = 1080;

// A wide-gamut RGB profile (Adobe RGB primaries, D65, gamma 2.2) in memory.
std::vector<uint8_t> WideGamutProfile() {
    // The white point is the blackbody chromaticity at 6504 K, close to D65, rather than a fixed
    // xy pair.
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    cmsUInt32Number size = 0;
    // The first save with a null buffer only reports the size in bytes; the second call fills a
    // vector of exactly that size.
    cmsSaveProfileToMem(p, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(p, bytes.data(), &size);
    cmsCloseProfile(p);
    return bytes;
}

std::vector<uint8_t> RandomImage() {
    std::vector<uint8_t> pixels(kWidth * kHeight * 3);
    // A fixed seed gives every run the same pixels; uint8_t keeps the low 8 bits of each 32-bit
    // draw.
    std::mt19937 rng(1);
    for (auto& p : pixels) p = uint8_t(rng());
    return pixels;
}

void SetRate(benchmark::State& state) {
    // Each iteration converts 1920 x 1080 = 2,073,600 pixels, or 2.0736 MP; kIsRate divides the
    // total by the elapsed seconds.
    state.counters["MP/s"] = benchmark::Counter(double(kWidth * kHeight) / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_LibraryToSrgb(benchmark::State& state) {
    const std::vector<uint8_t> profile = WideGamutProfile();
    std::vector<uint8_t> pixels = RandomImage();
    CAE_ColorManagement cm(AV_RGB, AV_PixelInt);
    AE_Image img;
    img.width = kWidth;
    img.height = kHeight;
    img.bytesPerLine = kWidth * 3;
    img.data = pixels.data();
    img.dataSize = int32_t(pixels.size());
    img.iccInputProfile = const_cast<uint8_t*>(profile.data());
    img.iccInputProfileSize = int32_t(profile.size());
    for (auto _ : state) {
        // The order is set again before each pass, so every iteration hands the library the same
        // colour order.
        img.colorOrder = AV_RGB;
        // Profile set-up is inside the loop, so its cost is measured with the transform; a failing
        // set-up skips the transform by short-circuit.
        if (cm.SetupProfiles(img) != 0 || cm.TransformToSRGB(img) != 0)
            state.SkipWithError("transform failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    SetRate(state);
}
BENCHMARK(BM_LibraryToSrgb)->Unit(benchmark::kMillisecond);

void BM_LittleCmsToSrgb(benchmark::State& state) {
    const std::vector<uint8_t> profile = WideGamutProfile();
    std::vector<uint8_t> pixels = RandomImage();
    for (auto _ : state) {
        // Opening the profiles and building the transform on every iteration matches the library's
        // per-pass set-up.
        cmsHPROFILE in = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
        for (uint64_t y = 0; y < kHeight; ++y) {
            uint8_t* line = pixels.data() + y * kWidth * 3;
            // Each row is converted in place, kWidth pixels per call; rows are packed at kWidth *
            // 3 bytes.
            cmsDoTransform(t, line, line, cmsUInt32Number(kWidth));
        }
        cmsDeleteTransform(t);
        cmsCloseProfile(in);
        cmsCloseProfile(srgb);
        benchmark::DoNotOptimize(pixels.data());
    }
    SetRate(state);
}
BENCHMARK(BM_LittleCmsToSrgb)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
