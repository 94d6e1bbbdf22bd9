// The encoding export, checked by decoding its files with the decoding
// export.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "api/image_record.h"
#include "imageio/encode_support.h"
#include "imageio/image_encoders.h"
#include "testing/shared_data.h"
#include "zarada_64.h"

namespace {

// A record over its own pixel buffer, filled with a smooth pattern so that
// JPEG stays close to it.
struct SourceImage {
    AV_Image img;
    // The record's Data points into this buffer, so a copied SourceImage still points at the
    // original's pixels.
    std::vector<unsigned char> pixels;
    std::vector<unsigned char> alpha;
    std::vector<unsigned char> profile;

    // Fills each channel byte with 40 + (x + y) % 120 + 30 * c, so neighbouring pixels differ by
    // one and each channel is offset by 30 from the one before. A swapped channel order therefore
    // shows up as a difference. With at most four bytes per pixel the largest value is 40 + 119 +
    // 90 = 249, so nothing wraps.
    SourceImage(int32_t order, int width, int height) {
        InitImageRecord(&img, order, AV_PixelInt);
        const int stride = PixelBytesOf(order).stride;
        img.Width = width;
        img.Height = height;
        // Five extra bytes end each line, so the encoders must follow BytesPerLine rather than
        // width times stride; with a stride of 3 and width 37 a line is 116 bytes.
        img.BytesPerLine = width * stride + 5;  // lines with padding
        pixels.assign(static_cast<size_t>(img.BytesPerLine) * height, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                unsigned char* p =
                    &pixels[static_cast<size_t>(y) * img.BytesPerLine + static_cast<size_t>(x) * stride];
                for (int c = 0; c < stride; ++c)
                    p[c] = static_cast<unsigned char>(40 + (x + y) % 120 + 30 * c);
            }
        }
        img.Data = pixels.data();
    }
    // Adds a separate alpha plane of one byte per pixel, Width * Height bytes, and flags it as
    // present.
    void SetAlphaPlane() {
        alpha.resize(static_cast<size_t>(img.Width) * img.Height);
        // i * 13 wraps modulo 256 (i = 20 gives 260, stored as 4), so the plane holds varied
        // values.
        for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<unsigned char>(i * 13);
        img.Info.AlphaData = alpha.data();
        img.Info.AlphaSize = static_cast<int32_t>(alpha.size());
        img.Info.AlphaPresent = 1;
    }
    // The profile is moved in before its data pointer is taken, so the pointer refers to the
    // stored bytes.
    void SetProfile(std::vector<unsigned char> bytes) {
        profile = std::move(bytes);
        img.Info.IccOutputProfile = profile.data();
        img.Info.IccOutputProfileSize = static_cast<int32_t>(profile.size());
    }
    // Colour bytes of pixel (x, y) in red, green, blue order.
    std::vector<unsigned char> Rgb(int x, int y) const {
        // colorStart skips leading non-colour bytes (as in ARGB); a reversed order has its first
        // three colour bytes swapped so the result is always red first.
        const PixelBytes b = PixelBytesOf(img.ColorOrder);
        const unsigned char* p =
            &pixels[static_cast<size_t>(y) * img.BytesPerLine + static_cast<size_t>(x) * b.stride] +
            b.colorStart;
        if (b.reversed) return {p[2], p[1], p[0]};
        return std::vector<unsigned char>(p, p + b.colorCount);
    }
};

// Owns an encoded file; the destructor releases the buffer with free, so only a malloc-compatible
// buffer may be handed to it.
struct Encoded {
    unsigned char* bytes = nullptr;
    int32_t size = 0;
    ~Encoded() { std::free(bytes); }
    std::string Text() const {
        return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    }
};

// Owns what the decoder allocates: pixel data, the input ICC profile and the alpha plane, all
// released with free.
struct Decoded {
    AV_Image img;
    Decoded() { InitImageRecord(&img, AV_RGB, AV_PixelInt); }
    ~Decoded() {
        std::free(img.Data);
        std::free(img.Info.IccInputProfile);
        std::free(img.Info.AlphaData);
    }
};

// Wraps goofymickeydagobert, which writes a newly allocated buffer and its size into out; the
// tests expect 0 on success and -1 on refusal.
int32_t Encode(AV_Image& img, int32_t format, Encoded& out) {
    return goofymickeydagobert(&img, &out.bytes, &out.size, format);
}

void Decode(const Encoded& file, Decoded& out) {
    // The decoder takes a TIFF signature as TIFF only for a TIFF file name.
    std::strcpy(out.img.FileName, "round_trip.tif");
    ASSERT_EQ(mickeyplutodagobert(&out.img, file.bytes, file.size), 0);
}

// Largest difference of any colour byte between the source and the decoded image.
int MaxDifference(const SourceImage& src, const AV_Image& decoded) {
    // Zero means every colour byte came back exactly; the JPEG tests use it as a tolerance
    // instead.
    int worst = 0;
    for (int y = 0; y < src.img.Height; ++y) {
        for (int x = 0; x < src.img.Width; ++x) {
            const std::vector<unsigned char> want = src.Rgb(x, y);
            // Reads the decoded image as packed pixels with as many bytes as the source has colour
            // bytes, so any alpha must have been dropped and colours delivered in red, green, blue
            // order.
            const unsigned char* got = decoded.Data + static_cast<size_t>(y) * decoded.BytesPerLine +
                                       static_cast<size_t>(x) * want.size();
            for (size_t c = 0; c < want.size(); ++c)
                worst = std::max(worst, std::abs(int(want[c]) - int(got[c])));
        }
    }
    return worst;
}

std::string SharedFile(const char* relative) {
    const std::string path = testing_support::SharedDir() + "/" + relative;
    std::ifstream in(path, std::ios::binary);
    // An unreadable or missing file gives an empty string, which the callers treat as a reason to
    // skip.
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// ---------------------------------------------------------------------------
// Lossless round trips

struct LosslessRow {
    const char* name;
    int32_t format;
    int32_t order;
};

// Each name becomes the test-name suffix through the lambda in the instantiation, so names must
// stay unique and contain only letters and digits.
const LosslessRow kLosslessRows[] = {
    {"PngRgb", AV_FormatPNG, AV_RGB},     {"PngBgr", AV_FormatPNG, AV_BGR},
    {"PngRgba", AV_FormatPNG, AV_RGBA},   {"PngArgb", AV_FormatPNG, AV_ARGB},
    {"PngAbgr", AV_FormatPNG, AV_ABGR},   {"TiffRgb", AV_FormatTIFF, AV_RGB},
    {"TiffBgr", AV_FormatTIFF, AV_BGR},   {"TiffBgra", AV_FormatTIFF, AV_BGRA},
    {"TiffGray", AV_FormatTIFF, AV_Gray}, {"TiffCmyk", AV_FormatTIFF, AV_CMYK},
};

class LosslessRoundTrip : public ::testing::TestWithParam<LosslessRow> {};

TEST_P(LosslessRoundTrip, PixelsComeBackIdentical) {
    // Odd sizes together with the padded lines test that row strides are handled.
    SourceImage src(GetParam().order, 37, 23);
    Encoded file;
    ASSERT_EQ(Encode(src.img, GetParam().format, file), 0);
    Decoded back;
    Decode(file, back);
    ASSERT_EQ(back.img.Width, 37);
    ASSERT_EQ(back.img.Height, 23);
    // No alpha plane was attached, so even four-byte orders such as RGBA must decode without
    // alpha; their fourth byte is not treated as an alpha plane.
    EXPECT_EQ(back.img.Info.AlphaPresent, 0);
    EXPECT_EQ(MaxDifference(src, back.img), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, LosslessRoundTrip, ::testing::ValuesIn(kLosslessRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A decoded photo (2560 x 1600 RGB with its EXIF facts and resolution),
// written as TIFF and read again, gives the same pixels.
TEST(EncodeExportTest, TiffOfADecodedPhotoDecodesToTheSamePixels) {
    const std::string jpeg = SharedFile("testdata/photos/path-forest.jpg");
    if (jpeg.empty()) GTEST_SKIP() << "shared photo not found (ZIRIDA_SHARED_DIR)";
    Decoded photo;
    std::strcpy(photo.img.FileName, "path-forest.jpg");
    ASSERT_EQ(mickeyplutodagobert(&photo.img, reinterpret_cast<const unsigned char*>(jpeg.data()),
                                  int32_t(jpeg.size())),
              0);
    Encoded file;
    ASSERT_EQ(Encode(photo.img, AV_FormatTIFF, file), 0);
    Decoded back;
    Decode(file, back);
    ASSERT_EQ(back.img.Width, photo.img.Width);
    ASSERT_EQ(back.img.Height, photo.img.Height);
    EXPECT_EQ(back.img.Info.Orientation, -32768);
    // Compares row by row because the two records may use different BytesPerLine; only Width * 3
    // bytes of each row are compared, so padding is ignored, and the row index is printed on a
    // mismatch.
    for (int32_t y = 0; y < photo.img.Height; ++y) {
        ASSERT_EQ(std::memcmp(photo.img.Data + size_t(y) * size_t(photo.img.BytesPerLine),
                              back.img.Data + size_t(y) * size_t(back.img.BytesPerLine),
                              size_t(photo.img.Width) * 3),
                  0)
            << y;
    }
}

// Every image with an alpha plane that an encoder writes decodes again with
// its colour bytes and its alpha plane.
const LosslessRow kAlphaRows[] = {
    {"PngBgr", AV_FormatPNG, AV_BGR},     {"TiffBgr", AV_FormatTIFF, AV_BGR},
    {"TiffGray", AV_FormatTIFF, AV_Gray}, {"TiffLab", AV_FormatTIFF, AV_Lab},
    {"TiffCmyk", AV_FormatTIFF, AV_CMYK},
};

// Each row is encoded with the separate alpha plane, including a Lab row that has no plain
// lossless case.
class AlphaPlaneRoundTrip : public ::testing::TestWithParam<LosslessRow> {};

TEST_P(AlphaPlaneRoundTrip, PixelsAndAlphaComeBack) {
    SourceImage src(GetParam().order, 19, 11);
    src.SetAlphaPlane();
    Encoded file;
    ASSERT_EQ(Encode(src.img, GetParam().format, file), 0);
    Decoded back;
    Decode(file, back);
    EXPECT_EQ(MaxDifference(src, back.img), 0);
    // The decoded plane must have the same size and bytes as the source plane.
    ASSERT_EQ(back.img.Info.AlphaPresent, 1);
    ASSERT_EQ(back.img.Info.AlphaSize, src.img.Info.AlphaSize);
    EXPECT_EQ(std::memcmp(back.img.Info.AlphaData, src.alpha.data(), src.alpha.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, AlphaPlaneRoundTrip, ::testing::ValuesIn(kAlphaRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Setting only the flag, without data or size, must not produce an alpha channel in PNG or TIFF.
TEST(EncodeExportTest, AlphaFlagWithoutPlaneWritesNoAlpha) {
    for (int32_t format : {AV_FormatPNG, AV_FormatTIFF}) {
        SourceImage src(AV_RGB, 8, 4);
        src.img.Info.AlphaPresent = 1;
        Encoded file;
        ASSERT_EQ(Encode(src.img, format, file), 0);
        Decoded back;
        Decode(file, back);
        EXPECT_EQ(back.img.Info.AlphaPresent, 0) << format;
        EXPECT_EQ(MaxDifference(src, back.img), 0) << format;
    }
}

// ---------------------------------------------------------------------------
// JPEG

TEST(EncodeExportTest, JpegStaysClose) {
    SourceImage src(AV_BGR, 64, 48);
    Encoded file;
    ASSERT_EQ(Encode(src.img, AV_FormatJPEG, file), 0);  // quality 98
    Decoded back;
    Decode(file, back);
    // Six is the allowed largest byte error at the export's default quality.
    EXPECT_LE(MaxDifference(src, back.img), 6);

    // Calls the JPEG codec directly at quality 100, where the tolerance tightens to 3.
    CAE_LoadJPG codec;
    codec.m_quality = 100;
    unsigned char* bytes = nullptr;
    uint64_t size = 0;
    ASSERT_EQ(codec.SaveImageFile_IJG(bytes, size, src.img), 0);
    Encoded best;
    // Encoded takes over the codec's buffer, so its destructor frees it; the 64-bit size is
    // narrowed to fit the int32_t field.
    best.bytes = bytes;
    best.size = static_cast<int32_t>(size);
    Decoded bestBack;
    Decode(best, bestBack);
    EXPECT_LE(MaxDifference(src, bestBack.img), 3);
}

TEST(EncodeExportTest, JpegOfAlphaOrdersDropsAlpha) {
    // The fourth byte of each order is left out of the JPEG; MaxDifference compares only the
    // colour bytes.
    for (int32_t order : {AV_RGBA, AV_BGRA, AV_ARGB, AV_ABGR}) {
        SourceImage src(order, 32, 16);
        Encoded file;
        ASSERT_EQ(Encode(src.img, AV_FormatJPEG, file), 0) << order;
        Decoded back;
        Decode(file, back);
        EXPECT_LE(MaxDifference(src, back.img), 6) << order;
    }
}

TEST(EncodeExportTest, JpegOrientationIsWrittenUpright) {
    SourceImage src(AV_RGB, 40, 30);
    // With orientation 6 the export turns the pixels upright, so the 40 x 30 source decodes as 30
    // x 40.
    src.img.Info.Orientation = 6;
    src.img.Info.ResolutionUnit = 1;
    src.img.Info.ResolutionX = 300;
    src.img.Info.ResolutionY = 100;
    Encoded file;
    ASSERT_EQ(Encode(src.img, AV_FormatJPEG, file), 0);
    // The caller's record keeps its width, so the turn happens on a copy.
    EXPECT_EQ(src.img.Width, 40);
    Decoded back;
    Decode(file, back);
    EXPECT_EQ(back.img.Width, 30);
    EXPECT_EQ(back.img.Height, 40);
    // The upright top-left pixel is the source's bottom-left one.
    const std::vector<unsigned char> want = src.Rgb(0, 29);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(back.img.Data[c], want[static_cast<size_t>(c)], 6);
}

// Offsets of the APP2 ICC_PROFILE markers of a JPEG file.
std::vector<size_t> IccMarkers(const std::string& jpeg) {
    std::vector<size_t> found;
    // Each hit is checked for the 12-byte identifier four bytes on, after the two marker bytes and
    // the two length bytes.
    for (size_t at = jpeg.find("\xFF\xE2"); at != std::string::npos; at = jpeg.find("\xFF\xE2", at + 2)) {
        if (jpeg.compare(at + 4, 12, std::string("ICC_PROFILE\0", 12)) == 0) found.push_back(at);
    }
    return found;
}

TEST(EncodeExportTest, LargeProfileIsSplitOverApp2Markers) {
    SourceImage src(AV_RGB, 16, 16);
    // 100000 bytes do not fit one segment, so two are expected: 65519 + 34481 = 100000.
    std::vector<unsigned char> profile(100000);
    // The value varies with position, so a chunk placed at the wrong offset would fail the final
    // comparison.
    for (size_t i = 0; i < profile.size(); ++i) profile[i] = static_cast<unsigned char>(i * 31 + (i >> 9));
    src.SetProfile(profile);
    Encoded file;
    ASSERT_EQ(Encode(src.img, AV_FormatJPEG, file), 0);

    const std::string bytes = file.Text();
    const std::vector<size_t> markers = IccMarkers(bytes);
    ASSERT_EQ(markers.size(), 2u);
    const size_t lengths[] = {65519, 34481};
    for (size_t i = 0; i < 2; ++i) {
        const auto* m = reinterpret_cast<const unsigned char*>(bytes.data() + markers[i]);
        // The 16 bytes of overhead are 2 length bytes, 12 identifier bytes, one sequence byte and
        // one count byte, so the first segment's field reaches 65519 + 16 = 65535, the 16-bit
        // maximum.
        EXPECT_EQ((m[2] << 8 | m[3]), static_cast<int>(lengths[i] + 16));  // length field counts itself
        EXPECT_EQ(m[16], i + 1);                                           // sequence number
        EXPECT_EQ(m[17], 2);                                               // count
    }

    Decoded back;
    Decode(file, back);
    // The decoder joins the two segments back into the full 100000-byte profile.
    ASSERT_EQ(back.img.Info.IccInputProfileSize, 100000);
    EXPECT_EQ(std::memcmp(back.img.Info.IccInputProfile, profile.data(), profile.size()), 0);
}

TEST(EncodeExportTest, KeywordProfilesAreNotEmbedded) {
    // The profile bytes are plain keyword text; every format must leave them out of the file.
    const std::string keyword = "Use default CMYK";
    for (int32_t format : {AV_FormatJPEG, AV_FormatPNG, AV_FormatTIFF}) {
        SourceImage src(AV_RGB, 8, 8);
        src.SetProfile(std::vector<unsigned char>(keyword.begin(), keyword.end()));
        Encoded file;
        ASSERT_EQ(Encode(src.img, format, file), 0);
        Decoded back;
        Decode(file, back);
        EXPECT_EQ(back.img.Info.IccInputProfileSize, 0) << format;
        EXPECT_EQ(file.Text().find("Use default"), std::string::npos) << format;
    }
}

TEST(EncodeExportTest, ProfileRoundTripsInPngAndTiff) {
    const std::string icc = SharedFile("testdata/icc/sRGB.icc");
    if (icc.empty()) GTEST_SKIP() << "shared ICC profiles not found (ZIRIDA_SHARED_DIR)";
    for (int32_t format : {AV_FormatPNG, AV_FormatTIFF, AV_FormatJPEG}) {
        SourceImage src(AV_RGB, 8, 8);
        src.SetProfile(std::vector<unsigned char>(icc.begin(), icc.end()));
        Encoded file;
        ASSERT_EQ(Encode(src.img, format, file), 0) << format;
        if (format == AV_FormatPNG) {
            // In PNG the profile is stored under this name text, which must appear in the file.
            EXPECT_NE(file.Text().find("ICC profile embedded by ZIRIDA"), std::string::npos);
        }
        Decoded back;
        Decode(file, back);
        ASSERT_EQ(back.img.Info.IccInputProfileSize, static_cast<int32_t>(icc.size())) << format;
        EXPECT_EQ(std::memcmp(back.img.Info.IccInputProfile, icc.data(), icc.size()), 0) << format;
    }
}

TEST(EncodeExportTest, CmsErrorSuppressesProfile) {
    SourceImage src(AV_RGB, 8, 8);
    // 300 bytes of the value 7 would be embedded if CmsError did not suppress them.
    src.SetProfile(std::vector<unsigned char>(300, 7));
    src.img.CmsError = 1;
    Encoded file;
    ASSERT_EQ(Encode(src.img, AV_FormatTIFF, file), 0);
    Decoded back;
    Decode(file, back);
    EXPECT_EQ(back.img.Info.IccInputProfileSize, 0);
}

// ---------------------------------------------------------------------------
// Resolution and version mark

struct ResolutionRow {
    const char* name;
    int32_t format;
    int32_t unit;
    float x, y;
    int32_t expectUnit;
    float expectX, expectY;
};

// PngInch shows the unit change: 254 per inch is 100 per centimetre, stored as 10000 per metre,
// and decoded back as unit 2 with 100.
const ResolutionRow kResolutionRows[] = {
    {"JpegInch", AV_FormatJPEG, 1, 300, 300, 1, 300, 300},
    {"JpegCentimetre", AV_FormatJPEG, 2, 118, 118, 2, 118, 118},
    {"TiffInch", AV_FormatTIFF, 1, 300, 150, 1, 300, 150},
    {"TiffCentimetre", AV_FormatTIFF, 2, 100, 50, 2, 100, 50},
    {"PngCentimetre", AV_FormatPNG, 2, 100, 50, 2, 100, 50},
    {"PngInch", AV_FormatPNG, 1, 254, 254, 2, 100, 100},  // PNG stores per metre
};

class ResolutionRoundTrip : public ::testing::TestWithParam<ResolutionRow> {};

TEST_P(ResolutionRoundTrip, ComesBack) {
    const ResolutionRow& row = GetParam();
    SourceImage src(AV_RGB, 8, 8);
    src.img.Info.ResolutionUnit = row.unit;
    src.img.Info.ResolutionX = row.x;
    src.img.Info.ResolutionY = row.y;
    Encoded file;
    ASSERT_EQ(Encode(src.img, row.format, file), 0);
    Decoded back;
    Decode(file, back);
    EXPECT_EQ(back.img.Info.ResolutionUnit, row.expectUnit);
    // A tolerance of 0.01 absorbs the float rounding of the per-metre conversion.
    EXPECT_NEAR(back.img.Info.ResolutionX, row.expectX, 0.01);
    EXPECT_NEAR(back.img.Info.ResolutionY, row.expectY, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Rows, ResolutionRoundTrip, ::testing::ValuesIn(kResolutionRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EncodeExportTest, NoResolutionWritesNone) {
    for (int32_t format : {AV_FormatJPEG, AV_FormatPNG, AV_FormatTIFF}) {
        SourceImage src(AV_RGB, 8, 8);  // resolution absent, export default 0
        Encoded file;
        ASSERT_EQ(Encode(src.img, format, file), 0);
        if (format == AV_FormatPNG) {
            // Without a resolution, PNG must not contain a pHYs chunk at all.
            EXPECT_EQ(file.Text().find("pHYs"), std::string::npos);
        }
        Decoded back;
        Decode(file, back);
        // Either 0 or -32768 is accepted as the absence of a unit.
        EXPECT_TRUE(back.img.Info.ResolutionUnit == 0 || back.img.Info.ResolutionUnit == -32768)
            << format << " unit " << back.img.Info.ResolutionUnit;
    }
}

TEST(EncodeExportTest, VersionMarkIsWrittenAndRecognised) {
    // Each format must embed this mark, and decoding the file must set AlreadyProcessed.
    const std::string mark = donaldtracktick();
    for (int32_t format : {AV_FormatJPEG, AV_FormatPNG, AV_FormatTIFF}) {
        SourceImage src(AV_RGB, 8, 8);
        Encoded file;
        ASSERT_EQ(Encode(src.img, format, file), 0);
        EXPECT_NE(file.Text().find(mark), std::string::npos) << format;
        if (format == AV_FormatPNG) {
            // In PNG the mark is the text of a tEXt chunk with the keyword Comment followed by its
            // NUL separator.
            EXPECT_NE(file.Text().find(std::string("tEXtComment\0", 12) + mark), std::string::npos);
        }
        Decoded back;
        Decode(file, back);
        EXPECT_EQ(back.img.Info.AlreadyProcessed, 1) << format;
    }
}

// ---------------------------------------------------------------------------
// The caller's record

// Record and pixels as bytes, to compare before and after a call.
std::string Snapshot(const SourceImage& src) {
    // Copies the record's raw bytes, pointers included, and the pixel buffer, so any write to
    // either shows up in the comparison.
    return std::string(reinterpret_cast<const char*>(&src.img), sizeof src.img) +
           std::string(src.pixels.begin(), src.pixels.end());
}

TEST(EncodeExportTest, BgrRecordGivesRgbPngAndStaysUnchanged) {
    SourceImage src(AV_BGR, 21, 9);
    const std::string before = Snapshot(src);
    Encoded file;
    ASSERT_EQ(Encode(src.img, AV_FormatPNG, file), 0);
    // The BGR to RGB reordering must happen outside the caller's record and pixels.
    EXPECT_EQ(Snapshot(src), before);
    Decoded back;
    Decode(file, back);
    EXPECT_EQ(back.img.ColorOrder, AV_RGB);
    const unsigned char* first = src.pixels.data();
    // The first source pixel is stored blue, green, red, so its byte 2 must be the first decoded
    // byte.
    EXPECT_EQ(back.img.Data[0], first[2]);  // red first in the file
    EXPECT_EQ(back.img.Data[2], first[0]);
}

TEST(EncodeExportTest, FailedEncodesLeaveRecordUnchanged) {
    // JPEG cannot hold more than 65500 pixels per side; the profile is not a
    // valid ICC profile for PNG.
    SourceImage wide(AV_BGR, 70000, 1);
    SourceImage badProfile(AV_BGRA, 8, 8);
    badProfile.SetProfile(std::vector<unsigned char>(200, 1));
    struct {
        SourceImage* src;
        int32_t format;
    } cases[] = {{&wide, AV_FormatJPEG}, {&badProfile, AV_FormatPNG}};
    for (const auto& c : cases) {
        const std::string before = Snapshot(*c.src);
        Encoded file;
        EXPECT_EQ(Encode(c.src->img, c.format, file), -1) << c.format;
        // A refused encode leaves the output pointer null, so there is nothing to free.
        EXPECT_EQ(file.bytes, nullptr);
        EXPECT_EQ(Snapshot(*c.src), before) << c.format;
    }
}

struct RefusedRow {
    const char* name;
    int32_t format;
    int32_t order;
};

// PNG refuses grey, CMYK and Lab, JPEG refuses Lab, and format 0 and BMP are not encoded by this
// export.
const RefusedRow kRefusedRows[] = {
    {"PngGray", AV_FormatPNG, AV_Gray}, {"PngCmyk", AV_FormatPNG, AV_CMYK},
    {"PngLab", AV_FormatPNG, AV_Lab},   {"JpegLab", AV_FormatJPEG, AV_Lab},
    {"FormatZero", 0, AV_RGB},          {"FormatBmp", AV_FormatBMP, AV_RGB},
};

class RefusedEncode : public ::testing::TestWithParam<RefusedRow> {};

TEST_P(RefusedEncode, ReturnsFailure) {
    SourceImage src(GetParam().order, 8, 8);
    Encoded file;
    EXPECT_EQ(Encode(src.img, GetParam().format, file), -1);
    EXPECT_EQ(file.bytes, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedEncode, ::testing::ValuesIn(kRefusedRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EncodeExportTest, BadArguments) {
    SourceImage src(AV_RGB, 8, 8);
    unsigned char* bytes = nullptr;
    int32_t size = 0;
    // Each null argument, null Data, and planar interleave for JPEG must fail, and bytes stays
    // null throughout.
    EXPECT_EQ(goofymickeydagobert(nullptr, &bytes, &size, AV_FormatPNG), -1);
    EXPECT_EQ(goofymickeydagobert(&src.img, nullptr, &size, AV_FormatPNG), -1);
    EXPECT_EQ(goofymickeydagobert(&src.img, &bytes, nullptr, AV_FormatPNG), -1);
    src.img.Data = nullptr;
    EXPECT_EQ(goofymickeydagobert(&src.img, &bytes, &size, AV_FormatPNG), -1);
    src.img.Data = src.pixels.data();
    src.img.Interleave = AV_PlaneInt;
    EXPECT_EQ(goofymickeydagobert(&src.img, &bytes, &size, AV_FormatJPEG), -1);
    EXPECT_EQ(bytes, nullptr);
}

TEST(EncodeExportTest, TiffRefusesAFilledBufferPointer) {
    SourceImage src(AV_RGB, 8, 8);
    unsigned char marker = 0;
    unsigned char* bytes = &marker;
    int32_t size = 0;
    // TIFF refuses a non-null output pointer and leaves it untouched.
    EXPECT_EQ(goofymickeydagobert(&src.img, &bytes, &size, AV_FormatTIFF), -1);
    EXPECT_EQ(bytes, &marker);
    // JPEG and PNG overwrite it.
    ASSERT_EQ(goofymickeydagobert(&src.img, &bytes, &size, AV_FormatPNG), 0);
    EXPECT_NE(bytes, &marker);
    // The buffer written by the PNG call is owned by the caller and released with free.
    std::free(bytes);
}

}  // namespace
