// CAE_PCNDetector: the three-stage rotation-invariant face detector. Stage 1
// scans an image pyramid fully convolutionally for face windows and tells
// upright from upside-down ones, stage 2 refines the windows and sorts them
// into the turns 0, 90, 180 and -90 degrees, stage 3 refines them again and
// regresses the remaining angle within +-45 degrees. The networks are
// embedded in the library (face_networks.h) and run on OpenCV's dnn module
// on the processor. The result is written into the face records of an
// engine image.
#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include "faces/kept_frame.h"

class AE_Image;

// A candidate window moving between the stages, in pixels of the padded
// working image.
struct AE_FaceWindow {
    int32_t x = 0, y = 0;  // top-left corner
    int32_t w = 0, h = 0;  // the stages keep them equal
    float angle = 0.0f;    // rotation in degrees
    float scale = 0.0f;    // pyramid scale of stage 1, carried unchanged
    float score = 0.0f;    // face probability of the last accepting stage
};

// The outputs of stage 2 or 3 for one window: face probability, the box
// regression (size factor sn, offsets xn, yn) and the turn outputs (stage 2:
// probabilities of 90, own, -90 degrees; stage 3: rotation[0] the remaining
// angle in units of 45 degrees).
struct AE_StageOutput {
    float score = 0.0f;
    float box[3] = {0.0f, 0.0f, 0.0f};
    float rotation[3] = {0.0f, 0.0f, 0.0f};
};

class CAE_PCNDetector {
  public:
    CAE_PCNDetector() = default;
    CAE_PCNDetector(const CAE_PCNDetector&) = delete;
    CAE_PCNDetector& operator=(const CAE_PCNDetector&) = delete;

    // True when the library carries the embedded networks.
    static bool NetworksEmbedded();

    // Loads the three networks once; false with "FD error (Init networks):
    // <OpenCV text>" in the error text when they cannot be read (retried by
    // the next call).
    bool InitNetworks();

    // Detects the faces of the image at the face-detection strength (0..1;
    // NaN counts as 0.5) and writes up to 128 face records and the face count. False when the
    // networks cannot be loaded (records and count untouched). A library
    // built without the networks finds no faces and returns true. OpenCV
    // exceptions of the later steps reach the caller.
    bool Detect(AE_Image& image, float strength);

    char errorText[1024] = {};
    bool networksReady = false;
    float scaleStep = 1.414f;
    cv::dnn::Net stage1, stage2, stage3;

  private:
    // Stage-1 network of pyramid level `level`, `pyramidPixels` the pixels
    // of the levels up to and including it. A network re-allocates its input
    // and every layer blob when the input's shape changes, and fresh memory
    // is dear (page faults), so once the detector has seen a photo each
    // level runs on a network of its own (stage1 for the first, the others
    // read on first use and kept): photos of one size never re-shape a
    // network. A detector's first photo runs the levels after the first on
    // one shared network, so that a program enhancing a single photo does
    // not pay for networks it would never use again. Kept networks hold some
    // 30 bytes per input pixel, so only the levels within kKeptLevelPixels
    // get one; the levels after them (of a strip, or at a high strength)
    // share the shared network, which re-shapes for each.
    cv::dnn::Net& LevelNetwork(size_t level, int64_t pyramidPixels);
    // Stage 1 on the working image `image`, padded by `pad` (columns left
    // and right, rows above and below).
    std::vector<AE_FaceWindow> RunStage1(const cv::Mat& image, const cv::Size& pad, float threshold);

    // Working images kept between photos and overwritten by each: photos of
    // no larger size take no fresh memory for them after the first.
    std::vector<cv::dnn::Net> levelNetworks_;         // levels 1, 2, ... within the budget
    cv::dnn::Net sharedLevels_;                       // the levels beyond it, and of the first photo
    bool photoDone_ = false;                          // a photo has been searched
    std::vector<std::vector<cv::Mat>> levelOutputs_;  // network outputs per level
    AE_KeptFrame workingFrame_;                       // the working image
    AE_KeptFrame levelFrames_[2];                     // pyramid levels, even and odd ones
    AE_KeptFrame blobFrame_;                          // network input of the level in work
    cv::Mat working_, reduced_;                       // DetectionImage's result and step
};

// The detector's working image: the engine image resampled (bilinear) to
// `size`, in blue, green, red order (CV_8UC3). Pixel-interleaved three- and
// four-byte images are resampled in place, without a frame-sized copy;
// other layouts are gathered first. Empty for CMYK or an image without
// pixels.
cv::Mat DetectionImage(const AE_Image& image, cv::Size size);
// The same into `working`, with `reduced` holding the reduced four-byte
// pixels before they are reordered; matrices of the right size and type are
// overwritten where they lie.
void DetectionImage(const AE_Image& image, cv::Size size, cv::Mat& working, cv::Mat& reduced);

// Working geometry of a strength: the scale step of the stage-1 pyramid and
// the shorter side of the working image.
float PyramidScaleStep(float strength);
int32_t WorkingShortSide(float strength);
// Largest working image in pixels: two squares of the largest target side,
// so that every photo up to 2:1 keeps its working size at any strength (up
// to 5.5:1 at the default strength). Enlarging a narrow strip until its shorter side reaches the target
// would make a working image of any size; a strip is reduced to this budget
// instead, keeping its proportions (a strip whose shorter side falls below
// the smallest face then has no pyramid level and no faces).
constexpr int64_t kMaxWorkingPixels = int64_t{2} * 1200 * 1200;
// Pixels of the stage-1 pyramid levels that keep networks of their own: the
// whole pyramid of a photo up to 16:9 at the default strength (level 0 of
// 617 x 1097, then levels 1.307 times smaller).
constexpr int64_t kKeptLevelPixels = 1700000;
// Strength taken for a face-detection strength that is no number.
constexpr float kDefaultDetectionStrength = 0.5f;

// Factor f by which the image is reduced, and the working image's size:
// the shorter side exactly the target, the longer int(side / f); for an
// image whose working image would exceed kMaxWorkingPixels, f brings it to
// that many pixels and both sides are int(side / f).
float WorkingReduction(int rows, int cols, float strength);
cv::Size WorkingSize(int rows, int cols, float strength);

// Stage refinements of one window from its network outputs; false when the
// window is rejected (score below the threshold or the refined box leaves
// the view). `paddedRows` and `paddedCols` are the size of the padded
// working image.
bool RefineStage2Window(const AE_FaceWindow& window, const AE_StageOutput& out, float threshold,
                        int paddedRows, int paddedCols, AE_FaceWindow& refined);
bool RefineStage3Window(const AE_FaceWindow& window, const AE_StageOutput& out, float threshold,
                        int paddedRows, int paddedCols, AE_FaceWindow& refined);

// The stage-1 network input of a pyramid level (8-bit, three channels): the
// channel planes minus the network mean, 1 x 3 x rows x cols floats. The
// same values as blobFromImage of the level converted to floats with the
// mean subtracted, without the whole-level copies in between.
cv::Mat LevelBlob(const cv::Mat& level);
// The same written into `blob`, which is overwritten where it lies when it
// is a 1 x 3 x rows x cols CV_32F matrix already.
void LevelBlob(const cv::Mat& level, cv::Mat& blob);

// The views of the padded working image P the stages cut their patches
// from: P, P upside down (rows flipped), P90 (P transposed: a face turned by
// +90 degrees stands upright in it) and PN90 (P90 upside down).
enum AE_PatchView { kViewUpright, kViewUpsideDown, kViewLeft, kViewRight };

// The patch of window `win` in `view`: the rectangle (x, y, w, h) of P, or
// the rectangle the stages take from a turned view ((x, H - y - h, w, h) of
// P upside down, (y, x, h, w) of P90, (y, W - x - w, w, h) of PN90, H and W
// the size of P), where P is `working` with `pad.height` rows of zeros
// above and below and `pad.width` columns left and right. Made from the
// window's own pixels, without the padded image or a turned frame; the
// same bytes as the rectangle of the made view. A rectangle leaving P
// raises the cv::Exception of a rectangle outside a matrix.
cv::Mat WindowPatch(const cv::Mat& working, const cv::Size& pad, const AE_FaceWindow& win, AE_PatchView view);

// Non-maximum suppression: sorts by score (highest first, stable) and drops
// windows overlapping a better one by more than `threshold` (intersection
// over union) or lying more than 80 % inside another. With `sameScale` only
// windows of the same pyramid scale compete.
std::vector<AE_FaceWindow> SuppressWindows(std::vector<AE_FaceWindow> windows, bool sameScale,
                                           float threshold);

// Whole degrees in (-180, 180] and quadrant 0..3 of a window angle.
void FaceAngleAndQuadrant(float windowAngle, int32_t& angle, int32_t& quadrant);

// Moves the windows back to image coordinates (minus the padding offsets,
// times the reduction f), sorts them by area (largest first, stable) and
// writes the first 128 as face records; sets the face count.
void WriteFaceRecords(std::vector<AE_FaceWindow> windows, int rowOffset, int colOffset, float reduction,
                      AE_Image& image);
