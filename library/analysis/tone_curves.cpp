/*
 * Derives the three per-channel curves from the analysis maps, with AE_CurveParameters carrying
 * the working values between steps. ComputeFirstPassStrengths fixes the equalisation strength,
 * range class, light factor and cast gains. BuildEqualizationLuts then writes the corrected
 * planes. ComputeFirstPassLevels reads the corrected statistics for the black and white levels.
 * ComputeSecondPassParameters adds the tone-class, zone and face adjustments to the shifts.
 * BuildToneLuts composes the final tables and can apply them, and StoreCurveResults copies range
 * class and levels into the image.
 */
#include "analysis/tone_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/analysis_constants.h"
#include "analysis/analysis_maps.h"
#include "analysis/map_dumps.h"
#include "analysis/zone_analysis.h"
#include "pipeline/engine_image.h"
#include "pipeline/tone_curve.h"

namespace {

// EXIF light sources of fluorescent and tungsten light; 3 is tungsten.
bool IsArtificialLight(int lightSource) {
    return lightSource == 2 || lightSource == 3 || (lightSource >= 12 && lightSource <= 15);
}
constexpr int kTungstenLight = 3;

// Unit vector of the skin-tone axis in the (x, y) colour plane.
constexpr double kSkinAxisX = 0.621141445;
constexpr double kSkinAxisY = 0.783698478;
// Distance beyond the skin axis that gives the full skin-tone amount.
constexpr double kSkinAmountRange = 48.0;

uint8_t CurveByte(double t) {
    // The 0.5 makes the truncating cast round to nearest, e.g. t = 0.5 gives 128. A NaN fails the
    // test and yields 0.
    const double v = 0.5 + 255.0 * t;
    if (!(v > 0.0)) return 0;
    return v >= 255.0 ? 255 : static_cast<uint8_t>(v);
}

void CopyIdentity(AE_AnalysisMaps& maps) {
    // Every tone table becomes the identity, not just the failing channel.
    for (auto& table : maps.toneLut) std::memcpy(table, maps.identity, 256);
}

}  // namespace

double ToneKnee(double t) {
    // The softening is continuous at 0.4 and caps the peak: t = 0.45 gives 0.45 - 0.0025/0.2 =
    // 0.4375, and t = 0.5 gives 0.45.
    double k = std::min(t, 1.0 - t);
    if (k > 0.4) k -= (k - 0.4) * (k - 0.4) / 0.2;
    return k;
}

void BuildEqualizationLuts(AE_AnalysisMaps& maps, double strength) {
    // The cell count of the map sets the clip limit below.
    const uint32_t n = static_cast<uint32_t>(maps.mapWidth * maps.mapHeight);
    // Weight in 1/256; strengths outside 0..1 would wrap the unsigned blend.
    const double limited = std::min(std::max(strength, 0.0), 1.0);
    // a runs 0..256, so the blend below is a*eq + (256-a)*i over 256. Example: a = 128, i = 100,
    // eq = 200 gives 150.
    const uint32_t a = static_cast<uint32_t>(limited * 256.0);
    for (int c = 0; c < 3; ++c) {
        uint32_t h[256];
        for (int k = 0; k < 256; ++k) h[k] = maps.stats.hist[c][k];
        // Clip every occupied bin, more generously after a run of empty ones.
        uint32_t d = 1;
        for (int k = 0; k < 256; ++k) {
            if (h[k] != 0) {
                // The limit is twice the mean bin count times the run length d. With n = 3072, a
                // bin right after an occupied one is clipped at 24, and one after two empty bins
                // at 72.
                h[k] = std::min(h[k], d * 2 * n / 256);
                d = 1;
            } else {
                ++d;
            }
        }
        for (int k = 1; k < 256; ++k) h[k] += h[k - 1];
        const uint32_t first = h[0];
        // Subtracting the first cumulative count makes input 0 map to 0.
        for (uint32_t& v : h) v -= first;
        uint32_t e[256];
        e[0] = 0;
        // A three-tap average of the non-decreasing cumulative counts keeps e non-decreasing.
        // e[254] never exceeds e[255], so eq below stays within 0..255.
        for (int k = 1; k < 255; ++k) e[k] = (h[k - 1] + h[k] + h[k + 1]) / 3;
        e[255] = (h[254] + h[255]) / 2;
        const uint32_t top = e[255];
        uint8_t* lut = maps.lut0[c];
        // top is 0 when the counts all sit in bin 0, or too few lie above it to survive the
        // integer halving; the channel then keeps the identity.
        if (top == 0) {
            std::memcpy(lut, maps.identity, 256);
            continue;
        }
        for (uint32_t i = 0; i < 256; ++i) {
            const uint32_t eq = e[i] * 255 / top;
            lut[i] = static_cast<uint8_t>((a * eq + (256 - a) * i) >> 8);
        }
    }
    ApplyChannelTables(maps.lut0, maps.planes, maps.corrected, maps.mapWidth * maps.mapHeight);
}

int32_t BuildToneLuts(AE_AnalysisMaps& maps, const uint8_t (*input)[256], double blackLevel,
                      double whiteLevel, const double* blackOffsets, const double* whiteOffsets,
                      double inputShift, double outputShift, double lower, double upper, int32_t colorOrder,
                      bool apply, double castStrength, double factorBlue, double factorGreen,
                      double factorRed) {
    const bool gammasOn = castStrength > 0.001;
    double gamma[3] = {0.0, 0.0, 0.0};
    if (gammasOn) {
        const double factors[3] = {factorBlue, factorGreen, factorRed};
        const double e = castStrength / 2.2;
        for (int c = 0; c < 3; ++c) {
            const double k = factors[c] - 1.0;
            // The factor term saturates on both sides, staying below e/1.3 in size. Example:
            // castStrength 1 and factor 1.5 give k = 0.5, term 0.4545*0.5/1.65 = 0.138, gamma
            // 0.288.
            gamma[c] = 0.15 * std::sqrt(castStrength) +
                       (k > 0.001 ? k * e / (1.3 * k + 1.0) : k * e / (1.0 - 1.3 * k));
        }
    }
    double black[3], white[3];
    for (int c = 0; c < 3; ++c) {
        white[c] = whiteLevel + whiteOffsets[c];
        black[c] = blackLevel + blackOffsets[c];
        // Levels too close, or a white level not above the black level (which
        // would divide by zero or invert the curve), leave the identity.
        if (1.05 * black[c] > white[c] || !(white[c] > black[c])) {
            CopyIdentity(maps);
            return kToneRangeDegenerate;
        }
    }
    for (int c = 0; c < 3; ++c) {
        const double a = 1.0 / (white[c] - black[c]);
        for (int r = 0; r < 256; ++r) {
            // a maps black..white onto 0..1, and values outside that range are clamped.
            double t = std::min(std::max(a * (input[c][r] - black[c]), 0.0), 1.0);
            t += ToneKnee(t) * inputShift;
            if (gammasOn) t += ToneKnee(t) * gamma[c];
            // lower shapes the half at or below 0.5 and upper the half above.
            t = t <= 0.5 ? ToneCurve(t, lower) : ToneCurve(t, upper);
            t += ToneKnee(t) * outputShift;
            maps.toneLut[c][r] = CurveByte(t);
        }
    }
    if (apply) {
        ApplyChannelTables(maps.toneLut, maps.planes, maps.corrected, maps.mapWidth * maps.mapHeight);
        const bool blueFirst = colorOrder == AV_BGR || colorOrder == AV_BGRA || colorOrder == AV_ABGR;
        // toneLut is in blue, green, red order, so for the other colour orders the pointers are
        // reversed and curves[0] is the red table.
        for (int c = 0; c < 3; ++c) maps.curves[c] = maps.toneLut[blueFirst ? c : 2 - c];
    }
    return 0;
}

void ComputeFirstPassStrengths(AE_AnalysisMaps& maps, AE_Image& image, AE_CurveParameters& p) {
    const AE_MapStatistics& s = maps.stats;
    const double zmean = s.xyzmeans[2], zmin = s.xyzmins[2], zmax = s.xyzmaxs[2];
    p.equalization = maps.eqStrength;
    p.whiteStretch = maps.whiteStretch;
    p.lightFactor = 1.0;

    // Strength source.
    if (image.automatic == 0) {
        // Only curveStrength is clamped; the equalisation and white stretch use the raw value.
        // Example: v = 0.5 gives half the equalisation and a white stretch of 0.25.
        const double v = image.analysisStrength;
        maps.curveStrength = static_cast<float>(std::min(std::max(v, 0.0), 1.0));
        p.equalization = maps.eqStrength * v;
        p.whiteStretch = (1.0 - v) * (1.0 - v);
    } else if (zmean < 25.0 && zmax < 150.0) {
        // Both ratios are below 1 here, so the white stretch lies in (0, 0.25]. Example: zmean 10
        // and zmax 75 give k = 0.5 and a stretch of 0.125.
        const double k = std::max(zmean / 25.0, zmax / 150.0);
        maps.curveStrength = 0.5f;
        image.analysis.darkImage = 1;
        p.equalization = maps.eqStrength * 0.5;
        p.whiteStretch = (1.0 - k) * 0.25;
    }

    // Range class; the second test wins when both hold.
    if (zmax - zmin < 35.0 || (zmean > 200.0 && zmin > 147.0)) {
        maps.rangeClass = 2;
        p.equalization = 0.0;
    }
    if (zmean < maps.darkMean || (zmean > maps.brightMean && zmin > maps.brightMin) ||
        zmax - zmin < maps.minRange) {
        maps.rangeClass = 1;
        p.equalization = 0.0;
    }

    // Artificial images: damp everything.
    const double artificial = image.ArtificialScore();
    if (artificial > 0.9) {
        // A score of 0.95 gives a factor of 0.5, and 1.0 gives 0. The levels and shifts are damped
        // with it later.
        p.lightFactor = (1.0 - artificial) * 10.0;
        p.equalization *= p.lightFactor;
    }

    maps.blackCastGain = maps.whiteCastGain = 1.0;
    const int light = image.exif.LightSource;
    if (IsArtificialLight(light)) {
        // This replaces the equalisation set above, undoing the range-class zeroing and the
        // light-factor damping.
        p.equalization = maps.eqStrengthArtificial;
        if (light == kTungstenLight) {
            const int top = s.sectmaxix;
            const double warm = s.secthist[19] + s.secthist[20] + s.secthist[21] + s.secthist[22];
            // The two multipliers test different dominant sectors, so at most one applies.
            if ((top == 6 || top == 7) && warm < 0.05) p.equalization *= 3.3;
            if (top == 22 || top == 23 || top == 24) p.equalization *= 2.0;
        }
        if (s.sectmaxix != 0) {
            maps.blackCastGain = maps.artificialBlackGain;
            maps.whiteCastGain = maps.artificialWhiteGain;
        } else {
            // With sector index 0, each gain lies halfway between 1 and the artificial gain.
            maps.blackCastGain = (maps.artificialBlackGain + 1.0) * 0.5;
            maps.whiteCastGain = (maps.artificialWhiteGain + 1.0) * 0.5;
        }
    } else if (s.tungsten > 0.5 || s.strongtungsten > 0.5) {
        maps.blackCastGain = maps.tungstenBlackGain;
        maps.whiteCastGain = maps.tungstenWhiteGain;
        // This branch is reached only without an EXIF artificial light. The tungsten degree takes
        // precedence over the strong-tungsten one, and the increment can lift rangeClass to 3.
        p.equalization = s.tungsten > 0.5 ? maps.eqStrengthTungsten : maps.eqStrengthStrongTungsten;
        if (zmean < 80.0) ++maps.rangeClass;
    }
}

void ComputeFirstPassLevels(const AE_AnalysisMaps& maps, AE_CurveParameters& p) {
    const double snow = maps.stats.snow, night = maps.stats.night;
    p.upper = maps.upperSnowWeight * snow + maps.toneOffset + maps.upperNightWeight * night;
    p.inputShift = maps.midSnowWeight * snow + maps.toneOffset + maps.midNightWeight * night;
    p.lower = maps.lowerSnowWeight * snow + maps.toneOffset + maps.lowerNightWeight * night;
    p.outputShift = maps.midShift;

    const AE_MapStatistics& c = maps.statsCorrected;
    double x = std::max({c.bgrmaxs[0], c.bgrmaxs[1], c.bgrmaxs[2]});
    const double m = std::min({c.bgrmins[0], c.bgrmins[1], c.bgrmins[2]});
    // The black level rises with the smallest channel minimum and saturates at blackGain: m =
    // blackScale gives 0.632 of it.
    double y = (1.0 - std::exp(-m / maps.blackScale)) * maps.blackGain;
    // A stretch of 0.25 moves a white level of 200 to 213.75.
    x += p.whiteStretch * (255.0 - x);
    if (maps.brStrength < 0.5) {
        // Below 0.5, the levels are blended toward the identity pair (255, 0). A brStrength of
        // 0.25 gives z = 0.5, halfway.
        const double z = 2.0 * maps.brStrength;
        x = z * x + 255.0 * (1.0 - z);
        y *= z;
    }
    const double l = p.lightFactor;
    if (l < 1.0) {
        x = l * x + 255.0 * (1.0 - l);
        y *= l;
        p.inputShift *= l;
        p.outputShift *= l;
    }
    p.blackLevel = y;
    p.whiteLevel = x;
}

float FaceSkinToneAmount(const AE_Image& image) {
    // At most kMaxFaceRecords faces are read, whatever faceCount says.
    const uint32_t count = std::min<uint32_t>(image.faceCount, kMaxFaceRecords);
    if (count == 0) return 0.0f;
    double d = 100.0;
    for (uint32_t i = 0; i < count; ++i) {
        const AE_FaceRecord& f = image.faces[i];
        const double x = 0.866 * (f.meanGreen - f.meanRed) - analysis_constants::kSkinReferenceX;
        const double y = f.meanBlue - 0.5 * (f.meanRed + f.meanGreen) - analysis_constants::kSkinReferenceY;
        // d keeps the smallest projection on the skin axis over all faces; projections that are
        // zero or positive yield an amount of 0.
        d = std::min(d, x * kSkinAxisX + y * kSkinAxisY);
    }
    const double v = std::max(d, -kSkinAmountRange);
    // Example: a projection of -24 gives 0.5. -48 and anything below it give 1.
    return v < 0.0 ? static_cast<float>(-v / kSkinAmountRange) : 0.0f;
}

void ComputeSecondPassParameters(AE_AnalysisMaps& maps, AE_Image& image, AE_CurveParameters& p) {
    AE_AnalysisResults& r = image.analysis;
    const AE_ZoneFeatures& z = maps.zones.zoneFeatures;
    const float* cl = z.features;

    // Special cases, the first that matches wins.
    if (image.monochrome > 0) {
        p.outputShift = maps.midShift;
        maps.monochrome = 1;
        // Only the explicit monochrome flag zeroes the corrected black and white points.
        for (int c = 0; c < 3; ++c) maps.statsCorrected.BP[c] = maps.statsCorrected.WP[c] = 0.0;
    } else if (cl[CL_Monochrome1] > 0.99f) {
        p.outputShift = maps.midShift;
        r.caseMonochrome = 1;
    } else if (cl[CL_TuI] > 0.4f) {
        p.outputShift = maps.midShift;
        r.caseTungsten = 1;
    } else {
        const double skinChroma = z.classChroma[0][0];  // shist_Skin_center
        if (skinChroma < 0.3) {
            // These shifts move the midtones so the class grey approaches 0.52.
            const double centreGrey = 0.52 - z.classGrey[0][0];
            const double mapGrey = 0.52 - z.classGrey[5][0];
            const double share = z.classShare[0][0];
            const double flash = cl[CL_Flash], exposure = cl[CL_Exp];
            double q = 1.0;
            // q falls linearly from 1 at chroma 0.25 to 0 at 0.3, e.g. 0.28 gives 0.4.
            if (skinChroma > 0.25) q = (0.3 - skinChroma) / 0.05;
            const double u = static_cast<double>(cl[CL_Portrait]) * cl[CL_Flash] - cl[CL_Bck];
            if (u > 0.0 && share > 0.2) {
                p.outputShift = centreGrey;
                if (u < 0.02) q *= u / 0.02;
                if (share < 0.25) q *= (share - 0.2) / 0.05;
                r.caseCentreBrightSkin = 1;
            } else if (flash < -0.1 && share > 0.5) {
                // The shift of smaller magnitude is taken, and a darkening one is halved.
                p.outputShift = std::fabs(centreGrey) > std::fabs(mapGrey) ? mapGrey : centreGrey;
                if (p.outputShift < 0.0) p.outputShift *= 0.5;
                if (share < 0.6) q *= (share - 0.5) / 0.1;
                // Flash between -0.15 and -0.1 ramps the weight down, e.g. -0.12 gives 0.4.
                if (flash > -0.15) q *= -(flash + 0.1) / 0.05;
                r.caseCentreDarkSkin = 1;
            } else if (exposure > 0.6 && share > 0.3) {
                p.outputShift = centreGrey + 0.04;
                if (share < 0.35) q *= (share - 0.3) / 0.05;
                if (exposure < 0.65) q *= (exposure - 0.6) / 0.05;
                r.caseBrightSkin = 1;
            }
            // This also runs when none of the three cases matched, scaling the incoming shift by
            // the chroma ramp alone.
            p.outputShift *= q;
        }
    }

    // Midtone shift from the dark tone classes.
    double balance = 0.35 * r.zprob[0] + 0.15 * r.zprob[1];
    if (maps.stats.xyzmeans[2] < 55.0f) balance += 0.1 * r.zprob[2];
    r.z012balance = static_cast<float>(balance);
    // Reading back the stored float keeps the applied shift equal to the reported z012balance.
    double b = r.z012balance;
    // brStrength 0.25 halves the shift and 0.8 scales it by 1.3; exactly 0.5 leaves it unchanged.
    if (maps.brStrength < 0.5) b *= 2.0 * maps.brStrength;
    if (maps.brStrength > 0.5) b *= 0.5 + maps.brStrength;
    p.inputShift += b;
    // Only the output shift is scaled directly here; the input shift got its scaling through b.
    if (maps.brStrength < 0.5) p.outputShift *= 2.0 * maps.brStrength;
    if (p.lightFactor < 1.0) {
        p.inputShift *= p.lightFactor;
        p.outputShift *= p.lightFactor;
    }

    maps.glow = FaceSkinToneAmount(image);
    r.glow = maps.glow;
}

void StoreCurveResults(const AE_AnalysisMaps& maps, AE_Image& image, const AE_CurveParameters& p) {
    // Range class 1 halves the sharpening factor, 2 quarters it and 3 divides it by 6.
    if (maps.rangeClass >= 1) image.sharpeningFactor *= 1.0 / (2.0 * maps.rangeClass);
    image.analysis.blackLevel = static_cast<float>(p.blackLevel);
    image.analysis.whiteLevel = static_cast<float>(p.whiteLevel);
    image.analysis.rangeClass = maps.rangeClass;
}

void WriteCurveDump(const AE_AnalysisMaps& maps, const char* imageName, const char* suffix) {
    std::FILE* file = OpenMapDump(imageName, suffix);
    if (file == nullptr) return;
    for (int i = 0; i < 256; ++i)
        std::fprintf(file, "%i\t%i\t%i\t%i\n", i, maps.toneLut[2][i], maps.toneLut[1][i], maps.toneLut[0][i]);
    std::fclose(file);
}
