/*
 * Reduces an image to a colour map of 3072 cells and runs the whole automatic analysis on it. The
 * image is sampled on a 256 × 192 or 192 × 256 grid through 64-bit offsets, then reduced by 4 × 4
 * means. The planes are kept in the order blue, green, red, and fully transparent cells are filled
 * with the mean colour. BuildAnalysisMaps then computes statistics, first-pass strengths, the
 * warm-cast probability, equalisation tables and a first tone pass; if allowed, tone
 * classification, zone features and a second tone pass follow. The image's results are reset
 * first, so a refused image never keeps an earlier image's values. All working state lives in
 * AE_AnalysisMaps, whose curve pointers point into its own identity table.
 */
#include "analysis/analysis_maps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/color_correction.h"
#include "analysis/map_dumps.h"
#include "analysis/tone_class.h"
#include "analysis/tone_curves.h"
#include "faces/face_detection.h"
#include "pipeline/analysis_sampling.h"
#include "pipeline/engine_image.h"

namespace {

// These sizes of the tone-class work area are passed unchanged to InitScaleLevels.
constexpr int kToneSamples = 3072;
constexpr int kToneHalvings = 7;
constexpr int kToneOutputs = 6;
constexpr int kToneFurther = 12;
constexpr int kZonePasses = 10;
// This is the mask sum when every one of the 3072 cells is fully opaque (3072 × 255).
constexpr uint32_t kFullyOpaqueSum = kMapCells * 255u;

// Sampling grid of an image: 256 x 192 points when it is wider than tall,
// else 192 x 256.
struct Grid {
    int columns;
    int rows;
};

// A square image counts as not wider, so it gets the portrait grid. This matches ReduceGrid and
// the 48 × 64 map of BuildAnalysisMaps.
Grid GridFor(uint64_t width, uint64_t height) {
    return width > height ? Grid{kSampleColumnsWide, kSampleRowsWide}
                          : Grid{kSampleRowsWide, kSampleColumnsWide};
}

// Samples `planeCount` byte channels on the grid into 16-bit samples, plane
// after plane, row by row. Offsets are 64-bit, so large images cannot wrap.
void SampleGrid(const uint8_t* data, uint64_t width, uint64_t height, uint64_t rowStep, uint64_t pixelStep,
                uint64_t startOffset, uint64_t planeOffset, int planeCount, uint16_t* samples) {
    // Column j reads pixel (width - 1) × j / (columns - 1), truncated, so the first and last
    // columns hit the image's edges. Example: a width of 1000 on 256 columns gives pixels 0, 3, 7,
    // … and 999.
    const Grid g = GridFor(width, height);
    std::vector<uint64_t> columns(g.columns);
    for (int j = 0; j < g.columns; ++j)
        columns[j] =
            (width - 1) * static_cast<uint64_t>(j) / static_cast<uint64_t>(g.columns - 1) * pixelStep +
            startOffset;
    for (int p = 0; p < planeCount; ++p) {
        // The planes start planeOffset bytes apart. With a plane count of 1 and an offset of 0,
        // only the first is read.
        const uint8_t* plane = data + p * planeOffset;
        for (int i = 0; i < g.rows; ++i) {
            const uint8_t* row =
                plane + (height - 1) * static_cast<uint64_t>(i) / static_cast<uint64_t>(g.rows - 1) * rowStep;
            for (int j = 0; j < g.columns; ++j) *samples++ = row[columns[j]];
        }
    }
}

void Reduce4x4(const uint16_t* samples, uint8_t* output, int planeCount, int columns, int rows) {
    // Each output byte is the sum of 16 samples shifted right by 4, a truncated mean. 16 × 255 =
    // 4080 fits the 32-bit sum easily. Example: 256 × 192 samples become 64 × 48 bytes.
    const int outColumns = columns / 4, outRows = rows / 4;
    for (int p = 0; p < planeCount; ++p) {
        const uint16_t* plane = samples + static_cast<size_t>(p) * columns * rows;
        for (int r = 0; r < outRows; ++r)
            for (int c = 0; c < outColumns; ++c) {
                uint32_t sum = 0;
                for (int dy = 0; dy < 4; ++dy) {
                    const uint16_t* s = plane + static_cast<size_t>(4 * r + dy) * columns + 4 * c;
                    sum += s[0] + s[1] + s[2] + s[3];
                }
                *output++ = static_cast<uint8_t>(sum >> 4);
            }
    }
}

void ReduceGrid(const uint16_t* samples, uint8_t* output, int planeCount, uint64_t width, uint64_t height) {
    // The reduction must follow the same orientation rule as GridFor, or the sample layout would
    // be read with the wrong row length.
    if (width > height)
        Reduce4x4To64x48(samples, output, planeCount);
    else
        Reduce4x4To48x64(samples, output, planeCount);
}

bool IsThreeColourOrder(int32_t order) {
    return order == AV_BGR || order == AV_RGB || order == AV_BGRA || order == AV_RGBA || order == AV_ABGR ||
           order == AV_ARGB;
}

// Red-first orders are sampled with red in plane 0; BuildAnalysisMaps swaps planes 0 and 2 for
// them.
bool RedFirst(int32_t order) { return order == AV_RGB || order == AV_RGBA || order == AV_ARGB; }

// The sampling reads only inside the image when its lines hold the pixels
// the layout says they do.
bool CanSample(const AE_Image& image, int32_t interleave, int32_t alphaPosition) {
    // Any other colour order, an empty image or an unknown interleave is refused before anything
    // is read.
    if (image.data == nullptr || image.width == 0 || image.height == 0) return false;
    if (!IsThreeColourOrder(image.colorOrder)) return false;
    if (interleave == AV_PixelInt) {
        // An alpha byte makes each pixel 4 bytes instead of 3. The width is bounded first so that
        // width × step cannot overflow.
        const uint64_t step = alphaPosition != 0 ? 4 : 3;
        return image.width <= UINT64_MAX / step && image.bytesPerLine >= image.width * step;
    }
    if (interleave == AV_LineInt || interleave == AV_PlaneInt)
        return alphaPosition == 0 && image.bytesPerLine >= image.width;
    return false;
}

void ResetMapResults(AE_Image& image) {
    // These are the values of an image without analysis: absent class, mean brightness -1, zclass8
    // 100 and every zone-class distance 1. A refused image leaves exactly these.
    image.zclass = kAbsentInt16;
    image.meanBrightness = -1.0f;
    AE_AnalysisResults& r = image.analysis;
    auto zero = [](float* v, size_t n) { std::fill(v, v + n, 0.0f); };
    zero(r.bgrmeans, 3);
    zero(r.bgrsigmas, 3);
    zero(r.bgrmins, 3);
    zero(r.bgrmaxs, 3);
    r.satmean = r.satsigma = r.satmin = r.satmax = 0.0f;
    zero(&r.greyCasts[0][0], 3 * 12);
    r.sectmaxix = r.sectmaxix2 = 0;
    zero(r.secthist, 33);
    zero(r.BP, 3);
    zero(r.WP, 3);
    r.skin = r.sky = 0.0f;
    r.snow = r.night = r.tungsten = r.strongtungsten = 0.0f;
    r.hueEntropy = 0.0f;
    zero(r.bandMinSat, 3);
    zero(r.hueShares, 4);
    r.hueClassShare = 0.0f;
    r.caseMonochrome = r.caseTungsten = r.caseCentreBrightSkin = r.caseCentreDarkSkin = r.caseBrightSkin = 0;
    r.zclass8 = 100;
    r.blackLevel = r.whiteLevel = 0.0f;
    r.darkImage = 0;
    r.rangeClass = 0;
    r.castGatePassed = 0;
    r.cascadeFlag = 0;
    std::fill(r.zclassdist, r.zclassdist + 15, 1.0f);
    zero(r.zprob, 15);
    r.glow = 0.0f;
    // A pointer kept from an earlier image would describe that image.
    r.zoneFeatures = nullptr;
}

// This copies the map statistics into the image's result record. The black and white points are
// converted to float, and the grey casts are copied at the size of the result's own array.
void CopyStatistics(const AE_MapStatistics& s, AE_AnalysisResults& r) {
    std::copy(s.bgrmeans, s.bgrmeans + 3, r.bgrmeans);
    std::copy(s.bgrsigmas, s.bgrsigmas + 3, r.bgrsigmas);
    std::copy(s.bgrmins, s.bgrmins + 3, r.bgrmins);
    std::copy(s.bgrmaxs, s.bgrmaxs + 3, r.bgrmaxs);
    std::copy(s.xyzmeans, s.xyzmeans + 3, r.xyzmeans);
    std::copy(s.xyzsigmas, s.xyzsigmas + 3, r.xyzsigmas);
    std::copy(s.xyzmins, s.xyzmins + 3, r.xyzmins);
    std::copy(s.xyzmaxs, s.xyzmaxs + 3, r.xyzmaxs);
    r.satmean = s.satmean;
    r.satsigma = s.satsigma;
    r.satmin = s.satmin;
    r.satmax = s.satmax;
    std::memcpy(r.greyCasts, s.greyCasts, sizeof r.greyCasts);
    r.sectmaxix = s.sectmaxix;
    r.sectmaxix2 = s.sectmaxix2;
    std::copy(s.secthist, s.secthist + kHueBins, r.secthist);
    for (int c = 0; c < 3; ++c) {
        r.BP[c] = static_cast<float>(s.BP[c]);
        r.WP[c] = static_cast<float>(s.WP[c]);
    }
    r.skin = s.skin;
    r.sky = s.sky;
    r.veg = s.veg;
    r.snow = s.snow;
    r.night = s.night;
    r.tungsten = s.tungsten;
    r.strongtungsten = s.strongtungsten;
    std::copy(s.bandMinSat, s.bandMinSat + 3, r.bandMinSat);
    std::copy(s.hueShares, s.hueShares + 4, r.hueShares);
}

// Centre-weighted skin-hue score of the map, on a copy with planes red,
// green, blue; 0 when the copy cannot be made.
float SkinHueScore(const AE_AnalysisMaps& maps) {
    // The copy is built from the engine's image type, so HueClassScore can read it. A failed
    // allocation leaves its data null and the score 0.
    AE_Image copy(static_cast<uint64_t>(maps.mapWidth), static_cast<uint64_t>(maps.mapHeight), AV_RGB);
    if (copy.data == nullptr) return 0.0f;
    const int n = maps.mapWidth * maps.mapHeight;
    // Map plane 2 - p goes to copy plane p, turning blue, green, red into red, green, blue. Each
    // row is copied alone, because the copy's line length may differ from mapWidth.
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < maps.mapHeight; ++y)
            std::memcpy(copy.data + (p * copy.height + y) * copy.bytesPerLine,
                        maps.planes + (2 - p) * n + y * maps.mapWidth, static_cast<size_t>(maps.mapWidth));
    const float score = HueClassScore(&copy);
    return score < 0.0f ? 0.0f : score;
}

// The planes in the order red, green, blue, as the dump files hold them.
void DumpPlanesRgb(const char* name, const char* suffix, const uint8_t* planes, int n) {
    std::vector<uint8_t> bytes(static_cast<size_t>(3 * n));
    for (int p = 0; p < 3; ++p)
        std::memcpy(bytes.data() + p * n, planes + (2 - p) * n, static_cast<size_t>(n));
    WriteMapDump(name, suffix, bytes.data(), bytes.size());
}

}  // namespace

// Every table starts as identity, and all three curves point at the record's own identity table;
// that is why copying is deleted.
AE_AnalysisMaps::AE_AnalysisMaps() {
    for (int i = 0; i < 256; ++i) {
        identity[i] = static_cast<uint8_t>(i);
        for (int c = 0; c < 3; ++c) lut0[c][i] = toneLut[c][i] = static_cast<uint8_t>(i);
    }
    for (const uint8_t*& curve : curves) curve = identity;
}

bool AE_AnalysisMaps::InitWorkAreas() {
    // Returns true only when InitScaleLevels returns 0.
    return InitScaleLevels(zones.toneClass, kToneSamples, kToneHalvings, kToneOutputs, kToneFurther) == 0;
}

void Reduce4x4To48x64(const uint16_t* samples, uint8_t* output, int planeCount) {
    Reduce4x4(samples, output, planeCount, kSampleRowsWide, kSampleColumnsWide);
}

void Reduce4x4To64x48(const uint16_t* samples, uint8_t* output, int planeCount) {
    Reduce4x4(samples, output, planeCount, kSampleColumnsWide, kSampleRowsWide);
}

void SampleMapPlane(const uint8_t* data, uint64_t width, uint64_t height, uint64_t rowStep,
                    uint64_t pixelStep, uint8_t* map) {
    std::vector<uint16_t> samples(static_cast<size_t>(kSampleColumnsWide) * kSampleRowsWide);
    // A single plane with start and plane offset 0, so the sample is data[row × rowStep + column ×
    // pixelStep].
    SampleGrid(data, width, height, rowStep, pixelStep, 0, 0, 1, samples.data());
    ReduceGrid(samples.data(), map, 1, width, height);
}

void SampleMapPlanes(const uint8_t* data, uint64_t width, uint64_t height, uint64_t bytesPerLine,
                     uint8_t* planes, int32_t interleave, int32_t alphaPosition) {
    uint64_t pixelStep = 1, start = 0, planeOffset = 1, rowStep = bytesPerLine;
    // With line interleave each image row is three consecutive lines, one per channel. The
    // channels are therefore one line apart and the rows three lines apart.
    if (interleave == AV_LineInt) {
        planeOffset = bytesPerLine;
        rowStep = 3 * bytesPerLine;
    } else if (interleave == AV_PlaneInt) {
        // With plane interleave each channel is a full plane of height lines.
        planeOffset = bytesPerLine * height;
    } else {
        // With pixel interleave the channels are consecutive bytes. With alpha first (position 2)
        // the colour bytes start at byte 1 of each 4-byte pixel.
        pixelStep = alphaPosition != 0 ? 4 : 3;
        start = alphaPosition == 2 ? 1 : 0;
    }
    std::vector<uint16_t> samples(static_cast<size_t>(3) * kSampleColumnsWide * kSampleRowsWide);
    SampleGrid(data, width, height, rowStep, pixelStep, start, planeOffset, 3, samples.data());
    ReduceGrid(samples.data(), planes, 3, width, height);
}

void ApplyChannelTables(const uint8_t (*tables)[256], const uint8_t* src, uint8_t* dst, int cellsPerPlane) {
    for (int c = 0; c < 3; ++c) {
        const uint8_t* t = tables[c];
        const uint8_t* s = src + c * cellsPerPlane;
        uint8_t* d = dst + c * cellsPerPlane;
        for (int i = 0; i < cellsPerPlane; ++i) d[i] = t[s[i]];
    }
}

int32_t BuildAnalysisMaps(AE_AnalysisMaps& maps, AE_Image& image, int32_t interleave, int32_t alphaPosition,
                          CAE_FaceDetection* faceDetection, int32_t flags) {
    // Results are reset before the refusal check, so a refused image reports the empty values. The
    // glow is cleared so that the driver does not use a glow left from an earlier image.
    ResetMapResults(image);
    maps.glow = 0.0f;
    if (image.status2 != 0 || !CanSample(image, interleave, alphaPosition)) return kMapsNotAnalysable;

    const bool dumps = (flags & kMapsDebugDumps) != 0;
    const char* name = image.fileName;

    // Map size and sampling, planes always blue, green, red.
    const bool wide = image.width > image.height;
    // Both shapes have 3072 cells, so n always equals kMapCells.
    maps.mapWidth = wide ? 64 : 48;
    maps.mapHeight = wide ? 48 : 64;
    const int n = maps.mapWidth * maps.mapHeight;
    SampleMapPlanes(image.data, image.width, image.height, image.bytesPerLine, maps.planes, interleave,
                    alphaPosition);
    if (RedFirst(image.colorOrder)) {
        // Red-first images are sampled with red in plane 0. Swapping planes 0 and 2 gives the
        // fixed order blue, green, red.
        for (int i = 0; i < n; ++i) std::swap(maps.planes[i], maps.planes[2 * n + i]);
    }

    // Opacity of the cells.
    std::memset(maps.mask, 0, sizeof maps.mask);
    // Alpha mode 2 samples a separate alpha plane whose lines are width bytes long. Mode 1 samples
    // the alpha byte inside 4-byte pixels: byte 0 when alpha comes first, byte 3 when it comes
    // last. Any other case leaves every cell at 0.
    if (image.alphaMode == 2 && image.alphaData != nullptr) {
        SampleAnalysisPlane(image.alphaData, image.width, image.height, image.width, maps.mask);
    } else if (image.alphaMode == 1 && interleave == AV_PixelInt && alphaPosition != 0) {
        SampleAnalysisImage(image.data + (alphaPosition == 2 ? 0 : 3), image.width, image.height,
                            image.bytesPerLine, maps.mask);
    }

    // Transparent cells take the mean colour of the others.
    uint64_t maskSum = 0, weighted = 0;
    for (int i = 0; i < n; ++i) {
        maskSum += maps.mask[i];
        weighted += static_cast<uint64_t>(maps.planes[i] + maps.planes[n + i] + maps.planes[2 * n + i]) *
                    maps.mask[i];
    }
    // Cells are filled only when some are opaque and not all are fully opaque; a mask of all
    // zeros, as without alpha, changes nothing. The mean is rounded by adding half the divisor.
    // Example: one cell of 100, 110, 120 at mask 255 gives (84150 + 382) / 765 = 110, and every
    // cell with mask 0 becomes 110, 110, 110. Partly transparent cells keep their colour.
    if (maskSum != 0 && maskSum != kFullyOpaqueSum) {
        const uint64_t mean = std::min<uint64_t>((weighted + 3 * maskSum / 2) / (3 * maskSum), 255);
        for (int i = 0; i < n; ++i)
            if (maps.mask[i] == 0)
                maps.planes[i] = maps.planes[n + i] = maps.planes[2 * n + i] = uint8_t(mean);
    }
    if (dumps) DumpPlanesRgb(name, "_48x64_Map0.raw", maps.planes, n);

    // Statistics of the sampled map.
    maps.blackCastGain = maps.whiteCastGain = 1.0;
    ComputeMapStatistics(maps, maps.planes, maps.stats);
    // The image's mean brightness is the third mean of the xyz statistics.
    image.meanBrightness = maps.stats.xyzmeans[2];
    maps.curveStrength = 1.0f;
    maps.monochrome = 0;
    maps.rangeClass = 0;
    for (const uint8_t*& curve : maps.curves) curve = maps.identity;

    // First-pass curve parameters: equalisation strength, range class, white
    // stretch, light factor and cast gains.
    AE_CurveParameters curve;
    ComputeFirstPassStrengths(maps, image, curve);

    CopyStatistics(maps.stats, image.analysis);
    // Four times the centre-weighted skin-hue share; the score carries the factor 4.
    image.analysis.hueClassShare = SkinHueScore(maps);

    // Warm cast: only an image that passes the gate runs the classifier
    // cascade; its result is the warm-cast probability, else 0.
    image.analysis.cascadeFlag = 0;
    image.analysis.castProbability = 0.0f;
    maps.castProbability = 0.0;
    // Only an image that passes the gate runs the cascade; otherwise the probability stays 0.
    image.analysis.castGatePassed = PassesCastGate(image) ? 1 : 0;
    if (image.analysis.castGatePassed) maps.castProbability = ClassifyImageCascade(faceDetection, image);
    image.analysis.castProbability = static_cast<float>(maps.castProbability);

    // Colour-cast factors (blue, green, red) for the curves.
    const double p = maps.castProbability;
    double castStrength = 0.0;
    // Example: with the default strength of 0.5 the cast strength is 1.7 × 0.1^0.3 × p ≈ 0.852 ×
    // p. A strength of 0.4 or less gives 0.
    if (maps.ccStrength > 0.4) castStrength = 1.7 * std::pow(maps.ccStrength - 0.4, 0.3) * p;
    double castFactors[3] = {1.0, 1.0, 1.0};
    // The factors are filled as red, green, blue through pointers into a blue, green, red array.
    // Below 0.001 all three stay 1.
    if (castStrength > 0.001)
        CalcColorCorrectionFactors(maps.planes, maps.mapWidth, maps.mapHeight, &castFactors[2],
                                   &castFactors[1], &castFactors[0]);
    // Only when both gains exceed 1 are they pulled toward 1 by the cast probability. Example: a
    // gain of 2 and p = 0.5 give 1.5, and p = 1 gives exactly 1.
    if (maps.blackCastGain > 1.0 && maps.whiteCastGain > 1.0) {
        maps.blackCastGain = maps.blackCastGain * (1.0 - p) + p;
        maps.whiteCastGain = maps.whiteCastGain * (1.0 - p) + p;
    }

    curve.castStrength = castStrength;
    std::copy(castFactors, castFactors + 3, curve.castFactors);

    // Equalised map and its statistics.
    if (maps.ccStrength + maps.brStrength < 0.1)
        curve.equalization *= (maps.ccStrength + maps.brStrength) / 0.1;
    BuildEqualizationLuts(maps, curve.equalization);
    if (dumps) DumpPlanesRgb(name, "_48x64_Map.raw", maps.corrected, n);
    ComputeMapStatistics(maps, maps.corrected, maps.statsCorrected);

    // First tone pass, applied to the map.
    ComputeFirstPassLevels(maps, curve);
    const int32_t first = BuildToneLuts(
        maps, maps.lut0, curve.blackLevel, curve.whiteLevel, maps.statsCorrected.BP, maps.statsCorrected.WP,
        curve.inputShift, curve.outputShift, curve.lower, curve.upper, image.colorOrder, true,
        curve.castStrength, curve.castFactors[0], curve.castFactors[1], curve.castFactors[2]);
    if (dumps) WriteCurveDump(maps, name, "_BGRLuts0.xls");
    // A degenerate tone range ends the analysis as a success, without classification, zones, the
    // second pass or stored curve results.
    if (first == kToneRangeDegenerate) return 0;

    // Written as a negated comparison, so any value not above 0.5, NaN included, skips the second
    // pass.
    if (!(maps.secondPass > 0.5)) return 0;

    ClassifyTone(maps, image);

    // Zones of the corrected map.
    const AE_ZoneFeatures* features =
        BuildZoneFeatures(maps.zones, maps.corrected, maps.corrected + n, maps.corrected + 2 * n,
                          maps.mapWidth, maps.mapHeight, kZonePasses);
    // The features stay on the image only when the caller asks for it, since they live in the
    // maps' zone work area.
    image.analysis.zoneFeatures = (flags & kMapsKeepZoneFeatures) != 0 ? features : nullptr;
    if (dumps) WriteMapDump(name, "_48x64_Classifier_Map.raw", maps.zones.classifierMap, 3 * kMapCells);
    // The classifier input is the concatenation of the zone features, then every zone's class
    // shares, then every zone's three mean values.
    if (features != nullptr) {
        float* input = maps.zones.classifierInput;
        input = std::copy(features->features, features->features + kZoneFeatureCount, input);
        input = std::copy(&features->classShare[0][0],
                          &features->classShare[0][0] + kZoneCount * kColorClassCount, input);
        std::copy(&features->zoneMean[0][0], &features->zoneMean[0][0] + kZoneCount * 3, input);
    }

    // Second tone pass: tone class, zones and faces.
    ComputeSecondPassParameters(maps, image, curve);
    const int32_t second = BuildToneLuts(
        maps, maps.lut0, curve.blackLevel, curve.whiteLevel, maps.statsCorrected.BP, maps.statsCorrected.WP,
        curve.inputShift, curve.outputShift, curve.lower, curve.upper, image.colorOrder, false,
        curve.castStrength, curve.castFactors[0], curve.castFactors[1], curve.castFactors[2]);
    if (dumps) WriteCurveDump(maps, name, "_BGRLuts1.xls");
    // A degenerate second pass returns before StoreCurveResults, so those results are not written.
    if (second == kToneRangeDegenerate) return 0;
    StoreCurveResults(maps, image, curve);
    return 0;
}
