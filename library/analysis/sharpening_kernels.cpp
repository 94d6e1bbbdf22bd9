/*
 * Computes a luminance line from three channel lines and the weighted tap sums behind the
 * separable blur. Each public entry point lets the AVX2 or SSE2 routine do the widest prefix it
 * can. That routine returns the index of the first pixel it left. The scalar loop then finishes
 * from that index, so every pixel gets the same formula. BlurRow pads one line into scratch and
 * hands shifted pointers to the same tap sum that BlurColumns applies to a ring of lines.
 */
#include "analysis/sharpening_kernels.h"

#include <cstring>

#if ZIRIDA_HAVE_SSE2
#include <emmintrin.h>
#endif
#if ZIRIDA_HAVE_AVX2_FORMS
#include <immintrin.h>
#endif

namespace {

// The weights sum to 256, so grey stays grey: for r = g = b = 255 the sum is 256 x 255 + 128 =
// 65408, and 65408 >> 8 = 255.
void LumaScalar(const uint8_t* b, const uint8_t* g, const uint8_t* r, uint8_t* out, int32_t from,
                int32_t count) {
    // Starts at `from`, the first pixel the vector form did not write; a `from` at or past `count`
    // writes nothing.
    for (int32_t x = from; x < count; ++x)
        out[x] = static_cast<uint8_t>((77 * r[x] + 150 * g[x] + 29 * b[x] + 128) >> 8);
}

// out[x] = (sum of w[t] x rows[t][x] + 128) >> 8 for x from `from` on.
template <int Taps>
void SumScalar(const uint8_t* const* rows, const int16_t* w, uint8_t* out, int32_t from, int32_t count) {
    for (int32_t x = from; x < count; ++x) {
        // The 128 rounds the final >> 8 to nearest instead of truncating.
        int32_t sum = 128;
        for (int t = 0; t < Taps; ++t) sum += w[t] * rows[t][x];
        out[x] = static_cast<uint8_t>(sum >> 8);
    }
}

#if ZIRIDA_HAVE_SSE2
// Converts 16 pixels per step and returns the first index not done, a multiple of 16; for count 37
// it returns 32 and the scalar loop does 32..36.
int32_t LumaSse2(const uint8_t* b, const uint8_t* g, const uint8_t* r, uint8_t* out, int32_t count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wr = _mm_set1_epi16(77), wg = _mm_set1_epi16(150), wb = _mm_set1_epi16(29);
    const __m128i round = _mm_set1_epi16(128);
    int32_t x = 0;
    // The bound keeps every 16-byte load and store inside the first `count` bytes.
    for (; x + 16 <= count; x += 16) {
        const __m128i vr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + x));
        const __m128i vg = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + x));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        // At most 256 x 255 + 128: exact in unsigned 16-bit lanes.
        __m128i lo = _mm_add_epi16(round, _mm_mullo_epi16(_mm_unpacklo_epi8(vr, zero), wr));
        lo = _mm_add_epi16(lo, _mm_mullo_epi16(_mm_unpacklo_epi8(vg, zero), wg));
        lo = _mm_add_epi16(lo, _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wb));
        // The low halves took bytes 0..7 widened against zero; the high halves take bytes 8..15.
        __m128i hi = _mm_add_epi16(round, _mm_mullo_epi16(_mm_unpackhi_epi8(vr, zero), wr));
        hi = _mm_add_epi16(hi, _mm_mullo_epi16(_mm_unpackhi_epi8(vg, zero), wg));
        hi = _mm_add_epi16(hi, _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wb));
        // Products such as 150 x 255 exceed the signed 16-bit range, but the totals stay below
        // 65536. The logical shift reads the lanes as unsigned, and the results are at most 255,
        // so the pack does not saturate.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
    }
    return x;
}

// Same lane scheme as the luma form, with one broadcast weight per tap.
template <int Taps>
int32_t SumSse2(const uint8_t* const* rows, const int16_t* w, uint8_t* out, int32_t count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(128);
    int32_t x = 0;
    for (; x + 16 <= count; x += 16) {
        __m128i lo = round, hi = round;
        for (int t = 0; t < Taps; ++t) {
            // A zero weight adds nothing, so its row is neither loaded nor multiplied.
            if (w[t] == 0) continue;
            const __m128i wt = _mm_set1_epi16(w[t]);
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + x));
            lo = _mm_add_epi16(lo, _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), wt));
            hi = _mm_add_epi16(hi, _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), wt));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
    }
    return x;
}
#endif

#if ZIRIDA_HAVE_AVX2_FORMS
// The 256-bit forms: 32 pixels per step, widened 16 at a time; packing
// works within 128-bit halves, so the quadwords are put back in order.
ZIRIDA_AVX2_TARGET inline __m256i WidenAt(const uint8_t* p) {
    // Loads 16 bytes and zero-extends them into sixteen 16-bit lanes.
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

ZIRIDA_AVX2_TARGET inline void StorePacked(uint8_t* p, __m256i lo, __m256i hi) {
    // The 256-bit pack leaves quadwords in the order lo 0..7, hi 0..7, lo 8..15, hi 8..15. The
    // control 0xD8 picks quadwords 0, 2, 1, 3, giving lo 0..15 then hi 0..15.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                        _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8));
}

ZIRIDA_AVX2_TARGET int32_t LumaAvx2(const uint8_t* b, const uint8_t* g, const uint8_t* r, uint8_t* out,
                                    int32_t count) {
    const __m256i wr = _mm256_set1_epi16(77), wg = _mm256_set1_epi16(150), wb = _mm256_set1_epi16(29);
    const __m256i round = _mm256_set1_epi16(128);
    int32_t x = 0;
    // Only whole 32-pixel steps run here; for count 40 it returns 32 and the scalar loop, not the
    // SSE2 form, does the last 8.
    for (; x + 32 <= count; x += 32) {
        __m256i half[2];
        for (int h = 0; h < 2; ++h) {
            __m256i v = _mm256_add_epi16(round, _mm256_mullo_epi16(WidenAt(r + x + 16 * h), wr));
            v = _mm256_add_epi16(v, _mm256_mullo_epi16(WidenAt(g + x + 16 * h), wg));
            v = _mm256_add_epi16(v, _mm256_mullo_epi16(WidenAt(b + x + 16 * h), wb));
            half[h] = _mm256_srli_epi16(v, 8);
        }
        StorePacked(out + x, half[0], half[1]);
    }
    return x;
}

template <int Taps>
ZIRIDA_AVX2_TARGET int32_t SumAvx2(const uint8_t* const* rows, const int16_t* w, uint8_t* out,
                                   int32_t count) {
    const __m256i round = _mm256_set1_epi16(128);
    int32_t x = 0;
    for (; x + 32 <= count; x += 32) {
        __m256i lo = round, hi = round;
        for (int t = 0; t < Taps; ++t) {
            if (w[t] == 0) continue;
            const __m256i wt = _mm256_set1_epi16(w[t]);
            lo = _mm256_add_epi16(lo, _mm256_mullo_epi16(WidenAt(rows[t] + x), wt));
            hi = _mm256_add_epi16(hi, _mm256_mullo_epi16(WidenAt(rows[t] + x + 16), wt));
        }
        StorePacked(out + x, _mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
    }
    return x;
}
#endif

// When both vector forms are built, AVX2 is tried before SSE2; without either, `path` is unused
// and the scalar loop does the whole line.
template <int Taps>
void Sum(const uint8_t* const* rows, const int16_t* w, uint8_t* out, int32_t count, KernelPath path) {
    int32_t from = 0;
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path))
        from = SumAvx2<Taps>(rows, w, out, count);
    else if (UseSse2(path))
        from = SumSse2<Taps>(rows, w, out, count);
#elif ZIRIDA_HAVE_SSE2
    if (UseSse2(path)) from = SumSse2<Taps>(rows, w, out, count);
#else
    (void)path;
#endif
    SumScalar<Taps>(rows, w, out, from, count);
}

// Only 5 and 9 get their own instantiations; every other count runs the 25-tap form. The public
// entry points reject other sizes before reaching here.
void SumAny(const uint8_t* const* rows, const int16_t* w, int32_t taps, uint8_t* out, int32_t count,
            KernelPath path) {
    if (taps == 5)
        Sum<5>(rows, w, out, count, path);
    else if (taps == 9)
        Sum<9>(rows, w, out, count, path);
    else
        Sum<25>(rows, w, out, count, path);
}

}  // namespace

bool IsSharpeningBlurSize(int32_t taps) { return taps == 5 || taps == 9 || taps == 25; }

void LumaLine(const uint8_t* blue, const uint8_t* green, const uint8_t* red, uint8_t* out, int32_t count,
              KernelPath path) {
    int32_t from = 0;
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path))
        from = LumaAvx2(blue, green, red, out, count);
    else if (UseSse2(path))
        from = LumaSse2(blue, green, red, out, count);
#elif ZIRIDA_HAVE_SSE2
    if (UseSse2(path)) from = LumaSse2(blue, green, red, out, count);
#else
    (void)path;
#endif
    LumaScalar(blue, green, red, out, from, count);
}

void BlurRow(uint8_t* line, uint8_t* scratch, const int16_t* weights, int32_t taps, int32_t count,
             KernelPath path) {
    // A non-positive count or an unsupported tap count leaves `line` unchanged.
    if (count <= 0 || !IsSharpeningBlurSize(taps)) return;
    const int32_t c = (taps - 1) / 2;
    // For taps 5 and count 4 the scratch becomes l0 l0 l0 l1 l2 l3 l3 l3, which is count + taps -
    // 1 bytes.
    std::memset(scratch, line[0], size_t(c));
    std::memcpy(scratch + c, line, size_t(count));
    std::memset(scratch + c + count, line[count - 1], size_t(c));
    // Tap t reads the scratch line shifted by t: the rows of a vertical sum.
    const uint8_t* shifted[25];
    // shifted[t][x] is scratch[x + t], the pixel at x + t - c with the ends repeated. The sums
    // read only scratch, so writing the result back into `line` is safe.
    for (int t = 0; t < taps; ++t) shifted[t] = scratch + t;
    SumAny(shifted, weights, taps, line, count, path);
}

void BlurColumns(const uint8_t* const* rows, uint8_t* out, const int16_t* weights, int32_t taps,
                 int32_t count, KernelPath path) {
    if (count <= 0 || !IsSharpeningBlurSize(taps)) return;
    // The caller supplies all `taps` lines; no edge lines are repeated here.
    SumAny(rows, weights, taps, out, count, path);
}
