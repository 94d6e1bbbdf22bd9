#include "lut_apply_kernels.h"

#if ZIRIDA_HAVE_SSE2
#include <emmintrin.h>
#endif

#include <cstddef>

#include "stored_lut.h"

namespace {

constexpr int kStepI = kLutGrid * kLutGrid * 4;  // bytes from point (i, j, k) to (i + 1, j, k)
constexpr int kStepJ = kLutGrid * 4;             // to (i, j + 1, k)
constexpr int kStepK = 4;                        // to (i, j, k + 1)

// Byte offsets of the eight corners in weight-table order.
constexpr int kCornerOffsets[8] = {0,      kStepK,          kStepJ,          kStepJ + kStepK,
                                   kStepI, kStepI + kStepK, kStepI + kStepJ, kStepI + kStepJ + kStepK};

constexpr AE_TrilinearWeights MakeTrilinearWeights() {
    AE_TrilinearWeights t{};
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            for (int c = 0; c < 4; ++c)
                for (int corner = 0; corner < 8; ++corner) {
                    const int wa = (corner & 4) ? a : 4 - a;
                    const int wb = (corner & 2) ? b : 4 - b;
                    const int wc = (corner & 1) ? c : 4 - c;
                    t.w[a * 16 + b * 4 + c][corner] = static_cast<uint8_t>(wa * wb * wc);
                }
    return t;
}

inline const uint8_t* CellOf(const uint8_t* table, int p0, int p1, int p2) {
    return table + (p0 >> 2) * kStepI + (p1 >> 2) * kStepJ + (p2 >> 2) * kStepK;
}

inline int FractionIndex(int p0, int p1, int p2) { return ((p0 & 3) << 4) | ((p1 & 3) << 2) | (p2 & 3); }

void LookupScalar(const uint8_t* table, const uint8_t* const in[3], uint8_t* const out[3], int32_t outStep,
                  int32_t count) {
    const uint8_t *in0 = in[0], *in1 = in[1], *in2 = in[2];
    uint8_t *out0 = out[0], *out1 = out[1], *out2 = out[2];
    for (int32_t x = 0; x < count; ++x) {
        const int p0 = in0[x], p1 = in1[x], p2 = in2[x];
        const uint8_t* cell = CellOf(table, p0, p1, p2);
        const uint8_t* w = kTrilinearWeights.w[FractionIndex(p0, p1, p2)];
        int sum[3] = {63, 63, 63};
        for (int corner = 0; corner < 8; ++corner) {
            const uint8_t* point = cell + kCornerOffsets[corner];
            for (int n = 0; n < 3; ++n) sum[n] += w[corner] * point[n];
        }
        const ptrdiff_t at = static_cast<ptrdiff_t>(x) * outStep;
        out0[at] = static_cast<uint8_t>(sum[0] >> 6);
        out1[at] = static_cast<uint8_t>(sum[1] >> 6);
        out2[at] = static_cast<uint8_t>(sum[2] >> 6);
    }
}

#if ZIRIDA_HAVE_SSE2

// The weights of one fraction index as four vectors of eight 16-bit lanes:
// vector v holds the weight of corner 2v in lanes 0..3 and of corner 2v + 1
// in lanes 4..7, matching the two neighbouring points (k, k + 1) that one
// 8-byte load brings, widened to 16 bits (three channels and the spare byte).
struct alignas(16) VectorWeights {
    uint16_t lanes[64][4][8];
};

constexpr VectorWeights MakeVectorWeights() {
    VectorWeights v{};
    const AE_TrilinearWeights t = MakeTrilinearWeights();
    for (int f = 0; f < 64; ++f)
        for (int pair = 0; pair < 4; ++pair)
            for (int lane = 0; lane < 8; ++lane) v.lanes[f][pair][lane] = t.w[f][2 * pair + lane / 4];
    return v;
}

constexpr VectorWeights kVectorWeights = MakeVectorWeights();

// All eight corners of a pixel at once in 16-bit lanes (the sums stay below
// 64 x 255 + 63 = 16383, so 16 bits hold them exactly), two pixels a step
// so that they share the final reduction. Lanes 0..3 of a pixel's sum hold
// the corners at k, lanes 4..7 those at k + 1.
inline __m128i CornerSums(const uint8_t* table, int p0, int p1, int p2) {
    const __m128i zero = _mm_setzero_si128();
    const uint8_t* cell = CellOf(table, p0, p1, p2);
    const __m128i* w = reinterpret_cast<const __m128i*>(kVectorWeights.lanes[FractionIndex(p0, p1, p2)]);
    auto pair = [&](int offset, int v) {
        const __m128i points = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cell + offset));
        return _mm_mullo_epi16(_mm_unpacklo_epi8(points, zero), _mm_load_si128(w + v));
    };
    return _mm_add_epi16(_mm_add_epi16(pair(0, 0), pair(kStepJ, 1)),
                         _mm_add_epi16(pair(kStepI, 2), pair(kStepI + kStepJ, 3)));
}

// True when the output rows of `count` bytes lie apart from one another and
// each lies apart from every input row or is that row itself: then writing
// eight pixels at once leaves the bytes of writing pixel after pixel.
bool RowsApart(const uint8_t* const in[3], uint8_t* const out[3], int32_t count) {
    auto apart = [count](const uint8_t* a, const uint8_t* b) {
        const uintptr_t p = reinterpret_cast<uintptr_t>(a), q = reinterpret_cast<uintptr_t>(b);
        return p + static_cast<uintptr_t>(count) <= q || q + static_cast<uintptr_t>(count) <= p;
    };
    for (int c = 0; c < 3; ++c) {
        for (int d = c + 1; d < 3; ++d)
            if (!apart(out[c], out[d])) return false;
        for (int d = 0; d < 3; ++d)
            if (out[c] != in[d] && !apart(out[c], in[d])) return false;
    }
    return true;
}

void LookupVector(const uint8_t* table, const uint8_t* const in[3], uint8_t* const out[3], int32_t outStep,
                  int32_t count) {
    const uint8_t *in0 = in[0], *in1 = in[1], *in2 = in[2];
    uint8_t *out0 = out[0], *out1 = out[1], *out2 = out[2];
    const __m128i round = _mm_set1_epi16(63);
    auto store = [&](int32_t x, uint32_t bytes) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(x) * outStep;
        out0[at] = static_cast<uint8_t>(bytes);
        out1[at] = static_cast<uint8_t>(bytes >> 8);
        out2[at] = static_cast<uint8_t>(bytes >> 16);
    };
    // Two pixels' rounded bytes: pixel a in bytes 0..3, pixel b in 4..7 (the
    // fourth byte of each is the spare one).
    auto pairBytes = [&](int32_t a) {
        const __m128i sa = CornerSums(table, in0[a], in1[a], in2[a]);
        const __m128i sb = CornerSums(table, in0[a + 1], in1[a + 1], in2[a + 1]);
        const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(sa, sb), _mm_unpackhi_epi64(sa, sb));
        return _mm_srli_epi16(_mm_add_epi16(sum, round), 6);
    };
    int32_t x = 0;
    if (outStep == 1 && RowsApart(in, out, count)) {
        // Eight pixels, all read before any is written (in place), their
        // bytes sorted into the three rows by interleaving: after three
        // rounds byte n of pixel i lies at 8n + i.
        for (; x + 8 <= count; x += 8) {
            const __m128i first = _mm_packus_epi16(pairBytes(x), pairBytes(x + 2));
            const __m128i second = _mm_packus_epi16(pairBytes(x + 4), pairBytes(x + 6));
            const __m128i t0 = _mm_unpacklo_epi8(first, second), t1 = _mm_unpackhi_epi8(first, second);
            const __m128i u0 = _mm_unpacklo_epi8(t0, t1), u1 = _mm_unpackhi_epi8(t0, t1);
            const __m128i v0 = _mm_unpacklo_epi8(u0, u1), v1 = _mm_unpackhi_epi8(u0, u1);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out0 + x), v0);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out1 + x), _mm_srli_si128(v0, 8));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out2 + x), v1);
        }
    }
    for (; x + 1 < count; x += 2) {
        // Both pixels are read before either is written (in place).
        const __m128i a = CornerSums(table, in0[x], in1[x], in2[x]);
        const __m128i b = CornerSums(table, in0[x + 1], in1[x + 1], in2[x + 1]);
        __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
        sum = _mm_srli_epi16(_mm_add_epi16(sum, round), 6);
        const __m128i bytes = _mm_packus_epi16(sum, sum);
        store(x, static_cast<uint32_t>(_mm_cvtsi128_si32(bytes)));
        store(x + 1, static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 4))));
    }
    if (x < count) {
        __m128i sum = CornerSums(table, in0[x], in1[x], in2[x]);
        sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
        sum = _mm_srli_epi16(_mm_add_epi16(sum, round), 6);
        store(x, static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum))));
    }
}

#endif

}  // namespace

const AE_TrilinearWeights kTrilinearWeights = MakeTrilinearWeights();

void LookupLutRow(const uint8_t* table, const uint8_t* const in[3], uint8_t* const out[3], int32_t outStep,
                  int32_t count, KernelPath path) {
#if ZIRIDA_HAVE_SSE2
    if (UseSse2(path)) {
        LookupVector(table, in, out, outStep, count);
        return;
    }
#endif
    (void)path;
    LookupScalar(table, in, out, outStep, count);
}
