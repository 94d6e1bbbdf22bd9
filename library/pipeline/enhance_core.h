// The enhancement core: state of the automatic enhancement of one instance.
// It keeps the manual and local correction values with the copies that tell
// whether they changed, the colour lookup tables (base, identity, working and
// second table), the mixing tables and the curve table of the local
// corrections, and the cache of computed lookup tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "analysis/analysis_maps.h"
#include "line_filter.h"
#include "lut_cache.h"
#include "stored_lut.h"

class CAE_FaceDetection;

// Piecewise-linear gain curve of the local corrections with the three mixing
// parameters in front (180 bytes).
struct AE_CurveRecord {
    float mix[3];  // blur radius factor, cross radius factor, blend scale
    float gain;    // curve gain
    int32_t pointCount;
    float x[20];
    float y[20];
};
static_assert(sizeof(AE_CurveRecord) == 180, "AE_CurveRecord is 180 bytes");

// Manual corrections as the colour tables use them. The record's contrast
// is stored twice (lower and upper contrast).
struct AE_ManualFactors {
    float brightness = 0.0f;
    float contrastLower = 0.0f;
    float contrastUpper = 0.0f;
    float b = 0.0f;
    float g = 0.0f;
    float r = 0.0f;
    float saturation = 0.0f;
    uint8_t wfFlag = 0;   // WFmode == 1
    uint8_t affFlag = 1;  // AFFmode == 1
};

// Corrections of one hue zone (skin, sky or vegetation).
struct AE_ZoneFactors {
    float huerotation = 0.0f;
    float saturation = 0.0f;
    float brightness = 0.0f;
    float contrastLower = 0.0f;
    float contrastUpper = 0.0f;
    float strength = 1.0f;
};

// Local corrections: five factors and the three zones (23 floats).
struct AE_LocalFactors {
    float shadowfac = 0.5f;
    float highlightfac = 0.5f;
    float colorfac = 0.5f;
    float skintoneadjfac = 0.2f;
    float addflashfac = 0.5f;
    AE_ZoneFactors zones[3];  // skin, sky, vegetation
};
static_assert(sizeof(AE_LocalFactors) == 92, "AE_LocalFactors is 23 floats");

bool operator==(const AE_ManualFactors& a, const AE_ManualFactors& b);
bool operator==(const AE_LocalFactors& a, const AE_LocalFactors& b);

class CAE_EnhanceCore {
  public:
    // A new core for the given interleave, or null when it cannot be built.
    static CAE_EnhanceCore* Create(int32_t interleave);

    explicit CAE_EnhanceCore(int32_t interleave);
    ~CAE_EnhanceCore();
    CAE_EnhanceCore(const CAE_EnhanceCore&) = delete;
    CAE_EnhanceCore& operator=(const CAE_EnhanceCore&) = delete;

    // Copies the record into the core and rebuilds the mixing tables and the
    // curve table; a and b raise the curve (strengths of the analysis).
    void BuildCurveTable(const AE_CurveRecord& record, float a, float b);

    // Makes the stored base table the core's base table: 0 on success, else
    // the unpacking's negative code with the base table unchanged. The
    // stored table is unpacked once per process.
    int32_t UnpackStoredLut();
    // Turns the working and the second table into R, G, B orientation and
    // sets the conversion flag.
    void SwapLutChannelOrder();

    // 1 when a value of the sets moved by more than 0.001 from the last-seen
    // sets (or those are not valid yet); then the sets become the last-seen
    // ones and the cache learns the new skin-tone factor. 0 and no change
    // otherwise. Defined with the manual corrections.
    int32_t LutFactorsChanged(const AE_ManualFactors& manual, const AE_LocalFactors& local);
    // Rebuilds the working table from the base table and the second table
    // from the identity with the given sets (limited to their ranges), in
    // the instance's orientation; the applied sets become the ones baked in.
    void RebuildColorLut(const AE_ManualFactors& manual, const AE_LocalFactors& local);

    // Correction strengths of the automatic enhancement.
    void SetStrengths(double colorStrength, double brightnessStrength);

    const char* GetErrorText() const { return errorText; }

    // Builds the analysis maps of `source` (flags 4 and 8 pass on to the
    // maps): 0, or the map builder's negative code with the error text set.
    int32_t RunAnalysis(AE_Image& source, int32_t flags);
    // The analysis (flag 1), and with flag 2 the correction of `source` into
    // `target` (same geometry and layout; may be `source` itself) through
    // the enhancement pass. 0, or a negative code with the error text set.
    int32_t AnalyzeAndPrepareCorrection(AE_Image& source, AE_Image* target, int32_t flags);

    template <typename Byte>
    static Byte* LutAt(Byte* table, int i, int j, int k) {
        return table + (static_cast<std::size_t>(i * kLutGrid + j) * kLutGrid + k) * 4;
    }

    // 1. Curve record.
    AE_CurveRecord curve{};
    // 2. Analysis maps: the strengths of the analysis (ccStrength,
    // brStrength), its parameters, the map, the curve pointers, the zone
    // partition and the tone-class work area.
    AE_AnalysisMaps maps;
    // 3. Mixing block.
    float mixParams[3] = {3.0f, 2.0f, 0.6f};
    int32_t mixReserved = 0;
    uint8_t mixA[256][256] = {};
    uint8_t mixB[256][256] = {};
    void* alignedWork = nullptr;
    // 4. Angle constants.
    float pi = 3.1415927f;
    float cos30 = 0.8660254f;
    float radToDeg = 57.29578f;
    float degToRad = 0.017453292f;
    // 5. Current (applied) sets: the ones last baked into the working table.
    AE_LocalFactors local;
    AE_ManualFactors manual;
    // 6. Previous (last-seen) sets, as last passed to LutFactorsChanged, and
    // their validity.
    AE_LocalFactors previousLocal;
    AE_ManualFactors previousManual;
    int32_t previousValid = 0;
    // 7. Orientation and layout.
    int32_t convertedToRgb = 0;
    int32_t interleave = 0;
    // 8. Face detection of the instance (not owned).
    CAE_FaceDetection* faceDetection = nullptr;
    // 9. Lookup-table cache (owned; null when it could not be allocated).
    std::unique_ptr<CAE_LutCache> lutCache;
    // Skin-tone reference point of the analysis and the face code.
    double skinToneReference[2] = {0.0, 0.0};
    // 10. Curve table.
    uint8_t curveTable[256][256] = {};
    // 11. Colour lookup tables. The identity table and the base table never
    // change once built and are the same for every instance, so all cores
    // share one read-only copy of each; the base table is the identity until
    // UnpackStoredLut() succeeded. Working and second table are the
    // instance's own.
    const uint8_t* baseLut = nullptr;
    const uint8_t* identityLut = nullptr;
    uint8_t workLut[kLutBytes] = {};
    uint8_t secondLut[kLutBytes] = {};
    // 12. Byte identity and a cleared area.
    uint8_t byteIdentity[256] = {};
    uint8_t clearedArea[1024] = {};
    char errorText[1024] = {};
    // Enhancement pass of the analysis driver.
    AE_LineFilter lineFilter;

  private:
    void BuildMixingTables(float s);
};
