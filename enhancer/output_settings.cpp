/*
 * Reads the [Resize] and [ICCProfiles] keys of a parameter file into an OutputSettings, clamping
 * out-of-range values to their defaults. It then derives the output size from those settings.
 */
#include "output_settings.h"

#include <cmath>
#include <vector>

#include "inifile/ini_file.h"

namespace {

int32_t IntKey(const std::vector<CIniRecord>& records, const char16_t* section, const char16_t* key,
               int32_t defaultValue) {
    return IniValueToInt(IniRecordValue(records, section, key), defaultValue);
}

}  // namespace

bool ReadOutputSettings(const std::string& parFile, OutputSettings& settings) {
    std::vector<CIniRecord> records;
    // On a load failure the caller's settings stay as they were.
    if (!CIniFile::LoadRecords(Utf8ToWide(parFile), records)) return false;
    // Filled in a copy and assigned at the end, so the caller sees either no change or the whole
    // set.
    OutputSettings s;
    // Any non-zero value becomes 1.
    s.resizeOn = IntKey(records, u"Resize", u"ResizeOn", 0) != 0 ? 1 : 0;
    s.resizeFacDetMode = IntKey(records, u"Resize", u"ResizeFacDetMode", 0);
    // An unknown mode falls back to 0, which uses the given factor.
    if (s.resizeFacDetMode < 0 || s.resizeFacDetMode > 3) s.resizeFacDetMode = 0;
    s.resizePixSize = IntKey(records, u"Resize", u"ResizePixSize", 1024);
    // A pixel size of zero or less becomes 1, so the factor worked out in OutputSize stays
    // positive.
    if (s.resizePixSize <= 0) s.resizePixSize = 1;
    s.resizeFactor = IniValueToFloat(IniRecordValue(records, u"Resize", u"ResizeFactor"), 1.0f);
    s.resizeMode = IntKey(records, u"Resize", u"ResizeMode", 0);
    if (s.resizeMode < 0 || s.resizeMode > 4) s.resizeMode = 0;
    s.outputProfileMode = IntKey(records, u"ICCProfiles", u"OutputProfileMode", 0);
    s.outputProfilePath = WideToUtf8(IniRecordValue(records, u"ICCProfiles", u"OutputProfilePath"));
    settings = s;
    return true;
}

void OutputSize(const OutputSettings& settings, int32_t width, int32_t height, int64_t& outWidth,
                int64_t& outHeight) {
    if (settings.resizeOn == 0) {
        outWidth = width;
        outHeight = height;
        return;
    }
    double factor = settings.resizeFactor;
    if (settings.resizeFacDetMode != 0) {
        const double side = settings.resizeFacDetMode == 1   ? double(width < height ? width : height)
                            : settings.resizeFacDetMode == 2 ? double(width)
                                                             : double(height);
        // Take mode 1, a 4000x3000 source and a pixel size of 1024. The side is 3000 and the
        // factor 0.34133. The width is floor(1365.33 + 0.49) = 1365 and the height floor(1024.0 +
        // 0.49) = 1024.
        factor = width <= 1 || height <= 1 ? 1.0 : double(settings.resizePixSize) / side;
    }
    const auto scaled = [factor](int32_t side) {
        const double v = std::floor(double(side) * factor + 0.49);
        // Far beyond any image the library takes; keeps the conversion defined.
        if (!std::isfinite(v) || v < 0) return int64_t(0);
        return v > 1e12 ? int64_t(1e12) : int64_t(v);
    };
    outWidth = scaled(width);
    outHeight = scaled(height);
}
