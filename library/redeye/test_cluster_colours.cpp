/*
 * Measures the colours of one candidate cluster and turns them into reject bits and colour
 * measures in rer.work. PrepareEyeWindow fills winColour. The pass's plane is then copied into
 * clusterPlane over the window and dilated. A single scan of the window sorts each pixel into the
 * border, an outer annulus of unset pixels, or an inner disc of set pixels, and collects counts,
 * sums and per-sector chroma maxima. A second read walks a square ring around the window in the
 * full image through ReadImageLine. ColourTestBuffers frees the line buffer on every exit, and
 * frees the window and cluster plane unless the scan completes.
 */
#include "redeye/test_cluster_colours.h"

#include <algorithm>
#include <limits>

#include "pipeline/engine_image.h"
#include "redeye/plane_morphology.h"
#include "redeye/prepare_eye_window.h"
#include "redeye/read_image_line.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"
#include "redeye/red_eye_removal.h"
#include "redeye/window_colour.h"

namespace {

// Caps the dilation loop whatever dilationCount the caller passes; for example, 14 gives 10
// dilations.
constexpr int32_t kMaxDilations = 10;
// Border and ring sectors A and E split the red-to-magenta quarter of the hue
// plane along y = 2.7 x.
constexpr float kSectorSlope = 2.7f;
// Inside pixels are red when x < 0 and y < -0.36 x.
constexpr float kRedSlope = -0.36f;

// Counts of the window border and of the outer ring.
struct EdgeCounts {
    // count is every pixel added; the other three count the added pixels that fall in colour class
    // 0, fall below darkLevel, or that IsGreenWindowColour accepts.
    int64_t count = 0, class0 = 0, dark = 0, green = 0;
    void Add(const CAE_RedEyeRemoval& rer, const ColourClassBounds& class0Bounds, float darkLevel,
             const WindowColour& c) {
        ++count;
        if (InWindowColourClass(rer, class0Bounds, c)) ++class0;
        if (c.brightness < darkLevel) ++dark;
        if (IsGreenWindowColour(c)) ++green;
    }
    // This is float division, so a count of 0 would give NaN rather than trap. The border always
    // has pixels once W and H are positive.
    float Share(int64_t n) const { return static_cast<float>(n) / static_cast<float>(count); }
};

// The buffers of one test: on every way out the line buffer is freed; unless
// kept, the window's pixels and clusterPlane's bits too.
struct ColourTestBuffers {
    // Held by reference, so the destructor acts on the caller's object itself.
    CAE_RedEyeRemoval& rer;
    uint8_t* line = nullptr;
    // Set to true only once the test completes. Every earlier return, and every exception, leaves
    // it false.
    bool keep = false;
    // Runs on normal return and during stack unwinding. The allocation failures thrown below
    // therefore still release the window and the cluster plane.
    ~ColourTestBuffers() {
        FreeRedEyeBlock(line);
        if (!keep) {
            rer.winColour.Release();
            // Nulls the pointer after Release, so the record does not keep pointing at the
            // released pixels.
            rer.winColour.data = nullptr;
            FreeBitPlane(rer.clusterPlane);
        }
    }
};

}  // namespace

uint32_t TestClusterColours(CAE_RedEyeRemoval& rer, const AE_Image& image, int32_t dilationCount,
                            int32_t pass) {
    AE_RedEyeCandidate& w = rer.work;
    int32_t row0 = 0, col0 = 0;
    // A nonzero result means the window leaves the image. The function returns before buffers
    // exists, so nothing is freed here. On success row0 and col0 receive the window's top-left
    // corner in image coordinates.
    if (PrepareEyeWindow(rer, image, row0, col0, 0) != 0) return kColourWindowOutside;

    // Built only after the window exists, so the destructor never releases a window this call did
    // not prepare.
    ColourTestBuffers buffers{rer};
    const AE_Image& win = rer.winColour;
    const int32_t W = static_cast<int32_t>(win.width), H = static_cast<int32_t>(win.height);
    AE_BitPlane& cluster = rer.clusterPlane;
    AllocBitPlaneOrThrow(cluster, W, H);
    ClearBitPlane(cluster);
    // Pass 1 reads planeB; any other pass value reads planeA.
    const AE_BitPlane& plane = pass == 1 ? rer.planeB : rer.planeA;
    // The plane is addressed in image coordinates and the cluster in window coordinates. Each
    // window pixel (r, c) takes the plane's bit at (row0 + r, col0 + c).
    for (int32_t r = 0; r < H; ++r)
        for (int32_t c = 0; c < W; ++c)
            if (plane.Get(row0 + r, col0 + c)) cluster.Set(r, c);
    // A negative dilationCount runs no dilation.
    for (int32_t k = 0; k < std::min(dilationCount, kMaxDilations); ++k) DilatePlane(rer.labeling, cluster);

    rer.windowRow = row0;
    rer.windowCol = col0;
    // For a 12 x 8 box, big is 12 and small is 8. big sizes the outer annulus and the ring; small
    // sizes the inner disc.
    const int32_t big = std::max(w.boxHeight, w.boxWidth), small = std::min(w.boxHeight, w.boxWidth);
    // The longest ring run is 4 big + 1 pixels at 3 bytes each, which gives 12 big + 3 bytes. With
    // big 12 that is 147 bytes, for 49 pixels.
    const size_t lineBytes = 12 * static_cast<size_t>(big) + 3;
    buffers.line = static_cast<uint8_t*>(AllocateRedEyeBlock(lineBytes));
    if (buffers.line == nullptr)
        throw CAE_RERMemoryException(RedEyeDetail(
            "out of memory allocating unsigned int buffer of dimension %d", static_cast<int32_t>(lineBytes)));

    // The mean of the window sides; a 30 x 24 window gives 27.
    w.size = (W + H) / 2;
    w.pass = static_cast<uint8_t>(pass);

    const AE_ParamWord* p = rer.params;
    const float darkLevel = p[48].f, dimLimit = p[49].f, greyChroma = p[50].f, brightLevel = p[51].f,
                greyBrightness = p[52].f;
    // Fetched once. Class 0 is used for border and ring pixels, and class 4 for the red inside
    // pixels.
    const ColourClassBounds class0 = WindowColourClass(rer, 0), class4 = WindowColourClass(rer, 4);

    EdgeCounts border;
    // Maximum chroma seen on the border in each of the five hue sectors. A sector no border pixel
    // reaches stays 0.
    float sector[5] = {0, 0, 0, 0, 0};  // A to E
    int64_t nO = 0, outsideRedQuarter = 0, outsideBright = 0, outsideGrey = 0, outsideSaturated = 0;
    double outsideRedChroma = 0, outsideX = 0, outsideY = 0, outsideM = 0, outsideC = 0;
    // Starts high so that the first outside pixel replaces it. It only keeps 1000 when nO is 0,
    // and that case returns early.
    float outsideMinChroma = 1000.0f;
    int64_t nI = 0, insideRed = 0, insideClass4 = 0, insideDim = 0, insideRedQuarter = 0, insideBright = 0,
            insideSaturated = 0;
    double insideX = 0, insideY = 0, insideM = 0, insideC = 0;
    float insideMaxChroma = 0.0f;
    // Integer halves of the sides; for W 21, cx is 10.
    const int64_t cy = H / 2, cx = W / 2;
    // Squared radii are compared with d2, so no square root is needed. With big 12 and small 8:
    // outside pixels lie more than 6 and at most 12 from the centre (36 < d2 <= 144), and inside
    // pixels lie within 4 (d2 <= 16).
    const int64_t smallLimit = int64_t{small} * small / 4, bigInner = int64_t{big} * big / 4,
                  bigOuter = int64_t{big} * big;

    for (int32_t r = 0; r < H; ++r) {
        // Rows are stepped by bytesPerLine because lines may be padded. Pixels are 3 bytes apart.
        const uint8_t* px = win.data + static_cast<size_t>(r) * win.bytesPerLine;
        for (int32_t c = 0; c < W; ++c, px += 3) {
            const WindowColour col = MeasureWindowColour(px);
            // Border pixels are not excluded from the zone tests below, so a border pixel can also
            // count as an outside or inside pixel.
            if (r == 0 || r == H - 1 || c == 0 || c == W - 1) {
                border.Add(rer, class0, darkLevel, col);
                int s;
                // A worked example: x = -10 gives 2.7 x = -27. Then y = -20 falls in A (index 0)
                // and y = -30 falls in E (index 4). x >= 0 gives B for y < 0 and C otherwise; x <
                // 0 with y >= 0 gives D.
                if (col.x < 0.0f && col.y < 0.0f)
                    s = col.y >= kSectorSlope * col.x ? 0 : 4;
                else if (col.x >= 0.0f)
                    s = col.y < 0.0f ? 1 : 2;
                else
                    s = 3;
                sector[s] = std::max(sector[s], col.chroma);
            }
            const int64_t d2 = (r - cy) * (r - cy) + (c - cx) * (c - cx);
            const bool set = cluster.Get(r, c);
            // The else-if leaves two kinds of pixel uncounted: set pixels beyond small/2, and
            // unset pixels within big/2.
            if (!set && d2 > bigInner && d2 <= bigOuter) {
                ++nO;
                outsideMinChroma = std::min(outsideMinChroma, col.chroma);
                if (col.x < 0.0f && col.y < 0.0f) {
                    ++outsideRedQuarter;
                    outsideRedChroma += col.chroma;
                }
                outsideY += col.y, outsideX += col.x, outsideM += col.brightness, outsideC += col.chroma;
                if (col.brightness > brightLevel) ++outsideBright;
                if (col.brightness > greyBrightness && col.chroma < greyChroma) ++outsideGrey;
                // Counts pixels whose b or g component is at its 255 ceiling.
                if (col.b == 255 || col.g == 255) ++outsideSaturated;
            } else if (set && d2 <= smallLimit) {
                // The red test reaches a little above the x axis; for x = -50, any y below 18
                // counts. Class 4 and dim counts are taken only among these red pixels.
                if (col.x < 0.0f && col.y < kRedSlope * col.x) {
                    ++insideRed;
                    if (InWindowColourClass(rer, class4, col)) {
                        ++insideClass4;
                        if (col.brightness < dimLimit) ++insideDim;
                    }
                }
                ++nI;
                // The maximum chroma is taken only over inside pixels of the lower-left quarter.
                if (col.x < 0.0f && col.y < 0.0f) {
                    ++insideRedQuarter;
                    insideMaxChroma = std::max(insideMaxChroma, col.chroma);
                }
                insideY += col.y, insideX += col.x, insideC += col.chroma, insideM += col.brightness;
                if (col.brightness > brightLevel) ++insideBright;
                if (col.b == 255 || col.g == 255) ++insideSaturated;
            }
        }
    }
    // No inside or no outside pixel: nothing to compare, the cluster fails.
    if (nI == 0 || nO == 0) return kColourNoInsideOrOutside;

    const float fO = static_cast<float>(nO), fI = static_cast<float>(nI);
    w.outsideSaturatedFraction = static_cast<float>(outsideSaturated) / fO;
    w.insideSaturatedFraction = static_cast<float>(insideSaturated) / fI;
    w.outsideGreyFraction = static_cast<float>(outsideGrey) / fO;
    w.insideBrightFraction = static_cast<float>(insideBright) / fI;
    w.outsideBrightFraction = static_cast<float>(outsideBright) / fO;
    w.outsideMinChroma = outsideMinChroma;
    const float meanOutsideChroma = static_cast<float>(outsideC) / fO;
    // Uses the red-quarter maximum when any inside pixel lies there; otherwise it uses the mean
    // chroma of all inside pixels.
    w.insideChroma = insideRedQuarter != 0 ? insideMaxChroma : static_cast<float>(insideC) / fI;
    w.outsideChroma = meanOutsideChroma;
    // The outside chroma can only be lowered by this step. For example, a mean of 40 and a
    // red-quarter mean of 25 gives 25.
    if (outsideRedQuarter != 0)
        w.outsideChroma = std::min(
            meanOutsideChroma, static_cast<float>(outsideRedChroma) / static_cast<float>(outsideRedQuarter));
    w.outsideX = static_cast<float>(outsideX) / fO;
    w.outsideY = static_cast<float>(outsideY) / fO;
    w.outsideBrightness = static_cast<float>(outsideM) / fO;
    w.insideX = static_cast<float>(insideX) / fI;
    w.insideY = static_cast<float>(insideY) / fI;
    w.insideBrightness = static_cast<float>(insideM) / fI;
    // A weighted sum of the outside-minus-inside differences of mean x and mean y. It is positive
    // when the outside lies further along +x and +y than the inside.
    w.contrast = 0.866f * (w.outsideX - w.insideX) + 0.5f * (w.outsideY - w.insideY);

    uint32_t bits = 0;
    if (w.outsideSaturatedFraction > p[53].f) bits |= 0x4;
    // Set when outside pixels outnumber p[54] times the grey outside pixels, and no inside pixel
    // is bright.
    if (static_cast<float>(nO) > p[54].f * static_cast<float>(outsideGrey) && insideBright == 0) bits |= 0x8;
    if (w.outsideMinChroma > p[55].f) bits |= 0x10;
    if (w.outsideChroma > p[56].f * w.insideChroma) bits |= 0x20;
    if (w.contrast < p[57].f) bits |= 0x40;
    // Sector s sets bit 0x80 << s against threshold p[58 + s]: A gives 0x80 and E gives 0x800.
    for (int s = 0; s < 5; ++s)
        if (sector[s] > p[58 + s].f) bits |= 0x80u << s;

    w.borderClass0Fraction = border.Share(border.class0);
    w.borderDarkFraction = border.Share(border.dark);
    w.borderGreenFraction = border.Share(border.green);

    // The outer ring: the square outline from (row0 - big, col0 - big) to
    // (row0 + 3 big, col0 + 3 big), cut to the image.
    const int64_t lastRow = static_cast<int64_t>(image.height) - 1,
                  lastCol = static_cast<int64_t>(image.width) - 1;
    // r1 and c1 are computed from the unclamped start, so clamping r0 and c0 to 0 afterwards does
    // not move the far side. For example, row0 5 and big 12 give r0 -7 and r1 41; r0 then becomes
    // 0.
    int64_t r0 = int64_t{row0} - big, c0 = int64_t{col0} - big;
    int64_t r1 = std::min(r0 + 4 * int64_t{big}, lastRow), c1 = std::min(c0 + 4 * int64_t{big}, lastCol);
    r0 = std::max<int64_t>(r0, 0), c0 = std::max<int64_t>(c0, 0);
    // The image's channel order decides where ReadImageLine skips the alpha byte.
    const int32_t alpha = AE_Image::AlphaPlacement(image.colorOrder);
    EdgeCounts ring;
    // Reads count pixels from (row, col), across when vertical is 0 and down when it is 1. Each
    // pixel is 3 bytes in the line buffer. It skips counts of 0 or less, as when the clamped ring
    // is one or two rows high.
    const auto countRun = [&](int64_t row, int64_t col, int64_t count, int32_t vertical) {
        if (count <= 0) return;
        ReadImageLine(rer, image, buffers.line, static_cast<int32_t>(row), static_cast<int32_t>(col),
                      static_cast<int32_t>(count), vertical, alpha);
        for (int64_t k = 0; k < count; ++k)
            ring.Add(rer, class0, darkLevel, MeasureWindowColour(buffers.line + 3 * k));
    };
    // The top and bottom runs include the corners. The side runs start one row lower and stop one
    // row short, so no corner is counted twice.
    countRun(r0, c0, c1 - c0 + 1, 0);
    countRun(r1, c0, c1 - c0 + 1, 0);
    countRun(r0 + 1, c0, r1 - r0 - 1, 1);
    countRun(r0 + 1, c1, r1 - r0 - 1, 1);
    w.ringClass0Fraction = ring.Share(ring.class0);
    w.ringDarkFraction = ring.Share(ring.dark);
    w.ringGreenFraction = ring.Share(ring.green);

    // Both fractions are taken over the red inside pixels. With none, they are NaN. Every
    // comparison with NaN is false, so bits 0x1000 and 0x2000 stay clear.
    if (insideRed != 0) {
        w.insideClass4Fraction = static_cast<float>(insideClass4) / static_cast<float>(insideRed);
        w.insideClass4DimFraction = static_cast<float>(insideDim) / static_cast<float>(insideRed);
    } else {
        w.insideClass4Fraction = w.insideClass4DimFraction = std::numeric_limits<float>::quiet_NaN();
    }
    if (w.insideClass4Fraction > p[65].f) bits |= 0x1000;
    if (w.insideClass4DimFraction > p[66].f) bits |= 0x2000;
    w.sectorMaxA = sector[0];
    w.sectorMaxB = sector[1];
    w.sectorMaxC = sector[2];
    w.sectorMaxD = sector[3];
    w.sectorMaxE = sector[4];
    // Reached only on success. winColour and clusterPlane now outlive the call for the caller's
    // later stages.
    buffers.keep = true;
    return bits;
}
