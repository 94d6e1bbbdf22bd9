/*
 * Stateless helpers over planar engine images and integer histograms. Row finds a line as plane x
 * height + y lines from the start. The two converters first check that both images exist and share
 * width and height, then map every pixel independently. CentreWeightedMean weights each pixel by
 * the smaller of a horizontal and a vertical ramp. The histogram searches make one pass for the
 * total and one to find a bin.
 */
#include "analysis/statistics_kernels.h"

#include <algorithm>
#include <memory>
#include <new>

#include "analysis/analysis_constants.h"
#include "pipeline/engine_image.h"

namespace {

// Only width and height must match; each image keeps its own bytesPerLine.
bool SameGeometry(const AE_Image* a, const AE_Image* b) {
    return a != nullptr && b != nullptr && a->data != nullptr && b->data != nullptr && a->width == b->width &&
           a->height == b->height;
}

const uint8_t* Row(const AE_Image* img, int plane, uint64_t y) {
    return img->data + (plane * img->height + y) * img->bytesPerLine;
}

uint8_t* Row(AE_Image* img, int plane, uint64_t y) {
    return img->data + (plane * img->height + y) * img->bytesPerLine;
}

uint8_t ByteOfUnit(double v) {
    const double scaled = 255.0 * v;
    // NaN and non-positive values give 0; others truncate, capped at 255.
    if (!(scaled > 0.0)) return 0;
    return scaled >= 255.0 ? 255 : static_cast<uint8_t>(scaled);
}

// Symmetric ramp from -3.375 at the ends to about 6.75 in the middle.
void CentreWeights(float* w, uint64_t n) {
    // For n = 5 the weights are -3.375, 1.6875, 6.75, 1.6875, -3.375; callers pass n of at least
    // 3.
    const uint64_t half = (n - 1) / 2;
    for (uint64_t i = 0; i <= half; ++i) {
        const float v = static_cast<float>(i) * 20.25f / static_cast<float>(n - 1) - 3.375f;
        w[i] = v;
        w[n - 1 - i] = v;
    }
}

}  // namespace

bool LinearizeSrgb8(const AE_Image* source, AE_Image* destination) {
    if (!SameGeometry(source, destination)) return false;
    const int32_t* table = analysis_constants::SrgbToLinear8();
    for (int p = 0; p < 3; ++p)
        for (uint64_t y = 0; y < source->height; ++y) {
            const uint8_t* s = Row(source, p, y);
            uint8_t* d = Row(destination, p, y);
            for (uint64_t x = 0; x < source->width; ++x) d[x] = static_cast<uint8_t>(table[s[x]] & 0xFF);
        }
    return true;
}

bool ConvertRgbToHsv(const AE_Image* source, AE_Image* destination) {
    if (!SameGeometry(source, destination)) return false;
    for (uint64_t y = 0; y < source->height; ++y) {
        const uint8_t* rs = Row(source, 0, y);
        const uint8_t* gs = Row(source, 1, y);
        const uint8_t* bs = Row(source, 2, y);
        uint8_t* hd = Row(destination, 0, y);
        uint8_t* sd = Row(destination, 1, y);
        uint8_t* vd = Row(destination, 2, y);
        for (uint64_t x = 0; x < source->width; ++x) {
            const int r = rs[x], g = gs[x], b = bs[x];
            const int maxc = std::max(r, std::max(g, b));
            const int minc = std::min(r, std::min(g, b));
            const double v = maxc / 255.0;
            const double c = v - minc / 255.0;
            double hue = 0.0, sat = 0.0;
            // Black gets hue and saturation 0; any grey (c = 0) gets hue 0.
            if (v != 0.0) {
                sat = c / v;
                if (c != 0.0) {
                    const double r1 = r / 255.0, g1 = g / 255.0, b1 = b / 255.0;
                    double h;
                    if (r == maxc)
                        h = (g1 - b1) / c;
                    else if (g == maxc)
                        h = 2.0 + (b1 - r1) / c;
                    else
                        h = 4.0 + (r1 - g1) / c;
                    double degrees = 60.0 * h;
                    // For r = 255, g = 0, b = 128, h is about -0.502, giving -30.1 + 360 = 329.9
                    // degrees, hue 0.916 and byte 233.
                    if (degrees < 0.0) degrees += 360.0;
                    hue = degrees / 360.0;
                }
            }
            hd[x] = ByteOfUnit(hue);
            sd[x] = ByteOfUnit(sat);
            vd[x] = ByteOfUnit(v);
        }
    }
    return true;
}

float CentreWeightedMean(const AE_Image* map) {
    if (map == nullptr || map->data == nullptr) return -1.0f;
    const uint64_t w = map->width, h = map->height;
    if (w <= 2 || h <= 2) return 0.0f;
    std::unique_ptr<float[]> wx(new (std::nothrow) float[w]);
    std::unique_ptr<float[]> wy(new (std::nothrow) float[h]);
    if (!wx || !wy) return -1.0f;
    CentreWeights(wx.get(), w);
    CentreWeights(wy.get(), h);
    double sum = 0.0;
    for (uint64_t y = 0; y < h; ++y) {
        const uint8_t* row = Row(map, 0, y);
        // Taking the smaller weight makes edges and corners negative, so they lower the sum.
        for (uint64_t x = 0; x < w; ++x) sum += std::min(wx[x], wy[y]) * static_cast<double>(row[x]);
    }
    const double result = sum / static_cast<double>(w * h) * analysis_constants::kByteScale;
    // Negative sums end at 0.
    return static_cast<float>(std::min(std::max(result, 0.0), 1.0));
}

int FindHistogramMedian(const int32_t* bins, int count) {
    if (bins == nullptr || count < 1) return -1;
    int64_t total = 0;
    for (int k = 0; k < count; ++k) total += bins[k];
    // For bins {1, 1, 1, 1}: half is 2, and running first exceeds it at k = 2. With all bins zero
    // nothing exceeds 0, giving -1.
    const int64_t half = total / 2;
    int64_t running = 0;
    for (int k = 0; k < count; ++k) {
        running += bins[k];
        if (running > half) return k;
    }
    return -1;
}

int FindHistogramPeak(const int32_t* bins, int count, int first, int last, double share) {
    if (bins == nullptr || count < 1) return -1;
    int64_t total = 0;
    for (int k = 0; k < count; ++k) total += bins[k];
    const int64_t threshold = static_cast<int64_t>(static_cast<double>(total) * share);
    const int hi = std::min(count - 1, last);
    // lo of at least 1 and k below hi of at most count - 1 keep bins[k - 1] and bins[k + 1] inside
    // the array.
    const int lo = std::max(first, 1);
    if (hi < lo) return -1;
    if (hi == lo) return 0;
    for (int k = lo; k < hi; ++k) {
        // A strict peak must be above both neighbours, above the truncated threshold and positive.
        // Bin 0 is never a candidate, so a 0 result means no peak.
        if (bins[k - 1] < bins[k] && bins[k + 1] < bins[k] && bins[k] > threshold && bins[k] > 0) return k;
    }
    return 0;
}
