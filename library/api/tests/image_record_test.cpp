/*
 * Unit tests for the image-record helpers and the two exported initialisers. Records are first
 * filled with a marker byte, so written fields can be told apart from untouched ones. A
 * parameterised table drives CopyImageToEngine over colour orders, interleaves and alpha layouts.
 * It checks how the engine image's colour order, data size and alpha mode are derived from the
 * record and the instance interleave. Further tests cover null inputs, a repeated reset, an alpha
 * plane without a buffer and a data size that would overflow.
 */
#include "api/image_record.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "pipeline/engine_image.h"

namespace {

// A record filled with a marker byte everywhere, so that untouched bytes can
// be told apart from cleared ones.
std::unique_ptr<AV_Image> MarkedRecord(uint8_t marker = 0x5A) {
    // make_unique value-initialises the record; the memset then overwrites every byte with the
    // marker.
    auto img = std::make_unique<AV_Image>();
    std::memset(img.get(), marker, sizeof(AV_Image));
    return img;
}

// With the default marker 0x5A, a skipped 32-bit field reads 0x5A5A5A5A and a skipped 16-bit one
// reads 0x5A5A.
TEST(ImageRecord, InitialisedRecordIsEmpty) {
    auto img = MarkedRecord();
    InitImageRecord(img.get(), AV_BGR, AV_LineInt);
    EXPECT_EQ(img->Width, 0);
    EXPECT_EQ(img->Height, 0);
    EXPECT_EQ(img->BytesPerLine, 0);
    EXPECT_EQ(img->Data, nullptr);
    EXPECT_EQ(img->ColorOrder, AV_BGR);
    EXPECT_EQ(img->Interleave, AV_LineInt);
    // The input colour space starts out equal to the colour order passed in.
    EXPECT_EQ(img->InputColorSpace, AV_BGR);
    EXPECT_EQ(img->EngineImage, nullptr);
    EXPECT_EQ(img->Info.Orientation, -32768);
    EXPECT_EQ(img->Info.ResolutionUnit, -32768);
    EXPECT_EQ(img->Info.IccInputProfile, nullptr);
    EXPECT_EQ(img->Info.AlphaPresent, 0);
    EXPECT_EQ(img->RoiTop, 0);
    EXPECT_EQ(img->RoiLeft, 0);
    EXPECT_EQ(img->RoiBottom, -1);
    EXPECT_EQ(img->RoiRight, -1);
    EXPECT_EQ(img->ResizeFactorX, 1.0);
    EXPECT_EQ(img->ResizeFactorY, 1.0);
    for (double l : img->OrientationLikelihood) EXPECT_EQ(l, 0.25);
    for (const AV_FaceResult& f : img->Faces) {
        EXPECT_EQ(f.Landmarks, nullptr);
        EXPECT_EQ(f.LandmarkCount, 0);
        EXPECT_EQ(f.Reliability, 0.0);
        // The initialiser clears Landmarks, LandmarkCount and Reliability in every face, but not
        // EyeCount.
        EXPECT_EQ(f.EyeCount, 0x5A5A5A5A);  // left as it was
    }
    EXPECT_EQ(img->RedEyes[255].Processed, 0);
    EXPECT_EQ(img->RedEyes[255].Reserved28, 0x5A5A5A5A);
    EXPECT_EQ(img->Reserved12, 0x5A5A5A5A);
    EXPECT_EQ(img->Reserved4332, 0x5A5A5A5A);
    EXPECT_EQ(img->GaApplied, 0x5A5A);
    EXPECT_EQ(img->Info.Reserved14, 0x5A5A);
}

// Passes only if none of these calls dereference the null pointer.
TEST(ImageRecord, NullRecordsAreIgnored) {
    InitImageRecord(nullptr, 1, 0);
    InitImageInfo(nullptr);
    ResetImageResults(nullptr);
    goofymickeytweety(nullptr, 1, 0);
    dagobertdaisydaniel(nullptr);
}

// The block is filled with 0x33 and given a real input profile. The initialiser must leave the 48
// bytes at offset 48 exactly as they were, while resetting the fields checked below.
TEST(ImageRecord, InfoInitialiserKeepsProfilesAndAlpha) {
    AV_ImageInfo info;
    std::memset(&info, 0x33, sizeof info);
    unsigned char profile[4] = {};
    info.IccInputProfile = profile;
    info.IccInputProfileSize = 4;
    AV_ImageInfo before = info;
    dagobertdaisydaniel(&info);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&info) + 48,
                          reinterpret_cast<const char*>(&before) + 48, 48),
              0);
    EXPECT_EQ(info.IccInputProfile, profile);
    EXPECT_EQ(info.SharpeningScale, -32768.0f);
    EXPECT_EQ(info.AlreadyProcessed, 0);
    EXPECT_EQ(info.ResolutionX, -1.0f);
    EXPECT_EQ(info.FileFormat, 0);
}

// The record is zeroed and then initialised. The first three faces each get a malloc'd array of 6
// four-byte landmarks (24 bytes). Face 3 gets a pointer to a stack int with a count of 0.
TEST(ImageRecord, ResetFreesEachLandmarkArrayOnce) {
    auto img = MarkedRecord(0);
    InitImageRecord(img.get(), AV_RGB, AV_PixelInt);
    img->Width = 30;
    img->Height = 20;
    img->FileName[0] = 'a';
    img->FaceCount = 3;
    for (int i = 0; i < 3; ++i) {
        img->Faces[i].LandmarkCount = 6;
        img->Faces[i].Landmarks = std::malloc(6 * 4);
        img->Faces[i].CenterX = 5;
    }
    // A pointer without a count is not the library's array: left to its owner.
    int foreign = 0;
    img->Faces[3].Landmarks = &foreign;
    img->IccInfoText[0] = 'x';
    img->ColorOrder = AV_BGR;
    img->RedEyeCount = 2;
    img->RedEyes[1].Size = 9;
    img->Seconds = 3.0;
    // The reset clears every face, including the count-less pointer in face 3. It keeps Width and
    // FileName, copies ColorOrder (now BGR) into InputColorSpace, and clears the text, red eyes,
    // timing and face count.
    ResetImageResults(img.get());
    for (const AV_FaceResult& f : img->Faces) {
        EXPECT_EQ(f.Landmarks, nullptr);
        EXPECT_EQ(f.LandmarkCount, 0);
        EXPECT_EQ(f.CenterX, 0);
    }
    // A second reset must not free again (the sanitizer reports a double free).
    ResetImageResults(img.get());
    EXPECT_EQ(img->FaceCount, 0u);
    EXPECT_EQ(img->InputColorSpace, AV_BGR);
    EXPECT_EQ(img->IccInfoText[0], 0);
    EXPECT_EQ(img->FileName[0], 'a');
    EXPECT_EQ(img->RedEyeCount, 0u);
    EXPECT_EQ(img->RedEyes[1].Size, 0);
    EXPECT_EQ(img->Seconds, 0.0);
    // The region is widened to the whole image: Height 20 gives RoiBottom 20 - 1 = 19, and Width
    // 30 gives RoiRight 30 - 1 = 29.
    EXPECT_EQ(img->RoiBottom, 19);
    EXPECT_EQ(img->RoiRight, 29);
    EXPECT_EQ(img->Width, 30);
}

// One row of input and expected output for CopyImageToEngine. instanceInterleave is the instance's
// value passed as the first argument, and recordInterleave is the record's own field.
struct EngineCase {
    const char* name;
    int32_t order;
    int32_t recordInterleave;
    int32_t instanceInterleave;
    int32_t alphaPresent;
    int32_t alphaSize;
    int32_t expectedOrder;
    int32_t expectedInterleave;
    int32_t expectedDataSize;
    int32_t expectedAlphaMode;
};

class CopyToEngine : public ::testing::TestWithParam<EngineCase> {};

// A 4x3 record with 16 bytes per line. In the table, instance interleave 0 gives a data size of 16
// × 3 = 48, and instances 1 and 5 give three times that, 144.
TEST_P(CopyToEngine, DescribesTheRecord) {
    const EngineCase& c = GetParam();
    auto img = MarkedRecord(0);
    InitImageRecord(img.get(), c.order, c.recordInterleave);
    unsigned char pixels[16];
    unsigned char alpha[12];
    unsigned char profile[8];
    img->Width = 4;
    img->Height = 3;
    img->BytesPerLine = 16;
    img->Data = pixels;
    img->Info.Orientation = 6;
    img->Info.FNumber = 4.0f;
    img->Info.InfoReserved = 77;
    img->Info.SharpeningScale = 0.5f;
    img->Info.AlreadyProcessed = 1;
    img->Info.IccInputProfile = profile;
    img->Info.IccInputProfileSize = 8;
    img->Info.AlphaData = alpha;
    img->Info.AlphaSize = c.alphaSize;
    img->Info.AlphaPresent = c.alphaPresent;
    img->Info.ResolutionUnit = 1;
    img->Info.ResolutionX = 300.0f;
    img->Info.FileFormat = AV_FormatPNG;
    std::strcpy(img->FileName, "photo.jpg");

    // The work fields and done mask are pre-set, so the test shows that the copy resets them to 0
    // and null.
    AE_Image engine;
    engine.doneMask = 0xFF;
    engine.workLine = pixels;
    engine.workSize = 5;
    CopyImageToEngine(c.instanceInterleave, engine, *img);

    EXPECT_EQ(engine.colorOrder, c.expectedOrder);
    EXPECT_EQ(engine.interleave, c.expectedInterleave);
    EXPECT_EQ(engine.width, 4u);
    EXPECT_EQ(engine.height, 3u);
    EXPECT_EQ(engine.bytesPerLine, 16u);
    EXPECT_EQ(engine.data, pixels);
    EXPECT_EQ(engine.ownsData, 0);
    EXPECT_EQ(engine.dataSize, c.expectedDataSize);
    EXPECT_EQ(engine.alphaMode, c.expectedAlphaMode);
    // The record's alpha buffer is handed over only in mode 2, the separate alpha plane; in every
    // other mode the pointer is null.
    EXPECT_EQ(engine.alphaData, c.expectedAlphaMode == 2 ? alpha : nullptr);
    EXPECT_EQ(engine.doneMask, 0u);
    EXPECT_EQ(engine.exif.Orientation, 6);
    EXPECT_EQ(engine.exif.FNumber, 4.0f);
    // Flash was never set on the record, so its absent value -32768 reaches the engine's exif
    // unchanged.
    EXPECT_EQ(engine.exif.Flash, -32768);
    EXPECT_EQ(engine.infoReserved, 77);
    EXPECT_EQ(engine.sharpeningScale, 0.5f);
    EXPECT_EQ(engine.iccInputProfile, profile);
    EXPECT_EQ(engine.iccInputProfileSize, 8);
    EXPECT_EQ(engine.iccOutputProfile, nullptr);
    EXPECT_STREQ(engine.fileName, "photo.jpg");
    EXPECT_EQ(engine.resolutionUnit, 1);
    EXPECT_EQ(engine.resolutionX, 300.0f);
    EXPECT_EQ(engine.resolutionY, -1.0f);
    EXPECT_EQ(engine.fileFormat, AV_FormatPNG);
    EXPECT_EQ(engine.workLine, nullptr);
    EXPECT_EQ(engine.workSize, 0);
    // The work colour order follows the derived order, including the fallback to RGB.
    EXPECT_EQ(engine.workColorOrder, c.expectedOrder);
}

// Orders outside the known set (9, -1) become RGB. Alpha mode is 2 when AlphaPresent is set and
// AlphaSize equals width × height (4 × 3 = 12), even for RGBA. Otherwise it is 1 for a four-byte
// order and 0 for RGB, so RGB with size 5 gives 0.
const EngineCase kEngineCases[] = {
    {"PixelRgb", AV_RGB, AV_PixelInt, 0, 0, 0, AV_RGB, AV_PixelInt, 48, 0},
    {"UnknownOrderBecomesRgb", 9, AV_PixelInt, 0, 0, 0, AV_RGB, AV_PixelInt, 48, 0},
    {"NegativeOrderBecomesRgb", -1, AV_PixelInt, 0, 0, 0, AV_RGB, AV_PixelInt, 48, 0},
    {"LineInstance", AV_BGR, AV_LineInt, 1, 0, 0, AV_BGR, AV_LineInt, 144, 0},
    {"OtherInstanceInterleaveIsPlane", AV_BGR, AV_PlaneInt, 5, 0, 0, AV_BGR, AV_PlaneInt, 144, 0},
    {"AlphaPlaneWinsOverAlphaOrder", AV_RGBA, AV_PixelInt, 0, 1, 12, AV_RGBA, AV_PixelInt, 48, 2},
    {"AlphaInsidePixels", AV_ARGB, AV_PixelInt, 0, 1, 5, AV_ARGB, AV_PixelInt, 48, 1},
    {"AlphaPlaneForRgb", AV_RGB, AV_PixelInt, 0, 1, 12, AV_RGB, AV_PixelInt, 48, 2},
    {"AlphaOfWrongSizeForRgbIsIgnored", AV_RGB, AV_PixelInt, 0, 1, 5, AV_RGB, AV_PixelInt, 48, 0},
    // The alpha byte of a four-byte order is there whatever AlphaPresent says.
    {"AlphaByteWithoutAlphaPresent", AV_RGBA, AV_PixelInt, 0, 0, 12, AV_RGBA, AV_PixelInt, 48, 1},
    {"AlphaFirstWithoutAlphaPresent", AV_ABGR, AV_PixelInt, 0, 0, 0, AV_ABGR, AV_PixelInt, 48, 1},
};

// Each generated test is named after its row's name field.
INSTANTIATE_TEST_SUITE_P(Cases, CopyToEngine, ::testing::ValuesIn(kEngineCases),
                         [](const ::testing::TestParamInfo<EngineCase>& info) {
                             return std::string(info.param.name);
                         });

// AlphaSize 4 matches the 2 × 2 pixels, but the initialiser left AlphaData null, so no alpha plane
// is chosen.
TEST(ImageRecord, AlphaPlaneWithoutBufferIsNotSelected) {
    auto img = MarkedRecord(0);
    InitImageRecord(img.get(), AV_RGB, AV_PixelInt);
    img->Width = 2;
    img->Height = 2;
    img->Info.AlphaPresent = 1;
    img->Info.AlphaSize = 4;
    AE_Image engine;
    CopyImageToEngine(0, engine, *img);
    EXPECT_EQ(engine.alphaMode, 0);
    EXPECT_EQ(engine.alphaData, nullptr);
}

// 60000 × 60000 is already 3.6e9, beyond INT32_MAX, so dataSize is clamped to 2147483647 instead
// of wrapping.
TEST(ImageRecord, EngineDataSizeSaturates) {
    auto img = MarkedRecord(0);
    InitImageRecord(img.get(), AV_RGB, AV_PlaneInt);
    img->Width = 60000;
    img->Height = 60000;
    img->BytesPerLine = 60000;
    AE_Image engine;
    CopyImageToEngine(2, engine, *img);
    EXPECT_EQ(engine.dataSize, 2147483647);
}

}  // namespace
