/*
 * Runs the fixed-point resampling kernels and builds their weight tables. ResampleTaps picks a tap
 * count per axis, FillResampleWeights fills the weights and clamped source indices for each output
 * sample, and ResampleLineTaps and FilterRowsV consume them; WithTaps turns the runtime tap count
 * into a template argument. The vertical pass runs SSE2 over blocks of 16 samples when it is
 * compiled in and UseSse2 accepts the path. The scalar loop then finishes whatever the vector loop
 * left, and both round and clamp through the same divide by 64.
 */
#include "analysis/resampling_kernels.h"

#include <cmath>

#if ZIRIDA_HAVE_SSE2
#include <emmintrin.h>
#endif

namespace {

inline uint8_t ClampSum(int32_t sum) {
    // Adding 32 rounds half up before the divide by 64: a sum of 64 x 200 = 12800 gives 12832 >> 6
    // = 200, while a negative sum such as -100 gives -2, which clamps to 0.
    const int32_t v = (sum + 32) >> 6;  // arithmetic shift
    return static_cast<uint8_t>(v <= 0 ? 0 : (v >= 255 ? 255 : v));
}

// The tap count is a template argument so that the inner sum unrolls.
template <int Taps>
void ResampleLine(const uint8_t* src, uint8_t* out, int32_t count, const int16_t* weights,
                  const int32_t* positions) {
    for (int32_t i = 0; i < count; ++i) {
        // Weights and positions are laid out Taps per output sample, so sample i reads entries i x
        // Taps up to i x Taps + Taps - 1.
        const int16_t* w = weights + static_cast<int64_t>(i) * Taps;
        const int32_t* p = positions + static_cast<int64_t>(i) * Taps;
        int32_t sum = 0;
        for (int t = 0; t < Taps; ++t) sum += w[t] * src[p[t]];
        out[i] = ClampSum(sum);
    }
}

template <int Taps>
void FilterRowsScalar(const uint8_t* const* rows, const int16_t* w, uint8_t* out, int32_t from,
                      int32_t count) {
    for (int32_t x = from; x < count; ++x) {
        int32_t sum = 0;
        for (int t = 0; t < Taps; ++t) sum += w[t] * rows[t][x];
        out[x] = ClampSum(sum);
    }
}

#if ZIRIDA_HAVE_SSE2
// Sixteen samples per step.  Taps are taken in pairs: the 16-bit samples of
// two rows are interleaved and multiplied with the interleaved weight pair
// (madd), which sums both products into exact 32-bit lanes.
template <int Taps>
int32_t FilterRowsSse2(const uint8_t* const* rows, const int16_t* w, uint8_t* out, int32_t count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(32);
    // Each 32-bit lane holds w[t] in its low half and w[t+1] in its high half. With an odd tap
    // count, the last weight is paired with 0 and its second row with zero bytes, so the missing
    // tap adds nothing.
    __m128i pairs[(Taps + 1) / 2];
    for (int t = 0; t < Taps; t += 2) {
        const int16_t second = t + 1 < Taps ? w[t + 1] : 0;
        pairs[t / 2] = _mm_set1_epi32(static_cast<int32_t>(
            static_cast<uint16_t>(w[t]) | (static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16)));
    }
    int32_t x = 0;
    for (; x + 16 <= count; x += 16) {
        __m128i acc[4] = {round, round, round, round};
        for (int t = 0; t < Taps; t += 2) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + x));
            const __m128i b =
                t + 1 < Taps ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t + 1] + x)) : zero;
            const __m128i alo = _mm_unpacklo_epi8(a, zero), ahi = _mm_unpackhi_epi8(a, zero);
            const __m128i blo = _mm_unpacklo_epi8(b, zero), bhi = _mm_unpackhi_epi8(b, zero);
            const __m128i wp = pairs[t / 2];
            // The four accumulators cover samples x..x+3, x+4..x+7, x+8..x+11 and x+12..x+15. Each
            // lane pairs the zero-extended samples of rows t and t+1, so madd yields rows[t][x] x
            // w[t] + rows[t+1][x] x w[t+1]; starting from 32 puts the rounding into the sum.
            acc[0] = _mm_add_epi32(acc[0], _mm_madd_epi16(_mm_unpacklo_epi16(alo, blo), wp));
            acc[1] = _mm_add_epi32(acc[1], _mm_madd_epi16(_mm_unpackhi_epi16(alo, blo), wp));
            acc[2] = _mm_add_epi32(acc[2], _mm_madd_epi16(_mm_unpacklo_epi16(ahi, bhi), wp));
            acc[3] = _mm_add_epi32(acc[3], _mm_madd_epi16(_mm_unpackhi_epi16(ahi, bhi), wp));
        }
        // Shift, then saturate to 16 bits and to bytes: the same clamp to 0..255.
        const __m128i lo = _mm_packs_epi32(_mm_srai_epi32(acc[0], 6), _mm_srai_epi32(acc[1], 6));
        const __m128i hi = _mm_packs_epi32(_mm_srai_epi32(acc[2], 6), _mm_srai_epi32(acc[3], 6));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
    // x is the largest multiple of 16 not above count, so with fewer than 16 samples the vector
    // loop does nothing.
    return x;
}
#endif

template <int Taps>
void FilterRows(const uint8_t* const* rows, const int16_t* w, uint8_t* out, int32_t count, KernelPath path) {
    int32_t done = 0;
#if ZIRIDA_HAVE_SSE2
    if (UseSse2(path)) done = FilterRowsSse2<Taps>(rows, w, out, count);
#endif
    FilterRowsScalar<Taps>(rows, w, out, done, count);
}

// Calls Fn<Taps>::Run for a tap count of 2..11; other counts do nothing.
template <template <int> class Fn, class... Args>
void WithTaps(int taps, Args&&... args) {
    switch (taps) {
        case 2:
            Fn<2>::Run(args...);
            break;
        case 3:
            Fn<3>::Run(args...);
            break;
        case 4:
            Fn<4>::Run(args...);
            break;
        case 5:
            Fn<5>::Run(args...);
            break;
        case 6:
            Fn<6>::Run(args...);
            break;
        case 7:
            Fn<7>::Run(args...);
            break;
        case 8:
            Fn<8>::Run(args...);
            break;
        case 9:
            Fn<9>::Run(args...);
            break;
        case 10:
            Fn<10>::Run(args...);
            break;
        case 11:
            Fn<11>::Run(args...);
            break;
        default:
            break;
    }
}

template <int Taps>
struct HorizontalPass {
    static void Run(const uint8_t* src, uint8_t* out, int32_t count, const int16_t* w, const int32_t* p) {
        ResampleLine<Taps>(src, out, count, w, p);
    }
};

template <int Taps>
struct VerticalPass {
    static void Run(const uint8_t* const* rows, const int16_t* w, uint8_t* out, int32_t count,
                    KernelPath path) {
        FilterRows<Taps>(rows, w, out, count, path);
    }
};

}  // namespace

void ResampleLineTaps(int taps, const uint8_t* src, uint8_t* out, int32_t count, const int16_t* weights,
                      const int32_t* positions) {
    if (count <= 0) return;
    WithTaps<HorizontalPass>(taps, src, out, count, weights, positions);
}

void FilterRowsV(const uint8_t* const* rows, int taps, const int16_t* weights, uint8_t* out, int32_t count,
                 KernelPath path) {
    if (count <= 0) return;
    WithTaps<VerticalPass>(taps, rows, weights, out, count, path);
}

int32_t ResampleTaps(int32_t sourceSize, int32_t destinationSize, int32_t kernel, double parameter) {
    if (sourceSize <= 0 || destinationSize <= 0) return 0;
    switch (kernel) {
        case kKernelLinear:
            return 2;
        case kKernelQuadratic:
            return 3;
        case kKernelCubic:
            return parameter < 0.0 ? 0 : 4;
        case kKernelWindowedSine: {
            // Only a reduction widens the window. With d = destination / source, 1000 to 500 gives
            // d = 0.5 and int(4 / 0.5 + 1) = 9 taps, while 1000 to 250 gives 17, which is capped
            // at 11.
            if (destinationSize >= sourceSize) return 0;
            const double d = double(destinationSize) / double(sourceSize);
            const int32_t taps = static_cast<int32_t>(4.0 / d + 1.0);
            return taps > kMaxResampleTaps ? kMaxResampleTaps : taps;
        }
        default:
            return 0;
    }
}

namespace {

// sin(pi t) / (pi t) with the constant the tables were defined with.
double Sinc(double t) {
    constexpr double kPi = 3.14159265;
    if (std::fabs(t) < 1e-6) return 1.0;
    return std::sin(kPi * t) / (kPi * t);
}

// Raw (unnormalised) weight of tap k for the fractional position f.
double RawWeight(int32_t kernel, double parameter, double f, int32_t k, int32_t h, double d) {
    switch (kernel) {
        case kKernelLinear:
            return k == 0 ? 1.0 - f : f;
        case kKernelQuadratic:
            if (k == 0) return (f - 0.5) * f;
            if (k == 1) return 1.0 - 2.0 * f * f;
            return f * (f + 0.5);
        case kKernelCubic: {
            // The four cubic weights sum to 1 for every f and p, and f = 0 gives 0, 1, 0, 0, so a
            // sample that falls on a source position copies it.
            const double p = parameter, m = p - 1.0;
            const double f2 = f * f, f3 = f2 * f;
            if (k == 0) return m * (f - 2.0 * f2 + f3);
            if (k == 1) return 1.0 + (1.0 - 2.0 * p) * f + m * (5.0 * f2 - 3.0 * f3);
            if (k == 2) return p * f + m * (3.0 * f3 - 4.0 * f2);
            return m * (f2 - f3);
        }
        default: {
            // Distance from tap k to the sample position, scaled by d into destination samples,
            // which stretches the window by 1/d; taps with |x| of 2 or more weigh 0.
            const double x = (f + h - k) * d;
            return x > -2.0 && x < 2.0 ? Sinc(x) * Sinc(x / 2.0) : 0.0;
        }
    }
}

}  // namespace

void FillResampleWeights(int32_t sourceSize, int32_t destinationSize, int32_t kernel, double parameter,
                         int32_t taps, int16_t* weights, int32_t* indices) {
    const double d = double(destinationSize) / double(sourceSize);
    const int32_t h = (taps - 1) / 2;
    double raw[kMaxResampleTaps];
    int32_t quantised[kMaxResampleTaps];
    for (int32_t i = 0; i < destinationSize; ++i) {
        // Maps the centre of output sample i to source coordinates. For 4 to 2 samples, d = 0.5
        // and i = 0 give u = 0.5, n = 0 and f = 0.5, so two linear taps read indices 0 and 1 at
        // weight 32 each.
        const double u = (i + 0.5) / d - 0.5;
        double n = std::floor(u);
        double f = u - n;
        // With an odd tap count, the middle tap must be the nearest source sample, so f is moved
        // into (-0.5, 0.5] and n moves up by one.
        if (taps % 2 == 1 && f > 0.5) {
            n += 1.0;
            f -= 1.0;
        }
        int16_t* w = weights + static_cast<int64_t>(i) * taps;
        int32_t* p = indices + static_cast<int64_t>(i) * taps;
        double sum = 0.0;
        for (int32_t k = 0; k < taps; ++k) {
            // Taps run from h before n onwards, e.g. n - 1 to n + 2 for four taps; an index past
            // either edge repeats the edge sample.
            const int64_t index = static_cast<int64_t>(n) + k - h;
            p[k] = static_cast<int32_t>(index < 0 ? 0 : (index >= sourceSize ? sourceSize - 1 : index));
            raw[k] = RawWeight(kernel, parameter, f, k, h, d);
            sum += raw[k];
        }
        // Halves round away from zero; the rounding remainder goes to the
        // largest weight (the first of equals) so that every row sums to 64.
        int32_t total = 0, largest = 0;
        for (int32_t k = 0; k < taps; ++k) {
            const double scaled = 64.0 * raw[k] / sum;
            // Three equal weights of 1/3 each scale to 21.33 and round to 21, for a total of 63;
            // the first of them then takes the missing 1, giving 22, 21, 21.
            quantised[k] = static_cast<int32_t>(raw[k] > 0.0 ? scaled + 0.5 : scaled - 0.5);
            total += quantised[k];
            if (quantised[k] > quantised[largest]) largest = k;
        }
        quantised[largest] += 64 - total;
        for (int32_t k = 0; k < taps; ++k) w[k] = static_cast<int16_t>(quantised[k]);
    }
}
