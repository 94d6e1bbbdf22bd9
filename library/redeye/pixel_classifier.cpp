#include "redeye/pixel_classifier.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/core.hpp>
#include <vector>

#include "pipeline/line_filter.h"
#include "redeye/classifier_kernels.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"
#include "zarada_64.h"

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
void MakeNextMean(AE_PixelClassifier& c, KernelPath path = KernelPath::Vector) {
    const int64_t centre = c.meansMade;
    const int32_t r = c.radius;
    for (int32_t k = 0; k < 3; ++k)
        WindowSumKernel(RawLine(c, k, centre + r), RawLine(c, k, std::max<int64_t>(centre - r - 1, 0)),
                        c.sums[k], c.sums[k], MeanLine(c, k, centre), c.division, c.scratch, r, c.width,
                        path);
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

// The streaming reference of a pass: feeds lines 0 .. 2r, then classifies
// every image line L with classify(L, rawSlot, meanSlot) and feeds the next
// line; the mean lines after the window's first r + 1 in the scalar form.
template <class Classify>
void RunReferencePass(AE_PixelClassifier& c, const uint8_t* data, int32_t interleave, int32_t alphaPosition,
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
            MakeNextMean(c, KernelPath::Scalar);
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

// The banded passes. Each band of lines keeps the 16-bit column sums of
// its current line's bytes (all bytes of a pixel-interleaved line, the
// three channel rows otherwise), built from the image lines themselves, and
// per line computes the column means, splits them by channel, computes the
// row means and classifies the line: no ring of copied lines, and each line
// depends only on the image, so any split into bands gives the same result.
// Bands take their work areas from the classifier's buffer.

// Bytes of a work area carved as whole buffer lines.
int64_t WholeLines(int64_t bytes, int64_t stride) { return (bytes + stride - 1) / stride; }

// Lines of one band's work area: the column sums, the column means, the
// split column means, colours and means (three lines each) and the row
// kernel's scratch.
int64_t BandLines(const AE_PixelClassifier& c, int32_t elements) {
    const int64_t stride = c.lineStride;
    return WholeLines(2 * int64_t{elements}, stride) + WholeLines(elements, stride) + 9 +
           WholeLines(RowMeansScratchBytes(c.radius, c.width), stride);
}

// Where the image's lines are and how a pixel's channels lie.
struct ImageRows {
    const uint8_t* data;
    int64_t lineStep;   // from one image line to the next
    int64_t planeStep;  // between the channel rows of a line (not pixel-interleaved)
    int64_t height;
    int32_t width;
    int32_t pixelStep;    // 3 or 4 bytes a pixel (pixel-interleaved)
    int32_t pixelOffset;  // of the first channel byte in a pixel
    bool pixelInterleaved;
    int32_t Elements() const { return pixelInterleaved ? pixelStep * width : 3 * width; }
    const uint8_t* Line(int64_t line) const {
        return data + std::clamp<int64_t>(line, 0, height - 1) * lineStep;
    }
};

ImageRows RowsOf(const AE_PixelClassifier& c, const uint8_t* data, int32_t interleave,
                 int32_t alphaPosition) {
    const int64_t bpl = c.bytesPerLine;
    ImageRows rows{data, bpl, 0, c.height, c.width, 3, 0, interleave == AV_PixelInt};
    if (rows.pixelInterleaved) {
        rows.pixelStep = alphaPosition != 0 ? 4 : 3;
        rows.pixelOffset = alphaPosition == 2 ? 1 : 0;
    } else if (interleave == AV_LineInt) {
        rows.lineStep = 3 * bpl;
        rows.planeStep = bpl;
    } else {
        rows.planeStep = bpl * c.height;
    }
    return rows;
}

struct BandArea {
    uint16_t* sums;
    uint8_t* columnMeans;
    uint8_t* split[3];
    uint8_t* raw[3];
    uint8_t* mean[3];
    uint8_t* scratch;
};

BandArea CarveBand(const AE_PixelClassifier& c, int64_t band, int32_t elements) {
    const int64_t stride = c.lineStride;
    uint8_t* p = c.buffer + band * BandLines(c, elements) * stride;
    auto take = [&](int64_t bytes) {
        uint8_t* at = p;
        p += (bytes + stride - 1) / stride * stride;
        return at;
    };
    BandArea a{};
    a.sums = reinterpret_cast<uint16_t*>(take(2 * int64_t{elements}));
    a.columnMeans = take(elements);
    for (uint8_t*& line : a.split) line = take(c.width);
    for (uint8_t*& line : a.raw) line = take(c.width);
    for (uint8_t*& line : a.mean) line = take(c.width);
    a.scratch = take(RowMeansScratchBytes(c.radius, c.width));
    return a;
}

// Bands of at least max(64, 4r) lines, as many as threads and as fit in
// the buffer before its zero line (the streaming form's); 0 when not even
// one fits (a line far narrower than the window).
int64_t BandCount(const AE_PixelClassifier& c, int32_t elements) {
    const int64_t fit = (BufferLines(c.radius) - 3) / BandLines(c, elements);
    if (fit == 0) return 0;
    const int64_t minLines = std::max<int64_t>(64, 4 * int64_t{c.radius});
    return std::max<int64_t>(1, std::min<int64_t>({cv::getNumThreads(), c.height / minLines, fit}));
}

// sums += line `add` - line `remove` (no removal when `remove` is null);
// with `means`, their column means as well.
void StepSums(const AE_PixelClassifier& c, const ImageRows& rows, const uint8_t* add, const uint8_t* remove,
              uint16_t* sums, uint8_t* means, KernelPath path) {
    const int32_t runs = rows.pixelInterleaved ? 1 : 3;
    const int32_t length = rows.pixelInterleaved ? rows.Elements() : rows.width;
    for (int32_t k = 0; k < runs; ++k) {
        const int64_t at = int64_t{k} * rows.width;
        const uint8_t* a = add + k * rows.planeStep;
        const uint8_t* b = remove != nullptr ? remove + k * rows.planeStep : nullptr;
        if (means != nullptr && b != nullptr)
            ColumnStep(a, b, sums + at, c.division, c.radius, means + at, length, path);
        else
            ColumnSumsStep(a, b, sums + at, length, path);
    }
}

template <class Classify>
void RunBand(const AE_PixelClassifier& c, const ImageRows& rows, const BandArea& a, int64_t first,
             int64_t end, KernelPath path, Classify&& classify) {
    const int32_t r = c.radius, w = c.width, elements = rows.Elements();
    std::fill(a.sums, a.sums + elements, uint16_t{0});
    for (int64_t j = first - r; j <= first + r; ++j)
        StepSums(c, rows, rows.Line(j), nullptr, a.sums, nullptr, path);
    ColumnMeans(a.sums, c.division, r, a.columnMeans, elements, path);
    for (int64_t line = first; line < end; ++line) {
        if (line > first)
            StepSums(c, rows, rows.Line(line + r), rows.Line(line - r - 1), a.sums, a.columnMeans, path);
        const uint8_t* columns[3];
        const uint8_t* raw[3];
        const uint8_t* image = rows.Line(line);
        if (rows.pixelInterleaved) {
            SplitChannels(a.columnMeans, rows.pixelStep, rows.pixelOffset, w, a.split, path);
            SplitChannels(image, rows.pixelStep, rows.pixelOffset, w, a.raw, path);
            for (int32_t k = 0; k < 3; ++k) columns[k] = a.split[k], raw[k] = a.raw[k];
        } else {
            for (int32_t k = 0; k < 3; ++k)
                columns[k] = a.columnMeans + int64_t{k} * w, raw[k] = image + k * rows.planeStep;
        }
        for (int32_t k = 0; k < 3; ++k) RowMeans(columns[k], c.division, a.scratch, r, w, a.mean[k], path);
        const uint8_t* const mean[3] = {a.mean[0], a.mean[1], a.mean[2]};
        classify(line, raw, mean);
    }
}

// Runs classify(band, line, raw, mean) on every line, in bands under
// OpenCV's thread setting.
template <class Classify>
void RunBands(AE_PixelClassifier& c, const uint8_t* data, int32_t interleave, int32_t alphaPosition,
              int64_t bands, KernelPath path, Classify&& classify) {
    c.interleave = interleave;
    const ImageRows rows = RowsOf(c, data, interleave, alphaPosition);
    auto body = [&](int64_t band) {
        const BandArea area = CarveBand(c, band, rows.Elements());
        RunBand(c, rows, area, c.height * band / bands, c.height * (band + 1) / bands, path,
                [&](int64_t line, const uint8_t* const raw[3], const uint8_t* const mean[3]) {
                    classify(band, line, raw, mean);
                });
    };
    if (bands == 1) {
        body(0);
    } else {
        cv::parallel_for_(cv::Range(0, static_cast<int>(bands)), [&](const cv::Range& range) {
            for (int band = range.start; band < range.end; ++band) body(band);
        });
    }
    c.linesClassified = c.height;
    c.lineCounter = 0;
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

int64_t ClassifierBandCount(const AE_PixelClassifier& c, int32_t interleave, int32_t alphaPosition) {
    if (c.buffer == nullptr) return 0;
    return BandCount(c, RowsOf(c, nullptr, interleave, alphaPosition).Elements());
}

int64_t ClassifyImagePass1(AE_PixelClassifier& c, const uint8_t* data, uint32_t* planeSeg, uint32_t& mean0,
                           uint32_t& mean1, uint32_t& mean2, int32_t interleave, int32_t alphaPosition,
                           KernelPath path) {
    uint64_t count = 0, sum0 = 0, sum1 = 0, sum2 = 0;
    const int64_t bands = path == KernelPath::Scalar ? 0 : ClassifierBandCount(c, interleave, alphaPosition);
    if (bands == 0) {
        RunReferencePass(c, data, interleave, alphaPosition,
                         [&](int64_t line, const uint8_t* const raw[3], const uint8_t* const mean[3]) {
                             uint32_t* out = planeSeg + line * c.wordsPerLine;
                             ChunkCodes colour, detail;
                             for (int32_t x0 = 0; x0 < c.width; x0 += kChunk) {
                                 const int32_t n = std::min(kChunk, c.width - x0);
                                 ChunkCodesScalar(raw, nullptr, x0, n, colour);
                                 ChunkCodesScalar(raw, mean, x0, n, detail);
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
    } else {
        // Integer totals per band, added afterwards: the same for any split.
        std::vector<ClassifierStats> stats(static_cast<size_t>(bands));
        const ClassifierClass class1{c.class1Table, c.class1Lower, c.class1Upper};
        const ClassifierClass class2{c.class2Table, c.class2Lower, c.class2Upper};
        RunBands(c, data, interleave, alphaPosition, bands, path,
                 [&](int64_t band, int64_t line, const uint8_t* const raw[3], const uint8_t* const mean[3]) {
                     ClassifyLinePass1(raw, mean, c.width, class1, class2, planeSeg + line * c.wordsPerLine,
                                       stats[static_cast<size_t>(band)], path);
                 });
        for (const ClassifierStats& s : stats) {
            count += s.count;
            sum0 += s.sum[0];
            sum1 += s.sum[1];
            sum2 += s.sum[2];
        }
    }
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
    const int64_t bands = path == KernelPath::Scalar ? 0 : ClassifierBandCount(c, interleave, alphaPosition);
    if (bands != 0) {
        const ClassifierClass keep{table, lower, upper};
        RunBands(c, data, interleave, alphaPosition, bands, path,
                 [&](int64_t, int64_t line, const uint8_t* const raw[3], const uint8_t* const mean[3]) {
                     ClassifyLinePass2(raw, mean, c.width, keep, plane + line * c.wordsPerLine, path);
                 });
        return;
    }
    RunReferencePass(c, data, interleave, alphaPosition,
                     [&](int64_t line, const uint8_t* const raw[3], const uint8_t* const mean[3]) {
                         uint32_t* out = plane + line * c.wordsPerLine;
                         ChunkCodes detail;
                         for (int32_t x0 = 0; x0 < c.width; x0 += kChunk) {
                             const int32_t n = std::min(kChunk, c.width - x0);
                             // Chunks start on word boundaries: two words of the plane.
                             const uint32_t* words = out + (x0 >> 5);
                             if (words[0] == 0 && (n <= 32 || words[1] == 0)) continue;
                             ChunkCodesScalar(raw, mean, x0, n, detail);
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
