/*
 * Tests ApplyLutToImage on every layout in kLayouts against a core created for that layout's
 * interleave. Each pixel is checked against the scalar LookupLutRow result for the same source
 * pixel. Bytes that are not colour channels, such as an alpha byte or line padding, must keep
 * their old values. In-place runs must match separate-destination runs, and one OpenCV thread must
 * give the same bytes as four. ChannelAt turns a pixel's channel into a byte offset for each
 * interleave, so the checks never depend on how the kernel walks memory.
 */
#include "pipeline/lut_apply.h"

#include <gtest/gtest.h>

#include <memory>
#include <opencv2/core/utility.hpp>
#include <ostream>
#include <vector>

#include "lut_test_image.h"
#include "lut_test_tables.h"
#include "pipeline/enhance_core.h"
#include "pipeline/lut_apply_kernels.h"

namespace {

// One parameter row. pixelBytes and firstChannel are read only by the pixel-interleaved branch of
// ChannelAt, so the line- and plane-interleaved rows set them to 1 and 0.
struct Layout {
    const char* name;
    int32_t interleave;
    int32_t colorOrder;
    int32_t pixelBytes;    // bytes of one pixel (pixel-interleaved)
    int32_t firstChannel;  // byte of channel 0 within the pixel
};

const Layout kLayouts[] = {
    {"pixels_BGR", AV_PixelInt, AV_BGR, 3, 0}, {"pixels_RGB", AV_PixelInt, AV_RGB, 3, 0},
    {"pixels_BGRA", AV_PixelInt, 5, 4, 0},     {"pixels_RGBA", AV_PixelInt, 6, 4, 0},
    {"pixels_ABGR", AV_PixelInt, 7, 4, 1},     {"pixels_ARGB", AV_PixelInt, 8, 4, 1},
    {"lines_BGR", AV_LineInt, AV_BGR, 1, 0},   {"planes_RGB", AV_PlaneInt, AV_RGB, 1, 0},
};

// gtest calls this to print a parameter in failure messages, so a failing instance names its
// layout instead of dumping the struct's bytes.
void PrintTo(const Layout& row, std::ostream* os) { *os << row.name; }

// Offset of channel n of pixel (x, y).
size_t ChannelAt(const Layout& l, const AE_Image& im, uint64_t x, uint64_t y, int n) {
    switch (l.interleave) {
        case AV_LineInt:
            // Each image row takes three consecutive lines, one per channel, so a channel byte
            // sits x bytes into its line.
            return static_cast<size_t>((3 * y + n) * im.bytesPerLine + x);
        case AV_PlaneInt:
            // Channel n is a whole plane of height lines starting at line n × height.
            return static_cast<size_t>((n * im.height + y) * im.bytesPerLine + x);
        default:
            // Pixel-interleaved: firstChannel skips a leading byte such as alpha, and n then
            // counts channel bytes within the pixel.
            return static_cast<size_t>(y * im.bytesPerLine + x * l.pixelBytes + l.firstChannel + n);
    }
}

class ApplyLutToImageTest : public testing::TestWithParam<Layout> {
  protected:
    void SetUp() override {
        // A failed ASSERT in SetUp ends the test before the body runs, so the body never
        // dereferences a null core.
        core.reset(CAE_EnhanceCore::Create(GetParam().interleave));
        ASSERT_NE(core, nullptr);
    }
    // An odd width with padded lines.
    TestImage Image(uint64_t width, uint32_t seed) const {
        const Layout& l = GetParam();
        // Five bytes of padding follow each line. For example, width 13 with 4-byte pixels gives
        // bytesPerLine 57, and bytes 52 to 56 of every line must come through untouched. The seed
        // decides the random pixel content.
        return TestImage(width, 7, width * l.pixelBytes + 5, l.colorOrder, l.interleave, seed);
    }
    // Owned by the fixture and released after each test.
    std::unique_ptr<CAE_EnhanceCore> core;
};

// Every pixel is the scalar reference's lookup of the source pixel; every
// byte outside the channels (alpha, line padding) keeps its value.
TEST_P(ApplyLutToImageTest, MatchesTheScalarReferenceAndWritesOnlyTheChannels) {
    const Layout& l = GetParam();
    const std::vector<uint8_t> table = RandomTable(3);
    // Each width gets its own source seed, 10 + width, while the destination is always filled from
    // seed 99. Source and destination therefore differ in every channel byte and the writes show.
    for (uint64_t width : {1u, 13u, 37u, 101u}) {
        const TestImage src = Image(width, 10 + static_cast<uint32_t>(width));
        TestImage dst = Image(width, 99);
        // Snapshot taken before the call, so bytes that should not be written can be compared
        // afterwards.
        const std::vector<uint8_t> before = dst.pixels;
        ASSERT_EQ(ApplyLutToImage(*core, src.image, dst.image, table.data()), 0);

        // Marks every byte that holds a colour channel. The bytes left false are alpha or padding
        // and are checked against before below.
        std::vector<bool> channel(dst.pixels.size(), false);
        for (uint64_t y = 0; y < src.image.height; ++y)
            for (uint64_t x = 0; x < width; ++x) {
                uint8_t in[3], expected[3];
                for (int n = 0; n < 3; ++n) in[n] = src.pixels[ChannelAt(l, src.image, x, y, n)];
                // The reference is fed the source pixel as three one-byte rows, one per channel,
                // and writes the expected channel values through the scalar path.
                const uint8_t* rows[3] = {&in[0], &in[1], &in[2]};
                uint8_t* outs[3] = {&expected[0], &expected[1], &expected[2]};
                LookupLutRow(table.data(), rows, outs, 1, 1, KernelPath::Scalar);
                for (int n = 0; n < 3; ++n) {
                    const size_t at = ChannelAt(l, dst.image, x, y, n);
                    channel[at] = true;
                    ASSERT_EQ(dst.pixels[at], expected[n]) << "width " << width << " x " << x << " y " << y;
                }
            }
        // Every byte not marked as a channel must equal its value before the call.
        for (size_t i = 0; i < before.size(); ++i) {
            if (!channel[i]) {
                ASSERT_EQ(dst.pixels[i], before[i]) << "byte " << i << " width " << width;
            }
        }

        // In place gives the same image.
        TestImage same = src;
        // same is built by TestImage's copy constructor, which points image.data at same's own
        // pixels, so this run reads and writes one buffer.
        ASSERT_EQ(ApplyLutToImage(*core, same.image, same.image, table.data()), 0);
        // Only channel bytes are compared: same's alpha and padding came from the source, while
        // dst's came from seed 99.
        for (size_t i = 0; i < before.size(); ++i) {
            if (channel[i]) {
                ASSERT_EQ(same.pixels[i], dst.pixels[i]) << "in place, byte " << i;
            }
        }
    }
}

TEST_P(ApplyLutToImageTest, IdentityReproducesTheImageExactly) {
    // Width 257 with the core's identity table. Comparing the whole pixels vector covers channels,
    // alpha and padding at once.
    const TestImage src = Image(257, 4);
    TestImage dst = src;
    ASSERT_EQ(ApplyLutToImage(*core, src.image, dst.image, core->identityLut), 0);
    EXPECT_EQ(dst.pixels, src.pixels);
}

// Lines run in bands under OpenCV's threads: one and four threads give the
// same bytes, in place and not.
TEST_P(ApplyLutToImageTest, OneAndFourThreadsGiveIdenticalBytes) {
    const Layout& l = GetParam();
    const std::vector<uint8_t> table = RandomTable(5);
    // The source is built once. Each thread count then gets a fresh destination from seed 9 and a
    // fresh in-place copy, so both runs start from equal bytes.
    const TestImage src(203, 131, 203 * l.pixelBytes + 5, l.colorOrder, l.interleave, 8);
    // First index: one thread or four. Second index: separate destination (0) or in place (1).
    std::vector<uint8_t> results[2][2];
    for (int i = 0; i < 2; ++i) {
        cv::setNumThreads(i == 0 ? 1 : 4);
        TestImage dst(203, 131, 203 * l.pixelBytes + 5, l.colorOrder, l.interleave, 9);
        ASSERT_EQ(ApplyLutToImage(*core, src.image, dst.image, table.data()), 0);
        results[i][0] = dst.pixels;
        TestImage same = src;
        ASSERT_EQ(ApplyLutToImage(*core, same.image, same.image, table.data()), 0);
        results[i][1] = same.pixels;
    }
    // A negative count restores OpenCV's default thread count, so later tests do not run with four
    // threads.
    cv::setNumThreads(-1);
    EXPECT_EQ(results[0][0], results[1][0]);
    EXPECT_EQ(results[0][1], results[1][1]);
    // Proves the random table really changed the image, so the equalities above are not between
    // two untouched buffers.
    EXPECT_NE(results[0][1], src.pixels);
}

// Instance names come from Layout::name, such as pixels_BGR. gtest accepts only letters, digits
// and underscores there, which all the names use.
INSTANTIATE_TEST_SUITE_P(Layouts, ApplyLutToImageTest, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) { return info.param.name; });

TEST(ApplyLutToImage, RefusesImagesThatDoNotMatchOrAreTooShort) {
    std::unique_ptr<CAE_EnhanceCore> core(CAE_EnhanceCore::Create(AV_PixelInt));
    struct Row {
        const char* name;
        uint64_t dstWidth, dstHeight, dstBytesPerLine;
        uint64_t srcBytesPerLine;
        int32_t colorOrder;
    };
    // Each row breaks one rule. The first three differ from the 10 × 4 source in width, height or
    // bytes per line. The last two give lines one byte short: 10 pixels × 3 bytes = 30 > 29, and
    // 10 × 4 = 40 > 39 for order 6, the order kLayouts pairs with 4-byte pixels.
    const Row rows[] = {
        {"widths differ", 9, 4, 40, 40, AV_BGR},
        {"heights differ", 10, 3, 40, 40, AV_BGR},
        {"bytes per line differ", 10, 4, 48, 40, AV_BGR},
        {"lines shorter than 3 bytes a pixel", 10, 4, 29, 29, AV_BGR},
        {"lines shorter than 4 bytes a pixel", 10, 4, 39, 39, 6},
    };
    for (const Row& row : rows) {
        const TestImage src(10, 4, row.srcBytesPerLine, row.colorOrder, AV_PixelInt, 1);
        TestImage dst(row.dstWidth, row.dstHeight, row.dstBytesPerLine, row.colorOrder, AV_PixelInt, 2);
        const std::vector<uint8_t> before = dst.pixels;
        // A refusal returns -1 and must leave the destination byte-identical, so the checks happen
        // before any write.
        EXPECT_EQ(ApplyLutToImage(*core, src.image, dst.image, core->identityLut), -1) << row.name;
        EXPECT_EQ(dst.pixels, before) << row.name;
    }
}

TEST(ApplyLutToImage, EmptyImageIsDone) {
    std::unique_ptr<CAE_EnhanceCore> core(CAE_EnhanceCore::Create(AV_PixelInt));
    // A default-constructed AE_Image passed as both source and destination counts as success (0),
    // not as a mismatch.
    AE_Image empty;
    EXPECT_EQ(ApplyLutToImage(*core, empty, empty, core->identityLut), 0);
}

}  // namespace
