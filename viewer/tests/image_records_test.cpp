// Record-level routines of the viewer's image-file code: allocation sizes,
// the red/blue swap, the layout wanted after decoding, the save resolution,
// the embedding rule, copies of metadata and pixels.
#include "viewer/driver/image_records.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "inifile/ini_file.h"
#include "support/image_record_holder.h"
#include "testing/temp_file.h"

namespace {

using viewer::ImageFileContext;
using viewer_testing::ImageRecordHolder;

// This gives the context's error text as UTF-8 so that failing asserts can print it.
std::string ErrorOf(const ImageFileContext& context) { return viewer::ErrorTextUtf8(context); }

// ---------------------------------------------------------------- allocation

struct AllocationRow {
    // result is the expected return code. bufferBytes is how many leading bytes must be zero after
    // allocation.
    const char* name;
    int32_t width, height, interleave, order;
    bool alpha;
    int32_t result;
    int32_t bytesPerLine;
    uint64_t bufferBytes;
};

class AllocateMemoryTable : public ::testing::TestWithParam<AllocationRow> {};

// On failure the context must hold an error text and Width must stay 0. On success the buffer
// starts zeroed and the alpha plane holds width times height bytes.
TEST_P(AllocateMemoryTable, SizesTheBufferByLayout) {
    const AllocationRow& row = GetParam();
    ImageFileContext context;
    ImageRecordHolder img;
    ASSERT_EQ(
        viewer::AllocateMemory(context, *img, row.width, row.height, row.interleave, row.order, row.alpha),
        row.result)
        << ErrorOf(context);
    if (row.result != 0) {
        EXPECT_FALSE(ErrorOf(context).empty());
        EXPECT_EQ(img->Width, 0);
        return;
    }
    EXPECT_EQ(img->BytesPerLine, row.bytesPerLine);
    EXPECT_EQ(img->Width, row.width);
    EXPECT_EQ(img->ColorOrder, row.order);
    std::vector<unsigned char> zeros(row.bufferBytes, 0);
    ASSERT_NE(img->Data, nullptr);
    EXPECT_EQ(std::memcmp(img->Data, zeros.data(), zeros.size()), 0);
    EXPECT_EQ(img->Info.AlphaPresent, row.alpha ? 1 : 0);
    EXPECT_EQ(img->Info.AlphaSize, row.alpha ? row.width * row.height : 0);
}

// The figures fit lines padded to a multiple of 16 bytes. RGB at 10 px is 30 bytes, padded to 32,
// times 5 rows gives 160. CMYK at 40 bytes pads to 48. Line interleaving gives 10 bytes padded to
// 16, times 3 channels times 5 rows, which is 240. A negative width gives -8, and an alpha order
// with line interleaving gives -19.
INSTANTIATE_TEST_SUITE_P(
    Viewer, AllocateMemoryTable,
    ::testing::Values(AllocationRow{"Rgb10x5", 10, 5, AV_PixelInt, AV_RGB, false, 0, 32, 160},
                      AllocationRow{"Rgb16x5", 16, 5, AV_PixelInt, AV_RGB, false, 0, 48, 240},
                      AllocationRow{"Grey10x5", 10, 5, AV_PixelInt, AV_Gray, false, 0, 32, 160},
                      AllocationRow{"Cmyk10x5", 10, 5, AV_PixelInt, AV_CMYK, false, 0, 48, 240},
                      AllocationRow{"RgbaWithPlane", 10, 5, AV_PixelInt, AV_RGBA, true, 0, 48, 240},
                      AllocationRow{"LineInterleaved", 10, 5, AV_LineInt, AV_RGB, false, 0, 16, 240},
                      AllocationRow{"NegativeWidth", -1, 5, AV_PixelInt, AV_RGB, false, -8, 0, 0},
                      AllocationRow{"AlphaOrderInLines", 10, 5, AV_LineInt, AV_RGBA, false, -19, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A second allocation of the same size must keep both the pixel and the alpha buffers, at the same
// addresses and with their bytes.
TEST(ViewerAllocateMemory, KeepsABufferOfTheSameSizeWithItsContents) {
    ImageFileContext context;
    ImageRecordHolder img;
    ASSERT_EQ(viewer::AllocateMemory(context, *img, 10, 5, AV_PixelInt, AV_RGB, true), 0);
    unsigned char* pixels = img->Data;
    unsigned char* alpha = img->Info.AlphaData;
    pixels[7] = 42;
    alpha[3] = 9;
    ASSERT_EQ(viewer::AllocateMemory(context, *img, 10, 5, AV_PixelInt, AV_RGB, true), 0);
    EXPECT_EQ(img->Data, pixels);
    EXPECT_EQ(img->Info.AlphaData, alpha);
    EXPECT_EQ(img->Data[7], 42);
    EXPECT_EQ(img->Info.AlphaData[3], 9);
}

// ---------------------------------------------------------------- red/blue swap

struct SwapRow {
    const char* name;
    int32_t order, interleave;
    int32_t result;
    int32_t swappedOrder;
    // Rows with result 1 are swapped; the line-interleaved row expects 0 and leaves both bytes and
    // order unchanged.
    std::vector<unsigned char> before, after;  // one pixel
};

class SwapRedBlueTable : public ::testing::TestWithParam<SwapRow> {};

TEST_P(SwapRedBlueTable, ExchangesTheBytesAroundGreenAndRelabels) {
    const SwapRow& row = GetParam();
    ImageFileContext context;
    ImageRecordHolder img;
    // The record is allocated pixel-interleaved and only then relabelled, so the refused row tests
    // SwapRedBlue alone, not the allocator.
    ASSERT_EQ(viewer::AllocateMemory(context, *img, 1, 1, AV_PixelInt, row.order, false), 0);
    std::memcpy(img->Data, row.before.data(), row.before.size());
    img->Interleave = row.interleave;
    EXPECT_EQ(viewer::SwapRedBlue(context, *img), row.result);
    EXPECT_EQ(img->ColorOrder, row.swappedOrder);
    EXPECT_EQ(std::vector<unsigned char>(img->Data, img->Data + row.after.size()), row.after);
    // Its own inverse.
    if (row.result == 1) {
        // Swapping a second time must restore both the colour order and the bytes.
        viewer::SwapRedBlue(context, *img);
        EXPECT_EQ(img->ColorOrder, row.order);
        EXPECT_EQ(std::vector<unsigned char>(img->Data, img->Data + row.before.size()), row.before);
    }
}

// With alpha first, only the second and fourth bytes change places, so {1,2,3,4} becomes
// {1,4,3,2}. Grey reports 1 but changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Viewer, SwapRedBlueTable,
    ::testing::Values(SwapRow{"BgrToRgb", AV_BGR, AV_PixelInt, 1, AV_RGB, {1, 2, 3}, {3, 2, 1}},
                      SwapRow{"RgbToBgr", AV_RGB, AV_PixelInt, 1, AV_BGR, {1, 2, 3}, {3, 2, 1}},
                      SwapRow{"BgraToRgba", AV_BGRA, AV_PixelInt, 1, AV_RGBA, {1, 2, 3, 4}, {3, 2, 1, 4}},
                      SwapRow{"AbgrToArgb", AV_ABGR, AV_PixelInt, 1, AV_ARGB, {1, 2, 3, 4}, {1, 4, 3, 2}},
                      SwapRow{"GreyUnchanged", AV_Gray, AV_PixelInt, 1, AV_Gray, {1, 2, 3}, {1, 2, 3}},
                      SwapRow{"LineInterleavedRefused", AV_RGB, AV_LineInt, 0, AV_RGB, {1, 2, 3}, {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- wanted layout

TEST(ViewerConvertToWantedLayout, SwapsForOrderZeroAndSplitsLines) {
    ImageFileContext context;
    // The wanted layout lives in the context and is applied by ConvertToWantedLayout. Here that is
    // BGR order with line interleaving.
    viewer::SetImageLayout(context, AV_BGR, AV_LineInt);
    ImageRecordHolder img;
    ASSERT_EQ(viewer::AllocateMemory(context, *img, 2, 1, AV_PixelInt, AV_RGB, false), 0);
    const unsigned char pixels[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(img->Data, pixels, 6);
    ASSERT_EQ(viewer::ConvertToWantedLayout(context, *img), 0);
    EXPECT_EQ(img->ColorOrder, AV_BGR);
    EXPECT_EQ(img->Interleave, AV_LineInt);
    // Channel lines in memory order of the wanted colour order: blue, green, red.
    const std::vector<unsigned char> lines(img->Data, img->Data + 6);
    // The RGB pixels (1,2,3) and (4,5,6) split into one line per channel: blue 3,6, then green
    // 2,5, then red 1,4.
    EXPECT_EQ(lines, (std::vector<unsigned char>{3, 6, 2, 5, 1, 4}));
}

TEST(ViewerConvertToWantedLayout, RefusesAnEmptyImage) {
    ImageFileContext context;
    ImageRecordHolder img;
    // A record with no pixels gives -1.
    EXPECT_EQ(viewer::ConvertToWantedLayout(context, *img), -1);
}

TEST(ViewerSetImageLayout, KeepsTheStoredOrderForOtherValues) {
    ImageFileContext context;
    viewer::SetImageLayout(context, AV_RGB, AV_PixelInt);
    // The grey order is ignored here while the interleave still changes, so the context ends up
    // with RGB and plane interleaving.
    viewer::SetImageLayout(context, AV_Gray, AV_PlaneInt);
    EXPECT_EQ(context.colorOrder, AV_RGB);
    EXPECT_EQ(context.interleave, AV_PlaneInt);
}

// ---------------------------------------------------------------- save resolution

struct ResolutionRow {
    // The image's own unit and resolution, whether a resize was applied, and the unit and
    // resolution the save should use. The rows named NoResolution use unit -32768 with -1 values.
    const char* name;
    int32_t mode;
    int32_t imageUnit;
    float imageX, imageY;
    bool resized;
    int32_t unit;
    double x, y;
};

class SaveResolutionTable : public ::testing::TestWithParam<ResolutionRow> {};

TEST_P(SaveResolutionTable, ChoosesByMode) {
    const ResolutionRow& row = GetParam();
    ImageFileContext context;
    context.DPIResolutionSaveMode = row.mode;
    ImageRecordHolder img;
    img->Info.ResolutionUnit = row.imageUnit;
    img->Info.ResolutionX = row.imageX;
    img->Info.ResolutionY = row.imageY;
    img->ResizeApplied = row.resized ? 1 : 0;
    // Fixed factors make the resize visible: 300 * 0.5 = 150 across and 300 * 0.25 = 75 down.
    img->ResizeFactorX = 0.5;
    img->ResizeFactorY = 0.25;
    double x = 0.0, y = 0.0;
    EXPECT_EQ(viewer::GetSaveResolution(context, *img, x, y), row.unit);
    EXPECT_DOUBLE_EQ(x, row.x);
    EXPECT_DOUBLE_EQ(y, row.y);
}

// Mode 0 keeps the image's resolution or falls back to 72 in unit 1. Modes 1 and 5 write nothing
// without a usable resolution. Mode 2 always gives 72, mode 3 never writes one, and mode 4 scales
// only resized images.
INSTANTIATE_TEST_SUITE_P(
    Viewer, SaveResolutionTable,
    ::testing::Values(
        ResolutionRow{"Mode0NoResolutionGivesDefault", 0, -32768, -1.f, -1.f, false, 1, 72, 72},
        ResolutionRow{"Mode0KeepsOwnCentimetres", 0, 2, 118.f, 120.f, false, 2, 118, 120},
        ResolutionRow{"Mode1NoResolutionWritesNone", 1, -32768, -1.f, -1.f, false, -32768, -1, -1},
        ResolutionRow{"Mode1UnitNoneWritesNone", 1, 0, 300.f, 300.f, false, -32768, -1, -1},
        ResolutionRow{"Mode2AlwaysDefault", 2, 2, 118.f, 118.f, false, 1, 72, 72},
        ResolutionRow{"Mode3NeverWrites", 3, 1, 300.f, 300.f, false, -32768, -1, -1},
        ResolutionRow{"Mode4ScalesResized", 4, 1, 300.f, 300.f, true, 1, 150, 75},
        ResolutionRow{"Mode4KeepsUnresized", 4, 1, 300.f, 300.f, false, 1, 300, 300},
        ResolutionRow{"Mode5NoResolutionWritesNone", 5, -32768, -1.f, -1.f, true, -32768, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- embedding

struct EmbedRow {
    // The bytes are stored as the record's profile. A nonzero cmsError stands in for a
    // colour-management failure on the record.
    const char* name;
    std::string bytes;
    int32_t cmsError;
    int32_t embed;
};

class ShouldEmbedTable : public ::testing::TestWithParam<EmbedRow> {};

TEST_P(ShouldEmbedTable, EmbedsRealProfilesOnly) {
    const EmbedRow& row = GetParam();
    ImageFileContext context;
    ImageRecordHolder img;
    ASSERT_EQ(viewer::SetImageIccProfile(context, *img, false,
                                         reinterpret_cast<const unsigned char*>(row.bytes.data()),
                                         int32_t(row.bytes.size())),
              0);
    img->CmsError = row.cmsError;
    EXPECT_EQ(viewer::ShouldEmbedOutputProfile(context, *img), row.embed);
}

// The default Gray and CMYK keywords are not embedded, while an exact "Use Lab" is. Padded with
// NULs to length 10 it is not, so the keyword match depends on the stored length. An empty profile
// is never embedded, and a 3000-byte one only without a CMS error.
INSTANTIATE_TEST_SUITE_P(Viewer, ShouldEmbedTable,
                         ::testing::Values(EmbedRow{"GreyKeyword", "Use default Gray", 0, 0},
                                           EmbedRow{"CmykKeyword", "Use default CMYK", 0, 0},
                                           EmbedRow{"LabKeyword", "Use Lab", 0, 1},
                                           EmbedRow{"LabKeywordPadded", std::string("Use Lab\0\0\0", 10), 0,
                                                    0},
                                           EmbedRow{"Profile", std::string(3000, 'p'), 0, 1},
                                           EmbedRow{"ProfileAfterCmsError", std::string(3000, 'p'), 5, 0},
                                           EmbedRow{"Empty", "", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- copies

TEST(ViewerCopyMetaData, ReallocatesTheAlphaPlaneToTheSourceLength) {
    // The destination's alpha plane is 5x4 = 20 bytes and the source's is 4x3 = 12, so the copy
    // must shrink it to the source's length.
    ImageFileContext context;
    ImageRecordHolder source, destination;
    ASSERT_EQ(viewer::AllocateMemory(context, *source, 4, 3, AV_PixelInt, AV_RGB, true), 0);
    ASSERT_EQ(viewer::AllocateMemory(context, *destination, 5, 4, AV_PixelInt, AV_RGB, true), 0);
    for (int i = 0; i < 12; ++i) source->Info.AlphaData[i] = static_cast<unsigned char>(i + 1);
    std::strcpy(source->FileName, "/photos/in.jpg");
    source->Info.Flash = 9;
    source->Info.AlreadyProcessed = 1;
    source->Info.ResolutionUnit = 2;
    source->Info.FileFormat = AV_FormatJPEG;
    const unsigned char profile[4] = {1, 2, 3, 4};
    // The true argument stores the bytes as the input profile, which is the one checked after the
    // copy.
    ASSERT_EQ(viewer::SetImageIccProfile(context, *source, true, profile, 4), 0);

    ASSERT_EQ(viewer::CopyMetaData(context, *source, *destination), 0);
    EXPECT_EQ(destination->Info.AlphaSize, 12);
    EXPECT_EQ(std::memcmp(destination->Info.AlphaData, source->Info.AlphaData, 12), 0);
    EXPECT_STREQ(destination->FileName, "/photos/in.jpg");
    EXPECT_EQ(destination->Info.Flash, 9);
    EXPECT_EQ(destination->Info.AlreadyProcessed, 1);
    EXPECT_EQ(destination->Info.ResolutionUnit, 2);
    EXPECT_EQ(destination->Info.FileFormat, AV_FormatJPEG);
    ASSERT_EQ(destination->Info.IccInputProfileSize, 4);
    // The copy must own its profile bytes rather than share the source's pointer.
    EXPECT_NE(destination->Info.IccInputProfile, source->Info.IccInputProfile);
    EXPECT_EQ(std::memcmp(destination->Info.IccInputProfile, profile, 4), 0);
    // The pixels are not part of the metadata.
    EXPECT_EQ(destination->Width, 5);
}

// CreateCopy must also give the destination its own pixel buffer, with the source's geometry,
// colour order and file name.
TEST(ViewerCreateCopy, CopiesPixelsGeometryAndMetadata) {
    ImageFileContext context;
    ImageRecordHolder source, destination;
    ASSERT_EQ(viewer::AllocateMemory(context, *source, 3, 2, AV_PixelInt, AV_BGR, false), 0);
    for (int i = 0; i < source->BytesPerLine * source->Height; ++i)
        source->Data[i] = static_cast<unsigned char>(i);
    std::strcpy(source->FileName, "in.png");
    ASSERT_EQ(viewer::CreateCopy(context, *source, *destination), 0);
    EXPECT_EQ(destination->Width, 3);
    EXPECT_EQ(destination->Height, 2);
    EXPECT_EQ(destination->ColorOrder, AV_BGR);
    EXPECT_NE(destination->Data, source->Data);
    EXPECT_EQ(std::memcmp(destination->Data, source->Data, size_t(source->BytesPerLine) * 2), 0);
    EXPECT_STREQ(destination->FileName, "in.png");
}

TEST(ViewerFreeImageMemory, ReleasesEverythingAndKeepsTheLayout) {
    ImageFileContext context;
    ImageRecordHolder img;
    ASSERT_EQ(viewer::AllocateMemory(context, *img, 3, 2, AV_PixelInt, AV_BGR, true), 0);
    const unsigned char profile[3] = {1, 2, 3};
    viewer::SetImageIccProfile(context, *img, false, profile, 3);
    std::strcpy(img->FileName, "x.jpg");
    img->Info.Flash = 1;
    // Landmark arrays as the library hangs them on processed records (the
    // leak check fails when they are not freed).
    img->Faces[0].Landmarks = std::malloc(12);
    img->Faces[0].LandmarkCount = 3;
    img->Faces[127].Landmarks = std::malloc(24);
    img->Faces[127].LandmarkCount = 6;
    // Everything is released and reset: pixels, alpha, profile, file name, face landmarks and
    // counts, and Flash back to -32768. The colour order is kept.
    viewer::FreeImageMemory(context, *img);
    EXPECT_EQ(img->Faces[0].Landmarks, nullptr);
    EXPECT_EQ(img->Faces[127].LandmarkCount, 0);
    EXPECT_EQ(img->Data, nullptr);
    EXPECT_EQ(img->Width, 0);
    EXPECT_EQ(img->Info.AlphaData, nullptr);
    EXPECT_EQ(img->Info.IccOutputProfile, nullptr);
    EXPECT_EQ(img->Info.IccOutputProfileSize, 0);
    EXPECT_EQ(img->FileName[0], 0);
    EXPECT_EQ(img->Info.Flash, -32768);
    EXPECT_EQ(img->ColorOrder, AV_BGR);
}

TEST(ViewerWidenImageLines, MovesEachLineToTheStartOfALongerOne) {
    ImageFileContext context;
    ImageRecordHolder img;
    ASSERT_EQ(viewer::AllocateMemory(context, *img, 8, 2, AV_PixelInt, AV_RGB, false), 0);
    ASSERT_EQ(img->BytesPerLine, 32);
    img->Data[32] = 77;
    // The first byte of the second line moves from offset 32 to 40, the start of the widened line.
    ASSERT_EQ(viewer::WidenImageLines(context, *img, 5), 0);
    EXPECT_EQ(img->BytesPerLine, 40);
    EXPECT_EQ(img->Data[40], 77);
    // A request for a shorter line than the current one succeeds and leaves 40.
    EXPECT_EQ(viewer::WidenImageLines(context, *img, 4), 0);
    EXPECT_EQ(img->BytesPerLine, 40);
    img->Interleave = AV_LineInt;
    // Line-interleaved data is refused with -19, the same code as the refused allocation above.
    EXPECT_EQ(viewer::WidenImageLines(context, *img, 8), -19);
}

// ---------------------------------------------------------------- profiles and files

std::vector<unsigned char> SaveProfile(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<unsigned char> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// The order comes from the profile's colour space: RGB, Lab or Gray. Bytes that do not parse as a
// profile, and a null pointer, give false.
TEST(ViewerGetProfileColorOrder, NamesTheOrderOfTheProfilesSpace) {
    ImageFileContext context;
    viewer::SetImageLayout(context, AV_RGB, AV_PixelInt);
    int32_t order = -1;
    const auto srgb = SaveProfile(cmsCreate_sRGBProfile());
    ASSERT_TRUE(viewer::GetProfileColorOrder(context, srgb.data(), int32_t(srgb.size()), order));
    EXPECT_EQ(order, AV_RGB);
    const auto lab = SaveProfile(cmsCreateLab4Profile(nullptr));
    ASSERT_TRUE(viewer::GetProfileColorOrder(context, lab.data(), int32_t(lab.size()), order));
    EXPECT_EQ(order, AV_Lab);
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    const auto grey = SaveProfile(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    ASSERT_TRUE(viewer::GetProfileColorOrder(context, grey.data(), int32_t(grey.size()), order));
    EXPECT_EQ(order, AV_Gray);
    const unsigned char garbage[200] = {1, 2, 3};
    EXPECT_FALSE(viewer::GetProfileColorOrder(context, garbage, 200, order));
    EXPECT_FALSE(viewer::GetProfileColorOrder(context, nullptr, 0, order));
}

class ViewerReadFileToMemory : public testing_support::TempFileTest {
  protected:
    // The fixture creates a temporary file named profile.icc, filled through Write.
    ViewerReadFileToMemory() : TempFileTest("zv_read_", "profile.icc") {}
};

// The length leaves out the NUL that ends the data. The buffer belongs to the context, which is
// why data equals context.fileBuffer.
TEST_F(ViewerReadFileToMemory, KeepsTheBytesWithATerminatorUntilTheNextCall) {
    Write("abc");
    ImageFileContext context;
    const unsigned char* data = nullptr;
    uint64_t length = 0;
    ASSERT_EQ(viewer::ReadFileToMemory(context, file_.c_str(), data, length), 0);
    EXPECT_EQ(length, 3u);
    EXPECT_STREQ(reinterpret_cast<const char*>(data), "abc");
    EXPECT_EQ(context.fileBuffer, data);
    const std::u16string missing = file_ + u".missing";
    // A failed read gives -7 and clears both the output pointer and the context's buffer, so
    // nothing from the earlier read stays reachable. An empty path fails the same way.
    EXPECT_EQ(viewer::ReadFileToMemory(context, missing.c_str(), data, length), -7);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(context.fileBuffer, nullptr);
    EXPECT_EQ(viewer::ReadFileToMemory(context, u"", data, length), -7);
}

}  // namespace
