/*
 * Tests for the red-pixel classification stage. They cover the size and shape limits derived from
 * image size, strength and face size, which painted red shapes end up in planeA, a too-small
 * image, a stack overflow, and whether two objects classified on separate threads match a
 * sequential run. Each test builds its object through PrepareRun, paints an image with
 * PaintTestImage and runs ClassifyRedPixels inside RunRedEyeStage. RunRedEyeStage reports a thrown
 * exception as -1 with its message in errorText. After a run, successful or not, the classifier's
 * buffer is expected to be null again.
 */
#include "redeye/classify_red_pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/red_eye_exceptions.h"
#include "redeye/red_eye_removal.h"

namespace {

// Background colour; with kPupilRed it gives two clearly separated colours, so only the painted
// red shapes should survive classification.
constexpr Rgb kSkin = {224, 172, 140};
constexpr Rgb kPupilRed = {200, 30, 40};

// A red-eye object set up for a run over a width x height image: geometry,
// planes and stacks as the detection driver provides them.
std::unique_ptr<CAE_RedEyeRemoval> PrepareRun(int32_t width, int32_t height, int32_t order,
                                              float strength = 0.5f) {
    auto rer = std::make_unique<CAE_RedEyeRemoval>();
    // Init is given 1 for RGB order and 0 for any other order, and must succeed before the
    // geometry and planes below are set.
    EXPECT_EQ(rer->Init(order == AV_RGB ? 1 : 0, AV_PixelInt), 0);
    rer->SetStrength(strength, 1);
    rer->width = width;
    rer->height = height;
    // minSide is the shorter image side, e.g. 768 for 1024 x 768.
    rer->minSide = std::min(width, height);
    // All four planes are allocated at the full image size; a run writes into them, so none may be
    // left unallocated.
    for (AE_BitPlane* p : {&rer->planeSeg, &rer->planeA, &rer->planeB, &rer->planeVisited})
        EXPECT_EQ(AllocBitPlane(*p, width, height), 0);
    // Both stacks are allocated from planeA, which the loop above has already allocated, so this
    // must come after the loop.
    EXPECT_EQ(AllocateStackA(rer->labeling, rer->planeA), 0);
    EXPECT_EQ(AllocateStackB(rer->labeling, rer->planeA), 0);
    return rer;
}

// Tests the pixel centre, hence the 0.5 offsets. In Disc5 (centre 240, 320 and radius 2.5), pixel
// (240, 320) has its centre 0.71 away and lies inside.
bool InDisc(int32_t y, int32_t x, double cy, double cx, double radius) {
    return std::hypot(y + 0.5 - cy, x + 0.5 - cx) <= radius;
}

// Counts set pixels of the plane for which the predicate holds. The predicate is evaluated first,
// so it runs for every pixel.
int64_t CountWhere(const AE_BitPlane& plane, const std::function<bool(int32_t, int32_t)>& where) {
    int64_t n = 0;
    for (int32_t y = 0; y < plane.height; ++y)
        for (int32_t x = 0; x < plane.width; ++x) n += where(y, x) && plane.Get(y, x);
    return n;
}

// Pins every limit for a 1024 x 768 image at strength 0.5. A face size of -1.0 means no face is
// given.
TEST(ClassifyRedPixels, LimitsOf1024x768WithoutFacesAtHalfStrength) {
    auto rer = PrepareRun(1024, 768, AV_RGB);
    const RedPixelLimits l = ComputeRedPixelLimits(*rer, -1.0);
    EXPECT_FLOAT_EQ(l.windowScale, 0.75f);
    EXPECT_FLOAT_EQ(l.areaDivisor, 244.75f);
    EXPECT_EQ(l.small.maxExtent, 8u);
    EXPECT_EQ(l.small.maxArea, 53u);
    EXPECT_EQ(l.cleaned.maxExtent, 8u);
    EXPECT_FLOAT_EQ(l.cleaned.maxAspect, 2.16f);
    EXPECT_FLOAT_EQ(l.cleaned.maxElongation, 3.2f);
    EXPECT_EQ(l.minimum.minExtent, 7u);
    EXPECT_EQ(l.minimum.minArea, 44u);
    EXPECT_EQ(l.first.maxExtent, 69u);
    EXPECT_EQ(l.first.minExtent, 3u);
    EXPECT_EQ(l.first.maxArea, 3213u);
    EXPECT_EQ(l.first.minArea, 7u);
    EXPECT_FLOAT_EQ(l.first.maxElongation, 4.8f);
    EXPECT_EQ(l.holes.minExtent, 96u);
    EXPECT_EQ(l.holes.minArea, 1572u);
    EXPECT_EQ(l.last.maxExtent, 64u);
    EXPECT_EQ(l.last.minArea, 3u);
    EXPECT_FLOAT_EQ(l.last.maxCircularity, 2.25f);
}

// Raising strength from 0.5 to 1 lowers the area divisor from 244.75 to 44.5; the largest allowed
// areas of the first and last stages must grow by more than five times.
TEST(ClassifyRedPixels, FullStrengthRaisesTheLargestAreaMoreThanFivefold) {
    auto half = PrepareRun(1024, 768, AV_RGB, 0.5f);
    auto full = PrepareRun(1024, 768, AV_RGB, 1.0f);
    const RedPixelLimits a = ComputeRedPixelLimits(*half, -1.0), b = ComputeRedPixelLimits(*full, -1.0);
    EXPECT_FLOAT_EQ(b.areaDivisor, 44.5f);
    EXPECT_GT(b.first.maxArea, 5 * a.first.maxArea);
    EXPECT_GT(b.last.maxArea, 5 * a.last.maxArea);
}

TEST(ClassifyRedPixels, FaceSizeScalesTheSideOfTheExtentLimits) {
    auto rer = PrepareRun(1024, 768, AV_RGB);
    // With a face size of 0.25 the face side is 384, and the first-stage maximum extent drops from
    // 69 (no face) to 34.
    const RedPixelLimits l = ComputeRedPixelLimits(*rer, 0.25);
    EXPECT_EQ(l.faceSide, 384);
    EXPECT_EQ(l.first.maxExtent, 34u);
    EXPECT_EQ(l.first.minExtent, 3u);  // from the shorter side, not the face
}

// One painted scene. If found is true, planeA must have set pixels inside probe and none outside
// it. If found is false, only the inside of probe is checked and must be empty.
struct ShapeCase {
    const char* name;
    int32_t width, height;
    std::function<bool(int32_t, int32_t)> red;    // where the image is red
    std::function<bool(int32_t, int32_t)> probe;  // pixels looked at in planeA
    bool found;
};

class RedShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(RedShapeTest, EndsInThePupilPlaneOnlyWhenRoundAndSmall) {
    const ShapeCase& c = GetParam();
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, c.width, c.height, AV_RGB, AV_PixelInt,
                   [&](int32_t y, int32_t x) { return c.red(y, x) ? kPupilRed : kSkin; });
    auto rer = PrepareRun(c.width, c.height, AV_RGB);
    // ASSERT stops the case on a failed run so the plane checks never read a half-finished result;
    // the error text is printed with the failure.
    ASSERT_EQ(RunRedEyeStage(rer->errorText, sizeof rer->errorText, [&] { ClassifyRedPixels(*rer, image); }),
              0)
        << rer->errorText;
    // The classifier's work buffer must be released by the end of the stage.
    EXPECT_EQ(rer->classifier.buffer, nullptr);
    const int64_t inside = CountWhere(rer->planeA, c.probe);
    if (c.found) {
        EXPECT_GT(inside, 0);
        // Nothing may be classified outside the probe region.
        EXPECT_EQ(CountWhere(rer->planeA, [&](int32_t y, int32_t x) { return !c.probe(y, x); }), 0);
    } else {
        EXPECT_EQ(inside, 0);
    }
}

// The probe is the painted disc widened by 3 pixels, so planeA may spread slightly past the paint
// but not further. Disc12 has radius 6 and a probe of radius 9.
ShapeCase Disc(const char* name, int32_t width, int32_t height, double diameter) {
    const double cy = height / 2.0, cx = width / 2.0, r = diameter / 2.0;
    return ShapeCase{name,
                     width,
                     height,
                     [=](int32_t y, int32_t x) { return InDisc(y, x, cy, cx, r); },
                     [=](int32_t y, int32_t x) { return InDisc(y, x, cy, cx, r + 3.0); },
                     true};
}

INSTANTIATE_TEST_SUITE_P(
    RedEye, RedShapeTest,
    ::testing::Values(
        Disc("Disc5", 640, 480, 5.0), Disc("Disc12", 640, 480, 12.0), Disc("Disc24", 1024, 768, 24.0),
        Disc("Disc40", 1024, 768, 40.0),
        ShapeCase{"Lip", 640, 480,
                  [](int32_t y, int32_t x) {
                      // Ellipse with half-axes 40 across and 8 down, centred at (240, 320): an 80
                      // x 16 red shape, five times wider than tall. Its probe box of 39 x 119
                      // pixels encloses it.
                      const double u = (x - 320.0) / 40.0, v = (y - 240.0) / 8.0;
                      return u * u + v * v <= 1.0;
                  },
                  [](int32_t y, int32_t x) { return std::abs(y - 240) < 20 && std::abs(x - 320) < 60; },
                  false},
        ShapeCase{"Stripe", 640, 480,
                  [](int32_t y, int32_t x) { return y >= 200 && y < 206 && x >= 100 && x < 500; },
                  [](int32_t y, int32_t) { return y >= 190 && y < 216; }, false}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// Every pixel of the 60 x 2 image is red, yet the result and both planes must stay empty.
TEST(ClassifyRedPixels, ImageSmallerThanTheWindowFindsNothing) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 60, 2, AV_RGB, AV_PixelInt, [](int32_t, int32_t) { return kPupilRed; });
    auto rer = PrepareRun(60, 2, AV_RGB);
    ASSERT_EQ(RunRedEyeStage(rer->errorText, sizeof rer->errorText, [&] { ClassifyRedPixels(*rer, image); }),
              0);
    EXPECT_EQ(rer->classifyResult, 0);
    EXPECT_EQ(CountPixels(rer->planeA), 0);
    EXPECT_EQ(CountPixels(rer->planeB), 0);
}

TEST(ClassifyRedPixels, StackOverflowLeavesItsMessageOnceAndReleasesTheBuffer) {
    AE_Image image;
    std::vector<uint8_t> pixels;
    PaintTestImage(image, pixels, 200, 150, AV_RGB, AV_PixelInt,
                   [](int32_t y, int32_t x) { return InDisc(y, x, 75, 100, 6) ? kPupilRed : kSkin; });
    auto rer = PrepareRun(200, 150, AV_RGB);
    // A capacity of 60 is below the roughly 113 pixels of the radius-6 disc, and the run is
    // expected to overflow.
    rer->labeling.stackA.capacity = 60;
    EXPECT_EQ(RunRedEyeStage(rer->errorText, sizeof rer->errorText, [&] { ClassifyRedPixels(*rer, image); }),
              -1);
    // The message must appear exactly once, with a single class prefix.
    EXPECT_STREQ(rer->errorText, "CAE_RERStackException: stack overflow");
    // The buffer is released even when the stage ends in an exception.
    EXPECT_EQ(rer->classifier.buffer, nullptr);
}

TEST(ClassifyRedPixels, TwoInstancesOnTwoThreadsGiveTheSequentialPlanes) {
    constexpr int32_t w = 320, h = 240;
    AE_Image image;
    std::vector<uint8_t> pixels;
    // Two pupils, one of them joined to a red patch by a thin neck.
    PaintTestImage(image, pixels, w, h, AV_RGB, AV_PixelInt, [](int32_t y, int32_t x) {
        // The neck is row 100 from column 200 to 225, joining the second pupil to the radius-7
        // patch at (100, 225).
        const bool red = InDisc(y, x, 100, 100, 6) || InDisc(y, x, 100, 200, 6) ||
                         InDisc(y, x, 100, 225, 7) || (y == 100 && x >= 200 && x <= 225);
        return red ? kPupilRed : kSkin;
    });
    auto run = [&](CAE_RedEyeRemoval& rer) {
        EXPECT_EQ(RunRedEyeStage(rer.errorText, sizeof rer.errorText, [&] { ClassifyRedPixels(rer, image); }),
                  0);
    };
    // ref runs alone first, then a and b run at the same time. The concurrent objects must produce
    // exactly the sequential planes, so any state shared between instances would show as a
    // difference.
    auto a = PrepareRun(w, h, AV_RGB), b = PrepareRun(w, h, AV_RGB), ref = PrepareRun(w, h, AV_RGB);
    run(*ref);
    std::thread ta([&] { run(*a); }), tb([&] { run(*b); });
    ta.join();
    tb.join();
    // planeSeg, planeA and planeB are compared word by word over the whole buffer, including any
    // bits past the image width.
    for (const CAE_RedEyeRemoval* r : {a.get(), b.get()})
        for (auto plane :
             {&CAE_RedEyeRemoval::planeSeg, &CAE_RedEyeRemoval::planeA, &CAE_RedEyeRemoval::planeB})
            EXPECT_EQ(std::memcmp((r->*plane).bits, (ref.get()->*plane).bits,
                                  (ref.get()->*plane).WordCount() * sizeof(uint32_t)),
                      0);
}

}  // namespace
