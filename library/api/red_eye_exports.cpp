// The interactive red-eye exports: after an analysis that searched red eyes,
// daisydaniel runs the steps that must precede red-eye work and corrects the
// red eye in one region the user chose (or undoes the corrections so far);
// tweetydagobert ends the interactive work by running the remaining
// correction steps without the automatic red-eye correction. The session
// ends with tweetydagobert or a processing call; both exports refuse to
// work after that, and daisydaniel refuses a record whose layout is not the
// analysed one.
#include <memory>
#include <string>

#include "correction_main.h"
#include "enhance_handle.h"
#include "image_record.h"
#include "pipeline/correction_steps.h"
#include "pipeline/error_text_hooks.h"
#include "pipeline/step_masks.h"
#include "processing_entry.h"
#include "redeye/correct_red_eyes.h"
#include "redeye/red_eye_region.h"
#include "zarada_64.h"

namespace {

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

int32_t Composed(AV_EnhanceHandle& h, int32_t idA, int32_t idB, int32_t code) {
    std::string work;
    SetErrorText(work, h.lastError, idA, idB);
    return code;
}

AE_RedEyeRegion RegionOf(const AV_ProcessOptions& o) {
    AE_RedEyeRegion region;
    region.centreCol = o.RegionCenterX;
    region.centreRow = o.RegionCenterY;
    region.width = o.RegionWidth;
    region.height = o.RegionHeight;
    region.strength = o.RedEyeStrength;
    region.reserved = o.RegionReserved;
    region.mode = o.RedEyeMode;
    region.undo = o.RedEyeUndo;
    return region;
}

// True when the record has the layout of the one the analysis worked on.
bool IsAnalysedRecord(const AV_EnhanceHandle& h, const AV_Image& image) {
    const AV_AnalysedRecord& a = h.analysed;
    return image.Width == a.width && image.Height == a.height && image.BytesPerLine == a.bytesPerLine &&
           image.ColorOrder == a.colorOrder && image.Interleave == a.interleave;
}

// The steps the analysis left pending that come before red-eye work, each
// clearing its bit when it succeeds. 0 or the failing code.
int32_t RunStepsBeforeRedEyes(AV_EnhanceHandle& h, AV_Image& image) {
    AE_Image& w = h.image;
    const uint16_t pending = w.pendingSteps;
    const std::string func = StoredMsgText(AV_MsgFuncRedEyeRegion);
    if ((pending & kPendingNoiseReduction) != 0 && NoiseReductionStep(*h.noiseReduction, w) != 0) {
        PrintErrorText(h.lastError, "%s (%s-%s)", func.c_str(), StoredMsgText(AV_MsgNoiseReduction).c_str(),
                       StoredMsgText(AV_MsgError).c_str());
        return AV_ErrNoiseReduction;
    }
    if ((pending & kPendingEnhancement) != 0) {
        const int32_t r = EnhancementStep(*h.core, w, w, h.pars.ProcessingSequence & 12);
        if (r != 0) {
            PrintErrorText(h.lastError, "%s in AE_%s (%s)", func.c_str(), StoredMsgText(AV_MsgError).c_str(),
                           OrEmpty(GetCoreErrorText(h.core)));
            return r;
        }
        w.pendingSteps = static_cast<uint16_t>(w.pendingSteps & ~kPendingEnhancement);
        // A colour image got the manual table together with the enhancement.
        if (w.monochrome == 0) {
            w.pendingSteps = static_cast<uint16_t>(w.pendingSteps & ~kPendingColorLut);
            w.doneMask |= kDoneColorLut;
        }
        image.Info.AlreadyProcessed = 1;
    }
    if ((w.pendingSteps & kPendingColorLut) != 0 && ColorLutStep(*h.core, w, w) != 0) {
        PrintErrorText(h.lastError, "%s (%s)", func.c_str(), StoredMsgText(AV_MsgColorLut).c_str());
        return AV_ErrColorLut;
    }
    return 0;
}

int32_t ProcessRegion(AV_EnhanceHandle* handle, AV_Image* image, AV_ProcessOptions* options) {
    const int32_t valid = CheckHandle(handle);
    if (valid != AV_Ok) return valid;
    AV_EnhanceHandle& h = *handle;
    if (image == nullptr) return Composed(h, AV_MsgFuncRedEyeRegion, AV_MsgImageMissing, AV_ErrImageMissing);
    if (options == nullptr)
        return Composed(h, AV_MsgFuncRedEyeRegion, AV_MsgRegionMissing, AV_ErrRegionMissing);
    AE_Image& w = h.image;
    // The session ends with the finishing call or a processing call.
    if (!h.analysed.redEyeSession)
        return Composed(h, AV_MsgFuncRedEyeRegion, AV_MsgNoRedEyeAnalysis, AV_ErrRedEyeRegion);
    if ((w.doneMask & kDoneRedEyesDetected) == 0) {
        const int16_t flash = w.exif.Flash;
        const bool fired = flash < 0 || flash % 2 != 0;
        return Composed(h, AV_MsgFuncRedEyeRegion, fired ? AV_MsgNoRedEyeAnalysis : AV_MsgNoRedEyeNoFlash,
                        AV_ErrRedEyeRegion);
    }
    // The remover reads and writes the record as the analysed image: any
    // other layout would be read with the wrong pixel size or step.
    if (!IsAnalysedRecord(h, *image))
        return Composed(h, AV_MsgFuncRedEyeRegion, AV_MsgImageMissing, AV_ErrImageMissing);
    const int32_t before = RunStepsBeforeRedEyes(h, *image);
    if (before != 0) return before;

    AE_RedEyeRegion region = RegionOf(*options);
    auto d = std::make_unique<AE_Image>();
    ResetFaceRecords(*d);
    CopyImageToEngine(h.interleave, *d, *image);
    if (ProcessRedEyeRegion(*h.redEye, w, *d, region) != 0) {
        PrintErrorText(h.lastError, "%s in %s (%s)", StoredMsgText(AV_MsgFuncRedEyeRegion).c_str(),
                       StoredMsgText(AV_MsgRedEyeCorrection).c_str(), OrEmpty(GetRedEyeErrorText(h.redEye)));
        return AV_ErrRedEyeRegion;
    }
    CopyResultsToImage(image, &w);
    return 0;
}

int32_t FinishRegions(AV_EnhanceHandle* handle, AV_Image* image) {
    const int32_t valid = CheckHandle(handle);
    if (valid != AV_Ok) return valid;
    AV_EnhanceHandle& h = *handle;
    if (image == nullptr) return Composed(h, AV_MsgFuncRedEyeFinish, AV_MsgImageMissing, AV_ErrImageMissing);
    AE_Image& w = h.image;
    if ((w.doneMask & kDoneRedEyesDetected) == 0 || !h.analysed.redEyeSession)
        return Composed(h, AV_MsgFuncRedEyeFinish, AV_MsgNoRedEyeAnalysis, AV_ErrNoRedEyeAnalysis);
    // The eyes the user corrected stay as they are; no automatic correction.
    // The session ends here, whatever the remaining steps do: running them
    // twice would transform the image twice.
    w.pendingSteps = static_cast<uint16_t>(w.pendingSteps & ~kPendingRedEye);
    EndRedEyeSession(h);
    const int32_t corrected = RunCorrectionSteps(handle, image, image);
    if (corrected != 0) return corrected;
    return UpdateStatistics(handle, image, image);
}

}  // namespace

ZARADA_API int32_t daisydaniel(AV_EnhanceHandle* handle, AV_Image* image, AV_ProcessOptions* options) {
    ResumeRedEyeSessionClock(handle);
    int32_t result = 0;
    try {
        result = ProcessRegion(handle, image, options);
    } catch (...) {
        result = ReportInternalFailure(handle, AV_MsgFuncRedEyeRegion, AV_ErrRedEyeRegion);
    }
    PauseRedEyeSessionClock(handle);
    return result;
}

ZARADA_API int32_t tweetydagobert(AV_EnhanceHandle* handle, AV_Image* image) {
    ResumeRedEyeSessionClock(handle);
    try {
        return FinishRegions(handle, image);
    } catch (...) {
        return ReportInternalFailure(handle, AV_MsgFuncRedEyeFinish, AV_ErrDataMissing);
    }
}
