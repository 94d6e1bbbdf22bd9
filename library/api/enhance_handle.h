// The library instance behind the opaque AV_EnhanceHandle: the engine
// sub-objects it owns, the current parameter record, the text of the last
// failure, the working engine image and the processing statistics; and the
// validation every export that takes a handle runs first.
#pragma once

#include <cstdint>

#include "message_texts.h"
#include "pipeline/engine_image.h"
#include "step_times.h"
#include "zarada_64.h"

class CAE_EnhanceCore;
class CAE_RedEyeRemoval;
class CAE_Sharpening;
class CAE_NoiseReduction;
class CAE_PreStep;
class CAE_ColorManagement;
class CAE_FaceDetection;
class CAE_Resize;
class CAE_GaCorrection;

struct AV_AnalysedRecord {
    int32_t width;
    int32_t height;
    int32_t bytesPerLine;
    int32_t colorOrder;
    int32_t interleave;
    bool redEyeSession;
    // Monotonic milliseconds when the last call of the session returned, 0
    // before the first: the time the caller spends between the calls (the
    // user marking eyes) is no processing time.
    int64_t pausedSince;
};

// Notes the record an analysis works on and opens its interactive red-eye
// correction; a processing call closes it. Only for a valid handle.
void BeginAnalysedRecord(AV_EnhanceHandle& handle, const AV_Image* record);
void EndRedEyeSession(AV_EnhanceHandle& handle);
// Around each call of the interactive correction: the processing clock
// stops between the calls and resumes by moving the call's start clock on
// by the pause.
void PauseRedEyeSessionClock(AV_EnhanceHandle* handle);
void ResumeRedEyeSessionClock(AV_EnhanceHandle* handle);

constexpr char kHandleMagic[4] = {'A', 'R', 'V', 'L'};
constexpr uint32_t kHandleVersion = 1;

struct AV_EnhanceHandle {
    char magic[4];     // "ARVL"
    uint32_t version;  // 1; validation looks at the low byte only
    // Owned sub-objects; between creation and deletion all nine exist.
    CAE_EnhanceCore* core;
    CAE_RedEyeRemoval* redEye;
    CAE_Sharpening* sharpening;
    CAE_NoiseReduction* noiseReduction;
    CAE_PreStep* preStep;  // monochrome analysis
    CAE_ColorManagement* colorManagement;
    CAE_FaceDetection* faceDetection;  // the core holds a second, non-owning pointer
    CAE_Resize* resize;
    CAE_GaCorrection* ga;
    AV_EnhancePars pars;             // replaced as a whole by the set-parameters export
    int32_t colorOrder;              // AV_BGR or AV_RGB, as passed at creation
    int32_t interleave;              // normalised interleave of the instance (0, 1, 2)
    char lastError[kErrorTextSize];  // NUL-terminated text of the last failure
    // The engine's view of the image in hand; it never owns pixel data: its
    // data pointer refers to the caller's pixels or is null.
    AE_Image image;
    // Processing statistics.
    double megapixelsIn;
    double megapixelsOut;
    double seconds;
    uint32_t imageCount;
    int64_t clockStart;      // monotonic milliseconds when the current call began
    int64_t clockEnd;        // ... and when its correction steps ended
    AV_StepTimes stepTimes;  // what each step of the last processing call took
    // Geometry of the record the last analysis worked on, and whether the
    // interactive red-eye correction that analysis opened is still going:
    // the finishing export and every processing call end it.
    AV_AnalysedRecord analysed;
};

// 0 for a valid handle, -1 (AV_ErrNullHandle) for null, -3
// (AV_ErrInvalidHandle) when the magic or the version does not match. Only
// reads the handle (a valid one becomes the calling thread's instance).
int32_t CheckHandle(const AV_EnhanceHandle* handle);

// The instance whose error text takes the reason of a failed memory decode,
// an export without a handle: the one the calling thread created or last
// passed to an export, as long as it exists. Creation registers an
// instance and deletion removes it before its memory is freed; a valid
// handle passed to CheckHandle becomes its thread's instance.
void RegisterInstance(AV_EnhanceHandle* handle);
void UnregisterInstance(AV_EnhanceHandle* handle);
// Writes `text` into the error text of the calling thread's instance, when
// there is one.
void ReportToThreadInstance(const char* text);

// Monotonic clock in milliseconds for the statistics' clock fields; 64 bits,
// so no call spans a wrap.
int64_t ClockMilliseconds();

// Error exit of an export that caught an exception: writes the function text
// followed by the internal-failure text into the handle and returns code.
int32_t ReportInternalFailure(AV_EnhanceHandle* handle, int32_t functionId, int32_t code);
