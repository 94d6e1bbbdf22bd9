/*
 * Reads the analysis map's B, G and R planes, each n cells stored one after the other, in a single
 * pass. That pass builds channel and brightness histograms, a hue sector histogram, sums and
 * extremes of seven colour values, minimum chroma over three brightness ranges, and colour casts
 * of near-neutral cells in grey bands. From these it derives means and sigmas, the dominant
 * sector, high-key and low-key degrees, hue shares and tungsten flags. It also derives black and
 * white point corrections weighted by the strengths and gains in maps. Everything is written into
 * s, which is zeroed first, so any field set only under a condition otherwise reads 0.
 */
#include "analysis/map_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "analysis/analysis_maps.h"

namespace {

constexpr double kCos30 = 0.866;
constexpr double kHueChromaLimit = 26.0;
constexpr double kBandScale = 0.043137254901960784;  // 11/255: z to grey band 0..11
constexpr float kNone = 1000000.0f;

// First index of the largest value in [from, to).
int FirstMaxIndex(const float* v, int from, int to) {
    int best = from;
    for (int k = from + 1; k < to; ++k)
        if (v[k] > v[best]) best = k;
    return best;
}

double CastChroma(const double cast[3]) {
    const double x = kCos30 * (cast[1] - cast[2]);
    const double y = cast[0] - (cast[1] + cast[2]) / 2.0;
    return x * x + y * y;
}

// Scales all three so that the largest magnitude is at most `limit`.
void LimitCast(double cast[3], double limit) {
    const double largest = std::max(std::fabs(cast[0]), std::max(std::fabs(cast[1]), std::fabs(cast[2])));
    if (largest > limit) {
        const double s = limit / largest;
        for (int c = 0; c < 3; ++c) cast[c] *= s;
    }
}

}  // namespace

void ComputeMapStatistics(const AE_AnalysisMaps& maps, const uint8_t* planes, AE_MapStatistics& s) {
    const int n = maps.mapWidth * maps.mapHeight;
    const uint8_t* pb = planes;
    const uint8_t* pg = planes + n;
    const uint8_t* pr = planes + 2 * n;

    std::memset(&s, 0, sizeof s);
    // Sums of B, G, R, x, y, z, chroma and of their squares (single precision).
    float sum[7] = {}, sumSq[7] = {};
    float mins[7], maxs[7];
    // kNone seeds the minima and maxima; bandMinSat entries stay at kNone when no cell falls in
    // their brightness range.
    std::fill(mins, mins + 7, kNone);
    std::fill(maxs, maxs + 7, -kNone);
    std::fill(s.bandMinSat, s.bandMinSat + 3, kNone);
    int bandCount[kGreyBands] = {};
    double castSum[3][kGreyBands] = {};

    for (int i = 0; i < n; ++i) {
        const int B = pb[i], G = pg[i], R = pr[i];
        ++s.hist[0][B];
        ++s.hist[1][G];
        ++s.hist[2][R];
        ++s.hist[3][(B + G + R) / 3];
        // x and y are opponent-colour coordinates and c their radius; for a grey cell with B = G =
        // R all three are 0.
        const double x = kCos30 * (G - R);
        const double y = B - (R + G) / 2.0;
        const double z = (B + G + R) / 3.0;
        const double c = std::sqrt(x * x + y * y);

        int bin = 0;
        // Cells with chroma below 26 go to bin 0; others take the first k in 1..32 with k x
        // sectorWidth above the angle, so with a width of 11.25 an angle of 100 lands in bin 9; an
        // angle no k exceeds also stays in bin 0.
        if (!(c < kHueChromaLimit)) {
            float angle = std::atan2(static_cast<float>(y), static_cast<float>(x)) * maps.degreesPerRadian;
            if (angle < 0.0f) angle += 360.0f;
            for (int k = 1; k <= 32; ++k)
                if (static_cast<float>(k) * maps.sectorWidth > angle) {
                    bin = k;
                    break;
                }
        }
        s.secthist[bin] += 1.0f;

        const double v[7] = {
            static_cast<double>(B), static_cast<double>(G), static_cast<double>(R), x, y, z, c};
        for (int k = 0; k < 7; ++k) {
            sum[k] += static_cast<float>(v[k]);
            sumSq[k] += static_cast<float>(v[k] * v[k]);
            mins[k] = std::min(mins[k], static_cast<float>(v[k]));
            maxs[k] = std::max(maxs[k], static_cast<float>(v[k]));
        }

        const float cf = static_cast<float>(c);
        if (z > 50.0 && z < 200.0) s.bandMinSat[2] = std::min(s.bandMinSat[2], cf);
        if (z > 20.0 && z < 230.0) s.bandMinSat[1] = std::min(s.bandMinSat[1], cf);
        if (z > 10.0 && z < 250.0) s.bandMinSat[0] = std::min(s.bandMinSat[0], cf);

        if (c < maps.neutralChroma) {
            // z x 11/255 picks the band, so z = 100 gives 4.31, band 4, and z = 255 gives band 11,
            // clamped to the last band.
            const int band = std::min(static_cast<int>(z * kBandScale), kGreyBands - 1);
            ++bandCount[band];
            castSum[0][band] += B - z;
            castSum[1][band] += G - z;
            castSum[2][band] += R - z;
        }
    }

    const float cells = static_cast<float>(n);
    for (float& h : s.secthist) h /= cells;
    float mean[7], sigma[7];
    for (int k = 0; k < 7; ++k) {
        mean[k] = sum[k] / cells;
        // fabs keeps a small negative difference from float rounding out of sqrt.
        sigma[k] = std::sqrt(std::fabs(sumSq[k] / cells - mean[k] * mean[k]));
    }
    for (int c = 0; c < 3; ++c) {
        s.bgrmeans[c] = mean[c];
        s.bgrsigmas[c] = sigma[c];
        s.bgrmins[c] = mins[c];
        s.bgrmaxs[c] = maxs[c];
        s.xyzmeans[c] = mean[3 + c];
        s.xyzsigmas[c] = sigma[3 + c];
        s.xyzmins[c] = mins[3 + c];
        s.xyzmaxs[c] = maxs[3 + c];
    }
    s.satmean = mean[6];
    s.satsigma = sigma[6];
    s.satmin = mins[6];
    s.satmax = maxs[6];

    s.sectmaxix = FirstMaxIndex(s.secthist, 0, kHueBins);
    // When the low-chroma bin 0 dominates, sectmaxix2 takes the most frequent chromatic sector
    // instead; ties go to the lower index.
    s.sectmaxix2 = s.sectmaxix != 0 ? s.sectmaxix : FirstMaxIndex(s.secthist, 1, kHueBins);

    // High-key and low-key degrees from where the mean lies in the z range.
    const double zmin = s.xyzmins[2], zmax = s.xyzmaxs[2], zmean = s.xyzmeans[2];
    if (zmax > zmin && zmean < 180.0) {
        const double r = (zmean - zmin) / (zmax - zmin);
        // Snow ramps from 0 at r = 0.69 to 1 above 0.7, so r = 0.695 gives 0.5; night ramps the
        // same way between 0.31 and 0.3.
        s.snow = r > 0.7 ? 1.0f : (r > 0.69 ? static_cast<float>(100.0 * (r - 0.69)) : 0.0f);
    }
    if (zmax > zmin && zmean < 60.0 && zmax < 160.0) {
        const double r = (zmean - zmin) / (zmax - zmin);
        s.night = r < 0.3 ? 1.0f : (r < 0.31 ? static_cast<float>(100.0 * (0.31 - r)) : 0.0f);
    }

    auto binSum = [&s](std::initializer_list<int> bins) {
        float total = 0.0f;
        for (int b : bins) total += s.secthist[b];
        return total;
    };
    // Bin 9 is counted in both share 0 and share 2.
    s.hueShares[0] = binSum({1, 2, 9, 10, 11, 12});
    s.hueShares[1] = binSum({25, 26, 27, 28});
    s.hueShares[2] = binSum({3, 4, 5, 6, 7, 8, 9});
    s.hueShares[3] = binSum({18, 19});
    if ((s.sectmaxix == 22 || s.sectmaxix == 23) && s.satmax > 105.0f && s.hueShares[0] < 0.001f &&
        s.hueShares[1] < 0.05f && s.hueShares[2] < 0.001f) {
        // xyzmeans[1] is the mean y, so a strongly negative y marks the strong tungsten case.
        if (s.xyzmeans[1] < -95.0f)
            s.strongtungsten = 1.0f;
        else
            s.tungsten = 1.0f;
    }

    // Grey-band casts; lo is the lowest band with cells, hi the highest with at least 6.
    int lo = -1, hi = 0;
    // Bands without neutral cells keep zero casts from the memset; hi stays 0 when no band reaches
    // 6 cells.
    for (int b = 0; b < kGreyBands; ++b) {
        if (bandCount[b] > 0) {
            for (int c = 0; c < 3; ++c) s.greyCasts[c][b] = static_cast<float>(castSum[c][b] / bandCount[b]);
            if (lo < 0) lo = b;
        }
        if (bandCount[b] >= 6) hi = b;
    }
    if (lo < 0) lo = 0;

    double bp[3], wp[3];
    const int lo1 = std::min(lo + 1, kGreyBands - 1);
    // When lo is the last band, lo1 equals lo and the band is averaged with itself.
    for (int c = 0; c < 3; ++c) bp[c] = (s.greyCasts[c][lo] + s.greyCasts[c][lo1]) / 2.0;
    // LimitCast scales in proportion, so (10, -4, 2) with limit 5 becomes (5, -2, 1).
    LimitCast(bp, maps.bpLimit);
    {
        const double e = bp[0] - (bp[1] + bp[2]) / 2.0;
        const double h = kCos30 * (bp[1] - bp[2]);
        // The factor is 0.1 when h > 0 and e < 0, 0.25 when h > 0 and 0 <= e < 3.7 h, and 0.5 when
        // h <= 0 and e < 0.
        if (e < 0.0 || e < 3.7 * h) {
            double f = 0.5;
            if (h > 0.0 && e < 3.7 * h) f = e < 0.0 ? 0.1 : 0.25;
            for (double& v : bp) v *= f;
        }
        // e and h are the values from before the scaling, which keeps their signs; the shift
        // leaves the smallest component at 0.
        if (h > 0.0 && e > 0.0) {
            for (double& v : bp) v *= 2.0;
            const double m = std::min(bp[0], std::min(bp[1], bp[2]));
            for (double& v : bp) v -= m;
        }
    }

    int band = hi;
    const int below = std::max(hi - 1, 0);
    {
        double castHi[3], castBelow[3];
        for (int c = 0; c < 3; ++c) {
            castHi[c] = s.greyCasts[c][hi];
            castBelow[c] = s.greyCasts[c][below];
        }
        // The white point takes the band below hi only when that band has cells and its cast is
        // less saturated; with hi = 0 both are band 0.
        if (CastChroma(castHi) > CastChroma(castBelow) && bandCount[below] > 0) band = below;
    }
    for (int c = 0; c < 3; ++c) wp[c] = s.greyCasts[c][band];
    LimitCast(wp, maps.wpLimit);
    const double j = wp[0] - (wp[1] + wp[2]) / 2.0;
    const double m = kCos30 * (wp[1] - wp[2]);
    // When m > 0 and j > 0 both halvings apply, leaving a quarter; j or m equal to 0 falls to the
    // branch that shifts every component to at most 0.
    if (m > 0.0 || j < 0.0)
        for (double& v : wp) v *= 0.5;
    if (m > 0.0 && j > 0.0)
        for (double& v : wp) v *= 0.5;
    if (m < 0.0 && j < 0.0) {
        const double least = std::min(wp[0], std::min(wp[1], wp[2]));
        for (double& v : wp) v -= least;
        if (j > 2.74 * m)
            for (double& v : wp) v *= 0.5;
    } else {
        const double most = std::max(wp[0], std::max(wp[1], wp[2]));
        for (double& v : wp) v -= most;
    }

    double a = maps.bpStrength, w = maps.wpStrength;
    if (s.tungsten != 0.0f || s.strongtungsten != 0.0f) {
        a *= maps.tungstenCastGain;
        // The tungsten gain always applies to the black point strength, but to the white point
        // only when j <= 0.
        if (j <= 0.0) w *= maps.tungstenCastGain;
    }
    // The factor is rounded to float and capped at 1, so a ccStrength of 0.3 gives 0.75.
    const double q = std::min(static_cast<double>(static_cast<float>(2.5 * maps.ccStrength)), 1.0);
    for (int c = 0; c < 3; ++c) {
        s.BP[c] = bp[c] * a * q * maps.blackCastGain;
        s.WP[c] = wp[c] * w * q * maps.whiteCastGain;
    }

    // These three are set to -1 here rather than left at 0.
    s.skin = s.sky = s.veg = -1.0f;
}
