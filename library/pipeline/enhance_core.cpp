/*
 * Builds and maintains the tables of the enhancement core. Shared() builds the identity lookup
 * table and the unpacked stored table once per process, and every core points at these read-only.
 * The constructor sets the default curve and mixing parameters, builds the mixing and curve
 * tables, and tries to create the table cache. BuildCurveTable turns a curve record, the local
 * shadow factor and two strengths into curveTable. On the way it stores the record's mixing
 * parameters and rebuilds the mixing tables from the blend scale. The equality operators compare
 * the factor sets field by field with exact float comparison.
 */
#include "enhance_core.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "unit_limit.h"

namespace {

// Byte of a table value: truncated, limited to 0..255 (NaN gives 0).
uint8_t TruncToByte(double v) {
    // Written as !(v > 0) so that NaN, like zero and negatives, gives 0.
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(v);
}

// The read-only tables every core shares, built on first use.
struct SharedLuts {
    std::unique_ptr<uint8_t[]> identity;
    std::unique_ptr<uint8_t[]> stored;  // the unpacked base table, or null
    int32_t unpackResult = -1;
};

const SharedLuts& Shared() {
    // A function-local static, so C++ runs the lambda once, even when several threads reach it
    // first.
    static const SharedLuts luts = [] {
        SharedLuts t;
        t.identity.reset(new uint8_t[kLutBytes]);
        for (int i = 0; i < kLutGrid; ++i)
            for (int j = 0; j < kLutGrid; ++j)
                for (int k = 0; k < kLutGrid; ++k) {
                    uint8_t* p = CAE_EnhanceCore::LutAt(t.identity.get(), i, j, k);
                    // Grid index i maps to 4 * i, limited to 255 so that the top grid point still
                    // fits a byte.
                    p[0] = static_cast<uint8_t>(std::min(4 * i, 255));
                    p[1] = static_cast<uint8_t>(std::min(4 * j, 255));
                    p[2] = static_cast<uint8_t>(std::min(4 * k, 255));
                    p[3] = 0;
                }
        // Unpacked over a copy of the identity, so that byte 3 and, on a
        // failure, the whole table stay as they were.
        std::unique_ptr<uint8_t[]> stored(new uint8_t[kLutBytes]);
        std::memcpy(stored.get(), t.identity.get(), kLutBytes);
        t.unpackResult = UnpackStoredLutTable(stored.get());
        // Kept only on success; otherwise stored stays null and UnpackStoredLut leaves baseLut
        // alone.
        if (t.unpackResult == 0) t.stored = std::move(stored);
        return t;
    }();
    return luts;
}

const float kDefaultX[8] = {0, 15, 20, 30, 60, 80, 100, 130};
const float kDefaultY[8] = {1.0f, 1.903f, 1.99f, 1.963f, 1.529f, 1.309f, 1.155f, 1.0f};

}  // namespace

bool operator==(const AE_ManualFactors& a, const AE_ManualFactors& b) {
    return a.brightness == b.brightness && a.contrastLower == b.contrastLower &&
           a.contrastUpper == b.contrastUpper && a.b == b.b && a.g == b.g && a.r == b.r &&
           a.saturation == b.saturation && a.wfFlag == b.wfFlag && a.affFlag == b.affFlag;
}

bool operator==(const AE_LocalFactors& a, const AE_LocalFactors& b) {
    if (a.shadowfac != b.shadowfac || a.highlightfac != b.highlightfac || a.colorfac != b.colorfac ||
        a.skintoneadjfac != b.skintoneadjfac || a.addflashfac != b.addflashfac)
        return false;
    for (int z = 0; z < 3; ++z) {
        const AE_ZoneFactors& p = a.zones[z];
        const AE_ZoneFactors& q = b.zones[z];
        if (p.huerotation != q.huerotation || p.saturation != q.saturation || p.brightness != q.brightness ||
            p.contrastLower != q.contrastLower || p.contrastUpper != q.contrastUpper ||
            p.strength != q.strength)
            return false;
    }
    return true;
}

CAE_EnhanceCore* CAE_EnhanceCore::Create(int32_t interleave) {
    try {
        // The constructor throws bad_alloc when the work areas fail, and new may throw too; both
        // turn into null here.
        return new CAE_EnhanceCore(interleave);
    } catch (...) {
        return nullptr;
    }
}

CAE_EnhanceCore::CAE_EnhanceCore(int32_t layout) {
    // The analysis maps take their defaults from their initialisers; only the
    // tone-class work area is allocated, and without it there is no core.
    if (!maps.InitWorkAreas()) throw std::bad_alloc();
    // Mixing block, angle constants, byte identity and the current sets take
    // their defaults from the member initialisers.
    BuildMixingTables(mixParams[2]);
    for (int i = 0; i < 256; ++i) byteIdentity[i] = static_cast<uint8_t>(i);

    curve.mix[0] = mixParams[0];
    curve.mix[1] = mixParams[1];
    curve.mix[2] = mixParams[2];
    curve.gain = 1.0f;
    curve.pointCount = 8;
    std::copy(kDefaultX, kDefaultX + 8, curve.x);
    std::copy(kDefaultY, kDefaultY + 8, curve.y);
    const AE_CurveRecord own = curve;
    // A copy is passed with zero strengths. With the default gain 1 and shadowfac 0.5, h is 1 *
    // 0.8 * 2 * 0.5 = 0.8.
    BuildCurveTable(own, 0.0f, 0.0f);

    convertedToRgb = 0;
    interleave = layout;

    identityLut = Shared().identity.get();
    baseLut = identityLut;

    // Equal to the current sets, but marked not valid.
    previousLocal = local;
    previousManual = manual;
    previousValid = 0;

    std::memset(clearedArea, 0, sizeof(clearedArea));

    // A missing cache is not an error; its users skip it.
    lutCache.reset(new (std::nothrow) CAE_LutCache(this));
    // The skin-tone reference is set only when the cache exists; otherwise it stays 0, 0.
    if (lutCache) {
        skinToneReference[0] = -41.0;
        skinToneReference[1] = -38.0;
    }
}

CAE_EnhanceCore::~CAE_EnhanceCore() {
    lutCache.reset();
    std::free(alignedWork);
    alignedWork = nullptr;
}

void CAE_EnhanceCore::BuildMixingTables(float s) {
    for (int i = 0; i < 256; ++i) {
        // Limited to 0..1 so that any record value gives byte-sized entries.
        double w = std::min(i * static_cast<double>(s) / 50.0, 1.0);
        // NaN or a negative s gives w = 0.
        if (!(w > 0.0)) w = 0.0;
        for (int j = 0; j < 256; ++j) {
            mixA[i][j] = static_cast<uint8_t>(w * j + 0.0000001);
            mixB[i][j] = static_cast<uint8_t>((1.0 - w) * j + 0.0000001);
        }
    }
}

void CAE_EnhanceCore::BuildCurveTable(const AE_CurveRecord& record, float a, float b) {
    curve = record;
    double h = curve.gain * 0.8 * 2.0 * local.shadowfac;
    double e = 0.0;
    if (b > 0.0001f) {
        h += b;
        // The strength b adds to h and widens the x points by e = min(2b, 1). A positive a,
        // limited to 1, adds as well and overrides e. Example: a = 0.3 gives e = 0.6 and points 0,
        // 15, 20, 33, 66, 89, 112, 148.
        e = std::min(2.0 * b, 1.0);
    }
    if (a > 0.0001f) {
        const double a1 = std::min(static_cast<double>(a), 1.0);
        h += a1;
        e = std::min(2.0 * a1, 1.0);
    }
    const float xs[8] = {0.0f,
                         15.0f,
                         20.0f,
                         static_cast<float>(30 + 5 * e),
                         static_cast<float>(60 + 10 * e),
                         static_cast<float>(80 + 15 * e),
                         static_cast<float>(100 + 20 * e),
                         static_cast<float>(130 + 30 * e)};
    std::copy(xs, xs + 8, curve.x);

    std::copy(curve.mix, curve.mix + 3, mixParams);
    BuildMixingTables(mixParams[2]);

    const int n = std::min(curve.pointCount, 20);
    // With two points or fewer, curveTable keeps its previous contents, although curve.x and the
    // mixing tables were already rewritten.
    if (n <= 2) return;

    double g[256];
    std::fill(g, g + 256, 1.0);
    const double last = curve.x[n - 1];
    int k = -1;
    double slope = 0.0, base = 1.0, xk = 0.0;
    // Rows before the first point and after the last one keep gain 1. Each y is scaled around 1 by
    // h: with h = 0.8, y = 1.903 becomes 1.7224.
    for (int l = 0; l < 256 && l <= last; ++l) {
        while (k + 1 < n - 1 && l >= curve.x[k + 1]) {
            ++k;
            xk = curve.x[k];
            const double width = static_cast<double>(curve.x[k + 1]) - xk;
            // A segment of zero width gets slope 0 instead of a division by zero.
            slope = width > 0.0 ? (static_cast<double>(curve.y[k + 1]) - curve.y[k]) / width * h : 0.0;
            base = (curve.y[k] - 1.0) * h + 1.0;
        }
        if (k >= 0) g[l] = (l - xk) * slope + base;
    }

    // For shadowfac above 0.625, rows below 50 gain an offset. Example: shadowfac 0.75 gives v = 2
    // and, in row 0, f = 0.5 * 0.4 * 50 = 10.
    const double v = 4.0 * local.shadowfac - 1.0;
    for (int r = 0; r < 256; ++r) {
        const double f = (v > 1.5 && r < 50) ? (v - 1.5) * 0.4 * (50 - r) : 0.0;
        for (int m = 0; m < 256; ++m) curveTable[r][m] = TruncToByte(std::min(m * g[r] + f, 255.0));
    }
}

int32_t CAE_EnhanceCore::UnpackStoredLut() {
    const SharedLuts& shared = Shared();
    // baseLut changes only when the one-time unpacking succeeded.
    if (shared.unpackResult == 0) baseLut = shared.stored.get();
    return shared.unpackResult;
}

void CAE_EnhanceCore::SwapLutChannelOrder() {
    SwapLutTableOrientation(workLut);
    SwapLutTableOrientation(secondLut);
    convertedToRgb = 1;
}

void CAE_EnhanceCore::SetStrengths(double colorStrength_, double brightnessStrength_) {
    // Stored in the analysis maps only; no table is rebuilt here.
    maps.ccStrength = colorStrength_;
    maps.brStrength = brightnessStrength_;
}
