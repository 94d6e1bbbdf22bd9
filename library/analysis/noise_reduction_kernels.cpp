/*
 * Per-line kernels for a noise-reduction stage: aligned scratch storage, running column totals of
 * pixel values and their squares, box variance along a row, weighted smoothing along or across
 * lines, an edge-aware three-point smoothing, a blue/green/red to luma/chroma transform and its
 * inverse, and tiled grain addition. NoiseReductionBuffers holds the byte lines and int32 rows
 * that SetLineWidth sizes. BoxVarianceRow reads int32 column sums and squares of the kind
 * AddLineToColumnSums and SubtractLineFromColumnSums keep. Each public kernel takes a KernelPath
 * and, when compiled in and selected, runs an AVX2 loop, an SSE2 loop or both over whole blocks.
 * Each loop reports how far it got, and a scalar loop finishes the remaining pixels.
 */
#include "analysis/noise_reduction_kernels.h"

#include <algorithm>
#include <cstring>

#if ZIRIDA_HAVE_SSE2
#include <emmintrin.h>
#endif
#if ZIRIDA_HAVE_AVX2_FORMS
#include <immintrin.h>
#endif

// ---- buffers -------------------------------------------------------------------

void NoiseReductionBuffers::Release() {
    // Drops both blocks, nulls every pointer into them and zeroes lineWidth_, so the next
    // SetLineWidth call with any usable width allocates again.
    lineBlock_.reset();
    rowBlock_.reset();
    for (auto& p : lines_) p = nullptr;
    for (auto& p : rows_) p = nullptr;
    lineWidth_ = 0;
}

// Returns 0 when storage for the rounded width is in place and -1 otherwise. A repeat call whose
// width rounds to the current one keeps the existing blocks and their contents.
int NoiseReductionBuffers::SetLineWidth(int32_t width) {
    const int32_t w = RoundUpTo16(width);
    // A width that rounds to zero or below releases everything rather than keeping buffers of an
    // older width.
    if (w <= 0) {
        Release();
        return -1;
    }
    if (w == lineWidth_) return 0;
    // Releasing before allocating means a failed allocation returns -1 with every pointer null and
    // lineWidth_ zero, not with the previous buffers.
    Release();
    const size_t stride = static_cast<size_t>(w);
    // One contiguous block for each kind: kBlockLines byte lines and kRows int32 rows, each w
    // elements long.
    AlignedArray<uint8_t> lineBlock = MakeAlignedArray<uint8_t>(kBlockLines * stride);
    AlignedArray<int32_t> rowBlock = MakeAlignedArray<int32_t>(kRows * stride);
    if (!lineBlock || !rowBlock) return -1;
    lineBlock_ = std::move(lineBlock);
    rowBlock_ = std::move(rowBlock);
    // Pointer i starts i strides into its block, so the lines lie end to end with no gap between
    // them.
    for (int i = 0; i < kLinePointers; ++i) lines_[i] = lineBlock_.get() + i * stride;
    for (int i = 0; i < kRows; ++i) rows_[i] = rowBlock_.get() + i * stride;
    // Set only after both blocks are owned, so a non-zero lineWidth_ goes with valid pointers.
    lineWidth_ = w;
    return 0;
}

// ---- column sums -----------------------------------------------------------------

namespace {

// Unsigned arithmetic: the sums wrap like the vector lanes would.
template <int Sign>
void ColumnSumsScalar(int32_t* sums, int32_t* squares, const uint8_t* line, int32_t from, int32_t count) {
    // Starting at from lets a vector loop hand over its tail. For a byte v, Sign * v in uint32 is
    // v or its two's-complement negation, so subtracting becomes an unsigned add. Example: sums[x]
    // = 10, v = 3, Sign = -1 gives 7.
    for (int32_t x = from; x < count; ++x) {
        const uint32_t v = line[x];
        sums[x] = static_cast<int32_t>(static_cast<uint32_t>(sums[x]) + Sign * v);
        squares[x] = static_cast<int32_t>(static_cast<uint32_t>(squares[x]) + Sign * (v * v));
    }
}

#if ZIRIDA_HAVE_SSE2
// Sixteen columns per step. Returns the first column it did not touch, a multiple of 16, so fewer
// than 16 are left for the scalar loop.
template <int Sign>
int32_t ColumnSumsSse2(int32_t* sums, int32_t* squares, const uint8_t* line, int32_t count) {
    const __m128i zero = _mm_setzero_si128();
    int32_t x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
        // Bytes are zero-extended twice, to 16 and then 32 bits, giving four vectors of four
        // columns each in column order: h picks the half and q the quarter.
        const __m128i half[2] = {_mm_unpacklo_epi8(bytes, zero), _mm_unpackhi_epi8(bytes, zero)};
        for (int h = 0; h < 2; ++h) {
            const __m128i quarter[2] = {_mm_unpacklo_epi16(half[h], zero), _mm_unpackhi_epi16(half[h], zero)};
            for (int q = 0; q < 2; ++q) {
                // Each 32-bit lane holds (v, 0) as two 16-bit words: madd gives v^2.
                const __m128i v = quarter[q];
                const __m128i v2 = _mm_madd_epi16(v, v);
                // The offset 8 * h + 4 * q matches the position of quarter[q] within half[h], so
                // each lane updates its own column.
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

#if ZIRIDA_HAVE_AVX2_FORMS
// Eight columns per step: eight bytes are zero-extended straight into 32-bit lanes. Returns the
// first column left, a multiple of 8.
template <int Sign>
ZIRIDA_AVX2_TARGET int32_t ColumnSumsAvx2(int32_t* sums, int32_t* squares, const uint8_t* line,
                                          int32_t count) {
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        // Each 32-bit lane holds (v, 0) as two 16-bit words: madd gives v^2.
        const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + x)));
        const __m256i v2 = _mm256_madd_epi16(v, v);
        __m256i* s = reinterpret_cast<__m256i*>(sums + x);
        __m256i* sq = reinterpret_cast<__m256i*>(squares + x);
        const __m256i s0 = _mm256_loadu_si256(s), q0 = _mm256_loadu_si256(sq);
        if (Sign > 0) {
            _mm256_storeu_si256(s, _mm256_add_epi32(s0, v));
            _mm256_storeu_si256(sq, _mm256_add_epi32(q0, v2));
        } else {
            _mm256_storeu_si256(s, _mm256_sub_epi32(s0, v));
            _mm256_storeu_si256(sq, _mm256_sub_epi32(q0, v2));
        }
    }
    return x;
}
#endif

// AVX2 takes precedence over SSE2 when both are compiled and selected. The scalar loop covers
// whatever the vector loop left, or every column if none ran.
template <int Sign>
void ColumnSums(int32_t* sums, int32_t* squares, const uint8_t* line, int32_t count, KernelPath path) {
    int32_t done = 0;
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path))
        done = ColumnSumsAvx2<Sign>(sums, squares, line, count);
    else if (UseSse2(path))
        done = ColumnSumsSse2<Sign>(sums, squares, line, count);
#elif ZIRIDA_HAVE_SSE2
    if (UseSse2(path)) done = ColumnSumsSse2<Sign>(sums, squares, line, count);
#else
    (void)path;
#endif
    ColumnSumsScalar<Sign>(sums, squares, line, done, count);
}

}  // namespace

// Adds each byte of line, and its square, to the matching column's running totals. All updates
// wrap modulo 2^32, so subtracting a line that was added earlier restores the totals exactly.
void AddLineToColumnSums(int32_t* sums, int32_t* squares, const uint8_t* line, int32_t count,
                         KernelPath path) {
    ColumnSums<1>(sums, squares, line, count, path);
}

// Inverse of AddLineToColumnSums over the same count columns.
void SubtractLineFromColumnSums(int32_t* sums, int32_t* squares, const uint8_t* line, int32_t count,
                                KernelPath path) {
    ColumnSums<-1>(sums, squares, line, count, path);
}

// ---- box variance ------------------------------------------------------------------

namespace {

// Read-only view of one row of column totals plus the box radius. n is (2 * radius + 1) squared
// and serves as the divisor for both the mean and the mean square.
struct BoxWindow {
    const int32_t* sums;
    const int32_t* squares;
    int32_t count;
    int32_t radius;
    double n;

    // An out-of-range column reads the nearest edge column, so windows near either end count that
    // edge column more than once.
    int32_t Clamp(int32_t c) const { return c < 0 ? 0 : (c >= count ? count - 1 : c); }

    // Mean square minus squared mean, rounded half up by adding 0.5 before the truncating cast.
    // Example: n = 9, s = 45, q = 243 gives 27 - 25 = 2.
    int32_t Variance(int32_t s, int32_t q) const {
        const double m = static_cast<double>(s) / n;
        return static_cast<int32_t>(static_cast<double>(q) / n - m * m + 0.5);
    }
};

// Slides the window from column `from` to `to` (exclusive), starting with the
// window sums (s, q) of column `from`; returns the sums of column `to`.
void SlideScalar(const BoxWindow& b, int32_t* out, int32_t from, int32_t to, int32_t& s, int32_t& q) {
    // Each step first writes column x from the current sums, then moves the window one column
    // right. It adds the column entering at x + r + 1 and removes the one leaving at x - r, both
    // clamped. Example: r = 1 and x = 0 adds column 2 and removes column 0, clamped from -1.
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
    // Four unaligned loads, each shifted by one entry, so lane l adds p[l] through p[l + 3]; the
    // reads cover p[0] through p[6].
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3));
    return _mm_add_epi32(_mm_add_epi32(a, b), _mm_add_epi32(c, d));
}

// The BoxWindow::Variance formula on four lanes. Each pair of int32 lanes converts to two doubles,
// with the 8-byte shift bringing lanes 2 and 3 down. The two truncated pairs are then rejoined,
// low pair first.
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
    // Seeds lane l with the window sums of column x + l by stepping the scalar sums forward. These
    // reads reach column x + r + 4 at most, inside the bound checked above.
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
    // Lane l moves from column x + l to x + l + 4 by adding columns x + l + r + 1 through x + l +
    // r + 4 and removing x + l - r through x + l - r + 3. The furthest read, x + r + 7, stays
    // below count. Example: r = 1, count = 20, starting at 1 writes columns 1 through 12 and hands
    // column 13 to the scalar loop.
    for (; x + r + 7 < b.count; x += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), VarianceLanes(vs, vq, n, half));
        vs = _mm_add_epi32(vs, _mm_sub_epi32(FourSums(b.sums + x + r + 1), FourSums(b.sums + x - r)));
        vq = _mm_add_epi32(vq, _mm_sub_epi32(FourSums(b.squares + x + r + 1), FourSums(b.squares + x - r)));
    }
    // Lane 0 now holds the window sums of column x, the next column to write.
    s = _mm_cvtsi128_si32(vs);
    q = _mm_cvtsi128_si32(vq);
    return x;
}
#endif

#if ZIRIDA_HAVE_AVX2_FORMS
// Sum of the eight consecutive entries starting at p + l, for l = 0..7.
ZIRIDA_AVX2_TARGET inline __m256i EightSums(const int32_t* p) {
    // Eight loads, each shifted by one entry, reading p[0] through p[14]; lane l holds p[l] + ...
    // + p[l + 7].
    __m256i sum = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    for (int i = 1; i < 8; ++i)
        sum = _mm256_add_epi32(sum, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
    return sum;
}

// Widens four int32 lanes to four doubles at once, and the truncating conversion narrows them back
// to four int32.
ZIRIDA_AVX2_TARGET inline __m128i VarianceLanes4(__m128i s, __m128i q, __m256d n, __m256d half) {
    const __m256d m = _mm256_div_pd(_mm256_cvtepi32_pd(s), n);
    const __m256d e = _mm256_div_pd(_mm256_cvtepi32_pd(q), n);
    return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_sub_pd(e, _mm256_mul_pd(m, m)), half));
}

// The 256-bit form of SlideSse2: eight columns per step.
ZIRIDA_AVX2_TARGET int32_t SlideAvx2(const BoxWindow& b, int32_t* out, int32_t x, int32_t& s, int32_t& q) {
    const int32_t r = b.radius;
    // The SlideSse2 guards widened for eight lanes: the furthest read per step is column x + r +
    // 15.
    if (x < r || x + r + 15 >= b.count) return x;
    // Aligned to 32 bytes because these arrays are read with an aligned 256-bit load.
    alignas(32) int32_t ls[8], lq[8];
    int32_t ts = s, tq = q;
    for (int l = 0; l < 8; ++l) {
        ls[l] = ts, lq[l] = tq;
        ts += b.sums[x + l + r + 1] - b.sums[x + l - r];
        tq += b.squares[x + l + r + 1] - b.squares[x + l - r];
    }
    __m256i vs = _mm256_load_si256(reinterpret_cast<const __m256i*>(ls));
    __m256i vq = _mm256_load_si256(reinterpret_cast<const __m256i*>(lq));
    const __m256d n = _mm256_set1_pd(b.n), half = _mm256_set1_pd(0.5);
    for (; x + r + 15 < b.count; x += 8) {
        // Each 128-bit half goes through the formula on its own. set_m128i puts lo in the low
        // half, so out[x + l] receives lane l.
        const __m128i lo = VarianceLanes4(_mm256_castsi256_si128(vs), _mm256_castsi256_si128(vq), n, half);
        const __m128i hi =
            VarianceLanes4(_mm256_extracti128_si256(vs, 1), _mm256_extracti128_si256(vq, 1), n, half);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_set_m128i(hi, lo));
        vs = _mm256_add_epi32(vs, _mm256_sub_epi32(EightSums(b.sums + x + r + 1), EightSums(b.sums + x - r)));
        vq = _mm256_add_epi32(
            vq, _mm256_sub_epi32(EightSums(b.squares + x + r + 1), EightSums(b.squares + x - r)));
    }
    s = _mm256_cvtsi256_si32(vs);
    q = _mm256_cvtsi256_si32(vq);
    return x;
}
#endif

}  // namespace

// Writes count variances, one per column, each for the box centred on that column. Returns false
// without writing when radius is negative, exceeds kMaxBoxRadius, or is too wide for the row
// (count below 2 * radius + 1).
bool BoxVarianceRow(int32_t* out, const int32_t* sums, const int32_t* squares, int32_t count, int32_t radius,
                    KernelPath path) {
    if (radius < 0 || radius > kMaxBoxRadius || count < 2 * radius + 1) return false;
    const double side = 2.0 * radius + 1.0;
    const BoxWindow b{sums, squares, count, radius, side * side};
    // The window of column 0 spans columns -r through r, and the r + 1 positions at or left of the
    // edge all clamp to column 0. Example: r = 2 gives 3 * sums[0] + sums[1] + sums[2].
    int32_t s = sums[0] * (radius + 1), q = squares[0] * (radius + 1);
    for (int32_t c = 1; c <= radius; ++c) {
        s += sums[c];
        q += squares[c];
    }
    // Without a vector path, the scalar loop below writes every column from 0.
    int32_t x = 0;
#if ZIRIDA_HAVE_SSE2
    if (UseSse2(path)) {
        // Scalar until the window clears the left edge, then eight (or four)
        // at a time.
        const int32_t start = radius < count ? radius : count;
        // The columns before radius would need clamped reads, and the vector loops do no clamping.
        SlideScalar(b, out, 0, start, s, q);
#if ZIRIDA_HAVE_AVX2_FORMS
        x = UseAvx2(path) ? SlideAvx2(b, out, start, s, q) : SlideSse2(b, out, start, s, q);
#else
        x = SlideSse2(b, out, start, s, q);
#endif
    }
#else
    (void)path;
#endif
    // Finishes the columns near the right edge, where clamping applies again, or the whole row on
    // the scalar path.
    SlideScalar(b, out, x, count, s, q);
    return true;
}

// ---- line kernels ------------------------------------------------------------------

const uint8_t kSmoothWeights25[25] = {1,  1,  2,  3,  5,  7,  10, 13, 16, 18, 20, 21, 22,
                                      21, 20, 18, 16, 13, 10, 7,  5,  3,  2,  1,  1};
// Each table is symmetric about its middle entry and sums to 1 << Shift for the kernel that uses
// it: 256 for 25 taps with Shift 8, 128 for 9 taps with Shift 7. A flat line therefore stays flat:
// 25 taps of 200 give (51200 + 128) >> 8 = 200.
const uint8_t kSmoothWeights9[9] = {2, 7, 16, 25, 28, 25, 16, 7, 2};

namespace {

// Used where results can leave 0..255: the scalar colour inverse and the scalar grain tail.
inline uint8_t ClampByte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Pulls c toward a blend weighted to whichever of p and q is closer to c, with q winning a tie. t
// is the rounded-up average of p and q, averaged again with the closer neighbour; both of these
// averages have their low bit cleared. The result averages c with t. Example: c = 100, p = 90, q =
// 140 picks 90, t becomes 114 then 102, and the result is 101.
inline uint8_t EdgeAwarePixel(uint8_t c, uint8_t p, uint8_t q) {
    const int32_t dp = c > p ? c - p : p - c;
    const int32_t dq = c > q ? c - q : q - c;
    const int32_t m = dp < dq ? p : q;
    int32_t t = ((p + q + 1) >> 1) & ~1;
    t = ((m + t + 1) >> 1) & ~1;
    return static_cast<uint8_t>((c + t + 1) >> 1);
}

// Copies `count` pixels into scratch with `pad` copies of the end pixels on
// each side.
void PadLine(const uint8_t* line, int32_t count, int32_t pad, uint8_t* scratch) {
    // Needs count of at least 1 and a scratch of count + 2 * pad bytes. Replicating the end pixels
    // means taps near either end read edge values.
    std::memset(scratch, line[0], static_cast<size_t>(pad));
    std::memcpy(scratch + pad, line, static_cast<size_t>(count));
    std::memset(scratch + pad + count, line[count - 1], static_cast<size_t>(pad));
}

// Each output is the weighted sum of taps[i][x] over all taps, plus half of 1 << Shift, shifted
// down: the result is rounded half up.
template <int Taps, int Shift>
void SmoothScalar(const uint8_t* const* taps, const uint8_t* weights, uint8_t* out, int32_t from,
                  int32_t to) {
    for (int32_t x = from; x < to; ++x) {
        uint32_t sum = 1u << (Shift - 1);
        for (int i = 0; i < Taps; ++i) sum += weights[i] * taps[i][x];
        out[x] = static_cast<uint8_t>(sum >> Shift);
    }
}

#if ZIRIDA_HAVE_SSE2
// Weighted sum of `Taps` byte vectors in 16-bit lanes (the weights sum to
// 1 << Shift, so the rounded sum of bytes stays below 65536).
template <int Taps, int Shift>
int32_t SmoothSse2(const uint8_t* const* taps, const uint8_t* weights, uint8_t* out, int32_t count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(static_cast<int16_t>(1 << (Shift - 1)));
    int32_t x = 0;
    // Sixteen pixels per step, with the low and high eight in separate accumulators. Returns the
    // first pixel left, a multiple of 16.
    for (; x + 16 <= count; x += 16) {
        __m128i lo = round, hi = round;
        for (int i = 0; i < Taps; ++i) {
            const __m128i w = _mm_set1_epi16(weights[i]);
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps[i] + x));
            lo = _mm_add_epi16(lo, _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), w));
            hi = _mm_add_epi16(hi, _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), w));
        }
        lo = _mm_srli_epi16(lo, Shift);
        hi = _mm_srli_epi16(hi, Shift);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
    return x;
}

// Absolute differences come from OR-ing the two saturated subtractions, at least one of which is
// zero. avg_epu8 rounds up like (a + b + 1) >> 1, and AND with 0xFE clears the low bit as & ~1
// does, so each lane follows EdgeAwarePixel.
inline __m128i EdgeAwareSse2(__m128i c, __m128i p, __m128i q) {
    const __m128i even = _mm_set1_epi8(static_cast<char>(0xFE));
    const __m128i dp = _mm_or_si128(_mm_subs_epu8(c, p), _mm_subs_epu8(p, c));
    const __m128i dq = _mm_or_si128(_mm_subs_epu8(c, q), _mm_subs_epu8(q, c));
    // dp >= dq selects q.
    const __m128i takeQ = _mm_cmpeq_epi8(_mm_max_epu8(dp, dq), dp);
    const __m128i m = _mm_or_si128(_mm_and_si128(takeQ, q), _mm_andnot_si128(takeQ, p));
    __m128i t = _mm_and_si128(_mm_avg_epu8(p, q), even);
    t = _mm_and_si128(_mm_avg_epu8(m, t), even);
    return _mm_avg_epu8(c, t);
}
#endif

#if ZIRIDA_HAVE_AVX2_FORMS
// 32 bytes from two vectors of 16-bit lanes (bytes 0..15 and 16..31),
// saturated to 0..255, in their order.
ZIRIDA_AVX2_TARGET inline __m256i PackBytesAvx2(__m256i lo, __m256i hi) {
    // packus works inside each 128-bit half, giving 64-bit quarters lo-low, hi-low, lo-high,
    // hi-high. The 0xD8 permute orders them 0, 2, 1, 3, which puts all of lo before all of hi.
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
}

// Bytes p[0..15] and p[16..31] widened to 16-bit lanes.
ZIRIDA_AVX2_TARGET inline __m256i WidenLow(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
ZIRIDA_AVX2_TARGET inline __m256i WidenHigh(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
}

ZIRIDA_AVX2_TARGET inline __m256i LoadBytes(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
ZIRIDA_AVX2_TARGET inline void StoreBytes(uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Thirty-two pixels per step, each half widened by WidenLow or WidenHigh. Returns the first pixel
// left, a multiple of 32.
template <int Taps, int Shift>
ZIRIDA_AVX2_TARGET int32_t SmoothAvx2(const uint8_t* const* taps, const uint8_t* weights, uint8_t* out,
                                      int32_t count) {
    const __m256i round = _mm256_set1_epi16(static_cast<int16_t>(1 << (Shift - 1)));
    int32_t x = 0;
    for (; x + 32 <= count; x += 32) {
        __m256i lo = round, hi = round;
        for (int i = 0; i < Taps; ++i) {
            const __m256i w = _mm256_set1_epi16(weights[i]);
            lo = _mm256_add_epi16(lo, _mm256_mullo_epi16(WidenLow(taps[i] + x), w));
            hi = _mm256_add_epi16(hi, _mm256_mullo_epi16(WidenHigh(taps[i] + x), w));
        }
        StoreBytes(out + x, PackBytesAvx2(_mm256_srli_epi16(lo, Shift), _mm256_srli_epi16(hi, Shift)));
    }
    return x;
}

// Same steps as EdgeAwareSse2, except that blendv takes q wherever takeQ is all ones.
ZIRIDA_AVX2_TARGET inline __m256i EdgeAwareAvx2(__m256i c, __m256i p, __m256i q) {
    const __m256i even = _mm256_set1_epi8(static_cast<char>(0xFE));
    const __m256i dp = _mm256_or_si256(_mm256_subs_epu8(c, p), _mm256_subs_epu8(p, c));
    const __m256i dq = _mm256_or_si256(_mm256_subs_epu8(c, q), _mm256_subs_epu8(q, c));
    // dp >= dq selects q.
    const __m256i takeQ = _mm256_cmpeq_epi8(_mm256_max_epu8(dp, dq), dp);
    const __m256i m = _mm256_blendv_epi8(p, q, takeQ);
    __m256i t = _mm256_and_si256(_mm256_avg_epu8(p, q), even);
    t = _mm256_and_si256(_mm256_avg_epu8(m, t), even);
    return _mm256_avg_epu8(c, t);
}

// Thirty-two pixels per step. above and below are separate lines read at the same index, so no
// offset is needed.
ZIRIDA_AVX2_TARGET int32_t EdgeAwareColumnAvx2(const uint8_t* centre, const uint8_t* above,
                                               const uint8_t* below, uint8_t* out, int32_t count) {
    int32_t x = 0;
    for (; x + 32 <= count; x += 32)
        StoreBytes(out + x, EdgeAwareAvx2(LoadBytes(centre + x), LoadBytes(above + x), LoadBytes(below + x)));
    return x;
}

// Pixels d .. of the row pass; returns the first pixel left.
ZIRIDA_AVX2_TARGET int32_t EdgeAwareRowAvx2(uint8_t* line, const uint8_t* scratch, int32_t count, int32_t d) {
    // Reads scratch from x - d through x + d + 31. The loop bound keeps those reads below count,
    // and starting at d keeps them at 0 or above.
    int32_t x = d;
    for (; x + 32 + d <= count; x += 32)
        StoreBytes(line + x, EdgeAwareAvx2(LoadBytes(scratch + x), LoadBytes(scratch + x - d),
                                           LoadBytes(scratch + x + d)));
    return x;
}
#endif

// Tap i is read at the same index x in each of the Taps inputs, and out receives count pixels.
template <int Taps, int Shift>
void Smooth(const uint8_t* const* taps, const uint8_t* weights, uint8_t* out, int32_t count,
            KernelPath path) {
    int32_t done = 0;
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path))
        done = SmoothAvx2<Taps, Shift>(taps, weights, out, count);
    else if (UseSse2(path))
        done = SmoothSse2<Taps, Shift>(taps, weights, out, count);
#elif ZIRIDA_HAVE_SSE2
    if (UseSse2(path)) done = SmoothSse2<Taps, Shift>(taps, weights, out, count);
#else
    (void)path;
#endif
    SmoothScalar<Taps, Shift>(taps, weights, out, done, count);
}

// For the odd tap counts used here, scratch needs count + Taps - 1 bytes. Tap i points i bytes
// into scratch, so pixel x takes weights[i] times line[x + i - Taps / 2], with edge values
// repeated. Results can overwrite line because every read comes from scratch.
template <int Taps, int Shift>
void HorizontalSmooth(uint8_t* line, int32_t count, uint8_t* scratch, const uint8_t* weights,
                      KernelPath path) {
    if (count <= 0) return;
    PadLine(line, count, Taps / 2, scratch);
    const uint8_t* taps[Taps];
    for (int i = 0; i < Taps; ++i) taps[i] = scratch + i;
    Smooth<Taps, Shift>(taps, weights, line, count, path);
}

#if ZIRIDA_HAVE_AVX2_FORMS
// Keeps the low 16 bits of each lane times w.
ZIRIDA_AVX2_TARGET inline __m256i Weighted(__m256i v, int w) {
    return _mm256_mullo_epi16(v, _mm256_set1_epi16(static_cast<int16_t>(w)));
}

// The fixed-point formulas of the scalar loop in RgbToYccLine, 32 pixels per step. adds_epu16
// saturates at 65535 where the scalar code uses std::min.
ZIRIDA_AVX2_TARGET int32_t RgbToYccAvx2(const uint8_t* blue, const uint8_t* green, const uint8_t* red,
                                        uint8_t* y, uint8_t* cb, uint8_t* cr, int32_t count) {
    const __m256i bias = _mm256_set1_epi16(static_cast<int16_t>(32896));
    const __m256i round = _mm256_set1_epi16(128);
    int32_t x = 0;
    for (; x + 32 <= count; x += 32) {
        __m256i out[3][2];
        for (int h = 0; h < 2; ++h) {
            const __m256i b = h ? WidenHigh(blue + x) : WidenLow(blue + x);
            const __m256i g = h ? WidenHigh(green + x) : WidenLow(green + x);
            const __m256i r = h ? WidenHigh(red + x) : WidenLow(red + x);
            const __m256i yy =
                _mm256_add_epi16(_mm256_add_epi16(Weighted(r, 77), Weighted(g, 150)), Weighted(b, 29));
            out[0][h] = _mm256_srli_epi16(_mm256_add_epi16(yy, round), 8);
            const __m256i cbBase = _mm256_adds_epu16(Weighted(b, 128), bias);
            out[1][h] = _mm256_srli_epi16(
                _mm256_sub_epi16(cbBase, _mm256_add_epi16(Weighted(r, 43), Weighted(g, 85))), 8);
            const __m256i crBase = _mm256_adds_epu16(Weighted(r, 128), bias);
            out[2][h] = _mm256_srli_epi16(
                _mm256_sub_epi16(crBase, _mm256_add_epi16(Weighted(g, 107), Weighted(b, 21))), 8);
        }
        StoreBytes(y + x, PackBytesAvx2(out[0][0], out[0][1]));
        StoreBytes(cb + x, PackBytesAvx2(out[1][0], out[1][1]));
        StoreBytes(cr + x, PackBytesAvx2(out[2][0], out[2][1]));
    }
    return x;
}
#endif

// The inverse transform in 16-bit lanes.  Every numerator of the reference
// lies within -17081 .. 27782 except green's, which is split: its 128 Y
// part is a whole multiple of the divisor, so green = Y + (17344 - 44 Cb -
// 91 Cr) >> 7 with an arithmetic shift.  Shifting floors where the
// reference truncates, which differs only for negative numerators, and those
// clamp to 0 either way.
#if ZIRIDA_HAVE_SSE2
int32_t YccToRgbSse2(uint8_t* blue, uint8_t* green, uint8_t* red, const uint8_t* y, const uint8_t* cb,
                     const uint8_t* cr, int32_t count) {
    // Intermediate sums such as 64 * Y + 90 * Cr can pass 32767. Because 16-bit adds wrap modulo
    // 65536, each lane holds the exact numerator once the constant is added. packus then clamps
    // the result to 0..255 as ClampByte does.
    const __m128i zero = _mm_setzero_si128();
    const auto weighted = [](__m128i v, int w) {
        return _mm_mullo_epi16(v, _mm_set1_epi16(static_cast<int16_t>(w)));
    };
    int32_t x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
        const __m128i u8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + x));
        const __m128i v8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + x));
        __m128i out[3][2];
        for (int h = 0; h < 2; ++h) {
            const __m128i yy = h ? _mm_unpackhi_epi8(y8, zero) : _mm_unpacklo_epi8(y8, zero);
            const __m128i u = h ? _mm_unpackhi_epi8(u8, zero) : _mm_unpacklo_epi8(u8, zero);
            const __m128i v = h ? _mm_unpackhi_epi8(v8, zero) : _mm_unpacklo_epi8(v8, zero);
            // 64 * Y, at most 16320.
            const __m128i y64 = _mm_slli_epi16(yy, 6);
            out[0][h] =
                _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(y64, weighted(v, 90)), _mm_set1_epi16(-11488)), 6);
            const __m128i k =
                _mm_sub_epi16(_mm_sub_epi16(_mm_set1_epi16(17344), weighted(u, 44)), weighted(v, 91));
            out[1][h] = _mm_add_epi16(yy, _mm_srai_epi16(k, 7));
            out[2][h] = _mm_srai_epi16(
                _mm_add_epi16(_mm_add_epi16(y64, weighted(u, 113)), _mm_set1_epi16(-14432)), 6);
        }
        // out[0] holds red, out[1] green and out[2] blue, each stored to its own plane.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(red + x), _mm_packus_epi16(out[0][0], out[0][1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(green + x), _mm_packus_epi16(out[1][0], out[1][1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blue + x), _mm_packus_epi16(out[2][0], out[2][1]));
    }
    return x;
}
#endif

#if ZIRIDA_HAVE_AVX2_FORMS
// The YccToRgbSse2 computation with the same constants, 32 pixels per step.
ZIRIDA_AVX2_TARGET int32_t YccToRgbAvx2(uint8_t* blue, uint8_t* green, uint8_t* red, const uint8_t* y,
                                        const uint8_t* cb, const uint8_t* cr, int32_t count) {
    int32_t x = 0;
    for (; x + 32 <= count; x += 32) {
        __m256i out[3][2];
        for (int h = 0; h < 2; ++h) {
            const __m256i yy = h ? WidenHigh(y + x) : WidenLow(y + x);
            const __m256i u = h ? WidenHigh(cb + x) : WidenLow(cb + x);
            const __m256i v = h ? WidenHigh(cr + x) : WidenLow(cr + x);
            const __m256i y64 = _mm256_slli_epi16(yy, 6);
            out[0][h] = _mm256_srai_epi16(
                _mm256_add_epi16(_mm256_add_epi16(y64, Weighted(v, 90)), _mm256_set1_epi16(-11488)), 6);
            const __m256i k = _mm256_sub_epi16(_mm256_sub_epi16(_mm256_set1_epi16(17344), Weighted(u, 44)),
                                               Weighted(v, 91));
            out[1][h] = _mm256_add_epi16(yy, _mm256_srai_epi16(k, 7));
            out[2][h] = _mm256_srai_epi16(
                _mm256_add_epi16(_mm256_add_epi16(y64, Weighted(u, 113)), _mm256_set1_epi16(-14432)), 6);
        }
        StoreBytes(red + x, PackBytesAvx2(out[0][0], out[0][1]));
        StoreBytes(green + x, PackBytesAvx2(out[1][0], out[1][1]));
        StoreBytes(blue + x, PackBytesAvx2(out[2][0], out[2][1]));
    }
    return x;
}

// line + grain - 128 clamped to 0..255, in bytes: exactly one of the two
// saturated differences of grain and 128 is non-zero.
ZIRIDA_AVX2_TARGET int32_t AddGrainAvx2(uint8_t* line, const uint8_t* grain, int32_t count) {
    // The grain offset x & 127 is a multiple of 32 here, so each 32-byte load stays inside the
    // 128-byte grain row and the pattern repeats every 128 pixels.
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(128));
    int32_t x = 0;
    for (; x + 32 <= count; x += 32) {
        const __m256i g = LoadBytes(grain + (x & 127));
        // Example: g = 140 gives up = 12 and down = 0, so a line value of 250 saturates to 255.
        const __m256i up = _mm256_subs_epu8(g, bias), down = _mm256_subs_epu8(bias, g);
        StoreBytes(line + x, _mm256_subs_epu8(_mm256_adds_epu8(LoadBytes(line + x), up), down));
    }
    return x;
}
#endif

}  // namespace

// Converts count pixels of three planes into Y, Cb and Cr planes. An AVX2 run, when selected,
// leaves x at a multiple of 32. The SSE2 loop continues from there in steps of 16, and the scalar
// loop finishes the rest.
void RgbToYccLine(const uint8_t* blue, const uint8_t* green, const uint8_t* red, uint8_t* y, uint8_t* cb,
                  uint8_t* cr, int32_t count, KernelPath path) {
    int32_t x = 0;
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path)) x = RgbToYccAvx2(blue, green, red, y, cb, cr, count);
#endif
#if ZIRIDA_HAVE_SSE2
    if (UseSse2(path)) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i bias = _mm_set1_epi16(static_cast<int16_t>(32896));
        const auto weighted = [](__m128i v, int w) {
            return _mm_mullo_epi16(v, _mm_set1_epi16(static_cast<int16_t>(w)));
        };
        for (; x + 16 <= count; x += 16) {
            const __m128i b8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blue + x));
            const __m128i g8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(green + x));
            const __m128i r8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(red + x));
            __m128i out[3][2];
            for (int h = 0; h < 2; ++h) {
                const __m128i b = h ? _mm_unpackhi_epi8(b8, zero) : _mm_unpacklo_epi8(b8, zero);
                const __m128i g = h ? _mm_unpackhi_epi8(g8, zero) : _mm_unpacklo_epi8(g8, zero);
                const __m128i r = h ? _mm_unpackhi_epi8(r8, zero) : _mm_unpacklo_epi8(r8, zero);
                __m128i yy = _mm_add_epi16(_mm_add_epi16(weighted(r, 77), weighted(g, 150)), weighted(b, 29));
                out[0][h] = _mm_srli_epi16(_mm_add_epi16(yy, _mm_set1_epi16(128)), 8);
                const __m128i cbBase = _mm_adds_epu16(weighted(b, 128), bias);
                out[1][h] =
                    _mm_srli_epi16(_mm_sub_epi16(cbBase, _mm_add_epi16(weighted(r, 43), weighted(g, 85))), 8);
                const __m128i crBase = _mm_adds_epu16(weighted(r, 128), bias);
                out[2][h] = _mm_srli_epi16(
                    _mm_sub_epi16(crBase, _mm_add_epi16(weighted(g, 107), weighted(b, 21))), 8);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(y + x), _mm_packus_epi16(out[0][0], out[0][1]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cb + x), _mm_packus_epi16(out[1][0], out[1][1]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cr + x), _mm_packus_epi16(out[2][0], out[2][1]));
        }
    }
#else
    (void)path;
#endif
    for (; x < count; ++x) {
        const int32_t b = blue[x], g = green[x], r = red[x];
        // The weights 77, 150 and 29 sum to 256, so grey stays grey: r = g = b = 200 gives (51200
        // + 128) >> 8 = 200.
        y[x] = static_cast<uint8_t>((77 * r + 150 * g + 29 * b + 128) >> 8);
        // These numerators are never negative, because the subtracted weights total at most 128 *
        // 255, below the 32896 offset. Black gives 32896 >> 8 = 128 for both. Pure blue reaches
        // 65536, capped at 65535, so Cb is 255.
        const int32_t cbv = (std::min(128 * b + 32896, 65535) - 43 * r - 85 * g) >> 8;
        const int32_t crv = (std::min(128 * r + 32896, 65535) - 107 * g - 21 * b) >> 8;
        cb[x] = static_cast<uint8_t>(std::min(cbv, 255));
        cr[x] = static_cast<uint8_t>(std::min(crv, 255));
    }
}

// The SSE2 helper gets pointers advanced past the AVX2 part and returns a count relative to them,
// hence the +=.
void YccToRgbLine(uint8_t* blue, uint8_t* green, uint8_t* red, const uint8_t* y, const uint8_t* cb,
                  const uint8_t* cr, int32_t count, KernelPath path) {
    int32_t x = 0;
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path)) x = YccToRgbAvx2(blue, green, red, y, cb, cr, count);
#endif
#if ZIRIDA_HAVE_SSE2
    if (UseSse2(path)) x += YccToRgbSse2(blue + x, green + x, red + x, y + x, cb + x, cr + x, count - x);
#else
    (void)path;
#endif
    for (; x < count; ++x) {
        const int32_t yy = y[x], u = cb[x], v = cr[x];
        // Example: Y = Cb = Cr = 128 gives red (8192 + 11520 - 11488) / 64 = 128 and green (16384
        // - 5632 - 11648 + 17344) / 128 = 128.
        red[x] = ClampByte((64 * yy + 90 * v - 11488) / 64);
        green[x] = ClampByte((128 * yy - 44 * u - 91 * v + 17344) / 128);
        blue[x] = ClampByte((64 * yy + 113 * u - 14432) / 64);
    }
}

// A 25-tap pass along the line, in place; scratch must hold count + 24 bytes.
void HorizontalSmooth25(uint8_t* line, int32_t count, uint8_t* scratch, KernelPath path) {
    HorizontalSmooth<25, 8>(line, count, scratch, kSmoothWeights25, path);
}

// A 9-tap pass along the line, in place; scratch must hold count + 8 bytes.
void HorizontalSmooth9(uint8_t* line, int32_t count, uint8_t* scratch, KernelPath path) {
    HorizontalSmooth<9, 7>(line, count, scratch, kSmoothWeights9, path);
}

// Tap i reads lines[i], so lines must supply 25 pointers, each covering count pixels.
void VerticalSmooth25(const uint8_t* const* lines, uint8_t* out, int32_t count, KernelPath path) {
    Smooth<25, 8>(lines, kSmoothWeights25, out, count, path);
}

void VerticalSmooth9(const uint8_t* const* lines, uint8_t* out, int32_t count, KernelPath path) {
    Smooth<9, 7>(lines, kSmoothWeights9, out, count, path);
}

// Applies EdgeAwarePixel to every column, using the same column of the lines above and below as
// neighbours; all count pixels of out are written.
void EdgeAwareSmoothColumn(const uint8_t* centre, const uint8_t* above, const uint8_t* below, uint8_t* out,
                           int32_t count, KernelPath path) {
    int32_t x = 0;
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path)) x = EdgeAwareColumnAvx2(centre, above, below, out, count);
#endif
#if ZIRIDA_HAVE_SSE2
    // Continues from wherever the AVX2 run stopped.
    if (UseSse2(path)) {
        for (; x + 16 <= count; x += 16) {
            const auto load = [x](const uint8_t* p) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
            };
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                             EdgeAwareSse2(load(centre), load(above), load(below)));
        }
    }
#else
    (void)path;
#endif
    for (; x < count; ++x) out[x] = EdgeAwarePixel(centre[x], above[x], below[x]);
}

// The neighbours lie d pixels to either side: 1 when nearNeighbours is non-zero, 3 otherwise. The
// first and last d pixels keep their values, and a line of 2 * d pixels or fewer is left
// untouched. Example: d = 3, count = 40: AVX2 writes 3 through 34, no 16-pixel block fits, and the
// scalar loop writes 35 and 36.
void EdgeAwareSmoothRow(uint8_t* line, int32_t count, int32_t nearNeighbours, uint8_t* scratch,
                        KernelPath path) {
    const int32_t d = nearNeighbours ? 1 : 3;
    if (count <= 2 * d) return;
    // Neighbours are read from this copy, so each output uses original pixels rather than ones
    // already smoothed in this pass; scratch needs count bytes.
    std::memcpy(scratch, line, static_cast<size_t>(count));
    int32_t x = d;
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path)) x = EdgeAwareRowAvx2(line, scratch, count, d);
#endif
#if ZIRIDA_HAVE_SSE2
    if (UseSse2(path)) {
        // Reads reach x + d + 15, which the loop bound keeps below count.
        for (; x + 16 + d <= count; x += 16) {
            const auto load = [](const uint8_t* p) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            };
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x),
                             EdgeAwareSse2(load(scratch + x), load(scratch + x - d), load(scratch + x + d)));
        }
    }
#else
    (void)path;
#endif
    for (; x < count - d; ++x) line[x] = EdgeAwarePixel(scratch[x], scratch[x - d], scratch[x + d]);
}

// Adds grain to each of three planes as line + grain - 128, clamped to 0..255. tables holds
// 128-by-128 byte tiles; the grain row is row & 127 and the column is x & 127, so the pattern
// repeats every 128 rows and pixels. With monochrome of 1 or more every plane uses tile 1;
// otherwise plane k uses tile k. Example: row 130 reads tile row 2.
void AddGrainLines(const uint8_t* tables, uint8_t* c0, uint8_t* c1, uint8_t* c2, int32_t count, int64_t row,
                   int32_t monochrome, KernelPath path) {
    const size_t rowStart = static_cast<size_t>(row & 127) * 128;
    uint8_t* lines[3] = {c0, c1, c2};
    for (int k = 0; k < 3; ++k) {
        const uint8_t* grain = tables + (monochrome >= 1 ? 1 : k) * 128 * 128 + rowStart;
        uint8_t* line = lines[k];
        int32_t x = 0;
#if ZIRIDA_HAVE_AVX2_FORMS
        if (UseAvx2(path)) x = AddGrainAvx2(line, grain, count);
#endif
#if ZIRIDA_HAVE_SSE2
        if (UseSse2(path)) {
            // Widen, add, subtract 128 saturating at 0, pack saturating at 255.
            const __m128i zero = _mm_setzero_si128();
            const __m128i bias = _mm_set1_epi16(128);
            for (; x + 16 <= count; x += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
                // x is a multiple of 16 here, so this 16-byte grain load also stays inside its
                // row.
                const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grain + (x & 127)));
                const __m128i lo = _mm_subs_epu16(
                    _mm_add_epi16(_mm_unpacklo_epi8(v, zero), _mm_unpacklo_epi8(g, zero)), bias);
                const __m128i hi = _mm_subs_epu16(
                    _mm_add_epi16(_mm_unpackhi_epi8(v, zero), _mm_unpackhi_epi8(g, zero)), bias);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x), _mm_packus_epi16(lo, hi));
            }
        }
#else
        (void)path;
#endif
        // Example: a line value of 250 with grain 140 gives 262, clamped to 255.
        for (; x < count; ++x) line[x] = ClampByte(line[x] + grain[x & 127] - 128);
    }
}
