/*
 * Finds faces in a photo with a three-stage cascade of networks built from embedded description
 * bytes and one shared weights blob. Detect reduces the photo to a BGR working image whose size
 * depends on the strength. Stage 1 scans a pyramid of shrinking levels of that image for square
 * windows turned 0 or 180 degrees. Stage 2 re-crops each window at 24 pixels, refines its box and
 * picks one of three turns. Stage 3 re-crops at 48 pixels and refines box and angle. Overlapping
 * windows are suppressed after each stage, and WriteFaceRecords maps the survivors back to photo
 * coordinates. Kept frames let later photos reuse the working, level and blob memory.
 */
#include "pcn_detector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <opencv2/imgproc.hpp>

#include "faces/face_colour_statistics.h"
#include "faces/face_networks.h"
#include "faces/image_to_mat.h"
#include "pipeline/engine_image.h"

namespace {

// Used to treat float angles and scales as equal.
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Face probability thresholds of the three stages.
constexpr float kStage1Threshold = 0.37f;
constexpr float kStage2Threshold = 0.43f;
// Stage 3 keeps only windows scored 0.99 or more.
constexpr float kStage3Threshold = 0.99f;
// Smallest face of the pyramid and the input sides of the networks.
constexpr int kMinFaceSize = 20;
constexpr int kStage1Size = 24;
constexpr int kStage2Size = 24;
constexpr int kStage3Size = 48;
// Stage-1 output cells lie 8 input pixels apart.
constexpr float kStage1Stride = 8.0f;
// Windows lying more than this share inside another are dropped.
constexpr float kContainment = 0.8f;
// Subtracted per channel in blue, green, red order from every network input.
const cv::Scalar kNetworkMean(104.0, 117.0, 123.0);

// Converting to float first lets the subtraction go below zero instead of saturating at 0 in 8
// bits.
cv::Mat SubtractMean(const cv::Mat& patch) {
    cv::Mat f;
    patch.convertTo(f, CV_32F);
    cv::subtract(f, kNetworkMean, f);
    return f;
}

}  // namespace

// Lays an 8-bit three-channel level out as a 1 x 3 x rows x cols float blob, with the mean
// subtracted. When `blob` already has these dimensions and type, create keeps its memory, so a
// blob over a kept frame is filled in place. The level must hold 3 bytes per pixel.
void LevelBlob(const cv::Mat& level, cv::Mat& blob) {
    const int dims[4] = {1, 3, level.rows, level.cols};
    blob.create(4, dims, CV_32F);
    const float mean[3] = {float(kNetworkMean[0]), float(kNetworkMean[1]), float(kNetworkMean[2])};
    // Values per channel plane; green starts one plane after blue and red one after green.
    const size_t plane = size_t(level.rows) * size_t(level.cols);
    float* const planes = blob.ptr<float>();
    // Rows in bands under OpenCV's thread setting; each value is one
    // subtraction of its own, so any banding gives the same bytes.
    cv::parallel_for_(cv::Range(0, level.rows), [&](const cv::Range& band) {
        for (int y = band.start; y < band.end; ++y) {
            const uint8_t* row = level.ptr<uint8_t>(y);
            // Row y of each plane starts at y * cols, so each plane is continuous.
            float* blue = planes + size_t(y) * size_t(level.cols);
            float* green = blue + plane;
            float* red = green + plane;
            for (int x = 0; x < level.cols; ++x) {
                blue[x] = float(row[3 * x]) - mean[0];
                green[x] = float(row[3 * x + 1]) - mean[1];
                red[x] = float(row[3 * x + 2]) - mean[2];
            }
        }
    });
}

cv::Mat LevelBlob(const cv::Mat& level) {
    cv::Mat blob;
    LevelBlob(level, blob);
    return blob;
}

// Window coordinates are in the padded image, but no padded copy exists. Pad pixels come out as
// zeros, and only the part of the window over the working image is copied.
cv::Mat WindowPatch(const cv::Mat& working, const cv::Size& pad, const AE_FaceWindow& win,
                    AE_PatchView view) {
    // The views' patches are the upright rectangle of the same pixels turned:
    // P180 flips P's rows, P90 transposes P, PN90 flips P90's rows. The
    // turned views' rectangles of a window of w columns and h rows cover
    // P's columns x .. x + w - 1 and rows y .. y + h - 1 (the stages keep
    // w and h equal).
    const cv::Rect padded(0, 0, working.cols + 2 * pad.width, working.rows + 2 * pad.height);
    // With w equal to h this is the window's own square, for example Rect(x, y, 30, 30) for a
    // 30-pixel window.
    const cv::Rect rect = view == kViewRight ? cv::Rect(win.x + win.w - win.h, win.y, win.h, win.w)
                                             : cv::Rect(win.x, win.y, win.w, win.h);
    // The same refusal as a rectangle outside the padded image would meet.
    CV_Assert(rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 &&
              rect.x + rect.width <= padded.width && rect.y + rect.height <= padded.height);
    cv::Mat upright(rect.height, rect.width, working.type(), cv::Scalar::all(0));
    // Intersection in padded coordinates. Example: pad (20, 20) and rect (10, 10, 30, 30) give
    // inside (20, 20, 20, 20), so working (0, 0, 20, 20) goes to the patch at (10, 10).
    const cv::Rect inside = rect & cv::Rect(pad.width, pad.height, working.cols, working.rows);
    if (!inside.empty())
        working(inside - cv::Point(pad.width, pad.height))
            .copyTo(upright(inside - cv::Point(rect.x, rect.y)));
    cv::Mat turned;
    switch (view) {
        case kViewUpright:
            return upright;
        case kViewUpsideDown:
            cv::flip(upright, turned, 0);
            return turned;
        case kViewLeft:
            cv::transpose(upright, turned);
            return turned;
        case kViewRight:
            cv::transpose(upright, turned);
            cv::flip(turned, turned, 0);
            return turned;
    }
    // Reached only for a view value outside the four cases.
    return upright;
}

namespace {

// Any patch size becomes a size-by-size square before the mean is taken off.
cv::Mat PreprocessPatch(const cv::Mat& patch, int size) {
    cv::Mat resized;
    cv::resize(patch, resized, cv::Size(size, size), 0.0, 0.0, cv::INTER_LINEAR);
    return SubtractMean(resized);
}

// `image` resized by 1 / factor, in a matrix over `frame`.
cv::Mat ScaleImage(const cv::Mat& image, float factor, AE_KeptFrame& frame) {
    // Sizes are truncated: 1000 columns at factor 1.1667 give 857.
    const cv::Size size(int(float(image.cols) / factor), int(float(image.rows) / factor));
    // The result lives in `frame` until that frame's next Matrix call. Since it already has the
    // exact size and type, resize writes into the frame's memory.
    cv::Mat out = frame.Matrix(size.height, size.width, image.type());
    cv::resize(image, out, size, 0.0, 0.0, cv::INTER_LINEAR);
    return out;
}

// Outputs come back in the order of `names`. Scale 1 and a zero mean are used because every blob
// already has the mean subtracted.
void Forward(cv::dnn::Net& net, const cv::Mat& blob, const std::vector<cv::String>& names,
             std::vector<cv::Mat>& outputs) {
    net.setInput(blob, "", 1.0, cv::Scalar());
    net.forward(outputs, names);
}

// Both the top-left corner and the bottom-right corner (x + size - 1, y + size - 1) must lie
// inside rows x cols.
bool InsideView(int x, int y, int size, int rows, int cols) {
    return x >= 0 && x < cols && y >= 0 && y < rows && x + size - 1 >= 0 && x + size - 1 < cols &&
           y + size - 1 >= 0 && y + size - 1 < rows;
}

// The box regression of stages 2 and 3 on a crop with origin (x, y) and
// side w: new side and corner.
void RegressBox(int x, int y, int w, const float box[3], int& size, int& nx, int& ny) {
    // sn scales the side, and xn and yn shift the box by fractions of the new side around the
    // crop's centre. Example: x 100, y 50, w 40, sn 1.2, xn 0.1, yn 0 give side 48, nx int(100.8)
    // = 100, ny 46.
    const float sn = box[0], xn = box[1], yn = box[2];
    const float side = float(w) * sn;
    size = int(side);
    const double half = 0.5 * double(sn) * double(w);
    nx = int(double(x) - half + double(xn) * double(side) + 0.5 * double(w));
    ny = int(double(y) - half + double(yn) * double(side) + 0.5 * double(w));
}

// Angles reach stages 2 and 3 as exact table values such as 0, 90, -90 or 180, so near-equality
// picks the view.
bool Near(float a, double b) { return std::fabs(double(a) - b) < kEpsilon; }

// Runs one batch of patches and collects the outputs per patch.
std::vector<AE_StageOutput> RunBatch(cv::dnn::Net& net, const std::vector<cv::Mat>& patches,
                                     const std::vector<cv::String>& names, int rotationChannels) {
    // Stacks the same-size patches into an N x 3 x side x side blob with no scaling, swap or crop.
    const cv::Mat blob =
        cv::dnn::blobFromImages(patches, 1.0, cv::Size(), cv::Scalar(), false, false, CV_32F);
    std::vector<cv::Mat> out;
    Forward(net, blob, names, out);
    const size_t n = patches.size();
    // Each patch has clsStep values; channel 1 is the face probability.
    const float* cls = out[0].ptr<float>();
    const size_t clsStep = out[0].total() / n;
    std::vector<AE_StageOutput> results(n);
    // Outputs in the order of `names`: classification, then box and turn
    // outputs told apart by their channel counts.
    const cv::Mat& first = out[1];
    const cv::Mat& second = out[2];
    // out[1] is the box output when names[1] starts with "bbox"; otherwise out[2] is.
    const bool boxFirst = names[1].rfind("bbox", 0) == 0;
    const cv::Mat& boxes = boxFirst ? first : second;
    const cv::Mat& turns = boxFirst ? second : first;
    const size_t boxStep = boxes.total() / n, turnStep = turns.total() / n;
    for (size_t k = 0; k < n; ++k) {
        results[k].score = cls[k * clsStep + 1];
        // Three box values per patch, read as RegressBox's size, x and y factors.
        for (int c = 0; c < 3; ++c) results[k].box[c] = boxes.ptr<float>()[k * boxStep + size_t(c)];
        for (int c = 0; c < rotationChannels; ++c)
            results[k].rotation[c] = turns.ptr<float>()[k * turnStep + size_t(c)];
    }
    return results;
}

// Crops each stage-1 window in the view matching its angle, runs all of them as one batch, and
// keeps the windows that RefineStage2Window accepts.
std::vector<AE_FaceWindow> RunStage2(const cv::Mat& working, const cv::Size& pad, cv::dnn::Net& net,
                                     float threshold, const std::vector<AE_FaceWindow>& windows) {
    // RunBatch divides by the patch count, so an empty list returns before it.
    if (windows.empty()) return windows;
    const int H = working.rows + 2 * pad.height, W = working.cols + 2 * pad.width;
    std::vector<cv::Mat> patches;
    patches.reserve(windows.size());
    for (const AE_FaceWindow& win : windows) {
        // Stage 1 gives only 0 or 180 degrees; anything not near 0 uses the upside-down view.
        const AE_PatchView view = std::fabs(win.angle) < kEpsilon ? kViewUpright : kViewUpsideDown;
        patches.push_back(PreprocessPatch(WindowPatch(working, pad, win, view), kStage2Size));
    }
    // Three turn channels: a quarter turn either way, or none.
    const auto results = RunBatch(net, patches, {"cls_prob", "rotate_cls_prob", "bbox_reg_2"}, 3);
    std::vector<AE_FaceWindow> kept;
    for (size_t k = 0; k < windows.size(); ++k) {
        AE_FaceWindow refined;
        if (RefineStage2Window(windows[k], results[k], threshold, H, W, refined)) kept.push_back(refined);
    }
    return kept;
}

// Same flow as stage 2, but with 48-pixel patches, four views and a fine angle.
std::vector<AE_FaceWindow> RunStage3(const cv::Mat& working, const cv::Size& pad, cv::dnn::Net& net,
                                     float threshold, const std::vector<AE_FaceWindow>& windows) {
    if (windows.empty()) return windows;
    const int H = working.rows + 2 * pad.height, W = working.cols + 2 * pad.width;
    std::vector<cv::Mat> patches;
    patches.reserve(windows.size());
    for (const AE_FaceWindow& win : windows) {
        // Angles near none of 0, 90 or -90 (180 from stage 2) use the upside-down view.
        AE_PatchView view = kViewUpsideDown;
        if (Near(win.angle, 0.0))
            view = kViewUpright;
        else if (Near(win.angle, 90.0))
            view = kViewLeft;
        else if (Near(win.angle, -90.0))
            view = kViewRight;
        patches.push_back(PreprocessPatch(WindowPatch(working, pad, win, view), kStage3Size));
    }
    // One rotation channel, read as a fine angle by RefineStage3Window.
    const auto results = RunBatch(net, patches, {"cls_prob", "bbox_reg_3", "rotate_reg_3"}, 1);
    std::vector<AE_FaceWindow> kept;
    for (size_t k = 0; k < windows.size(); ++k) {
        AE_FaceWindow refined;
        if (RefineStage3Window(windows[k], results[k], threshold, H, W, refined)) kept.push_back(refined);
    }
    return kept;
}

// Each stage has its own description bytes, but all stages read the same weights blob. Parse
// errors surface as cv::Exception, which InitNetworks catches.
bool LoadNetwork(cv::dnn::Net& net, const uint8_t* text, size_t textSize) {
    net = cv::dnn::readNetFromCaffe(reinterpret_cast<const char*>(text), textSize,
                                    reinterpret_cast<const char*>(kFaceNetworkWeights),
                                    kFaceNetworkWeightsSize);
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    return !net.empty();
}

}  // namespace

// Ratio between pyramid levels: 1.414 at strength 0, 1.307 at 0.5, 1.2 at 1. A smaller step gives
// more levels.
float PyramidScaleStep(float strength) { return 1.414f - 0.214f * strength; }

// Strength 0 gives 240 pixels, 0.5 gives 720 and 1 gives 1200.
int32_t WorkingShortSide(float strength) { return int32_t(strength * 960.0f + 240.0f); }

namespace {

// Reduction that gives the working image's shorter side the target length.
float ShortSideReduction(int rows, int cols, float strength) {
    // The smaller ratio maps the shorter side to the target. Example: 3000 x 4000 at strength 0.5
    // gives min(4.1667, 5.556) = 4.1667.
    const float target = float(WorkingShortSide(strength));
    return std::min(float(rows) / target, float(cols) / target);
}

// Reduction that brings rows x cols down to the working pixel budget.
float BudgetReduction(int rows, int cols) {
    // f is chosen so that rows * cols / f² equals kMaxWorkingPixels.
    return float(std::sqrt(double(rows) * double(cols) / double(kMaxWorkingPixels)));
}

}  // namespace

// The larger reduction meets both limits. It is below 1, enlarging the photo, when the photo is
// under both.
float WorkingReduction(int rows, int cols, float strength) {
    return std::max(ShortSideReduction(rows, cols, strength), BudgetReduction(rows, cols));
}

cv::Size WorkingSize(int rows, int cols, float strength) {
    const float shortSide = ShortSideReduction(rows, cols, strength);
    const float budget = BudgetReduction(rows, cols);
    if (budget > shortSide) {
        // A strip: both sides shrink together, so the working image keeps
        // the image's proportions within the budget.
        const double f = std::sqrt(double(rows) * double(cols) / double(kMaxWorkingPixels));
        // Each side is at least 1 pixel.
        return cv::Size(std::max(1, int(double(cols) / f)), std::max(1, int(double(rows) / f)));
    }
    const float f = shortSide;
    // int(side / f) of the shorter side can fall one pixel short of the
    // target in single precision (80 / (80 / 1200.0f) is 1199.9999).
    const int target = WorkingShortSide(strength);
    // The shorter side is exactly the target, and the longer side is at least the target. Example:
    // 3000 x 4000 at strength 0.5 gives Size(960, 720).
    if (rows <= cols) return cv::Size(std::max(target, int(float(cols) / f)), target);
    return cv::Size(target, std::max(target, int(float(rows) / f)));
}

// Upside-down windows are moved into the flipped view's rows, regressed there and flipped back.
// Upright windows are regressed in place.
bool RefineStage2Window(const AE_FaceWindow& window, const AE_StageOutput& out, float threshold,
                        int paddedRows, int paddedCols, AE_FaceWindow& refined) {
    if (out.score < threshold) return false;
    const bool upright = std::fabs(window.angle) < kEpsilon;
    const int H = paddedRows;
    // A row in the flipped view is H - 1 - bottom. Example: H 500, y 100, w 40 give cy 360.
    const int cy = upright ? window.y : H - 1 - (window.y + window.w - 1);
    int size = 0, x = 0, y = 0;
    RegressBox(window.x, cy, window.w, out.box, size, x, y);
    int turn = 0;
    float best = 0.0f;
    // Picks the most likely turn. Ties keep the lower index, and if no probability is above 0,
    // turn 0 is kept.
    for (int c = 0; c < 3; ++c) {
        if (out.rotation[c] > best) {
            best = out.rotation[c];
            turn = c;
        }
    }
    // The check is made in view coordinates; flipping rows maps inside to inside.
    if (!InsideView(x, y, size, paddedRows, paddedCols)) return false;
    // Turn 1 means unchanged, so 0 in an upright crop and 180 in an upside-down one. Turns 0 and 2
    // mean ±90 in either crop.
    static constexpr float kUprightTurns[3] = {90.0f, 0.0f, -90.0f};
    static constexpr float kUpsideDownTurns[3] = {90.0f, 180.0f, -90.0f};
    refined = window;
    refined.x = x;
    refined.y = upright ? y : H - 1 - (y + size - 1);
    refined.w = refined.h = size;
    refined.angle = upright ? kUprightTurns[turn] : kUpsideDownTurns[turn];
    refined.score = out.score;
    return true;
}

// Moves the window into its view's coordinates (transposed for ±90, rows flipped for 180 and -90),
// regresses the box there and maps it back. The network's angle is added to the view's base angle.
bool RefineStage3Window(const AE_FaceWindow& window, const AE_StageOutput& out, float threshold,
                        int paddedRows, int paddedCols, AE_FaceWindow& refined) {
    if (out.score < threshold) return false;
    const int H = paddedRows, W = paddedCols;
    // Crop origin and view size of the window's orientation; the turned
    // views are transposed.
    int ox = 0, oy = 0, viewRows = H, viewCols = W;
    enum { kUp, kDown, kLeft, kRight } orientation;
    if (Near(window.angle, 0.0)) {
        orientation = kUp;
        ox = window.x;
        oy = window.y;
    } else if (Near(window.angle, 90.0)) {
        // The left view is a transpose, so x and y swap.
        orientation = kLeft;
        ox = window.y;
        oy = window.x;
    } else if (Near(window.angle, -90.0)) {
        orientation = kRight;
        ox = window.y;
        // The right view's rows run backwards through the padded columns.
        oy = W - 1 - (window.x + window.w - 1);
    } else {
        orientation = kDown;
        ox = window.x;
        oy = H - 1 - (window.y + window.w - 1);
    }
    if (orientation == kLeft || orientation == kRight) std::swap(viewRows, viewCols);
    int size = 0, x = 0, y = 0;
    RegressBox(ox, oy, window.w, out.box, size, x, y);
    // The rotation output counts 45-degree units: 0.2 gives 9 degrees, so an upside-down window
    // gets 171.
    const float a = 45.0f * out.rotation[0];
    if (!InsideView(x, y, size, viewRows, viewCols)) return false;
    refined = window;
    refined.w = refined.h = size;
    refined.score = out.score;
    switch (orientation) {
        case kUp:
            refined.x = x;
            refined.y = y;
            refined.angle = a;
            break;
        case kDown:
            refined.x = x;
            refined.y = H - 1 - (y + size - 1);
            refined.angle = 180.0f - a;
            break;
        case kLeft:
            refined.x = y;
            refined.y = x;
            refined.angle = 90.0f - a;
            break;
        case kRight:
            // Equal to W - 1 - (y + size - 1), the inverse of the mapping used for oy.
            refined.x = W - y - size;
            refined.y = x;
            refined.angle = a - 90.0f;
            break;
    }
    return true;
}

// Greedy suppression in score order, with an overlap-over-union threshold and a containment test.
std::vector<AE_FaceWindow> SuppressWindows(std::vector<AE_FaceWindow> windows, bool sameScale,
                                           float threshold) {
    if (windows.empty()) return windows;
    // Stable, so windows of equal score keep their order and every run
    // suppresses the same ones.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const AE_FaceWindow& a, const AE_FaceWindow& b) { return a.score > b.score; });
    const size_t n = windows.size();
    std::vector<char> suppressed(n, 0);
    // A zero whole, from zero-size windows, gives ratio 0.
    auto ratio = [](int64_t part, int64_t whole) { return whole > 0 ? float(part) / float(whole) : 0.0f; };
    for (size_t i = 0; i < n; ++i) {
        if (suppressed[i]) continue;
        for (size_t j = i + 1; j < n; ++j) {
            const AE_FaceWindow& a = windows[i];
            const AE_FaceWindow& b = windows[j];
            // With sameScale set (stages 1 and 2), only windows from the same pyramid scale are
            // compared.
            if (sameScale && std::fabs(double(a.scale) - double(b.scale)) > kEpsilon) continue;
            // Overlap is counted in inclusive pixels, in 64 bits so the products cannot overflow
            // int.
            const int64_t ox = std::max<int64_t>(
                0, int64_t(std::min(a.x + a.w - 1, b.x + b.w - 1)) - std::max(a.x, b.x) + 1);
            const int64_t oy = std::max<int64_t>(
                0, int64_t(std::min(a.y + a.h - 1, b.y + b.h - 1)) - std::max(a.y, b.y) + 1);
            const int64_t overlap = ox * oy;
            const int64_t areaA = int64_t(a.w) * a.h, areaB = int64_t(b.w) * b.h;
            // Example: two 40 x 40 windows 10 pixels apart in x overlap 1200 over a union of 2000,
            // giving 0.6. This drops j at threshold 0.3 but not at 0.8, and containment 0.75 does
            // not exceed 0.8. Separately, i is dropped when more than 0.8 of it lies inside j.
            if (ratio(overlap, areaA + areaB - overlap) > threshold)
                suppressed[j] = 1;
            else if (ratio(overlap, areaB) > kContainment)
                suppressed[j] = 1;
            else if (ratio(overlap, areaA) > kContainment)
                suppressed[i] = 1;
        }
    }
    // Survivors stay in score order.
    std::vector<AE_FaceWindow> kept;
    for (size_t i = 0; i < n; ++i)
        if (!suppressed[i]) kept.push_back(windows[i]);
    return kept;
}

// Truncates the angle toward zero and wraps it into (-180, 180]. The quadrant is 0 for -45..44, 1
// for 45..134, 2 for 135..180 and -180..-136, and 3 for -135..-46. Example: 200.7 gives -160 and
// quadrant 2.
void FaceAngleAndQuadrant(float windowAngle, int32_t& angle, int32_t& quadrant) {
    int32_t a = int32_t(windowAngle) % 360;
    if (a > 180)
        a -= 360;
    else if (a <= -180)
        a += 360;
    angle = a;
    quadrant = (((a < 0 ? a + 360 : a) + 45) % 360) / 90;
}

// Removes the pad and multiplies by the reduction to get photo pixels. Example: x 150 with pad 100
// at reduction 4.1667 gives 208. Faces are ordered largest first, and at most kMaxFaceRecords are
// written.
void WriteFaceRecords(std::vector<AE_FaceWindow> windows, int rowOffset, int colOffset, float reduction,
                      AE_Image& image) {
    std::vector<AE_FaceWindow> faces;
    for (const AE_FaceWindow& win : windows) {
        if (win.w <= 0 || win.h <= 0) continue;
        AE_FaceWindow f = win;
        f.x = int32_t(float(win.x - colOffset) * reduction);
        f.y = int32_t(float(win.y - rowOffset) * reduction);
        f.w = int32_t(float(win.w) * reduction);
        // Faces stay square in photo pixels; only the record's height is stretched.
        f.h = f.w;
        faces.push_back(f);
    }
    // Stable, so faces of equal area keep the score order from the last suppression.
    std::stable_sort(faces.begin(), faces.end(), [](const AE_FaceWindow& a, const AE_FaceWindow& b) {
        return int64_t(a.w) * a.h > int64_t(b.w) * b.h;
    });
    // Records beyond the new count are left as they were.
    image.faceCount = 0;
    for (size_t k = 0; k < faces.size() && k < size_t(kMaxFaceRecords); ++k) {
        const AE_FaceWindow& f = faces[k];
        AE_FaceRecord& r = image.faces[k];
        r = AE_FaceRecord();
        r.centerX = f.x + f.w / 2;
        r.centerY = f.y + f.h / 2;
        r.width = f.w;
        // A width of 100 gives a height of 120.
        r.height = int32_t(std::floor(double(f.h) * 1.2));
        r.score = f.score;
        r.luminance = kUnmeasuredLuminance;  // until the landmark step measures the skin
        FaceAngleAndQuadrant(f.angle, r.angle, r.quadrant);
        image.faceCount++;
    }
}

// True only when all three descriptions and the weights are present.
bool CAE_PCNDetector::NetworksEmbedded() {
    return kFaceNetworkStage1Size > 0 && kFaceNetworkStage2Size > 0 && kFaceNetworkStage3Size > 0 &&
           kFaceNetworkWeightsSize > 0;
}

// Loads once. On failure the message goes to errorText, and all three networks are reset so none
// is left half loaded; networksReady stays false, so the next call tries again.
bool CAE_PCNDetector::InitNetworks() {
    if (networksReady) return true;
    try {
        LoadNetwork(stage1, kFaceNetworkStage1, kFaceNetworkStage1Size);
        LoadNetwork(stage2, kFaceNetworkStage2, kFaceNetworkStage2Size);
        LoadNetwork(stage3, kFaceNetworkStage3, kFaceNetworkStage3Size);
    } catch (const cv::Exception& e) {
        std::snprintf(errorText, sizeof errorText, "FD error (Init networks): %s", e.what());
        stage1 = stage2 = stage3 = cv::dnn::Net();
        return false;
    }
    networksReady = true;
    return true;
}

// Level 0 always uses stage1. On the first photo, or when the pyramid so far exceeds
// kKeptLevelPixels, the other levels share one network. Otherwise each level has its own network
// kept between photos. Any of them is built from the stage-1 bytes when first needed.
cv::dnn::Net& CAE_PCNDetector::LevelNetwork(size_t level, int64_t pyramidPixels) {
    if (level == 0) return stage1;
    cv::dnn::Net* net = &sharedLevels_;
    if (photoDone_ && pyramidPixels <= kKeptLevelPixels) {
        // Grows, never shrinks. Entry level - 1 serves level `level`, since level 0 never uses the
        // vector.
        if (levelNetworks_.size() < level) levelNetworks_.resize(level);
        net = &levelNetworks_[level - 1];
    }
    if (net->empty()) LoadNetwork(*net, kFaceNetworkStage1, kFaceNetworkStage1Size);
    return *net;
}

std::vector<AE_FaceWindow> CAE_PCNDetector::RunStage1(const cv::Mat& image, const cv::Size& pad,
                                                      float threshold) {
    std::vector<AE_FaceWindow> windows;
    const int rowOffset = pad.height, colOffset = pad.width;
    const int paddedRows = image.rows + 2 * pad.height, paddedCols = image.cols + 2 * pad.width;
    // int(20 * 1.4) is 28, so s is 28 / 24 = 1.1667, and a 28-pixel face fills a 24-pixel input on
    // the first level.
    float s = float(int(kMinFaceSize * 1.4f)) / float(kStage1Size);
    cv::Mat level = ScaleImage(image, s, levelFrames_[0]);
    const std::vector<cv::String> names = {"cls_prob", "rotate_cls_prob", "bbox_reg_1"};
    int64_t pyramidPixels = 0;
    // Stops once a level's shorter side drops below the network's 24-pixel input.
    for (size_t k = 0; std::min(level.cols, level.rows) >= kStage1Size; ++k) {
        // The running total, including this level, decides which network LevelNetwork returns.
        pyramidPixels += int64_t(level.rows) * level.cols;
        // Output matrices per level are kept between calls.
        if (levelOutputs_.size() <= k) levelOutputs_.resize(k + 1);
        std::vector<cv::Mat>& out = levelOutputs_[k];
        const int dims[4] = {1, 3, level.rows, level.cols};
        cv::Mat blob = blobFrame_.Matrix(4, dims, CV_32F);
        LevelBlob(level, blob);
        Forward(LevelNetwork(k, pyramidPixels), blob, names, out);
        // Outputs are 1 x channels x mapRows x mapCols; cell (i, j) of every channel lies at i *
        // mapCols + j.
        const int mapRows = out[0].size[2], mapCols = out[0].size[3];
        const float* cls = out[0].ptr<float>(0, 1);
        const float* upright = out[1].ptr<float>(0, 1);
        const float* sizes = out[2].ptr<float>(0, 0);
        const float* xs = out[2].ptr<float>(0, 1);
        const float* ys = out[2].ptr<float>(0, 2);
        // Window side in working pixels: 28 when s is 1.1667.
        const float w = float(kStage1Size) * s;
        for (int i = 0; i < mapRows; ++i) {
            for (int j = 0; j < mapCols; ++j) {
                const int cell = i * mapCols + j;
                const float score = cls[cell];
                if (score < threshold) continue;
                const float sn = sizes[cell], xn = xs[cell], yn = ys[cell];
                const int size = int(sn * w);
                const double half = 0.5 * double(sn) * double(w);
                // Cells lie 8 level pixels apart, so j 10 at s 1.1667 starts at 93.3 working
                // pixels.
                const float jx = float(j) * s * kStage1Stride;
                const float iy = float(i) * s * kStage1Stride;
                const float dx = xn * sn * w;
                const float dy = yn * sn * w;
                // The same regression as RegressBox on this cell, then moved into padded
                // coordinates.
                const int x = int(double(jx) - half + double(dx) + 0.5 * double(w)) + colOffset;
                const int y = int(double(iy) - half + double(dy) + 0.5 * double(w)) + rowOffset;
                if (!InsideView(x, y, size, paddedRows, paddedCols)) continue;
                AE_FaceWindow win;
                win.x = x;
                win.y = y;
                win.w = win.h = size;
                win.angle = upright[cell] > 0.5f ? 0.0f : 180.0f;
                // The scale lets the same-scale suppression keep levels apart.
                win.scale = s;
                win.score = score;
                windows.push_back(win);
            }
        }
        // The level had at least 24 pixels a side, so the next one is not empty.
        level = ScaleImage(level, scaleStep, levelFrames_[(k + 1) % 2]);
        // s is the real ratio of the working image to this level; truncated sizes make it differ
        // from a product of steps.
        s = float(image.rows) / float(level.rows);
    }
    return windows;
}

// Fills `working` with the photo resized to `size` as 8-bit BGR; `reduced` is scratch. Empty or
// unconvertible photos leave `working` released.
void DetectionImage(const AE_Image& image, cv::Size size, cv::Mat& working, cv::Mat& reduced) {
    if (image.data == nullptr || image.width == 0 || image.height == 0) {
        working.release();
        return;
    }
    const bool threeOrFour = image.colorOrder == AV_BGR || image.colorOrder == AV_RGB ||
                             image.colorOrder == AV_BGRA || image.colorOrder == AV_RGBA ||
                             image.colorOrder == AV_ABGR || image.colorOrder == AV_ARGB;
    if (image.interleave != AV_PixelInt || !threeOrFour) {
        // Other layouts are gathered at full size first, into matrices that
        // go with this call.
        cv::Mat color, alpha;
        ConvertImageToMat(image, color, alpha);
        if (color.empty()) {
            working.release();
            return;
        }
        // The converted colour matrix is taken as RGB, hence the conversion to BGR after the
        // resize.
        cv::resize(color, reduced, size, 0.0, 0.0, cv::INTER_LINEAR);
        cv::cvtColor(reduced, working, cv::COLOR_RGB2BGR);
        return;
    }
    // The pixels are resampled where they lie; only the reduced image is
    // reordered. Resampling works on each channel alone, and reordering
    // moves whole bytes, so the order of the steps does not change a byte.
    const int channels = image.colorOrder == AV_BGR || image.colorOrder == AV_RGB ? 3 : 4;
    // Wraps the photo's own memory with its row stride; nothing is copied.
    const cv::Mat source(int(image.height), int(image.width), CV_MAKETYPE(CV_8U, channels), image.data,
                         size_t(image.bytesPerLine));
    if (channels == 3) {
        // When `working` already has this size and type, as Detect provides over the kept frame,
        // resize fills it in place.
        cv::resize(source, working, size, 0.0, 0.0, cv::INTER_LINEAR);
        if (image.colorOrder == AV_RGB) {
            for (int y = 0; y < working.rows; ++y) {
                uint8_t* p = working.ptr<uint8_t>(y);
                // RGB becomes BGR by swapping bytes 0 and 2 of each pixel.
                for (int x = 0; x < working.cols; ++x, p += 3) std::swap(p[0], p[2]);
            }
        }
        return;
    }
    cv::resize(source, reduced, size, 0.0, 0.0, cv::INTER_LINEAR);
    // Byte of blue, green and red in each four-byte order.
    int blue = 0, green = 1, red = 2;
    switch (image.colorOrder) {
        case AV_RGBA:
            // In RGBA, byte 0 is red and byte 2 is blue.
            blue = 2, red = 0;
            break;
        case AV_ABGR:
            blue = 1, green = 2, red = 3;
            break;
        case AV_ARGB:
            blue = 3, green = 2, red = 1;
            break;
        default:  // AV_BGRA
            break;
    }
    working.create(size, CV_8UC3);
    const int fromTo[] = {blue, 0, green, 1, red, 2};
    // Copies the source bytes blue, green and red into channels 0, 1 and 2; alpha is left behind.
    cv::mixChannels(&reduced, 1, &working, 1, fromTo, 3);
}

cv::Mat DetectionImage(const AE_Image& image, cv::Size size) {
    cv::Mat working, reduced;
    DetectionImage(image, size, working, reduced);
    return working;
}

// Returns true with no faces when the networks are not embedded or the photo is empty. It returns
// false only when the networks fail to load.
bool CAE_PCNDetector::Detect(AE_Image& image, float strength) {
    if (!NetworksEmbedded()) {
        image.faceCount = 0;
        return true;
    }
    if (!InitNetworks()) return false;
    // Strengths outside 0..1 would give an empty or huge working image; a
    // strength that is no number counts as the default.
    strength = std::isnan(strength) ? kDefaultDetectionStrength : std::clamp(strength, 0.0f, 1.0f);
    const int rows = int(std::min<uint64_t>(image.height, uint64_t(INT32_MAX)));
    const int cols = int(std::min<uint64_t>(image.width, uint64_t(INT32_MAX)));
    // Released first, so an empty photo cannot reuse the previous photo's working image.
    working_.release();
    if (rows > 0 && cols > 0) {
        const cv::Size size = WorkingSize(rows, cols, strength);
        working_ = workingFrame_.Matrix(size.height, size.width, CV_8UC3);
        DetectionImage(image, size, working_, reduced_);
    }
    const cv::Mat& resized = working_;
    if (resized.empty()) {
        image.faceCount = 0;
        return true;
    }
    // Must be set before RunStage1, which reads it between levels.
    scaleStep = PyramidScaleStep(strength);
    const float f = WorkingReduction(rows, cols, strength);

    // 20% of each side, at most 100 pixels: 300 rows give 60, and 720 rows give 100.
    const int padRows = std::min(int(0.2 * resized.rows), 100);
    const int padCols = std::min(int(0.2 * resized.cols), 100);
    const cv::Size pad(padCols, padRows);

    std::vector<AE_FaceWindow> windows = RunStage1(resized, pad, kStage1Threshold);
    windows = SuppressWindows(std::move(windows), true, 0.8f);
    windows = RunStage2(resized, pad, stage2, kStage2Threshold, windows);
    windows = SuppressWindows(std::move(windows), true, 0.8f);
    windows = RunStage3(resized, pad, stage3, kStage3Threshold, windows);
    // The last pass compares windows across all scales with a stricter overlap threshold.
    windows = SuppressWindows(std::move(windows), false, 0.3f);

    WriteFaceRecords(std::move(windows), padRows, padCols, f, image);
    // From the next photo on, LevelNetwork may give pyramid levels their own networks.
    photoDone_ = true;
    return true;
}
