/*
 * Line kernels for the classifier and its box filter, each with a plain loop and, when AVX2 forms
 * are compiled in and UseAvx2 accepts the path, a vector form. The box filter keeps 16-bit column
 * sums, which ColumnSumsStep and ColumnStep slide by adding one line and removing another, while
 * RowMeans averages along a line. A window sum becomes a mean through the division table, or in
 * the vector forms through Divider's multiply and shift. SplitChannels turns interleaved pixels
 * into three planes. ClassifyLinePass1 sets the bits of class-1 pixels and gathers class-2
 * statistics on detail values, and ClassifyLinePass2 clears the bits of pixels outside the keep
 * class, 32 pixels per word.
 */
#include "redeye/classifier_kernels.h"

#include <algorithm>
#include <cstring>

#include "redeye/pixel_classifier.h"

#if ZIRIDA_HAVE_AVX2_FORMS
#include <immintrin.h>
#endif

namespace {

// Detail centres colour minus local mean on 128: colour 10 over mean 200 gives -62, which is
// clamped to 0.
inline int32_t Detail(int32_t colour, int32_t mean) { return std::clamp(colour - mean + 128, 0, 255); }

inline bool In(const ClassifierClass& k, int32_t a0, int32_t a1, int32_t a2) {
    return InColourClass(k.table, k.lower, k.upper, a0, a1, a2);
}

// Pass 1 on the pixels x0 .. end - 1 of one plane word (x0 a multiple of 32).
void Pass1Word(const uint8_t* const raw[3], const uint8_t* const mean[3], int32_t x0, int32_t end,
               const ClassifierClass& class1, const ClassifierClass& class2, uint32_t* seg,
               ClassifierStats& stats) {
    uint32_t bits = 0;
    for (int32_t x = x0; x < end; ++x) {
        // Bit x - x0 of word x0 / 32 marks a class-1 pixel judged on raw colours; the word is ORed
        // in, so bits already set in the plane stay set.
        bits |= static_cast<uint32_t>(In(class1, raw[0][x], raw[1][x], raw[2][x])) << (x - x0);
        const int32_t d0 = Detail(raw[0][x], mean[0][x]), d1 = Detail(raw[1][x], mean[1][x]),
                      d2 = Detail(raw[2][x], mean[2][x]);
        // Class 2 is judged on detail values; each member adds one to the count and its values to
        // the three channel sums.
        if (In(class2, d0, d1, d2)) {
            ++stats.count;
            stats.sum[0] += static_cast<uint64_t>(d0);
            stats.sum[1] += static_cast<uint64_t>(d1);
            stats.sum[2] += static_cast<uint64_t>(d2);
        }
    }
    seg[x0 >> 5] |= bits;
}

// Pass 2 on the pixels x0 .. end - 1 of one plane word.
void Pass2Word(const uint8_t* const raw[3], const uint8_t* const mean[3], int32_t x0, int32_t end,
               const ClassifierClass& keep, uint32_t* plane) {
    uint32_t& word = plane[x0 >> 5];
    // A word with no bits set has nothing to clear, so the class tests are skipped.
    if (word == 0) return;
    uint32_t cleared = 0;
    for (int32_t x = x0; x < end; ++x)
        if (!In(keep, Detail(raw[0][x], mean[0][x]), Detail(raw[1][x], mean[1][x]),
                Detail(raw[2][x], mean[2][x])))
            cleared |= 1u << (x - x0);
    // Only bits x0 .. end - 1 can be cleared; the other bits keep their value.
    word &= ~cleared;
}

#if ZIRIDA_HAVE_AVX2_FORMS
// The rounded quotient of a window sum s <= 255 d by d = 2r + 1, that is
// (s + r) / d truncated (d is odd: no quotient ends in one half), as an
// unsigned multiply-high by m = ceil(2^(16+k) / d) and a shift by k, where
// 2^k <= d < 2^(k+1). With m = 2^(16+k) / d + e, e < 1, the product is
// (s + r) / d + (s + r) e / 2^(16+k); the added part stays below 1 / d, too
// little to reach the next integer, because s + r < 256 d and
// 256 d^2 < 2^(16+k) for every d up to 129. A test compares every sum for
// every radius with the division table.
struct Divider {
    uint16_t r;
    uint16_t magic;
    int32_t shift;
    explicit Divider(int32_t radius) : r(static_cast<uint16_t>(radius)), magic(0), shift(0) {
        const uint32_t d = 2 * static_cast<uint32_t>(radius) + 1;
        while ((2u << shift) <= d) ++shift;
        // Example: radius 1 gives d = 3, shift 1 and magic ceil(2^17 / 3) = 43691. A full window
        // of 765 plus r = 1 gives 766 x 43691 >> 16 = 510, then >> 1 = 255, the same as 766 / 3
        // truncated.
        magic = static_cast<uint16_t>(((1u << (16 + shift)) + d - 1) / d);
    }
};

ZIRIDA_AVX2_TARGET inline __m128i Means16(__m256i sums, const Divider& div) {
    const __m256i q = _mm256_srl_epi16(
        _mm256_mulhi_epu16(_mm256_add_epi16(sums, _mm256_set1_epi16(static_cast<int16_t>(div.r))),
                           _mm256_set1_epi16(static_cast<int16_t>(div.magic))),
        _mm_cvtsi32_si128(div.shift));
    // Each 128-bit half is packed on its own so the 16 means come out in order, because a
    // whole-register pack would interleave the halves. Every quotient is at most 255, so the
    // saturating pack clips nothing.
    return _mm_packus_epi16(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1));
}

ZIRIDA_AVX2_TARGET void ColumnSumsStepAvx2(const uint8_t* add, const uint8_t* remove, uint16_t* sums,
                                           int32_t count) {
    int32_t i = 0;
    // Handles sixteen 16-bit sums per step, wrapping like the tail loop; a null remove means the
    // line is only added.
    for (; i + 16 <= count; i += 16) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i));
        s = _mm256_add_epi16(
            s, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(add + i))));
        if (remove != nullptr)
            s = _mm256_sub_epi16(
                s, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(remove + i))));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i), s);
    }
    for (; i < count; ++i)
        sums[i] = static_cast<uint16_t>(sums[i] + add[i] - (remove != nullptr ? remove[i] : 0));
}

ZIRIDA_AVX2_TARGET void ColumnStepAvx2(const uint8_t* add, const uint8_t* remove, uint16_t* sums,
                                       const uint8_t* division, int32_t r, uint8_t* out, int32_t count) {
    const Divider div(r);
    int32_t i = 0;
    // The vector form reads remove with no null check, unlike ColumnSumsStep, and writes the sums
    // and means in one pass over each 16 columns.
    for (; i + 16 <= count; i += 16) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i));
        s = _mm256_add_epi16(
            s, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(add + i))));
        s = _mm256_sub_epi16(
            s, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(remove + i))));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i), s);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), Means16(s, div));
    }
    // Tail columns update their sums and look the mean up in the division table.
    for (; i < count; ++i) {
        sums[i] = static_cast<uint16_t>(sums[i] + add[i] - remove[i]);
        out[i] = division[sums[i]];
    }
}

ZIRIDA_AVX2_TARGET void ColumnMeansAvx2(const uint16_t* sums, const uint8_t* division, int32_t r,
                                        uint8_t* out, int32_t count) {
    const Divider div(r);
    int32_t i = 0;
    for (; i + 16 <= count; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         Means16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i)), div));
    // Columns past the last full group of 16 use the division table.
    for (; i < count; ++i) out[i] = division[sums[i]];
}

// Byte shuffles that gather channel k of sixteen pixels from source block
// s (16 bytes) of a group of 16 x step bytes; 0x80 clears a byte.
struct SplitMasks {
    uint8_t m[4][3][16];
};

constexpr SplitMasks MakeSplitMasks(int32_t step, int32_t offset) {
    SplitMasks masks{};
    for (int32_t s = 0; s < 4; ++s)
        for (int32_t k = 0; k < 3; ++k)
            for (int32_t p = 0; p < 16; ++p) {
                // Byte g of the 16 x step group holds channel k of pixel p; source block g / 16
                // supplies it at position g % 16, and every other block gets 0x80. Example: step
                // 3, pixel 5, channel 2 gives g = 17, which is byte 1 of block 1.
                const int32_t g = step * p + offset + k;
                masks.m[s][k][p] = g / 16 == s ? static_cast<uint8_t>(g % 16) : 0x80;
            }
    return masks;
}

constexpr SplitMasks kSplit3 = MakeSplitMasks(3, 0);
constexpr SplitMasks kSplit4 = MakeSplitMasks(4, 0);
// With step 4 and offset 1, the channels are bytes 1 to 3 of each pixel, skipping byte 0.
constexpr SplitMasks kSplit4Alpha = MakeSplitMasks(4, 1);

// Sixteen pixels per step: byte shuffles of each 16-byte source gather the
// bytes of one channel, ORed together.
template <int32_t Step>
ZIRIDA_AVX2_TARGET void SplitChannelsAvx2(const uint8_t* in, const SplitMasks& masks, int32_t offset,
                                          int32_t width, uint8_t* const out[3]) {
    // The masks for each block and channel are loaded once; a Step of 3 uses only the first three
    // blocks of each mask.
    __m128i m[Step][3];
    for (int32_t s = 0; s < Step; ++s)
        for (int32_t k = 0; k < 3; ++k)
            m[s][k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks.m[s][k]));
    int32_t x = 0;
    // A group reads whole 16-byte sources: it must end inside the line.
    for (; x + 16 <= width; x += 16) {
        const uint8_t* p = in + static_cast<int64_t>(x) * Step;
        __m128i src[Step];
        for (int32_t s = 0; s < Step; ++s)
            src[s] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * s));
        for (int32_t k = 0; k < 3; ++k) {
            __m128i acc = _mm_shuffle_epi8(src[0], m[0][k]);
            for (int32_t s = 1; s < Step; ++s) acc = _mm_or_si128(acc, _mm_shuffle_epi8(src[s], m[s][k]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[k] + x), acc);
        }
    }
    // Tail pixels read their bytes one at a time.
    for (; x < width; ++x)
        for (int32_t k = 0; k < 3; ++k) out[k][x] = in[static_cast<int64_t>(x) * Step + offset + k];
}

// The line with r copies of its edge values on either side, its running
// totals (16-bit, wrapping: the difference of two totals is a window's sum,
// below 2^16) and the window sums as their differences. `scratch` holds
// the padded line (width + 2r bytes) and then its totals (width + 2r + 1).
ZIRIDA_AVX2_TARGET void RowMeansAvx2(const uint8_t* in, const uint8_t* division, uint8_t* scratch, int32_t r,
                                     int32_t n, uint8_t* out) {
    const int32_t padded = n + 2 * r;
    uint8_t* line = scratch;
    // Edge replication places r copies of the first and last value around the line.
    std::memset(line, in[0], static_cast<size_t>(r));
    std::memcpy(line + r, in, static_cast<size_t>(n));
    std::memset(line + r + n, in[n - 1], static_cast<size_t>(r));
    // Totals start at the next multiple of 32 bytes after the padded line, which matches
    // RowMeansScratchBytes.
    uint16_t* totals = reinterpret_cast<uint16_t*>(scratch + ((padded + 31) & ~31));
    totals[0] = 0;
    // The carry into each block is the previous carry plus the block's own
    // total: one addition on the dependency chain per block.
    __m256i carry = _mm256_setzero_si256();
    int32_t x = 0;
    for (; x + 16 <= padded; x += 16) {
        __m256i v = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x)));
        // Three shift-and-add steps, by 1, 2 and 4 words, give prefix sums of the eight words in
        // each 128-bit half, because byte shifts do not cross halves.
        v = _mm256_add_epi16(v, _mm256_slli_si256(v, 2));
        v = _mm256_add_epi16(v, _mm256_slli_si256(v, 4));
        v = _mm256_add_epi16(v, _mm256_slli_si256(v, 8));
        // The upper half adds the last total of the lower half.
        __m256i low = _mm256_permute2x128_si256(v, v, 0x08);
        low = _mm256_shufflehi_epi16(low, 0xFF);
        v = _mm256_add_epi16(v, _mm256_unpackhi_epi64(low, low));
        // blockTotal is word 15 of the block's prefix sums, spread over all sixteen words.
        __m256i top = _mm256_shufflehi_epi16(v, 0xFF);
        top = _mm256_unpackhi_epi64(top, top);
        const __m256i blockTotal = _mm256_permute2x128_si256(top, top, 0x11);
        // totals[x + 1 .. x + 16] are the block's prefix sums plus the total of all earlier
        // blocks.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(totals + x + 1), _mm256_add_epi16(v, carry));
        carry = _mm256_add_epi16(carry, blockTotal);
    }
    // Remaining bytes extend the totals one at a time.
    for (; x < padded; ++x) totals[x + 1] = static_cast<uint16_t>(totals[x] + line[x]);

    const Divider div(r);
    const int32_t d = 2 * r + 1;
    for (x = 0; x + 16 <= n; x += 16) {
        // totals[x + d] - totals[x] sums padded bytes x .. x + 2r, which is the window centred on
        // input pixel x.
        const __m256i ahead = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(totals + x + d));
        const __m256i behind = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(totals + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), Means16(_mm256_sub_epi16(ahead, behind), div));
    }
    for (; x < n; ++x) out[x] = division[static_cast<uint16_t>(totals[x + d] - totals[x])];
}

// The detail values of 32 pixels: clamp(c - m + 128, 0, 255) is
// (128 + (c - m)) - (m - c) in saturating bytes.
ZIRIDA_AVX2_TARGET inline __m256i Detail32(const uint8_t* raw, const uint8_t* mean) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(raw));
    const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mean));
    const __m256i half = _mm256_set1_epi8(static_cast<char>(0x80));
    // Example: c 10, m 200 gives 0 + 128 = 128, minus 190 saturating to 0; c 200, m 10 gives 190 +
    // 128 saturating to 255, minus 0 staying 255. Both match Detail.
    return _mm256_subs_epu8(_mm256_adds_epu8(_mm256_subs_epu8(c, m), half), _mm256_subs_epu8(m, c));
}

// Bytes 8g .. 8g + 7 of 32 as 32-bit lanes.
ZIRIDA_AVX2_TARGET inline __m256i Group(__m256i bytes, int g) {
    const __m128i half = g < 2 ? _mm256_castsi256_si128(bytes) : _mm256_extracti128_si256(bytes, 1);
    return _mm256_cvtepu8_epi32((g & 1) != 0 ? _mm_srli_si128(half, 8) : half);
}

// Lanes whose triple is in the class: all ones, else zero.
ZIRIDA_AVX2_TARGET inline __m256i ClassLanes(const ClassifierClass& k, __m256i a0, __m256i a1, __m256i a2) {
    const __m256i offset = _mm256_set1_epi32(255);
    // Vector class test: row (a0 - a1 + 255) / 2 and column (a2 - a1 + 255) / 2, each 0..255, pick
    // bit col % 32 of word row x 8 + col / 32; the triple's sum must also lie in lower..upper
    // inclusive.
    const __m256i row = _mm256_srli_epi32(_mm256_add_epi32(_mm256_sub_epi32(a0, a1), offset), 1);
    const __m256i col = _mm256_srli_epi32(_mm256_add_epi32(_mm256_sub_epi32(a2, a1), offset), 1);
    const __m256i index = _mm256_or_si256(_mm256_slli_epi32(row, 3), _mm256_srli_epi32(col, 5));
    const __m256i words = _mm256_i32gather_epi32(reinterpret_cast<const int*>(k.table), index, 4);
    // Moving the bit to the sign position and shifting back arithmetically spreads it across the
    // whole lane.
    const __m256i bit = _mm256_srai_epi32(
        _mm256_slli_epi32(_mm256_srlv_epi32(words, _mm256_and_si256(col, _mm256_set1_epi32(31))), 31), 31);
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(a0, a1), a2);
    const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(k.lower), sum),
                                            _mm256_cmpgt_epi32(sum, _mm256_set1_epi32(k.upper)));
    return _mm256_andnot_si256(outside, bit);
}

ZIRIDA_AVX2_TARGET inline uint32_t LaneBits(__m256i lanes) {
    // Takes the sign bit of each 32-bit lane, giving one bit per pixel of the group.
    return static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(lanes)));
}

ZIRIDA_AVX2_TARGET inline uint64_t LaneTotal(__m256i v) {
    alignas(32) uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
    uint64_t total = 0;
    for (uint32_t lane : lanes) total += lane;
    return total;
}

// Adds the lane sums to stats and zeroes the accumulators for the next run of words.
ZIRIDA_AVX2_TARGET inline void FlushLaneSums(__m256i acc[4], ClassifierStats& stats) {
    for (int k = 0; k < 3; ++k) stats.sum[k] += LaneTotal(acc[k]);
    stats.count += LaneTotal(acc[3]);
    for (int k = 0; k < 4; ++k) acc[k] = _mm256_setzero_si256();
}

ZIRIDA_AVX2_TARGET void ClassifyLinePass1Avx2(const uint8_t* const raw[3], const uint8_t* const mean[3],
                                              int32_t width, const ClassifierClass& class1,
                                              const ClassifierClass& class2, uint32_t* seg,
                                              ClassifierStats& stats) {
    // Lane sums of the detail values and lane counts of the class-2 pixels;
    // they grow by at most 4 x 255 a word: emptied every 4096 words.
    __m256i acc[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                      _mm256_setzero_si256()};
    int32_t x0 = 0, words = 0;
    for (; x0 + 32 <= width; x0 += 32) {
        const __m256i c[3] = {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(raw[0] + x0)),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(raw[1] + x0)),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(raw[2] + x0))};
        const __m256i d[3] = {Detail32(raw[0] + x0, mean[0] + x0), Detail32(raw[1] + x0, mean[1] + x0),
                              Detail32(raw[2] + x0, mean[2] + x0)};
        uint32_t bits1 = 0;
        for (int g = 0; g < 4; ++g) {
            // Group g covers pixels 8g .. 8g + 7, so its bits go to positions 8g .. 8g + 7 of the
            // word.
            bits1 |= LaneBits(ClassLanes(class1, Group(c[0], g), Group(c[1], g), Group(c[2], g))) << (8 * g);
            const __m256i d0 = Group(d[0], g), d1 = Group(d[1], g), d2 = Group(d[2], g);
            const __m256i in2 = ClassLanes(class2, d0, d1, d2);
            acc[0] = _mm256_add_epi32(acc[0], _mm256_and_si256(d0, in2));
            acc[1] = _mm256_add_epi32(acc[1], _mm256_and_si256(d1, in2));
            acc[2] = _mm256_add_epi32(acc[2], _mm256_and_si256(d2, in2));
            // A member lane holds -1, so subtracting it counts one.
            acc[3] = _mm256_sub_epi32(acc[3], in2);
        }
        seg[x0 >> 5] |= bits1;
        // 4096 words add at most 4096 x 4 x 255 = 4177920 to a lane, far below 2^32.
        if (++words == 4096) {
            FlushLaneSums(acc, stats);
            words = 0;
        }
    }
    FlushLaneSums(acc, stats);
    // A tail of fewer than 32 pixels goes through the plain word routine.
    if (x0 < width) Pass1Word(raw, mean, x0, width, class1, class2, seg, stats);
}

ZIRIDA_AVX2_TARGET void ClassifyLinePass2Avx2(const uint8_t* const raw[3], const uint8_t* const mean[3],
                                              int32_t width, const ClassifierClass& keep, uint32_t* plane) {
    int32_t x0 = 0;
    for (; x0 + 32 <= width; x0 += 32) {
        uint32_t& word = plane[x0 >> 5];
        if (word == 0) continue;
        const __m256i d[3] = {Detail32(raw[0] + x0, mean[0] + x0), Detail32(raw[1] + x0, mean[1] + x0),
                              Detail32(raw[2] + x0, mean[2] + x0)};
        uint32_t bits = 0;
        for (int g = 0; g < 4; ++g)
            bits |= LaneBits(ClassLanes(keep, Group(d[0], g), Group(d[1], g), Group(d[2], g))) << (8 * g);
        // ANDing keeps only set bits whose pixel is in the keep class, which equals clearing the
        // others.
        word &= bits;
    }
    if (x0 < width) Pass2Word(raw, mean, x0, width, keep, plane);
}
#endif

}  // namespace

void ColumnSumsStep(const uint8_t* add, const uint8_t* remove, uint16_t* sums, int32_t count,
                    KernelPath path) {
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path)) {
        ColumnSumsStepAvx2(add, remove, sums, count);
        return;
    }
#endif
    (void)path;
    // Adds one line and, unless remove is null, subtracts another; the sums wrap at 16 bits.
    if (remove == nullptr)
        for (int32_t i = 0; i < count; ++i) sums[i] = static_cast<uint16_t>(sums[i] + add[i]);
    else
        for (int32_t i = 0; i < count; ++i) sums[i] = static_cast<uint16_t>(sums[i] + add[i] - remove[i]);
}

void ColumnMeans(const uint16_t* sums, const uint8_t* division, int32_t r, uint8_t* out, int32_t count,
                 KernelPath path) {
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path)) {
        ColumnMeansAvx2(sums, division, r, out, count);
        return;
    }
#endif
    (void)path;
    (void)r;
    // The plain form looks every sum up in the division table; r is used only by the vector form.
    for (int32_t i = 0; i < count; ++i) out[i] = division[sums[i]];
}

void ColumnStep(const uint8_t* add, const uint8_t* remove, uint16_t* sums, const uint8_t* division, int32_t r,
                uint8_t* out, int32_t count, KernelPath path) {
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path)) {
        ColumnStepAvx2(add, remove, sums, division, r, out, count);
        return;
    }
#endif
    // The plain form makes two passes over the columns, where the vector form makes one fused
    // pass.
    ColumnSumsStep(add, remove, sums, count, path);
    ColumnMeans(sums, division, r, out, count, path);
}

void SplitChannels(const uint8_t* in, int32_t step, int32_t offset, int32_t width, uint8_t* const out[3],
                   KernelPath path) {
#if ZIRIDA_HAVE_AVX2_FORMS
    // Vector forms exist for step 3 at offset 0 and for step 4 at offset 0 or 1; every other
    // layout takes the plain loop.
    if (UseAvx2(path) && step == 3 && offset == 0) {
        SplitChannelsAvx2<3>(in, kSplit3, offset, width, out);
        return;
    }
    if (UseAvx2(path) && step == 4 && (offset == 0 || offset == 1)) {
        SplitChannelsAvx2<4>(in, offset == 0 ? kSplit4 : kSplit4Alpha, offset, width, out);
        return;
    }
#endif
    (void)path;
    const uint8_t* px = in + offset;
    for (int32_t x = 0; x < width; ++x, px += step) {
        out[0][x] = px[0];
        out[1][x] = px[1];
        out[2][x] = px[2];
    }
}

int64_t RowMeansScratchBytes(int32_t r, int32_t width) {
    const int64_t padded = int64_t{width} + 2 * int64_t{r};
    // Example: r 2 and width 100 give padded 104, which rounds to 128 line bytes, plus 2 x 105
    // bytes of 16-bit totals, 338 in all.
    return ((padded + 31) & ~int64_t{31}) + 2 * (padded + 1);
}

void RowMeans(const uint8_t* in, const uint8_t* division, uint8_t* scratch, int32_t r, int32_t width,
              uint8_t* out, KernelPath path) {
    // An empty line returns before in[0] is read.
    if (width <= 0) return;
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path)) {
        RowMeansAvx2(in, division, scratch, r, width, out);
        return;
    }
#endif
    (void)path;
    (void)scratch;
    const int32_t last = width - 1;
    // Builds the first window with edge replication: r + 1 copies of in[0] plus in[1 .. r],
    // clamped to the last pixel. Example: r 1 and in 10, 20, 30 give sums 40, 60 and 80 for the
    // three outputs.
    uint32_t sum = static_cast<uint32_t>(r + 1) * in[0];
    for (int32_t k = 1; k <= r; ++k) sum += in[std::min(k, last)];
    for (int32_t x = 0; x < width; ++x) {
        out[x] = division[sum];
        // Slides on: the pixel entering at x + r + 1 and the one leaving at x - r are clamped to
        // the line, which repeats the edge values.
        sum += in[std::min(x + r + 1, last)];
        sum -= in[std::max(x - r, 0)];
    }
}

void ClassifyLinePass1(const uint8_t* const raw[3], const uint8_t* const mean[3], int32_t width,
                       const ClassifierClass& class1, const ClassifierClass& class2, uint32_t* seg,
                       ClassifierStats& stats, KernelPath path) {
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path)) {
        ClassifyLinePass1Avx2(raw, mean, width, class1, class2, seg, stats);
        return;
    }
#endif
    (void)path;
    // Each word covers 32 pixels; the last may cover fewer.
    for (int32_t x0 = 0; x0 < width; x0 += 32)
        Pass1Word(raw, mean, x0, std::min(x0 + 32, width), class1, class2, seg, stats);
}

void ClassifyLinePass2(const uint8_t* const raw[3], const uint8_t* const mean[3], int32_t width,
                       const ClassifierClass& keep, uint32_t* plane, KernelPath path) {
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path)) {
        ClassifyLinePass2Avx2(raw, mean, width, keep, plane);
        return;
    }
#endif
    (void)path;
    for (int32_t x0 = 0; x0 < width; x0 += 32)
        Pass2Word(raw, mean, x0, std::min(x0 + 32, width), keep, plane);
}
