// Buffer services of engine images: padded work images, the residual
// buffer's geometry and alignment, and the joining of channel lines.
#include "pipeline/image_buffers.h"

#include <gtest/gtest.h>

#include <vector>

#include "pipeline/engine_image.h"

namespace {

struct AllocationRow {
    const char* name;
    int width, height;
    int32_t order, interleave;
    bool alpha;
    uint64_t bytesPerLine;
    int32_t size;
    int32_t alphaMode;
};

class AllocateImagePixelsTest : public ::testing::TestWithParam<AllocationRow> {};

TEST_P(AllocateImagePixelsTest, PaddedAlignedRowsAndAlpha) {
    const AllocationRow& row = GetParam();
    AE_Image img;
    ASSERT_EQ(AllocateImagePixels(img, row.width, row.height, row.order, row.interleave, row.alpha), 0);
    EXPECT_EQ(img.bytesPerLine, row.bytesPerLine);
    EXPECT_EQ(img.dataSize, row.size);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(img.data) % 16, 0u);
    EXPECT_EQ(img.alphaMode, row.alphaMode);
    // alphaMode 1 keeps alpha inside the four-byte pixel; mode 2 adds a separate alphaData plane
    // for a three-byte order with alpha requested.
    EXPECT_EQ(img.alphaData != nullptr, row.alphaMode == 2);
    FreeImagePixels(img);
    EXPECT_EQ(img.data, nullptr);
    // FreeImagePixels also clears the geometry.
    EXPECT_EQ(img.width, 0u);
}

// Lines pad to a multiple of 16: 10 RGB pixels are 30 bytes, padded to 32, so 3 rows give 96;
// line-interleaved 10 pixels give 16 per channel line, 16 x 3 x 3 = 144; planar 20 pixels give 32
// x 2 x 3 = 192.
INSTANTIATE_TEST_SUITE_P(
    ImageBuffers, AllocateImagePixelsTest,
    ::testing::Values(AllocationRow{"RgbPixels", 10, 3, AV_RGB, AV_PixelInt, false, 32, 96, 0},
                      AllocationRow{"GreyPixels", 17, 2, AV_Gray, AV_PixelInt, false, 32, 64, 0},
                      AllocationRow{"RgbaPixels", 4, 2, AV_RGBA, AV_PixelInt, true, 16, 32, 1},
                      AllocationRow{"RgbWithAlphaPlane", 5, 5, AV_BGR, AV_PixelInt, true, 16, 80, 2},
                      AllocationRow{"RgbLines", 10, 3, AV_RGB, AV_LineInt, false, 16, 144, 0},
                      AllocationRow{"RgbPlanes", 20, 2, AV_RGB, AV_PlaneInt, false, 32, 192, 0}),
    [](const ::testing::TestParamInfo<AllocationRow>& info) { return info.param.name; });

struct ResidualRow {
    const char* name;
    int offset;             // misalignment of the pixels
    uint64_t bytesPerLine;  // of the image
    int32_t order;          // of the residual
    int32_t residualBytesPerLine;
};

class EnsureAlignedBufferTest : public ::testing::TestWithParam<ResidualRow> {};

TEST_P(EnsureAlignedBufferTest, GeometryAndAlignment) {
    const ResidualRow& row = GetParam();
    std::vector<uint8_t> pixels(64 * 8 + 16);
    AE_Image img;
    img.width = 10;
    img.height = 8;
    img.bytesPerLine = row.bytesPerLine;
    const uintptr_t base = reinterpret_cast<uintptr_t>(pixels.data());
    // Bytes to the next 16-byte boundary, e.g. 12 when the address ends in 4, then the row's
    // offset on top.
    img.data = pixels.data() + ((16 - base % 16) % 16) + row.offset;
    ASSERT_EQ(EnsureAlignedBuffer(img, row.order), 0);
    EXPECT_EQ(img.workBytesPerLine, row.residualBytesPerLine);
    // workLine keeps the image pixels' remainder modulo 16, and workSize adds those offset bytes
    // to line length x height.
    EXPECT_EQ(img.workSize, row.residualBytesPerLine * 8 + row.offset);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(img.workLine) % 16, uintptr_t(row.offset));
    EXPECT_EQ(img.workColorOrder, row.order);
    void* first = img.workAllocation;
    ASSERT_EQ(EnsureAlignedBuffer(img, row.order), 0);
    EXPECT_EQ(img.workAllocation, first) << "a buffer of the right size is reused";
    FreeResidualBuffer(img);
    img.data = nullptr;
}

// Three-byte orders keep the image's line length; four-byte orders need at least 4 x 10 = 40 bytes
// with the image's remainder modulo 16: 35 has remainder 3, so 51, while 48 already suffices.
INSTANTIATE_TEST_SUITE_P(ImageBuffers, EnsureAlignedBufferTest,
                         ::testing::Values(ResidualRow{"ThreeBytesAligned", 0, 32, AV_RGB, 32},
                                           ResidualRow{"ThreeBytesMisaligned", 5, 30, AV_BGR, 30},
                                           // 4 x 10 = 40 bytes: the smallest length with the
                                           // image's remainder modulo 16.
                                           ResidualRow{"FourBytesGrowAligned", 0, 32, AV_RGBA, 48},
                                           ResidualRow{"FourBytesGrowMisaligned", 3, 35, AV_ARGB, 51},
                                           ResidualRow{"FourBytesLongEnough", 0, 48, AV_CMYK, 48}),
                         [](const ::testing::TestParamInfo<ResidualRow>& info) { return info.param.name; });

TEST(EnsureAlignedBuffer, FourByteOrderOfPlanarImageIsRefused) {
    AE_Image img;
    ASSERT_EQ(AllocateImagePixels(img, 8, 4, AV_RGB, AV_PlaneInt, false), 0);
    ASSERT_EQ(EnsureAlignedBuffer(img, AV_RGB), 0);
    // 8 pixels pad to 16-byte planes: 16 x 4 rows x 3 planes.
    EXPECT_EQ(img.workSize, 16 * 4 * 3);
    // A four-byte order on a planar image fails with -4 and leaves no residual buffer.
    EXPECT_EQ(EnsureAlignedBuffer(img, AV_RGBA), -4);
    EXPECT_EQ(img.workLine, nullptr);
    EXPECT_EQ(img.workSize, 0);
    FreeImagePixels(img);
}

TEST(InterleavePlanes, LayoutsWriteTheirBytesOnly) {
    const uint8_t a[2] = {1, 2}, b[2] = {3, 4}, c[2] = {5, 6}, d[2] = {7, 8};
    const uint8_t* three[3] = {a, b, c};
    const uint8_t* four[4] = {a, b, c, d};
    std::vector<uint8_t> out(8, 9);
    // Mode 0 packs three bytes a pixel; mode 1 uses four-byte pixels and leaves the fourth byte,
    // mode 2 leaves the first; the four-plane form packs all four, overwriting every byte of the
    // earlier output.
    InterleaveThreePlanes(out.data(), three, 2, 0);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 3, 5, 2, 4, 6, 9, 9}));
    out.assign(8, 9);
    InterleaveThreePlanes(out.data(), three, 2, 1);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 3, 5, 9, 2, 4, 6, 9}));
    out.assign(8, 9);
    InterleaveThreePlanes(out.data(), three, 2, 2);
    EXPECT_EQ(out, (std::vector<uint8_t>{9, 1, 3, 5, 9, 2, 4, 6}));
    InterleaveFourPlanes(out.data(), four, 2);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 3, 5, 7, 2, 4, 6, 8}));
}

}  // namespace
