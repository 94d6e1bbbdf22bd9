/*
 * Checks the codec objects' defaults, the message buffer and AllocateMemory, which sizes the
 * AV_Image inside a fixtures::Record for a geometry, interleave, colour order and alpha flag. A
 * table of rows gives each call's expected result, bytes per line and buffer size, and failing
 * rows must leave the width at zero and set a message. A last test calls AllocateMemory again on
 * the same record to see when the buffer is reused.
 */
#include "imageio/load_image.h"

#include <gtest/gtest.h>

#include "imageio/tests/image_fixtures.h"

namespace {

using fixtures::Record;

TEST(CodecObject, StartsWithRgbPixelInterleaveAndEmptyMessage) {
    CAE_LoadPNG codec;
    EXPECT_EQ(codec.m_requestedOrder, AV_RGB);
    EXPECT_EQ(codec.m_requestedInterleave, AV_PixelInt);
    EXPECT_STREQ(codec.Message(), L"");
    EXPECT_EQ(codec.m_exif.RecordCount(), 0u);
    CAE_LoadJPG jpeg;
    EXPECT_EQ(jpeg.m_quality, 98);
}

TEST(CodecObject, MessageIsCutAtTheTextSize) {
    CAE_LoadImage codec;
    std::string longText(5000, 'x');
    codec.SetMessage("%s", longText.c_str());
    // A 5000-character text is cut to kMessageLength - 1 wide characters; the UTF-8 bytes C3 A4
    // become the single character U+00E4, and MessageUtf8 encodes it back.
    EXPECT_EQ(std::wcslen(codec.Message()), size_t(kMessageLength - 1));
    codec.SetMessage("Datei \xC3\xA4 %d", 3);
    EXPECT_STREQ(codec.Message(), L"Datei \u00e4 3");
    EXPECT_EQ(codec.MessageUtf8(), "Datei \xC3\xA4 3");
}

struct AllocationRow {
    const char* name;
    int32_t width, height, interleave, order;
    bool alpha;
    int32_t result, bytesPerLine;
    size_t bufferBytes;
};

class AllocateMemoryTest : public ::testing::TestWithParam<AllocationRow> {};

TEST_P(AllocateMemoryTest, SizesTheRecord) {
    const AllocationRow& row = GetParam();
    Record r;
    CAE_LoadImage codec;
    EXPECT_EQ(AllocateMemory(codec, r.img, row.width, row.height, row.interleave, row.order, row.alpha),
              row.result);
    if (row.result != 0) {
        EXPECT_EQ(r.img.Width, 0) << "geometry unchanged on failure";
        EXPECT_STRNE(codec.Message(), L"");
        return;
    }
    EXPECT_EQ(r.img.BytesPerLine, row.bytesPerLine);
    EXPECT_EQ(size_t(r.img.BytesPerLine) * r.img.Height * (row.interleave ? 3 : 1), row.bufferBytes);
    EXPECT_EQ(r.img.Width, row.width);
    EXPECT_EQ(r.img.ColorOrder, row.order);
    EXPECT_EQ(r.img.Info.AlphaPresent, row.alpha ? 1 : 0);
    EXPECT_EQ(r.img.Info.AlphaSize, row.alpha ? row.width * row.height : 0);
}

// Expected bytes per line are the used bytes rounded up to a multiple of 16: 10 RGB pixels need 30
// bytes and get 32, 10 CMYK or RGBA pixels need 40 and get 48, and one channel line of 10 gets 16.
// With interleave each row counts three lines, so the planes row expects 16 x 3 x 3 = 144 bytes.
INSTANTIATE_TEST_SUITE_P(
    Rows, AllocateMemoryTest,
    ::testing::Values(AllocationRow{"rgb", 10, 3, 0, AV_RGB, false, 0, 32, 96},
                      AllocationRow{"cmyk", 10, 3, 0, AV_CMYK, false, 0, 48, 144},
                      AllocationRow{"planes", 10, 3, 2, AV_RGB, false, 0, 16, 144},
                      AllocationRow{"rgba", 10, 3, 0, AV_RGBA, true, 0, 48, 144},
                      AllocationRow{"alpha_order_line", 10, 3, 1, AV_RGBA, false, -19, 0, 0},
                      AllocationRow{"negative", -1, 3, 0, AV_RGB, false, -8, 0, 0},
                      AllocationRow{"beyond_cap", 60000, 60000, 0, AV_RGB, false, -8, 0, 0},
                      AllocationRow{"line_too_long", INT32_MAX, 1, 0, AV_RGB, false, -8, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The same geometry reuses the buffer and keeps its bytes, a wider image gets a new zero-filled
// buffer, and a later call without alpha releases the alpha plane.
TEST(AllocateMemory, KeepsABufferOfTheRightSize) {
    Record r;
    CAE_LoadImage codec;
    ASSERT_EQ(AllocateMemory(codec, r.img, 10, 3, 0, AV_RGB, false), 0);
    unsigned char* first = r.img.Data;
    first[5] = 77;
    ASSERT_EQ(AllocateMemory(codec, r.img, 10, 3, 0, AV_RGB, false), 0);
    EXPECT_EQ(r.img.Data, first);
    EXPECT_EQ(r.img.Data[5], 77) << "kept, not cleared";
    ASSERT_EQ(AllocateMemory(codec, r.img, 20, 3, 0, AV_RGB, true), 0);
    EXPECT_EQ(r.img.Data[5], 0) << "a new buffer is zero-filled";
    ASSERT_EQ(AllocateMemory(codec, r.img, 20, 3, 0, AV_RGB, false), 0);
    EXPECT_EQ(r.img.Info.AlphaData, nullptr) << "without alpha the plane is released";
}

}  // namespace
