// The face confirmation of red-eye detection: marks the candidates inside
// the faces of the image, rates the plausible ones by where they sit
// relative to the faces' eyes, and decides each candidate's standing
// (priorScore, decisionScore, decisionLimit) and whether it lives.
#pragma once

#include <cstdint>
#include <vector>

class AE_Image;
class CAE_FaceDetection;
class CAE_RedEyeRemoval;

// One collected candidate: centre and size.
struct EyeCandidatePoint {
    int32_t col = 0;
    int32_t row = 0;
    int32_t size = 0;
};

// Face plausibility P (at least 1e-6) of each point, in order, against the
// eyes of the first faceCount faces of `faces` (may be null: no faces) with
// the eye strength F. Faces scoring above 0.1 then reshape the P of the
// points whose best face they are: one is halved, two of a face scoring
// above 0.6 both get 1.25 x their mean, of three or more all but the best
// and the best one far enough from it are damped by 0.4 - 0.3 x score.
std::vector<double> ScoreEyeCandidatesByFaces(const std::vector<EyeCandidatePoint>& points,
                                              const AE_Image* faces, float eyeStrength);

// The largest k in 1..int(strength x 10) for which fewer than 100 of the
// inside-face candidates have at most k set flag bits; 0 when there is none.
int32_t FaceFailureBudget(const CAE_RedEyeRemoval& rer);

// Steps of the confirmation: inside-face marks from the image's face
// records; with a face-detection object also the plausibility of the
// inside-face candidates within the budget and the decision for every
// candidate. Without one the standings and flags stay as they are.
void ConfirmCandidatesByFaces(CAE_RedEyeRemoval& rer, const CAE_FaceDetection* faces, const AE_Image& image);
