/*
 * Sets up public image records and maps them onto the engine's working image. InitImageRecord
 * clears pointers and geometry, then lets InitImageInfo and ClearResults fill the EXIF and result
 * fields. ResetImageResults runs ClearResults alone and frees landmark arrays. CopyImageToEngine
 * builds an engine view that shares the caller's pixel, profile and alpha memory, deriving the
 * data size and alpha handling from the record's geometry.
 */
#include "api/image_record.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "pipeline/engine_image.h"

namespace {

// size - 1 without overflow for any stored size.
int32_t LastIndex(int32_t size) {
    // For Height 0 this gives -1, the empty region of interest of a fresh record; only INT32_MIN,
    // whose decrement would overflow, is kept as it is.
    return size > std::numeric_limits<int32_t>::min() ? size - 1 : std::numeric_limits<int32_t>::min();
}

// The part of the result block that goofymickeytweety and ResetImageResults
// set alike; `colorSpace` is the colour order the pixels come in.
void ClearResults(AV_Image& img, int32_t colorSpace, bool freeLandmarks) {
    std::memset(img.IccInputText, 0, sizeof img.IccInputText);
    std::memset(img.IccOutputText, 0, sizeof img.IccOutputText);
    std::memset(img.IccInfoText, 0, sizeof img.IccInfoText);
    img.InputColorSpace = colorSpace;
    img.IccInputApplied = 0;
    img.IccOutputApplied = 0;
    img.CmsError = 0;

    img.IsMonochrome = 0;
    img.IsArtificial = 0;
    img.IeApplied = 0;
    img.RerApplied = 0;
    img.NrApplied = 0;
    img.LocalShpApplied = 0;
    img.GlobalShpApplied = 0;
    img.FdApplied = 0;
    img.ResizeApplied = 0;
    img.AdaptiveFlashApplied = 0;
    img.BrightnessCorrStrength = 0.0;
    img.ColorCorrStrength = 0.0;
    img.ContrastCorrStrength = 0.0;
    img.NoiseStrength = 0.0;
    img.FaceCount = 0;

    // Every orientation gets the same likelihood, 0.25.
    for (double& likelihood : img.OrientationLikelihood) likelihood = 0.25;

    for (AV_FaceResult& face : img.Faces) {
        face.CenterX = 0;
        face.CenterY = 0;
        face.SizeX = 0;
        face.SizeY = 0;
        face.Reliability = 0.0;
        face.FaceOrientation = 0;
        face.Angle = 0.0f;
        // Landmarks are freed only when asked, with a nonzero count and a set pointer; pointer and
        // count are cleared either way, so a second reset frees nothing twice.
        if (freeLandmarks && face.LandmarkCount != 0 && face.Landmarks != nullptr) std::free(face.Landmarks);
        face.Landmarks = nullptr;
        face.LandmarkCount = 0;
    }

    img.RedEyeCount = 0;
    img.RedEyeProcessedCount = 0;
    for (AV_RedEyeResult& eye : img.RedEyes) {
        eye.CenterX = 0;
        eye.CenterY = 0;
        eye.Size = 0;
        eye.Reliability = 0.0;
        eye.Processed = 0;
    }

    img.Seconds = 0.0;
    img.ResizeFactorX = 1.0;
    img.ResizeFactorY = 1.0;
    img.RoiTop = 0;
    img.RoiLeft = 0;
    // The region of interest spans the whole image: a 640 x 480 record gets bottom 479 and right
    // 639.
    img.RoiBottom = LastIndex(img.Height);
    img.RoiRight = LastIndex(img.Width);
}

// Zero and negative sizes become 0, so a negative field cannot turn into a huge unsigned value in
// the size products of CopyImageToEngine.
uint64_t NonNegative(int32_t v) { return v > 0 ? static_cast<uint64_t>(v) : 0; }

}  // namespace

void InitImageInfo(AV_ImageInfo* info) {
    if (info == nullptr) return;
    info->Orientation = kAbsentInt16;
    info->Flash = kAbsentInt16;
    info->LightSource = kAbsentInt16;
    info->Sharpness = kAbsentInt16;
    info->Contrast = kAbsentInt16;
    info->Saturation = kAbsentInt16;
    info->ISOSpeedRatings = kAbsentInt16;
    info->ShutterSpeedValue = kAbsentFloat;
    info->ExposureTime = kAbsentFloat;
    info->ApertureValue = kAbsentFloat;
    info->FNumber = kAbsentFloat;
    info->BrightnessValue = kAbsentFloat;
    info->AlreadyProcessed = 0;
    info->InfoReserved = 0;
    info->SharpeningScale = kAbsentFloat;
    info->ResolutionUnit = kAbsentInt16;
    info->ResolutionX = -1.0f;
    info->ResolutionY = -1.0f;
    info->FileFormat = AV_FormatUndefined;
}

void InitImageRecord(AV_Image* img, int32_t order, int32_t interleave) {
    if (img == nullptr) return;
    // These pointers and sizes are cleared here because InitImageInfo leaves them untouched.
    img->Data = nullptr;
    img->Info.IccInputProfile = nullptr;
    img->Info.IccOutputProfile = nullptr;
    img->Info.AlphaData = nullptr;
    img->Info.IccInputProfileSize = 0;
    img->Info.IccOutputProfileSize = 0;
    img->Info.AlphaSize = 0;
    img->Info.AlphaPresent = 0;
    img->Width = 0;
    img->Height = 0;
    img->BytesPerLine = 0;
    // The file name is wiped too; mickeyplutodagobert saves it before this call and restores it
    // afterwards.
    std::memset(img->FileName, 0, sizeof img->FileName);

    InitImageInfo(&img->Info);

    img->ColorOrder = order;
    img->Interleave = interleave;
    img->EngineImage = nullptr;

    // Nothing is freed: the landmark pointers of a fresh record are not
    // known to be valid.
    ClearResults(*img, order, false);
}

void ResetImageResults(AV_Image* img) {
    if (img == nullptr) return;
    ClearResults(*img, img->ColorOrder, true);
}

void CopyImageToEngine(int32_t instanceInterleave, AE_Image& engine, const AV_Image& src) {
    engine.ResetAttributes();

    // An order outside AV_BGR..AV_ARGB falls back to AV_RGB; the interleave follows the instance,
    // not the record.
    engine.colorOrder = (src.ColorOrder >= AV_BGR && src.ColorOrder <= AV_ARGB) ? src.ColorOrder : AV_RGB;
    engine.interleave = instanceInterleave == 0   ? AV_PixelInt
                        : instanceInterleave == 1 ? AV_LineInt
                                                  : AV_PlaneInt;

    engine.width = NonNegative(src.Width);
    engine.height = NonNegative(src.Height);
    engine.bytesPerLine = NonNegative(src.BytesPerLine);
    engine.data = src.Data;
    // Line and plane layouts count the lines three times: bytesPerLine 3000 and height 2000 give
    // 6,000,000 bytes pixel-interleaved and 18,000,000 otherwise; the result is capped at
    // INT32_MAX.
    uint64_t size = engine.bytesPerLine * engine.height;
    if (engine.interleave != AV_PixelInt) size *= 3;
    const uint64_t maxSize = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    engine.dataSize = static_cast<int32_t>(size < maxSize ? size : maxSize);

    const AV_ImageInfo& info = src.Info;
    engine.exif.Orientation = info.Orientation;
    engine.exif.Flash = info.Flash;
    engine.exif.LightSource = info.LightSource;
    engine.exif.Sharpness = info.Sharpness;
    engine.exif.Contrast = info.Contrast;
    engine.exif.Saturation = info.Saturation;
    engine.exif.ISOSpeedRatings = info.ISOSpeedRatings;
    engine.exif.ShutterSpeedValue = info.ShutterSpeedValue;
    engine.exif.ExposureTime = info.ExposureTime;
    engine.exif.ApertureValue = info.ApertureValue;
    engine.exif.FNumber = info.FNumber;
    engine.exif.BrightnessValue = info.BrightnessValue;
    engine.infoReserved = info.InfoReserved;
    engine.sharpeningScale = info.SharpeningScale;

    engine.iccInputProfile = info.IccInputProfile;
    engine.iccInputProfileSize = info.IccInputProfileSize;
    engine.iccOutputProfile = info.IccOutputProfile;
    engine.iccOutputProfileSize = info.IccOutputProfileSize;
    static_assert(sizeof engine.fileName == sizeof src.FileName, "file name areas differ");
    std::memcpy(engine.fileName, src.FileName, sizeof engine.fileName);

    // A separate plane only when the record says it carries one; the alpha
    // byte of a four-byte order is part of every pixel whatever AlphaPresent
    // says, so the steps that move pixels carry it along.
    engine.alphaData = nullptr;
    engine.alphaMode = 0;
    // A separate alpha plane is used only when AlphaSize equals width times height exactly; a 640
    // x 480 image needs 307200, and any other size falls through to the per-pixel test.
    const uint64_t planeSize = engine.width * engine.height;
    if (info.AlphaPresent != 0 && info.AlphaData != nullptr && info.AlphaSize >= 0 &&
        static_cast<uint64_t>(info.AlphaSize) == planeSize) {
        engine.alphaData = info.AlphaData;
        engine.alphaMode = 2;
    } else if (src.Interleave == AV_PixelInt && AE_Image::AlphaPlacement(src.ColorOrder) != 0) {
        engine.alphaMode = 1;
    }

    engine.resolutionUnit = info.ResolutionUnit;
    engine.resolutionX = info.ResolutionX;
    engine.resolutionY = info.ResolutionY;
    engine.fileFormat = info.FileFormat;

    // The work buffers start empty, and the working colour order starts as the clamped input
    // order.
    engine.workLine = nullptr;
    engine.workAllocation = nullptr;
    engine.workSize = 0;
    engine.workBytesPerLine = 0;
    engine.workColorOrder = engine.colorOrder;
}

// Exported form of InitImageRecord; dagobertdaisydaniel below is likewise the exported
// InitImageInfo.
ZARADA_API void goofymickeytweety(AV_Image* image, int32_t colorOrder, int32_t interleave) {
    InitImageRecord(image, colorOrder, interleave);
}

ZARADA_API void dagobertdaisydaniel(AV_ImageInfo* info) { InitImageInfo(info); }
