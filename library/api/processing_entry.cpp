/*
 * Runs the preparation shared by analysis and processing. The steps go in this order: record and
 * geometry checks, copying the source into the handle's working image, order and interleave
 * checks, conversion to sRGB, the destination check against the converted order, geometry set-up,
 * monochrome detection, and step decisions. After that come faces, analysis, the noise estimate
 * and red-eye detection. After the colour set-up, each failure releases the engine buffers through
 * FreeEngineBuffers before it returns. A destination that is not the source gets its own temporary
 * engine image, which unique_ptr destroys on every return. The chosen steps are ORed into the
 * working image's pending mask for the correction steps to use.
 */
#include "processing_entry.h"

#include <memory>
#include <string>

#include "analysis/pre_step.h"
#include "correction_main.h"
#include "enhance_handle.h"
#include "image_record.h"
#include "imageio/color_management.h"
#include "pipeline/correction_steps.h"
#include "pipeline/engine_image.h"
#include "pipeline/error_text_hooks.h"
#include "pipeline/resize_info.h"
#include "pipeline/step_masks.h"

namespace {

// An image with either side below 32 counts as small, and Decide then turns off red-eye, faces,
// noise, enhancement and grain. The colour table and global sharpening do not depend on size; an
// image of 31 by 2000 is small.
constexpr uint32_t kSmallImageSide = 32;

// Bytes of one pixel of a pixel-interleaved record of `order`.
int64_t PixelBytesOf(int32_t order) {
    // This relies on the four-byte alpha orders lying together between AV_BGRA and AV_ARGB in the
    // enumeration. Any order that is not listed, unknown ones included, counts as 3 bytes.
    if (order == AV_Gray) return 1;
    if (order == AV_CMYK || (order >= AV_BGRA && order <= AV_ARGB)) return 4;
    return 3;
}

// Positive sizes and lines long enough for `pixelBytes` bytes a pixel
// (one sample a line for line- and plane-interleaved records).
bool GeometryFits(const AV_Image& img, int64_t pixelBytes) {
    // The product is taken in 64 bits so that large widths cannot overflow. A pixel-interleaved
    // RGB image 100 wide needs at least 300 bytes a line; a plane-interleaved one needs 100.
    if (img.Width <= 0 || img.Height <= 0 || img.BytesPerLine <= 0) return false;
    const int64_t samples = img.Interleave == AV_PixelInt ? pixelBytes : 1;
    return int64_t(img.BytesPerLine) >= int64_t(img.Width) * samples;
}

bool IsThreeChannel(int32_t order) { return order == AV_BGR || order == AV_RGB; }

bool HasAlphaByte(int32_t order) { return AE_Image::AlphaPlacement(order) != 0; }

// The instance's other channel order among the four-byte orders.
bool WrongAlphaOrder(int32_t instanceOrder, int32_t order) {
    if (instanceOrder == AV_BGR) return order == AV_RGBA || order == AV_ARGB;
    if (instanceOrder == AV_RGB) return order == AV_BGRA || order == AV_ABGR;
    return false;
}

struct Decisions {
    bool redEye = false;
    bool faces = false;
    bool noise = false;
    bool enhancement = false;
    bool colorLut = false;
    bool localSharpening = false;
    bool grain = false;
};

// A flash counts as fired when the EXIF value is negative or odd, or when RERmode 2 is combined
// with a strength above 0.99. Faces are also wanted whenever red-eye detection is, because red-eye
// detection is given the face detector.
Decisions Decide(const AV_EnhancePars& p, const AE_Image& w, bool small) {
    Decisions d;
    const bool artificialSkip = p.SKIPmode == 0 && w.artificial >= 1;
    const bool flash =
        w.exif.Flash < 0 || (w.exif.Flash % 2) != 0 || (p.RERmode == 2 && p.rerstrength > 0.99f);
    d.redEye = p.RERmode != 0 && !artificialSkip && !small && flash && w.monochromeForRedEye < 1;
    d.faces = !small && (p.FDmode != 0 || d.redEye || p.AFFmode != 0 || p.skintoneadjfac > 0.0f);
    d.noise = p.NoiseRedMode != 0 && !small;
    d.enhancement = p.Enhancemode != 0 && p.Enhancemode != 2 && !artificialSkip && !small;
    // Values within ±0.001 count as unset: a brightness of 0.0005 and nothing else gives no colour
    // table, unless monochrome mode or shadow correction asks for one.
    const float manual[6] = {p.brightness, p.contrast, p.saturation, p.r, p.g, p.b};
    bool anyManual = false;
    for (float v : manual)
        if (v > 0.001f || v < -0.001f) anyManual = true;
    // This excludes the same Enhancemode values 2 and 3 for which ManualFactorsOf zeroes the
    // manual values.
    d.colorLut = (anyManual || w.monochromeMode >= 1 || w.shadowCorrection > 0.001f) && p.Enhancemode != 2 &&
                 p.Enhancemode != 3;
    d.localSharpening = d.enhancement && p.SHPmode != 0;
    d.grain = p.GAmode != 0 && !small;
    return d;
}

// The checks of steps 6 to 12; 0 or the code, with the text written.
int32_t CheckRecords(AV_EnhanceHandle& h, const AV_Image& s, const AV_Image& d) {
    // The first failing check wins, in this order: already processed (only when Enhancemode is
    // nonzero), source and then destination interleave, three-channel orders when not
    // pixel-interleaved, the source order range, each three-channel order against the instance,
    // the alpha-order pairing, and mixing an alpha record with a three-channel one.
    std::string work;
    if (h.pars.Enhancemode != 0 && s.Info.AlreadyProcessed != 0) {
        SetErrorText(work, h.lastError, AV_MsgAlreadyProcessed, -1);
        return AV_ErrAlreadyProcessed;
    }
    const std::string f = StoredMsgText(AV_MsgFuncAnalyze);
    const std::string order = StoredMsgText(AV_MsgColorOrder);
    if (s.Interleave != h.interleave) {
        PrintErrorText(h.lastError, "%s (%s, %d, not %d)", f.c_str(), StoredMsgText(AV_MsgInterleave).c_str(),
                       s.Interleave, h.interleave);
        return AV_ErrInterleave;
    }
    if (d.Interleave != h.interleave) {
        PrintErrorText(h.lastError, "%s (%s of dest. image, %d, not %d)", f.c_str(),
                       StoredMsgText(AV_MsgInterleave).c_str(), d.Interleave, h.interleave);
        return AV_ErrInterleave;
    }
    if (h.interleave != AV_PixelInt && (!IsThreeChannel(s.ColorOrder) || !IsThreeChannel(d.ColorOrder))) {
        PrintErrorText(h.lastError, "%s (%s %s)", f.c_str(), StoredMsgText(AV_MsgOrderFirstHalf).c_str(),
                       StoredMsgText(AV_MsgOrderSecondHalf).c_str());
        return AV_ErrOrderInterleave;
    }
    // An order outside the enumeration would be taken for AV_RGB and the
    // caller's record rewritten with it: the source is refused as an image
    // the geometry set-up cannot describe. The destination's order is
    // replaced by the converted source order anyway.
    if (s.ColorOrder < AV_BGR || s.ColorOrder > AV_ARGB) {
        SetErrorText(work, h.lastError, AV_MsgGeometrySetup, -1);
        return AV_ErrGeometry;
    }
    if (IsThreeChannel(s.ColorOrder) && s.ColorOrder != h.colorOrder) {
        PrintErrorText(h.lastError, "%s (%s, should be %d)", f.c_str(), order.c_str(), h.colorOrder);
        return AV_ErrColorOrder;
    }
    if (IsThreeChannel(d.ColorOrder) && d.ColorOrder != h.colorOrder) {
        PrintErrorText(h.lastError, "%s (%s of dest.img, should be %d)", f.c_str(), order.c_str(),
                       h.colorOrder);
        return AV_ErrColorOrder;
    }
    if (WrongAlphaOrder(h.colorOrder, s.ColorOrder) || WrongAlphaOrder(h.colorOrder, d.ColorOrder)) {
        PrintErrorText(h.lastError, "%s (%s, RGB-part of RGBA-data should fit with object colororder %d)",
                       f.c_str(), order.c_str(), h.colorOrder);
        return AV_ErrColorOrder;
    }
    // A BGRA source with a BGR destination is refused here, while BGRA with BGRA passes.
    if ((HasAlphaByte(s.ColorOrder) && IsThreeChannel(d.ColorOrder)) ||
        (HasAlphaByte(d.ColorOrder) && IsThreeChannel(s.ColorOrder))) {
        PrintErrorText(h.lastError,
                       "%s (%s, for RGB images, source and dest. need to have both same RGBA type)",
                       f.c_str(), order.c_str());
        return AV_ErrColorOrder;
    }
    return 0;
}

int32_t Prepare(AV_EnhanceHandle& h, AV_Image* s, AV_Image* d, const AV_ProcessOptions* o) {
    std::string work;
    // The timer and the step times start fresh, so the figures from an earlier call are not mixed
    // in.
    h.clockStart = ClockMilliseconds();
    h.stepTimes.Clear();
    // Records and geometry are checked before any pixel is read or written:
    // the destination must at least hold one sample a pixel here and the
    // pixels of the converted order once that order is known.
    if (s == nullptr) {
        SetErrorText(work, h.lastError, AV_MsgFuncAnalyze, AV_MsgImageMissing);
        return AV_ErrImageMissing;
    }
    // The source must fit its own pixel size. The destination is checked with one byte here
    // because its order is replaced later.
    if (s->Data == nullptr || !GeometryFits(*s, PixelBytesOf(s->ColorOrder))) {
        SetErrorText(work, h.lastError, AV_MsgFuncAnalyze, AV_MsgDataMissing);
        return AV_ErrDataMissing;
    }
    if (d == nullptr) {
        SetErrorText(work, h.lastError, AV_MsgFuncAnalyze, AV_MsgDestImageMissing);
        return AV_ErrImageMissing;
    }
    if (d->Data == nullptr || !GeometryFits(*d, 1)) {
        SetErrorText(work, h.lastError, AV_MsgFuncAnalyze, AV_MsgDestDataMissing);
        return AV_ErrDataMissing;
    }

    AE_Image& w = h.image;
    // The source is copied into the working image before the order checks run, and the options
    // below also go into the working image.
    CopyImageToEngine(h.interleave, w, *s);
    ResetImageResults(s);
    // When the call works in place, e points at the working image; otherwise it points at an image
    // owned by this call.
    std::unique_ptr<AE_Image> own;
    AE_Image* e = &w;
    if (d != s) {
        ResetImageResults(d);
        own.reset(new AE_Image());
        ResetFaceRecords(*own);
        e = own.get();
    }
    // Decide reads shadowCorrection and monochromeMode later, so they must be set here. Without
    // options this call does not touch these fields.
    if (o != nullptr) {
        w.shadowCorrection = o->ShadowCorrection;
        w.monochromeMode = o->MonochromeMode;
        w.monochromeToneB = o->MonochromeToneB;
        w.monochromeToneG = o->MonochromeToneG;
        w.monochromeToneR = o->MonochromeToneR;
    }
    int32_t code = CheckRecords(h, *s, *d);
    if (code != 0) return code;
    // Negative sizes were already refused by GeometryFits, so the unsigned cast only performs the
    // comparison.
    const bool small = uint32_t(s->Width) < kSmallImageSide || uint32_t(s->Height) < kSmallImageSide;

    code = TimedStep(h.stepTimes, AV_Step::ColourIn, [&] { return h.colorManagement->SetupProfiles(w); });
    // No destination engine image exists yet, so only the working image is released.
    if (code != 0) {
        PrintErrorText(h.lastError, "%s %d (%s), int.%d", StoredMsgText(AV_MsgCmsSetup).c_str(),
                       w.cms.cmsError, w.cms.infoText, code);
        FreeEngineBuffers(h, &w, nullptr);
        return AV_ErrCmsSetup;
    }
    code = TimedStep(h.stepTimes, AV_Step::ColourIn, [&] { return h.colorManagement->TransformToSRGB(w); });
    if (code != 0) {
        PrintErrorText(h.lastError, "ZoVederer CMS error while transforming to sRGB (%s)", w.cms.infoText);
        FreeEngineBuffers(h, &w, nullptr);
        return code;
    }

    // The converted order is written into both of the caller's records; when they are the same
    // record, it is written twice.
    s->ColorOrder = w.colorOrder;
    d->ColorOrder = w.colorOrder;
    if (d != s) {
        // The destination receives pixels of the converted order.
        if (!GeometryFits(*d, PixelBytesOf(d->ColorOrder))) {
            SetErrorText(work, h.lastError, AV_MsgFuncAnalyze, AV_MsgDestDataMissing);
            FreeEngineBuffers(h, &w, e);
            return AV_ErrDataMissing;
        }
        // The destination is copied only after its order holds the converted value.
        CopyImageToEngine(h.interleave, *e, *d);
    }

    AE_ResizeRequest request{};
    if (o != nullptr)
        request = AE_ResizeRequest{o->ResizeMode, o->CropTop, o->CropLeft, o->CropBottom, o->CropRight};
    // Null options pass a null request rather than a zeroed one.
    code = InitResizeInfo(*h.resize, &w, e, o != nullptr ? &request : nullptr);
    if (code != 0) {
        SetErrorText(work, h.lastError, AV_MsgGeometrySetup,
                     code == AV_ErrCropRectangle ? AV_MsgCropRectangle : -1);
        FreeEngineBuffers(h, &w, e);
        return code;
    }
    // Decide is called only after this step, on the same working image.
    if (TimedStep(h.stepTimes, AV_Step::Monochrome, [&] { return DetectMonochrome(h.preStep, &w, e); }) !=
        0) {
        SetErrorText(work, h.lastError, AV_MsgMonochrome, -1);
        FreeEngineBuffers(h, &w, e);
        return AV_ErrMonochrome;
    }

    const AV_EnhancePars& p = h.pars;
    const Decisions want = Decide(p, w, small);
    // Only a negative result stops the call; zero and positive results go on.
    if (want.faces &&
        TimedStep(h.stepTimes, AV_Step::Faces, [&] { return DetectFacesStep(*h.faceDetection, w); }) < 0) {
        SetErrorText(work, h.lastError, AV_MsgFaceDetection, -1);
        FreeEngineBuffers(h, &w, e);
        return AV_ErrFaceDetection;
    }
    code = TimedStep(h.stepTimes, AV_Step::Analysis,
                     [&] { return AnalysisStep(*h.core, w, p.ProcessingSequence & 0xC); });
    if (code < 0) {
        const char* coreText = GetCoreErrorText(h.core);
        PrintErrorText(h.lastError, "%s (AE_%s, %s)", StoredMsgText(AV_MsgFuncAnalyze).c_str(),
                       StoredMsgText(AV_MsgEnhanceAnalysis).c_str(), coreText != nullptr ? coreText : "");
        FreeEngineBuffers(h, &w, e);
        return code;
    }
    // The engine image is linked to the source record only after the analysis has succeeded.
    s->EngineImage = &w;
    // The result of the noise estimate is ignored, and its pending bit is set either way.
    if (want.noise)
        TimedStep(h.stepTimes, AV_Step::NoiseEstimate,
                  [&] { return EstimateNoiseStep(*h.noiseReduction, w); });

    int32_t result = 0;
    // A failed red-eye detection does not stop the call. The result of -22 lets the correction
    // steps run, and the red-eye bit stays out of the mask below.
    if (want.redEye && TimedStep(h.stepTimes, AV_Step::RedEyeDetect,
                                 [&] { return DetectRedEyesStep(*h.redEye, *h.faceDetection, w); }) < 0) {
        const char* redEyeText = GetRedEyeErrorText(h.redEye);
        PrintErrorText(h.lastError, "%s (%s)", StoredMsgText(AV_MsgRedEyeDetection).c_str(),
                       redEyeText != nullptr ? redEyeText : "");
        // The residual stays: the output transform still needs it.
        result = AV_ErrRedEyeDetection;
    }

    uint16_t pending = 0;
    if (want.noise) pending |= kPendingNoiseReduction;
    if (want.enhancement) pending |= kPendingEnhancement;
    if (want.colorLut) pending |= kPendingColorLut;
    if (want.redEye && result != AV_ErrRedEyeDetection) pending |= kPendingRedEye;
    if (want.localSharpening) pending |= kPendingLocalSharpening;
    // Global sharpening depends only on its strength, not on the image size or the enhancement
    // mode.
    if (p.shpglobalstrength > 0.001f) pending |= kPendingGlobalSharpening;
    if (want.grain) pending |= kPendingGrain;
    // The bits are added to the existing mask; bits that were already set are never cleared here.
    w.pendingSteps = static_cast<uint16_t>(w.pendingSteps | pending);
    return result;
}

}  // namespace

bool IsValidHandle(const AV_EnhanceHandle* handle) {
    // A null handle is refused before CheckHandle is called.
    return handle != nullptr && CheckHandle(handle) == AV_Ok;
}

void ResetFaceRecords(AE_Image& img) {
    for (AE_FaceRecord& face : img.faces) {
        face.index = 0;
        face.landmarks = nullptr;
        face.landmarkCount = 0;
    }
}

void FreeEngineBuffers(AV_EnhanceHandle& h, AE_Image* first, AE_Image* second) {
    // The only residual an engine image refers to is the one the
    // colour-management object holds; once that is gone no image may keep
    // a reference to it.
    if (first != nullptr) h.colorManagement->ReleaseResidual(*first);
    // When both pointers name the same image, the residual is released only once.
    if (second != nullptr && second != first) h.colorManagement->ReleaseResidual(*second);
    // Only the references are cleared here; nothing is freed through them.
    for (AE_Image* img : {first, second}) {
        if (img == nullptr) continue;
        img->workLine = nullptr;
        img->workAllocation = nullptr;
        img->workSize = 0;
        img->workBytesPerLine = 0;
    }
}

int32_t PrepareProcessing(AV_EnhanceHandle* handle, AV_Image* source, AV_Image* destination,
                          const AV_ProcessOptions* options) {
    // A null handle and an invalid one return different codes.
    if (handle == nullptr) return AV_ErrNullHandle;
    // Nothing is written into an object that failed validation.
    if (!IsValidHandle(handle)) return AV_ErrInvalidHandle;
    return Prepare(*handle, source, destination, options);
}

int32_t ProcessImageInPlace(AV_EnhanceHandle* handle, AV_Image* image) {
    const int32_t prepared = PrepareProcessing(handle, image, image, nullptr);
    // A red-eye detection failure still goes on to the corrections. Any other nonzero code is
    // returned at once.
    if (prepared != 0 && prepared != AV_ErrRedEyeDetection) return prepared;
    const int32_t corrected = RunCorrectionSteps(handle, image, image);
    if (corrected != 0) return corrected;
    return UpdateStatistics(handle, image, image);
}
