/*
 * Decides red-eye candidates with the help of face records. MarkInsideFaces refreshes each
 * candidate's insideFace from rotated face ellipses, and FaceFailureBudget sets how many flag bits
 * a kept candidate may carry. ScoreEyeCandidatesByFaces rates the kept candidates by where they
 * sit in the faces' eye boxes and reshapes the ratings per face. Calibrate turns each rating into
 * the decision score that may clear or set the candidate's flags. The collection and the final
 * loop share one filter, so the nth rating belongs to the nth kept candidate.
 */
#include "redeye/face_confirmation.h"

#include <algorithm>
#include <bitset>
#include <cmath>

#include "faces/face_detection.h"
#include "pipeline/engine_image.h"
#include "redeye/red_eye_removal.h"

namespace {

constexpr double kMinPlausibility = 1e-6;
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
constexpr int32_t kMaxCollected = 100;

int32_t SetBits(uint32_t flags) { return static_cast<int32_t>(std::bitset<32>(flags).count()); }

int32_t LastCandidate(const CAE_RedEyeRemoval& rer) {
    return std::min(rer.lastCandidate, kMaxRedEyeCandidates - 1);
}

void MarkInsideFaces(CAE_RedEyeRemoval& rer, const AE_Image& image) {
    const int32_t last = LastCandidate(rer);
    for (int32_t i = 0; i <= last; ++i) rer.candidates[i].insideFace = 0;
    const uint32_t faces = std::min<uint32_t>(image.faceCount, kMaxFaceRecords);
    for (uint32_t f = 0; f < faces; ++f) {
        const AE_FaceRecord& face = image.faces[f];
        if (face.width <= 0 || face.height <= 0) continue;
        const float a = float(face.angle * kDegreesToRadians);
        const float s = std::sin(a), c = std::cos(a);
        const float halfW = float(face.width) / 2.0f, halfH = float(face.height) / 2.0f;
        const float A = halfW * halfW, B = halfH * halfH;
        for (int32_t i = 0; i <= last; ++i) {
            AE_RedEyeCandidate& cand = rer.candidates[i];
            const float dx = float(cand.centreCol - face.centerX), dy = float(cand.centreRow - face.centerY);
            // u and v are the offset in the face's turned axes. For a 40 x 60 face, a candidate 20
            // along the width axis gives 400 / 400 = 1 and still counts as inside.
            const float u = c * dx + s * dy, v = s * dx - c * dy;
            if (u * u / A + v * v / B <= 1.0f) cand.insideFace = 1;
        }
    }
}

// Size factor of a candidate of relative size L (size / eye height).
double SizeFactor(float L, float F) {
    if (L < 0.3f) return 0.0;
    // With F = 0.5 the factor is 1 for L from 0.3 to 1.5 and falls linearly to 0 at 3.0; L = 2.25
    // gives 0.75 / 1.5 = 0.5.
    if (L <= 2.0f - F) return 1.0;
    if (L < 4.0f - 2.0f * F) return (4.0f - 2.0f * F - L) / (2.0f - F);
    return 0.0;
}

// Eye value of a point for one face: g x f of the first eye that places it
// (f > 0), 0 when neither does.
double EyeValue(const EyeCandidatePoint& pt, const AE_FaceRecord& face, float F) {
    const double a = -double(face.angle) * kDegreesToRadians;
    const double s = std::sin(a), c = std::cos(a);
    const int32_t eyes = std::clamp(face.eyeBoxCount, 0, 2);
    for (int32_t e = 0; e < eyes; ++e) {
        const AE_FacePart& eye = face.parts[e];
        if (eye.width == 0 || eye.height == 0) continue;
        const double dx = double(pt.col - eye.centerX), dy = double(pt.row - eye.centerY);
        // p and q measure the offset, turned by minus the face angle, in half eye widths and
        // heights. f is 1 at the eye centre and, with F = 0.5, falls to 0 at Q = 1.5.
        const double p = -(c * dx - s * dy) / (eye.width / 2.0);
        const double q = -(s * dx + c * dy) / (eye.height / 2.0);
        double f = 0.0;
        if (std::fabs(p) <= 2.0 - 1.4 * F) {
            const double Q = p * p + q * q / (2.0 - F);
            if (Q < 2.0 - F) f = (2.0 - F - Q) / (2.0 - F);
        }
        // The first eye with f > 0 decides, even when its size factor is 0.
        if (f > 0.0) return SizeFactor(float(pt.size) / float(eye.height), F) * f;
    }
    return 0.0;
}

void ReshapeByFace(std::vector<double>& P, const std::vector<EyeCandidatePoint>& points,
                   const std::vector<int32_t>& members, double score) {
    const size_t n = members.size();
    if (n == 1) {
        P[members[0]] *= 0.5;
    } else if (n == 2) {
        if (score > 0.6) {
            const double mean = (P[members[0]] + P[members[1]]) / 2.0;
            P[members[0]] = P[members[1]] = 1.25 * mean;
        }
    } else if (n >= 3) {
        int32_t best = members[0];
        for (int32_t m : members)
            if (P[m] > P[best]) best = m;
        const EyeCandidatePoint& k = points[best];
        // The second survivor must lie farther than half the best point's size from it; without
        // one, only the best keeps its value.
        const int64_t farEnough = int64_t{k.size} * k.size / 4;
        int32_t second = -1;
        for (int32_t m : members) {
            if (m == best) continue;
            const int64_t dx = points[m].col - k.col, dy = points[m].row - k.row;
            if (dx * dx + dy * dy <= farEnough) continue;
            if (second < 0 || P[m] > P[second]) second = m;
        }
        // The rest are scaled by 0.4 - 0.3 x score, which is 0.1 for a face scoring 1.
        for (int32_t m : members)
            if (m != best && m != second) P[m] *= 0.4 - 0.3 * score;
    }
}

double Calibrate(double P, bool flagged) {
    if (flagged) {
        // Both flagged branches give 0.5 at P = 0.09, and the rational one gives 1 at P = 1.
        if (P < 0.09) return (P - 0.01) * 0.5 / 0.08;
        return (1.0481927710843373 * P - 0.050481927710843366) / (P - 0.002289156626506018);
    }
    // Halving or damping can take P below the 1e-6 floor, which then calibrates to a non-positive
    // score. Both unflagged branches give 0.5 at P = 0.01.
    if (P < 1e-6) return P - 1e-6;
    if (P < 0.01) return 0.5 * P / 0.01;
    return (1.0265957446808511 * P + 0.01606382978723404) / (P + 0.042659574468085104);
}

}  // namespace

std::vector<double> ScoreEyeCandidatesByFaces(const std::vector<EyeCandidatePoint>& points,
                                              const AE_Image* faces, float eyeStrength) {
    const float F = eyeStrength;
    const uint32_t faceCount = faces != nullptr ? std::min<uint32_t>(faces->faceCount, kMaxFaceRecords) : 0;
    std::vector<double> P(points.size(), kMinPlausibility);
    // faceOf stays -1 when no face gives an eye value above 0; on ties the first face wins.
    std::vector<int32_t> faceOf(points.size(), -1);
    for (size_t i = 0; i < points.size(); ++i) {
        double best = 0.0;
        for (uint32_t f = 0; f < faceCount; ++f) {
            const double h = EyeValue(points[i], faces->faces[f], F);
            if (h > best) {
                best = h;
                faceOf[i] = static_cast<int32_t>(f);
            }
        }
        P[i] = std::max(best, kMinPlausibility);
    }
    if (points.empty()) return P;
    for (uint32_t f = 0; f < faceCount; ++f) {
        const double score = faces->faces[f].score;
        if (score <= 0.1) continue;
        std::vector<int32_t> members;
        for (size_t i = 0; i < points.size(); ++i)
            if (faceOf[i] == static_cast<int32_t>(f)) members.push_back(static_cast<int32_t>(i));
        ReshapeByFace(P, points, members, score);
    }
    return P;
}

int32_t FaceFailureBudget(const CAE_RedEyeRemoval& rer) {
    // A strength that is no number allows no failure.
    const float strength = std::isnan(rer.strength) ? 0.0f : std::clamp(rer.strength, 0.0f, 1.0f);
    const int32_t n = static_cast<int32_t>(strength * 10.0f);
    int32_t histogram[32] = {};
    const int32_t last = LastCandidate(rer);
    for (int32_t i = 0; i <= last; ++i) {
        const AE_RedEyeCandidate& c = rer.candidates[i];
        const int32_t bits = SetBits(c.flags);
        if (c.insideFace == 1 && bits <= n) ++histogram[bits];
    }
    // The cumulative count only grows, so k is the last v still below 100. Strength 0.35 gives n =
    // 3, and counts 40, 30, 25, 10 sum to 40, 70, 95, 105, so k = 2.
    int32_t k = 0, atMost = histogram[0];
    for (int32_t v = 1; v <= n; ++v) {
        atMost += histogram[v];
        if (atMost < kMaxCollected) k = v;
    }
    return k;
}

void ConfirmCandidatesByFaces(CAE_RedEyeRemoval& rer, const CAE_FaceDetection* faces, const AE_Image& image) {
    MarkInsideFaces(rer, image);
    if (faces == nullptr) return;
    const int32_t k = FaceFailureBudget(rer);
    const int32_t last = LastCandidate(rer);
    std::vector<EyeCandidatePoint> points;
    for (int32_t i = 0; i <= last; ++i) {
        const AE_RedEyeCandidate& c = rer.candidates[i];
        // Must match the skip in the final loop, or P[next++] would pair ratings with the wrong
        // candidates.
        if (c.insideFace == 1 && SetBits(c.flags) <= k) points.push_back({c.centreCol, c.centreRow, c.size});
    }
    const AE_Image* faceImage = faces->currentImage != nullptr ? faces->currentImage : &image;
    const std::vector<double> P = ScoreEyeCandidatesByFaces(points, faceImage, faces->eyeStrength);

    const double limit = 1.0 - double(rer.strength);
    const bool single = rer.lastCandidate == 0 || P.size() == 1;
    size_t next = 0;
    for (int32_t i = 0; i <= last; ++i) {
        AE_RedEyeCandidate& c = rer.candidates[i];
        const int32_t b = SetBits(c.flags);
        c.priorScore = 0.01 / (b + 1);
        c.decisionScore = -1e-6;
        c.decisionLimit = -1e-6;
        if (c.insideFace != 1 || b > k) continue;
        const double p = P[next++];
        const bool flagged = c.flags != 0;
        const double m = Calibrate(p, flagged);
        c.decisionLimit = flagged ? m : 1.01;
        c.decisionScore = m * c.weight;
        // Zeroing a lone large overturnable candidate keeps a flagged one flagged for any limit of
        // 0 or more.
        if (single && c.isLarge != 0 && (c.flags & kCandidateOverturnable) != 0) c.decisionScore = 0.0;
        // With strength 0.3 the limit is 0.7: a flagged candidate scoring 0.8 is cleared, and an
        // unflagged one scoring 0.6 gets flags 1.
        if (flagged && c.decisionScore > limit)
            c.flags = 0;
        else if (!flagged && c.decisionScore < limit)
            c.flags = 1;
        c.priorScore += 0.99 * p;
    }
}
