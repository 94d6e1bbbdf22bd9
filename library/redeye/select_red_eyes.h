// Chooses the red eyes a correction call repairs.
#pragma once

#include <cstdint>

class AE_Image;
class CAE_RedEyeRemoval;
struct AE_RedEyeCandidate;
struct AE_RedEyeRegion;

// Eye window of a candidate: rows r0..r1, columns c0..c1 around the
// box-weighted centre with half side max(boxHeight, boxWidth); with `scaled`
// > 0 mapped through the image's scale factors and crop corner.
struct EyeWindow {
    int32_t r0 = 0, r1 = 0, c0 = 0, c1 = 0;
};
EyeWindow EyeWindowOf(const AE_RedEyeCandidate& c, const AE_Image& image, int32_t scaled);

// Marks the candidates to correct (correctionState 1). Automatic calls (no
// region, role 0) take every candidate passing the threshold 1 - strength
// (decisionScore in mode 1, decisionLimit in mode 2). With a region of
// positive size (or without a region on a resized image) the candidates
// passing it whose windows lie strictly inside the rectangle; when none
// does, correctionWork becomes a record of the rectangle itself and the
// result is 1. A region of a single point takes the best candidate near it.
// With a region its `selected` count is set and the saved windows of
// corrected candidates are released. Returns 1 for a rectangle record, else 0.
int SelectRedEyesToCorrect(CAE_RedEyeRemoval& rer, const AE_Image& image, AE_RedEyeRegion* region,
                           int32_t role);

// Frees a record's saved window and clears its pointer.
void ReleaseCorrectionBuffer(AE_RedEyeCandidate& c);
