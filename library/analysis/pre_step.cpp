#include "pre_step.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <opencv2/core/utility.hpp>
#include <vector>

#include "analysis/test_chart.h"
#include "pipeline/engine_image.h"

namespace {

// Byte offsets of R, G, B and alpha inside one pixel, and the pixel size, of
// a pixel-interleaved colour order. Grey reads its one byte as all three.
struct PixelLayout {
    int r, g, b, a;
    int bytes;
};

PixelLayout LayoutOf(int32_t order) {
    switch (order) {
        case AV_BGR:
            return {2, 1, 0, -1, 3};
        case AV_Gray:
            return {0, 0, 0, -1, 1};
        case AV_BGRA:
            return {2, 1, 0, 3, 4};
        case AV_RGBA:
            return {0, 1, 2, 3, 4};
        case AV_ABGR:
            return {3, 2, 1, 0, 4};
        case AV_ARGB:
            return {1, 2, 3, 0, 4};
        default:
            return {0, 1, 2, -1, 3};
    }
}

// Where the channel bytes of the profile pass lie: in pixel-interleaved
// images one run per line, from the first pixel's first colour byte to the
// last pixel's last one, holds every channel; in the other layouts (and
// grey) each channel has its own run of width bytes.
struct ProfileRuns {
    int count;       // 1 (interleaved) or 3
    uint64_t bytes;  // bytes of one run
    int period;      // positions summed apart in a run: 48 or 64 bytes (16 pixels), or 16
};

// Adds the `n` bytes at p to their column totals and to their row totals by
// position modulo Period. The positions of a whole period are independent
// of one another, so the loop runs on vectors.
template <int Period>
void AccumulateRun(const uint8_t* __restrict p, uint64_t n, uint32_t* __restrict columns,
                   uint64_t* __restrict positions) {
    uint32_t acc[Period] = {};  // at most 255 x (n / Period + 1) each
    uint64_t i = 0;
    for (; i + Period <= n; i += Period)
        for (int k = 0; k < Period; ++k) {
            columns[i + k] += p[i + k];
            acc[k] += p[i + k];
        }
    for (int k = 0; i < n; ++i, ++k) {
        columns[i] += p[i];
        acc[k] += p[i];
    }
    for (int k = 0; k < Period; ++k) positions[k] += acc[k];
}

void AccumulateRunOf(int period, const uint8_t* p, uint64_t n, uint32_t* columns, uint64_t* positions) {
    if (period == 48)
        AccumulateRun<48>(p, n, columns, positions);
    else if (period == 64)
        AccumulateRun<64>(p, n, columns, positions);
    else
        AccumulateRun<16>(p, n, columns, positions);
}

// Work of one band of the profile pass: its byte column totals (one array
// per run), its level counts in several copies (pixel x counts into copy
// x % kCopies, so that neighbouring pixels of one level do not wait for
// each other's count) and its number of counted samples.
struct ProfileBand {
    static constexpr int kCopies = 4;
    std::vector<uint32_t> columns;
    std::vector<uint32_t> levels;
    uint32_t samples = 0;
};

// Counts the levels of one row's pixels (only the opaque ones when alpha is
// not null) into the copies; returns the number counted.
template <uint64_t Step, bool Alpha>
uint32_t CountLevelsStep(const uint8_t* const c[3], const uint8_t* alpha, uint64_t alphaStep, uint64_t w,
                         uint32_t* levels) {
    const uint8_t *c0 = c[0], *c1 = c[1], *c2 = c[2];
    auto level = [&](uint64_t x) { return c0[x * Step] + c1[x * Step] + c2[x * Step]; };
    uint64_t x = 0;
    if (!Alpha) {
        static_assert(ProfileBand::kCopies == 4, "four pixels a step, one into each copy");
        uint32_t* const copy1 = levels + CAE_PreStep::kLevels;
        uint32_t* const copy2 = levels + 2 * CAE_PreStep::kLevels;
        uint32_t* const copy3 = levels + 3 * CAE_PreStep::kLevels;
        for (; x + 4 <= w; x += 4) {
            ++levels[level(x)];
            ++copy1[level(x + 1)];
            ++copy2[level(x + 2)];
            ++copy3[level(x + 3)];
        }
    }
    uint32_t counted = static_cast<uint32_t>(x);
    for (; x < w; ++x) {
        if (Alpha && alpha[x * alphaStep] != 255) continue;
        ++levels[(x % ProfileBand::kCopies) * CAE_PreStep::kLevels + level(x)];
        ++counted;
    }
    return counted;
}

template <bool Alpha>
uint32_t CountLevelsAlpha(const uint8_t* const c[3], uint64_t step, const uint8_t* alpha, uint64_t alphaStep,
                          uint64_t w, uint32_t* levels) {
    if (step == 3) return CountLevelsStep<3, Alpha>(c, alpha, alphaStep, w, levels);
    if (step == 4) return CountLevelsStep<4, Alpha>(c, alpha, alphaStep, w, levels);
    return CountLevelsStep<1, Alpha>(c, alpha, alphaStep, w, levels);
}

// The level accumulators of one band of a monochrome pass, in integers:
// per level the count, the sums of R, G and B and of their squares.
struct MonochromeBand {
    uint32_t counts[CAE_PreStep::kLevels];
    uint64_t sums[CAE_PreStep::kAreas][CAE_PreStep::kLevels];
    uint32_t samples;

    void Clear() {
        std::fill(std::begin(counts), std::end(counts), 0u);
        for (auto& area : sums) std::fill(std::begin(area), std::end(area), uint64_t{0});
        samples = 0;
    }
    // Adds the row's pixels, only the opaque ones when alpha is not null.
    void AddRow(const uint8_t* const c[3], uint64_t step, const uint8_t* alpha, uint64_t alphaStep,
                uint64_t w) {
        for (uint64_t x = 0; x < w; ++x) {
            if (alpha != nullptr && alpha[x * alphaStep] != 255) continue;
            const uint32_t R = c[0][x * step], G = c[1][x * step], B = c[2][x * step];
            const uint32_t level = R + G + B;
            ++counts[level];
            sums[0][level] += R;
            sums[1][level] += G;
            sums[2][level] += B;
            sums[3][level] += R * R;
            sums[4][level] += G * G;
            sums[5][level] += B * B;
            ++samples;
        }
    }
};

bool ExifAbsent(const AE_ExifValues& e) {
    const int16_t ints[6] = {e.Flash,    e.LightSource, e.Sharpness,
                             e.Contrast, e.Saturation,  e.ISOSpeedRatings};
    for (int16_t v : ints)
        if (v != kAbsentInt16) return false;
    const float floats[5] = {e.ShutterSpeedValue, e.FNumber, e.ApertureValue, e.ExposureTime,
                             e.BrightnessValue};
    for (float v : floats)
        if (!(v < -32767.0f)) return false;
    return true;
}

}  // namespace

CAE_PreStep::CAE_PreStep() {
    try {
        levelSums.assign(static_cast<std::size_t>(kAreas) * kLevels, 0.0);
        levelCounts.assign(kLevels, 0u);
        for (int a = 0; a < kAreas; ++a) areas[a] = levelSums.data() + static_cast<std::size_t>(a) * kLevels;
    } catch (const std::bad_alloc&) {
        levelSums.clear();
        levelCounts.clear();
        for (double*& a : areas) a = nullptr;
    }
}

CAE_PreStep::~CAE_PreStep() = default;

bool CAE_PreStep::HasAlpha() const {
    return image != nullptr && (image->alphaMode == 2 ? image->alphaData != nullptr : image->alphaMode == 1);
}

CAE_PreStep::RowAccess CAE_PreStep::Row(uint64_t y) const { return RowOf(*image, y); }

CAE_PreStep::RowAccess CAE_PreStep::RowOf(const AE_Image& img, uint64_t y) {
    RowAccess r{};
    const uint64_t bpl = img.bytesPerLine;
    if (img.interleave == AV_LineInt) {
        const uint8_t* line = img.data + y * 3 * bpl;
        // Channel lines lie in the byte order of the colour order.
        const bool redFirst = img.colorOrder != AV_BGR;
        r.c[0] = line + (redFirst ? 0 : 2) * bpl;
        r.c[1] = line + bpl;
        r.c[2] = line + (redFirst ? 2 : 0) * bpl;
        r.step = 1;
    } else if (img.interleave == AV_PlaneInt) {
        const uint64_t plane = img.height * bpl;
        const bool redFirst = img.colorOrder != AV_BGR;
        r.c[0] = img.data + (redFirst ? 0 : 2) * plane + y * bpl;
        r.c[1] = img.data + plane + y * bpl;
        r.c[2] = img.data + (redFirst ? 2 : 0) * plane + y * bpl;
        r.step = 1;
    } else {
        const PixelLayout l = LayoutOf(img.colorOrder);
        const uint8_t* line = img.data + y * bpl;
        r.c[0] = line + l.r;
        r.c[1] = line + l.g;
        r.c[2] = line + l.b;
        r.step = static_cast<uint64_t>(l.bytes);
        if (img.alphaMode == 1 && l.a >= 0) {
            r.alpha = line + l.a;
            r.alphaStep = r.step;
        }
    }
    if (img.alphaMode == 2 && img.alphaData != nullptr) {
        r.alpha = img.alphaData + y * img.width;
        r.alphaStep = 1;
    }
    return r;
}

uint8_t CAE_PreStep::GetChannel(uint64_t x, uint64_t y, int c, const AE_Image* img) const {
    const RowAccess r = RowOf(img != nullptr ? *img : *image, y);
    return r.c[c][x * r.step];
}

uint32_t CAE_PreStep::BorderHistogram(double fraction, bool levelsOnly) {
    const AE_Image& img = *image;
    std::fill(std::begin(borderLevels), std::end(borderLevels), 0u);
    if (!levelsOnly)
        for (auto& h : borderChannels) std::fill(std::begin(h), std::end(h), 0);
    const uint64_t w = img.width, h = img.height;
    uint64_t m = static_cast<uint64_t>(std::max(0.0, fraction * double(w + h) * 0.5));
    m = std::max<uint64_t>(m, 1);
    m = std::min({m, w / 2, h / 2});
    const bool alpha = HasAlpha();
    uint32_t opaque = 0;
    uint32_t count = 0;
    if (levelsOnly) {
        // Level counts of the band's runs of pixels in copies (see
        // ProfileBand), added up at the end.
        std::vector<uint32_t> copies;
        try {
            copies.assign(static_cast<size_t>(ProfileBand::kCopies) * kLevels, 0u);
        } catch (const std::bad_alloc&) {
            copies.clear();
        }
        if (!copies.empty()) {
            auto run = [&](const RowAccess& r, uint64_t from, uint64_t to) {
                const uint8_t* const c[3] = {r.c[0] + from * r.step, r.c[1] + from * r.step,
                                             r.c[2] + from * r.step};
                count += CountLevelsAlpha<false>(c, r.step, nullptr, 0, to - from, copies.data());
                if (alpha && r.alpha != nullptr)
                    for (uint64_t x = from; x < to; ++x) opaque += r.alpha[x * r.alphaStep] == 255 ? 1 : 0;
            };
            for (uint64_t y = 0; y < h; ++y) {
                const RowAccess r = Row(y);
                if (y < m || y >= h - m) {
                    run(r, 0, w);
                } else {
                    run(r, 0, m);
                    run(r, w - m, w);
                }
            }
            for (int k = 0; k < ProfileBand::kCopies; ++k)
                for (int l = 0; l < kLevels; ++l) borderLevels[l] += copies[size_t(k) * kLevels + size_t(l)];
            borderPixels = count;
            borderHistogramState = 1;
            return alpha ? opaque : 0;
        }
    }
    for (uint64_t y = 0; y < h; ++y) {
        const RowAccess r = Row(y);
        const bool fullRow = y < m || y >= h - m;
        auto add = [&](uint64_t x) {
            const uint8_t R = r.c[0][x * r.step], G = r.c[1][x * r.step], B = r.c[2][x * r.step];
            ++borderLevels[R + G + B];
            if (!levelsOnly) {
                ++borderChannels[0][R];
                ++borderChannels[1][G];
                ++borderChannels[2][B];
            }
            if (alpha && r.alpha[x * r.alphaStep] == 255) ++opaque;
            ++count;
        };
        if (fullRow) {
            for (uint64_t x = 0; x < w; ++x) add(x);
        } else {
            for (uint64_t x = 0; x < m; ++x) add(x);
            for (uint64_t x = w - m; x < w; ++x) add(x);
        }
    }
    borderPixels = count;
    borderHistogramState = levelsOnly ? 1 : 2;
    return alpha ? opaque : 0;
}

void CAE_PreStep::ImageHistogram(bool levelsOnly) {
    if (imageHistogramState == 2 || (levelsOnly && imageHistogramState == 1)) return;
    const AE_Image& img = *image;
    std::fill(std::begin(imageLevels), std::end(imageLevels), 0u);
    if (!levelsOnly)
        for (auto& h : imageChannels) std::fill(std::begin(h), std::end(h), 0);
    const bool alpha = HasAlpha();
    uint32_t n = 0;
    for (uint64_t y = 0; y < img.height; ++y) {
        const RowAccess r = Row(y);
        for (uint64_t x = 0; x < img.width; ++x) {
            if (alpha && r.alpha[x * r.alphaStep] != 255) continue;
            const uint8_t R = r.c[0][x * r.step], G = r.c[1][x * r.step], B = r.c[2][x * r.step];
            ++imageLevels[R + G + B];
            if (!levelsOnly) {
                ++imageChannels[0][R];
                ++imageChannels[1][G];
                ++imageChannels[2][B];
            }
            ++n;
        }
    }
    imageSamples = n;
    imageHistogramState = levelsOnly ? 1 : 2;
}

void CAE_PreStep::RowColumnProfiles() {
    if (profilesState == 1) return;
    profilesState = 1;
    profilesValid = false;
    const AE_Image& img = *image;
    const uint64_t w = img.width, h = img.height;
    // The pass that reads every pixel for the profiles also counts the
    // image level histogram when it is not there yet (the score needs both).
    const bool countLevels = imageHistogramState == 0;
    const bool alpha = countLevels && HasAlpha();
    // Sums are taken over bytes as they lie: a pixel-interleaved line is one
    // run, whose byte k belongs to channel (k - offset) % step; other layouts
    // have a run per channel.
    const RowAccess first = Row(0);
    const bool interleaved = img.interleave == AV_PixelInt && first.step > 1;
    const uint8_t* const lineStart = interleaved ? std::min({first.c[0], first.c[1], first.c[2]}) : nullptr;
    uint64_t offset[3] = {0, 0, 0};  // byte of channel c in its run's pixel
    if (interleaved)
        for (int c = 0; c < 3; ++c) offset[c] = uint64_t(first.c[c] - lineStart);
    // An interleaved run ends at the last pixel's last colour byte: with the
    // alpha byte first, the byte after it is no longer the line's.
    const uint64_t lastOffset = std::max({offset[0], offset[1], offset[2]});
    const ProfileRuns runs =
        interleaved ? ProfileRuns{1, w == 0 ? 0 : first.step * (w - 1) + lastOffset + 1, int(16 * first.step)}
                    : ProfileRuns{3, w, 16};
    const uint64_t runBytes = uint64_t(runs.count) * runs.bytes;
    // Rows in bands under OpenCV's thread setting: row means are written by
    // their band, column totals and level counts are the band's own and
    // added up afterwards. All sums are integers, so the result does not
    // depend on the number of bands.
    const int64_t bandCount =
        std::max<int64_t>(1, std::min<int64_t>(cv::getNumThreads(), static_cast<int64_t>(h / 64)));
    std::vector<ProfileBand> bands;
    try {
        for (int c = 0; c < 3; ++c) {
            rowProfiles[c].resize(h);
            columnProfiles[c].resize(w);
        }
        columnSums.assign(3 * w, 0u);
        bands.resize(static_cast<size_t>(bandCount));
        for (ProfileBand& band : bands) {
            band.columns.assign(runBytes, 0u);
            if (countLevels) band.levels.assign(ProfileBand::kCopies * kLevels, 0u);
        }
    } catch (const std::bad_alloc&) {
        return;  // no profiles; the score treats the edges as absent
    }
    auto runBand = [&](int64_t b) {
        ProfileBand& band = bands[static_cast<size_t>(b)];
        for (uint64_t y = h * uint64_t(b) / uint64_t(bandCount);
             y < h * uint64_t(b + 1) / uint64_t(bandCount); ++y) {
            const RowAccess r = Row(y);
            uint64_t positions[3][64] = {};
            uint64_t sums[3] = {0, 0, 0};
            if (interleaved) {
                AccumulateRunOf(runs.period, std::min({r.c[0], r.c[1], r.c[2]}), runs.bytes,
                                band.columns.data(), positions[0]);
                for (int k = 0; k < runs.period; ++k)
                    for (int c = 0; c < 3; ++c)
                        if (uint64_t(k) % r.step == offset[c]) sums[c] += positions[0][k];
            } else {
                for (int c = 0; c < 3; ++c) {
                    AccumulateRunOf(runs.period, r.c[c], w, band.columns.data() + c * w, positions[c]);
                    for (int k = 0; k < runs.period; ++k) sums[c] += positions[c][k];
                }
            }
            for (int c = 0; c < 3; ++c) rowProfiles[c][y] = double(sums[c]) / double(w);
            if (!countLevels) continue;
            if (alpha && r.alpha != nullptr)
                band.samples +=
                    CountLevelsAlpha<true>(r.c, r.step, r.alpha, r.alphaStep, w, band.levels.data());
            else
                band.samples += CountLevelsAlpha<false>(r.c, r.step, nullptr, 0, w, band.levels.data());
        }
    };
    if (bandCount == 1) {
        runBand(0);
    } else {
        cv::parallel_for_(cv::Range(0, static_cast<int>(bandCount)), [&](const cv::Range& range) {
            for (int b = range.start; b < range.end; ++b) runBand(b);
        });
    }
    for (const ProfileBand& band : bands)
        for (int c = 0; c < 3; ++c) {
            uint32_t* const to = columnSums.data() + c * w;
            if (interleaved) {
                const uint32_t* from = band.columns.data() + offset[c];
                for (uint64_t x = 0; x < w; ++x) to[x] += from[x * first.step];
            } else {
                const uint32_t* from = band.columns.data() + c * w;
                for (uint64_t x = 0; x < w; ++x) to[x] += from[x];
            }
        }
    for (int c = 0; c < 3; ++c)
        for (uint64_t x = 0; x < w; ++x) columnProfiles[c][x] = double(columnSums[c * w + x]) / double(h);
    profilesValid = true;
    if (!countLevels) return;
    std::fill(std::begin(imageLevels), std::end(imageLevels), 0u);
    uint32_t n = 0;
    for (const ProfileBand& band : bands) {
        for (int k = 0; k < ProfileBand::kCopies; ++k)
            for (int l = 0; l < kLevels; ++l) imageLevels[l] += band.levels[size_t(k) * kLevels + size_t(l)];
        n += band.samples;
    }
    imageSamples = n;
    imageHistogramState = 1;
}

double CAE_PreStep::LevelSpread(double& spread) {
    ImageHistogram(true);
    const uint32_t n = imageSamples;
    spread = 0.0;
    if (n == 0) return 0.0;
    const uint32_t peak = *std::max_element(std::begin(imageLevels), std::end(imageLevels));
    const double q = double(peak) / double(n);
    const uint32_t lowLimit = static_cast<uint32_t>(double(n) * 0.01);
    int low = 0;
    if (lowLimit > 0) {
        uint64_t sum = 0;
        for (int l = 0; l < kLevels; ++l) {
            sum += imageLevels[l];
            low = l;
            if (sum >= lowLimit) break;
        }
    }
    const uint32_t highLimit = static_cast<uint32_t>(double(n) * 0.010000000000000009);
    int high = 0;
    if (highLimit > 0) {
        uint64_t sum = 0;
        for (int l = kLevels - 1; l >= 0; --l) {
            sum += imageLevels[l];
            high = l;
            if (sum >= highLimit) break;
        }
    }
    spread = double(high - low) * q / 765.0;
    return q;
}

double CAE_PreStep::ArtificialScore() {
    const AE_Image& img = *image;
    const uint32_t opaque = BorderHistogram(borderFraction, true);
    const uint32_t band = borderPixels;
    if (band == 0) return 0.0;  // an image one pixel wide or high has no band
    const uint32_t peak = *std::max_element(std::begin(borderLevels), std::end(borderLevels));
    double p = double(peak) / double(band);
    if (HasAlpha() && opaque < band) {
        p -= double(band - opaque) / double(band);
        if (!(p > 0.0)) p = 0.5;
    }
    if (p > 0.75 || p < 0.01) return p;

    RowColumnProfiles();
    double edges = 0.0;
    if (profilesValid) {
        const int64_t w = int64_t(img.width), h = int64_t(img.height);
        int64_t k = h < 40 ? h / 4 : 10;
        if (4 * k > w) k = w / 4;
        auto jump = [](const std::vector<double>* p, int64_t i) {
            double s = 0.0;
            for (int c = 0; c < 3; ++c) {
                const double d = p[c][size_t(i + 1)] - p[c][size_t(i)];
                s += d * d;
            }
            return std::sqrt(s / 3.0);
        };
        for (int64_t y = k; y + 1 < h - k; ++y) {
            const double d = jump(rowProfiles, y);
            if (d > 30.0) edges += d;
        }
        for (int64_t x = k; x + 1 < w - k; ++x) {
            const double d = jump(columnProfiles, x);
            if (d > 30.0) edges += d;
        }
    }
    const double e = 1.0 - 1.0 / (edges / (double(img.width + img.height) * 30.0 / 1024.0) + 1.0);
    double g = 0.0;
    const double q = LevelSpread(g);
    return (e + (q + g) / 2.0) / 2.0;
}

double CAE_PreStep::EvaluateMonochrome(uint32_t n) {
    if (levelCounts.empty() || levelSums.empty() || n == 0) return 0.0;
    double sr = 0.0, sg = 0.0, sb = 0.0, v = 0.0;
    for (int l = 1; l < kLevels - 1; ++l) {
        const uint32_t c = levelCounts[size_t(l)];
        if (c == 0) continue;
        const double dc = double(c);
        sr += areas[0][l];
        sg += areas[1][l];
        sb += areas[2][l];
        for (int ch = 0; ch < 3; ++ch) {
            const double mean = areas[ch][l] / dc;
            v += (areas[3 + ch][l] / dc - mean * mean) * dc;
        }
    }
    const uint64_t ends = uint64_t(levelCounts[0]) + levelCounts[kLevels - 1];
    const double nn = ends < n ? double(n - ends) : double(n);
    const double mr = sr / nn, mg = sg / nn, mb = sb / nn;
    const double s = mr + mg + mb;
    const double w = v / (3.0 * nn);
    double d = 1.0 / 3.0;
    if (mr > d * s) d = mr / s;
    if (mg > d * s) d = mg / s;
    if (mb > d * s) d = mb / s;

    double index;
    if (w < 0.00001) {
        index = 1.0;
        if (d > 0.8) {
            index = 0.0;
        } else if (d > 0.7) {
            index = (0.8 - d) * 10.0;
        }
    } else if (w < 1.0) {
        if (s < 5.0) {
            index = s / 5.0;
        } else if (w <= 0.001 * s) {
            index = 1.0;
        } else if (w > 0.01 * s) {
            index = 0.0;
        } else {
            index = 1.0 - (w - 0.001 * s) / (0.009 * s);
        }
        if (d > 0.8) {
            index = 0.0;
        } else if (d > 0.7) {
            index = (0.8 - d) * 10.0;
        }
    } else if (w < 5.0) {
        index = (5.0 - w) * 0.25;
        if (w > 0.05 * s) {
            index = 0.0;
        } else if (w > 0.025 * s) {
            index *= 1.0 - (w - 0.025 * s) / (0.05 * s);
        }
        if (d > 0.6) {
            index = 0.0;
        } else if (d > 0.5) {
            index *= (0.6 - d) * 10.0;
        }
    } else {
        index = 0.0;
    }
    return index;
}

double CAE_PreStep::MonochromeIndex() {
    const AE_Image& img = *image;
    if (img.cms.inputColorSpace == AV_Gray) return 1.0;
    if (levelCounts.empty() || levelSums.empty()) return 0.0;
    std::fill(levelCounts.begin(), levelCounts.end(), 0u);
    std::fill(levelSums.begin(), levelSums.end(), 0.0);
    const bool alpha = HasAlpha();
    const uint64_t h = img.height;
    // The rows of a pass run in bands under OpenCV's thread setting, each
    // band summing into its own integer accumulators that are added to the
    // level accumulators after the pass. Every sum is a whole number below
    // 2^53, exact in double in any order, so the index does not depend on
    // the number of bands.
    const int64_t bandCount =
        std::max<int64_t>(1, std::min<int64_t>(cv::getNumThreads(), static_cast<int64_t>(h / 50 / 16)));
    std::vector<MonochromeBand> bands;
    try {
        bands.resize(static_cast<size_t>(bandCount));
    } catch (const std::bad_alloc&) {
        return 0.0;
    }
    uint32_t n = 0;
    double index = 0.0;
    for (uint64_t pass = 0; pass < 50 && pass < h; ++pass) {
        const uint64_t rows = (h - pass + 49) / 50;  // rows pass, pass + 50, ...
        auto runBand = [&](int64_t b) {
            MonochromeBand& band = bands[static_cast<size_t>(b)];
            band.Clear();
            for (uint64_t i = rows * uint64_t(b) / uint64_t(bandCount);
                 i < rows * uint64_t(b + 1) / uint64_t(bandCount); ++i) {
                const RowAccess r = Row(pass + 50 * i);
                band.AddRow(r.c, r.step, alpha ? r.alpha : nullptr, r.alphaStep, img.width);
            }
        };
        if (bandCount == 1) {
            runBand(0);
        } else {
            cv::parallel_for_(cv::Range(0, static_cast<int>(bandCount)), [&](const cv::Range& range) {
                for (int b = range.start; b < range.end; ++b) runBand(b);
            });
        }
        for (const MonochromeBand& band : bands) {
            for (int l = 0; l < kLevels; ++l) {
                levelCounts[size_t(l)] += band.counts[l];
                for (int a = 0; a < kAreas; ++a) areas[a][l] += double(band.sums[a][l]);
            }
            n += band.samples;
        }
        // A fully transparent image has no samples: index 0.
        index = EvaluateMonochrome(n);
        if (index < 0.001) break;
    }
    return index;
}

void CAE_PreStep::FlashCheck(AE_Image& img) const {
    const int16_t flash = img.exif.Flash;
    if (flashCheckThreshold < 0.99 && flash != kAbsentInt16 && flash % 2 == 0) img.monochromeForRedEye = 0;
}

int32_t CAE_PreStep::Classify(AE_Image& img) {
    if (img.width == 0 || img.height == 0 || img.data == nullptr) return -1;
    imageHistogramState = borderHistogramState = profilesState = 0;
    image = &img;
    rgbaType = AE_Image::AlphaPlacement(img.colorOrder);
    img.monochromeForRedEye = 0;
    img.SetArtificialScore(0.0);
    img.SetMonochromeIndex(0.0);
    img.artificial = 0;
    img.monochrome = 0;

    double threshold = artificialThreshold;
    if (threshold > 0.0) {
        if (ExifAbsent(img.exif)) threshold *= 0.75;
        img.SetArtificialScore(ArtificialScore());
        if (img.ArtificialScore() > threshold) img.artificial = 1;
    }
    if (monochromeThreshold > 0.0) {
        img.SetMonochromeIndex(MonochromeIndex());
        if (img.MonochromeIndex() > monochromeThreshold) {
            img.monochrome = 1;
            img.monochromeForRedEye = 1;
        }
    }
    if (flashCheckThreshold > 0.0) FlashCheck(img);
    return 0;
}

int32_t DetectMonochrome(CAE_PreStep* detector, AE_Image* working, AE_Image* /*destination*/) {
    if (detector == nullptr || working == nullptr) return -1;
    return detector->Classify(*working);
}

// ---- test chart --------------------------------------------------------------------

namespace {

// Byte k (0..2) of the colour bytes of pixel (x, y): bytes 0 to 2 of a
// pixel, bytes 1 to 3 when the alpha byte comes first, or the channel lines
// and planes in the same order.
uint8_t* ColourByte(const AE_Image& img, uint64_t x, uint64_t y, int k) {
    const uint64_t bpl = img.bytesPerLine;
    if (img.interleave == AV_LineInt) return img.data + (3 * y + k) * bpl + x;
    if (img.interleave == AV_PlaneInt) return img.data + (k * img.height + y) * bpl + x;
    const uint64_t bytes = AE_Image::AlphaPlacement(img.colorOrder) != 0 ? 4 : 3;
    const uint64_t first = AE_Image::AlphaPlacement(img.colorOrder) == 2 ? 1 : 0;
    return img.data + y * bpl + x * bytes + first + k;
}

// Pixel index of a grid position, within the image.
uint64_t GridPixel(double position, uint64_t size) {
    const uint64_t p = static_cast<uint64_t>(std::max(0.0, position));
    return std::min(p, size - 1);
}

bool Close(int a, int b) { return (a - b) * (a - b) <= 4; }

}  // namespace

void CAE_PreStep::Process(AE_Image& img) const {
    const int32_t order = img.colorOrder;
    const bool colourOrder = order == AV_BGR || order == AV_RGB || (order >= AV_BGRA && order <= AV_ARGB);
    if (!colourOrder || img.data == nullptr || img.width < kTestChartColumns || img.height < kTestChartRows)
        return;
    const uint64_t w = img.width, h = img.height;
    if (!(std::fabs(0.75 - double(h) / double(w)) < 0.01)) return;
    const double cw = double(w) / kTestChartColumns;
    const double ch = double(h) / kTestChartRows;

    // Marker: each channel of its centre pure as the marker colour says.
    const uint64_t mx = GridPixel(cw * (kTestChartMarkerColumn + 0.5) + 0.5, w);
    const uint64_t my = GridPixel(ch * (kTestChartMarkerRow + 0.5) + 0.5, h);
    for (int c = 0; c < 3; ++c) {
        const uint8_t v = GetChannel(mx, my, c, &img);
        if (kTestChartMarkerColour[c] >= 128 ? v < 254 : v >= 3) return;
    }
    // Probes: every channel within 2 of the reference.
    for (int p = 0; p < kTestChartProbes; ++p) {
        const uint64_t x = GridPixel(0.5 + cw * (kTestChartProbeTable[3][p] - 0.5), w);
        const uint64_t y = GridPixel(0.5 + ch * (kTestChartProbeTable[4][p] - 0.5), h);
        for (int c = 0; c < 3; ++c)
            if (!Close(GetChannel(x, y, c, &img), kTestChartProbeTable[c][p])) return;
    }
    // Recolour: sampled, compared and written in the same colour bytes.
    for (int32_t cell : kTestChartRecolourCells) {
        if (cell < 0 || cell >= kTestChartColumns * kTestChartRows) continue;
        const int r = cell / kTestChartColumns, c = cell % kTestChartColumns;
        const uint64_t cx = GridPixel(cw * (c + 0.5) + 0.5, w);
        const uint64_t cy = GridPixel(ch * (r + 0.5) + 0.5, h);
        int s[3];
        for (int k = 0; k < 3; ++k) s[k] = *ColourByte(img, cx, cy, k);
        const int high = std::max({s[0], s[1], s[2]});
        const int low = std::min({s[0], s[1], s[2]});
        const int shift = high < 96 ? 64 : (low > 160 ? -64 : 0);
        int n[3];
        for (int k = 0; k < 3; ++k) n[k] = s[k] / 2 + s[(k + 1) % 3] / 2 + shift;
        if (n[0] == n[1] && n[1] == n[2]) {
            n[0] -= 32;
            n[1] += 32;
            n[2] -= 32;
        }
        for (int& v : n) v = std::min(std::max(v, 0), 255);
        const int64_t x0 = std::max<int64_t>(0, static_cast<int64_t>(cw * c + 0.5) - 1);
        const int64_t x1 = std::min<int64_t>(int64_t(w), static_cast<int64_t>(cw * (c + 1) + 0.5) + 2) - 1;
        const int64_t y0 = std::max<int64_t>(0, static_cast<int64_t>(ch * r + 0.5) - 1);
        const int64_t y1 = std::min<int64_t>(int64_t(h), static_cast<int64_t>(ch * (r + 1) + 0.5) + 2) - 1;
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x) {
                uint8_t* b[3];
                for (int k = 0; k < 3; ++k) b[k] = ColourByte(img, uint64_t(x), uint64_t(y), k);
                if (Close(*b[0], s[0]) && Close(*b[1], s[1]) && Close(*b[2], s[2]))
                    for (int k = 0; k < 3; ++k) *b[k] = static_cast<uint8_t>(n[k]);
            }
    }
}
