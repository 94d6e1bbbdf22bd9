// DL_FacialLandmarkDetection: puts each detected face upright into a crop of
// its own, runs the landmark network on it (input 3 x 192 x 192, output 468
// points of x, y, z in input pixels) and derives from the points the two eye
// boxes, the skin colour statistics and the landmark array of the face
// record. The network is loaded from the model pair "FLD211025".
#pragma once

#include <opencv2/core.hpp>

#include "faces/dl_dnn.h"

class AE_Image;

// Model name of the landmark network.
constexpr const char* kLandmarkModelName = "FLD211025";
// Values of one landmark result: 468 points of x, y, z.
constexpr int kLandmarkValues = 1404;
// Side of the square network input.
constexpr int kLandmarkInputSide = 192;

class DL_FacialLandmarkDetection : public DL_DNN {
  public:
    DL_FacialLandmarkDetection();
    ~DL_FacialLandmarkDetection() override;

    char errorText[1024] = {};
};

// Adds landmarks, eye boxes and colour statistics to every face record of
// the image. True when every face got its landmarks, when there was nothing
// to do (no faces, or colour profiles not set up), and when the network is
// missing or cannot be loaded (a warning on standard error; the faces keep
// the detector's values, no eye boxes and an unmeasured skin). False when the network's output
// does not have 1404 values. OpenCV exceptions of the network input reach
// the caller.
bool DetectLandmarks(DL_FacialLandmarkDetection& detector, AE_Image& image);

// Turns `p` about `centre` by `degrees` (counter-clockwise as the picture
// is seen), truncating to whole pixels.
cv::Point RotatePoint(cv::Point p, cv::Point2f centre, float degrees);

// Width M and height L of the aligned face of a face box w x h: the sizes
// made even, then 18 % added on each side.
cv::Size AlignedFaceSize(int32_t width, int32_t height);
