/*
 * Rates each outline record against the colour image in two passes over the interior pixels, which
 * come from its chain converted to row spans in one reused set of row lists. The first pass
 * records each record's reddest pixel by R − (G + B) / 2 and the largest red share across all
 * records. The second pass averages the colour of the pixels whose share exceeds 0.8 of that
 * largest share and turns the mean into redRatio. A last loop zeroes the ratios below 0.8 of the
 * best.
 */
#include "redeye/cluster_redness.h"

#include <algorithm>

#include "redeye/crack_chain.h"
#include "redeye/pixel_reader.h"

namespace {

// Calls f(windowRow, windowCol, imageRow, imageCol) for every span pixel of
// the row lists that lies inside the image.
template <class F>
void ForEachSpanPixel(const RowLists& rows, const RedEyePixelReader& px, int32_t top, int32_t left, F&& f) {
    // Row i of the lists is window row i; entries pair into half-open spans [start, end), and an
    // odd last entry is ignored. The 64-bit coordinates keep the image bounds tests from
    // overflowing.
    for (size_t i = 0; i < rows.size(); ++i) {
        const int64_t r = int64_t{top} + static_cast<int64_t>(i);
        if (r < 0 || r >= px.Height()) continue;
        const std::vector<int32_t>& list = rows[i];
        for (size_t k = 0; k + 1 < list.size(); k += 2) {
            for (int32_t x = list[k]; x < list[k + 1]; ++x) {
                const int64_t c = int64_t{left} + x;
                if (c >= 0 && c < px.Width()) f(static_cast<int32_t>(i), x, r, c);
            }
        }
    }
}

}  // namespace

void ClusterRedness(ComponentContour& contour, const AE_Image& image, int32_t top, int32_t bottom,
                    int32_t left, int32_t /*right*/, int32_t interleave, int32_t alphaPosition) {
    const RedEyePixelReader px(image, interleave, alphaPosition);
    const int32_t lh = bottom - top + 1;
    RowLists rows = MakeRowLists(lh);

    float bestShare = 0.0f;
    for (AE_ClusterContour& part : contour.parts) {
        ContourToSpans(rows, lh, part.chain, part.startCol, part.startRow);
        // -255 is the lowest reachable redness (R = 0, G = B = 255); `any` still makes the first
        // pixel always count.
        part.maxRedness = -255;
        bool any = false;
        ForEachSpanPixel(rows, px, top, left, [&](int32_t wr, int32_t wc, int64_t r, int64_t c) {
            int32_t R, G, B;
            px.Read(r, c, R, G, B);
            const int32_t redness = R - (G + B) / 2;
            if (!any || redness > part.maxRedness) {
                part.maxRedness = redness;
                part.maxRedCol = wc;
                part.maxRedRow = wr;
                any = true;
            }
            // bestShare spans all records, so every record is measured against one common share
            // limit.
            bestShare = std::max(bestShare, RedShare(R, G, B));
        });
    }

    // For example, a best share of 0.6 admits only pixels with a share above 0.48.
    const float shareLimit = 0.8f * bestShare;
    float bestRatio = 0.0f;
    for (AE_ClusterContour& part : contour.parts) {
        ContourToSpans(rows, lh, part.chain, part.startCol, part.startRow);
        int64_t sumR = 0, sumG = 0, sumB = 0, n = 0;
        ForEachSpanPixel(rows, px, top, left, [&](int32_t, int32_t, int64_t r, int64_t c) {
            int32_t R, G, B;
            px.Read(r, c, R, G, B);
            if (RedShare(R, G, B) > shareLimit) {
                sumR += R, sumG += G, sumB += B;
                ++n;
            }
        });
        part.redRatio = 0.0f;
        if (n > 0) {
            // The means truncate, and the +1 keeps a black mean from dividing by zero; a mean of
            // (200, 50, 50) gives 600 / 301 ≈ 1.99.
            const int64_t mR = sumR / n, mG = sumG / n, mB = sumB / n;
            part.redRatio = static_cast<float>(3 * mR) / static_cast<float>(mR + mG + mB + 1);
        }
        bestRatio = std::max(bestRatio, part.redRatio);
    }
    // With a best ratio of 2.0, records below 1.6 drop to 0; records without admitted pixels are
    // already 0.
    for (AE_ClusterContour& part : contour.parts)
        if (part.redRatio < 0.8f * bestRatio) part.redRatio = 0.0f;
}
