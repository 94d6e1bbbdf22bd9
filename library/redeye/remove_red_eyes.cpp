/*
 * Runs one automatic detection. RemoveRedEyes drops the previous run's correction windows and
 * planes. Detect then checks the image size, allocates the planes and stacks and runs the stages
 * in their order. After RunRedEyeStage returns, with either result, the working planes and stacks
 * are freed, and only planeA and planeB remain for correction.
 */
#include "redeye/remove_red_eyes.h"

#include <algorithm>
#include <cstdint>

#include "pipeline/engine_image.h"
#include "pipeline/step_masks.h"
#include "redeye/candidate_features.h"
#include "redeye/classify_red_pixels.h"
#include "redeye/cluster_pass.h"
#include "redeye/extract_clusters.h"
#include "redeye/face_confirmation.h"
#include "redeye/partner_rule.h"
#include "redeye/red_eye_exceptions.h"
#include "redeye/red_eye_removal.h"
#include "redeye/select_red_eyes.h"
#include "redeye/sort_red_eye_results.h"

namespace {

constexpr int32_t kFirstPass = 1;   // on the cleaned plane B
constexpr int32_t kSecondPass = 0;  // on the refined plane A

void Detect(CAE_RedEyeRemoval& rer, CAE_FaceDetection* faces, AE_Image& image) {
    const uint64_t limit = static_cast<uint64_t>(INT32_MAX);
    // Sizes are checked as 64-bit values before they are narrowed to int32; a side of zero or one
    // wider than INT32_MAX is refused.
    if (image.width == 0 || image.height == 0 || image.width > limit || image.height > limit)
        throw CAE_RERException(RedEyeDetail("red-eye detection refused: an image of %llu x %llu pixels",
                                            static_cast<unsigned long long>(image.width),
                                            static_cast<unsigned long long>(image.height)));
    rer.width = static_cast<int32_t>(image.width);
    rer.height = static_cast<int32_t>(image.height);
    // An oversized line length is clamped, not refused.
    rer.bytesPerLine = static_cast<int32_t>(std::min<uint64_t>(image.bytesPerLine, limit));
    rer.minSide = std::min(rer.width, rer.height);

    AllocBitPlaneOrThrow(rer.planeSeg, rer.width, rer.height);
    AllocBitPlaneOrThrow(rer.planeA, rer.width, rer.height);
    AllocBitPlaneOrThrow(rer.planeVisited, rer.width, rer.height);
    // Refuses planes that the 16-bit stack entries cannot address, before any stack is allocated.
    CheckLabelPlaneSize(rer.planeA);
    // A small image still needs the fills' headroom of about a hundred
    // entries: the stacks are sized for at least 64 x 64 pixels.
    AE_BitPlane stackGeometry;
    stackGeometry.width = std::max(rer.width, kMinStackSide);
    stackGeometry.height = std::max(rer.height, kMinStackSide);
    // Example: a 20 x 30 image gets stacks sized for 64 x 64, 384 entries each.
    if (AllocateStackA(rer.labeling, stackGeometry) != 0)
        throw CAE_RERMemoryException("out of memory allocating StackA");
    if (AllocateStackB(rer.labeling, stackGeometry) != 0)
        throw CAE_RERMemoryException("out of memory allocating StackB");
    AllocBitPlaneOrThrow(rer.planeB, rer.width, rer.height);

    ClassifyRedPixels(rer, image);
    ExtractClusters(rer, image, kFirstPass);
    ClusterPass(rer, image);
    ExtractClusters(rer, image, kSecondPass);
    EvaluateCandidateFeatures(rer, image);
    ApplyPartnerRule(rer);
    ConfirmCandidatesByFaces(rer, faces, image);
    // The candidate index is bounded by the array size before the states and buffer pointers are
    // cleared.
    const int32_t last = std::min(rer.lastCandidate, kMaxRedEyeCandidates - 1);
    for (int32_t i = 0; i <= last; ++i) {
        rer.candidates[i].correctionState = 0;
        rer.candidates[i].correctionBuffer = nullptr;
    }
    SortRedEyeResults(rer, image);
}

}  // namespace

int RemoveRedEyes(CAE_RedEyeRemoval& rer, CAE_FaceDetection* faces, AE_Image& image) {
    // The saved windows of the previous run's corrections go with its candidates.
    for (AE_RedEyeCandidate& c : rer.candidates) ReleaseCorrectionBuffer(c);
    ReleaseCorrectionBuffer(rer.correctionWork);
    rer.correctionWork.correctionState = 0;
    rer.lastCandidate = -1;
    // planeA and planeB are freed here, not at the end, because they stay allocated for correction
    // until the next run.
    FreeBitPlane(rer.planeA);
    FreeBitPlane(rer.planeB);

    const int result =
        RunRedEyeStage(rer.errorText, sizeof rer.errorText, [&] { Detect(rer, faces, image); });

    // These releases run after RunRedEyeStage returns, whatever result it gives.
    FreeBitPlane(rer.planeSeg);
    FreeBitPlane(rer.planeVisited);
    FreeBitPlane(rer.clusterPlane);
    rer.winColour.Release();
    rer.winGreyA.Release();
    rer.winGreyB.Release();
    FreeStackA(rer.labeling);
    FreeStackB(rer.labeling);
    // The done bit marks only a detection with a non-negative result.
    if (result >= 0) image.doneMask |= kDoneRedEyesDetected;
    return result;
}
