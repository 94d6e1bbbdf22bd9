// The two step masks of an engine image: AV_PendingSteps (which correction
// steps are still to run) and the done mask (what has happened to the image).
#pragma once

#include <cstdint>

// AV_PendingSteps bits.
constexpr uint16_t kPendingNoiseReduction = 0x1;
constexpr uint16_t kPendingEnhancement = 0x2;  // never cleared once set
constexpr uint16_t kPendingRedEye = 0x4;
constexpr uint16_t kPendingLocalSharpening = 0x8;
constexpr uint16_t kPendingResize = 0x10;
constexpr uint16_t kPendingGlobalSharpening = 0x20;
constexpr uint16_t kPendingColorLut = 0x40;
constexpr uint16_t kPendingGrain = 0x400;

// Done-mask bits.
constexpr uint32_t kDoneProfiles = 0x1;
constexpr uint32_t kDoneSrgb = 0x2;
constexpr uint32_t kDoneOutputTransform = 0x4;
constexpr uint32_t kDoneFaces = 0x8;
constexpr uint32_t kDoneAnalysisMaps = 0x10;
constexpr uint32_t kDoneNoiseEstimated = 0x20;
constexpr uint32_t kDoneRedEyesDetected = 0x40;
constexpr uint32_t kDoneNoiseReduction = 0x80;
constexpr uint32_t kDoneEnhancement = 0x100;
constexpr uint32_t kDoneRedEyesCorrected = 0x200;
constexpr uint32_t kDoneLocalSharpening = 0x400;
constexpr uint32_t kDoneGeometry = 0x800;
constexpr uint32_t kDoneResized = 0x1000;
constexpr uint32_t kDoneGlobalSharpening = 0x2000;
constexpr uint32_t kDoneColorLut = 0x4000;
constexpr uint32_t kDoneGrain = 0x8000;
constexpr uint32_t kDoneSkinTone = 0x10000;
constexpr uint32_t kDoneAdaptiveFlash = 0x20000;
