/*
 * Divides a small analysis map into a centre zone and four border zones, then refines the
 * boundaries by moving neighbouring cells toward the zone mean that fits them better. From the
 * final partition it gathers per-zone colour-class shares, greys and chromas into scene features,
 * and writes a zone-mean colour map. BuildZoneFeatures always starts again from the constructor's
 * default partition in zoneix, and zoneCounts, zoneFeatures and classifierMap are overwritten on
 * each call. A separate path builds a hue-class membership map from HSV, cleans it with 3 by 3
 * opening and closing, and reduces it to one score.
 */
#include "analysis/zone_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/analysis_constants.h"
#include "analysis/statistics_kernels.h"
#include "pipeline/engine_image.h"

namespace {

constexpr float kSqrt3 = 1.7320508075688772f;

// Hue-class bounds: hue start, full and end (degrees), saturation and value knees.
struct HueClassBounds {
    // Hue membership rises from start to full and falls to zero at end.
    float start, full, end, satKnee, valueKnee;
};
constexpr HueClassBounds kHueClasses[analysis_constants::kHueClassCount] = {
    {-20, 15, 40, 0.6f, 0.5f},  {-20, 5, 25, 0.5f, 0.5f},   {-10, 15, 35, 0.7f, 0.5f},
    {-5, 20, 40, 0.5f, 0.5f},   {-150, 15, 25, 0.6f, 0.5f}, {-5, 15, 90, 0.6f, 0.5f},
    {-150, 15, 90, 0.6f, 0.25f}};

bool SizeMatches(int32_t width, int32_t height) {
    // Only maps of exactly the partition size in either orientation are accepted.
    return width > height ? (width == kPartitionColumns && height == kPartitionRows)
                          : (width == kPartitionRows && height == kPartitionColumns);
}

// Partition entry of map cell (row, column): landscape maps read it
// directly, portrait maps transposed.
int16_t& ZoneOf(int16_t (&zones)[kPartitionRows][kPartitionColumns], int32_t width, int32_t height, int row,
                int column) {
    return width > height ? zones[row][column] : zones[column][row];
}

struct Xyz {
    float x, y, z;
};

Xyz ToXyz(float b, float g, float r, float xFactor) {
    // y is blue minus the green-red mean, and z is the grey mean. classifierMap below inverts this
    // when xFactor is √3/2.
    return {xFactor * (g - r), b - 0.5f * (g + r), 0.333333f * (b + g + r)};
}

// Weighted squared distance of a cell to a zone mean (z counts a quarter).
float Distance(const Xyz& a, const Xyz& m) {
    const float dx = a.x - m.x, dy = a.y - m.y, dz = a.z - m.z;
    return dx * dx + dy * dy + 0.25f * dz * dz;
}

int ColorClass(float x, float y, float z, float d) {
    using namespace analysis_constants;
    // The grey and brightness tests come first, so very dark or bright cells never get a hue
    // class. d is squared chroma: 500 is a chroma of about 22.4 and 20000 about 141.
    if (z < 25.0f) return 8;
    if (z > 220.0f) return 9;
    if (d < 500.0f) return 6;
    if (d > 20000.0f) return 7;
    if (x > 0.0f && y > 0.0f) return y >= x ? 4 : 3;
    if (x < 0.0f && y > 0.0f) return 5;
    if (x >= 0.0f || y >= 0.0f) return 2;
    // Only negative x with negative y reaches here. Beyond the steeper line it is class 1, within
    // the shallower line class 5, and between them the ellipse decides between 0 and 5.
    if (y < 1.73f * x) return 1;
    if (y > 0.26795f * x) return 5;
    const float u = kEllipseCos * (x + 47.0f) + kEllipseSin * (y + 45.0f);
    const float w = kEllipseSin * (x + 47.0f) - kEllipseCos * (y + 45.0f);
    return (u * u / kEllipseAxis1Sq + w * w / kEllipseAxis2Sq <= 1.0f) ? 0 : 5;
}

uint8_t ClampToByte(float v) {
    // A NaN falls into the first test and gives 0.
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255 : static_cast<uint8_t>(v);
}

// Minimum (erode) or maximum (dilate) of each byte's size x size
// neighbourhood inside the image, per plane.
void MorphPlanes(AE_Image* image, int size, bool dilate) {
    if (image == nullptr || image->data == nullptr || size < 1) return;
    const int planes = image->colorOrder == AV_Gray ? 1 : 3;
    const int64_t w = static_cast<int64_t>(image->width), h = static_cast<int64_t>(image->height);
    // An even size reaches one cell further after than before, e.g. size 4 spans 1 before and 2
    // after. Borders clip the window.
    const int64_t before = (size - 1) / 2, after = size / 2;
    std::vector<uint8_t> source(static_cast<size_t>(w * h));
    for (int p = 0; p < planes; ++p) {
        for (int64_t y = 0; y < h; ++y)
            std::memcpy(source.data() + y * w, image->data + (p * h + y) * image->bytesPerLine,
                        static_cast<size_t>(w));
        for (int64_t y = 0; y < h; ++y) {
            uint8_t* out = image->data + (p * h + y) * image->bytesPerLine;
            for (int64_t x = 0; x < w; ++x) {
                uint8_t v = dilate ? 0 : 255;
                for (int64_t yy = std::max<int64_t>(0, y - before); yy <= std::min(h - 1, y + after); ++yy)
                    for (int64_t xx = std::max<int64_t>(0, x - before); xx <= std::min(w - 1, x + after);
                         ++xx) {
                        const uint8_t s = source[static_cast<size_t>(yy * w + xx)];
                        v = dilate ? std::max(v, s) : std::min(v, s);
                    }
                out[x] = v;
            }
        }
    }
}

}  // namespace

AE_ZoneAnalysis::AE_ZoneAnalysis() {
    for (int i = 0; i < kPartitionRows; ++i)
        for (int j = 0; j < kPartitionColumns; ++j) {
            const float d = static_cast<float>(i) / 47.0f;
            const float e = static_cast<float>(j) / 63.0f;
            int16_t zone;
            // Zone 0 is the middle half in both directions. Zones 1 and 2 take the low and high
            // rows, 3 and 4 the low and high columns, and the diagonals split the corners.
            if (d > 0.25f && d < 0.75f)
                zone = e < 0.25f ? 3 : (e >= 0.75f ? 4 : 0);
            else if (e > 0.25f && e < 0.75f)
                zone = d < 0.25f ? 1 : 2;
            else if (e < 0.25f)
                zone = e > d ? 1 : (d < 1.0f - e ? 3 : 2);
            else
                zone = 1.0f - e > d ? 1 : (d < e ? 4 : 2);
            defaultZones[i][j] = zone;
        }
    std::memcpy(zoneix, defaultZones, sizeof zoneix);
}

int32_t RefineZoneBoundaries(AE_ZoneAnalysis& zones, const uint8_t* blue, const uint8_t* green,
                             const uint8_t* red, int32_t width, int32_t height) {
    // Returns -1 for a wrong size, 1 when some zone ends up with no cells, otherwise 0.
    if (!SizeMatches(width, height)) return -1;
    const float xf = zones.xFactor;
    int count[5] = {};
    float sum[5][3] = {};
    for (int i = 0; i < height; ++i)
        for (int k = 0; k < width; ++k) {
            const int zone = ZoneOf(zones.zoneix, width, height, i, k);
            if (zone < 0 || zone > 4) continue;
            const int c = i * width + k;
            ++count[zone];
            sum[zone][0] += blue[c];
            sum[zone][1] += green[c];
            sum[zone][2] += red[c];
        }
    Xyz mean[5];
    bool empty = false;
    for (int zone = 0; zone < 5; ++zone) {
        if (count[zone] == 0) {
            mean[zone] = {0.0f, 0.0f, 0.0f};
            empty = true;
            continue;
        }
        const float n = static_cast<float>(count[zone]);
        mean[zone] = ToXyz(sum[zone][0] / n, sum[zone][1] / n, sum[zone][2] / n, xf);
    }
    // The zone means stay fixed during the pass, while labels change as the sweeps go.
    auto cell = [&](int c) { return ToXyz(blue[c], green[c], red[c], xf); };
    // Moves one of two neighbouring cells of different zones to the zone whose
    // mean fits both better; returns the step to the next pair.
    auto settle = [&](int16_t& zoneA, int16_t& zoneB, int cellA, int cellB) {
        const int I = zoneA, J = zoneB;
        if (I == J || I < 0 || I > 4 || J < 0 || J > 4) return 1;
        const Xyz a = cell(cellA), b = cell(cellB);
        const float aI = Distance(a, mean[I]), aJ = Distance(a, mean[J]);
        const float bI = Distance(b, mean[I]), bJ = Distance(b, mean[J]);
        // The second test is bI < bJ. Example: aI 10, aJ 30, bI 20, bJ 25 give 30 < 55, so B joins
        // zone I.
        if (aI + bI < aJ + bJ && aI + bI < aI + bJ) {
            zoneB = static_cast<int16_t>(I);
            // Skipping two cells keeps a just-relabelled cell from being tested again in the same
            // sweep.
            return 2;
        }
        if (aJ + bJ < aI + bI && aJ + bJ < aI + bJ) {
            zoneA = static_cast<int16_t>(J);
            return 2;
        }
        return 1;
    };
    for (int i = 0; i < height; ++i)
        for (int k = 0; k < width - 1;)
            k += settle(ZoneOf(zones.zoneix, width, height, i, k),
                        ZoneOf(zones.zoneix, width, height, i, k + 1), i * width + k, i * width + k + 1);
    // The column sweep runs after the row sweep and sees its new labels.
    for (int j = 0; j < width; ++j)
        for (int k = 0; k < height - 1;)
            k += settle(ZoneOf(zones.zoneix, width, height, k, j),
                        ZoneOf(zones.zoneix, width, height, k + 1, j), k * width + j, (k + 1) * width + j);
    return empty ? 1 : 0;
}

const AE_ZoneFeatures* BuildZoneFeatures(AE_ZoneAnalysis& zones, const uint8_t* blue, const uint8_t* green,
                                         const uint8_t* red, int32_t width, int32_t height, int passes) {
    if (!SizeMatches(width, height)) return nullptr;
    std::memcpy(zones.zoneix, zones.defaultZones, sizeof zones.zoneix);
    for (int pass = 0; pass < passes; ++pass) {
        // A pass that leaves a zone empty restores the default partition and ends refinement.
        if (RefineZoneBoundaries(zones, blue, green, red, width, height) == 1) {
            std::memcpy(zones.zoneix, zones.defaultZones, sizeof zones.zoneix);
            break;
        }
    }

    AE_ZoneFeatures& f = zones.zoneFeatures;
    std::memset(zones.zoneCounts, 0, sizeof zones.zoneCounts);
    std::memset(&f, 0, sizeof f);
    float maxZ = -1000.0f, minZ = 1000.0f;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    int classCount[kZoneCount][kColorClassCount] = {};

    for (int i = 0; i < height; ++i)
        for (int k = 0; k < width; ++k) {
            const int p = ZoneOf(zones.zoneix, width, height, i, k);
            const int c = i * width + k;
            ++zones.zoneCounts[p];
            // Entry 5 of the counts and of the per-zone arrays below covers the whole map; each
            // cell adds to its own zone and to 5.
            ++zones.zoneCounts[5];
            const Xyz v = ToXyz(blue[c], green[c], red[c], zones.xFactor);
            const float d = v.x * v.x + v.y * v.y;
            const double x255 = v.x / 255.0, y255 = v.y / 255.0;
            sx += x255;
            sy += y255;
            sxx += x255 * x255;
            syy += y255 * y255;
            sxy += x255 * y255;
            maxZ = std::max(maxZ, v.z);
            minZ = std::min(minZ, v.z);
            const int cls = ColorClass(v.x, v.y, v.z, d);
            for (int zone : {p, 5}) {
                ++classCount[zone][cls];
                f.classGrey[zone][cls] += v.z;
                f.classChroma[zone][cls] += std::sqrt(d);
                f.zoneMean[zone][0] += v.x;
                f.zoneMean[zone][1] += v.y;
                f.zoneMean[zone][2] += v.z;
            }
        }

    // Covariance of x/255 and y/255 and its eigen decomposition.
    const double cells = static_cast<double>(zones.zoneCounts[5]);
    const double mx = sx / cells, my = sy / cells;
    const double cxx = sxx / cells - mx * mx, cyy = syy / cells - my * my, cxy = sxy / cells - mx * my;
    const double t = cxx + cyy, q = cxx * cyy - cxy * cxy;
    if (t > 0.0) {
        // These are the 2 by 2 eigenvalues: large = (t + √(t² - 4q))/2 and small = t - large. When
        // t is 0, as for a single chroma, they stay 0.
        const double large = 0.5 * std::fabs(t + std::sqrt(std::fabs(t * t - 4.0 * q)));
        const double small = std::fabs(t - large);
        f.eigenLarge = static_cast<float>(large);
        f.eigenSmall = static_cast<float>(small);
        // (-cxy, cxx - large) is the main-axis eigenvector. With cxy = 0 and cxx the larger value,
        // its length is 0 and axis stays 0 from the memset.
        const double ax = -cxy, ay = cxx - large;
        const double length = std::sqrt(ax * ax + ay * ay);
        if (length != 0.0) {
            f.axis[0] = static_cast<float>(ax / length);
            f.axis[1] = static_cast<float>(ay / length);
        }
    }
    f.meanX = static_cast<float>(mx);
    f.meanY = static_cast<float>(my);

    for (int p = 0; p < kZoneCount; ++p) {
        const int zoneCells = zones.zoneCounts[p];
        for (int c = 0; c < kColorClassCount; ++c) {
            const int n = classCount[p][c];
            if (n > 0) {
                f.classGrey[p][c] /= n;
                f.classChroma[p][c] /= n;
            } else {
                f.classGrey[p][c] = f.classChroma[p][c] = 0.0f;
            }
            // Class greys and chromas become means over the class's cells, scaled to 0..1. A share
            // is relative to its zone's cell count.
            f.classShare[p][c] = zoneCells > 0 ? static_cast<float>(n) / zoneCells : 0.0f;
            f.classGrey[p][c] /= 255.0f;
            f.classChroma[p][c] /= 255.0f;
        }
        for (int k = 0; k < 3; ++k)
            f.zoneMean[p][k] = zoneCells > 0 ? f.zoneMean[p][k] / zoneCells / 255.0f : 0.0f;
    }
    f.maxZ = maxZ / 255.0f;
    f.minZ = minZ / 255.0f;

    float* F = f.features;
    auto share = [&f](int p, int c) { return f.classShare[p][c]; };
    auto z = [&f](int p) { return f.zoneMean[p][2]; };
    F[CL_MultiColor] = std::sqrt(3.0f * f.eigenSmall);
    // Example: small 0.0025 and large 0.01 give 1 - 0.5 = 0.5. A zero small eigenvalue, which
    // includes the case where both are 0, gives 1.
    F[CL_Monochrome1] = f.eigenSmall != 0.0f ? 1.0f - std::sqrt(f.eigenSmall / f.eigenLarge) : 1.0f;
    F[CL_Monochrome2] =
        (f.meanX != 0.0f || f.meanY != 0.0f) ? std::fabs(f.meanX * f.axis[0] + f.meanY * f.axis[1]) : 0.0f;
    F[CL_LRBck] = std::fabs(z(3) - z(4));
    F[CL_TDBck] = std::fabs(z(1) - z(2));
    F[CL_Bck] = std::max(F[CL_LRBck], F[CL_TDBck]);
    // Centre grey minus the mean grey of the four border zones.
    F[CL_Flash] = z(0) - 0.25f * (z(1) + z(2) + z(3) + z(4));
    F[CL_Exp] = 0.2f * (z(0) + z(1) + z(2) + z(3) + z(4));
    F[CL_Cnt1] = f.maxZ - f.minZ;
    float zHi = z(0), zLo = z(0);
    for (int p = 1; p < kZoneCount; ++p) {
        zHi = std::max(zHi, z(p));
        zLo = std::min(zLo, z(p));
    }
    F[CL_Cnt2] = zHi - zLo;
    auto maxShare = [&](int from, int cls) {
        float m = share(from, cls);
        // The whole-map entry 5 takes part in these maxima and in the mean below.
        for (int p = from + 1; p < kZoneCount; ++p) m = std::max(m, share(p, cls));
        return m;
    };
    auto meanShare = [&](int cls) {
        float s = 0.0f;
        for (int p = 0; p < kZoneCount; ++p) s += share(p, cls);
        return s / kZoneCount;
    };
    F[CL_SkyI] = maxShare(1, 4);
    F[CL_VegI] = maxShare(1, 2);
    F[CL_SkinI] = maxShare(0, 0);
    F[CL_H2OI] = maxShare(0, 3);
    F[CL_UglyI] = maxShare(0, 5);
    F[CL_GrayMean] = meanShare(6);
    F[CL_GrayMax] = maxShare(0, 6);
    F[CL_HighSatMean] = meanShare(7);
    F[CL_HighSatMax] = maxShare(0, 7);
    F[CL_BlackMean] = meanShare(8);
    F[CL_BlackMax] = maxShare(0, 8);
    F[CL_WhiteMean] = meanShare(9);
    F[CL_WhiteMax] = maxShare(0, 9);
    F[CL_Portrait] = share(0, 0);
    F[CL_BckSky] = F[CL_LRBck] > F[CL_TDBck] ? F[CL_LRBck] * std::max(share(3, 4), share(4, 4))
                                             : F[CL_TDBck] * std::max(share(1, 4), share(2, 4));
    // Of the two ways to pair class 4 and class 2 across the left and right zones, the one with
    // the larger combined share is chosen, and its smaller share is kept.
    const float lrskyveg = share(3, 4) + share(4, 2) > share(3, 2) + share(4, 4)
                               ? std::min(share(3, 4), share(4, 2))
                               : std::min(share(3, 2), share(4, 4));
    const float tdskyveg = share(1, 4) + share(2, 2) > share(1, 2) + share(2, 4)
                               ? std::min(share(1, 4), share(2, 2))
                               : std::min(share(1, 2), share(2, 4));
    F[CL_SkyVeg] = std::max(lrskyveg, tdskyveg);
    const float gray4 = F[CL_GrayMean] * F[CL_GrayMean] * F[CL_GrayMean] * F[CL_GrayMean];
    F[CL_Indoors] = (1.0f - F[CL_VegI]) * (1.0f - F[CL_SkyI]) * (1.0f - F[CL_H2OI]) *
                    (1.0f - std::max(F[CL_VegI], std::max(F[CL_SkyI], F[CL_H2OI]))) * (1.0f - gray4);
    // The value is 0 when no zone, nor the whole map, has any high-chroma cell.
    F[CL_TuI] = F[CL_HighSatMax] != 0.0f
                    ? 0.5f * (maxShare(0, 1) + meanShare(1)) * F[CL_Indoors] * (1.0f - F[CL_GrayMean])
                    : 0.0f;

    // Zone colour image from the zone means.
    uint8_t* out = zones.classifierMap;
    for (int i = 0; i < height; ++i)
        for (int k = 0; k < width; ++k) {
            // Each cell receives the colour of its zone mean as blue, green, red bytes,
            // interleaved.
            const int p = ZoneOf(zones.zoneix, width, height, i, k);
            const float u = f.zoneMean[p][0], v = f.zoneMean[p][1], w = f.zoneMean[p][2];
            *out++ = ClampToByte((w + 2.0f * v / 3.0f) * 255.0f);
            *out++ = ClampToByte((w + u / kSqrt3 - v / 3.0f) * 255.0f);
            *out++ = ClampToByte((w - u / kSqrt3 - v / 3.0f) * 255.0f);
        }
    return &f;
}

bool ConvertMapToHsv(const AE_Image* source, AE_Image* destination) {
    if (source == nullptr || destination == nullptr) return false;
    // The sRGB map is linearised into a temporary RGB image before the HSV conversion.
    AE_Image linear(source->width, source->height, AV_RGB);
    return LinearizeSrgb8(source, &linear) && ConvertRgbToHsv(&linear, destination);
}

float HueClassMembership(const AE_Image* hsv, AE_Image* membership, int type) {
    using namespace analysis_constants;
    if (hsv == nullptr || membership == nullptr || hsv->data == nullptr || membership->data == nullptr ||
        type < 0 || type >= kHueClassCount || hsv->width != membership->width ||
        hsv->height != membership->height)
        return -1.0f;
    const HueClassBounds& b = kHueClasses[type];
    uint32_t hueTable[256], satTable[256], valueTable[256];
    for (int i = 0; i < 256; ++i) {
        float a = static_cast<float>(i) * kHueStep;
        // Hue bytes become degrees folded into -180..180, so classes can start at negative hues.
        if (a > 180.0f) a -= 360.0f;
        float m = 0.0f;
        if (a >= b.start && a < b.full)
            m = (a - b.start) * kHueRise[type];
        else if (a >= b.full && a < b.end)
            m = (b.end - a) * kHueFall[type];
        hueTable[i] = static_cast<uint32_t>(std::trunc(255.0f * m + 0.5f));
        const float s = static_cast<float>(i) / 255.0f;
        const float sm = s < b.satKnee ? s * kSatRise[type] : (1.0f - s) * kSatFall[type];
        satTable[i] = static_cast<uint32_t>(std::trunc(255.0f * sm + 0.5f));
        // Value membership ramps up to the knee and is 1 above it.
        const float vm = s < b.valueKnee ? s * kValueRise[type] : 1.0f;
        valueTable[i] = static_cast<uint32_t>(std::trunc(255.0f * vm + 0.5f));
    }
    for (uint64_t y = 0; y < hsv->height; ++y) {
        const uint8_t* H = hsv->data + y * hsv->bytesPerLine;
        const uint8_t* S = hsv->data + (hsv->height + y) * hsv->bytesPerLine;
        const uint8_t* V = hsv->data + (2 * hsv->height + y) * hsv->bytesPerLine;
        uint8_t* out = membership->data + y * membership->bytesPerLine;
        for (uint64_t x = 0; x < hsv->width; ++x) {
            // The rounded shift divides by about 255: hue 128 with min 255 gives (8388480 + 32768)
            // >> 16 = 128.
            const uint32_t m = hueTable[H[x]] * 257u * std::min(satTable[S[x]], valueTable[V[x]]);
            out[x] = static_cast<uint8_t>((m + 32768u) >> 16);
        }
    }
    // Erode then dilate removes isolated specks; the following dilate then erode fills small
    // holes.
    ErodePlanes(membership, 3);
    DilatePlanes(membership, 3);
    DilatePlanes(membership, 3);
    ErodePlanes(membership, 3);
    return CentreWeightedMean(membership);
}

void DilatePlanes(AE_Image* image, int size) { MorphPlanes(image, size, true); }

void ErodePlanes(AE_Image* image, int size) { MorphPlanes(image, size, false); }

float HueClassScore(const AE_Image* mapCopy) {
    if (mapCopy == nullptr || mapCopy->data == nullptr) return -1.0f;
    AE_Image hsv(mapCopy->width, mapCopy->height, AV_RGB);
    AE_Image membership(mapCopy->width, mapCopy->height, AV_Gray);
    if (!ConvertMapToHsv(mapCopy, &hsv)) return -1.0f;
    const float score = HueClassMembership(&hsv, &membership, 0);
    // Only hue class 0 is scored. A negative result means failure and is passed on unscaled.
    return score < 0.0f ? score : 4.0f * score;
}
