#include "analysis/resampling_kernels.h"

#if ZIRIDA_HAVE_SSE2
#include <emmintrin.h>
#endif

namespace {

inline uint8_t ClampSum(int32_t sum) {
    const int32_t v = (sum + 32) >> 6;  // arithmetic shift
    return static_cast<uint8_t>(v <= 0 ? 0 : (v >= 255 ? 255 : v));
}

// The tap count is a template argument so that the inner sum unrolls.
template <int Taps>
void ResampleLine(const uint8_t* src, uint8_t* out, int32_t count, const int16_t* weights,
                  const int32_t* positions) {
    for (int32_t i = 0; i < count; ++i) {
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
    return x;
}
#endif

template <int Taps>
void FilterRows(const uint8_t* const* rows, const int16_t* w, uint8_t* out, int32_t count, KernelPath path) {
    int32_t done = 0;
#if ZIRIDA_HAVE_SSE2
    if (path == KernelPath::Vector) done = FilterRowsSse2<Taps>(rows, w, out, count);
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
