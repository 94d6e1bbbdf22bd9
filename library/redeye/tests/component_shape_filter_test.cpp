/*
 * Tests for PruneComponentsByShape and FilterComponentsByShape, which erase connected components
 * of a plane whose measured shape falls outside a ComponentLimits. Each case draws shapes into a
 * Scene, starts from OpenLimits and tightens one limit, then checks whether the plane keeps all
 * its pixels or loses them all. Both filters run the same cases, so they must reach the same
 * keep-or-erase result. A short stack must raise CAE_RERStackException.
 */
#include "redeye/component_shape_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "red_eye_test_support.h"
#include "redeye/red_eye_exceptions.h"

namespace {

// Every limit is far beyond what a test shape can reach, e.g. a maxArea of 1000000 against at most
// 3200 pixels in an 80 x 40 plane, so only the limit a case tightens can erase anything.
ComponentLimits OpenLimits() {
    ComponentLimits l;
    l.maxExtent = 1000;
    l.minExtent = 0;
    l.maxArea = 1000000;
    l.minArea = 0;
    l.maxAspect = 1000.0f;
    l.minAspect = 0.0f;
    l.maxElongation = 1000.0f;
    l.minElongation = 0.0f;
    l.maxCircularity = 1000.0f;
    return l;
}

// A plane with one shape, its visited plane and a context with stacks.
struct Scene {
    AE_BitPlane plane, visited;
    AE_RegionLabeling ctx;
    AE_Image image;  // evenly red: every part of a split is as red as the others
    std::vector<uint8_t> pixels;
    Scene(int32_t w, int32_t h, const std::function<bool(int32_t, int32_t)>& set) {
        PaintTestImage(image, pixels, w, h, AV_RGB, AV_PixelInt, [](int32_t, int32_t) {
            return Rgb{200, 40, 40};
        });
        DrawPlane(plane, w, h, set);
        // visited is allocated at the plane's size; its result is not checked here.
        AllocBitPlane(visited, w, h);
        // The stacks are allocated from plane, so DrawPlane has to run first.
        EXPECT_EQ(AllocateStackA(ctx, plane), 0);
        EXPECT_EQ(AllocateStackB(ctx, plane), 0);
    }
};

struct ShapeCase {
    const char* name;
    int32_t width, height;
    std::function<bool(int32_t, int32_t)> shape;
    std::function<void(ComponentLimits&)> limits;
    bool kept;
};

class ComponentShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ComponentShapeTest, PruningKeepsOrErasesTheComponent) {
    const ShapeCase& c = GetParam();
    Scene s(c.width, c.height, c.shape);
    const int64_t before = CountPixels(s.plane);
    ComponentLimits l = OpenLimits();
    c.limits(l);
    PruneComponentsByShape(s.ctx, s.plane, s.visited, l);
    // All or nothing: a kept shape keeps every pixel and an erased one leaves none.
    EXPECT_EQ(CountPixels(s.plane), c.kept ? before : 0);
}

TEST_P(ComponentShapeTest, ShapeFilterAgreesWithPruning) {
    const ShapeCase& c = GetParam();
    Scene s(c.width, c.height, c.shape);
    const int64_t before = CountPixels(s.plane);
    ComponentLimits l = OpenLimits();
    c.limits(l);
    FilterComponentsByShape(s.ctx, s.image, s.plane, s.visited, l, AV_PixelInt, 0);
    EXPECT_EQ(CountPixels(s.plane), c.kept ? before : 0);
}

auto Rect(int32_t top, int32_t left, int32_t h, int32_t w) {
    return [=](int32_t y, int32_t x) { return y >= top && y < top + h && x >= left && x < left + w; };
}
auto Aspect3 = [](ComponentLimits& l) { l.maxAspect = 3.0f; };

INSTANTIATE_TEST_SUITE_P(
    RedEye, ComponentShapeTest,
    ::testing::Values(ShapeCase{"LineOneByFivePassesWithDoubledAspect", 64, 40, Rect(5, 5, 1, 5),
                                [](ComponentLimits& l) { l.maxAspect = 3.0f, l.maxElongation = 1.0f; }, true},
                      ShapeCase{"LineOneByTwelveIsErased", 64, 40, Rect(5, 5, 1, 12), Aspect3, false},
                      ShapeCase{"WideBoxPassesOnItsHeight", 80, 20, Rect(5, 5, 6, 60),
                                [](ComponentLimits& l) { l.maxExtent = 10, l.minExtent = 3; }, true},
                      ShapeCase{"BoxOutsideBothExtentsIsErased", 80, 40, Rect(5, 5, 12, 12),
                                [](ComponentLimits& l) { l.maxExtent = 10; }, false},
                      ShapeCase{"TooLargeAreaIsErased", 40, 40, Rect(5, 5, 10, 10),
                                [](ComponentLimits& l) { l.maxArea = 99; }, false},
                      ShapeCase{"TooSmallAreaIsErased", 40, 40, Rect(5, 5, 3, 3),
                                [](ComponentLimits& l) { l.minArea = 10; }, false},
                      ShapeCase{"ElongatedBlockIsErased", 40, 40, Rect(5, 5, 3, 12),
                                [](ComponentLimits& l) { l.maxElongation = 3.0f; }, false},
                      ShapeCase{"RaggedOutlineFailsCircularity", 64, 40,
                                [](int32_t y, int32_t x) {
                                    // A comb of even columns joined by its top row: one component
                                    // with a long ragged outline.
                                    return y >= 5 && y < 25 && x >= 5 && x < 45 && (x % 2 == 0 || y == 5);
                                },
                                [](ComponentLimits& l) { l.maxCircularity = 2.25f; }, false},
                      ShapeCase{"LastWordOfAWidthOf64IsScannedInFull", 64, 20, Rect(5, 40, 4, 20),
                                [](ComponentLimits& l) { l.minArea = 100; }, false}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(ComponentShape, OnlyTheFailingComponentOfTwoIsErased) {
    // A 5 x 5 square and a 1 x 35 line in one plane.
    Scene s(64, 40, [](int32_t y, int32_t x) {
        return (y >= 5 && y < 10 && x >= 5 && x < 10) || (y == 20 && x >= 5 && x < 40);
    });
    ComponentLimits l = OpenLimits();
    l.maxAspect = 3.0f;
    PruneComponentsByShape(s.ctx, s.plane, s.visited, l);
    // Only the square's 25 pixels remain after the line fails maxAspect 3.
    EXPECT_EQ(CountPixels(s.plane), 25);
    EXPECT_TRUE(s.plane.Get(7, 7));
}

TEST(ComponentShape, ShortStackThrowsStackOverflow) {
    Scene s(64, 40, Rect(5, 5, 10, 10));
    // A capacity of 50 is below the 100 pixels of the 10 x 10 block.
    s.ctx.stackA.capacity = 50;
    EXPECT_THROW(PruneComponentsByShape(s.ctx, s.plane, s.visited, OpenLimits()), CAE_RERStackException);
}

}  // namespace
