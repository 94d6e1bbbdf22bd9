/*
 * Chooses the candidates a correction call repairs by setting their correctionState to 1. A
 * candidate's standing is its decision score, or its decision limit in mode 2, and it must reach 1
 * - strength. A rectangle takes the passing candidates whose eye window lies inside it, and a
 * point takes the single best candidate near it.
 */
#include "redeye/select_red_eyes.h"

#include <algorithm>
#include <cmath>

#include "pipeline/engine_image.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_region.h"
#include "redeye/red_eye_removal.h"

namespace {

constexpr int32_t kSelected = 1;
constexpr int32_t kCorrected = 2;
// Measured in half window heights, from the point to the centre of a candidate's window.
constexpr double kMaxPointDistance = 4.0;

double Standing(const AE_RedEyeCandidate& c, int32_t mode) {
    return mode == 2 ? c.decisionLimit : c.decisionScore;
}

}  // namespace

EyeWindow EyeWindowOf(const AE_RedEyeCandidate& c, const AE_Image& image, int32_t scaled) {
    // The centre counts twice against the box ends: minCol 10, centreCol 14, maxCol 20 give 58 >>
    // 2 = 14.
    int32_t cc = (c.minCol + 2 * c.centreCol + c.maxCol) >> 2;
    int32_t cr = (c.minRow + 2 * c.centreRow + c.maxRow) >> 2;
    int32_t hs = std::max(c.boxHeight, c.boxWidth);
    if (scaled > 0) {
        const double sx = image.resizeFactorX, sy = image.resizeFactorY;
        // Maps to resized co-ordinates by taking the offset from the crop corner, scaling it and
        // rounding; the half side uses the mean of the two factors.
        cc = static_cast<int32_t>(sx * (cc - image.cropLeft) + 0.5);
        cr = static_cast<int32_t>(sy * (cr - image.cropTop) + 0.5);
        hs = static_cast<int32_t>((sx + sy) / 2.0 * hs + 0.5);
    }
    return {cr - hs, cr + hs, cc - hs, cc + hs};
}

void ReleaseCorrectionBuffer(AE_RedEyeCandidate& c) {
    FreeRedEyeBlock(c.correctionBuffer);
    c.correctionBuffer = nullptr;
}

int SelectRedEyesToCorrect(CAE_RedEyeRemoval& rer, const AE_Image& image, AE_RedEyeRegion* region,
                           int32_t role) {
    double T = 1.0 - double(rer.strength);
    int32_t mode = rer.mode;
    const int32_t last = std::min(rer.lastCandidate, kMaxRedEyeCandidates - 1);
    // Automatic path: every passing candidate is marked, whatever its previous state, and nothing
    // else changes.
    if (region == nullptr && role == 0) {
        for (int32_t i = 0; i <= last; ++i) {
            AE_RedEyeCandidate& c = rer.candidates[i];
            if (Standing(c, mode) >= T) c.correctionState = kSelected;
        }
        return 0;
    }

    const int32_t maxCol = static_cast<int32_t>(std::max<uint64_t>(image.width, 1) - 1);
    const int32_t maxRow = static_cast<int32_t>(std::max<uint64_t>(image.height, 1) - 1);
    int32_t x0 = 0, y0 = 0, x1 = maxCol, y1 = maxRow;
    bool rectangle = true;
    if (region != nullptr) {
        if (region->mode == 1 || region->mode == 2) mode = region->mode;
        // Out-of-range values, NaN included, keep the instance's strength, and modes other than 1
        // and 2 keep its mode.
        if (region->strength >= 0.0f && region->strength <= 1.0f) T = 1.0 - double(region->strength);
        // Extreme region values must not wrap: the corners are worked out in
        // 64 bits and clamped to the image.
        const int64_t left = int64_t{region->centreCol} - region->width / 2;
        const int64_t top = int64_t{region->centreRow} - region->height / 2;
        // Example: centreCol 100 and width 40 give columns 80..120 before clamping.
        const int64_t right = left + region->width;
        const int64_t bottom = top + region->height;
        x0 = static_cast<int32_t>(std::clamp<int64_t>(left, 0, maxCol));
        x1 = static_cast<int32_t>(std::clamp<int64_t>(right, 0, maxCol));
        y0 = static_cast<int32_t>(std::clamp<int64_t>(top, 0, maxRow));
        y1 = static_cast<int32_t>(std::clamp<int64_t>(bottom, 0, maxRow));
        // When either side is zero or negative, (x0, y0) serves as a point instead of a rectangle.
        rectangle = region->width > 0 && region->height > 0;
    }

    int32_t selected = 0;
    int result = 0;
    if (rectangle) {
        for (int32_t i = 0; i <= last; ++i) {
            AE_RedEyeCandidate& c = rer.candidates[i];
            if (c.correctionState != 0 || Standing(c, mode) < T) continue;
            const EyeWindow w = EyeWindowOf(c, image, role);
            // The comparisons are strict: a window touching the rectangle's edge, or the image
            // border when there is no region, is not taken.
            if (w.c0 > x0 && w.c1 < x1 && w.r0 > y0 && w.r1 < y1) {
                c.correctionState = kSelected;
                ++selected;
            }
        }
        if (selected == 0) {
            AE_RedEyeCandidate& r = rer.correctionWork;
            // The buffer is released before the reset, because the assignment would drop its
            // pointer without freeing it.
            ReleaseCorrectionBuffer(r);
            r = AE_RedEyeCandidate();
            r.correctionState = kSelected;
            r.minCol = std::max(std::min(x0, x1), 1);
            r.maxCol = std::min(std::max(x0, x1), rer.width - 1);
            r.minRow = std::max(std::min(y0, y1), 1);
            r.maxRow = std::min(std::max(y0, y1), rer.height - 1);
            r.imageWidth = rer.width;
            r.imageHeight = rer.height;
            // The seed is at the top-left corner: column 70 gives word 2, bit 6.
            r.seedRow = static_cast<uint16_t>(r.minRow);
            r.seedWord = static_cast<uint16_t>(r.minCol >> 5);
            r.seedBit = static_cast<uint16_t>(r.minCol & 31);
            r.boxHeight = r.maxRow - r.minRow + 1;
            r.boxWidth = r.maxCol - r.minCol + 1;
            r.centreCol = static_cast<int32_t>(
                (static_cast<uint32_t>(r.minCol) + static_cast<uint32_t>(r.maxCol)) >> 1);
            r.centreRow = static_cast<int32_t>(
                (static_cast<uint32_t>(r.minRow) + static_cast<uint32_t>(r.maxRow)) >> 1);
            r.pass = 0;
            result = 1;
        }
    } else {
        int32_t best = -1;
        // Because the best value starts at T, only a weighted standing strictly above the
        // threshold wins.
        double bestValue = T;
        for (int32_t i = 0; i <= last; ++i) {
            const AE_RedEyeCandidate& c = rer.candidates[i];
            if (c.correctionState != 0) continue;
            const EyeWindow w = EyeWindowOf(c, image, role);
            const int32_t h = (w.r1 - w.r0) / 2;
            if (h == 0) continue;
            const double dx = x0 - (w.c0 + w.c1) * 0.5, dy = y0 - (w.r0 + w.r1) * 0.5;
            const double d = std::sqrt(dx * dx + dy * dy) / h;
            double p = Standing(c, mode);
            // Within one half height the standing counts fully; up to four it is divided by the
            // distance; beyond four it is zero. For example, standing 0.9 at d = 2 gives 0.45.
            if (d > kMaxPointDistance)
                p = 0.0;
            else if (d > 1.0)
                p /= d;
            if (p > bestValue) {
                bestValue = p;
                best = i;
            }
        }
        if (best >= 0) {
            rer.candidates[best].correctionState = kSelected;
            selected = 1;
        }
    }

    if (region != nullptr) {
        region->selected = selected;
        // Every region call frees the saved windows of candidates already corrected.
        for (int32_t i = 0; i <= last; ++i)
            if (rer.candidates[i].correctionState == kCorrected) ReleaseCorrectionBuffer(rer.candidates[i]);
    }
    return result;
}
