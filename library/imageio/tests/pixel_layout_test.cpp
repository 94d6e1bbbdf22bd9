/*
 * Tests the conversions between pixel, line and plane interleave of an AV_Image, as well as
 * SwapRedBlue and ConvertToRequestedLayout. TestImage owns a malloc'd buffer pre-filled with kPad,
 * and FillPixels writes a known Sample for each channel of each pixel. ExpectLayout reads the
 * buffer back with the address rule of whichever interleave the record claims, and it requires
 * zero fill bytes. Refusal tests go through ExpectRefused, which demands -8, an exact message and
 * an unchanged record.
 */
#include "imageio/pixel_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Fill for fresh buffers, distinct from the zero fill that conversions write, so stray bytes show
// up; the SwapRedBlue tests use it to see line padding left untouched.
constexpr uint8_t kPad = 0xEE;

// Gives a distinct value per channel and position, kept to 8 bits: channel 1 at x 2, y 0 gives 14
// + 101 + 13 = 128.
uint8_t Sample(int c, int x, int y) { return static_cast<uint8_t>(y * 31 + x * 7 + c * 101 + 13); }

// An AV_Image whose buffer comes from malloc, as the conversions expect.
struct TestImage {
    AV_Image img{};
    TestImage(int order, int width, int height, int bpl, int interleave = AV_PixelInt, size_t bytes = 0) {
        img.Width = width;
        img.Height = height;
        img.BytesPerLine = bpl;
        img.ColorOrder = order;
        img.Interleave = interleave;
        // The default size is bytes per line x height, four times that for line or plane
        // interleave to hold up to four channel lines per row; RGB 4 x 2 with lines of 16 gets 128
        // bytes. Tests with a zero dimension pass a size so the buffer is not empty.
        if (bytes == 0) bytes = static_cast<size_t>(bpl) * height * (interleave == AV_PixelInt ? 1 : 4);
        img.Data = static_cast<uint8_t*>(std::malloc(bytes));
        std::memset(img.Data, kPad, bytes);
    }
    // Frees whatever Data points to at the end, which may be a buffer a conversion put in place,
    // so tests that null Data put the original back first.
    ~TestImage() { std::free(img.Data); }
    TestImage(const TestImage&) = delete;
    TestImage& operator=(const TestImage&) = delete;
};

// Pixel-interleaved image with known samples and padded lines.
void FillPixels(AV_Image& img, int channels) {
    // The channels of a pixel are adjacent at y x bytes per line + x x channels + c; bytes past
    // width x channels keep kPad.
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x)
            for (int c = 0; c < channels; ++c)
                img.Data[y * img.BytesPerLine + x * channels + c] = Sample(c, x, y);
}

// Checks the whole buffer of img against the layout it claims, including
// zero fill bytes after each (channel) line.
void ExpectLayout(const AV_Image& img, int channels) {
    // Line interleave stores each row as channels consecutive lines, channel c at (y x channels +
    // c) x bpl. Plane interleave gives channel c Height lines, row y at (c x Height + y) x bpl.
    // Bytes from the used length up to bpl must be zero, so a 5-wide plane line of 8 has fill at 5
    // to 7.
    const int bpl = img.BytesPerLine;
    for (int y = 0; y < img.Height; ++y) {
        for (int c = 0; c < channels; ++c) {
            const uint8_t* line = nullptr;
            int step = 1;
            int used = img.Width;
            if (img.Interleave == AV_PixelInt) {
                line = img.Data + y * bpl + c;
                step = channels;
                used = img.Width * channels;
            } else if (img.Interleave == AV_LineInt) {
                line = img.Data + (y * channels + c) * bpl;
            } else {
                line = img.Data + (c * img.Height + y) * bpl;
            }
            for (int x = 0; x < img.Width; ++x)
                ASSERT_EQ(line[x * step], Sample(c, x, y)) << "c=" << c << " x=" << x << " y=" << y;
            // In pixel form line points at channel c inside the row, so it steps back c bytes to
            // check the fill from the row start.
            const uint8_t* lineStart = img.Interleave == AV_PixelInt ? line - c : line;
            for (int b = used; b < bpl; ++b) ASSERT_EQ(lineStart[b], 0) << "fill byte " << b << " y=" << y;
        }
    }
}

struct Order {
    const char* name;
    int order;
    int channels;
};

const Order kConvertibleOrders[] = {
    {"BGR", AV_BGR, 3}, {"RGB", AV_RGB, 3}, {"CMYK", AV_CMYK, 4}, {"Lab", AV_Lab, 3}};

class RoundTrip : public ::testing::TestWithParam<Order> {};

TEST_P(RoundTrip, PixelLinePixelIsByteExact) {
    const Order o = GetParam();
    for (int width : {1, 5, 8, 13}) {
        SCOPED_TRACE(width);
        // Source lines carry 3 padding bytes that the line form drops: bpl becomes width, and back
        // in pixel form it is width x channels.
        TestImage t(o.order, width, 3, width * o.channels + 3);
        FillPixels(t.img, o.channels);
        std::string msg;
        ASSERT_EQ(PixelToLineInt(t.img, msg), 0) << msg;
        EXPECT_EQ(t.img.BytesPerLine, width);
        EXPECT_EQ(t.img.Interleave, AV_LineInt);
        EXPECT_EQ(t.img.ColorOrder, o.order);
        ExpectLayout(t.img, o.channels);
        ASSERT_EQ(LineToPixelInt(t.img, msg), 0) << msg;
        EXPECT_EQ(t.img.BytesPerLine, width * o.channels);
        EXPECT_EQ(t.img.Interleave, AV_PixelInt);
        ExpectLayout(t.img, o.channels);
    }
}

TEST_P(RoundTrip, PixelPlanePixelIsByteExact) {
    const Order o = GetParam();
    for (int width : {1, 5, 8, 13}) {
        SCOPED_TRACE(width);
        TestImage t(o.order, width, 3, width * o.channels + 2);
        FillPixels(t.img, o.channels);
        std::string msg;
        ASSERT_EQ(PixelToPlaneInt(t.img, msg), 0) << msg;
        // Plane lines round the width up to a multiple of 8, so width 13 gives 16. The pixel form
        // keeps that padding, 16 x 3 = 48 for RGB.
        const int planeBpl = (width + 7) / 8 * 8;
        EXPECT_EQ(t.img.BytesPerLine, planeBpl);
        EXPECT_EQ(t.img.Interleave, AV_PlaneInt);
        ExpectLayout(t.img, o.channels);
        ASSERT_EQ(PlaneToPixelInt(t.img, msg), 0) << msg;
        EXPECT_EQ(t.img.BytesPerLine, planeBpl * o.channels);
        EXPECT_EQ(t.img.Interleave, AV_PixelInt);
        EXPECT_EQ(t.img.ColorOrder, o.order);
        ExpectLayout(t.img, o.channels);
    }
}

INSTANTIATE_TEST_SUITE_P(ConvertibleOrders, RoundTrip, ::testing::ValuesIn(kConvertibleOrders),
                         [](const ::testing::TestParamInfo<Order>& info) {
                             return std::string(info.param.name);
                         });

using Conversion = int32_t (*)(AV_Image&, std::string&);
// sourceInterleave is the layout each conversion accepts, so the refusal tests can build input
// that is otherwise valid.
struct Op {
    const char* name;
    Conversion fn;
    int sourceInterleave;
};
const Op kOps[] = {{"LineToPixelInt", LineToPixelInt, AV_LineInt},
                   {"PlaneToPixelInt", PlaneToPixelInt, AV_PlaneInt},
                   {"PixelToLineInt", PixelToLineInt, AV_PixelInt},
                   {"PixelToPlaneInt", PixelToPlaneInt, AV_PixelInt}};

// Runs op on a record and expects -8, the given message and an untouched record.
void ExpectRefused(const Op& op, AV_Image& img, const std::string& expected) {
    AV_Image before;
    std::memcpy(&before, &img, sizeof img);
    std::vector<uint8_t> bytes;
    // Only the first 8 data bytes are snapshotted, none when Data is null; the record itself is
    // compared byte for byte, so any field change fails.
    const size_t n = img.Data != nullptr ? 8 : 0;
    if (n) bytes.assign(img.Data, img.Data + n);
    std::string msg;
    EXPECT_EQ(op.fn(img, msg), -8) << op.name;
    EXPECT_EQ(msg, expected);
    EXPECT_EQ(std::memcmp(&before, &img, sizeof img), 0) << op.name << " changed the record";
    if (n) {
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), img.Data));
    }
}

// Gray is refused with its own message even when every other field is valid.
TEST(PixelLayout, GrayIsRefusedByEveryConversion) {
    for (const Op& op : kOps) {
        TestImage t(AV_Gray, 4, 2, 8, op.sourceInterleave);
        ExpectRefused(op, t.img,
                      std::string(op.name) + " implementation for AV_Gray colororder still open. ");
    }
}

TEST(PixelLayout, EmptyImageGetsTheSizeMessage) {
    for (const Op& op : kOps) {
        for (int dims : {0, 1, 2}) {
            // dims picks which of width, height or bytes per line is zero; the buffer size is
            // fixed at 64 because the computed size would be zero.
            TestImage t(AV_RGB, dims == 0 ? 0 : 4, dims == 1 ? 0 : 2, dims == 2 ? 0 : 16, op.sourceInterleave,
                        64);
            ExpectRefused(op, t.img,
                          std::string(op.name) + " implementation for AV_Gray colororder still open. ");
        }
    }
}

TEST(PixelLayout, MissingBufferOrShortLinesAreRefused) {
    const std::string suffix = ". ";
    for (const Op& op : kOps) {
        TestImage t(AV_RGB, 4, 2, 16, op.sourceInterleave);
        uint8_t* keep = t.img.Data;
        // With Data null the bytes per line are large enough, so only the missing buffer can cause
        // the refusal.
        t.img.Data = nullptr;
        ExpectRefused(op, t.img,
                      "Image data missing or bytes per line too small in " + std::string(op.name) + suffix);
        t.img.Data = keep;
        // Pixel lines need 3 x width bytes, channel lines width bytes.
        t.img.BytesPerLine = op.sourceInterleave == AV_PixelInt ? 11 : 3;
        ExpectRefused(op, t.img,
                      "Image data missing or bytes per line too small in " + std::string(op.name) + suffix);
    }
}

TEST(PixelLayout, WrongSourceInterleaveIsRefused) {
    for (const Op& op : kOps) {
        const int other = op.sourceInterleave == AV_PixelInt ? AV_PlaneInt : AV_PixelInt;
        TestImage t(AV_RGB, 4, 2, 16, other);
        ExpectRefused(op, t.img, "Wrong interleave for " + std::string(op.name) + ". ");
    }
}

TEST(PixelLayout, AlphaOrdersAreRefused) {
    for (const Op& op : kOps) {
        for (int order : {AV_BGRA, AV_RGBA, AV_ABGR, AV_ARGB}) {
            TestImage t(order, 4, 2, 16, op.sourceInterleave);
            ExpectRefused(op, t.img, std::string(op.name) + " does not support alpha colororders. ");
        }
    }
}

TEST(PixelLayout, SizesBeyondTheRecordAreAllocationErrors) {
    // 4 channels x bytes per line do not fit the record's 32-bit field; the
    // source buffer is never read.
    TestImage line(AV_CMYK, 1, 1, 1, AV_LineInt, 64);
    // INT32_MAX / 2 times 4 CMYK channels, or times 3 RGB planes, exceeds the 32-bit bytes per
    // line of the pixel result.
    line.img.BytesPerLine = std::numeric_limits<int32_t>::max() / 2;
    ExpectRefused(kOps[0], line.img, "Memory allocation error in LineToPixelInt. ");
    TestImage plane(AV_RGB, 1, 1, 1, AV_PlaneInt, 64);
    plane.img.BytesPerLine = std::numeric_limits<int32_t>::max() / 2;
    ExpectRefused(kOps[1], plane.img, "Memory allocation error in PlaneToPixelInt. ");
}

TEST(PixelLayout, PlaneLinesAreRoundedToEightWithZeroFill) {
    TestImage t(AV_RGB, 5, 2, 16);
    FillPixels(t.img, 3);
    std::string msg;
    ASSERT_EQ(PixelToPlaneInt(t.img, msg), 0);
    // Width 5 rounds to 8, so each plane is 2 x 8 = 16 bytes and bytes 5 to 7 of each line are
    // zero.
    EXPECT_EQ(t.img.BytesPerLine, 8);
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(t.img.Data[plane * 16 + y * 8 + x], x < 5 ? Sample(plane, x, y) : 0);
}

TEST(PixelLayout, PixelToLineDropsSourcePadding) {
    // Source lines of 20 bytes hold 15 used bytes; the line form keeps only the width, 5.
    TestImage t(AV_BGR, 5, 2, 20);
    FillPixels(t.img, 3);
    std::string msg;
    ASSERT_EQ(PixelToLineInt(t.img, msg), 0);
    EXPECT_EQ(t.img.BytesPerLine, 5);
    ExpectLayout(t.img, 3);
}

TEST(PixelLayout, CmykLinesToPixelsKeepPaddedWidth) {
    TestImage t(AV_CMYK, 5, 2, 7, AV_LineInt);
    for (int y = 0; y < 2; ++y)
        for (int c = 0; c < 4; ++c)
            for (int x = 0; x < 5; ++x) t.img.Data[(y * 4 + c) * 7 + x] = Sample(c, x, y);
    std::string msg;
    ASSERT_EQ(LineToPixelInt(t.img, msg), 0);
    // Channel lines are 7 bytes for width 5, so the pixel form takes 4 x 7 = 28 bytes per line
    // rather than 4 x 5 = 20, and ExpectLayout requires bytes 20 to 27 to be zero.
    EXPECT_EQ(t.img.BytesPerLine, 28);
    ExpectLayout(t.img, 4);
}

TEST(PixelLayout, LineToPixelToLineEndsWithWidthAsBytesPerLine) {
    // Lines of 9 become pixel lines of 27 and then channel lines of 5; only bytes per line is
    // checked, so the buffer keeps kPad.
    TestImage t(AV_RGB, 5, 2, 9, AV_LineInt);
    std::string msg;
    ASSERT_EQ(LineToPixelInt(t.img, msg), 0);
    ASSERT_EQ(PixelToLineInt(t.img, msg), 0);
    EXPECT_EQ(t.img.BytesPerLine, 5);
}

TEST(SwapRedBlue, ExchangesColourBytesAndOrder) {
    struct Row {
        int order, partner, stride, first;
    };
    // first is the index of the lower colour byte that moves. Bytes 0 and 2 swap when alpha is
    // last or absent, 1 and 3 when alpha comes first. Lines of 3 x stride + 1 leave one kPad byte
    // that must survive.
    const Row rows[] = {{AV_BGR, AV_RGB, 3, 0},   {AV_RGB, AV_BGR, 3, 0},   {AV_BGRA, AV_RGBA, 4, 0},
                        {AV_RGBA, AV_BGRA, 4, 0}, {AV_ABGR, AV_ARGB, 4, 1}, {AV_ARGB, AV_ABGR, 4, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.order);
        TestImage t(r.order, 3, 2, 3 * r.stride + 1);
        FillPixels(t.img, r.stride);
        std::vector<uint8_t> before(t.img.Data, t.img.Data + 2 * t.img.BytesPerLine);
        SwapRedBlue(t.img);
        EXPECT_EQ(t.img.ColorOrder, r.partner);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const int p = y * t.img.BytesPerLine + x * r.stride;
                for (int b = 0; b < r.stride; ++b) {
                    int from = b;
                    if (b == r.first) from = r.first + 2;
                    if (b == r.first + 2) from = r.first;
                    EXPECT_EQ(t.img.Data[p + b], before[p + from]) << "byte " << b;
                }
            }
            EXPECT_EQ(t.img.Data[y * t.img.BytesPerLine + 3 * r.stride], kPad);
        }
        SwapRedBlue(t.img);
        EXPECT_EQ(t.img.ColorOrder, r.order);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), t.img.Data));
    }
}

TEST(SwapRedBlue, LeavesOtherImagesAlone) {
    struct Row {
        int order, interleave, bpl;
        bool nullData;
    };
    // Gray, CMYK and Lab orders, line and plane interleave, lines of 11 bytes for 4 RGB pixels
    // that need 12, and a null buffer must each leave order and bytes as they are.
    const Row rows[] = {{AV_Gray, AV_PixelInt, 8, false}, {AV_CMYK, AV_PixelInt, 16, false},
                        {AV_Lab, AV_PixelInt, 12, false}, {AV_RGB, AV_LineInt, 8, false},
                        {AV_RGB, AV_PlaneInt, 8, false},  {AV_RGB, AV_PixelInt, 11, false},
                        {AV_RGB, AV_PixelInt, 12, true}};
    for (const Row& r : rows) {
        TestImage t(r.order, 4, 2, r.bpl, r.interleave, 128);
        for (int i = 0; i < 16; ++i) t.img.Data[i] = static_cast<uint8_t>(i);
        uint8_t* keep = t.img.Data;
        if (r.nullData) t.img.Data = nullptr;
        SwapRedBlue(t.img);
        t.img.Data = keep;
        EXPECT_EQ(t.img.ColorOrder, r.order);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(t.img.Data[i], i);
    }
}

TEST(ConvertToRequestedLayout, RgbPixelsStayWhenRgbPixelsAreAsked) {
    TestImage t(AV_RGB, 4, 2, 12);
    FillPixels(t.img, 3);
    uint8_t* data = t.img.Data;
    std::string msg;
    EXPECT_EQ(ConvertToRequestedLayout(t.img, AV_RGB, AV_PixelInt, msg), 0);
    EXPECT_EQ(t.img.Data, data);
    EXPECT_EQ(t.img.ColorOrder, AV_RGB);
    ExpectLayout(t.img, 3);
}

TEST(ConvertToRequestedLayout, BgrRequestExchangesRedFirstImagesOnly) {
    struct Row {
        int order, expected;
    };
    const Row rows[] = {{AV_RGB, AV_BGR},   {AV_BGR, AV_BGR}, {AV_RGBA, AV_BGRA}, {AV_ARGB, AV_ABGR},
                        {AV_CMYK, AV_CMYK}, {AV_Lab, AV_Lab}, {AV_Gray, AV_Gray}};
    for (const Row& r : rows) {
        const int ch = LayoutChannelCount(r.order);
        TestImage t(r.order, 2, 2, 2 * ch);
        FillPixels(t.img, ch);
        std::string msg;
        EXPECT_EQ(ConvertToRequestedLayout(t.img, AV_BGR, AV_PixelInt, msg), 0);
        EXPECT_EQ(t.img.ColorOrder, r.expected);
        const bool swapped = r.order != r.expected;
        // For ARGB the red byte sits at index 1; after a swap it holds the sample of channel first
        // + 2.
        const int first = r.order == AV_ARGB ? 1 : 0;
        EXPECT_EQ(t.img.Data[first], swapped ? Sample(first + 2, 0, 0) : Sample(first, 0, 0));
    }
}

TEST(ConvertToRequestedLayout, ConvertsToTheAskedInterleave) {
    // Interleave 1 asks for lines, while 2 and the unknown 7 both end as planes rounded to 8 bytes
    // for width 5. Either way the first byte holds channel 2, so the red-blue swap ran too.
    for (int interleave : {1, 2, 7}) {
        TestImage t(AV_RGB, 5, 2, 15);
        FillPixels(t.img, 3);
        std::string msg;
        ASSERT_EQ(ConvertToRequestedLayout(t.img, AV_BGR, interleave, msg), 0) << msg;
        EXPECT_EQ(t.img.Interleave, interleave == AV_LineInt ? AV_LineInt : AV_PlaneInt);
        EXPECT_EQ(t.img.BytesPerLine, interleave == AV_LineInt ? 5 : 8);
        EXPECT_EQ(t.img.ColorOrder, AV_BGR);
        EXPECT_EQ(t.img.Data[0], Sample(2, 0, 0));
    }
}

TEST(ConvertToRequestedLayout, RefusesWithoutMessage) {
    struct Row {
        int width, height, interleave, bpl;
        bool nullData;
    };
    // Zero width or height, line-interleaved input, short lines and a null buffer each return -1
    // with no message and no swap.
    const Row rows[] = {{0, 2, AV_PixelInt, 12, false},
                        {4, 0, AV_PixelInt, 12, false},
                        {4, 2, AV_LineInt, 12, false},
                        {4, 2, AV_PixelInt, 11, false},
                        {4, 2, AV_PixelInt, 12, true}};
    for (const Row& r : rows) {
        TestImage t(AV_RGB, r.width, r.height, r.bpl, r.interleave, 128);
        uint8_t* keep = t.img.Data;
        if (r.nullData) t.img.Data = nullptr;
        std::string msg;
        EXPECT_EQ(ConvertToRequestedLayout(t.img, AV_BGR, AV_LineInt, msg), -1);
        EXPECT_TRUE(msg.empty());
        EXPECT_EQ(t.img.ColorOrder, AV_RGB);
        t.img.Data = keep;
    }
}

TEST(ConvertToRequestedLayout, FailedConversionKeepsTheExchange) {
    TestImage t(AV_RGBA, 2, 2, 8);
    std::string msg;
    // The BGR request swaps RGBA to BGRA first, then the plane conversion refuses the alpha order
    // with -8, and the swap is not undone.
    EXPECT_EQ(ConvertToRequestedLayout(t.img, AV_BGR, AV_PlaneInt, msg), -8);
    EXPECT_EQ(t.img.ColorOrder, AV_BGRA);
    EXPECT_EQ(t.img.Interleave, AV_PixelInt);
}

TEST(PixelLayout, ChannelCounts) {
    // The table gives the count for orders 0 to 8; 9, outside it, counts as 3.
    const int expected[] = {3, 3, 1, 4, 3, 4, 4, 4, 4};
    for (int order = 0; order <= 8; ++order) EXPECT_EQ(LayoutChannelCount(order), expected[order]) << order;
    EXPECT_EQ(LayoutChannelCount(9), 3);
}

}  // namespace
