// A caller's pixel-interleaved record over a buffer of its own, as the
// process-export tests hand it to the library.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "pipeline/engine_image.h"
#include "zarada_64.h"

struct Picture {
    std::unique_ptr<AV_Image> holder{new AV_Image};
    AV_Image& img = *holder;
    std::vector<uint8_t> pixels;

    Picture(int w, int h, int32_t order = AV_RGB, int bytesPerPixel = 3) {
        goofymickeytweety(&img, order, AV_PixelInt);
        pixels.assign(size_t(w) * h * bytesPerPixel, 0);
        img.Width = w;
        img.Height = h;
        img.BytesPerLine = w * bytesPerPixel;
        img.Data = pixels.data();
    }
    ~Picture() {
        for (AV_FaceResult& f : img.Faces) std::free(f.Landmarks);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    uint8_t* At(int x, int y) { return pixels.data() + size_t(y) * img.BytesPerLine + size_t(x) * 3; }
    const AE_Image& Engine() const { return *static_cast<const AE_Image*>(img.EngineImage); }
};

// Parameters under which no automatic step changes a pixel: only what a test
// switches on (resize, options, one step) does.
inline void NeutralPars(AV_EnhancePars& p) {
    p.Enhancemode = 0;
    p.RERmode = 0;
    p.SHPmode = 0;
    p.NoiseRedMode = 0;
    p.FDmode = 0;
    p.GAmode = 0;
    p.AFFmode = 0;
    p.shpglobalstrength = 0.0f;
    p.skintoneadjfac = 0.0f;
}
