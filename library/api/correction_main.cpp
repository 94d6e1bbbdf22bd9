/*
 * Runs the correction steps still pending on the handle's working image after preparation, in a
 * fixed order, then the output colour transform, and copies the results into the caller's records.
 * CorrectionRun works with three images: the working image w_, which holds the pending and done
 * bits that choose every step; the output image o, which is w_ itself or a new engine image built
 * from a separate destination record; and the current image c, which the middle steps modify and
 * which moves from w_ to o after a resize-first. CarryStepBits and BringResultsBack merge bits and
 * strengths set on o back into w_, so the results are always read from w_. UpdateStatistics is a
 * separate call that reads the flags those results set.
 */
#include "correction_main.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "enhance_handle.h"
#include "image_record.h"
#include "imageio/color_management.h"
#include "pipeline/correction_steps.h"
#include "pipeline/engine_image.h"
#include "pipeline/error_text_hooks.h"
#include "pipeline/step_masks.h"
#include "processing_entry.h"

namespace {

// Value of the low two bits of ProcessingSequence that runs red-eye correction before grain,
// resize and every other step, with the working image as both analysis and target.
constexpr int32_t kSequenceRedEyeFirst = 3;
// Value that resizes into the output image right after grain, so noise reduction, enhancement, the
// colour table, red-eye correction and local sharpening all run on the resized output.
constexpr int32_t kSequenceResizeFirst = 2;

// Error texts from the engine may be null; an empty string keeps null out of the %s formats.
const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Clears only the given pending bits and leaves the others as they were.
void ClearPending(AE_Image& img, uint16_t bits) {
    img.pendingSteps = static_cast<uint16_t>(img.pendingSteps & ~bits);
}

// A step that clears its pending bit and sets its done bit on the image it
// ran on: after a resize-first copy that is the destination, while every
// later check and the results read the working image, so the bits are
// carried over to it.
void CarryStepBits(const AE_Image& ran, AE_Image& working, uint16_t pending, uint32_t done) {
    // When the step ran on the working image, its bits are already there.
    if (&ran == &working) return;
    // Only the bits in `pending` come from the image the step ran on. A step that cleared its bit
    // there clears it here, and one that did not leaves it set.
    working.pendingSteps =
        static_cast<uint16_t>((working.pendingSteps & ~pending) | (ran.pendingSteps & pending));
    working.doneMask |= ran.doneMask & done;
}

// Turns one done bit into the 0/1 flag the caller's record expects.
int16_t Flag(uint32_t mask, uint32_t bit) { return (mask & bit) != 0 ? 1 : 0; }

// Done bits of the steps that may run on a separate destination image.
constexpr uint32_t kDestinationStepBits = kDoneOutputTransform | kDoneNoiseReduction | kDoneEnhancement |
                                          kDoneRedEyesCorrected | kDoneLocalSharpening | kDoneResized |
                                          kDoneGlobalSharpening | kDoneColorLut | kDoneGrain | kDoneSkinTone |
                                          kDoneAdaptiveFlash;

// A separate destination image is described from the caller's record, so it
// starts without what the preparation found and the caller asked for; the
// steps that run on it read these from the working image: the per-call
// options, the monochrome and artificial findings, the tone class and the
// sharpening factor, and the faces (without their landmark arrays, which
// stay owned by the working image).
void TakeWorkingState(const AE_Image& working, AE_Image& copy) {
    copy.shadowCorrection = working.shadowCorrection;
    copy.monochromeMode = working.monochromeMode;
    copy.monochromeToneB = working.monochromeToneB;
    copy.monochromeToneG = working.monochromeToneG;
    copy.monochromeToneR = working.monochromeToneR;
    copy.artificial = working.artificial;
    copy.monochrome = working.monochrome;
    copy.monochromeForRedEye = working.monochromeForRedEye;
    copy.zclass = working.zclass;
    copy.meanBrightness = working.meanBrightness;
    copy.sharpeningFactor = working.sharpeningFactor;
    copy.exif = working.exif;
    copy.faceCount = working.faceCount;
    for (int k = 0; k < kMaxFaceRecords; ++k) {
        copy.faces[k] = working.faces[k];
        copy.faces[k].landmarks = nullptr;
        copy.faces[k].landmarkCount = 0;
    }
    for (int k = 0; k < 4; ++k) copy.orientationLikelihood[k] = working.orientationLikelihood[k];
    for (int k = 0; k < 3; ++k) copy.faceMeanColor[k] = working.faceMeanColor[k];
    copy.faceRedEyeValue = working.faceRedEyeValue;
}

// The results are copied from the working image: what the steps did on a
// separate destination image is brought back to it, with the enhancement's
// strengths when the enhancement ran there.
void BringResultsBack(const AE_Image& ran, AE_Image& working) {
    if (&ran == &working) return;
    // Only the destination step bits are merged. Bits the copy may have from elsewhere stay out of
    // the working image.
    working.doneMask |= ran.doneMask & kDestinationStepBits;
    // The strengths are copied only when the enhancement ran on the copy; otherwise the working
    // image keeps its own values.
    if ((ran.doneMask & kDoneEnhancement) != 0) {
        working.analysis.brightnessCorrStrength = ran.analysis.brightnessCorrStrength;
        working.analysis.colorCorrStrength = ran.analysis.colorCorrStrength;
        working.analysis.contrastCorrStrength = ran.analysis.contrastCorrStrength;
        working.analysis.skinToneAmount = ran.analysis.skinToneAmount;
        working.analysis.faceBrightening = ran.analysis.faceBrightening;
    }
}

// Group leaders of the table whose score reaches this are reported.
constexpr double kMinReportedRedEyeScore = 0.0099;

// The reported red eyes: the group leaders of the engine's table in table
// order, the rest zeroed. The processed count counts the reported results
// that were corrected, so it never exceeds the found count.
void CopyRedEyeResults(AV_Image& r, const AE_RedEyeResultTable& table) {
    // Every slot is cleared first, so slots past the found count read as zero.
    for (AV_RedEyeResult& eye : r.RedEyes) {
        eye.CenterX = eye.CenterY = eye.Size = 0;
        eye.Reliability = 0.0;
        eye.Processed = 0;
    }
    uint32_t found = 0, processed = 0;
    for (const AE_RedEyeResult& entry : table.entries) {
        if (found >= AV_MAX_REDEYES) break;
        // Skips unused entries (negative index), entries that are not their group's leader, and
        // weak groups. Example: index 5 in group 2 is skipped, while index 2 in group 2 with score
        // 0.01 is reported.
        if (entry.index < 0 || entry.group != entry.index || entry.groupScore < kMinReportedRedEyeScore)
            continue;
        AV_RedEyeResult& eye = r.RedEyes[found++];
        eye.CenterX = static_cast<int32_t>(entry.groupCol);
        eye.CenterY = static_cast<int32_t>(entry.groupRow);
        eye.Size = static_cast<int32_t>(entry.groupSize);
        eye.Reliability = entry.groupScore;
        eye.Processed = entry.corrected > 0 ? 1 : 0;
        processed += static_cast<uint32_t>(eye.Processed);
    }
    r.RedEyeCount = found;
    r.RedEyeProcessedCount = processed;
}

// The steps of one call (steps 2 to 15); the caller stores the end time.
class CorrectionRun {
  public:
    // A caller that passed no destination gives the source here, so `&d_ == &s_` means one record.
    CorrectionRun(AV_EnhanceHandle& h, AV_Image& s, AV_Image& d) : h_(h), s_(s), d_(d), w_(h.image) {}

    int32_t Run() {
        // The test chart runs first, and only when some step is still pending.
        if (w_.pendingSteps != 0) Timed(AV_Step::TestChart, [&] { return TestChartStep(*h_.preStep, w_); });
        // The output image is the working image for a single record; otherwise it is a fresh
        // engine image that `own` frees on every return.
        AE_Image* o = &w_;
        std::unique_ptr<AE_Image> own;
        if (&d_ != &s_) {
            own.reset(new AE_Image());
            // Faces are reset, the image is described from the destination record, and only then
            // is the working state laid over it, so the copied faces and findings are what remain.
            ResetFaceRecords(*own);
            CopyImageToEngine(h_.interleave, *own, d_);
            TakeWorkingState(w_, *own);
            o = own.get();
        }
        AE_Image* c = &w_;
        // A separate destination always counts as needing a resize, because ResizeStep is what
        // writes from the working image into the output image.
        const bool resizeNeeded = (w_.pendingSteps & kPendingResize) != 0 || &d_ != &s_;
        // Only values 2 and 3 change the order; 0 and 1 both give the default order.
        const int32_t sequence = h_.pars.ProcessingSequence & 3;
        int32_t r;

        if (sequence == kSequenceRedEyeFirst && (w_.pendingSteps & kPendingRedEye) != 0) {
            // Only a negative result fails the call.
            if (Timed(AV_Step::RedEyeCorrect, [&] { return RedEyeStep(*h_.redEye, w_, w_); }) < 0)
                return FailRedEye(*o);
        }
        if ((w_.pendingSteps & kPendingGrain) != 0) {
            // The grain goes into the working image, which every later step
            // and the resize carry into the destination.
            r = Timed(AV_Step::Grain, [&] { return GaStep(*h_.ga, w_); });
            if (r < 0) return FailWith(*o, AV_ErrGa, AV_MsgStepFailed);
            // A positive result leaves the grain pending and unmarked; only 0 marks it done.
            if (r == 0) {
                ClearPending(w_, kPendingGrain);
                w_.doneMask |= kDoneGrain;
            }
        }
        if (resizeNeeded && sequence == kSequenceResizeFirst) {
            // Unlike the other steps, any non-zero resize result fails.
            if (Timed(AV_Step::Resize, [&] { return ResizeStep(*h_.resize, *h_.colorManagement, w_, *o); }) !=
                0)
                return FailResize(*o);
            // From here the middle steps modify the resized output.
            c = o;
        }
        if ((w_.pendingSteps & kPendingNoiseReduction) != 0) {
            if (Timed(AV_Step::NoiseReduction, [&] { return NoiseReductionStep(*h_.noiseReduction, *c); }) <
                0) {
                PrintErrorText(h_.lastError, "%s (%s-%s)", Text(AV_MsgFuncCorrect),
                               Text(AV_MsgNoiseReduction), Text(AV_MsgError));
                return Fail(*o, AV_ErrNoiseReduction);
            }
            // Noise reduction may have run on the output copy, so its bits are carried to the
            // working image.
            CarryStepBits(*c, w_, kPendingNoiseReduction, kDoneNoiseReduction);
        }
        if ((w_.pendingSteps & kPendingEnhancement) != 0) {
            r = Timed(AV_Step::Enhancement,
                      [&] { return EnhancementStep(*h_.core, *c, *c, h_.pars.ProcessingSequence); });
            if (r < 0) {
                PrintErrorText(h_.lastError, "%s in AE_%s (%s)", Text(AV_MsgFuncCorrect), Text(AV_MsgError),
                               OrEmpty(GetCoreErrorText(h_.core)));
                return Fail(*o, r);
            }
            // A positive result neither marks the table as done nor marks the source as already
            // processed.
            if (r == 0) {
                // A colour image got the manual table together with the
                // enhancement; a monochrome one keeps its own table step.
                if (w_.monochrome == 0) {
                    ClearPending(w_, kPendingColorLut);
                    w_.doneMask |= kDoneColorLut;
                }
                // Only the source record is marked, not a separate destination.
                s_.Info.AlreadyProcessed = 1;
            }
        }
        // The table runs on its own for a monochrome image, or when the enhancement did not run or
        // did not return 0.
        if ((w_.pendingSteps & kPendingColorLut) != 0 &&
            Timed(AV_Step::ColorLut, [&] { return ColorLutStep(*h_.core, *c, *c); }) != 0)
            return FailWith(*o, AV_ErrColorLut, AV_MsgColorLut);
        // In the default order the working image supplies the analysis and the current image is
        // corrected; with sequence 3 this step never runs here.
        if (sequence != kSequenceRedEyeFirst && (w_.pendingSteps & kPendingRedEye) != 0) {
            if (Timed(AV_Step::RedEyeCorrect, [&] { return RedEyeStep(*h_.redEye, w_, *c); }) < 0)
                return FailRedEye(*o);
        }
        if ((w_.pendingSteps & kPendingLocalSharpening) != 0) {
            if (Timed(AV_Step::LocalSharpening, [&] { return LocalSharpeningStep(*h_.sharpening, *c); }) < 0)
                return FailWith(*o, AV_ErrSharpening, AV_MsgLocalSharpening);
            CarryStepBits(*c, w_, kPendingLocalSharpening, kDoneLocalSharpening);
        }
        // The late resize runs only while the steps so far have written a different image than the
        // output, so after a resize-first it never repeats.
        if (resizeNeeded && sequence != kSequenceResizeFirst && c != o) {
            if (Timed(AV_Step::Resize, [&] { return ResizeStep(*h_.resize, *h_.colorManagement, *c, *o); }) !=
                0)
                return FailResize(*o);
        }
        // Global sharpening always runs on the output image, after any resize.
        if ((w_.pendingSteps & kPendingGlobalSharpening) != 0) {
            r = Timed(AV_Step::GlobalSharpening, [&] { return GlobalSharpeningStep(*h_.sharpening, *o); });
            if (r < 0) return FailWith(*o, AV_ErrSharpening, AV_MsgStepFailed);
            if (r == 0) {
                ClearPending(w_, kPendingGlobalSharpening);
                w_.doneMask |= kDoneGlobalSharpening;
            }
        }
        // The output transform reports into the colour-management results
        // of the image it runs on; those of the working image are reported.
        if (o != &w_) o->cms = w_.cms;
        r = Timed(AV_Step::ColourOut, [&] { return OutputTransformStep(*h_.colorManagement, *o); });
        if (r != 0) {
            PrintErrorText(h_.lastError, "%s (%s)", Text(AV_MsgCmsOutput), o->cms.infoText);
            // On failure the buffers of both images are freed and the transform's own code is
            // returned.
            FreeEngineBuffers(h_, &w_, o);
            return r;
        }
        // The transform's results are copied back, so CopyResultsToImage, which reads the working
        // image, reports them.
        if (o != &w_) w_.cms = o->cms;
        BringResultsBack(*o, w_);
        // The output transform has released the residual both images saw.
        FreeEngineBuffers(h_, &w_, o);
        // The destination record takes its colour order from the output image the transform
        // produced.
        d_.ColorOrder = o->colorOrder;
        // Both records receive the working image's results; the record the results point to is the
        // working image.
        CopyResultsToImage(&s_, &w_);
        if (&d_ != &s_) CopyResultsToImage(&d_, &w_);
        return 0;
    }

  private:
    // Runs one step and adds its time to the instance's step times.
    template <typename Step>
    int32_t Timed(AV_Step step, Step&& run) {
        return TimedStep(h_.stepTimes, step, std::forward<Step>(run));
    }
    // Keeps the last three texts alive in rotation, so one format call can use up to three at
    // once; a fourth call reuses the first slot.
    const char* Text(int32_t id) {
        texts_[next_ % 3] = StoredMsgText(id);
        return texts_[next_++ % 3].c_str();
    }
    // Every failure path frees the buffers of both images before returning its code.
    int32_t Fail(AE_Image& o, int32_t code) {
        FreeEngineBuffers(h_, &w_, &o);
        return code;
    }
    int32_t FailWith(AE_Image& o, int32_t code, int32_t id) {
        PrintErrorText(h_.lastError, "%s (%s)", Text(AV_MsgFuncCorrect), Text(id));
        return Fail(o, code);
    }
    int32_t FailRedEye(AE_Image& o) {
        PrintErrorText(h_.lastError, "%s in %s (%s)", Text(AV_MsgFuncCorrect), Text(AV_MsgRedEyeCorrection),
                       OrEmpty(GetRedEyeErrorText(h_.redEye)));
        return Fail(o, AV_ErrRedEyeCorrection);
    }
    int32_t FailResize(AE_Image& o) {
        std::string work;
        SetErrorText(work, h_.lastError, AV_MsgResize, -1);
        return Fail(o, AV_ErrResize);
    }

    AV_EnhanceHandle& h_;
    AV_Image& s_;
    AV_Image& d_;
    AE_Image& w_;
    std::string texts_[3];
    int next_ = 0;
};

}  // namespace

int32_t RunCorrectionSteps(AV_EnhanceHandle* handle, AV_Image* source, AV_Image* destination) {
    // A null or invalid handle returns without storing an end time; a missing source still stores
    // one.
    if (handle == nullptr) return AV_ErrNullHandle;
    if (!IsValidHandle(handle)) return AV_ErrInvalidHandle;
    int32_t result;
    if (source == nullptr) {
        std::string work;
        SetErrorText(work, handle->lastError, AV_MsgFuncCorrect, AV_MsgImageMissing);
        result = AV_ErrImageMissing;
    } else {
        CorrectionRun run(*handle, *source, destination != nullptr ? *destination : *source);
        result = run.Run();
    }
    handle->clockEnd = ClockMilliseconds();
    return result;
}

void CopyResultsToImage(AV_Image* record, const AE_Image* engine) {
    if (record == nullptr || engine == nullptr) return;
    AV_Image& r = *record;
    const AE_Image& e = *engine;
    // The record keeps a non-const pointer to the engine image it was filled from.
    r.EngineImage = const_cast<AE_Image*>(engine);
    std::memcpy(r.IccInputText, e.cms.inputText, sizeof r.IccInputText);
    std::memcpy(r.IccOutputText, e.cms.outputText, sizeof r.IccOutputText);
    std::memcpy(r.IccInfoText, e.cms.infoText, sizeof r.IccInfoText);
    // The last byte of each text is forced to a terminator, so the record texts end even when the
    // engine texts fill their buffers.
    r.IccInputText[AV_TEXT_SIZE - 1] = r.IccOutputText[AV_TEXT_SIZE - 1] = r.IccInfoText[AV_TEXT_SIZE - 1] =
        '\0';
    // An input colour space outside AV_BGR..AV_ARGB is replaced by the record's own colour order.
    r.InputColorSpace = e.cms.inputColorSpace >= AV_BGR && e.cms.inputColorSpace <= AV_ARGB
                            ? e.cms.inputColorSpace
                            : r.ColorOrder;
    r.IccInputApplied = e.cms.inputApplied;
    r.IccOutputApplied = e.cms.outputApplied;
    r.CmsError = e.cms.cmsError;
    r.IsMonochrome = e.monochrome;
    r.IsArtificial = e.artificial;
    const uint32_t done = e.doneMask;
    r.IeApplied = Flag(done, kDoneEnhancement);
    r.RerApplied = Flag(done, kDoneRedEyesCorrected);
    r.NrApplied = Flag(done, kDoneNoiseReduction);
    r.LocalShpApplied = Flag(done, kDoneLocalSharpening);
    r.GlobalShpApplied = Flag(done, kDoneGlobalSharpening);
    r.FdApplied = Flag(done, kDoneFaces);
    r.ResizeApplied = Flag(done, kDoneResized);
    r.GaApplied = Flag(done, kDoneGrain);
    r.SkinToneAdjApplied = Flag(done, kDoneSkinTone);
    r.AdaptiveFlashApplied = Flag(done, kDoneAdaptiveFlash);
    r.BrightnessCorrStrength = e.analysis.brightnessCorrStrength;
    r.ColorCorrStrength = e.analysis.colorCorrStrength;
    r.ContrastCorrStrength = e.analysis.contrastCorrStrength;
    // The noise strength is reported only when the noise estimate ran; otherwise it is 0.
    r.NoiseStrength = (done & kDoneNoiseEstimated) != 0 ? e.noise.noiseProbability : 0.0;
    r.SkinToneAdjStrength = e.analysis.skinToneAmount;
    r.AdaptiveFlashStrength = e.analysis.faceBrightening;

    // Faces are capped at AV_MAX_FACES. Every slot is cleared, and only the first `faces` slots
    // are filled.
    const uint32_t faces = std::min<uint32_t>(e.faceCount, AV_MAX_FACES);
    r.FaceCount = faces;
    for (uint32_t k = 0; k < AV_MAX_FACES; ++k) {
        AV_FaceResult& f = r.Faces[k];
        f.CenterX = f.CenterY = f.SizeX = f.SizeY = 0;
        f.Reliability = 0.0;
        f.FaceOrientation = 0;
        f.Angle = 0.0f;
        f.EyeCount = 0;
        if (k >= faces) continue;
        const AE_FaceRecord& face = e.faces[k];
        f.CenterX = face.centerX;
        f.CenterY = face.centerY;
        f.SizeX = face.width;
        f.SizeY = face.height;
        f.Reliability = face.score;
        f.FaceOrientation = face.quadrant;
        f.Angle = float(face.angle);
        f.EyeCount = face.eyeBoxCount;
        // EyeCount reports the face's own count, but at most two boxes are copied.
        const int32_t boxes = std::clamp(face.eyeBoxCount, 0, 2);
        for (int32_t b = 0; b < boxes; ++b) {
            f.Eyes[b].x = face.parts[b].centerX;
            f.Eyes[b].y = face.parts[b].centerY;
            f.Eyes[b].width = face.parts[b].width;
            f.Eyes[b].height = face.parts[b].height;
        }
        // When the face has no landmarks, the record's landmark fields are left as they were.
        // Otherwise the old buffer is freed and replaced by a copy of landmarkCount * 4 bytes, and
        // Landmarks stays null if that allocation fails.
        if (face.landmarkCount > 0 && face.landmarks != nullptr) {
            if (f.Landmarks != nullptr) std::free(f.Landmarks);
            f.Landmarks = nullptr;
            void* copy = std::malloc(static_cast<size_t>(face.landmarkCount) * 4);
            if (copy != nullptr) {
                std::memcpy(copy, face.landmarks, static_cast<size_t>(face.landmarkCount) * 4);
                f.Landmarks = copy;
                f.LandmarkCount = face.landmarkCount;
            }
        }
    }

    CopyRedEyeResults(r, e.redEyeResults);
    for (int k = 0; k < 4; ++k) r.OrientationLikelihood[k] = e.orientationLikelihood[k];
    r.ResizeFactorX = e.resizeFactorX;
    r.ResizeFactorY = e.resizeFactorY;
    // The region of interest comes from the engine image's crop bounds.
    r.RoiTop = e.cropTop;
    r.RoiLeft = e.cropLeft;
    r.RoiBottom = e.cropBottom;
    r.RoiRight = e.cropRight;
}

int32_t UpdateStatistics(AV_EnhanceHandle* handle, AV_Image* source, AV_Image* destination) {
    if (handle == nullptr) return AV_ErrNullHandle;
    if (!IsValidHandle(handle)) return AV_ErrInvalidHandle;
    // Without a source the totals are left unchanged.
    if (source == nullptr) return 0;
    AV_Image& d = destination != nullptr ? *destination : *source;
    // Both clock values are milliseconds; the end time is the one RunCorrectionSteps stored.
    const double seconds = (double(handle->clockEnd) - double(handle->clockStart)) / 1000.0;
    // The flags are read from the destination record that CopyResultsToImage filled. Grain, skin
    // tone and adaptive flash alone do not count.
    const bool counted = d.IeApplied != 0 || d.RerApplied != 0 || d.NrApplied != 0 ||
                         d.LocalShpApplied != 0 || d.GlobalShpApplied != 0 || d.ResizeApplied != 0;
    if (!counted) return 0;
    // Megapixels are taken as 2^20 pixels. Example: 4000 x 3000 gives 12,000,000 / 1,048,576 ≈
    // 11.44.
    handle->megapixelsIn += double(uint32_t(source->Width)) * double(uint32_t(source->Height)) / 1048576.0;
    handle->megapixelsOut += double(uint32_t(d.Width)) * double(uint32_t(d.Height)) / 1048576.0;
    handle->seconds += seconds;
    handle->imageCount += 1;
    source->Seconds = seconds;
    d.Seconds = seconds;
    return 0;
}
