// The viewer's parameter set and parameter INI file.
#include "viewer/driver/parameter_set.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "par_file.h"

namespace viewer {

namespace {

// Zone defaults: each shift 0 and strength 1, the zone values the header lists.
void InitZone(AV_ZonePars& zone) {
    zone.huerotation = 0.0f;
    zone.saturation = 0.0f;
    zone.brightness = 0.0f;
    zone.contrast = 0.0f;
    zone.strength = 1.0f;
}

// The path as the library's reader and writer take it; empty for null.
std::u16string PathText(const char16_t* path) {
    return path != nullptr ? std::u16string(path) : std::u16string();
}

}  // namespace

// Zeroing the whole record first makes every field not set below 0 (the other modes, ResizeOn, the
// crop rectangle, the output profile path and the tones), so only the non-zero defaults need
// listing.
void InitParameterSet(AV_EnhanceParFile& set) {
    std::memset(&set, 0, sizeof set);
    AV_EnhancePars& p = set.Pars;
    p.brstrength = 0.5f;
    p.ccstrength = 0.5f;
    p.shplocalstrength = 0.5f;
    p.nrstrength = 0.5f;
    p.nrmonostrength = 0.5f;
    p.gastrength = 0.5f;
    p.rerstrength = 0.5f;
    p.eyestrength = 0.5f;
    p.shadowfac = 0.5f;
    p.highlightfac = 0.5f;
    p.colorfac = 0.5f;
    p.addflashfac = 0.5f;
    InitZone(p.skin);
    InitZone(p.sky);
    InitZone(p.veg);
    p.Enhancemode = 1;
    p.RERmode = 1;
    p.SHPmode = 1;
    p.SKIPmode = 1;
    p.FDmode = 1;
    p.AFFmode = 1;

    // ResizePixSize gets its default even though resizing stays off, so a later UpdateResizeFactor
    // has a target size.
    set.ResizePixSize = 1024;
    set.ResizeFactor = 1.0;
    set.JpegComprQuality = GetDefaultJpegQuality();
    set.DPIResolutionSaveDefault = GetDefaultDpi();
    set.DPIResolutionSaveMode = GetDefaultDpiSaveMode();
}

AV_EnhanceParFile DefaultParameterSet() {
    AV_EnhanceParFile set;
    InitParameterSet(set);
    return set;
}

void CopyParFile(AV_EnhanceParFile& destination, const AV_EnhanceParFile& source, bool parsOnly) {
    // Copying a record onto itself only recomputes AFFmode; the path copy below needs a
    // destination outside its source range, which a self-copy would break.
    if (&destination == &source) {
        destination.Pars.AFFmode = source.Pars.addflashfac > 0.0f ? 1 : 0;
        return;
    }
    destination.Pars = source.Pars;
    // AFFmode follows addflashfac: 0.3 gives 1, while 0 or a negative factor gives 0.
    destination.Pars.AFFmode = source.Pars.addflashfac > 0.0f ? 1 : 0;
    if (parsOnly) return;

    destination.ResizeOn = source.ResizeOn;
    destination.ResizeFacDetMode = source.ResizeFacDetMode;
    destination.ResizeFactor = source.ResizeFactor;
    destination.ResizePixSize = source.ResizePixSize;
    destination.OutputProfileMode = source.OutputProfileMode;
    // The path is copied up to its terminator or AV_TEXT_SIZE - 1 characters, and the rest of the
    // destination is zero-filled, so the copy is always terminated even when the source is not; a
    // 5-character path leaves AV_TEXT_SIZE - 5 zeros.
    const AV_WChar* path = source.OutputProfilePath;
    const AV_WChar* end = std::find(path, path + AV_TEXT_SIZE - 1, u'\0');
    std::fill(std::copy(path, end, destination.OutputProfilePath),
              destination.OutputProfilePath + AV_TEXT_SIZE, u'\0');
    destination.ResizeMode = source.ResizeMode;
    destination.CropTop = source.CropTop;
    destination.CropLeft = source.CropLeft;
    destination.CropBottom = source.CropBottom;
    destination.CropRight = source.CropRight;
    destination.WriteResultFiles = source.WriteResultFiles;
    destination.JpegComprQuality = source.JpegComprQuality;
    destination.DPIResolutionSaveDefault = source.DPIResolutionSaveDefault;
    destination.DPIResolutionSaveMode = source.DPIResolutionSaveMode;
    destination.ShadowCorrection = source.ShadowCorrection;
    destination.MonochromeMode = source.MonochromeMode;
    destination.MonochromeToneB = source.MonochromeToneB;
    destination.MonochromeToneG = source.MonochromeToneG;
    destination.MonochromeToneR = source.MonochromeToneR;
}

// Crop bounds are inclusive, so left 0 and right 99 give 100; the work is done in double so the
// subtraction cannot overflow. Adding 0.49 rounds halves down: 101 at factor 0.5 is 50.5 + 0.49 =
// 50.99, giving 50.
void GetOutputSize(const AV_EnhanceParFile& set, int32_t& width, int32_t& height) {
    const double w = double(set.CropRight) - set.CropLeft + 1;
    const double h = double(set.CropBottom) - set.CropTop + 1;
    width = static_cast<int32_t>(w * set.ResizeFactor + 0.49);
    height = static_cast<int32_t>(h * set.ResizeFactor + 0.49);
}

void UpdateResizeFactor(AV_EnhanceParFile& set) {
    if (set.ResizeFacDetMode == 0) return;
    const double w = double(set.CropRight) - set.CropLeft + 1;
    const double h = double(set.CropBottom) - set.CropTop + 1;
    // The zeroed default rectangle gives sides of 1, so a fresh record gets factor 1.0 here rather
    // than ResizePixSize itself.
    if (w <= 1 || h <= 1) {
        set.ResizeFactor = 1.0;
        return;
    }
    // Mode 1 on a 4000 x 3000 crop with ResizePixSize 1024 gives 1024 / 3000 ≈ 0.341; mode 2 would
    // give 0.256.
    double side = h;
    if (set.ResizeFacDetMode == 1)
        side = std::min(w, h);
    else if (set.ResizeFacDetMode == 2)
        side = w;
    set.ResizeFactor = set.ResizePixSize / side;
}

// A null path reaches the reader as empty text; the viewer's defaults fill absent keys.
bool ReadParFile(AV_EnhanceParFile& set, const char16_t* path, bool parsOnly) {
    return ::ReadParFile(set, PathText(path), ParFileDefaults::Viewer,
                         parsOnly ? ParFileScope::ParsOnly : ParFileScope::All);
}

bool WriteParFile(const AV_EnhanceParFile& set, const char16_t* path, bool withManualCorrections) {
    return ::WriteParFile(set, PathText(path), withManualCorrections);
}

}  // namespace viewer
