/*
 * Measures a red-eye candidate's pupil, iris, surround and catch-light on a colour window of B, G,
 * R bytes, writing results into the candidate and a measures record. MeasureIris and
 * MeasureSurround read the pupilRadius and pupil offsets that MeasurePupil writes, and the iris
 * search starts at pupilRadius. The pupil and iris searches sort gradient components along rays
 * from a centre into integer-radius Rings and keep the ring with the largest mean;
 * RelativeStrength then scales that mean by the window's root mean square gradient. Colours are
 * judged through ColourToHue.
 */
#include "redeye/candidate_features.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pipeline/engine_image.h"
#include "redeye/red_eye_removal.h"

namespace {

// Read access to the B, G, R window.
struct Window {
    const uint8_t* data;
    int64_t bpl;
    int32_t w, h;
    explicit Window(const AE_Image& img)
        : data(img.data),
          bpl(static_cast<int64_t>(img.bytesPerLine)),
          w(static_cast<int32_t>(img.width)),
          h(static_cast<int32_t>(img.height)) {}
    // Pixel (x, y) starts 3 x bytes into row y; there is no bounds check.
    const uint8_t* At(int32_t x, int32_t y) const { return data + y * bpl + 3 * x; }
};

// Mean ring values binned by integer radius.
struct Rings {
    std::vector<double> sum;
    std::vector<int64_t> count;
    // Keeps at least one bin even for n below 1. Add drops radii outside the bins, while Mean
    // expects r within them and gives 0 for an empty bin.
    explicit Rings(int32_t n) : sum(static_cast<size_t>(std::max(n, 1)), 0.0), count(sum.size(), 0) {}
    void Add(int32_t r, double v) {
        if (r < 0 || r >= static_cast<int32_t>(sum.size())) return;
        sum[static_cast<size_t>(r)] += v;
        ++count[static_cast<size_t>(r)];
    }
    void Clear() {
        std::fill(sum.begin(), sum.end(), 0.0);
        std::fill(count.begin(), count.end(), 0);
    }
    double Mean(int32_t r) const {
        const size_t k = static_cast<size_t>(r);
        return count[k] == 0 ? 0.0 : sum[k] / double(count[k]);
    }
};

// True unless all three channels reach limit, so callers use it to skip pixels that are bright in
// every channel.
bool AnyBelow(const uint8_t* p, int32_t limit) { return p[0] < limit || p[1] < limit || p[2] < limit; }

double RelativeStrength(double strength, double energy, int32_t w, int32_t h) {
    // Divides by the root mean square gradient over the (w - 1)(h - 1) difference cells; no cells
    // or no energy gives 0.
    const double cells = double(w - 1) * double(h - 1);
    const double root = cells > 0.0 ? std::sqrt(energy / cells) : 0.0;
    return root == 0.0 ? 0.0 : strength / root;
}

}  // namespace

HueColour ColourToHue(double r, double g, double b) {
    HueColour k{};
    // Example: R 200, G 50, B 50 gives mean 100, x = -129.9, y = -75, chroma 150 and hue 210;
    // 57.296 converts radians to degrees.
    k.mean = (r + g + b) / 3.0;
    k.x = 0.866 * (g - r);
    k.y = b - (r + g) / 2.0;
    k.chroma = std::sqrt(k.x * k.x + k.y * k.y);
    // At chroma 0.001 or less, hue keeps the zero from value initialisation.
    if (k.chroma > 0.001) {
        k.hue = 57.296 * std::atan2(k.y, k.x);
        if (k.hue < 0.0) k.hue += 360.0;
    }
    return k;
}

int MeasurePupil(const CAE_RedEyeRemoval& rer, AE_RedEyeCandidate& c, AE_FeatureMeasures& m) {
    const Window win(rer.winColour);
    // The window centre is taken as (g, g) in both axes.
    const int32_t w = win.w, h = win.h, g = (w - 1) / 2;
    const int32_t fw = std::max(w - 1, 0), fh = std::max(h - 1, 0);
    std::vector<double> radial(static_cast<size_t>(fw) * static_cast<size_t>(fh), 0.0);
    // s is redness, 2R - G - B, of a pixel.
    const auto s = [&](int32_t x, int32_t y) {
        const uint8_t* p = win.At(x, y);
        return 2 * int32_t{p[2]} - p[1] - p[0];
    };
    double energy = 0.0;
    for (int32_t y = 0; y < fh; ++y)
        for (int32_t x = 0; x < fw; ++x) {
            // Forward differences need x + 1 and y + 1, hence the (w - 1) x (h - 1) field.
            const int32_t gx = s(x + 1, y) - s(x, y), gy = s(x, y + 1) - s(x, y);
            energy += double(gx) * gx + double(gy) * gy;
            const int32_t dx = x - g, dy = y - g;
            // radial is the gradient component pointing toward the window centre, so it is
            // positive where redness rises inward, and it stays 0 at the centre itself. The
            // direction is taken from the window centre for every trial centre below.
            if (dx != 0 || dy != 0)
                radial[static_cast<size_t>(y) * fw + x] =
                    -(double(gx) * dx + double(gy) * dy) / std::sqrt(double(dx * dx + dy * dy));
        }
    // Example: w = 41 gives g = 20, rmax = 16 and reach = 10; the trial test then allows offsets
    // of at most 3 per axis, because |o| + 16 must stay below 20.
    const int32_t rmax = std::max(4, 4 * g / 5);
    const int32_t reach = (w - 1) / 4;
    double best = 0.0;
    int32_t bestR = 0, bestOx = 0, bestOy = 0;
    // Ring of every offset from a trial centre (-1 outside 16 <= d2 < rmax^2),
    // the same for all centres.
    const int32_t span = 2 * rmax - 1;
    std::vector<int32_t> ringOf(static_cast<size_t>(span) * span);
    for (int32_t dy = -(rmax - 1); dy < rmax; ++dy)
        for (int32_t dx = -(rmax - 1); dx < rmax; ++dx) {
            const int32_t d2 = dx * dx + dy * dy;
            ringOf[static_cast<size_t>(dy + rmax - 1) * span + (dx + rmax - 1)] =
                d2 < 16 || d2 >= rmax * rmax ? -1 : static_cast<int32_t>(std::sqrt(double(d2)));
        }
    Rings rings(rmax);
    for (int32_t oy = -reach; oy <= reach; ++oy)
        for (int32_t ox = -reach; ox <= reach; ++ox) {
            // Trial centres stay inside a disc of radius rmax, and far enough from the edges that
            // |o| + rmax stays below g.
            if (oy * oy + ox * ox >= rmax * rmax || std::abs(oy) + rmax >= g || std::abs(ox) + rmax >= g)
                continue;
            const int32_t cx = g + ox, cy = g + oy;
            rings.Clear();
            for (int32_t y = std::max(0, cy - rmax + 1); y < std::min(fh, cy + rmax); ++y) {
                const int32_t* ring = ringOf.data() + static_cast<size_t>(y - cy + rmax - 1) * span;
                const double* field = radial.data() + static_cast<size_t>(y) * fw;
                for (int32_t x = std::max(0, cx - rmax + 1); x < std::min(fw, cx + rmax); ++x) {
                    const int32_t r = ring[x - cx + rmax - 1];
                    if (r >= 0) rings.Add(r, field[x]);
                }
            }
            // Only a strictly larger mean wins and best starts at 0, so if no ring has a positive
            // mean the radius and offsets stay 0.
            for (int32_t r = 4; r < rmax; ++r) {
                const double mean = rings.Mean(r);
                if (mean > best) {
                    best = mean;
                    bestR = r, bestOx = ox, bestOy = oy;
                }
            }
        }
    m.gradStrPup = best;
    c.pupilRadius = bestR;
    c.pupilOffsetCol = bestOx;
    c.pupilOffsetRow = bestOy;
    m.relGradStrPup = RelativeStrength(best, energy, w, h);

    const int32_t cx = g + bestOx, cy = g + bestOy;
    double sr = 0, sg = 0, sb = 0;
    int64_t n = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The disc includes its boundary (d2 <= R^2); with R = 0 only the centre pixel counts.
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > bestR * bestR) continue;
            const uint8_t* p = win.At(x, y);
            if (!AnyBelow(p, rer.featureRange)) continue;
            sb += p[0], sg += p[1], sr += p[2], ++n;
        }
    // Bright pixels were left out; if no pixel remains, the colour is 0.
    c.pupilR = n != 0 ? sr / n : 0.0;
    c.pupilG = n != 0 ? sg / n : 0.0;
    c.pupilB = n != 0 ? sb / n : 0.0;

    int penalty = 0;
    // Three independent tests each cost one point: a weak absolute or relative gradient, a colour
    // whose y - 2x is below 50, and low chroma. For R 200, G 50, B 50, y - 2x = 184.8 and chroma
    // 150, so both colour tests pass.
    if (m.gradStrPup < 10.0 || m.relGradStrPup < 0.5 || m.gradStrPup * m.relGradStrPup < 10.0) --penalty;
    const HueColour k = ColourToHue(c.pupilR, c.pupilG, c.pupilB);
    if (k.y - 2.0 * k.x < 50.0) --penalty;
    if (k.chroma < 40.0 || k.chroma < 0.5 * k.mean) --penalty;
    return penalty;
}

int MeasureIris(const CAE_RedEyeRemoval& rer, AE_RedEyeCandidate& c, AE_FeatureMeasures& m) {
    const Window win(rer.winColour);
    const int32_t w = win.w, h = win.h, g = (w - 1) / 2;
    const int32_t cx = g + c.pupilOffsetCol, cy = g + c.pupilOffsetRow;
    const int32_t outer = (w - 1) / 2;
    const auto S = [&](int32_t x, int32_t y) {
        const uint8_t* p = win.At(x, y);
        // S is the brightness sum of the three channels; its differences are divided by 3 with
        // truncation.
        return int32_t{p[0]} + p[1] + p[2];
    };
    double energy = 0.0;
    int32_t strong = 0;
    Rings rings(outer);
    for (int32_t y = 0; y < h - 1; ++y)
        for (int32_t x = 0; x < w - 1; ++x) {
            const int32_t gx = (S(x + 1, y) - S(x, y)) / 3, gy = (S(x, y + 1) - S(x, y)) / 3;
            energy += double(gx) * gx + double(gy) * gy;
            // A component counts as strong from magnitude 45, since 44^2 = 1936 and 45^2 = 2025;
            // both components of one cell may count.
            strong += (gx * gx > 2000) + (gy * gy > 2000);
            const int32_t dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
            // Only cells in the annulus pupilRadius <= d < outer are binned. Here the component
            // points away from the pupil centre, so it is positive where brightness rises outward.
            if (d2 < c.pupilRadius * c.pupilRadius || d2 >= outer * outer) continue;
            const double v = d2 == 0 ? 0.0 : (double(gx) * dx + double(gy) * dy) / std::sqrt(double(d2));
            rings.Add(static_cast<int32_t>(std::sqrt(double(d2))), v);
        }
    m.countStrongGrads = strong;
    double best = 0.0;
    // irisRadius stays at pupilRadius if no ring mean is positive or the annulus is empty.
    c.irisRadius = c.pupilRadius;
    for (int32_t r = c.pupilRadius; r < outer; ++r) {
        const double mean = rings.Mean(r);
        if (mean > best) best = mean, c.irisRadius = r;
    }
    m.gradStrIris = best;
    m.relGradStrIris = RelativeStrength(best, energy, w, h);

    double sr = 0, sg = 0, sb = 0;
    int64_t n = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            // The iris colour uses the inclusive annulus between the two radii, skipping bright
            // pixels.
            if (d2 < c.pupilRadius * c.pupilRadius || d2 > c.irisRadius * c.irisRadius) continue;
            const uint8_t* p = win.At(x, y);
            if (!AnyBelow(p, rer.featureRange)) continue;
            sb += p[0], sg += p[1], sr += p[2], ++n;
        }
    c.irisR = n != 0 ? sr / n : 0.0;
    c.irisG = n != 0 ? sg / n : 0.0;
    c.irisB = n != 0 ? sb / n : 0.0;

    int penalty = 0;
    // An iris radius under a tenth of the width costs a point, e.g. radius 3 in a window 41 wide.
    if (w > 0 && double(c.irisRadius) / w < 0.1) --penalty;
    if (m.gradStrIris * m.relGradStrIris < 0.2) --penalty;
    return penalty;
}

int MeasureSurround(const CAE_RedEyeRemoval& rer, AE_RedEyeCandidate& c, AE_FeatureMeasures& m) {
    const Window win(rer.winColour);
    const int32_t w = win.w, h = win.h, g = (w - 1) / 2, hs = (w - 1) / 2;
    const int32_t cx = g + c.pupilOffsetCol, cy = g + c.pupilOffsetRow;
    // The core left out is the pupil or a tenth of the window width, whichever is larger.
    const int32_t r0 = std::max(c.pupilRadius, (w - 1) / 10);
    const float hueHigh = rer.params[2].f, hueLow = rer.params[3].f;
    const double minMean = rer.params[5].f * 255.0, scleraMean = rer.params[52].f;
    int64_t n = 0, corners = 0, sclera = 0;
    double sr = 0, sg = 0, sb = 0, sw = 0, cornerSum = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 < r0 * r0) continue;
            ++n;
            // Corner pixels lie on or outside the circle of radius hs. n and corners also count
            // bright pixels, so the ratios below are taken over all surround pixels.
            const bool corner = d2 >= hs * hs;
            corners += corner;
            const uint8_t* p = win.At(x, y);
            const int32_t limit = rer.featureRange;
            if (p[0] >= limit && p[1] >= limit && p[2] >= limit) continue;  // bright
            const HueColour k = ColourToHue(p[2], p[1], p[0]);
            double b = 0.0;
            if (k.hue > hueLow && k.hue < hueHigh && k.mean > minMean) {
                // Pixels that pass the hue and mean test weigh in by chroma capped at 40: chroma
                // 20 weighs 0.5.
                b = std::min(k.chroma, 40.0) / 40.0;
                sr += b * p[2], sg += b * p[1], sb += b * p[0], sw += b;
            }
            // A sclera pixel has some channel above limit while not being bright in all three, and
            // has a high mean and low chroma.
            if ((p[0] > limit || p[1] > limit || p[2] > limit) && k.mean > scleraMean && k.chroma < 30.0)
                ++sclera;
            // Corners add their weight, which is 0 for a pixel that failed the hue or mean test.
            if (corner) cornerSum += b;
        }
    c.surroundR = sw > 0.0 ? sr / sw : 0.0;
    c.surroundG = sw > 0.0 ? sg / sw : 0.0;
    c.surroundB = sw > 0.0 ? sb / sw : 0.0;
    m.sclRatio = n != 0 ? double(sclera) / double(n) : 0.0;
    m.skinCornerRatio = n != 0 && corners != 0 ? cornerSum / double(corners) : 0.0;

    int penalty = 0;
    const HueColour k = ColourToHue(c.surroundR, c.surroundG, c.surroundB);
    // Costs one point for a surround hue outside 180..235 degrees and one for a mean below 45.
    if (k.hue < 180.0 || k.hue > 235.0) --penalty;
    if (k.mean < 45.0) --penalty;
    return penalty;
}

double MeasureGlint(const CAE_RedEyeRemoval& rer, const AE_Image& window, AE_RedEyeCandidate& c) {
    const Window win(window);
    const int32_t w = win.w, h = win.h;
    if (w <= 0 || h <= 0) return 0.0;
    // Example: featureRange 200 and profileMaxB 100 give 133 < 200, so T = max(133, 150) = 150.
    double T = rer.featureRange;
    if (T > 1.33 * c.profileMaxB)
        T = std::max(double(static_cast<int32_t>(1.33 * c.profileMaxB)), 3.0 * rer.featureRange / 4);
    const int32_t cx = (w - 1) / 2, cy = (h - 1) / 2;
    const int32_t half = std::max(cx, cy);
    int64_t j = 0, rowSum = 0, colSum = 0;
    int32_t minX = w, maxX = -1, minY = h, maxY = -1;
    // visit counts a pixel above T in all three channels and adds it to the centroid sums and
    // bounding box; points outside the window are ignored.
    const auto visit = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        const uint8_t* p = win.At(x, y);
        if (!(p[0] > T && p[1] > T && p[2] > T)) return false;
        ++j, rowSum += y, colSum += x;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
        maxY = std::max(maxY, y);
        return true;
    };
    // Walks square rings of side 2k + 1 outward from the centre; k = 0 visits the centre once, and
    // the side loops skip the corners the row loops took. The walk stops at the first ring with no
    // bright pixel after one was found, so pixels beyond that gap never count.
    for (int32_t k = 0; k <= half; ++k) {
        int64_t found = 0;
        for (int32_t x = cx - k; x <= cx + k; ++x) {
            found += visit(x, cy - k);
            if (k > 0) found += visit(x, cy + k);
        }
        for (int32_t y = cy - k + 1; y <= cy + k - 1; ++y) {
            found += visit(cx - k, y);
            if (k > 0) found += visit(cx + k, y);
        }
        if (found == 0 && j > 0) break;
    }
    // With no bright pixel the quality is 0, and the glint fields keep their earlier values.
    if (j == 0) return 0.0;
    // px and py are the centroid's offset from the window middle as fractions of width and height;
    // F is the bright share of the window, and fill below is the bright share of the bounding box.
    const double px = double(colSum) / double(j) / w - 0.5, py = double(rowSum) / double(j) / h - 0.5;
    const double F = double(j) / (double(w) * h);
    c.glintOffsetX = w * px;
    c.glintOffsetY = h * py;
    c.glintArea = F;
    const double D = std::sqrt(px * px + py * py);
    const double fill = double(j) / (double(maxX - minX + 1) * double(maxY - minY + 1));
    // G falls slightly with distance, then steeply by 0.16 / D^2 past D = 0.4, where both pieces
    // meet: at D = 0.5, G = 0.995 x 0.64 = 0.637. An area above a tenth of the window or below
    // 0.0001, and a fill under 0.4, scale G down in proportion.
    double G = 1.0 - 0.01 * D;
    if (D > 0.4) G *= 0.16 / (D * D);
    if (F > 0.1)
        G *= 0.1 / F;
    else if (F < 0.0001)
        G *= F / 0.0001;
    if (fill < 0.4) G *= fill / 0.4;
    return G;
}
