#include "pipeline/line_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/core.hpp>
#include <vector>

#include "pipeline/lut_apply_kernels.h"
#include "zarada_64.h"

#if ZIRIDA_HAVE_SSE2
#include <emmintrin.h>
#endif
#if ZIRIDA_HAVE_AVX2_FORMS
#include <immintrin.h>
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
// Rounded quotients (s + r) / (2r + 1) of 16-bit window sums s <= 255 (2r + 1)
// without a division: ((s + r) x m) >> (16 + k) with k = floor(log2(2r + 1))
// and m = ceil(2^(16 + k) / (2r + 1)), which is below 2^16 for odd divisors.
// For every r in 1..64 and every such s this is the exact quotient (the
// tests go through all of them), so the vector form gives the division
// table's bytes.
struct RoundedMeans {
    explicit RoundedMeans(int32_t r) {
        const uint32_t d = 2 * static_cast<uint32_t>(r) + 1;
        uint32_t k = 0;
        while ((2u << k) <= d) ++k;
        bias = _mm_set1_epi16(static_cast<int16_t>(r));
        magic = _mm_set1_epi16(static_cast<int16_t>(((1u << (16 + k)) + d - 1) / d));
        shift = _mm_cvtsi32_si128(static_cast<int>(k));
    }
    // Eight quotients in 16-bit lanes.
    __m128i operator()(__m128i sums) const {
        return _mm_srl_epi16(_mm_mulhi_epu16(_mm_add_epi16(sums, bias), magic), shift);
    }
    __m128i bias, magic, shift;
};

// Radii whose quotients RoundedMeans computes exactly.
constexpr int32_t kMaxVectorRadius = 64;

// The whole box-mean step with the table's divisions computed: column sums
// and their means eight at a time, the running totals of those means
// (16-bit, wrapping: a window's difference of two totals is its sum, below
// 2^16) kept in `scratch` as they are made, then the row sums from the
// totals and their means.
void WindowSumKernelVector(const uint8_t* add, const uint8_t* remove, uint16_t* sumsOut,
                           const uint16_t* sumsIn, uint8_t* out, const uint8_t* table, uint16_t* scratch,
                           int32_t r, int32_t n) {
    const __m128i zero = _mm_setzero_si128();
    const RoundedMeans means(r);
    // Column sums of eight pixels from `at`, stored, and the running totals
    // of their means within the eight.
    auto column = [&](int32_t at) {
        const __m128i a =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(add + at)), zero);
        const __m128i b =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(remove + at)), zero);
        const __m128i s = _mm_sub_epi16(
            _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sumsIn + at)), a), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sumsOut + at), s);
        __m128i v = means(s);
        v = _mm_add_epi16(v, _mm_slli_si128(v, 2));
        v = _mm_add_epi16(v, _mm_slli_si128(v, 4));
        return _mm_add_epi16(v, _mm_slli_si128(v, 8));
    };
    // The last lane in every lane.
    auto top = [](__m128i v) {
        const __m128i t = _mm_shufflehi_epi16(v, 0xFF);
        return _mm_unpackhi_epi64(t, t);
    };
    auto store = [&](int32_t at, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(scratch + at), v);
    };
    // Running totals: scratch[x] = mean[0] + ... + mean[x] (mod 2^16). Four
    // blocks of eight at a time, so that the total carried from one step to
    // the next waits for a single addition.
    __m128i carry = zero;
    int32_t x = 0;
    for (; x + 32 <= n; x += 32) {
        const __m128i p0 = column(x), p1 = column(x + 8), p2 = column(x + 16), p3 = column(x + 24);
        const __m128i t0 = top(p0);
        const __m128i t01 = _mm_add_epi16(t0, top(p1));
        const __m128i t012 = _mm_add_epi16(t01, top(p2));
        store(x, _mm_add_epi16(p0, carry));
        store(x + 8, _mm_add_epi16(p1, _mm_add_epi16(carry, t0)));
        store(x + 16, _mm_add_epi16(p2, _mm_add_epi16(carry, t01)));
        store(x + 24, _mm_add_epi16(p3, _mm_add_epi16(carry, t012)));
        carry = _mm_add_epi16(carry, _mm_add_epi16(t012, top(p3)));
    }
    for (; x + 8 <= n; x += 8) {
        const __m128i v = _mm_add_epi16(column(x), carry);
        store(x, v);
        carry = top(v);
    }
    for (; x < n; ++x) {
        sumsOut[x] = static_cast<uint16_t>(sumsIn[x] + add[x] - remove[x]);
        scratch[x] = static_cast<uint16_t>((x > 0 ? scratch[x - 1] : 0) + table[sumsOut[x]]);
    }

    // Row sums: inside, the difference of two totals; near the edges the
    // edge means repeat outwards.
    const uint32_t first = scratch[0];
    const uint32_t last = static_cast<uint16_t>(scratch[n - 1] - (n > 1 ? scratch[n - 2] : 0));
    auto edgeMean = [&](int32_t at) {
        const int32_t hi = std::min(at + r, n - 1), lo = at - r - 1;
        uint32_t sum = static_cast<uint16_t>(scratch[hi] - (lo >= 0 ? scratch[lo] : 0));
        if (at - r < 0) sum += static_cast<uint32_t>(r - at) * first;
        if (at + r > n - 1) sum += static_cast<uint32_t>(at + r - (n - 1)) * last;
        return table[sum];
    };
    const int32_t innerFrom = std::min(r + 1, n), innerTo = std::max(innerFrom, n - r);
    for (x = 0; x < innerFrom; ++x) out[x] = edgeMean(x);
    for (x = innerTo; x < n; ++x) out[x] = edgeMean(x);
    x = innerFrom;
    for (; x + 16 <= innerTo; x += 16) {
        auto window = [&](int32_t at) {
            const __m128i ahead = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scratch + at + r));
            const __m128i behind = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scratch + at - r - 1));
            return means(_mm_sub_epi16(ahead, behind));
        };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(window(x), window(x + 8)));
    }
    for (; x < innerTo; ++x) out[x] = table[static_cast<uint16_t>(scratch[x + r] - scratch[x - r - 1])];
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

// The three channels of a source line through their curves, read in one
// sweep; the step is a constant in the common layouts so that the gather
// unrolls.
template <int64_t Step>
void CurveRowsStep(const uint8_t* const p[3], const uint8_t* const curves[3], uint8_t* const rows[3],
                   int32_t n) {
    const uint8_t *p0 = p[0], *p1 = p[1], *p2 = p[2];
    const uint8_t *c0 = curves[0], *c1 = curves[1], *c2 = curves[2];
    uint8_t *r0 = rows[0], *r1 = rows[1], *r2 = rows[2];
    for (int32_t x = 0; x < n; ++x) {
        r0[x] = c0[p0[x * Step]];
        r1[x] = c1[p1[x * Step]];
        r2[x] = c2[p2[x * Step]];
    }
}

void CurveRows(const uint8_t* const p[3], int64_t step, const uint8_t* const curves[3],
               uint8_t* const rows[3], int32_t n) {
    if (step == 1)
        CurveRowsStep<1>(p, curves, rows, n);
    else if (step == 3)
        CurveRowsStep<3>(p, curves, rows, n);
    else
        CurveRowsStep<4>(p, curves, rows, n);
}

// The base layer of the three channels: the input and the blurred value
// mixed by the local range, which picks one row of each blend table for
// all three.
void BlendRows(const uint8_t* const in[3], const uint8_t* const blur[3], const uint8_t* range,
               const uint8_t (*first)[256], const uint8_t (*second)[256], uint8_t* const base[3], int32_t n) {
    const uint8_t *in0 = in[0], *in1 = in[1], *in2 = in[2];
    const uint8_t *b0 = blur[0], *b1 = blur[1], *b2 = blur[2];
    uint8_t *o0 = base[0], *o1 = base[1], *o2 = base[2];
    for (int32_t x = 0; x < n; ++x) {
        const uint8_t* f = first[range[x]];
        const uint8_t* s = second[range[x]];
        o0[x] = static_cast<uint8_t>(f[in0[x]] + s[b0[x]]);
        o1[x] = static_cast<uint8_t>(f[in1[x]] + s[b1[x]]);
        o2[x] = static_cast<uint8_t>(f[in2[x]] + s[b2[x]]);
    }
}

// The looked-up base plus each pixel's own detail, through the final table
// of the pixel's brightest looked-up channel, for columns from .. n - 1.
template <int64_t Step>
void FinalRowStep(const uint8_t* const looked[3], const uint8_t* const in[3], const uint8_t* const base[3],
                  const uint8_t (*finalTable)[256], uint8_t* const out[3], int32_t from, int32_t n) {
    uint8_t* out0 = out[0];
    uint8_t* out1 = out[1];
    uint8_t* out2 = out[2];
    for (int32_t x = from; x < n; ++x) {
        const uint8_t l0 = looked[0][x], l1 = looked[1][x], l2 = looked[2][x];
        const uint8_t* finalRow = finalTable[std::max({l0, l1, l2})];
        const int v0 = l0 + in[0][x] - base[0][x];
        const int v1 = l1 + in[1][x] - base[1][x];
        const int v2 = l2 + in[2][x] - base[2][x];
        out0[x * Step] = finalRow[std::min(std::max(v0, 0), 255)];
        out1[x * Step] = finalRow[std::min(std::max(v1, 0), 255)];
        out2[x * Step] = finalRow[std::min(std::max(v2, 0), 255)];
    }
}

void FinalRowScalar(const uint8_t* const looked[3], const uint8_t* const in[3], const uint8_t* const base[3],
                    const uint8_t (*finalTable)[256], uint8_t* const out[3], int64_t step, int32_t from,
                    int32_t n) {
    if (step == 1)
        FinalRowStep<1>(looked, in, base, finalTable, out, from, n);
    else if (step == 3)
        FinalRowStep<3>(looked, in, base, finalTable, out, from, n);
    else
        FinalRowStep<4>(looked, in, base, finalTable, out, from, n);
}

#if ZIRIDA_HAVE_AVX2_FORMS
ZIRIDA_AVX2_TARGET inline __m256i WidenBytes(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Bytes of `table` at eight 32-bit indices. Each is read from the aligned
// four-byte word that holds it, so no read leaves the words the table
// occupies.
ZIRIDA_AVX2_TARGET inline __m256i GatherTableBytes(const uint8_t* table, __m256i index) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(table);
    const int* words = reinterpret_cast<const int*>(at & ~uintptr_t{3});
    const __m256i three = _mm256_set1_epi32(3);
    const __m256i offset = _mm256_add_epi32(index, _mm256_set1_epi32(static_cast<int>(at & 3)));
    const __m256i word = _mm256_i32gather_epi32(words, _mm256_andnot_si256(three, offset), 1);
    const __m256i shift = _mm256_slli_epi32(_mm256_and_si256(offset, three), 3);
    return _mm256_and_si256(_mm256_srlv_epi32(word, shift), _mm256_set1_epi32(0xFF));
}

// Sixteen table bytes at 16-bit indices, as sixteen bytes in order.
ZIRIDA_AVX2_TARGET inline __m128i GatherTableBytes16(const uint8_t* table, __m256i index) {
    const __m256i lo = GatherTableBytes(table, _mm256_cvtepu16_epi32(_mm256_castsi256_si128(index)));
    const __m256i hi = GatherTableBytes(table, _mm256_cvtepu16_epi32(_mm256_extracti128_si256(index, 1)));
    // Packing works within 128-bit halves: put the quadwords back in order.
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), 0xD8);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0xD8));
}

// Shuffle masks that put the bytes of three 16-byte channel vectors into
// 48 bytes of three-byte pixels: block b, channel c takes pixel (16b + i) / 3
// to byte i where (16b + i) % 3 == c.
struct PackMasks {
    uint8_t mask[3][3][16];
};

constexpr PackMasks MakePackMasks() {
    PackMasks m{};
    for (int b = 0; b < 3; ++b)
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 16; ++i) {
                const int at = 16 * b + i;
                m.mask[b][c][i] = static_cast<uint8_t>(at % 3 == c ? at / 3 : 0x80);
            }
    return m;
}

constexpr PackMasks kPackMasks = MakePackMasks();

// Sixteen pixels, channel c from v[c], as 48 bytes at `to`.
ZIRIDA_AVX2_TARGET inline void StorePackedPixels(uint8_t* to, __m128i v0, __m128i v1, __m128i v2) {
    for (int b = 0; b < 3; ++b) {
        const __m128i* m = reinterpret_cast<const __m128i*>(kPackMasks.mask[b]);
        const __m128i block = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v0, _mm_loadu_si128(m)),
                                                        _mm_shuffle_epi8(v1, _mm_loadu_si128(m + 1))),
                                           _mm_shuffle_epi8(v2, _mm_loadu_si128(m + 2)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * b), block);
    }
}

// Sixteen pixels at a time while they fit; returns the first column left
// to the reference.
ZIRIDA_AVX2_TARGET int32_t FinalRowAvx2(const uint8_t* const looked[3], const uint8_t* const in[3],
                                        const uint8_t* const base[3], const uint8_t (*finalTable)[256],
                                        uint8_t* const out[3], int64_t step, int32_t n) {
    const uint8_t* table = finalTable[0];
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16(255);
    // Three-byte pixels with nothing between them take whole 48-byte blocks.
    const bool packed = step == 3 && out[1] == out[0] + 1 && out[2] == out[0] + 2;
    int32_t x = 0;
    for (; x + 16 <= n; x += 16) {
        __m256i l[3];
        for (int c = 0; c < 3; ++c) l[c] = WidenBytes(looked[c] + x);
        const __m256i row = _mm256_slli_epi16(_mm256_max_epi16(_mm256_max_epi16(l[0], l[1]), l[2]), 8);
        __m128i bytes[3];
        for (int c = 0; c < 3; ++c) {
            __m256i v =
                _mm256_sub_epi16(_mm256_add_epi16(l[c], WidenBytes(in[c] + x)), WidenBytes(base[c] + x));
            v = _mm256_min_epi16(_mm256_max_epi16(v, zero), top);
            bytes[c] = GatherTableBytes16(table, _mm256_or_si256(row, v));
        }
        if (step == 1) {
            for (int c = 0; c < 3; ++c) _mm_storeu_si128(reinterpret_cast<__m128i*>(out[c] + x), bytes[c]);
        } else if (packed) {
            StorePackedPixels(out[0] + x * 3, bytes[0], bytes[1], bytes[2]);
        } else {
            alignas(16) uint8_t result[3][16];
            for (int c = 0; c < 3; ++c) _mm_store_si128(reinterpret_cast<__m128i*>(result[c]), bytes[c]);
            for (int c = 0; c < 3; ++c) {
                uint8_t* o = out[c] + x * step;
                for (int i = 0; i < 16; ++i) o[i * step] = result[c][i];
            }
        }
    }
    return x;
}
#endif

// The final step of one line into out[c] (the destination's channel c at
// the line's first pixel, pixels `step` bytes apart).
void FinalRow(const uint8_t* const looked[3], const uint8_t* const in[3], const uint8_t* const base[3],
              const uint8_t (*finalTable)[256], uint8_t* const out[3], int64_t step, int32_t n,
              KernelPath path) {
    int32_t from = 0;
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path)) from = FinalRowAvx2(looked, in, base, finalTable, out, step, n);
#else
    (void)path;
#endif
    FinalRowScalar(looked, in, base, finalTable, out, step, from, n);
}

// Rows of one band's work memory: the input ring of g + 2f + 1 lines, the
// column sums of the current and the previous blurred line (16-bit, two rows
// each), the blurred ring of 2f + 1 lines, the range row and the f rows kept
// beside it, a zero row, the 16-bit scratch row and the output rows.
int64_t BandRows(int32_t g, int32_t f) {
    return 3 * (static_cast<int64_t>(g) + 2 * f + 1) + 3 * 2 * 2 + 3 * (2 * static_cast<int64_t>(f) + 1) +
           (f + 1) + 1 + 2 + kOutputRows;
}

// Rings and rows inside one band's work memory.
class FilterRings {
  public:
    FilterRings(const AE_LineFilter& filter, uint8_t* memory)
        : primingLines_(filter.primingLines),
          window_(2 * filter.crossDistance + 1),
          stride_(filter.rowStride) {
        uint8_t* p = memory;
        input_ = p;
        p += static_cast<int64_t>(3) * primingLines_ * stride_;
        sums_ = reinterpret_cast<uint16_t*>(p);
        p += static_cast<int64_t>(3) * 2 * 2 * stride_;
        blurred_ = p;
        p += static_cast<int64_t>(3) * window_ * stride_;
        range_ = p;
        p += static_cast<int64_t>(filter.crossDistance + 1) * stride_;
        zero_ = p;
        p += stride_;
        scratch_ = reinterpret_cast<uint16_t*>(p);
        p += 2 * stride_;
        output_ = p;
        std::memset(zero_, 0, static_cast<size_t>(stride_));
    }

    uint8_t* Input(int64_t line, int c) const { return input_ + ((line % primingLines_) * 3 + c) * stride_; }
    // Sums of line j are made from those of line j - 1 alone: two slots.
    uint16_t* Sums(int64_t line, int c) const { return sums_ + ((line % 2) * 3 + c) * stride_; }
    uint8_t* Blurred(int64_t line, int c) const { return blurred_ + ((line % window_) * 3 + c) * stride_; }
    uint8_t* Range() const { return range_; }
    const uint8_t* Zero() const { return zero_; }
    uint16_t* Scratch() const { return scratch_; }
    uint8_t* Output(int row) const { return output_ + row * stride_; }

  private:
    int64_t primingLines_;
    int64_t window_;
    int64_t stride_;
    uint8_t* input_;
    uint16_t* sums_;
    uint8_t* blurred_;
    uint8_t* range_;
    uint8_t* zero_;
    uint16_t* scratch_;
    uint8_t* output_;
};

// Source lines of one band. Lines of the band itself are read from the
// image; when the filter runs in place, the lines the band reads beyond its
// own are written by its neighbours, so they come from a copy taken before
// any band ran.
struct BandSource {
    const uint8_t* image = nullptr;
    LineLayout layout{};
    int64_t first = 0, end = 0;  // the band's own lines
    const uint8_t* saved = nullptr;
    int64_t savedFirst = 0;  // image line of the copy's first line
    int64_t savedLineBytes = 0;
    int64_t savedOffset[3] = {0, 0, 0};

    const uint8_t* Channel(int64_t line, int c) const {
        if (saved != nullptr && (line < first || line >= end))
            return saved + (line - savedFirst) * savedLineBytes + savedOffset[c];
        return image + line * layout.lineStep + layout.channelOffset[c];
    }
};

// One band: its lines, work memory and source.
struct FilterBand {
    int64_t first = 0, end = 0;
    uint8_t* memory = nullptr;
    AlignedArray<uint8_t> ownMemory;
    AlignedArray<uint8_t> saved;  // not zeroed: every line read is copied in
    BandSource source;
};

// Input lines a band reads: from the top of the first blurred line's window
// to the bottom of the last one's (clamped to the image).
int64_t FirstInputLine(int64_t first, int32_t g, int32_t f) {
    return std::max<int64_t>(std::max<int64_t>(first, f) - f - g, 0);
}
int64_t LastInputLine(int64_t end, int64_t h, int32_t g, int32_t f) {
    return std::min<int64_t>(std::max<int64_t>(end - 1, f) + f + g, h - 1);
}

std::vector<FilterBand> SingleBand(const AE_LineFilter& filter) {
    std::vector<FilterBand> bands(1);
    bands[0].end = filter.height;
    bands[0].memory = filter.buffer.get();
    return bands;
}

// Bands of at least max(16, 2f + g) lines, as many as threads; the first
// uses the filter's work memory, the others their own. One band when that
// cannot be allocated.
std::vector<FilterBand> PlanBands(const AE_LineFilter& filter) {
    const int32_t g = filter.blurRadius, f = filter.crossDistance;
    const int64_t h = filter.height;
    const int64_t minLines = std::max<int64_t>(16, 2 * static_cast<int64_t>(f) + g);
    const int64_t count = std::max<int64_t>(1, std::min<int64_t>(cv::getNumThreads(), h / minLines));
    if (count == 1) return SingleBand(filter);
    std::vector<FilterBand> bands(static_cast<size_t>(count));
    const size_t bytes = static_cast<size_t>(BandRows(g, f)) * static_cast<size_t>(filter.rowStride);
    for (int64_t i = 0; i < count; ++i) {
        FilterBand& band = bands[static_cast<size_t>(i)];
        band.first = h * i / count;
        band.end = h * (i + 1) / count;
        if (i == 0) {
            band.memory = filter.buffer.get();
            continue;
        }
        band.ownMemory = MakeAlignedArray<uint8_t>(bytes);
        if (!band.ownMemory) return SingleBand(filter);
        band.memory = band.ownMemory.get();
    }
    return bands;
}

// Copies the lines `band` reads beyond its own from the image before any
// band writes in place; false when the copy cannot be allocated.
bool SaveNeighbourLines(const AE_LineFilter& filter, const uint8_t* source, const LineLayout& layout,
                        FilterBand& band) {
    const int32_t g = filter.blurRadius, f = filter.crossDistance;
    const int64_t n = filter.width;
    const int64_t lo = FirstInputLine(band.first, g, f), hi = LastInputLine(band.end, filter.height, g, f);
    const bool pixel = filter.layout == AV_PixelInt;
    // Bytes of one saved line: the pixel line up to its last colour byte,
    // or the three channel rows one after the other.
    const int64_t span = pixel ? layout.channelOffset[2] + (n - 1) * layout.pixelStep + 1 : n;
    const int64_t lineBytes = pixel ? span : 3 * n;
    band.saved = MakeAlignedArray<uint8_t>(static_cast<size_t>((hi - lo + 1) * lineBytes));
    if (!band.saved) return false;
    BandSource& src = band.source;
    src.saved = band.saved.get();
    src.savedFirst = lo;
    src.savedLineBytes = lineBytes;
    for (int c = 0; c < 3; ++c) src.savedOffset[c] = pixel ? layout.channelOffset[c] : c * n;
    for (int64_t line = lo; line <= hi; ++line) {
        if (line >= band.first && line < band.end) continue;
        uint8_t* to = band.saved.get() + (line - lo) * lineBytes;
        if (pixel) {
            std::memcpy(to, source + line * layout.lineStep, static_cast<size_t>(span));
        } else {
            for (int c = 0; c < 3; ++c)
                std::memcpy(to + c * n, source + line * layout.lineStep + layout.channelOffset[c],
                            static_cast<size_t>(n));
        }
    }
    return true;
}

// Filters lines first .. end - 1 of the image. The band's state at its
// first line is built directly (column sums over the window, the first
// blurred line from them), so that every band gives the bytes the single
// stream gives for its lines.
void FilterBandLines(const AE_LineFilter& filter, uint8_t* memory, const BandSource& src,
                     uint8_t* destination, int64_t first, int64_t end) {
    const FilterRings rings(filter, memory);
    const LineLayout& layout = src.layout;
    const int32_t n = static_cast<int32_t>(filter.width);
    const int64_t h = filter.height;
    const int32_t g = filter.blurRadius, f = filter.crossDistance;
    const uint8_t* table = filter.divisionTable.get();
    const int64_t firstBlurred = std::max<int64_t>(first, f) - f;

    // Input line i (the bottom line repeats below the image), through the
    // channel curves, into its ring slot.
    int64_t inputsLoaded = FirstInputLine(first, g, f);
    auto loadInputsUpTo = [&](int64_t last) {
        for (; inputsLoaded <= last; ++inputsLoaded) {
            const int64_t line = std::min(inputsLoaded, h - 1);
            const uint8_t* const channels[3] = {src.Channel(line, 0), src.Channel(line, 1),
                                                src.Channel(line, 2)};
            uint8_t* const rows[3] = {rings.Input(inputsLoaded, 0), rings.Input(inputsLoaded, 1),
                                      rings.Input(inputsLoaded, 2)};
            CurveRows(channels, layout.pixelStep, filter.curves, rows, n);
        }
    };

    // Blurred line j: column sums of lines j - g .. j + g (top and bottom
    // lines repeated), then the row mean.
    int64_t blurredMade = firstBlurred;
    auto makeBlurredUpTo = [&](int64_t last) {
        for (; blurredMade <= last; ++blurredMade) {
            const int64_t j = blurredMade;
            loadInputsUpTo(j + g);
            for (int c = 0; c < 3; ++c) {
                uint16_t* sums = rings.Sums(j, c);
                if (j == firstBlurred) {
                    // Lines above the image repeat the top line.
                    const int64_t top = j - g;
                    const uint8_t* topRow = rings.Input(std::max<int64_t>(top, 0), c);
                    const int32_t repeats = static_cast<int32_t>(std::max<int64_t>(-top, 0)) + 1;
                    for (int32_t x = 0; x < n; ++x) sums[x] = static_cast<uint16_t>(repeats * topRow[x]);
                    for (int64_t k = std::max<int64_t>(top, 0) + 1; k <= j + g; ++k) {
                        const uint8_t* row = rings.Input(k, c);
                        for (int32_t x = 0; x < n; ++x) sums[x] = static_cast<uint16_t>(sums[x] + row[x]);
                    }
                    WindowSumKernel(rings.Zero(), rings.Zero(), sums, sums, rings.Blurred(j, c), table,
                                    rings.Scratch(), g, n, filter.path);
                } else {
                    const int64_t leaving = j - g - 1;
                    WindowSumKernel(rings.Input(j + g, c), rings.Input(std::max<int64_t>(leaving, 0), c),
                                    sums, rings.Sums(j - 1, c), rings.Blurred(j, c), table, rings.Scratch(),
                                    g, n, filter.path);
                }
            }
        }
    };

    uint8_t* const base[3] = {rings.Output(0), rings.Output(1), rings.Output(2)};
    uint8_t* const looked[3] = {rings.Output(3), rings.Output(4), rings.Output(5)};
    for (int64_t y = first; y < end; ++y) {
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
        LocalRangeRow(above, middle, below, f, n, range, filter.path);

        const uint8_t* const in[3] = {rings.Input(y, 0), rings.Input(y, 1), rings.Input(y, 2)};
        const uint8_t* const blurred[3] = {rings.Blurred(y, 0), rings.Blurred(y, 1), rings.Blurred(y, 2)};
        BlendRows(in, blurred, range, filter.blendFirst, filter.blendSecond, base, n);
        LookupLutRow(filter.lut, base, looked, 1, n, filter.path);
        uint8_t* const line = destination + y * layout.lineStep;
        uint8_t* const out[3] = {line + layout.channelOffset[0], line + layout.channelOffset[1],
                                 line + layout.channelOffset[2]};
        FinalRow(looked, in, base, filter.finalTable, out, layout.pixelStep, n, filter.path);
    }
}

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
    filter.buffer = MakeAlignedArray<uint8_t>(static_cast<size_t>(BandRows(g, f)) * filter.rowStride);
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
    if (UseSse2(path) && r <= kMaxVectorRadius) {
        WindowSumKernelVector(add, remove, sumsOut, sumsIn, out, table, scratch, r, n);
        return;
    }
#else
    (void)path;
#endif
    WindowSumsScalar(add, remove, sumsOut, sumsIn, 0, n);
    for (int32_t x = 0; x < n; ++x) out[x] = table[sumsOut[x]];
    // Running horizontal sum; the edge values repeat beyond the line (the
    // indices are held inside, so short lines are covered as well). Between
    // the edges no index needs holding.
    const int32_t last = n - 1;
    uint32_t sum = static_cast<uint32_t>(r + 1) * out[0];
    for (int32_t k = 1; k <= r; ++k) sum += out[std::min(k, last)];
    const int32_t innerFrom = std::min(r, n), innerTo = std::max(innerFrom, n - r - 1);
    int32_t x = 0;
    for (; x < innerFrom; ++x) {
        scratch[x] = static_cast<uint16_t>(sum);
        sum += out[std::min(x + r + 1, last)];
        sum -= out[std::max(x - r, 0)];
    }
    for (; x < innerTo; ++x) {
        scratch[x] = static_cast<uint16_t>(sum);
        sum += static_cast<uint32_t>(out[x + r + 1]) - out[x - r];
    }
    for (; x < n; ++x) {
        scratch[x] = static_cast<uint16_t>(sum);
        sum += out[std::min(x + r + 1, last)];
        sum -= out[std::max(x - r, 0)];
    }
    for (x = 0; x < n; ++x) out[x] = table[scratch[x]];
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
    if (UseSse2(path))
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

    const LineLayout layout = LayoutOf(filter, alphaMode);
    const int64_t h = filter.height;
    std::vector<FilterBand> bands = PlanBands(filter);
    // In place, a band reads lines its neighbours write: those are copied
    // before any band runs. Source and destination are either one buffer or
    // apart.
    if (source == destination && bands.size() > 1) {
        for (FilterBand& band : bands) {
            if (!SaveNeighbourLines(filter, source, layout, band)) {
                bands = SingleBand(filter);
                break;
            }
        }
    }
    for (FilterBand& band : bands) {
        band.source.image = source;
        band.source.layout = layout;
        band.source.first = band.first;
        band.source.end = band.end;
    }
    if (bands.size() == 1) {
        FilterBandLines(filter, bands[0].memory, bands[0].source, destination, 0, h);
    } else {
        cv::parallel_for_(cv::Range(0, static_cast<int>(bands.size())), [&](const cv::Range& r) {
            for (int i = r.start; i < r.end; ++i) {
                const FilterBand& band = bands[static_cast<size_t>(i)];
                FilterBandLines(filter, band.memory, band.source, destination, band.first, band.end);
            }
        });
    }
    filter.lineCounter = 0;
    return 0;
}
