#include "pipeline/line_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pipeline/lut_apply_kernels.h"
#include "zarada_64.h"

#if ZIRIDA_HAVE_SSE2
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t kMaxRadius = 64;

// Rows of the work memory besides the rings: three base rows and three
// looked-up rows of the line being written.
constexpr int64_t kOutputRows = 6;

int32_t LimitRadius(double v) {
    const double t = std::trunc(v + 0.5);
    if (!(t >= 1.0)) return 1;
    return t > kMaxRadius ? kMaxRadius : static_cast<int32_t>(t);
}

void WindowSumsScalar(const uint8_t* add, const uint8_t* remove, uint16_t* sumsOut, const uint16_t* sumsIn,
                      int32_t from, int32_t n) {
    for (int32_t x = from; x < n; ++x) sumsOut[x] = static_cast<uint16_t>(sumsIn[x] + add[x] - remove[x]);
}

#if ZIRIDA_HAVE_SSE2
void WindowSumsVector(const uint8_t* add, const uint8_t* remove, uint16_t* sumsOut, const uint16_t* sumsIn,
                      int32_t n) {
    const __m128i zero = _mm_setzero_si128();
    int32_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(add + x)), zero);
        const __m128i r =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(remove + x)), zero);
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sumsIn + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sumsOut + x), _mm_sub_epi16(_mm_add_epi16(s, a), r));
    }
    WindowSumsScalar(add, remove, sumsOut, sumsIn, x, n);
}
#endif

// Largest channel difference among the five points of pixel x, whose
// neighbours lie at columns left and right.
uint8_t RangeAt(const uint8_t* const above[3], const uint8_t* const middle[3], const uint8_t* const below[3],
                int32_t x, int32_t left, int32_t right) {
    int best = 0;
    for (int c = 0; c < 3; ++c) {
        const uint8_t v[5] = {middle[c][x], middle[c][left], middle[c][right], above[c][x], below[c][x]};
        const auto mm = std::minmax_element(v, v + 5);
        best = std::max(best, *mm.second - *mm.first);
    }
    return static_cast<uint8_t>(best);
}

void RangeInteriorScalar(const uint8_t* const above[3], const uint8_t* const middle[3],
                         const uint8_t* const below[3], int32_t f, int32_t from, int32_t to, uint8_t* range) {
    for (int32_t x = from; x < to; ++x) range[x] = RangeAt(above, middle, below, x, x - f, x + f);
}

#if ZIRIDA_HAVE_SSE2
void RangeInteriorVector(const uint8_t* const above[3], const uint8_t* const middle[3],
                         const uint8_t* const below[3], int32_t f, int32_t from, int32_t to, uint8_t* range) {
    auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    int32_t x = from;
    for (; x + 16 <= to; x += 16) {
        __m128i best = _mm_setzero_si128();
        for (int c = 0; c < 3; ++c) {
            const __m128i m = load(middle[c] + x), l = load(middle[c] + x - f), r = load(middle[c] + x + f);
            const __m128i a = load(above[c] + x), b = load(below[c] + x);
            const __m128i hi = _mm_max_epu8(_mm_max_epu8(_mm_max_epu8(m, l), _mm_max_epu8(r, a)), b);
            const __m128i lo = _mm_min_epu8(_mm_min_epu8(_mm_min_epu8(m, l), _mm_min_epu8(r, a)), b);
            best = _mm_max_epu8(best, _mm_subs_epu8(hi, lo));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(range + x), best);
    }
    RangeInteriorScalar(above, middle, below, f, x, to, range);
}
#endif

// Where one line of the image lies, and how its pixels are laid out.
struct LineLayout {
    int64_t pixelStep;
    int64_t channelOffset[3];
    int64_t lineStep;
    int64_t planeLines;  // line-interleaved: 3 rows per line
};

LineLayout LayoutOf(const AE_LineFilter& filter, int32_t alphaMode) {
    LineLayout l{};
    if (filter.layout == AV_LineInt) {
        l.pixelStep = 1;
        for (int c = 0; c < 3; ++c) l.channelOffset[c] = c * filter.bytesPerLine;
        l.lineStep = 3 * filter.bytesPerLine;
    } else if (filter.layout == AV_PlaneInt) {
        l.pixelStep = 1;
        for (int c = 0; c < 3; ++c) l.channelOffset[c] = c * filter.height * filter.bytesPerLine;
        l.lineStep = filter.bytesPerLine;
    } else {
        l.pixelStep = alphaMode != 0 ? 4 : 3;
        const int64_t first = alphaMode == 2 ? 1 : 0;
        for (int c = 0; c < 3; ++c) l.channelOffset[c] = first + c;
        l.lineStep = filter.bytesPerLine;
    }
    return l;
}

// Rings and rows inside the filter's work memory.
class FilterRings {
  public:
    FilterRings(AE_LineFilter& filter) : f_(filter), stride_(filter.rowStride) {
        uint8_t* p = filter.buffer.get();
        input_ = p;
        p += static_cast<int64_t>(3) * filter.primingLines * stride_;
        const int32_t window = 2 * filter.crossDistance + 1;
        sums_ = reinterpret_cast<uint16_t*>(p);
        p += static_cast<int64_t>(3) * window * 2 * stride_;
        blurred_ = p;
        p += static_cast<int64_t>(3) * window * stride_;
        range_ = p;
        p += static_cast<int64_t>(filter.crossDistance + 1) * stride_;
        zero_ = p;
        p += stride_;
        scratch_ = reinterpret_cast<uint16_t*>(p);
        p += 2 * stride_;
        output_ = p;
        std::memset(zero_, 0, static_cast<size_t>(stride_));
    }

    uint8_t* Input(int64_t line, int c) const {
        return input_ + ((line % f_.primingLines) * 3 + c) * stride_;
    }
    uint16_t* Sums(int64_t line, int c) const {
        const int32_t window = 2 * f_.crossDistance + 1;
        return sums_ + ((line % window) * 3 + c) * stride_;
    }
    uint8_t* Blurred(int64_t line, int c) const {
        const int32_t window = 2 * f_.crossDistance + 1;
        return blurred_ + ((line % window) * 3 + c) * stride_;
    }
    uint8_t* Range() const { return range_; }
    const uint8_t* Zero() const { return zero_; }
    uint16_t* Scratch() const { return scratch_; }
    uint8_t* Output(int row) const { return output_ + row * stride_; }

  private:
    AE_LineFilter& f_;
    int64_t stride_;
    uint8_t* input_;
    uint16_t* sums_;
    uint8_t* blurred_;
    uint8_t* range_;
    uint8_t* zero_;
    uint16_t* scratch_;
    uint8_t* output_;
};

}  // namespace

void LineFilterRadii(int64_t width, int64_t height, float blurFactor, float crossFactor, int32_t* blur,
                     int32_t* cross) {
    const double m = static_cast<double>(std::min(width, height)) / 100.0;
    int32_t f = LimitRadius(crossFactor * m);
    const int32_t g = LimitRadius(blurFactor * m);
    if (g >= 2 * f) f = g / 2 + 1;
    *blur = g;
    *cross = f;
}

int32_t LineFilterRowStride(int64_t width) {
    int32_t stride = RoundUpTo16(width);
    if (stride <= 0) return stride;
    if (stride % 2048 == 0) stride += 16;
    if (stride % 64 == 0) stride += 16;
    return stride;
}

int32_t InitAnalysisBuffers(AE_LineFilter& filter, int64_t width, int64_t height, int64_t bytesPerLine,
                            int32_t layout) {
    FreeAnalysisBuffers(filter);
    if (width <= 0 || height <= 0 || bytesPerLine <= 0 || width > INT32_MAX - 64) return -1;
    filter.width = width;
    filter.height = height;
    filter.bytesPerLine = bytesPerLine;
    filter.layout = layout;
    LineFilterRadii(width, height, filter.blurFactor, filter.crossFactor, &filter.blurRadius,
                    &filter.crossDistance);
    const int32_t g = filter.blurRadius, f = filter.crossDistance;
    filter.primingLines = g + 2 * f + 1;
    filter.rowStride = LineFilterRowStride(width);
    if (filter.rowStride <= 0) return -1;

    const size_t entries = static_cast<size_t>(512) * g + 256;
    filter.divisionTable = MakeAlignedArray<uint8_t>(entries);
    const int64_t rows = 3 * static_cast<int64_t>(g) + 25 * static_cast<int64_t>(f) + 16 + kOutputRows;
    filter.buffer = MakeAlignedArray<uint8_t>(static_cast<size_t>(rows) * filter.rowStride);
    if (!filter.divisionTable || !filter.buffer) {
        FreeAnalysisBuffers(filter);
        return -1;
    }
    const uint32_t d = 2 * static_cast<uint32_t>(g) + 1;
    for (uint32_t s = 0; s < entries; ++s) filter.divisionTable[s] = static_cast<uint8_t>((s + d / 2) / d);
    filter.lineCounter = 0;
    return filter.primingLines;
}

void FreeAnalysisBuffers(AE_LineFilter& filter) {
    filter.buffer.reset();
    filter.divisionTable.reset();
    filter.lineCounter = 0;
}

void WindowSumKernel(const uint8_t* add, const uint8_t* remove, uint16_t* sumsOut, const uint16_t* sumsIn,
                     uint8_t* out, const uint8_t* table, uint16_t* scratch, int32_t r, int32_t n,
                     KernelPath path) {
    if (n <= 0) return;
#if ZIRIDA_HAVE_SSE2
    if (path == KernelPath::Vector)
        WindowSumsVector(add, remove, sumsOut, sumsIn, n);
    else
        WindowSumsScalar(add, remove, sumsOut, sumsIn, 0, n);
#else
    (void)path;
    WindowSumsScalar(add, remove, sumsOut, sumsIn, 0, n);
#endif
    for (int32_t x = 0; x < n; ++x) out[x] = table[sumsOut[x]];
    // Running horizontal sum; the edge values repeat beyond the line (the
    // indices are held inside, so short lines are covered as well).
    const int32_t last = n - 1;
    uint32_t sum = static_cast<uint32_t>(r + 1) * out[0];
    for (int32_t k = 1; k <= r; ++k) sum += out[std::min(k, last)];
    for (int32_t x = 0; x < n; ++x) {
        scratch[x] = static_cast<uint16_t>(sum);
        sum += out[std::min(x + r + 1, last)];
        sum -= out[std::max(x - r, 0)];
    }
    for (int32_t x = 0; x < n; ++x) out[x] = table[scratch[x]];
}

void LocalRangeRow(const uint8_t* const above[3], const uint8_t* const middle[3],
                   const uint8_t* const below[3], int32_t f, int32_t n, uint8_t* range, KernelPath path) {
    if (n <= 0) return;
    if (n < 2 * f + 1) {
        for (int32_t x = 0; x < n; ++x)
            range[x] = RangeAt(above, middle, below, x, std::max(x - f, 0), std::min(x + f, n - 1));
        return;
    }
    const int32_t from = f, to = n - f;
#if ZIRIDA_HAVE_SSE2
    if (path == KernelPath::Vector)
        RangeInteriorVector(above, middle, below, f, from, to, range);
    else
        RangeInteriorScalar(above, middle, below, f, from, to, range);
#else
    (void)path;
    RangeInteriorScalar(above, middle, below, f, from, to, range);
#endif
    std::memset(range, range[from], static_cast<size_t>(from));
    std::memset(range + to, range[to - 1], static_cast<size_t>(n - to));
}

int32_t FilterImageLines(AE_LineFilter& filter, const uint8_t* source, uint8_t* destination,
                         int32_t alphaMode) {
    if (!filter.buffer || !filter.divisionTable || source == nullptr || destination == nullptr ||
        filter.lut == nullptr || filter.finalTable == nullptr || filter.blendFirst == nullptr ||
        filter.blendSecond == nullptr)
        return -1;
    for (const uint8_t* curve : filter.curves)
        if (curve == nullptr) return -1;

    const FilterRings rings(filter);
    const LineLayout layout = LayoutOf(filter, alphaMode);
    const int32_t n = static_cast<int32_t>(filter.width);
    const int64_t h = filter.height;
    const int32_t g = filter.blurRadius, f = filter.crossDistance;
    const uint8_t* table = filter.divisionTable.get();

    // Input line i (the bottom line repeats below the image), through the
    // channel curves, into its ring slot.
    int64_t inputsLoaded = 0;
    auto loadInputsUpTo = [&](int64_t last) {
        for (; inputsLoaded <= last; ++inputsLoaded) {
            const uint8_t* line = source + std::min(inputsLoaded, h - 1) * layout.lineStep;
            for (int c = 0; c < 3; ++c) {
                const uint8_t* p = line + layout.channelOffset[c];
                const uint8_t* curve = filter.curves[c];
                uint8_t* row = rings.Input(inputsLoaded, c);
                for (int32_t x = 0; x < n; ++x) row[x] = curve[p[x * layout.pixelStep]];
            }
        }
    };

    // Blurred line j: column sums of lines j - g .. j + g (top and bottom
    // lines repeated), then the row mean.
    int64_t blurredMade = 0;
    auto makeBlurredUpTo = [&](int64_t last) {
        for (; blurredMade <= last; ++blurredMade) {
            const int64_t j = blurredMade;
            loadInputsUpTo(j + g);
            for (int c = 0; c < 3; ++c) {
                uint16_t* sums = rings.Sums(j, c);
                if (j == 0) {
                    const uint8_t* first = rings.Input(0, c);
                    for (int32_t x = 0; x < n; ++x) sums[x] = static_cast<uint16_t>((g + 1) * first[x]);
                    for (int32_t k = 1; k <= g; ++k) {
                        const uint8_t* row = rings.Input(k, c);
                        for (int32_t x = 0; x < n; ++x) sums[x] = static_cast<uint16_t>(sums[x] + row[x]);
                    }
                    WindowSumKernel(rings.Zero(), rings.Zero(), sums, sums, rings.Blurred(j, c), table,
                                    rings.Scratch(), g, n);
                } else {
                    const int64_t leaving = j - g - 1;
                    WindowSumKernel(rings.Input(j + g, c), rings.Input(std::max<int64_t>(leaving, 0), c),
                                    sums, rings.Sums(j - 1, c), rings.Blurred(j, c), table, rings.Scratch(),
                                    g, n);
                }
            }
        }
    };

    uint8_t* const base[3] = {rings.Output(0), rings.Output(1), rings.Output(2)};
    uint8_t* const looked[3] = {rings.Output(3), rings.Output(4), rings.Output(5)};
    for (int64_t y = 0; y < h; ++y) {
        const int64_t centre = std::max<int64_t>(y, f);
        makeBlurredUpTo(centre + f);
        const uint8_t* above[3];
        const uint8_t* middle[3];
        const uint8_t* below[3];
        for (int c = 0; c < 3; ++c) {
            above[c] = rings.Blurred(centre - f, c);
            middle[c] = rings.Blurred(centre, c);
            below[c] = rings.Blurred(centre + f, c);
        }
        uint8_t* range = rings.Range();
        LocalRangeRow(above, middle, below, f, n, range);

        const uint8_t* in[3];
        for (int c = 0; c < 3; ++c) {
            in[c] = rings.Input(y, c);
            const uint8_t* blur = rings.Blurred(y, c);
            for (int32_t x = 0; x < n; ++x)
                base[c][x] = static_cast<uint8_t>(filter.blendFirst[range[x]][in[c][x]] +
                                                  filter.blendSecond[range[x]][blur[x]]);
        }
        LookupLutRow(filter.lut, base, looked, 1, n);

        uint8_t* line = destination + y * layout.lineStep;
        for (int32_t x = 0; x < n; ++x) {
            const uint8_t top = std::max({looked[0][x], looked[1][x], looked[2][x]});
            const uint8_t* finalRow = filter.finalTable[top];
            for (int c = 0; c < 3; ++c) {
                const int v = looked[c][x] + in[c][x] - base[c][x];
                line[layout.channelOffset[c] + x * layout.pixelStep] =
                    finalRow[std::min(std::max(v, 0), 255)];
            }
        }
        ++filter.lineCounter;
    }
    filter.lineCounter = 0;
    return 0;
}
