/*
 * Tests the encoder helpers on hand-built image records: choosing the resolution to write, turning
 * a record upright by its orientation, deciding whether an output profile is embeddable, checking
 * that a record can be encoded, choosing an alpha source, and packing a row into red-first,
 * alpha-last order. Record makes the pixel buffers most tests use. The tables set out the expected
 * result for each mode, orientation and colour order with worked values.
 */
#include "imageio/encode_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "api/image_record.h"

namespace {

// Builds a pixel-interleaved record whose pixels live in the caller's vector, so the vector must
// outlive the record and must not be resized afterwards. Each line is width times the order's
// stride plus padding bytes, and byte i holds i * 7 + 1 (wrapping at 256) so any misplaced byte
// shows up.
AV_Image Record(int32_t order, int width, int height, std::vector<unsigned char>& pixels, int padding = 0) {
    AV_Image img;
    InitImageRecord(&img, order, AV_PixelInt);
    const int stride = PixelBytesOf(order).stride;
    img.Width = width;
    img.Height = height;
    img.BytesPerLine = width * stride + padding;
    pixels.resize(static_cast<size_t>(img.BytesPerLine) * height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7 + 1);
    img.Data = pixels.data();
    return img;
}

// ---------------------------------------------------------------------------

struct ResolutionRow {
    const char* name;
    int32_t mode;
    double defaultResolution;
    int32_t unit;  // the image's
    float rx, ry;
    bool resized;
    int32_t expectUnit;
    double expectX, expectY;
};

// Taken together the rows expect mode 0 to keep the image's value when the unit is 1 or 2 and both
// values are at least 1, and otherwise to fall back to the default in unit 1. Mode 1 uses the
// image only, mode 2 always uses the default, and mode 3 never writes. Modes 4 and 5 act like 0
// and 1 but scale by the resize factors once a resize was applied. A default of zero or less
// writes nothing, giving -32768 with -1 for both values.
const ResolutionRow kResolutionRows[] = {
    {"Mode0Valid", 0, 72, 1, 300, 200, false, 1, 300, 200},
    {"Mode0ValidCentimetre", 0, 72, 2, 118, 118, false, 2, 118, 118},
    {"Mode0NoneTakesDefault", 0, 72, -32768, 0, 0, false, 1, 72, 72},
    {"Mode0UnitZeroTakesDefault", 0, 96, 0, 300, 300, false, 1, 96, 96},
    {"Mode0BelowOneTakesDefault", 0, 96, 1, 0.5f, 300, false, 1, 96, 96},
    {"Mode0ZeroDefaultWritesNone", 0, 0, -32768, 0, 0, false, -32768, -1, -1},
    {"Mode1Valid", 1, 72, 1, 300, 300, false, 1, 300, 300},
    {"Mode1Invalid", 1, 72, -32768, 0, 0, false, -32768, -1, -1},
    {"Mode2AlwaysDefault", 2, 150, 2, 300, 300, false, 1, 150, 150},
    {"Mode3Never", 3, 72, 1, 300, 300, false, -32768, -1, -1},
    {"Mode4ScalesWhenResized", 4, 72, 1, 300, 200, true, 1, 150, 50},
    {"Mode4NotResized", 4, 72, 1, 300, 200, false, 1, 300, 200},
    {"Mode4DefaultScaled", 4, 100, -32768, 0, 0, true, 1, 50, 25},
    {"Mode5ValidScaled", 5, 72, 1, 300, 200, true, 1, 150, 50},
    {"Mode5Invalid", 5, 72, 0, 0, 0, true, -32768, -1, -1},
    {"NegativeDefaultWritesNone", 0, -5, -32768, 0, 0, false, -32768, -1, -1},
};

class SaveResolutionTest : public ::testing::TestWithParam<ResolutionRow> {};

TEST_P(SaveResolutionTest, Chooses) {
    const ResolutionRow& row = GetParam();
    AV_Image img;
    InitImageRecord(&img, AV_RGB, AV_PixelInt);
    img.Info.ResolutionUnit = row.unit;
    img.Info.ResolutionX = row.rx;
    img.Info.ResolutionY = row.ry;
    img.ResizeApplied = row.resized ? 1 : 0;
    // The factors are fixed so the scaled rows can be checked by hand: 300 * 0.5 = 150 and 200 *
    // 0.25 = 50, or 100 gives 50 and 25. They matter only when ResizeApplied is set.
    img.ResizeFactorX = 0.5;
    img.ResizeFactorY = 0.25;
    // Both start at 0 while rows with no resolution expect -1, so the function must write -1
    // itself in that case.
    double x = 0, y = 0;
    EXPECT_EQ(GetSaveResolution(row.mode, row.defaultResolution, img, x, y), row.expectUnit);
    EXPECT_DOUBLE_EQ(x, row.expectX);
    EXPECT_DOUBLE_EQ(y, row.expectY);
}

// The row name becomes the test name, so each name must contain only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, SaveResolutionTest, ::testing::ValuesIn(kResolutionRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

// Reference orientation of a 3 x 2 grey image a b c / d e f.
struct OrientRow {
    // EXIF orientation value; -32768 stands for no value and must behave like 1.
    int16_t orientation;
    // Expected size of the upright result; orientations 5 to 8 swap the two dimensions.
    int rows, cols;
    // Expected pixels read row by row; for 6 the result is rows "da", "eb", "fc", which is a
    // quarter turn clockwise.
    const char* expected;
};

TEST(OrientImageTest, TurnsAndMirrors) {
    const OrientRow rows[] = {
        {1, 2, 3, "abcdef"}, {-32768, 2, 3, "abcdef"}, {2, 2, 3, "cbafed"},
        {3, 2, 3, "fedcba"}, {4, 2, 3, "defabc"},      {5, 3, 2, "adbecf"},
        {6, 3, 2, "daebfc"}, {7, 3, 2, "fcebda"},      {8, 3, 2, "cfbead"},
    };
    // Each line carries a padding byte, so the turn must step by BytesPerLine rather than width,
    // and no zero byte may appear in the output.
    std::vector<unsigned char> pixels = {'a', 'b', 'c', 0, 'd', 'e', 'f', 0};  // BPL 4
    AV_Image img;
    InitImageRecord(&img, AV_Gray, AV_PixelInt);
    img.Width = 3, img.Height = 2, img.BytesPerLine = 4, img.Data = pixels.data();
    for (const OrientRow& row : rows) {
        img.Info.Orientation = row.orientation;
        const cv::Mat upright = OrientImage(img);
        ASSERT_EQ(upright.rows, row.rows) << row.orientation;
        ASSERT_EQ(upright.cols, row.cols) << row.orientation;
        std::string got;
        for (int r = 0; r < upright.rows; ++r) {
            for (int c = 0; c < upright.cols; ++c) got += static_cast<char>(upright.at<unsigned char>(r, c));
        }
        EXPECT_EQ(got, row.expected) << row.orientation;
        // The result must be a new buffer even for orientation 1, never a view of the record's
        // pixels.
        EXPECT_NE(upright.data, img.Data);
    }
}

TEST(OrientImageTest, KeepsMultiByteChannels) {
    std::vector<unsigned char> pixels;
    AV_Image img = Record(AV_BGRA, 2, 1, pixels);
    img.Info.Orientation = 2;
    const cv::Mat upright = OrientImage(img);
    ASSERT_EQ(upright.channels(), 4);
    // Mirroring swaps whole four-byte pixels, so the second pixel's bytes 4 to 7 come first and
    // the channel bytes keep their order within each pixel.
    EXPECT_EQ(std::memcmp(upright.data, pixels.data() + 4, 4), 0);
    EXPECT_EQ(std::memcmp(upright.data + 4, pixels.data(), 4), 0);
}

// ---------------------------------------------------------------------------

TEST(EmbeddableProfileTest, Rules) {
    AV_Image img;
    InitImageRecord(&img, AV_RGB, AV_PixelInt);
    unsigned char profile[200] = {1, 2, 3};
    // A profile counts only with non-null data, a positive size and no colour-management error,
    // and each step below breaks one of these.
    EXPECT_EQ(HasEmbeddableOutputProfile(img), 0);  // none
    img.Info.IccOutputProfile = profile;
    img.Info.IccOutputProfileSize = 200;
    EXPECT_EQ(HasEmbeddableOutputProfile(img), 1);
    img.CmsError = 3;
    EXPECT_EQ(HasEmbeddableOutputProfile(img), 0);
    img.CmsError = 0;
    img.Info.IccOutputProfileSize = 0;
    EXPECT_EQ(HasEmbeddableOutputProfile(img), 0);

    struct Keyword {
        const char* bytes;
        int size;
        int expected;
    } keywords[] = {
        {"Use default CMYK", 16, 0},  {"Use default Gray", 17, 0},
        {"Use Lab\0\0", 9, 0},        {"Use Lab", 7, 1},  // too short to count as a keyword
        {"Use default CMYKX", 17, 1},
    };
    for (const Keyword& k : keywords) {
        // Clearing the whole buffer matters because a row such as "Use default Gray" with size 17
        // relies on byte 16 being zero, not left over from an earlier row.
        std::memset(profile, 0, sizeof profile);
        std::memcpy(profile, k.bytes, static_cast<size_t>(k.size));
        img.Info.IccOutputProfileSize = k.size;
        // The literal holds only the first 9 bytes of its 10, including the two explicit zeros.
        // The expectations mark exact keyword buffers as not embeddable, while lengths or trailing
        // bytes that no keyword accepts count as real profile data.
        EXPECT_EQ(HasEmbeddableOutputProfile(img), k.expected) << k.bytes;
    }
}

// ---------------------------------------------------------------------------

TEST(EncodableImageTest, Checks) {
    std::vector<unsigned char> pixels;
    AV_Image img = Record(AV_RGB, 4, 3, pixels);
    // A 4 x 3 RGB record has 12 bytes per line, so 11 below is too short for one line of pixels.
    EXPECT_TRUE(IsEncodableImage(img));
    AV_Image bad = img;
    bad.Data = nullptr;
    EXPECT_FALSE(IsEncodableImage(bad));
    // The comma operator first copies the good record and then changes one field, so each check
    // breaks exactly one rule.
    bad = img, bad.Width = 0;
    EXPECT_FALSE(IsEncodableImage(bad));
    bad = img, bad.BytesPerLine = 11;
    EXPECT_FALSE(IsEncodableImage(bad));
    bad = img, bad.Interleave = AV_LineInt;
    EXPECT_FALSE(IsEncodableImage(bad));
    bad = img, bad.ColorOrder = 9;
    EXPECT_FALSE(IsEncodableImage(bad));
}

TEST(ChooseAlphaTest, PlanePixelOrNone) {
    std::vector<unsigned char> pixels;
    // Twelve bytes is one alpha value for each of the 4 x 3 pixels; the plane is accepted only
    // when its size matches that count exactly.
    std::vector<unsigned char> plane(12, 9);
    AV_Image rgb = Record(AV_RGB, 4, 3, pixels);
    EXPECT_EQ(ChooseAlpha(rgb), AlphaSource::None);
    rgb.Info.AlphaPresent = 1;
    EXPECT_EQ(ChooseAlpha(rgb), AlphaSource::None);  // flag without a plane
    rgb.Info.AlphaData = plane.data();
    rgb.Info.AlphaSize = 11;
    EXPECT_EQ(ChooseAlpha(rgb), AlphaSource::None);  // plane of the wrong size
    rgb.Info.AlphaSize = 12;
    EXPECT_EQ(ChooseAlpha(rgb), AlphaSource::Plane);

    AV_Image rgba = Record(AV_RGBA, 4, 3, pixels);
    // With four-byte orders the alpha byte is used only when AlphaPresent is set, and a separate
    // plane is not needed for that.
    EXPECT_EQ(ChooseAlpha(rgba), AlphaSource::None);  // no flag: alpha byte dropped
    rgba.Info.AlphaPresent = 1;
    EXPECT_EQ(ChooseAlpha(rgba), AlphaSource::Pixel);
}

struct PackRowCase {
    int32_t order;
    AlphaSource alpha;
    bool lab;
    std::vector<unsigned char> expected;  // for the two pixels below
};

TEST(PackRowTest, RedFirstAlphaLast) {
    // Two pixels of four bytes each (three-byte orders read the first six).
    const unsigned char pixels[] = {10, 20, 30, 40, 50, 60, 70, 80};
    const unsigned char plane[] = {200, 201};
    // Each output pixel is red, green, blue (or the cyan, magenta, yellow, black or grey channels)
    // followed by alpha when one is chosen. For BGRA the bytes 10, 20, 30, 40 become 30, 20, 10,
    // 40, and with a plane the pixel's own alpha byte is replaced by 200 and 201. For Lab, L stays
    // and a and b gain 128 (20 to 148, 30 to 158). Without alpha, RGBA still steps four bytes and
    // skips the fourth.
    const PackRowCase cases[] = {
        {AV_RGB, AlphaSource::None, false, {10, 20, 30, 40, 50, 60}},
        {AV_BGR, AlphaSource::None, false, {30, 20, 10, 60, 50, 40}},
        {AV_BGR, AlphaSource::Plane, false, {30, 20, 10, 200, 60, 50, 40, 201}},
        {AV_RGBA, AlphaSource::None, false, {10, 20, 30, 50, 60, 70}},
        {AV_RGBA, AlphaSource::Pixel, false, {10, 20, 30, 40, 50, 60, 70, 80}},
        {AV_BGRA, AlphaSource::Pixel, false, {30, 20, 10, 40, 70, 60, 50, 80}},
        {AV_ARGB, AlphaSource::Pixel, false, {20, 30, 40, 10, 60, 70, 80, 50}},
        {AV_ABGR, AlphaSource::Plane, false, {40, 30, 20, 200, 80, 70, 60, 201}},
        {AV_CMYK, AlphaSource::Plane, false, {10, 20, 30, 40, 200, 50, 60, 70, 80, 201}},
        {AV_Gray, AlphaSource::Plane, false, {10, 200, 20, 201}},
        {AV_Lab, AlphaSource::None, true, {10, 148, 158, 40, 178, 188}},
    };
    for (const PackRowCase& c : cases) {
        // One extra byte holding 0xEE is checked afterwards to catch any write past the packed
        // length.
        std::vector<unsigned char> out(c.expected.size() + 1, 0xEE);
        PackRow(pixels, 2, PixelBytesOf(c.order), c.alpha, plane, c.lab, out.data());
        EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.end() - 1), c.expected) << "order " << c.order;
        EXPECT_EQ(out.back(), 0xEE) << "order " << c.order;
    }
}

}  // namespace
