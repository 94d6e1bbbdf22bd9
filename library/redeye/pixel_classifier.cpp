#include "redeye/pixel_classifier.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pipeline/line_filter.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"
#include "zarada_64.h"

#if ZIRIDA_HAVE_SSE2
#include <emmintrin.h>
#endif

namespace {

// Lines of the buffer: raw rings 3 (2r + 2), column sums 3 x 2 (16 bits per
// pixel), mean rings 3 (r + 1), the zero line and a 16-bit scratch line.
int64_t BufferLines(int32_t r) { return 9 * int64_t{r} + 18; }

inline uint8_t* RawLine(AE_PixelClassifier& c, int32_t plane, int64_t line) {
    return c.raw[plane][line % (2 * c.radius + 2)];
}
inline uint8_t* MeanLine(AE_PixelClassifier& c, int32_t plane, int64_t line) {
    return c.mean[plane][line % (c.radius + 1)];
}

// Mean line of line `centre` from the previous column sums, the entering
// and the leaving raw line (the top line stands in for those above).
void MakeNextMean(AE_PixelClassifier& c) {
    const int64_t centre = c.meansMade;
    const int32_t r = c.radius;
    for (int32_t k = 0; k < 3; ++k)
        WindowSumKernel(RawLine(c, k, centre + r), RawLine(c, k, std::max<int64_t>(centre - r - 1, 0)),
                        c.sums[k], c.sums[k], MeanLine(c, k, centre), c.division, c.scratch, r, c.width);
    ++c.meansMade;
}

// Address of image line `line` (clamped to the image) and the distance
// between its channel lines.
struct LineSource {
    const uint8_t* data;
    int64_t lineStep;
    int64_t height;
    const uint8_t* Line(int64_t line) const { return data + std::min(line, height - 1) * lineStep; }
};

LineSource SourceOf(const AE_PixelClassifier& c, const uint8_t* data, int32_t interleave) {
    const int64_t bpl = c.bytesPerLine;
    return {data, interleave == AV_LineInt ? 3 * bpl : bpl, c.height};
}

// Drives a pass: feeds lines 0 .. 2r, then classifies every image line L
// with classify(L, rawSlot, meanSlot) and feeds the next line.
template <class Classify>
void RunPass(AE_PixelClassifier& c, const uint8_t* data, int32_t interleave, int32_t alphaPosition,
             Classify&& classify) {
    c.interleave = interleave;
    c.linesFed = c.meansMade = c.linesClassified = 0;
    c.lineCounter = 0;
    const LineSource source = SourceOf(c, data, interleave);
    const int32_t n = c.windowSize;
    for (int32_t i = 0; i < n; ++i) BoxFilterAddLine(c, source.Line(i), alphaPosition);
    for (int64_t line = 0; line < c.height; ++line) {
        const uint8_t* raw[3] = {RawLine(c, 0, line), RawLine(c, 1, line), RawLine(c, 2, line)};
        const uint8_t* mean[3] = {MeanLine(c, 0, line), MeanLine(c, 1, line), MeanLine(c, 2, line)};
        classify(line, raw, mean);
        ++c.linesClassified;
        if (c.meansMade < c.height) {
            BoxFilterAddLine(c, source.Line(c.linesFed), alphaPosition);
            MakeNextMean(c);
        }
    }
    c.lineCounter = 0;
}

inline int32_t Detail(int32_t colour, int32_t mean) { return std::clamp(colour - mean + 128, 0, 255); }

// The passes look at a line in chunks: first the colour-difference codes
// (row x 256 + column) and byte sums of the chunk's triples, then the
// table bits of those codes.
constexpr int32_t kChunk = 64;

struct ChunkCodes {
    uint16_t code[kChunk];
    uint16_t sum[kChunk];
    bool In(int32_t i, const uint32_t* table, int32_t lower, int32_t upper) const {
        const uint32_t c = code[i];
        return sum[i] >= lower && sum[i] <= upper && ((table[c >> 5] >> (c & 31)) & 1u) != 0;
    }
};

inline void StoreCode(ChunkCodes& out, int32_t i, int32_t a0, int32_t a1, int32_t a2) {
    out.code[i] = static_cast<uint16_t>(((a0 - a1 + 255) >> 1) << 8 | ((a2 - a1 + 255) >> 1));
    out.sum[i] = static_cast<uint16_t>(a0 + a1 + a2);
}

// Codes of the triples x0 .. x0 + count - 1: of the colours when `mean` is
// null, else of the detail values.
void ChunkCodesScalar(const uint8_t* const raw[3], const uint8_t* const* mean, int32_t x0, int32_t count,
                      ChunkCodes& out, int32_t from = 0) {
    for (int32_t i = from; i < count; ++i) {
        const int32_t x = x0 + i;
        if (mean == nullptr)
            StoreCode(out, i, raw[0][x], raw[1][x], raw[2][x]);
        else
            StoreCode(out, i, Detail(raw[0][x], mean[0][x]), Detail(raw[1][x], mean[1][x]),
                      Detail(raw[2][x], mean[2][x]));
    }
}

#if ZIRIDA_HAVE_SSE2
// Sixteen triples at a time; the detail value clamp(c - m + 128, 0, 255) is
// (128 + (c - m)) - (m - c) in saturating bytes.
void ChunkCodesVector(const uint8_t* const raw[3], const uint8_t* const* mean, int32_t x0, int32_t count,
                      ChunkCodes& out) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i offset = _mm_set1_epi16(255);
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i a[3];
        for (int k = 0; k < 3; ++k) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw[k] + x0 + i));
            if (mean == nullptr) {
                a[k] = c;
            } else {
                const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mean[k] + x0 + i));
                a[k] = _mm_subs_epu8(_mm_adds_epu8(_mm_subs_epu8(c, m), half), _mm_subs_epu8(m, c));
            }
        }
        for (int part = 0; part < 2; ++part) {
            const __m128i a0 = part == 0 ? _mm_unpacklo_epi8(a[0], zero) : _mm_unpackhi_epi8(a[0], zero);
            const __m128i a1 = part == 0 ? _mm_unpacklo_epi8(a[1], zero) : _mm_unpackhi_epi8(a[1], zero);
            const __m128i a2 = part == 0 ? _mm_unpacklo_epi8(a[2], zero) : _mm_unpackhi_epi8(a[2], zero);
            const __m128i row = _mm_srli_epi16(_mm_add_epi16(_mm_sub_epi16(a0, a1), offset), 1);
            const __m128i col = _mm_srli_epi16(_mm_add_epi16(_mm_sub_epi16(a2, a1), offset), 1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out.code + i + 8 * part),
                             _mm_or_si128(_mm_slli_epi16(row, 8), col));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out.sum + i + 8 * part),
                             _mm_add_epi16(_mm_add_epi16(a0, a1), a2));
        }
    }
    ChunkCodesScalar(raw, mean, x0, count, out, i);
}
#endif

void MakeChunkCodes(const uint8_t* const raw[3], const uint8_t* const* mean, int32_t x0, int32_t count,
                    ChunkCodes& out, KernelPath path) {
#if ZIRIDA_HAVE_SSE2
    if (UseSse2(path)) {
        ChunkCodesVector(raw, mean, x0, count, out);
        return;
    }
#else
    (void)path;
#endif
    ChunkCodesScalar(raw, mean, x0, count, out);
}

}  // namespace

int32_t ClassifierRadius(int32_t width, int32_t height, float windowPercent) {
    const double r = std::trunc(
        static_cast<double>(std::min(width, height)) / 100.0 * static_cast<double>(windowPercent) + 0.5);
    if (!(r >= 1.0)) return 1;
    return r > kMaxClassifierRadius ? kMaxClassifierRadius : static_cast<int32_t>(r);
}

int32_t InitPixelClassifier(AE_PixelClassifier& c, int32_t width, int32_t height, int32_t bytesPerLine,
                            int32_t wordsPerLine, const uint32_t* class1Table, int32_t class1Lower,
                            int32_t class1Upper, const uint32_t* class2Table, int32_t class2Lower,
                            int32_t class2Upper, int32_t interleave) {
    FreeClassifierBuffer(c);
    const int32_t r = ClassifierRadius(width, height, c.windowPercent);
    const int32_t n = 2 * r + 1;
    c.radius = r;
    c.windowSize = n;
    c.width = width;
    c.height = height;
    c.bytesPerLine = bytesPerLine;
    c.wordsPerLine = wordsPerLine;
    c.class1Table = class1Table;
    c.class1Lower = class1Lower;
    c.class1Upper = class1Upper;
    c.class2Table = class2Table;
    c.class2Lower = class2Lower;
    c.class2Upper = class2Upper;
    c.interleave = interleave;
    c.lineCounter = 0;
    c.linesFed = c.meansMade = c.linesClassified = 0;
    const float inverse = 1.0f / static_cast<float>(n);
    for (int32_t k = 0; k < n * 256; ++k)
        c.division[k] = static_cast<uint8_t>(static_cast<float>(k) * inverse + 0.5f);

    c.lineStride = LineFilterRowStride(width);
    const int64_t bytes = int64_t{c.lineStride} * BufferLines(r);
    if (c.lineStride > 0 && bytes <= INT32_MAX)
        c.buffer = static_cast<uint8_t*>(AllocateRedEyeBlock(static_cast<size_t>(bytes)));
    if (c.buffer == nullptr)
        throw CAE_RERMemoryException(
            RedEyeDetail("out of memory allocating unsigned int buffer of dimension %d",
                         static_cast<int32_t>(std::min<int64_t>(bytes, INT32_MAX))));
    uint8_t* p = c.buffer;
    const size_t stride = static_cast<size_t>(c.lineStride);
    for (int32_t k = 0; k < 3; ++k)
        for (int32_t i = 0; i < 2 * r + 2; ++i, p += stride) c.raw[k][i] = p;
    for (int32_t k = 0; k < 3; ++k, p += 2 * stride) c.sums[k] = reinterpret_cast<uint16_t*>(p);
    for (int32_t k = 0; k < 3; ++k)
        for (int32_t i = 0; i < r + 1; ++i, p += stride) c.mean[k][i] = p;
    c.zero = p;
    std::memset(c.zero, 0, stride);
    p += stride;
    c.scratch = reinterpret_cast<uint16_t*>(p);
    return n;
}

int32_t BoxFilterAddLine(AE_PixelClassifier& c, const uint8_t* line, int32_t alphaPosition) {
    const int64_t slot = c.linesFed;
    const int32_t w = c.width;
    if (c.interleave == AV_PixelInt) {
        const int32_t step = alphaPosition != 0 ? 4 : 3;
        const uint8_t* px = line + (alphaPosition == 2 ? 1 : 0);
        uint8_t* out[3] = {RawLine(c, 0, slot), RawLine(c, 1, slot), RawLine(c, 2, slot)};
        for (int32_t x = 0; x < w; ++x, px += step) {
            out[0][x] = px[0];
            out[1][x] = px[1];
            out[2][x] = px[2];
        }
    } else {
        const int64_t planeStep =
            c.interleave == AV_LineInt ? int64_t{c.bytesPerLine} : int64_t{c.bytesPerLine} * c.height;
        for (int32_t k = 0; k < 3; ++k)
            std::memcpy(RawLine(c, k, slot), line + k * planeStep, static_cast<size_t>(w));
    }
    ++c.linesFed;
    ++c.lineCounter;
    if (c.linesFed != c.windowSize) return 0;

    // The window is complete: column sums and mean line of line 0 (line 0
    // repeated r times above itself), then those of lines 1 .. r.
    const int32_t r = c.radius;
    for (int32_t k = 0; k < 3; ++k) {
        uint16_t* sums = c.sums[k];
        const uint8_t* first = RawLine(c, k, 0);
        for (int32_t x = 0; x < w; ++x) sums[x] = static_cast<uint16_t>((r + 1) * first[x]);
        for (int32_t i = 1; i <= r; ++i) {
            const uint8_t* row = RawLine(c, k, i);
            for (int32_t x = 0; x < w; ++x) sums[x] = static_cast<uint16_t>(sums[x] + row[x]);
        }
        WindowSumKernel(c.zero, c.zero, sums, sums, MeanLine(c, k, 0), c.division, c.scratch, r, w);
    }
    c.meansMade = 1;
    while (c.meansMade <= r) MakeNextMean(c);
    return 1;
}

int64_t ClassifyImagePass1(AE_PixelClassifier& c, const uint8_t* data, uint32_t* planeSeg, uint32_t& mean0,
                           uint32_t& mean1, uint32_t& mean2, int32_t interleave, int32_t alphaPosition,
                           KernelPath path) {
    uint64_t count = 0, sum0 = 0, sum1 = 0, sum2 = 0;
    RunPass(c, data, interleave, alphaPosition,
            [&](int64_t line, const uint8_t* const raw[3], const uint8_t* const mean[3]) {
                uint32_t* out = planeSeg + line * c.wordsPerLine;
                ChunkCodes colour, detail;
                for (int32_t x0 = 0; x0 < c.width; x0 += kChunk) {
                    const int32_t n = std::min(kChunk, c.width - x0);
                    MakeChunkCodes(raw, nullptr, x0, n, colour, path);
                    MakeChunkCodes(raw, mean, x0, n, detail, path);
                    for (int32_t i = 0; i < n; ++i) {
                        const int32_t x = x0 + i;
                        if (colour.In(i, c.class1Table, c.class1Lower, c.class1Upper))
                            out[x >> 5] |= 1u << (x & 31);
                        if (detail.In(i, c.class2Table, c.class2Lower, c.class2Upper)) {
                            ++count;
                            sum0 += static_cast<uint64_t>(Detail(raw[0][x], mean[0][x]));
                            sum1 += static_cast<uint64_t>(Detail(raw[1][x], mean[1][x]));
                            sum2 += static_cast<uint64_t>(Detail(raw[2][x], mean[2][x]));
                        }
                    }
                }
            });
    mean0 = mean1 = mean2 = 0;
    if (count != 0) {
        mean0 = static_cast<uint32_t>(sum0 / count);
        mean1 = static_cast<uint32_t>(sum1 / count);
        mean2 = static_cast<uint32_t>(sum2 / count);
    }
    return static_cast<int64_t>(count);
}

void ClassifyImagePass2(AE_PixelClassifier& c, const uint8_t* data, const uint32_t* table, int32_t lower,
                        int32_t upper, uint32_t* plane, int32_t interleave, int32_t alphaPosition,
                        KernelPath path) {
    RunPass(c, data, interleave, alphaPosition,
            [&](int64_t line, const uint8_t* const raw[3], const uint8_t* const mean[3]) {
                uint32_t* out = plane + line * c.wordsPerLine;
                ChunkCodes detail;
                for (int32_t x0 = 0; x0 < c.width; x0 += kChunk) {
                    const int32_t n = std::min(kChunk, c.width - x0);
                    // Chunks start on word boundaries: two words of the plane.
                    const uint32_t* words = out + (x0 >> 5);
                    if (words[0] == 0 && (n <= 32 || words[1] == 0)) continue;
                    MakeChunkCodes(raw, mean, x0, n, detail, path);
                    for (int32_t i = 0; i < n; ++i) {
                        const int32_t x = x0 + i;
                        const uint32_t bit = 1u << (x & 31);
                        if ((out[x >> 5] & bit) != 0 && !detail.In(i, table, lower, upper))
                            out[x >> 5] &= ~bit;
                    }
                }
            });
}

void FreeClassifierBuffer(AE_PixelClassifier& c) {
    FreeRedEyeBlock(c.buffer);
    c.buffer = nullptr;
}
