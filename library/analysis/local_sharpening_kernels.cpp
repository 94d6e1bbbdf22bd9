#include "analysis/local_sharpening_kernels.h"

#include <algorithm>

#include "analysis/hue_sector_mask.h"

#if ZIRIDA_HAVE_AVX2_FORMS
#include <immintrin.h>
#endif

namespace {

inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Column sums of the three lines, columns from .. w - 1.
void ColumnSums(const uint8_t* const above[3], const uint8_t* const line[3], const uint8_t* const below[3],
                uint16_t* const sums[3], int32_t from, int32_t w) {
    for (int n = 0; n < 3; ++n) {
        for (int32_t x = from; x < w; ++x)
            sums[n][x] = static_cast<uint16_t>(above[n][x] + line[n][x] + below[n][x]);
    }
}

// The reference decision for columns from .. to - 1 (1 <= from, to <= w - 1).
void SharpenPixelsScalar(const LocalSharpeningKernel& k, const uint8_t* const line[3],
                         const uint16_t* const sums[3], uint8_t* const out[3], int32_t from, int32_t to) {
    for (int32_t x = from; x < to; ++x) {
        int m[3];
        for (int n = 0; n < 3; ++n) m[n] = k.division[sums[n][x - 1] + sums[n][x] + sums[n][x + 1]];
        const int s = m[0] + m[1] + m[2];
        if (s <= k.t1) {
            for (int n = 0; n < 3; ++n) out[n][x] = static_cast<uint8_t>(m[n]);
            continue;
        }
        const int p0 = line[0][x], p1 = line[1][x], p2 = line[2][x];
        if (s <= k.t2) {
            out[0][x] = static_cast<uint8_t>(p0);
            out[1][x] = static_cast<uint8_t>(p1);
            out[2][x] = static_cast<uint8_t>(p2);
            continue;
        }
        const int u = (m[0] - m[1] + 255) >> 1;
        const int v = (m[2] - m[1] + 255) >> 1;
        const int f = (p0 + p1 + p2) / 3;
        const int mean = s / 3;
        // Sky first, then greens, then skin; everything else takes the last table.
        int table = 3;
        if (s >= k.windowLow[2] && s <= k.windowHigh[2] && HueMaskBit(k.masks[2], u, v))
            table = 2;
        else if (s >= k.windowLow[0] && s <= k.windowHigh[0] && HueMaskBit(k.masks[0], u, v))
            table = 0;
        else if (s >= k.windowLow[1] && s <= k.windowHigh[1] && HueMaskBit(k.masks[1], u, v))
            table = 1;
        const int delta = k.tables[table * 65536 + f * 256 + mean] - f;
        out[0][x] = Clamp255(p0 + delta);
        out[1][x] = Clamp255(p1 + delta);
        out[2][x] = Clamp255(p2 + delta);
    }
}

#if ZIRIDA_HAVE_AVX2_FORMS
// A limit compared with channel sums 0..765, moved into 16 bits without
// changing any comparison's outcome.
inline int16_t SumLimit(int32_t v) { return static_cast<int16_t>(std::min(std::max(v, -1), 766)); }

ZIRIDA_AVX2_TARGET inline __m256i Widen(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Column sums of sixteen columns from p on.
ZIRIDA_AVX2_TARGET inline __m256i ColumnSums16(const uint8_t* above, const uint8_t* line,
                                               const uint8_t* below, int32_t p) {
    return _mm256_add_epi16(_mm256_add_epi16(Widen(above + p), Widen(line + p)), Widen(below + p));
}

ZIRIDA_AVX2_TARGET inline __m256i Index32(__m128i lo16, __m128i hi16) {
    return _mm256_or_si256(_mm256_cvtepu16_epi32(lo16), _mm256_slli_epi32(_mm256_cvtepu16_epi32(hi16), 16));
}

// Byte entries of `table` at sixteen indices high x 65536 + low (16-bit
// parts; four bytes readable from each index).
ZIRIDA_AVX2_TARGET inline __m256i GatherBytes(const uint8_t* table, __m256i low, __m256i high) {
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const int* base = reinterpret_cast<const int*>(table);
    const __m256i first = Index32(_mm256_castsi256_si128(low), _mm256_castsi256_si128(high));
    const __m256i second = Index32(_mm256_extracti128_si256(low, 1), _mm256_extracti128_si256(high, 1));
    const __m256i lo = _mm256_and_si256(_mm256_i32gather_epi32(base, first, 1), byteMask);
    const __m256i hi = _mm256_and_si256(_mm256_i32gather_epi32(base, second, 1), byteMask);
    // Packing works within 128-bit halves: put the quadwords back in order.
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), 0xD8);
}

// Results of sixteen columns into the three output lines.
struct LineStore {
    uint8_t* const* out;
    ZIRIDA_AVX2_TARGET void operator()(int32_t x, const __m128i c[3]) const {
        for (int n = 0; n < 3; ++n) _mm_storeu_si128(reinterpret_cast<__m128i*>(out[n] + x), c[n]);
    }
};

// Columns 1 .. w - 2 when sixteen fit, the column sums made on the way, the
// results of sixteen columns handed to `store`; returns the first column
// left to the reference (w - 1, or 1 for lines of 17 columns or fewer).
template <class Store>
ZIRIDA_AVX2_TARGET int32_t SharpenPixelsAvx2(const LocalSharpeningKernel& k, const uint8_t* const above[3],
                                             const uint8_t* const line[3], const uint8_t* const below[3],
                                             const Store& store, int32_t w) {
    // (h + 4) x 7282 >> 16 is round(h / 9) for every 3x3 sum h <= 2295, and
    // t x 21846 >> 16 is t / 3 for every t <= 765: the error terms stay below
    // the distance of the quotient to the next integer.
    const __m256i nineRound = _mm256_set1_epi16(4), nineScale = _mm256_set1_epi16(7282);
    const __m256i third = _mm256_set1_epi16(21846);
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i t1 = _mm256_set1_epi16(SumLimit(k.t1)), t2 = _mm256_set1_epi16(SumLimit(k.t2));
    __m256i low[3], high[3], bit[3];
    for (int z = 0; z < 3; ++z) {
        low[z] = _mm256_set1_epi16(SumLimit(k.windowLow[z]));
        high[z] = _mm256_set1_epi16(SumLimit(k.windowHigh[z]));
        bit[z] = _mm256_set1_epi16(static_cast<int16_t>(1 << z));
    }
    const __m256i zero = _mm256_setzero_si256();
    if (w < 18) return 1;
    // The last block ends at column w - 2 and may overlap the one before:
    // its columns are worked out again from the same input lines and get the
    // same results.
    for (int32_t next = 1; next < w - 1; next += 16) {
        const int32_t x = std::min(next, w - 17);
        __m256i m[3], p[3];
        for (int n = 0; n < 3; ++n) {
            const __m256i h =
                _mm256_add_epi16(_mm256_add_epi16(ColumnSums16(above[n], line[n], below[n], x - 1),
                                                  ColumnSums16(above[n], line[n], below[n], x)),
                                 ColumnSums16(above[n], line[n], below[n], x + 1));
            m[n] = _mm256_mulhi_epu16(_mm256_add_epi16(h, nineRound), nineScale);
            p[n] = Widen(line[n] + x);
        }
        const __m256i s = _mm256_add_epi16(_mm256_add_epi16(m[0], m[1]), m[2]);
        const __m256i f = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_add_epi16(p[0], p[1]), p[2]), third);
        const __m256i mean = _mm256_mulhi_epu16(s, third);
        const __m256i u = _mm256_srli_epi16(_mm256_add_epi16(_mm256_sub_epi16(m[0], m[1]), c255), 1);
        const __m256i v = _mm256_srli_epi16(_mm256_add_epi16(_mm256_sub_epi16(m[2], m[1]), c255), 1);

        const __m256i zones = GatherBytes(k.zoneBits, _mm256_or_si256(_mm256_slli_epi16(u, 8), v), zero);
        __m256i ok[3];
        for (int z = 0; z < 3; ++z) {
            const __m256i outside =
                _mm256_or_si256(_mm256_cmpgt_epi16(low[z], s), _mm256_cmpgt_epi16(s, high[z]));
            const __m256i inMask = _mm256_cmpeq_epi16(_mm256_and_si256(zones, bit[z]), bit[z]);
            ok[z] = _mm256_andnot_si256(outside, inMask);
        }
        // Sky first, then greens, then skin, else the last table.
        __m256i table = _mm256_set1_epi16(3);
        table = _mm256_blendv_epi8(table, _mm256_set1_epi16(1), ok[1]);
        table = _mm256_blendv_epi8(table, zero, ok[0]);
        table = _mm256_blendv_epi8(table, _mm256_set1_epi16(2), ok[2]);
        const __m256i entry = GatherBytes(k.tables, _mm256_or_si256(_mm256_slli_epi16(f, 8), mean), table);
        const __m256i delta = _mm256_sub_epi16(entry, f);

        // Up to t1 the 3x3 means, up to t2 the pixel, above it the pixel
        // moved by the table's delta (packing limits to 0..255).
        const __m256i sharpen = _mm256_cmpgt_epi16(s, t2);
        const __m256i notDark = _mm256_cmpgt_epi16(s, t1);
        __m128i c[3];
        for (int n = 0; n < 3; ++n) {
            __m256i r = _mm256_blendv_epi8(p[n], _mm256_add_epi16(p[n], delta), sharpen);
            r = _mm256_blendv_epi8(m[n], r, notDark);
            c[n] = _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(r, r), 0xD8));
        }
        store(x, c);
    }
    return w - 1;
}
#endif

// The pixel size a constant, so that the compiler can unroll and vectorise.
template <int Step>
void SplitPixels(const uint8_t* pixels, uint8_t* const lines[3], int32_t from, int32_t w) {
    uint8_t* const l0 = lines[0];
    uint8_t* const l1 = lines[1];
    uint8_t* const l2 = lines[2];
    for (int32_t x = from; x < w; ++x) {
        const uint8_t* p = pixels + size_t(x) * Step;
        l0[x] = p[0];
        l1[x] = p[1];
        l2[x] = p[2];
    }
}

template <int Step>
void MergePixels(const uint8_t* const lines[3], uint8_t* pixels, int32_t from, int32_t to) {
    const uint8_t* const l0 = lines[0];
    const uint8_t* const l1 = lines[1];
    const uint8_t* const l2 = lines[2];
    for (int32_t x = from; x < to; ++x) {
        uint8_t* p = pixels + size_t(x) * Step;
        p[0] = l0[x];
        p[1] = l1[x];
        p[2] = l2[x];
    }
}

void SplitPixelRowScalar(const uint8_t* pixels, int32_t step, uint8_t* const lines[3], int32_t from,
                         int32_t w) {
    if (step == 3) return SplitPixels<3>(pixels, lines, from, w);
    if (step == 4) return SplitPixels<4>(pixels, lines, from, w);
    for (int32_t x = from; x < w; ++x)
        for (int n = 0; n < 3; ++n) lines[n][x] = pixels[size_t(x) * size_t(step) + size_t(n)];
}

void MergePixelRowScalar(const uint8_t* const lines[3], uint8_t* pixels, int32_t step, int32_t from,
                         int32_t to) {
    if (step == 3) return MergePixels<3>(lines, pixels, from, to);
    if (step == 4) return MergePixels<4>(lines, pixels, from, to);
    for (int32_t x = from; x < to; ++x)
        for (int n = 0; n < 3; ++n) pixels[size_t(x) * size_t(step) + size_t(n)] = lines[n][x];
}

#if ZIRIDA_HAVE_AVX2_FORMS
// Byte shuffles between Step sixteen-byte blocks of interleaved pixels and
// sixteen bytes of each channel line. A block byte at offset o (counted from
// the first colour byte) belongs to pixel o / Step, channel o % Step;
// channel 3 (Step 4) is the alpha byte of the next pixel or of this one.
template <int Step>
struct PixelShuffles {
    alignas(16) uint8_t split[3][Step][16];  // channel n from block r
    alignas(16) uint8_t merge[Step][3][16];  // block r from channel n
    alignas(16) uint8_t keep[Step][16];      // bytes of block r that are no colour byte

    PixelShuffles() {
        for (int r = 0; r < Step; ++r)
            for (int i = 0; i < 16; ++i) {
                const int o = 16 * r + i;
                for (int n = 0; n < 3; ++n) {
                    const int source = Step * i + n;
                    split[n][r][i] = source / 16 == r ? uint8_t(source % 16) : uint8_t(0x80);
                    merge[r][n][i] = o % Step == n ? uint8_t(o / Step) : uint8_t(0x80);
                }
                keep[r][i] = o % Step < 3 ? 0 : 0xFF;
            }
    }
};

template <int Step>
const PixelShuffles<Step>& Shuffles() {
    static const PixelShuffles<Step> s;
    return s;
}

ZIRIDA_AVX2_TARGET inline __m128i Load16(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
ZIRIDA_AVX2_TARGET inline __m128i Mask16(const uint8_t* p) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

// Sixteen bytes from `low` in the low half, from `high` in the high half.
ZIRIDA_AVX2_TARGET inline __m256i Load2x16(const uint8_t* low, const uint8_t* high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(low)), Load16(high), 1);
}
ZIRIDA_AVX2_TARGET inline __m256i Mask2x16(const uint8_t* p) {
    return _mm256_broadcastsi128_si256(Mask16(p));
}

// Thirty-two or sixteen pixels a step while the pixel after them still lies
// in the row, so that the blocks (which end with that pixel's alpha byte
// when alpha comes first) stay inside it; returns the first column left.
template <int Step>
ZIRIDA_AVX2_TARGET int32_t SplitPixelRowAvx2(const uint8_t* pixels, uint8_t* const lines[3], int32_t w) {
    const PixelShuffles<Step>& s = Shuffles<Step>();
    int32_t x = 0;
    // Thirty-two pixels: the low halves of the registers hold the first
    // sixteen, the high halves the next sixteen, so the same in-lane
    // shuffles serve both.
    for (; x + 32 < w; x += 32) {
        const uint8_t* p = pixels + size_t(x) * Step;
        __m256i block[Step];
        for (int r = 0; r < Step; ++r) block[r] = Load2x16(p + 16 * r, p + 16 * (Step + r));
        for (int n = 0; n < 3; ++n) {
            __m256i c = _mm256_shuffle_epi8(block[0], Mask2x16(s.split[n][0]));
            for (int r = 1; r < Step; ++r)
                c = _mm256_or_si256(c, _mm256_shuffle_epi8(block[r], Mask2x16(s.split[n][r])));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(lines[n] + x), c);
        }
    }
    for (; x + 16 < w; x += 16) {
        const uint8_t* p = pixels + size_t(x) * Step;
        __m128i block[Step];
        for (int r = 0; r < Step; ++r) block[r] = Load16(p + 16 * r);
        for (int n = 0; n < 3; ++n) {
            __m128i c = _mm_shuffle_epi8(block[0], Mask16(s.split[n][0]));
            for (int r = 1; r < Step; ++r)
                c = _mm_or_si128(c, _mm_shuffle_epi8(block[r], Mask16(s.split[n][r])));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(lines[n] + x), c);
        }
    }
    return x;
}

// Sixteen pixels from p on get the colour bytes c[0..2]; with four-byte
// pixels the other bytes of the blocks are written back as they were.
template <int Step>
ZIRIDA_AVX2_TARGET inline void MergeBlock16(const PixelShuffles<Step>& s, const __m128i c[3], uint8_t* p) {
    for (int r = 0; r < Step; ++r) {
        __m128i b = _mm_shuffle_epi8(c[0], Mask16(s.merge[r][0]));
        b = _mm_or_si128(b, _mm_shuffle_epi8(c[1], Mask16(s.merge[r][1])));
        b = _mm_or_si128(b, _mm_shuffle_epi8(c[2], Mask16(s.merge[r][2])));
        if (Step == 4) b = _mm_or_si128(b, _mm_and_si128(Load16(p + 16 * r), Mask16(s.keep[r])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * r), b);
    }
}

// Results of sixteen columns straight into the pixels (`pixels` at the
// first colour byte of column 0).
template <int Step>
struct PixelStore {
    uint8_t* pixels;
    const PixelShuffles<Step>& s = Shuffles<Step>();
    ZIRIDA_AVX2_TARGET void operator()(int32_t x, const __m128i c[3]) const {
        MergeBlock16<Step>(s, c, pixels + size_t(x) * Step);
    }
};

template <int Step>
ZIRIDA_AVX2_TARGET int32_t MergePixelRowAvx2(const uint8_t* const lines[3], uint8_t* pixels, int32_t from,
                                             int32_t to) {
    const PixelShuffles<Step>& s = Shuffles<Step>();
    int32_t x = from;
    for (; x + 32 < to; x += 32) {
        uint8_t* p = pixels + size_t(x) * Step;
        __m256i c[3];
        for (int n = 0; n < 3; ++n) c[n] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lines[n] + x));
        for (int r = 0; r < Step; ++r) {
            __m256i b = _mm256_shuffle_epi8(c[0], Mask2x16(s.merge[r][0]));
            b = _mm256_or_si256(b, _mm256_shuffle_epi8(c[1], Mask2x16(s.merge[r][1])));
            b = _mm256_or_si256(b, _mm256_shuffle_epi8(c[2], Mask2x16(s.merge[r][2])));
            if (Step == 4)
                b = _mm256_or_si256(
                    b, _mm256_and_si256(Load2x16(p + 16 * r, p + 16 * (Step + r)), Mask2x16(s.keep[r])));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * r), _mm256_castsi256_si128(b));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * (Step + r)), _mm256_extracti128_si256(b, 1));
        }
    }
    for (; x + 16 < to; x += 16) {
        __m128i c[3];
        for (int n = 0; n < 3; ++n) c[n] = Load16(lines[n] + x);
        MergeBlock16<Step>(s, c, pixels + size_t(x) * Step);
    }
    return x;
}
#endif

}  // namespace

void SplitPixelRow(const uint8_t* pixels, int32_t step, uint8_t* const lines[3], int32_t w, KernelPath path) {
    int32_t from = 0;
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path)) {
        if (step == 3) from = SplitPixelRowAvx2<3>(pixels, lines, w);
        if (step == 4) from = SplitPixelRowAvx2<4>(pixels, lines, w);
    }
#else
    (void)path;
#endif
    SplitPixelRowScalar(pixels, step, lines, from, w);
}

void MergePixelRow(const uint8_t* const lines[3], uint8_t* pixels, int32_t step, int32_t from, int32_t to,
                   KernelPath path) {
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path)) {
        if (step == 3) from = MergePixelRowAvx2<3>(lines, pixels, from, to);
        if (step == 4) from = MergePixelRowAvx2<4>(lines, pixels, from, to);
    }
#else
    (void)path;
#endif
    MergePixelRowScalar(lines, pixels, step, from, to);
}

void BuildZoneBits(const uint32_t* const masks[3], uint8_t* bits) {
    for (int u = 0; u < 256; ++u)
        for (int v = 0; v < 256; ++v) {
            uint8_t b = 0;
            for (int z = 0; z < 3; ++z)
                b = static_cast<uint8_t>(b | (HueMaskBit(masks[z], u, v) ? 1 << z : 0));
            bits[u * 256 + v] = b;
        }
}

bool LocalKernelUsesWide(KernelPath path) { return UseAvx2(path); }

void SharpenLocalLine(const LocalSharpeningKernel& k, const uint8_t* const above[3],
                      const uint8_t* const line[3], const uint8_t* const below[3], uint16_t* const sums[3],
                      uint8_t* const out[3], int32_t w, KernelPath path) {
    if (w < 3) return;
    int32_t from = 1;
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path) && k.zoneBits != nullptr)
        from = SharpenPixelsAvx2(k, above, line, below, LineStore{out}, w);
#else
    (void)path;
#endif
    // The reference reads the column sums left and right of its columns.
    ColumnSums(above, line, below, sums, from - 1, w);
    SharpenPixelsScalar(k, line, sums, out, from, w - 1);
}

void SharpenLocalPixels(const LocalSharpeningKernel& k, const uint8_t* const above[3],
                        const uint8_t* const line[3], const uint8_t* const below[3], uint16_t* const sums[3],
                        uint8_t* const out[3], uint8_t* pixels, int32_t step, int32_t w, KernelPath path) {
    if (w < 3) return;
    int32_t from = 1;
#if ZIRIDA_HAVE_AVX2_FORMS
    if (UseAvx2(path) && k.zoneBits != nullptr) {
        if (step == 3) from = SharpenPixelsAvx2(k, above, line, below, PixelStore<3>{pixels}, w);
        if (step == 4) from = SharpenPixelsAvx2(k, above, line, below, PixelStore<4>{pixels}, w);
    }
#endif
    ColumnSums(above, line, below, sums, from - 1, w);
    SharpenPixelsScalar(k, line, sums, out, from, w - 1);
    MergePixelRow(out, pixels, step, from, w - 1, path);
}
