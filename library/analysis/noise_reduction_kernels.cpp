#include "analysis/noise_reduction_kernels.h"

#if ZIRIDA_HAVE_SSE2
#include <emmintrin.h>
#endif

// ---- buffers -------------------------------------------------------------------

void NoiseReductionBuffers::Release() {
    lineBlock_.reset();
    rowBlock_.reset();
    for (auto& p : lines_) p = nullptr;
    for (auto& p : rows_) p = nullptr;
    lineWidth_ = 0;
}

int NoiseReductionBuffers::SetLineWidth(int32_t width) {
    const int32_t w = RoundUpTo16(width);
    if (w <= 0) {
        Release();
        return -1;
    }
    if (w == lineWidth_) return 0;
    Release();
    const size_t stride = static_cast<size_t>(w);
    AlignedArray<uint8_t> lineBlock = MakeAlignedArray<uint8_t>(kBlockLines * stride);
    AlignedArray<int32_t> rowBlock = MakeAlignedArray<int32_t>(kRows * stride);
    if (!lineBlock || !rowBlock) return -1;
    lineBlock_ = std::move(lineBlock);
    rowBlock_ = std::move(rowBlock);
    for (int i = 0; i < kLinePointers; ++i) lines_[i] = lineBlock_.get() + i * stride;
    for (int i = 0; i < kRows; ++i) rows_[i] = rowBlock_.get() + i * stride;
    lineWidth_ = w;
    return 0;
}

// ---- column sums -----------------------------------------------------------------

namespace {

// Unsigned arithmetic: the sums wrap like the vector lanes would.
template <int Sign>
void ColumnSumsScalar(int32_t* sums, int32_t* squares, const uint8_t* line, int32_t from, int32_t count) {
    for (int32_t x = from; x < count; ++x) {
        const uint32_t v = line[x];
        sums[x] = static_cast<int32_t>(static_cast<uint32_t>(sums[x]) + Sign * v);
        squares[x] = static_cast<int32_t>(static_cast<uint32_t>(squares[x]) + Sign * (v * v));
    }
}

#if ZIRIDA_HAVE_SSE2
template <int Sign>
int32_t ColumnSumsSse2(int32_t* sums, int32_t* squares, const uint8_t* line, int32_t count) {
    const __m128i zero = _mm_setzero_si128();
    int32_t x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
        const __m128i half[2] = {_mm_unpacklo_epi8(bytes, zero), _mm_unpackhi_epi8(bytes, zero)};
        for (int h = 0; h < 2; ++h) {
            const __m128i quarter[2] = {_mm_unpacklo_epi16(half[h], zero), _mm_unpackhi_epi16(half[h], zero)};
            for (int q = 0; q < 2; ++q) {
                // Each 32-bit lane holds (v, 0) as two 16-bit words: madd gives v^2.
                const __m128i v = quarter[q];
                const __m128i v2 = _mm_madd_epi16(v, v);
                __m128i* s = reinterpret_cast<__m128i*>(sums + x + 8 * h + 4 * q);
                __m128i* sq = reinterpret_cast<__m128i*>(squares + x + 8 * h + 4 * q);
                const __m128i s0 = _mm_loadu_si128(s), q0 = _mm_loadu_si128(sq);
                if (Sign > 0) {
                    _mm_storeu_si128(s, _mm_add_epi32(s0, v));
                    _mm_storeu_si128(sq, _mm_add_epi32(q0, v2));
                } else {
                    _mm_storeu_si128(s, _mm_sub_epi32(s0, v));
                    _mm_storeu_si128(sq, _mm_sub_epi32(q0, v2));
                }
            }
        }
    }
    return x;
}
#endif

template <int Sign>
void ColumnSums(int32_t* sums, int32_t* squares, const uint8_t* line, int32_t count, KernelPath path) {
    int32_t done = 0;
#if ZIRIDA_HAVE_SSE2
    if (path == KernelPath::Vector) done = ColumnSumsSse2<Sign>(sums, squares, line, count);
#endif
    ColumnSumsScalar<Sign>(sums, squares, line, done, count);
}

}  // namespace

void AddLineToColumnSums(int32_t* sums, int32_t* squares, const uint8_t* line, int32_t count,
                         KernelPath path) {
    ColumnSums<1>(sums, squares, line, count, path);
}

void SubtractLineFromColumnSums(int32_t* sums, int32_t* squares, const uint8_t* line, int32_t count,
                                KernelPath path) {
    ColumnSums<-1>(sums, squares, line, count, path);
}

// ---- box variance ------------------------------------------------------------------

namespace {

struct BoxWindow {
    const int32_t* sums;
    const int32_t* squares;
    int32_t count;
    int32_t radius;
    double n;

    int32_t Clamp(int32_t c) const { return c < 0 ? 0 : (c >= count ? count - 1 : c); }

    int32_t Variance(int32_t s, int32_t q) const {
        const double m = static_cast<double>(s) / n;
        return static_cast<int32_t>(static_cast<double>(q) / n - m * m + 0.5);
    }
};

// Slides the window from column `from` to `to` (exclusive), starting with the
// window sums (s, q) of column `from`; returns the sums of column `to`.
void SlideScalar(const BoxWindow& b, int32_t* out, int32_t from, int32_t to, int32_t& s, int32_t& q) {
    for (int32_t x = from; x < to; ++x) {
        out[x] = b.Variance(s, q);
        const int32_t in = b.Clamp(x + b.radius + 1), gone = b.Clamp(x - b.radius);
        s += b.sums[in] - b.sums[gone];
        q += b.squares[in] - b.squares[gone];
    }
}

#if ZIRIDA_HAVE_SSE2
// Sum of the four consecutive entries starting at p + l, for l = 0..3.
inline __m128i FourSums(const int32_t* p) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3));
    return _mm_add_epi32(_mm_add_epi32(a, b), _mm_add_epi32(c, d));
}

inline __m128i VarianceLanes(__m128i s, __m128i q, __m128d n, __m128d half) {
    const __m128d s0 = _mm_div_pd(_mm_cvtepi32_pd(s), n);
    const __m128d s1 = _mm_div_pd(_mm_cvtepi32_pd(_mm_srli_si128(s, 8)), n);
    const __m128d q0 = _mm_div_pd(_mm_cvtepi32_pd(q), n);
    const __m128d q1 = _mm_div_pd(_mm_cvtepi32_pd(_mm_srli_si128(q, 8)), n);
    const __m128i v0 = _mm_cvttpd_epi32(_mm_add_pd(_mm_sub_pd(q0, _mm_mul_pd(s0, s0)), half));
    const __m128i v1 = _mm_cvttpd_epi32(_mm_add_pd(_mm_sub_pd(q1, _mm_mul_pd(s1, s1)), half));
    return _mm_unpacklo_epi64(v0, v1);
}

// Four columns per step in the interior, where no window reaches past an
// edge: the lanes hold the window sums of columns x .. x + 3 and move four
// columns at a time.  Returns the first column left for the scalar tail,
// with (s, q) its window sums.
int32_t SlideSse2(const BoxWindow& b, int32_t* out, int32_t x, int32_t& s, int32_t& q) {
    const int32_t r = b.radius;
    // Lanes of block x need the sums of columns x .. x + 3; the step to the
    // next block reads columns x - r .. x + r + 7.
    if (x < r || x + r + 7 >= b.count) return x;
    int32_t ls[4], lq[4];
    int32_t ts = s, tq = q;
    for (int l = 0; l < 4; ++l) {
        ls[l] = ts, lq[l] = tq;
        ts += b.sums[x + l + r + 1] - b.sums[x + l - r];
        tq += b.squares[x + l + r + 1] - b.squares[x + l - r];
    }
    __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ls));
    __m128i vq = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lq));
    const __m128d n = _mm_set1_pd(b.n), half = _mm_set1_pd(0.5);
    for (; x + r + 7 < b.count; x += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), VarianceLanes(vs, vq, n, half));
        vs = _mm_add_epi32(vs, _mm_sub_epi32(FourSums(b.sums + x + r + 1), FourSums(b.sums + x - r)));
        vq = _mm_add_epi32(vq, _mm_sub_epi32(FourSums(b.squares + x + r + 1), FourSums(b.squares + x - r)));
    }
    s = _mm_cvtsi128_si32(vs);
    q = _mm_cvtsi128_si32(vq);
    return x;
}
#endif

}  // namespace

bool BoxVarianceRow(int32_t* out, const int32_t* sums, const int32_t* squares, int32_t count, int32_t radius,
                    KernelPath path) {
    if (radius < 0 || radius > kMaxBoxRadius || count < 2 * radius + 1) return false;
    const double side = 2.0 * radius + 1.0;
    const BoxWindow b{sums, squares, count, radius, side * side};
    int32_t s = sums[0] * (radius + 1), q = squares[0] * (radius + 1);
    for (int32_t c = 1; c <= radius; ++c) {
        s += sums[c];
        q += squares[c];
    }
    int32_t x = 0;
#if ZIRIDA_HAVE_SSE2
    if (path == KernelPath::Vector) {
        // Scalar until the window clears the left edge, then four at a time.
        const int32_t start = radius < count ? radius : count;
        SlideScalar(b, out, 0, start, s, q);
        x = SlideSse2(b, out, start, s, q);
    }
#endif
    SlideScalar(b, out, x, count, s, q);
    return true;
}
