// The viewer's display preparation on a 12-megapixel version: scaling it to
// a window-sized display copy, and turning a display copy into the painted
// Qt image (once per display change), with and without an alpha plane.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "viewer/driver/display_image.h"
#include "viewer/driver/image_helper.h"
#include "viewer/driver/image_records.h"

namespace {

// A record with a smooth gradient, freed with everything hung on it.
struct Version {
    Version(CImageHelper& helper, int32_t width, int32_t height, bool alpha) : helper(helper) {
        goofymickeytweety(&img, AV_RGB, AV_PixelInt);
        helper.AllocateLike(img, width, height, AV_PixelInt, AV_RGB, alpha);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t i = 0; i < 3 * width; ++i)
                img.Data[size_t(y) * size_t(img.BytesPerLine) + size_t(i)] = uint8_t((i / 3 + y) & 0xFF);
        if (alpha) std::memset(img.Info.AlphaData, 128, size_t(width) * size_t(height));
    }
    ~Version() { helper.FreeImage(img); }
    CImageHelper& helper;
    AV_Image img;
};

void BM_ScaleImageToWindow(benchmark::State& state) {
    CImageHelper helper;
    helper.SetColorLayout(AV_RGB, AV_PixelInt);
    Version version(helper, 4000, 3000, false);
    AV_Image display;
    goofymickeytweety(&display, AV_RGB, AV_PixelInt);
    for (auto _ : state) {
        helper.ScaleImage(version.img, display, 1600, 1000);
        benchmark::DoNotOptimize(display.Data);
    }
    helper.FreeImage(display);
    state.SetItemsProcessed(state.iterations() * 4000 * 3000);
}
BENCHMARK(BM_ScaleImageToWindow)->Unit(benchmark::kMillisecond);

void BM_DisplayImageSetImage(benchmark::State& state) {
    CImageHelper helper;
    const bool alpha = state.range(0) != 0;
    Version display(helper, 1333, 1000, alpha);
    CDisplayImage painted;
    for (auto _ : state) {
        painted.setImage(display.img, 0);
        benchmark::DoNotOptimize(painted.image());
    }
    state.SetItemsProcessed(state.iterations() * 1333 * 1000);
}
BENCHMARK(BM_DisplayImageSetImage)->Arg(0)->Arg(1)->ArgName("alpha")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
