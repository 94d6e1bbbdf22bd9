/*
 * Computes per-channel colour-correction factors for an RGB image by blending two estimates. One
 * is an auto-levels gain taken from a high percentile of each channel. The other is a grey-world
 * average that weights pixels by where their chromaticity falls inside a polygon of hue sectors.
 * CalcColorCorrectionFactors copies three packed planes into an image. Calculate then masks out
 * near-black and near-white pixels, and Combine raises each estimate to its weight and multiplies
 * them. Each estimate is first normalised so a grey keeps its luminance, then weakened until a
 * corrected mid grey stays within a chroma limit.
 */
#include "analysis/color_correction.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/analysis_constants.h"
#include "pipeline/engine_image.h"

namespace {

// Fixed parameters of the calculation.
constexpr int kDarkLimit = 13;
// A pixel is masked out of both estimates when all three channels are below kDarkLimit or all
// three are above this value.
constexpr int kBrightLimit = 171;
// Share of masked pixels allowed above the white point; Percentile searches for the level 1 -
// 0.000224.
constexpr double kClipShare = 0.000224;
constexpr double kAutoLevelsStrength = 0.982108;
constexpr double kGreyWorldScale = 0.65092;
constexpr double kAutoLevelsWeight = 0.243147;
// The two weights sum to 1, so the combined factor is a weighted geometric mean of the auto-levels
// and grey-world estimates.
constexpr double kGreyWorldWeight = 0.756853;
// One radius per hue sector; SetWeights spaces the six sector vertices evenly around the circle.
constexpr double kRadii[6] = {0.67753, 0.538342, 0.008654, 5.477906, 5.455923, 0.109194};
constexpr double kChromaLimit = 50.0;
constexpr double kWeakening = 0.9;
// Raising to 0.9 brings every finite positive factor to 1 long before this;
// the bound only keeps a non-finite factor from looping for ever.
constexpr int kMaxWeakeningRounds = 10000;

// CIELAB white point of the classes.
constexpr double kWhiteX = 0.9501671224551808;
constexpr double kWhiteZ = 1.0887268307505318;
constexpr double k16Over116 = 0.13793103448275862;

// Planes are stored one after another, each height lines of bytesPerLine bytes, so line y of plane
// p starts at (p * height + y) * bytesPerLine.
const uint8_t* Plane(const AE_Image& img, int p, uint64_t y) {
    return img.data + (p * img.height + y) * img.bytesPerLine;
}

// Factors scaled so that a grey keeps its luminance.
void NormaliseLuminance(double r, double g, double b, CAE_CorrectionFactors& out) {
    // For a grey input (r = g = b) y equals r, so all three factors come out as 1.
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    out.red = r / y;
    out.green = g / y;
    out.blue = b / y;
}

}  // namespace

void CAE_Color::XYZToLab(double X, double Y, double Z, double& L, double& a, double& b) const {
    // CIE L*a*b* transfer: cube root above 0.008856, linear segment with the 16/116 offset below
    // it.
    auto f = [](double u) { return u > 0.008856 ? std::cbrt(u) : 7.787 * u + k16Over116; };
    const double fx = f(X / kWhiteX), fy = f(Y), fz = f(Z / kWhiteZ);
    L = 116.0 * fy - 16.0;
    a = 500.0 * (fx - fy);
    b = 200.0 * (fy - fz);
}

void CAE_Color::LabToXYZ(double L, double a, double b, double& X, double& Y, double& Z) const {
    // Inverse of the transfer above; 0.20689 is the value of f at the 0.008856 break.
    auto g = [](double u) { return u > 0.20689 ? u * u * u : (u - k16Over116) / 7.787; };
    const double fy = (L + 16.0) / 116.0;
    const double fx = a / 500.0 + fy;
    const double fz = fy - b / 200.0;
    X = g(fx) * kWhiteX;
    Y = g(fy);
    Z = g(fz) * kWhiteZ;
}

void CAE_CorrectionFactors::Multiply(const CAE_CorrectionFactors& other) {
    // The negated comparisons also reject NaN, so a non-positive or NaN factor leaves this object
    // unchanged.
    if (!(other.red > 0.0) || !(other.green > 0.0) || !(other.blue > 0.0)) return;
    const double r = red * other.red, g = green * other.green, b = blue * other.blue;
    // A product reaching kProductLimit in any channel is dropped as a whole, so the three channels
    // only ever change together.
    if (r < kProductLimit && g < kProductLimit && b < kProductLimit) {
        red = r;
        green = g;
        blue = b;
    }
}

// Corrects a mid grey (L = 50) with the factors: it goes to XYZ, then to linear sRGB clamped to
// [0, 1], is divided by each factor, and comes back to Lab. While the resulting chroma exceeds the
// limit, all factors are weakened and the test repeats. Always returns 1.
int CAE_CorrectionFactors::LimitChroma(double limit) {
    const CAE_Color color;
    for (int round = 0; round < kMaxWeakeningRounds; ++round) {
        double X, Y, Z;
        color.LabToXYZ(50.0, 0.0, 0.0, X, Y, Z);
        double R = 3.24062547732005 * X - 1.53720797221032 * Y - 0.49862859869825 * Z;
        double G = -0.96893071472932 * X + 1.87575606088524 * Y + 0.04151752384295 * Z;
        double B = 0.05571012044551 * X - 0.20402105059849 * Y + 1.05699594225439 * Z;
        R = std::min(std::max(R, 0.0), 1.0) / red;
        G = std::min(std::max(G, 0.0), 1.0) / green;
        B = std::min(std::max(B, 0.0), 1.0) / blue;
        const double X2 = 0.4124 * R + 0.3576 * G + 0.1805 * B;
        const double Y2 = 0.2126 * R + 0.7152 * G + 0.0722 * B;
        const double Z2 = 0.0193 * R + 0.1192 * G + 0.9505 * B;
        double L, a, b;
        color.XYZToLab(X2, Y2, Z2, L, a, b);
        // The negated test also stops on a NaN chroma.
        if (!(std::sqrt(a * a + b * b) > limit)) break;
        red = std::pow(red, kWeakening);
        green = std::pow(green, kWeakening);
        blue = std::pow(blue, kWeakening);
    }
    return 1;
}

void CAE_AutoLevels::Histograms(const AE_Image& image, const AE_Image& mask, double* red, double* green,
                                double* blue) const {
    // Counts of masked pixels only, later divided by their number so each histogram holds shares
    // summing to 1.
    for (int i = 0; i < 256; ++i) red[i] = green[i] = blue[i] = 0.0;
    double count = 0.0;
    for (uint64_t y = 0; y < image.height; ++y) {
        const uint8_t* r = Plane(image, 0, y);
        const uint8_t* g = Plane(image, 1, y);
        const uint8_t* b = Plane(image, 2, y);
        const uint8_t* m = Plane(mask, 0, y);
        for (uint64_t x = 0; x < image.width; ++x) {
            if (m[x] != 1) continue;
            red[r[x]] += 1.0;
            green[g[x]] += 1.0;
            blue[b[x]] += 1.0;
            count += 1.0;
        }
    }
    // An empty mask gives flat histograms, each bin 1/256.
    if (count == 0.0) {
        for (int i = 0; i < 256; ++i) red[i] = green[i] = blue[i] = 1.0;
        count = 256.0;
    }
    for (int i = 0; i < 256; ++i) {
        red[i] /= count;
        green[i] /= count;
        blue[i] /= count;
    }
}

// Returns one past the bin where the cumulative share first reaches the level. For example, with
// all mass in bin 200 the loop adds bins 0 to 200 and returns 201; a level never reached gives
// 255.
uint8_t CAE_AutoLevels::Percentile(const double* histogram, double level) const {
    if (level <= 0.0) return 0;
    double sum = 0.0;
    int k = 0;
    while (k < 256 && sum < level) sum += histogram[k++];
    return static_cast<uint8_t>(k == 256 ? 255 : k);
}

int CAE_AutoLevels::Compute(const AE_Image& image, const AE_Image& mask, double share, double clipShare,
                            double strength, CAE_CorrectionFactors& out) const {
    double hist[3][256];
    Histograms(image, mask, hist[0], hist[1], hist[2]);
    const double level = 1.0 - clipShare;
    const double s = share * strength;
    const double* linear = analysis_constants::SrgbToLinear();
    double gain[3];
    for (int c = 0; c < 3; ++c) {
        const int k = Percentile(hist[c], level);
        // Moves the white point toward 255 by 1 - s. For example, k = 201 and s = 0.5 give 255 -
        // 27 = 228, and the gain is 1 / linear[228].
        const uint8_t white = static_cast<uint8_t>(std::trunc(255.0 - (255.0 - k) * s + 0.5));
        // A zero white point would give an infinite gain, so the estimate is abandoned with 0 and
        // out is left untouched.
        if (white == 0) return 0;
        gain[c] = 1.0 / linear[white];
    }
    NormaliseLuminance(gain[0], gain[1], gain[2], out);
    out.LimitChroma(kChromaLimit);
    return 1;
}

CAE_WeightedGreyWorld::~CAE_WeightedGreyWorld() {
    radii.reset();
    sineTerms.reset();
    cosineTerms.reset();
    angles.reset();
}

// Sector i sits at angle i * 2π / n; the cosine and negated sine terms are its vertex coordinates
// scaled by its radius, used by Compute to interpolate between neighbours.
int CAE_WeightedGreyWorld::SetWeights(const AV_Vector& r, double scale) {
    const uint32_t n = r.Length();
    sectorCount = static_cast<int32_t>(n);
    radii.reset(new AV_Vector(n));
    sineTerms.reset(new AV_Vector(n));
    cosineTerms.reset(new AV_Vector(n));
    angles.reset(new AV_Vector(n));
    for (uint32_t i = 0; i < n; ++i) {
        const double theta = i * 6.2831854 / n;
        radii->data[i] = r.data[i];
        angles->data[i] = theta;
        sineTerms->data[i] = -(std::sin(theta) * r.data[i]);
        cosineTerms->data[i] = std::cos(theta) * r.data[i];
    }
    exponentScale = scale;
    return 1;
}

int CAE_WeightedGreyWorld::Compute(const AE_Image& image, const AE_Image& mask, double share,
                                   CAE_CorrectionFactors& out) const {
    // The grey-world strength grows with the square of the masked share.
    const double exponent = share * share * exponentScale;
    const double* linear = analysis_constants::SrgbToLinear();
    const int n = sectorCount;
    const double kPi = 3.14159265358979323846;
    double sum[3] = {0.0, 0.0, 0.0};
    for (uint64_t yy = 0; yy < image.height && n > 0; ++yy) {
        const uint8_t* rp = Plane(image, 0, yy);
        const uint8_t* gp = Plane(image, 1, yy);
        const uint8_t* bp = Plane(image, 2, yy);
        const uint8_t* m = Plane(mask, 0, yy);
        for (uint64_t xx = 0; xx < image.width; ++xx) {
            if (m[xx] != 1) continue;
            const double R = linear[rp[xx]], G = linear[gp[xx]], B = linear[bp[xx]];
            double l = R + G + B;
            // A black pixel gets sum 0.01, so its chromaticity is 0 instead of a division by zero.
            if (l == 0.0) l = 0.01;
            // Chromaticity plane with red on the +x axis and green and blue 120° to either side.
            const double x = R / l - (G / l + B / l) * 0.5;
            const double y = (B / l - G / l) * 0.8660254;
            double t;
            // t is the angle of (x, -y) in [0, 2π), matching the negated sine terms of the
            // vertices.
            if (x == 0.0) {
                t = y < 0.0 ? kPi / 2.0 : 3.0 * kPi / 2.0;
            } else {
                t = std::atan(-y / x);
                if (x < 0.0)
                    t += kPi;
                else if (y > 0.0)
                    t += 2.0 * kPi;
            }
            // Searches for neighbouring vertices with angles[jj] < t <= angles[kk]; when none
            // match, the last and first vertices are kept, which covers the wrap past the last
            // angle.
            int j = n - 1, k = 0;
            for (int a = 0, jj = 0, kk = 1 % n; a < n; ++a) {
                if (t <= angles->data[kk] && t > angles->data[jj]) {
                    j = jj;
                    k = kk;
                    break;
                }
                jj = kk;
                kk = (kk + 1) % n;
            }
            const double cj = cosineTerms->data[j], ck = cosineTerms->data[k];
            const double sj = sineTerms->data[j], sk = sineTerms->data[k];
            // s is 0 at the origin and 1 on the edge through vertices j and k, so pixels near grey
            // get weight close to 1 and pixels beyond the edge get 0.
            const double s = (y * (ck - cj) + x * (sj - sk)) / (sj * ck - sk * cj);
            const double d = s > 1.0 ? 0.0 : 1.0 - s;
            sum[0] += d * R;
            sum[1] += d * G;
            sum[2] += d * B;
        }
    }
    // Divides by every pixel, not only masked ones; the scale cancels in the ratio m / sum[c].
    const double cells = static_cast<double>(image.width) * static_cast<double>(image.height);
    for (double& v : sum) v /= cells;
    const double m = (sum[0] + sum[1] + sum[2]) / 3.0;
    double e[3];
    // Each channel is pulled toward the mean of the three; a channel with a zero sum keeps factor
    // 1.
    for (int c = 0; c < 3; ++c) e[c] = sum[c] > 0.0 ? std::pow(m / sum[c], exponent) : 1.0;
    NormaliseLuminance(e[0], e[1], e[2], out);
    out.LimitChroma(kChromaLimit);
    return 1;
}

double CAE_CalcColorCorrection::BuildMask(const AE_Image& image, AE_Image& mask, int darkLimit,
                                          int brightLimit) const {
    uint64_t used = 0;
    for (uint64_t y = 0; y < image.height; ++y) {
        const uint8_t* r = Plane(image, 0, y);
        const uint8_t* g = Plane(image, 1, y);
        const uint8_t* b = Plane(image, 2, y);
        uint8_t* m = mask.data + y * mask.bytesPerLine;
        for (uint64_t x = 0; x < image.width; ++x) {
            const bool dark = r[x] < darkLimit && g[x] < darkLimit && b[x] < darkLimit;
            const bool bright = r[x] > brightLimit && g[x] > brightLimit && b[x] > brightLimit;
            // Value 1 marks used pixels; Histograms and Compute test for exactly 1.
            m[x] = (dark || bright) ? 0 : 1;
            used += m[x];
        }
    }
    // Share of used pixels, e.g. 600 of 1000 gives 0.6; it scales both estimates' strength.
    return static_cast<double>(used) / static_cast<double>(image.width) / static_cast<double>(image.height);
}

int CAE_CalcColorCorrection::Combine(const AE_Image& image, const AE_Image& mask, double share,
                                     double clipShare, double autoLevelsStrength, double greyWorldScale,
                                     const AV_Vector& radii, double autoLevelsWeight, double greyWorldWeight,
                                     CAE_CorrectionFactors& result) const {
    CAE_CorrectionFactors levels;
    // A failed auto-levels leaves levels at its default values.
    CAE_AutoLevels().Compute(image, mask, share, clipShare, autoLevelsStrength, levels);
    CAE_CorrectionFactors grey;
    {
        CAE_WeightedGreyWorld world;
        world.SetWeights(radii, greyWorldScale);
        world.Compute(image, mask, share, grey);
    }
    // Reset so the product starts from fresh default factors.
    result = CAE_CorrectionFactors();
    // Weighted geometric blend, e.g. a factor of 1.2 becomes 1.2^0.243147 ≈ 1.045.
    levels.red = std::pow(levels.red, autoLevelsWeight);
    levels.green = std::pow(levels.green, autoLevelsWeight);
    levels.blue = std::pow(levels.blue, autoLevelsWeight);
    result.Multiply(levels);
    grey.red = std::pow(grey.red, greyWorldWeight);
    grey.green = std::pow(grey.green, greyWorldWeight);
    grey.blue = std::pow(grey.blue, greyWorldWeight);
    result.Multiply(grey);
    return 1;
}

int CAE_CalcColorCorrection::Calculate(const AE_Image& image, CAE_CorrectionFactors& result,
                                       int method) const {
    result = CAE_CorrectionFactors();
    // Only kMethod is handled; any other method returns 0 with default factors.
    if (method != kMethod) return 0;
    AE_Image mask(image.width, image.height, AV_Gray);
    if (mask.data == nullptr) return 0;
    AV_Vector radii(6);
    for (int i = 0; i < 6; ++i) radii.data[i] = kRadii[i];
    const double share = BuildMask(image, mask, kDarkLimit, kBrightLimit);
    Combine(image, mask, share, kClipShare, kAutoLevelsStrength, kGreyWorldScale, radii, kAutoLevelsWeight,
            kGreyWorldWeight, result);
    return 1;
}

// Expects three width x height planes packed without padding. They are read in reverse order: the
// last source plane fills work plane 0, which the calculation treats as red. The outputs are
// written on every path, as defaults when the input is invalid or allocation fails, and the return
// is always 1.
int CalcColorCorrectionFactors(const uint8_t* planes, int32_t width, int32_t height, double* red,
                               double* green, double* blue) {
    CAE_CorrectionFactors factors;
    if (planes != nullptr && width > 0 && height > 0) {
        AE_Image work(static_cast<uint64_t>(width), static_cast<uint64_t>(height), AV_RGB);
        if (work.data != nullptr) {
            const size_t plane = static_cast<size_t>(width) * static_cast<size_t>(height);
            for (int p = 0; p < 3; ++p)
                for (int32_t y = 0; y < height; ++y)
                    std::memcpy(work.data + (p * work.height + y) * work.bytesPerLine,
                                planes + (2 - p) * plane + static_cast<size_t>(y) * width,
                                static_cast<size_t>(width));
            CAE_CalcColorCorrection().Calculate(work, factors, CAE_CalcColorCorrection::kMethod);
        }
    }
    if (red != nullptr) *red = factors.red;
    if (green != nullptr) *green = factors.green;
    if (blue != nullptr) *blue = factors.blue;
    return 1;
}
