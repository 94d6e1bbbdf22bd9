/*
 * Measures a face's skin colour from the aligned-face pixels under its landmark points, then
 * adjusts the face's score and luminance by that colour. ComputeFaceColourStatistics filters
 * pixels by brightness and, unless the image is monochrome, by IsSkinPixel. It sums each channel
 * and its squares, writes the means and standard deviations, and passes the record to
 * WeightFaceBySkinTone, which scales the score and stores RelativeLuminance. When no pixel
 * counted, that luminance is then replaced by kUnmeasuredLuminance, so the order of these calls
 * matters.
 */
#include "face_colour_statistics.h"

#include <algorithm>
#include <cmath>

#include "pipeline/engine_image.h"

namespace {

// Axes of the skin ellipse, turned by 60 degrees.
const float kCos30 = float(std::cos(M_PI / 6.0));
const float kCos60 = float(std::cos(M_PI / 3.0));
const float kSin60 = float(std::sin(M_PI / 3.0));
constexpr float kEllipseAlong = 1600.0f;   // 40 squared
constexpr float kEllipseAcross = 6400.0f;  // 80 squared
// Pixels outside this brightness range are never counted.
constexpr float kMinBrightness = 25.0f;
constexpr float kMaxBrightness = 220.0f;
// Below this monochrome index the skin-tone factor applies.
constexpr double kMonochromeIndexLimit = 0.1;

// Inverse sRGB transfer: values up to 0.03928 are divided by 12.92, and 0.5 becomes (0.555 /
// 1.055)^2.4, about 0.214.
double Linear(double x) { return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); }

}  // namespace

bool IsSkinPixel(float r, float g, float b) {
    // u is green minus red scaled by cos 30 degrees, and v is blue minus the red-green mean. Skin
    // needs both negative: red above green, and blue below the red-green mean.
    const float u = float(double(g - r) * double(kCos30));
    const float v = float(double(b) - double(g + r) * 0.5);
    if (!(u < 0.0f && v < 0.0f)) return false;
    const float radius = u * u + v * v;
    // radius is the squared distance from grey, so the colour's distance must lie between about 22
    // and 141.
    if (radius < 500.0f || radius > 20000.0f) return false;
    // These two line tests keep the hue between two rays from the origin of the (u, v) plane.
    if (!(v >= 1.73f * u)) return false;
    if (!(double(u) * 0.26795 >= double(v))) return false;
    const float p = kCos60 * (u + 47.0f) + kSin60 * (v + 45.0f);
    const float q = kSin60 * (u + 47.0f) - kCos60 * (v + 45.0f);
    return p * p / kEllipseAlong + q * q / kEllipseAcross <= 1.0f;
}

void ComputeFaceColourStatistics(const AE_Image& image, AE_FaceRecord& record, const float* values,
                                 int32_t valueCount, float sx, float sy, const cv::Mat& face) {
    // A monochrome value that is set and non-zero lets every pixel of suitable brightness count.
    const bool acceptAll = image.monochrome != 0 && image.monochrome != kAbsentInt16;
    double n = 0.0, sum[3] = {0.0, 0.0, 0.0}, squares[3] = {0.0, 0.0, 0.0};
    // Steps by three values per point (x, y, z); the bound requires only x and y, so a trailing
    // point without z is still read.
    for (int32_t j = 0; j + 1 < valueCount; j += 3) {
        const int col = int(values[j] * sx);
        const int row = int(values[j + 1] * sy);
        // Points outside the aligned face have no pixel.
        if (face.empty() || row < 0 || row >= face.rows || col < 0 || col >= face.cols) continue;
        // Reads three bytes, so face must be 8-bit with three channels in red, green, blue order.
        const cv::Vec3b& px = face.at<cv::Vec3b>(row, col);
        const float r = px[0], g = px[1], b = px[2];
        const float brightness = float(double(g + b + r) * 0.333333);
        if (brightness < kMinBrightness || brightness > kMaxBrightness) continue;
        if (!acceptAll && !IsSkinPixel(r, g, b)) continue;
        n += 1.0;
        const double c[3] = {r, g, b};
        for (int k = 0; k < 3; ++k) {
            sum[k] += c[k];
            squares[k] += c[k] * c[k];
        }
    }
    double mean[3] = {0.0, 0.0, 0.0}, deviation[3] = {0.0, 0.0, 0.0};
    if (n > 0.0) {
        for (int k = 0; k < 3; ++k) {
            mean[k] = sum[k] / n;
            // Variance is mean of squares minus squared mean, clamped at 0 against rounding.
            // Values 100 and 110 give 11050 - 105^2 = 25, so the deviation is 5.
            deviation[k] = std::sqrt(std::max(0.0, squares[k] / n - mean[k] * mean[k]));
        }
    }
    record.meanRed = record.secondMeanRed = mean[0];
    record.meanGreen = record.secondMeanGreen = mean[1];
    record.meanBlue = record.secondMeanBlue = mean[2];
    record.deviationRed = deviation[0];
    record.deviationGreen = deviation[1];
    record.deviationBlue = deviation[2];
    WeightFaceBySkinTone(image, record);
    // Replaces the luminance just written, which is 0 for zero means, so FaceSkinMeasured reports
    // false.
    if (n == 0.0) record.luminance = kUnmeasuredLuminance;
}

bool FaceSkinMeasured(const AE_FaceRecord& record) { return record.luminance >= 0.0; }

double SkinToneFactor(double meanRed, double meanGreen, double meanBlue) {
    // Offsets: the skin-tone centre (-41, -38) of the (u, v) plane.
    const double u = (meanGreen - meanRed) * 0.866 + 41.0;
    const double v = meanBlue - (meanRed + meanGreen) * 0.5 + 38.0;
    const double across = std::fabs(0.783698478 * u - 0.621141445 * v);
    const double along = 0.621141445 * u + 0.783698478 * v;
    // The factor is 1 within 20 of the skin-tone axis and falls linearly to 0 at 40, so across =
    // 30 gives 0.5. Along the axis it fades from 48 to 0 at 64, so along = 56 halves it.
    double f = across < 20.0 ? 1.0 : across < 40.0 ? (40.0 - across) / 20.0 : 0.0;
    if (along > 64.0)
        f = 0.0;
    else if (along > 48.0)
        f *= (64.0 - along) * 0.0625;
    return f;
}

double RelativeLuminance(double red, double green, double blue) {
    return 0.2126 * Linear(red / 255.0) + 0.7152 * Linear(green / 255.0) + 0.0722 * Linear(blue / 255.0);
}

void WeightFaceBySkinTone(const AE_Image& image, AE_FaceRecord& record) {
    if (image.MonochromeIndex() < kMonochromeIndexLimit)
        record.score *= SkinToneFactor(record.meanRed, record.meanGreen, record.meanBlue);
    record.luminance = RelativeLuminance(record.meanRed, record.meanGreen, record.meanBlue);
}
