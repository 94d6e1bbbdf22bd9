/*
 * Checks AE_Image: the empty default state, zero-filled planar allocation with rounded line
 * lengths, refusal of sizes that overflow or are too large, Release and Allocate leaving borrowed
 * pixels untouched, the pointer copy constructor, EXIF copying, ResetAttributes and
 * AlphaPlacement. A missing EXIF value is the int16 or float -32768 marker, and ExpectExifAbsent
 * checks for it after each path that should clear the values.
 */
#include "pipeline/engine_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

namespace {

// Checks the seven int16 and five float EXIF fields listed below for the -32768 marker; fields not
// listed are not checked.
void ExpectExifAbsent(const AE_Image& img) {
    const AE_ExifValues& e = img.exif;
    for (int16_t v :
         {e.Orientation, e.Flash, e.LightSource, e.Sharpness, e.Contrast, e.Saturation, e.ISOSpeedRatings})
        EXPECT_EQ(v, -32768);
    for (float v : {e.ShutterSpeedValue, e.ExposureTime, e.ApertureValue, e.FNumber, e.BrightnessValue})
        EXPECT_EQ(v, -32768.0f);
}

TEST(EngineImage, DefaultConstructorDescribesAnEmptyImage) {
    AE_Image img;
    EXPECT_EQ(img.colorOrder, AV_RGB);
    EXPECT_EQ(img.width, 0u);
    EXPECT_EQ(img.height, 0u);
    EXPECT_EQ(img.bytesPerLine, 0u);
    EXPECT_EQ(img.data, nullptr);
    EXPECT_EQ(img.ownsData, 0);
    ExpectExifAbsent(img);
    for (const AE_FaceRecord& f : img.faces) {
        EXPECT_EQ(f.index, 0);
        EXPECT_EQ(f.landmarks, nullptr);
        EXPECT_EQ(f.landmarkCount, 0);
    }
}

TEST(EngineImage, AllocatePlanarBufferPerColourOrder) {
    struct Row {
        uint64_t width, height;
        int32_t order;
        uint64_t bpl, bytes;
    };
    // Each row gives width, height, order, expected line length and the bytes read. Lines round up
    // to a multiple of 8 in these rows (13 -> 16, 1 -> 8), and the byte count is line x height x
    // planes: 13 x 2 RGB reads 16 x 2 x 3 = 96, grey reads 16 x 2 = 32, and the CMYK row reads
    // three planes of 8.
    const Row rows[] = {
        {13, 2, AV_RGB, 16, 96}, {13, 2, AV_Gray, 16, 32}, {16, 3, AV_BGR, 16, 144}, {1, 1, AV_CMYK, 8, 24}};
    for (const Row& r : rows) {
        AE_Image img(r.width, r.height, r.order);
        EXPECT_EQ(img.bytesPerLine, r.bpl);
        EXPECT_EQ(img.width, r.width);
        EXPECT_EQ(img.height, r.height);
        EXPECT_EQ(img.colorOrder, r.order);
        ASSERT_NE(img.data, nullptr);
        EXPECT_EQ(img.ownsData, 1);
        // Reading every byte under the sanitizers checks the buffer size too.
        for (uint64_t i = 0; i < r.bytes; ++i) ASSERT_EQ(img.data[i], 0) << i;
    }
}

TEST(EngineImage, AllocateEmptyKeepsGeometryWithoutBuffer) {
    // A zero width gives no buffer and a zero line length, yet the height stays, so geometry and
    // buffer presence must be checked separately; Release on such an image leaves data null.
    AE_Image img(0, 5, AV_RGB);
    EXPECT_EQ(img.data, nullptr);
    EXPECT_EQ(img.bytesPerLine, 0u);
    EXPECT_EQ(img.height, 5u);
    EXPECT_EQ(img.ownsData, 0);
    img.Release();
    EXPECT_EQ(img.data, nullptr);
}

TEST(EngineImage, AllocateRefusesOverflowAndHugeSizes) {
    struct Row {
        uint64_t width, height;
    };
    // The UINT64_MAX rows overflow the byte product; 2^20 x 2^20 and 65536 x 65536 fit in 64 bits
    // but are refused with the same error.
    const Row rows[] = {{UINT64_MAX, 1}, {UINT64_MAX / 2, 4}, {1u << 20, 1u << 20}, {65536, 65536}};
    for (const Row& r : rows) {
        // Starting from an allocated image shows that a refused Allocate also drops the old buffer
        // and zeroes the geometry instead of keeping the previous image.
        AE_Image img(8, 8, AV_RGB);
        EXPECT_EQ(img.Allocate(r.width, r.height, AV_RGB), AV_ErrDataMissing);
        EXPECT_EQ(img.data, nullptr);
        EXPECT_EQ(img.ownsData, 0);
        EXPECT_EQ(img.width, 0u);
        EXPECT_EQ(img.height, 0u);
        EXPECT_EQ(img.bytesPerLine, 0u);
    }
}

TEST(EngineImage, ReallocateFreesOwnedBufferButNeverBorrowedPixels) {
    AE_Image img(8, 8, AV_RGB);
    EXPECT_EQ(img.Allocate(16, 2, AV_Gray), 0);  // the sanitizer reports a leak if the first buffer stays
    EXPECT_EQ(img.bytesPerLine, 16u);
    uint8_t borrowed[48] = {};
    AE_Image view;
    view.data = borrowed;
    view.width = 4;
    view.height = 4;
    // The view never set ownsData, so Release must leave the borrowed stack array alone; the later
    // Allocate gives the view its own buffer instead of writing into the array.
    view.Release();
    EXPECT_EQ(view.data, borrowed);
    EXPECT_EQ(view.Allocate(8, 2, AV_RGB), 0);
    EXPECT_NE(view.data, borrowed);
}

TEST(EngineImage, CopyConstructorCopiesPixelsAndExif) {
    for (int32_t order : {AV_Gray, AV_RGB}) {
        AE_Image src(5, 3, order);
        // Planar size of the 5 x 3 source: lines round to 8 bytes, so 24 bytes for grey and 72 for
        // three RGB planes.
        const uint64_t bytes = src.bytesPerLine * src.height * (order == AV_Gray ? 1 : 3);
        for (uint64_t i = 0; i < bytes; ++i) src.data[i] = static_cast<uint8_t>(i + 1);
        src.exif.Orientation = 6;
        src.exif.FNumber = 2.8f;
        src.meanBrightness = 99.0f;
        AE_Image copy(&src);
        EXPECT_EQ(copy.colorOrder, order);
        EXPECT_EQ(copy.ownsData, 1);
        EXPECT_NE(copy.data, src.data);
        EXPECT_EQ(std::memcmp(copy.data, src.data, bytes), 0);
        EXPECT_EQ(copy.exif.Orientation, 6);
        EXPECT_EQ(copy.exif.FNumber, 2.8f);
        // meanBrightness is not carried over: the copy starts at -1.
        EXPECT_EQ(copy.meanBrightness, -1.0f);
    }
}

TEST(EngineImage, CopyConstructorWithoutSourceIsEmpty) {
    AE_Image copy(static_cast<const AE_Image*>(nullptr));
    EXPECT_EQ(copy.data, nullptr);
    ExpectExifAbsent(copy);
}

TEST(EngineImage, CopyConstructorSkipsPixelsOfForeignLayout) {
    // A source in the caller's pixel layout (5 x 3 RGB, 15 bytes a line) has
    // fewer bytes than a planar copy would read.
    uint8_t pixels[45];
    std::memset(pixels, 7, sizeof pixels);
    AE_Image src;
    src.width = 5;
    src.height = 3;
    src.bytesPerLine = 15;
    src.data = pixels;
    AE_Image copy(&src);
    ASSERT_NE(copy.data, nullptr);
    // 72 bytes = 8-byte planar lines x 3 rows x 3 planes, all still zero.
    for (int i = 0; i < 72; ++i) EXPECT_EQ(copy.data[i], 0);
}

TEST(EngineImage, CopyExifWithAndWithoutSource) {
    AE_Image src;
    src.exif.Flash = 1;
    src.exif.ExposureTime = 0.01f;
    AE_Image img;
    img.CopyExif(&src);
    EXPECT_EQ(img.exif.Flash, 1);
    EXPECT_EQ(img.exif.ExposureTime, 0.01f);
    // A null source sets the EXIF values back to the marker instead of keeping the earlier copy.
    img.CopyExif(nullptr);
    ExpectExifAbsent(img);
}

TEST(EngineImage, ResetAttributesKeepsGeometryAndSetsResults) {
    AE_Image img(9, 4, AV_BGR);
    uint8_t* data = img.data;
    img.interleave = AV_PlaneInt;
    img.automatic = 0;
    img.status2 = 3;
    img.analysisStrength = 0.5f;
    img.correctionLevel = 1;
    img.fileName[0] = 'x';
    img.exif.Orientation = 3;
    img.zclass = 4;
    img.sharpeningFactor = 2.0;
    img.doneMask = 0xFFFF;
    img.pendingSteps = 7;
    img.monochrome = 1;
    img.monochromeMeasures[0] = 0.7;
    img.analysis.colorCorrStrength = 0.3;
    img.analysis.faceBrightening = 4.0f;
    img.analysis.skinToneAmount = 0.75f;
    img.faceCount = 3;
    img.orientationLikelihood[2] = 0.9;
    img.stepArea[15] = 1;
    img.noise.noiseProbability = 0.6;
    img.resizeFactorX = 2.0;
    img.resized = 1;
    img.resolutionUnit = 1;
    img.fileFormat = 2;
    img.dataSize = 123;
    img.cms.setupResult = 5;
    // ResetAttributes keeps geometry, buffer, ownership, colour order, interleave,
    // monochromeMeasures, dataSize and the CMS setup result, and puts the other set fields back to
    // defaults: -32768 markers, unit factors, correction level 255, resize factor -1 and cleared
    // masks, counts and analysis results.
    img.ResetAttributes();

    EXPECT_EQ(img.width, 9u);
    EXPECT_EQ(img.height, 4u);
    EXPECT_EQ(img.data, data);
    EXPECT_EQ(img.colorOrder, AV_BGR);
    EXPECT_EQ(img.interleave, AV_PlaneInt);
    EXPECT_EQ(img.ownsData, 1);
    EXPECT_EQ(img.automatic, 1);
    EXPECT_EQ(img.status2, 0);
    EXPECT_EQ(img.analysisStrength, 1.0f);
    EXPECT_EQ(img.correctionLevel, 255);
    EXPECT_EQ(img.fileName[0], 0);
    ExpectExifAbsent(img);
    EXPECT_EQ(img.zclass, -32768);
    EXPECT_EQ(img.sharpeningFactor, 1.0);
    EXPECT_EQ(img.doneMask, 0u);
    EXPECT_EQ(img.pendingSteps, 0);
    EXPECT_EQ(img.monochrome, -32768);
    EXPECT_EQ(img.monochromeMeasures[0], 0.7);
    EXPECT_EQ(img.analysis.colorCorrStrength, 0.0);
    // Reported with every result, so never left from the image before.
    EXPECT_EQ(img.analysis.faceBrightening, 0.0f);
    EXPECT_EQ(img.analysis.skinToneAmount, 0.0f);
    EXPECT_EQ(img.faceCount, 0u);
    for (double l : img.orientationLikelihood) EXPECT_EQ(l, 0.25);
    EXPECT_EQ(img.stepArea[15], 0);
    EXPECT_EQ(img.noise.noiseProbability, 0.0);
    EXPECT_EQ(img.resizeFactorX, -1.0);
    EXPECT_EQ(img.resized, 0);
    EXPECT_EQ(img.resolutionUnit, -32768);
    EXPECT_EQ(img.fileFormat, 0);
    EXPECT_EQ(img.dataSize, 123);
    EXPECT_EQ(img.cms.setupResult, 5);
}

TEST(EngineImage, AlphaPlacement) {
    const int32_t expected[] = {0, 0, 0, 0, 0, 1, 1, 2, 2};
    // Orders 0 to 4 map to 0, 5 and 6 to 1, 7 and 8 to 2; orders outside 0..8 fall back to 0.
    for (int32_t order = 0; order <= 8; ++order) EXPECT_EQ(AE_Image::AlphaPlacement(order), expected[order]);
    EXPECT_EQ(AE_Image::AlphaPlacement(9), 0);
    EXPECT_EQ(AE_Image::AlphaPlacement(-1), 0);
}

// Copies must use the explicit pointer constructor, which gives the copy its own buffer.
static_assert(!std::is_copy_constructible<AE_Image>::value, "an owning image must not be copied implicitly");

}  // namespace
