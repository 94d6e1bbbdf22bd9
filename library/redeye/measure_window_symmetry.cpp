#include "redeye/measure_window_symmetry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "redeye/build_window_planes.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"
#include "redeye/red_eye_removal.h"

namespace {

// Rule thresholds: the first params index of the four asymmetry limits
// (point, diagonal, point over dark, diagonal over dark at +0, +1, +2, +3)
// and of the four spread limits (deviation A, B, range A, B), per pass and
// for windows of a large share of the image.
struct RuleColumn {
    int32_t asymmetry, spread;
};
constexpr RuleColumn kPass1 = {68, 84}, kPass1Large = {72, 88}, kPass0 = {76, 92}, kPass0Large = {80, 96};

// A window above this share of the image's shorter side (in percent) is
// also held to the large-share thresholds.
constexpr double kLargeShare = 1.5;

struct Asymmetry {
    double all, dark;
};

// |A - S| against |S - mean| over all pixels and over those where K is 0;
// both means divide by the count of all pixels.
Asymmetry MeasureAsymmetry(const uint8_t* a, const uint8_t* s, const uint8_t* k, size_t n) {
    int64_t sum = 0, sumDark = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += s[i];
        if (k[i] == 0) sumDark += s[i];
    }
    const int64_t mean = sum / static_cast<int64_t>(n), meanDark = sumDark / static_cast<int64_t>(n);
    int64_t p = 0, d = 0, pDark = 0, dDark = 0;
    for (size_t i = 0; i < n; ++i) {
        const int64_t diff = std::abs(int64_t{a[i]} - s[i]);
        p += diff;
        d += std::abs(int64_t{s[i]} - mean);
        if (k[i] == 0) {
            pDark += diff;
            dDark += std::abs(int64_t{s[i]} - meanDark);
        }
    }
    return {static_cast<double>(p) / static_cast<double>(d + 1),
            static_cast<double>(pDark) / static_cast<double>(dDark + 1)};
}

// Each pixel and its mirror images across both centre lines take their
// truncated mean.
void SymmetriseAroundCentre(uint8_t* v, int32_t w, int32_t h) {
    for (int32_t i = 0; i < h / 2; ++i)
        for (int32_t j = 0; j < w / 2; ++j) {
            uint8_t* q[4] = {v + i * w + j, v + i * w + (w - 1 - j), v + (h - 1 - i) * w + j,
                             v + (h - 1 - i) * w + (w - 1 - j)};
            const uint8_t m = static_cast<uint8_t>((*q[0] + *q[1] + *q[2] + *q[3]) >> 2);
            for (uint8_t* x : q) *x = m;
        }
}

// Each pixel and its mirror image across the main diagonal take their
// truncated mean (over the leading square of the window).
void SymmetriseAroundDiagonal(uint8_t* v, int32_t w, int32_t h) {
    const int32_t side = std::min(w, h);
    for (int32_t i = 0; i < side; ++i)
        for (int32_t j = 0; j < i; ++j) {
            uint8_t& x = v[j * w + i];
            uint8_t& y = v[i * w + j];
            x = y = static_cast<uint8_t>((x + y) >> 1);
        }
}

struct PlaneStatistics {
    float min, max, mean, deviation;
};

PlaneStatistics MeasurePlane(const uint8_t* v, size_t n) {
    int64_t sum = 0;
    uint8_t lo = 255, hi = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += v[i];
        lo = std::min(lo, v[i]);
        hi = std::max(hi, v[i]);
    }
    const int64_t mean = sum / static_cast<int64_t>(n);
    int64_t dev = 0;
    for (size_t i = 0; i < n; ++i) dev += std::abs(int64_t{v[i]} - mean);
    return {static_cast<float>(lo), static_cast<float>(hi), static_cast<float>(sum) / static_cast<float>(n),
            static_cast<float>(dev) / static_cast<float>(n)};
}

uint32_t ApplyRuleColumn(const AE_RedEyeCandidate& w, const AE_ParamWord* p, RuleColumn col) {
    uint32_t bits = 0;
    if (w.pointAsymmetry > p[col.asymmetry].f || w.pointAsymmetryDark > p[col.asymmetry + 2].f)
        bits |= kSymmetryPointAsymmetric;
    if (w.profileAsymmetry > p[col.asymmetry + 1].f || w.profileAsymmetryDark > p[col.asymmetry + 3].f)
        bits |= kSymmetryDiagonalAsymmetric;
    if (w.profileDevA < p[col.spread].f) bits |= kSymmetryFlatRedness;
    if (w.profileDevB < p[col.spread + 1].f) bits |= kSymmetryFlatBrightness;
    if (w.profileMaxA - w.profileMinA < p[col.spread + 2].f) bits |= kSymmetryNarrowRedness;
    if (w.profileMaxB - w.profileMinB < p[col.spread + 3].f) bits |= kSymmetryNarrowBrightness;
    return bits;
}

// Share of the weight kept for an elongation, 1 for round clusters; only
// windows of 50 pixels or more are judged.
double ElongationFactor(int32_t size, float elongation) {
    const double upper = size >= 100 ? 2.0 : 4.0 - 0.04 * (size - 50);
    const double v = elongation;
    if (v > upper || v < 1.1) return 0.0;
    if (upper - 0.4 < v) return (upper - v) / 0.4;
    if (v < 1.15) return (v - 1.1) / (1.15 - 1.1);
    return 1.0;
}

// Exemption bits of dark, small and glinting pupils (only for a record with
// no reject bit).
uint32_t Exemptions(const AE_RedEyeCandidate& w) {
    uint32_t e = 0;
    if (w.profileMeanB < 18) e |= 1;
    if (w.relSize < 0.5) e |= 2;
    if (w.relSize < 1.0 && w.profileMeanB < 100) e |= 4;
    if (w.insideSaturatedFraction >= 0.0062 && w.profileMaxB >= 190) e |= 8;
    if ((w.insideSaturatedFraction > 0.0062 && w.insideClass4DimFraction < 0.4) ||
        (w.elongation < 1.2 && w.circularity < 1.2 && w.insideChroma - w.outsideChroma > 51 &&
         w.pointAsymmetry < 1.5))
        e |= 16;
    return e;
}

// Whether the exemptions stand against a pupil that is clearly red.
bool ExemptionsStand(const AE_RedEyeCandidate& w) {
    if (w.borderDarkFraction > 0.04 && w.profileMeanB < 40 && w.profileMaxB > 130 && w.insideChroma > 125)
        return false;
    if (w.profileMinB < 10 && w.profileMaxB - w.profileMinB > 182 && w.insideChroma > 172) return false;
    if (w.exemptFlags < 8) return true;
    if (w.exemptFlags >= 16 && w.pointAsymmetry < 0.3 && w.pointAsymmetryDark < 0.28 &&
        w.profileAsymmetry < 0.36 && w.insideChroma > 120)
        return false;
    return !(w.insideBrightness > 160);
}

uint32_t FinalColourRules(const AE_RedEyeCandidate& w) {
    uint32_t bits = 0;
    if ((w.profileMeanB > 80 && w.insideChroma < 64) || w.insideChroma - w.outsideChroma < 23 ||
        w.insideChroma < 48)
        bits |= kSymmetryWeakChroma;
    if (w.insideY > 8.6 || (w.outsideY < -10 && w.outsideX > 7) || w.outsideBrightness > 215 ||
        w.insideBrightness > 187.55 ||
        (w.insideBrightness < 45 && w.insideChroma < 84 && w.profileMaxB < 150 &&
         w.insideBrightFraction == 0 && w.outsideBrightFraction == 0 && w.insideClass4Fraction > 0.35) ||
        (w.insideChroma < 70 && w.outsideChroma < 50 && w.insideSaturatedFraction == 0 &&
         w.outsideSaturatedFraction == 0 && (w.pointAsymmetry + w.elongation + w.circularity) / 3 > 1.6))
        bits |= kSymmetryColourMismatch;
    return bits;
}

struct WorkBuffers {
    uint8_t* s = nullptr;
    uint8_t* k = nullptr;
    ~WorkBuffers() {
        FreeRedEyeBlock(s);
        FreeRedEyeBlock(k);
    }
};

}  // namespace

void MeasureWindowSymmetry(CAE_RedEyeRemoval& rer) {
    BuildWindowPlanes(rer);
    AE_RedEyeCandidate& w = rer.work;
    const AE_ParamWord* p = rer.params;
    const int32_t W = static_cast<int32_t>(rer.winGreyA.width), H = static_cast<int32_t>(rer.winGreyA.height);
    const size_t n = static_cast<size_t>(W) * static_cast<size_t>(H);
    const uint8_t* a = rer.winGreyA.data;
    const uint8_t* b = rer.winGreyB.data;

    w.isLarge = W >= p[101].i || H >= p[101].i ? 1 : 0;
    w.relSize = static_cast<float>(W * 100.0 / rer.minSide);

    WorkBuffers buf;
    buf.s = static_cast<uint8_t*>(AllocateRedEyeBlock(n));
    buf.k = buf.s != nullptr ? static_cast<uint8_t*>(AllocateRedEyeBlock(n)) : nullptr;
    if (buf.k == nullptr)
        throw CAE_RERMemoryException(RedEyeDetail(
            "out of memory allocating unsigned int buffer of dimension %d", static_cast<int32_t>(n)));
    std::memcpy(buf.s, a, n);
    const float brightMask = p[67].f;
    for (size_t i = 0; i < n; ++i) buf.k[i] = static_cast<float>(b[i]) > brightMask ? 255 : 0;

    SymmetriseAroundCentre(buf.s, W, H);
    SymmetriseAroundCentre(buf.k, W, H);
    const Asymmetry point = MeasureAsymmetry(a, buf.s, buf.k, n);
    w.pointAsymmetry = static_cast<float>(point.all);
    w.pointAsymmetryDark = static_cast<float>(point.dark);
    SymmetriseAroundDiagonal(buf.s, W, H);
    SymmetriseAroundDiagonal(buf.k, W, H);
    const Asymmetry diagonal = MeasureAsymmetry(a, buf.s, buf.k, n);
    w.profileAsymmetry = static_cast<float>(diagonal.all);
    w.profileAsymmetryDark = static_cast<float>(diagonal.dark);

    const PlaneStatistics sa = MeasurePlane(a, n), sb = MeasurePlane(b, n);
    w.profileMinA = sa.min, w.profileMaxA = sa.max, w.profileMeanA = sa.mean, w.profileDevA = sa.deviation;
    w.profileMinB = sb.min, w.profileMaxB = sb.max, w.profileMeanB = sb.mean, w.profileDevB = sb.deviation;

    w.flags |= ApplyRuleColumn(w, p, w.pass == 1 ? kPass1 : kPass0);
    if (w.size >= 50) {
        const double e = ElongationFactor(w.size, w.elongation);
        w.weight *= 0.9 * e + 0.1;
        if (e < 1.0 - rer.strength) w.flags |= kSymmetryElongated;
    }
    if (w.relSize > kLargeShare) w.flags |= ApplyRuleColumn(w, p, w.pass == 1 ? kPass1Large : kPass0Large);

    if (w.flags == 0) w.exemptFlags = Exemptions(w);
    if (w.exemptFlags != 0) {
        if (ExemptionsStand(w)) return;
        w.exemptFlags = 0;
    }
    w.flags |= FinalColourRules(w);
}
