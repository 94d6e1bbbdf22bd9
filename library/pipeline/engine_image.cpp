/*
 * Manages the pixel buffer and the per-analysis state of an engine image. Allocate is the one path
 * to a buffer here. It releases any owned buffer, checks the planar size for overflow and against
 * the byte limit, and sets ownsData on success. Release frees data only while ownsData is set. The
 * copying constructor allocates through Allocate and copies pixels only when the line widths
 * match. ResetAttributes returns the result and steering fields to their values before an analysis
 * and leaves geometry and pixels alone.
 */
#include "pipeline/engine_image.h"

#include <cstdlib>
#include <cstring>

#include "imageio/frame_memory.h"

namespace {

// Alpha orders count as three planes too; only grey has one.
uint64_t PlaneCount(int32_t colorOrder) { return colorOrder == AV_Gray ? 1 : 3; }

}  // namespace

AE_Image::AE_Image(uint64_t w, uint64_t h, int32_t order) { Allocate(w, h, order); }

AE_Image::AE_Image(const AE_Image* source) {
    if (source == nullptr) {
        // Allocate is not called, so geometry and pixels keep their member defaults.
        CopyExif(nullptr);
        return;
    }
    Allocate(source->width, source->height, source->colorOrder);
    // Only a source in the planar layout has the byte count copied below;
    // the buffer of any other source is not known to be that large.
    if (data != nullptr && source->data != nullptr && source->bytesPerLine == bytesPerLine) {
        // Example: a 10 x 4 RGB source has 16 bytes per line, so 16 * 4 * 3 = 192 bytes are
        // copied.
        std::memcpy(data, source->data, static_cast<size_t>(bytesPerLine * height * PlaneCount(colorOrder)));
    }
    // Comes after Allocate because Allocate resets the EXIF facts to absent.
    CopyExif(source);
}

AE_Image::~AE_Image() {
    Release();
    // The face records own their landmark arrays.
    for (AE_FaceRecord& face : faces) delete[] face.landmarks;
}

void AE_Image::CopyExif(const AE_Image* source) { exif = source != nullptr ? source->exif : AE_ExifValues{}; }

int32_t AE_Image::Allocate(uint64_t w, uint64_t h, int32_t order) {
    // Frees an owned earlier buffer before data is overwritten with null below.
    Release();
    colorOrder = order;
    data = nullptr;
    exif = AE_ExifValues{};
    ownsData = 0;
    // No buffer and ownsData 0, yet the call succeeds and the size stays visible.
    if (w == 0 || h == 0) {
        width = w;
        height = h;
        bytesPerLine = w;
        return 0;
    }
    uint64_t bpl = 0;
    uint64_t size = 0;
    bool fits = !__builtin_add_overflow(w, uint64_t{7}, &bpl);
    // Rounds up to a multiple of 8: w = 10 gives 17 / 8 * 8 = 16, and w = 16 gives 16.
    bpl = bpl / 8 * 8;
    fits = fits && !__builtin_mul_overflow(bpl, h, &size) &&
           !__builtin_mul_overflow(size, PlaneCount(order), &size) && size <= kMaxEngineImageBytes;
    void* buffer = fits ? AllocateFrame(static_cast<size_t>(size)) : nullptr;
    if (buffer == nullptr) {
        // Only the geometry is cleared; colorOrder keeps the requested order.
        width = height = bytesPerLine = 0;
        return AV_ErrDataMissing;
    }
    width = w;
    height = h;
    bytesPerLine = bpl;
    data = static_cast<uint8_t*>(buffer);
    ownsData = 1;
    return 0;
}

void AE_Image::Release() {
    if (ownsData != 0 && data != nullptr) {
        std::free(data);
        data = nullptr;
    }
    ownsData = 0;
}

void AE_Image::ResetAttributes() {
    automatic = 1;
    status2 = 0;
    analysisStrength = 1.0f;
    shadowCorrection = 0.0f;
    monochromeMode = 0;
    monochromeToneB = monochromeToneG = monochromeToneR = 0.0f;
    correctionLevel = 255;

    std::memset(fileName, 0, sizeof fileName);

    exif = AE_ExifValues{};
    infoReserved = 0;
    sharpeningScale = kAbsentFloat;
    zclass = kAbsentInt16;
    meanBrightness = -1.0f;
    sharpeningFactor = 1.0;

    doneMask = 0;
    pendingSteps = 0;
    artificial = kAbsentInt16;
    monochrome = kAbsentInt16;
    monochromeForRedEye = kAbsentInt16;

    analysis.colorCorrStrength = 0.0;
    analysis.brightnessCorrStrength = 0.0;
    analysis.contrastCorrStrength = 0.0;
    // Written only when applied and reported with every result, so they must
    // not carry over from the image before.
    analysis.skinToneAmount = 0.0f;
    analysis.faceBrightening = 0.0f;

    faceCount = 0;
    redEyeResults.Clear();
    // Equal likelihood for each of the four orientations.
    for (double& likelihood : orientationLikelihood) likelihood = 0.25;
    faceRedEyeValue = -1.0;
    for (double& mean : faceMeanColor) mean = -1.0;

    std::memset(stepArea, 0, sizeof stepArea);

    noise.noiseProbability = 0.0;

    resizeFactorX = -1.0;
    resizeFactorY = -1.0;
    resized = 0;
    inputMegapixels = -1.0;
    resizeRole = 0;

    resolutionUnit = kAbsentInt16;
    resolutionX = -1.0f;
    resolutionY = -1.0f;
    fileFormat = 0;
}

// Orders without alpha, grey and unknown ones included, give 0.
int32_t AE_Image::AlphaPlacement(int32_t order) {
    if (order == AV_BGRA || order == AV_RGBA) return 1;
    if (order == AV_ABGR || order == AV_ARGB) return 2;
    return 0;
}
