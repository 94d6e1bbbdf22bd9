/*
 * Finds the points of each detected face and the details that follow from them. DetectLandmarks
 * converts the image once, then hands each face record to LandmarksOfFace. LandmarksOfFace cuts
 * the turned face box out of the image, warps it upright to the aligned size, runs the landmark
 * network on it and scales the points to the aligned face. From those points it fills the eye
 * boxes, the colour statistics and the landmark array, mapped through the inverse warp back into
 * image coordinates. The network belongs to the DL_DNN base and is built on first use.
 */
#include "facial_landmark_detection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <vector>

#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include "faces/face_colour_statistics.h"
#include "faces/image_to_mat.h"
#include "pipeline/engine_image.h"
#include "pipeline/step_masks.h"

namespace {

// Share of the even face size added on each side of the aligned face.
constexpr float kAlignedMargin = 0.18f;
// Network input: values (pixel - 1) x 2/255, channels exchanged to blue,
// green, red.
constexpr double kInputScale = 0.00784313725490196;
const cv::Scalar kInputMean(1.0, 1.0, 1.0);

// Output of the points.
constexpr const char* kLandmarkOutputName = "landmarks";
// Point numbers of the eye corners and lids.
constexpr int kEye1Outer = 33, kEye1Inner = 133, kEye1Upper = 159, kEye1Lower = 145;
constexpr int kEye2Inner = 362, kEye2Outer = 263, kEye2Upper = 386, kEye2Lower = 374;

// Writes into the detector's fixed 1024-byte error text; snprintf cuts longer messages short and
// still ends the text with a terminator.
template <typename... Args>
void SetError(DL_FacialLandmarkDetection& d, const char* format, Args... args) {
    std::snprintf(d.errorText, sizeof d.errorText, format, args...);
}

// Rounded half away from zero; sizes below 2 become 1.
int32_t EyeSide(float length) {
    // Example: 2.5 rounds to 3, 1.4 to 1, and 0.3 to 0, which is raised to 1, so an eye box never
    // has a side of 0.
    const long side = std::lround(length);
    return side < 2 ? 1 : int32_t(side);
}

cv::Point2f Midpoint(const cv::Point2f& a, const cv::Point2f& b) { return (a + b) * 0.5f; }

float Distance(const cv::Point2f& a, const cv::Point2f& b) { return float(cv::norm(a - b)); }

// Points of the aligned face mapped back into the (bordered) source image.
std::vector<cv::Point2f> MapBack(const std::vector<cv::Point2f>& points, const cv::Mat& inverse,
                                 cv::Point origin) {
    std::vector<cv::Point2f> mapped;
    // The 2 x 3 inverse warp takes points of the aligned face into the crop. Adding the crop
    // origin puts them in the bordered image, and callers subtract the border width themselves.
    cv::transform(points, mapped, inverse);
    for (cv::Point2f& p : mapped) p += cv::Point2f(float(origin.x), float(origin.y));
    return mapped;
}

// The network's output named "landmarks" when it has one (a network with
// further outputs, such as a face flag, may not put the points last), else
// the default output.
cv::String LandmarkOutputName(const cv::dnn::Net& network) {
    for (const cv::String& name : network.getUnconnectedOutLayersNames())
        if (name == kLandmarkOutputName) return name;
    return cv::String();
}

// One face record k of the image; false when the network's output does not
// have 1404 values.
bool LandmarksOfFace(DL_FacialLandmarkDetection& d, AE_Image& image, const cv::Mat& color, uint32_t k) {
    AE_FaceRecord& rec = image.faces[k];
    rec.eyeBoxCount = 0;
    float cx = float(rec.centerX), cy = float(rec.centerY);
    const float angle = float(rec.angle);
    const cv::Size aligned = AlignedFaceSize(rec.width, rec.height);
    const int M = aligned.width, L = aligned.height;
    int x0 = int(double(cx) - 0.5 * M), x1 = int(double(cx) + 0.5 * M);
    int y0 = int(double(cy) - 0.5 * L), y1 = int(double(cy) + 0.5 * L);

    // A face over the left or bottom edge is worked on inside a black border.
    int o = x0 < 0 ? -x0 : 0;
    if (y1 > color.rows) o = std::max(o, y1 - color.rows);
    cv::Mat source = color;
    // The border is o pixels wide on all four sides, so every coordinate shifts by o here, and o
    // is subtracted again when results are written to the record.
    if (o > 0) {
        cv::copyMakeBorder(color, source, o, o, o, o, cv::BORDER_CONSTANT, cv::Scalar::all(0));
        cx += float(o);
        cy += float(o);
        x0 += o;
        x1 += o;
        y0 += o;
        y1 += o;
    }
    const cv::Point2f centre(cx, cy);
    // The four corners of the face box are turned by the face angle about its centre; their
    // bounding rectangle is the smallest upright crop that holds the whole turned box.
    const cv::Point tl = RotatePoint({x0, y0}, centre, angle);
    const cv::Point bl = RotatePoint({x0, y1}, centre, angle);
    const cv::Point br = RotatePoint({x1, y1}, centre, angle);
    const cv::Point tr = RotatePoint({x1, y0}, centre, angle);

    cv::Rect r = cv::boundingRect(std::vector<cv::Point>{tl, bl, br, tr});
    r.x = std::max(r.x, 0);
    r.y = std::max(r.y, 0);
    // The crop is clipped to the bordered image and stops one pixel short of its right and bottom
    // edges: with 640 bordered columns, x 600 and width 50 become width 39.
    if (r.x + r.width >= color.cols + 2 * o) r.width = color.cols + 2 * o - r.x - 1;
    if (r.y + r.height >= color.rows + 2 * o) r.height = color.rows + 2 * o - r.y - 1;
    cv::Mat crop;
    try {
        // A crop that fails leaves `crop` empty; the warp then throws as well, and the zero face
        // below takes its place.
        crop = source(r);
    } catch (const cv::Exception& e) {
        SetError(d, "FLM error (cropping): %s", e.what());
    }

    const cv::Point2f origin(float(r.x), float(r.y));
    const cv::Point2f from[3] = {cv::Point2f(tl) - origin, cv::Point2f(bl) - origin,
                                 cv::Point2f(br) - origin};
    // The top-left, bottom-left and bottom-right corners of the turned box go to the corners of an
    // upright M x L face, so the warp undoes the rotation; the inverse is kept for mapping points
    // back.
    const cv::Point2f to[3] = {{0.0f, 0.0f}, {0.0f, float(L)}, {float(M), float(L)}};
    cv::Mat forward, inverse;
    try {
        forward = cv::getAffineTransform(from, to);
        cv::invertAffineTransform(forward, inverse);
    } catch (const cv::Exception& e) {
        SetError(d, "FLM error (affine): %s", e.what());
    }
    cv::Mat face;
    try {
        cv::warpAffine(crop, face, forward, cv::Size(M, L), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar::all(0));
    } catch (const cv::Exception& e) {
        SetError(d, "FLM error (warp): %s", e.what());
    }
    // Later steps read only defined pixels, whatever failed above.
    if (face.rows != L || face.cols != M || face.type() != CV_8UC3) face = cv::Mat::zeros(L, M, CV_8UC3);
    rec.index = int32_t(k);

    // The aligned face is stretched to 192 x 192 without keeping its proportions, and red and blue
    // are exchanged; setInput then adds no further scaling or mean.
    const cv::Mat blob = cv::dnn::blobFromImage(
        face, kInputScale, cv::Size(kLandmarkInputSide, kLandmarkInputSide), kInputMean, true, false, CV_32F);
    d.network.setInput(blob, "", 1.0, cv::Scalar());
    cv::Mat output;
    try {
        output = d.network.forward(LandmarkOutputName(d.network));
    } catch (const cv::Exception& e) {
        SetError(d, "FLM error (infer): %s", e.what());
    }
    // The values lie along the second dimension of the output. An empty output from a failed
    // forward pass gives n = 0 and the error below.
    const int n = output.dims >= 2 ? output.size[1] : 0;
    if (n != kLandmarkValues || output.type() != CV_32F || !output.isContinuous()) {
        SetError(d, "FLM error detections too small size = %d", n);
        return false;
    }
    const float* values = output.ptr<float>();
    // Network points are in 192-pixel input units. For an aligned width of 136, sx = 136 / 192,
    // which turns an x of 96 into 68 in the aligned face.
    const float sx = float(M) / float(kLandmarkInputSide), sy = float(L) / float(kLandmarkInputSide);
    ComputeFaceColourStatistics(image, rec, values, n, sx, sy, face);

    std::vector<cv::Point2f> points(kLandmarkValues / 3);
    // Only x and y are scaled; the third value of each point is stored below as the network gave
    // it.
    for (size_t i = 0; i < points.size(); ++i) points[i] = {values[3 * i] * sx, values[3 * i + 1] * sy};
    const cv::Point2f eye1 = Midpoint(points[kEye1Upper], points[kEye1Lower]);
    const cv::Point2f eye2 = Midpoint(points[kEye2Upper], points[kEye2Lower]);
    const float eye1Height = Distance(points[kEye1Upper], points[kEye1Lower]);
    const float eye1Width = Distance(points[kEye1Outer], points[kEye1Inner]);
    const float eye2Height = Distance(points[kEye2Upper], points[kEye2Lower]);
    const float eye2Width = Distance(points[kEye2Inner], points[kEye2Outer]);

    std::vector<cv::Point2f> eyes{eye1, eye2};
    try {
        eyes = MapBack(eyes, inverse, r.tl());
    } catch (const cv::Exception& e) {
        SetError(d, "FLM error (transform back): %s", e.what());
    }
    // Eye box sizes are measured in the aligned face and centred on the lid midpoints mapped back
    // into the image; their angle is the face angle truncated to whole degrees.
    const float widths[2] = {eye1Width, eye2Width}, heights[2] = {eye1Height, eye2Height};
    for (int e = 0; e < 2; ++e) {
        AE_FacePart& part = rec.parts[e];
        part.centerX = int32_t(std::lround(eyes[size_t(e)].x - float(o)));
        part.centerY = int32_t(std::lround(eyes[size_t(e)].y - float(o)));
        part.width = EyeSide(widths[e]);
        part.height = EyeSide(heights[e]);
        part.confidence = 1.0;
        part.angle = int32_t(angle);
    }
    rec.eyeBoxCount = 2;

    try {
        points = MapBack(points, inverse, r.tl());
    } catch (const cv::Exception& e) {
        SetError(d, "FLM error (transform back): %s", e.what());
    }
    // Any landmark array from an earlier run is freed before the new one of 1404 floats is
    // allocated; the record owns it until ResetFaceRecord deletes it.
    delete[] rec.landmarks;
    rec.landmarks = new float[kLandmarkValues];
    for (size_t i = 0; i < points.size(); ++i) {
        rec.landmarks[3 * i] = points[i].x - float(o);
        rec.landmarks[3 * i + 1] = points[i].y - float(o);
        rec.landmarks[3 * i + 2] = values[3 * i + 2];
    }
    rec.landmarkCount = kLandmarkValues;
    return true;
}

}  // namespace

DL_FacialLandmarkDetection::DL_FacialLandmarkDetection() : DL_DNN(kLandmarkNetworkKind, kLandmarkModelName) {}

DL_FacialLandmarkDetection::~DL_FacialLandmarkDetection() = default;

// The offsets are truncated to whole pixels before turning. Example: 90 degrees gives theta =
// -pi/2, so an offset of (10, 0) ends about 10 pixels above the centre, in image coordinates where
// y grows downwards.
cv::Point RotatePoint(cv::Point p, cv::Point2f centre, float degrees) {
    const float theta = float(-double(degrees) * M_PI / 180.0);
    const int dx = int(float(p.x) - centre.x), dy = int(float(p.y) - centre.y);
    const float c = std::cos(theta), s = std::sin(theta);
    return {int(centre.x + c * float(dx) - s * float(dy)), int(centre.y + s * float(dx) + c * float(dy))};
}

// Example: a 101 x 120 box becomes 100 x 120. Then floor(0.18 x 100) = 18 and floor(0.18 x 120) =
// 21 are each added twice, giving M = 136 and L = 162.
cv::Size AlignedFaceSize(int32_t width, int32_t height) {
    const int32_t we = width - width % 2, he = height - height % 2;
    const int m = int(float(we) + 2.0f * std::floor(kAlignedMargin * float(we)));
    const int l = int(float(he) + 2.0f * std::floor(kAlignedMargin * float(he)));
    return {m, l};
}

bool DetectLandmarks(DL_FacialLandmarkDetection& detector, AE_Image& image) {
    // Without set-up colour profiles or without faces, the records are left as they are, luminance
    // included.
    if ((image.doneMask & kDoneProfiles) == 0 || image.faceCount == 0) return true;
    try {
        detector.lazyInitCPU();
    } catch (const cv::Exception& e) {
        std::cerr << "Warning in DL_DNN: the network " << detector.modelName
                  << " cannot be built: " << e.what() << std::endl;
    }
    // `success` stays false on every return before the last one, including the missing network and
    // the empty colour matrix.
    detector.success = false;
    const uint32_t count = std::min<uint32_t>(image.faceCount, kMaxFaceRecords);
    // Until its skin is measured, no face has a skin colour or luminance.
    for (uint32_t k = 0; k < count; ++k) image.faces[k].luminance = kUnmeasuredLuminance;
    if (detector.network.empty()) {
        // Without the network the faces keep the detector's values and get
        // no eye boxes; the files' warning has been written.
        SetError(detector, "FLM error (no network %s)", detector.modelName.c_str());
        for (uint32_t k = 0; k < count; ++k) {
            image.faces[k].index = int32_t(k);
            image.faces[k].eyeBoxCount = 0;
        }
        return true;
    }
    cv::Mat color, alpha;
    ConvertImageToMat(image, color, alpha);
    // A CMYK image or one without pixels gives no matrix; its faces keep the unmeasured luminance
    // set above and get no landmarks.
    if (color.empty()) return true;
    // Faces are worked in order. When one fails, the faces before it are complete and those after
    // it keep the unmeasured luminance.
    for (uint32_t k = 0; k < count; ++k)
        if (!LandmarksOfFace(detector, image, color, k)) return false;
    detector.success = true;
    return true;
}
