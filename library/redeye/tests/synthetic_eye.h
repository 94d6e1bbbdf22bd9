// A synthetic eye for the candidate tests: a red pupil inside a dark iris
// ring, white sclera to both sides, skin around, painted into a test image,
// and a red-eye object prepared for a candidate pass over it.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/red_eye_removal.h"

struct SyntheticEye {
    int32_t row = 100, col = 100;
    double pupilRadius = 7.0;
    double irisRadius = 10.0;
    double scleraHalfWidth = 24.0, scleraHalfHeight = 11.0;
    Rgb pupil = {200, 40, 40};
    Rgb iris = {70, 46, 35};
    Rgb sclera = {235, 230, 228};
    Rgb skin = {224, 172, 140};

    Rgb At(int32_t y, int32_t x) const {
        const double d = std::hypot(y - row, x - col);
        if (d <= pupilRadius) return pupil;
        if (d <= irisRadius) return iris;
        const double u = (x - col) / scleraHalfWidth, v = (y - row) / scleraHalfHeight;
        if (u * u + v * v <= 1.0) return sclera;
        return skin;
    }
    bool InPupil(int32_t y, int32_t x) const { return std::hypot(y - row, x - col) <= pupilRadius; }
};

// An object for a pass over `image` with the pass's plane drawn by `red`
// (planeA for pass 0, planeB for pass 1), planeVisited and both stacks.
inline std::unique_ptr<CAE_RedEyeRemoval> PrepareCandidatePass(
    const AE_Image& image, int32_t colourOrder, int32_t pass,
    const std::function<bool(int32_t, int32_t)>& red) {
    auto rer = std::make_unique<CAE_RedEyeRemoval>();
    rer->Init(colourOrder, image.interleave);
    const int32_t w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    rer->width = w;
    rer->height = h;
    rer->bytesPerLine = static_cast<int32_t>(image.bytesPerLine);
    rer->minSide = w < h ? w : h;
    rer->lastCandidate = -1;
    DrawPlane(
        rer->planeA, w, h, pass == 0 ? red : [](int32_t, int32_t) { return false; });
    DrawPlane(
        rer->planeB, w, h, pass == 1 ? red : [](int32_t, int32_t) { return false; });
    AllocBitPlane(rer->planeVisited, w, h);
    AllocateStackA(rer->labeling, rer->planeA);
    AllocateStackB(rer->labeling, rer->planeA);
    return rer;
}

// The eye painted into a 200 x 200 RGB image (its bytes in `pixels`) and an
// object for `pass` whose red plane is the pupil.
inline std::unique_ptr<CAE_RedEyeRemoval> PaintEyeForPass(const SyntheticEye& eye, AE_Image& image,
                                                          std::vector<uint8_t>& pixels, int32_t pass) {
    PaintTestImage(image, pixels, 200, 200, AV_RGB, AV_PixelInt,
                   [&](int32_t y, int32_t x) { return eye.At(y, x); });
    return PrepareCandidatePass(image, AV_RGB, pass, [&](int32_t y, int32_t x) { return eye.InPupil(y, x); });
}
