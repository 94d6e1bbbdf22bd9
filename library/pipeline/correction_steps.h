// The steps of a processing call as the processing entry and the correction
// main routine call them: one wrapper per step, each with the object of the
// instance that carries it.
//
// A wrapper returns 0 when its step ran, a negative code when the step
// failed, or kStepUnavailable when the step is not part of this build yet:
// the image is then untouched, no done bit is set and the step's pending
// bit stays set.
#pragma once

#include <cstdint>

class AE_Image;
class CAE_ColorManagement;
class CAE_EnhanceCore;
class CAE_FaceDetection;
class CAE_GaCorrection;
class CAE_NoiseReduction;
class CAE_PreStep;
class CAE_RedEyeRemoval;
class CAE_Resize;
class CAE_Sharpening;

constexpr int32_t kStepUnavailable = 1;

// Analysis of the working image by the enhancement core (maps, zones,
// statistics, classifier); `sequence` is ProcessingSequence & 0xC.
int32_t AnalysisStep(CAE_EnhanceCore& core, AE_Image& img, int32_t sequence);
// Faces and landmarks of the working image.
int32_t DetectFacesStep(CAE_FaceDetection& faces, AE_Image& img);
// Noise strength of the working image (EstimateNoiseStrength); always 0.
int32_t EstimateNoiseStep(CAE_NoiseReduction& noise, AE_Image& img);
// Automatic red-eye detection on the working image with its faces.
int32_t DetectRedEyesStep(CAE_RedEyeRemoval& redEye, CAE_FaceDetection& faces, AE_Image& img);

// Test-chart pre-step, run first when any step is pending.
int32_t TestChartStep(CAE_PreStep& preStep, AE_Image& img);
// Red-eye correction of the detections of `src` in `dst`.
int32_t RedEyeStep(CAE_RedEyeRemoval& redEye, AE_Image& src, AE_Image& dst);
// Grain addition.
int32_t GaStep(CAE_GaCorrection& ga, AE_Image& img);
// Copy, crop or resampling of `src` into `dst` along the geometry of
// InitResizeInfo (CAE_Resize::Process). The residual of colour management
// that `cms` holds for `src` ends up resampled for `dst` and held by `cms`.
int32_t ResizeStep(CAE_Resize& resize, CAE_ColorManagement& cms, AE_Image& src, AE_Image& dst);
int32_t NoiseReductionStep(CAE_NoiseReduction& noise, AE_Image& img);
// The analysis-based enhancement: the correction half of the core's
// analysis with the sequence sub-mode (sequence & 0xC) + 2.
int32_t EnhancementStep(CAE_EnhanceCore& core, AE_Image& src, AE_Image& dst, int32_t sequence);
// The manual colour lookup table (BuildCorrectionLut, mode 0).
int32_t ColorLutStep(CAE_EnhanceCore& core, AE_Image& src, AE_Image& dst);
int32_t LocalSharpeningStep(CAE_Sharpening& sharpening, AE_Image& img);
int32_t GlobalSharpeningStep(CAE_Sharpening& sharpening, AE_Image& img);
// sRGB to the output profile: 0 with done bit 0x4, or -33.
int32_t OutputTransformStep(CAE_ColorManagement& cms, AE_Image& img);
