/*
 * Defines the analysis constants: an ellipse angle with its cosine and sine, per-hue-class rise
 * and fall factors, and two 256-entry sRGB-to-linear tables that are each built once, on their
 * first call.
 */
#include "analysis/analysis_constants.h"

#include <array>
#include <cmath>

namespace analysis_constants {

namespace {

// The sRGB decoding curve is linear up to 0.04045 and a 2.4 power above it, mapping 0..1 onto
// 0..1.
double SrgbDecode(double x) { return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); }

// The angle is formed as the original constants were: 60 x pi (a slightly
// short pi) in single precision, divided by 180 in double.
float EllipseAngle() {
    const float product = 60.0f * 3.1415923f;
    return static_cast<float>(static_cast<double>(product) / 180.0);
}

std::array<double, 256> MakeLinear() {
    std::array<double, 256> t{};
    for (int v = 0; v < 256; ++v) t[v] = SrgbDecode(v / 255.0);
    // Pins the top entry to exactly 1.0, whatever rounding the power formula leaves.
    t[255] = 1.0;
    return t;
}

std::array<int32_t, 256> MakeLinear8() {
    std::array<int32_t, 256> t{};
    // Rounds to the nearest 8-bit step: v = 128 gives 0.5020, which decodes to about 0.2159, and
    // times 255 that is 55.04, so 55.
    for (int v = 0; v < 256; ++v) t[v] = static_cast<int32_t>(std::lround(255.0 * SrgbDecode(v / 255.0)));
    return t;
}

}  // namespace

const float kEllipseAngle = EllipseAngle();
// Cosine and sine are taken in double from a fresh EllipseAngle() call and then narrowed to float.
const float kEllipseCos = static_cast<float>(std::cos(static_cast<double>(EllipseAngle())));
const float kEllipseSin = static_cast<float>(std::sin(static_cast<double>(EllipseAngle())));

const float kHueRise[kHueClassCount] = {1.0f / 35,  1.0f / 25, 1.0f / 25, 1.0f / 25,
                                        1.0f / 165, 1.0f / 20, 1.0f / 165};
const float kHueFall[kHueClassCount] = {1.0f / 25, 1.0f / 20, 1.0f / 20, 1.0f / 20,
                                        1.0f / 10, 1.0f / 75, 1.0f / 75};
const float kSatRise[kHueClassCount] = {5.0f / 3, 2.0f, 10.0f / 7, 2.0f, 5.0f / 3, 5.0f / 3, 5.0f / 3};
// 2.5000002 is the float one unit above 2.5.
const float kSatFall[kHueClassCount] = {2.5000002f, 2.0f,       10.0f / 3, 2.0f,
                                        2.5000002f, 2.5000002f, 2.5000002f};
const float kValueRise[kHueClassCount] = {2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 4.0f};

const double* SrgbToLinear() {
    static const std::array<double, 256> table = MakeLinear();
    return table.data();
}

const int32_t* SrgbToLinear8() {
    static const std::array<int32_t, 256> table = MakeLinear8();
    return table.data();
}

}  // namespace analysis_constants
