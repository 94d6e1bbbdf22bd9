/*
 * Tests the colour stage that a CAE_ColorManagement instance runs on an AE_Image: SetupProfiles
 * first, then TransformToSRGB, then TransformImage when an output profile is set. Most tests
 * compare the resulting pixel bytes with Little CMS's own transform of the same bytes, within a
 * tolerance of 0 to 2. TestImage puts an engine image over seeded random pixels and keeps the
 * profile bytes that the image's pointers refer to. Shared ICC profiles are read from the shared
 * test data, and a test is skipped when one is missing. Other tests pin exact return codes, info
 * texts and done bits for malformed input, and a parametrised suite checks that an instance reused
 * over a sequence of images matches a fresh instance.
 */
#include "imageio/color_management.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "imageio/default_profiles.h"
#include "pipeline/engine_image.h"
#include "testing/shared_data.h"

namespace {

using testing_support::SharedDir;

// A file that cannot be opened gives an empty vector, because the stream yields no characters.
// REQUIRE_ICC and the sequence test read empty as "not found".
std::vector<uint8_t> ReadIcc(const std::string& name) {
    std::ifstream f(SharedDir() + "/testdata/icc/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Declares `var` in the test's own scope. GTEST_SKIP returns from the test body, so no later line
// sees an empty profile. The caller's semicolon ends the skip statement.
#define REQUIRE_ICC(var, name)                      \
    const std::vector<uint8_t> var = ReadIcc(name); \
    if (var.empty())                                \
    GTEST_SKIP() << "shared ICC profile " << name << " not found in " << SharedDir() << "/testdata/icc"

// An engine image over a pixel buffer the test owns (like the working image,
// which borrows the caller's pixels).
struct TestImage {
    // Holds raw pointers into the three vectors below, so a TestImage must outlive every use of
    // `img`.
    std::unique_ptr<AE_Image> img = std::make_unique<AE_Image>();
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> inputProfile;
    std::vector<uint8_t> outputProfile;

    // `lines` is the number of rows of `bpl` bytes to allocate, and 0 means `height`. Line and
    // plane layouts pass 3 * height to hold three channel lines or planes per row. The seed
    // depends only on width, height and order, so two images of the same geometry get identical
    // pixels. The sequence test relies on this to compare a kept instance with a fresh one.
    TestImage(uint64_t width, uint64_t height, int32_t order, uint64_t bpl, int32_t interleave = AV_PixelInt,
              uint64_t lines = 0) {
        img->width = width;
        img->height = height;
        img->colorOrder = order;
        img->interleave = interleave;
        img->bytesPerLine = bpl;
        // For example, TestImage(13, 5, AV_RGB, 40) allocates 200 bytes. Only 39 bytes of each
        // line hold pixels, and the last byte is padding.
        pixels.resize(bpl * (lines != 0 ? lines : height));
        std::mt19937 rng(unsigned(width * 31 + height + order));
        for (auto& p : pixels) p = uint8_t(rng());
        img->data = pixels.data();
        img->dataSize = int32_t(pixels.size());
    }
    // The bytes are moved into the struct before taking data(), so the profile pointer stays valid
    // until the TestImage dies or SetInput replaces the bytes.
    void SetInput(std::vector<uint8_t> bytes) {
        inputProfile = std::move(bytes);
        img->iccInputProfile = inputProfile.data();
        img->iccInputProfileSize = int32_t(inputProfile.size());
    }
    void SetOutput(std::vector<uint8_t> bytes) {
        outputProfile = std::move(bytes);
        img->iccOutputProfile = outputProfile.data();
        img->iccOutputProfileSize = int32_t(outputProfile.size());
    }
};

// Copies a keyword into a zero-padded buffer of exactly `size` bytes, truncating it if the text is
// longer. "Use Lab" in 9 bytes gets two trailing zeros, while "Use default CMYK" in 16 bytes gets
// no terminator at all. The profile parser therefore sees these exact buffers.
std::vector<uint8_t> Keyword(const char* text, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), text, std::min(size, std::strlen(text)));
    return bytes;
}

// Copies the bytes into a vector while the cache local to this call is still alive.
std::vector<uint8_t> DefaultProfileBytes(int32_t type) {
    DefaultProfileCache cache;
    uint32_t size = 0;
    const uint8_t* data = cache.GetData(type, &size);
    return std::vector<uint8_t>(data, data + size);
}

// Little CMS transforming `lines` lines of `bytesPerLine` bytes directly.
std::vector<uint8_t> DirectTransform(cmsHPROFILE from, cmsUInt32Number fromFormat, cmsHPROFILE to,
                                     cmsUInt32Number toFormat, const std::vector<uint8_t>& in, uint64_t width,
                                     uint64_t lines, uint64_t bpl, size_t outSize) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void. Each line is transformed on its own at offset y * bpl, so padding bytes past `width`
    // pixels keep the zero that `out` starts with. The result then lines up byte for byte with the
    // image buffer.
    cmsHTRANSFORM t = cmsCreateTransform(from, fromFormat, to, toFormat, INTENT_PERCEPTUAL, 0);
    std::vector<uint8_t> out(outSize, 0);
    EXPECT_NE(t, nullptr);
    if (t != nullptr) {
        for (uint64_t y = 0; y < lines; ++y) {
            cmsDoTransform(t, in.data() + y * bpl, out.data() + y * bpl, cmsUInt32Number(width));
        }
        cmsDeleteTransform(t);
    }
    return out;
}

// Returns a Little CMS handle that the caller must close.
cmsHPROFILE OpenBytes(const std::vector<uint8_t>& bytes) {
    return cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
}

// Looks only at the first width * channels bytes of each line, so padding is ignored. Only the
// largest difference is checked, which gives one failure per call instead of one per byte.
void ExpectBytesNear(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, uint64_t width,
                     uint64_t height, uint64_t bpl, int channels, int tolerance) {
    int worst = 0;
    for (uint64_t y = 0; y < height; ++y) {
        for (uint64_t i = 0; i < width * uint64_t(channels); ++i) {
            const int d = std::abs(int(actual[y * bpl + i]) - int(expected[y * bpl + i]));
            worst = std::max(worst, d);
        }
    }
    EXPECT_LE(worst, tolerance);
}

TEST(ColorManagement, ImageWithoutProfilesIsLeftAlone) {
    CAE_ColorManagement cm(AV_RGB, AV_PixelInt);
    TestImage t(13, 5, AV_RGB, 40);
    const std::vector<uint8_t> before = t.pixels;
    EXPECT_EQ(cm.SetupProfiles(*t.img), 0);
    EXPECT_TRUE(cm.InputSkipped());
    EXPECT_TRUE(cm.OutputSkipped());
    EXPECT_STREQ(t.img->cms.inputText, "");
    EXPECT_EQ(cm.TransformToSRGB(*t.img), 0);
    EXPECT_EQ(t.pixels, before);
    // The two low done bits are expected to be set even though neither stage had work. Later tests
    // show bit 1 stays clear when TransformToSRGB fails, and bit 0 is set after a profile error.
    EXPECT_EQ(t.img->doneMask & 0x3u, 0x3u);
    EXPECT_EQ(t.img->cms.inputApplied, 0);
}

// An RGB image tagged with a real profile comes out as Little CMS's own
// transform to sRGB, for every three- and four-channel pixel order.
struct RgbCase {
    const char* profile;
    int32_t order;
    cmsUInt32Number format;
    int channels;
};

void PrintTo(const RgbCase& c, std::ostream* os) { *os << c.profile << " order " << c.order; }

class RgbProfileToSrgb : public ::testing::TestWithParam<RgbCase> {};

TEST_P(RgbProfileToSrgb, MatchesLittleCms) {
    const RgbCase& c = GetParam();
    REQUIRE_ICC(icc, c.profile);
    // BGR-family orders build a BGR instance. Every other order, including AV_ARGB and AV_RGBA,
    // builds an RGB instance.
    const int32_t instanceOrder =
        (c.order == AV_BGR || c.order == AV_BGRA || c.order == AV_ABGR) ? AV_BGR : AV_RGB;
    CAE_ColorManagement cm(instanceOrder, AV_PixelInt);
    // The line stride is 5 bytes longer than the pixels, for example 116 bytes for 37 RGB pixels,
    // so the transform must step by bytesPerLine and not by the pixel width.
    TestImage t(37, 9, c.order, 37 * c.channels + 5);
    t.SetInput(icc);
    const std::vector<uint8_t> before = t.pixels;
    ASSERT_EQ(cm.SetupProfiles(*t.img), 0) << t.img->cms.infoText;
    EXPECT_NE(std::strstr(t.img->cms.inputText, "(In: RGB, PCS: "), nullptr) << t.img->cms.inputText;
    ASSERT_EQ(cm.TransformToSRGB(*t.img), 0) << t.img->cms.infoText;
    EXPECT_EQ(t.img->cms.inputApplied, 1);

    cmsHPROFILE in = OpenBytes(icc);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    const std::vector<uint8_t> expected =
        DirectTransform(in, c.format, srgb, c.format, before, 37, 9, t.img->bytesPerLine, before.size());
    cmsCloseProfile(in);
    cmsCloseProfile(srgb);
    // Compare the colour bytes; the alpha byte stays as it was in place.
    const int alphaAt = (c.order == AV_BGRA || c.order == AV_RGBA) ? 3 : (c.channels == 4 ? 0 : -1);
    int worst = 0;
    for (uint64_t y = 0; y < 9; ++y) {
        for (uint64_t x = 0; x < 37; ++x) {
            for (int k = 0; k < c.channels; ++k) {
                const size_t i = y * t.img->bytesPerLine + x * c.channels + k;
                if (k == alphaAt) {
                    EXPECT_EQ(t.pixels[i], before[i]);
                    continue;
                }
                worst = std::max(worst, std::abs(int(t.pixels[i]) - int(expected[i])));
            }
        }
    }
    EXPECT_LE(worst, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, RgbProfileToSrgb,
    ::testing::Values(RgbCase{"AdobeRGB1998.icc", AV_RGB, TYPE_RGB_8, 3},
                      RgbCase{"AdobeRGB1998.icc", AV_BGR, TYPE_BGR_8, 3},
                      RgbCase{"ProPhotoRGB.icc", AV_RGB, TYPE_RGB_8, 3},
                      RgbCase{"ProPhotoRGB.icc", AV_BGRA, TYPE_BGRA_8, 4},
                      RgbCase{"ProPhotoRGB.icc", AV_ARGB, TYPE_ARGB_8, 4},
                      RgbCase{"SwappedRedAndGreen.icc", AV_RGB, TYPE_RGB_8, 3}),
    [](const ::testing::TestParamInfo<RgbCase>& info) {
        // The gtest name is the profile name without its four-character ".icc" suffix, followed by
        // the order value. Gtest names allow only letters, digits and underscores.
        std::string name = std::string(info.param.profile).substr(0, std::strlen(info.param.profile) - 4);
        return name + "_order" + std::to_string(info.param.order);
    });

TEST(ColorManagement, SwappedProfileExchangesRedAndGreen) {
    REQUIRE_ICC(icc, "SwappedRedAndGreen.icc");
    CAE_ColorManagement cm(AV_RGB, AV_PixelInt);
    TestImage t(16, 4, AV_RGB, 48);
    t.SetInput(icc);
    const std::vector<uint8_t> before = t.pixels;
    ASSERT_EQ(cm.SetupProfiles(*t.img), 0);
    ASSERT_EQ(cm.TransformToSRGB(*t.img), 0);
    int worst = 0;
    // With 48 bytes per line (16 RGB pixels, no padding), stepping by 3 over the whole buffer
    // visits every pixel. Output red must match input green, and the reverse, with blue unchanged.
    for (size_t i = 0; i + 2 < before.size(); i += 3) {
        worst = std::max({worst, std::abs(t.pixels[i] - before[i + 1]), std::abs(t.pixels[i + 1] - before[i]),
                          std::abs(t.pixels[i + 2] - before[i + 2])});
    }
    EXPECT_LE(worst, 2);
}

TEST(ColorManagement, SrgbProfileIsRecognisedAsIdentity) {
    REQUIRE_ICC(icc, "sRGB.icc");
    CAE_ColorManagement cm(AV_RGB, AV_PixelInt);
    TestImage t(20, 3, AV_RGB, 60);
    t.SetInput(icc);
    const std::vector<uint8_t> before = t.pixels;
    ASSERT_EQ(cm.SetupProfiles(*t.img), 0);
    EXPECT_TRUE(cm.InputSkipped());
    EXPECT_EQ(cm.TransformToSRGB(*t.img), 0);
    EXPECT_EQ(t.pixels, before);
    EXPECT_EQ(t.img->cms.inputApplied, 0);
    // The exact text shows that a recognised sRGB profile counts as a skipped input and not as an
    // applied transform.
    EXPECT_STREQ(t.img->cms.infoText, "Input profile skipped. ");
    EXPECT_NE(std::strstr(t.img->cms.inputText, "(In: RGB, PCS: XYZ, class: Monitor)"), nullptr);
}

TEST(ColorManagement, GreyWithoutProfileBecomesSrgb) {
    CAE_ColorManagement cm(AV_BGR, AV_PixelInt);
    // The 11 grey bytes per line are expected to expand in place to 33 RGB bytes, which fit in the
    // 40-byte stride. The image then takes the instance's order AV_BGR, and inputColorSpace
    // remembers grey.
    TestImage t(11, 4, AV_Gray, 40);
    const std::vector<uint8_t> before = t.pixels;
    ASSERT_EQ(cm.SetupProfiles(*t.img), 0);
    ASSERT_EQ(cm.TransformToSRGB(*t.img), 0) << t.img->cms.infoText;
    EXPECT_EQ(t.img->colorOrder, AV_BGR);
    EXPECT_EQ(t.img->cms.inputColorSpace, AV_Gray);
    for (uint64_t y = 0; y < 4; ++y) {
        for (uint64_t x = 0; x < 11; ++x) {
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(t.pixels[y * 40 + 3 * x + c], before[y * 40 + x], 1);
        }
    }
}

// A grey file expanded to RGB by its decoder (three equal bytes per pixel)
// with its grey ICC profile, as scanners write grey PNGs.
TEST(ColorManagement, GreyProfileOnExpandedGreyPixelsGivesSrgb) {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    cmsUInt32Number size = 0;
    // The first call, with a null buffer, only reports the size that the second call fills.
    ASSERT_TRUE(cmsSaveProfileToMem(grey, nullptr, &size));
    std::vector<uint8_t> bytes(size);
    ASSERT_TRUE(cmsSaveProfileToMem(grey, bytes.data(), &size));
    // Expected sRGB of every grey level, straight from Little CMS.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    std::vector<uint8_t> levels(256), expected(256 * 3);
    for (int i = 0; i < 256; ++i) levels[size_t(i)] = uint8_t(i);
    cmsHTRANSFORM reference = cmsCreateTransform(grey, TYPE_GRAY_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    ASSERT_NE(reference, nullptr);
    cmsDoTransform(reference, levels.data(), expected.data(), 256);
    cmsDeleteTransform(reference);
    cmsCloseProfile(srgb);
    cmsCloseProfile(grey);

    for (int32_t order : {AV_RGB, AV_BGR}) {
        CAE_ColorManagement cm(order == AV_RGB ? 1 : 0, AV_PixelInt);
        TestImage t(16, 16, order, 48);
        // Each of the 256 pixels gets level i in all three bytes, with 16 pixels per 48-byte line.
        // Pixel i is at line i / 16, pixel i % 16. For example, i = 37 starts at byte 96 + 15 =
        // 111.
        for (size_t i = 0; i < 256; ++i) std::memset(&t.pixels[(i / 16) * 48 + (i % 16) * 3], int(i), 3);
        t.SetInput(bytes);
        ASSERT_EQ(cm.SetupProfiles(*t.img), 0) << t.img->cms.infoText;
        ASSERT_EQ(cm.TransformToSRGB(*t.img), 0) << t.img->cms.infoText;
        for (size_t i = 0; i < 256; ++i) {
            const uint8_t* p = &t.pixels[(i / 16) * 48 + (i % 16) * 3];
            for (int c = 0; c < 3; ++c) {
                // In BGR order, byte c holds RGB channel 2 - c. The match must be exact, since
                // there is no tolerance here.
                const int rgb = order == AV_RGB ? c : 2 - c;
                ASSERT_EQ(p[c], expected[i * 3 + size_t(rgb)]) << i << " " << order;
            }
        }
    }
}

TEST(ColorManagement, GreyLineTooShortForThreeChannelsFails) {
    CAE_ColorManagement cm(AV_RGB, AV_PixelInt);
    // Eleven grey bytes fit in 32, but expanding to three channels needs 33. The stage must fail
    // before touching anything, so pixels, order and done bit 1 stay as they were.
    TestImage t(11, 4, AV_Gray, 32);
    const std::vector<uint8_t> before = t.pixels;
    ASSERT_EQ(cm.SetupProfiles(*t.img), 0);
    EXPECT_EQ(cm.TransformToSRGB(*t.img), kCmsToSrgbFailed);
    EXPECT_STREQ(t.img->cms.infoText,
                 "pixel-int. case, bytesperline 32 too small (33 required for 3 color comp.)");
    EXPECT_EQ(t.img->doneMask & 0x2u, 0u);
    EXPECT_EQ(t.img->colorOrder, AV_Gray);
    EXPECT_EQ(t.pixels, before);
}

// CMYK pixels reach sRGB through the default CMYK profile; pixels from JPEG
// files are inverted CMYK.
TEST(ColorManagement, CmykWithoutProfileMatchesTheDefaultProfile) {
    const std::vector<uint8_t> cmyk = DefaultProfileBytes(kDefaultProfileCmyk);
    // The expected result reads JPEG pixels as inverted CMYK (TYPE_CMYK_8_REV) and TIFF pixels as
    // plain CMYK. The 36-byte lines hold 9 CMYK pixels in and 27 RGB bytes out.
    for (int32_t source : {int32_t(AV_FormatTIFF), int32_t(AV_FormatJPEG)}) {
        SCOPED_TRACE(source);
        CAE_ColorManagement cm(AV_RGB, AV_PixelInt);
        TestImage t(9, 3, AV_CMYK, 36);
        t.img->fileFormat = source;
        const std::vector<uint8_t> before = t.pixels;
        ASSERT_EQ(cm.SetupProfiles(*t.img), 0) << t.img->cms.infoText;
        ASSERT_EQ(cm.TransformToSRGB(*t.img), 0) << t.img->cms.infoText;
        EXPECT_EQ(t.img->colorOrder, AV_RGB);
        cmsHPROFILE in = OpenBytes(cmyk);
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        const cmsUInt32Number format = source == AV_FormatJPEG ? TYPE_CMYK_8_REV : TYPE_CMYK_8;
        const std::vector<uint8_t> expected =
            DirectTransform(in, format, srgb, TYPE_RGB_8, before, 9, 3, 36, 36 * 3);
        cmsCloseProfile(in);
        cmsCloseProfile(srgb);
        ExpectBytesNear(t.pixels, expected, 9, 3, 36, 3, 1);
    }
}

TEST(ColorManagement, LabWithoutProfileMatchesLittleCms) {
    CAE_ColorManagement cm(AV_RGB, AV_PixelInt);
    TestImage t(10, 3, AV_Lab, 30);
    const std::vector<uint8_t> before = t.pixels;
    ASSERT_EQ(cm.SetupProfiles(*t.img), 0) << t.img->cms.infoText;
    ASSERT_EQ(cm.TransformToSRGB(*t.img), 0) << t.img->cms.infoText;
    EXPECT_EQ(t.img->colorOrder, AV_RGB);
    const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    cmsHPROFILE lab = cmsCreateLab2Profile(&d65);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM tr = cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    ASSERT_NE(tr, nullptr);
    for (size_t i = 0; i < before.size(); i += 3) {
        // This pins the encoding of 8-bit Lab pixels: L is scaled from 0..255 to 0..100, and a and
        // b are offset by 128. For example, bytes (255, 128, 0) mean L 100, a 0, b -128 on a D65
        // Lab v2 profile.
        const double in[3] = {before[i] * 100.0 / 255.0, before[i + 1] - 128.0, before[i + 2] - 128.0};
        uint8_t out[3];
        cmsDoTransform(tr, in, out, 1);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(t.pixels[i + c], out[c], 1);
    }
    cmsDeleteTransform(tr);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
}

TEST(ColorManagement, BrokenProfileIsAProfileError) {
    CAE_ColorManagement cm(AV_RGB, AV_PixelInt);
    TestImage t(8, 2, AV_RGB, 24);
    // 300 bytes of one repeated value do not form a valid ICC profile. Set-up must report
    // kCmsProfileError, fill the info text, set cmsError, skip the input and still mark stage 0
    // done.
    std::vector<uint8_t> junk(300, 0x41);
    t.SetInput(junk);
    EXPECT_EQ(cm.SetupProfiles(*t.img), kCmsProfileError);
    const std::string info = t.img->cms.infoText;
    EXPECT_EQ(info.rfind("Profile-Error 0x", 0), 0u) << info;
    EXPECT_EQ(info.substr(info.size() - std::strlen("no Input profile")), "no Input profile") << info;
    EXPECT_NE(t.img->cms.cmsError, 0);
    EXPECT_TRUE(cm.InputSkipped());
    EXPECT_EQ(t.img->doneMask & 0x1u, 0x1u);
}

TEST(ColorManagement, OutputKeywordsChooseChannelsAndOrder) {
    struct Row {
        const char* keyword;
        int32_t type;
        int channels;
        int32_t order;
        cmsUInt32Number format;
    };
    // Each keyword selects a stored default profile. The instance must report its channel count
    // and order right after set-up, before any pixel is transformed. TransformImage returns 1 on
    // success, unlike the two earlier stages.
    const Row rows[] = {
        {"Use default CMYK", kDefaultProfileCmyk, 4, AV_CMYK, TYPE_CMYK_8},
        {"Use default Gray", kDefaultProfileGray, 1, AV_Gray, TYPE_GRAY_8},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keyword);
        CAE_ColorManagement cm(AV_RGB, AV_PixelInt);
        // 48 bytes per line hold 12 pixels of 4 CMYK bytes, so output wider than the 36 RGB bytes
        // still fits in each line.
        TestImage t(12, 3, AV_RGB, 48);
        t.SetOutput(Keyword(r.keyword, 16));
        const std::vector<uint8_t> before = t.pixels;
        ASSERT_EQ(cm.SetupProfiles(*t.img), 0) << t.img->cms.infoText;
        EXPECT_EQ(cm.OutputChannels(), r.channels);
        EXPECT_EQ(cm.OutputColorOrder(), r.order);
        ASSERT_EQ(cm.TransformToSRGB(*t.img), 0);
        ASSERT_EQ(cm.TransformImage(*t.img, false), 1) << t.img->cms.infoText;
        EXPECT_EQ(t.img->colorOrder, r.order);
        EXPECT_EQ(t.img->cms.outputApplied, 1);
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHPROFILE out = OpenBytes(DefaultProfileBytes(r.type));
        const std::vector<uint8_t> expected =
            DirectTransform(srgb, TYPE_RGB_8, out, r.format, before, 12, 3, 48, before.size());
        cmsCloseProfile(srgb);
        cmsCloseProfile(out);
        ExpectBytesNear(t.pixels, expected, 12, 3, 48, r.channels, 1);
    }
}

// A line-interleaved AV_BGR image and a plane-interleaved AV_RGB image meet
// the transform in RGB plane order.
TEST(ColorManagement, LineAndPlaneLayoutsMatchLittleCms) {
    REQUIRE_ICC(icc, "AdobeRGB1998.icc");
    struct Row {
        int32_t order;
        int32_t interleave;
    };
    // Three lines are allocated per row. In line layout, each row is three consecutive lines, one
    // per channel. In plane layout, each channel is a whole plane of h lines.
    for (const Row& r : {Row{AV_BGR, AV_LineInt}, Row{AV_RGB, AV_LineInt}, Row{AV_BGR, AV_PlaneInt},
                         Row{AV_RGB, AV_PlaneInt}}) {
        SCOPED_TRACE(std::to_string(r.order) + "/" + std::to_string(r.interleave));
        const uint64_t w = 10, h = 4, bpl = 16;
        CAE_ColorManagement cm(r.order, r.interleave);
        TestImage t(w, h, r.order, bpl, r.interleave, 3 * h);
        t.SetInput(icc);
        t.SetOutput(ReadIcc("ProPhotoRGB.icc"));
        const std::vector<uint8_t> before = t.pixels;
        ASSERT_EQ(cm.SetupProfiles(*t.img), 0) << t.img->cms.infoText;
        // The output profile is set, yet line and plane layouts are expected to get no work
        // buffer, unlike the pixel-interleaved residual tests. Only the stage to sRGB is checked
        // here.
        EXPECT_EQ(t.img->workAllocation, nullptr) << "no residual for this layout";
        ASSERT_EQ(cm.TransformToSRGB(*t.img), 0) << t.img->cms.infoText;

        cmsHPROFILE in = OpenBytes(icc);
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHTRANSFORM tr = cmsCreateTransform(in, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
        int worst = 0;
        for (uint64_t y = 0; y < h; ++y) {
            for (uint64_t x = 0; x < w; ++x) {
                auto at = [&](int c) {
                    // For example, x = 2, y = 1, channel 2 is at (3 + 2) * 16 + 2 = 82 in line
                    // layout and at 2 * 4 * 16 + 16 + 2 = 146 in plane layout.
                    return r.interleave == AV_LineInt ? (y * 3 + c) * bpl + x : c * h * bpl + y * bpl + x;
                };
                // Maps R, G, B to the stored channel index, so in BGR layouts red is the third
                // line or plane.
                const int rgbChannel[3] = {r.order == AV_RGB ? 0 : 2, 1, r.order == AV_RGB ? 2 : 0};
                uint8_t px[3], out[3];
                for (int c = 0; c < 3; ++c) px[c] = before[at(rgbChannel[c])];
                cmsDoTransform(tr, px, out, 1);
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(t.pixels[at(rgbChannel[c])] - out[c]));
            }
        }
        EXPECT_LE(worst, 1);
        cmsDeleteTransform(tr);
        cmsCloseProfile(in);
        cmsCloseProfile(srgb);
    }
}

TEST(ColorManagement, LineLayoutRefusesGrey) {
    CAE_ColorManagement cm(AV_RGB, AV_LineInt);
    TestImage t(8, 2, AV_Gray, 8, AV_LineInt);
    ASSERT_EQ(cm.SetupProfiles(*t.img), 0);
    EXPECT_EQ(cm.TransformToSRGB(*t.img), kCmsToSrgbFailed);
    // The expected message is matched byte for byte, including its wording and trailing space.
    EXPECT_STREQ(t.img->cms.infoText,
                 "plane or line-int. case does only supports color transforms with 3 "
                 "components (use pixel-interleaved mode!) ");
}

// Input and output profile: an image the corrections leave alone comes out
// as the direct transform from the input into the output profile.
TEST(ColorManagementResidual, UnchangedImageComesOutAsTheDirectTransform) {
    REQUIRE_ICC(adobe, "AdobeRGB1998.icc");
    REQUIRE_ICC(prophoto, "ProPhotoRGB.icc");
    struct Row {
        const char* name;
        std::vector<uint8_t> output;
        int channels;
        cmsUInt32Number outFormat;
        uint64_t bpl;
    };
    const Row rows[] = {
        {"ProPhoto output", prophoto, 3, TYPE_RGB_8, 40},
        {"default CMYK output", Keyword("Use default CMYK", 16), 4, TYPE_CMYK_8, 48},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CAE_ColorManagement cm(AV_RGB, AV_PixelInt);
        TestImage t(11, 6, AV_RGB, r.bpl);
        t.SetInput(adobe);
        t.SetOutput(r.output);
        const std::vector<uint8_t> before = t.pixels;
        ASSERT_EQ(cm.SetupProfiles(*t.img), 0) << t.img->cms.infoText;
        // A residual work buffer must exist whenever both profiles are set on pixel-interleaved
        // data. Its lines keep the image's alignment modulo 16, and its stride differs from the
        // image stride by a multiple of 16.
        ASSERT_NE(t.img->workAllocation, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(t.img->workLine) % 16,
                  reinterpret_cast<uintptr_t>(t.img->data) % 16);
        EXPECT_EQ((uint64_t(t.img->workBytesPerLine) - t.img->bytesPerLine) % 16, 0u);
        ASSERT_EQ(cm.TransformToSRGB(*t.img), 0);
        ASSERT_EQ(cm.TransformImage(*t.img, false), 1) << t.img->cms.infoText;
        // TransformImage must free the work buffer after a successful run.
        EXPECT_EQ(t.img->workAllocation, nullptr);

        cmsHPROFILE in = OpenBytes(adobe);
        // The CMYK row's output is only a keyword, so the reference uses the stored default CMYK
        // profile bytes.
        cmsHPROFILE out =
            r.channels == 4 ? OpenBytes(DefaultProfileBytes(kDefaultProfileCmyk)) : OpenBytes(r.output);
        const std::vector<uint8_t> expected =
            DirectTransform(in, TYPE_RGB_8, out, r.outFormat, before, 11, 6, r.bpl, before.size());
        cmsCloseProfile(in);
        cmsCloseProfile(out);
        // Tolerance 0: the residual route must give exactly the direct transform's bytes.
        ExpectBytesNear(t.pixels, expected, 11, 6, r.bpl, r.channels, 0);
    }
}

TEST(ColorManagementResidual, IdenticalProfilesRestoreTheImage) {
    REQUIRE_ICC(prophoto, "ProPhotoRGB.icc");
    CAE_ColorManagement cm(AV_BGR, AV_PixelInt);
    TestImage t(14, 5, AV_BGR, 48);
    t.SetInput(prophoto);
    t.SetOutput(prophoto);
    // Keep colours inside sRGB so that the round trip moves them little and
    // the residual needs no clamping.
    for (auto& p : t.pixels) p = uint8_t(64 + p % 128);
    const std::vector<uint8_t> before = t.pixels;
    ASSERT_EQ(cm.SetupProfiles(*t.img), 0) << t.img->cms.infoText;
    ASSERT_NE(t.img->workAllocation, nullptr);
    // The work buffer takes the image's BGR order, not a fixed RGB order.
    EXPECT_EQ(t.img->workColorOrder, AV_BGR);
    ASSERT_EQ(cm.TransformToSRGB(*t.img), 0);
    ASSERT_EQ(cm.TransformImage(*t.img, false), 1);
    ExpectBytesNear(t.pixels, before, 14, 5, 48, 3, 0);
}

TEST(ColorManagementResidual, ResidualAtAnotherOffsetIsAnError) {
    REQUIRE_ICC(adobe, "AdobeRGB1998.icc");
    REQUIRE_ICC(prophoto, "ProPhotoRGB.icc");
    CAE_ColorManagement cm(AV_RGB, AV_PixelInt);
    // Four lines are allocated for a three-line image, so `data` can start one byte in and still
    // have 96 bytes (3 * 32) behind it.
    TestImage t(8, 3, AV_RGB, 32, AV_PixelInt, 4);
    t.img->data = t.pixels.data() + 1;
    t.img->dataSize = 96;
    t.SetInput(adobe);
    t.SetOutput(prophoto);
    ASSERT_EQ(cm.SetupProfiles(*t.img), 0);
    ASSERT_EQ(cm.TransformToSRGB(*t.img), 0);
    t.img->data = t.pixels.data();  // the pixels moved after the set-up
    EXPECT_EQ(cm.TransformImage(*t.img, false), -1);
    // A mismatch must fail with this exact text and still free the work buffer.
    EXPECT_STREQ(t.img->cms.infoText, "residual line 0 lies at another offset than its image line");
    EXPECT_EQ(t.img->workAllocation, nullptr);
}

TEST(ColorManagementResidual, LabImageWithTwoProfilesIsRefused) {
    REQUIRE_ICC(prophoto, "ProPhotoRGB.icc");
    CAE_ColorManagement cm(AV_RGB, AV_PixelInt);
    // 8 Lab pixels of 3 bytes fill the 24-byte lines exactly.
    TestImage t(8, 3, AV_Lab, 24);
    t.SetInput(Keyword("Use Lab", 9));
    t.SetOutput(prophoto);
    // The built-in Lab profile has no stored bytes, so there is no direct
    // transform; the route through sRGB cannot take doubles.
    EXPECT_EQ(cm.SetupProfiles(*t.img), -1);
    EXPECT_STREQ(t.img->cms.infoText, "double prec/Lab not implemented");
    EXPECT_EQ(t.img->workAllocation, nullptr);
}

}  // namespace

namespace {

// Pixels whose format does not match their profile never reach a transform
// that would read past the lines.
TEST(ColorManagement, LabKeywordOnRgbPixelsIsAProfileError) {
    CAE_ColorManagement cm(AV_RGB, AV_PixelInt);
    TestImage t(8, 2, AV_RGB, 24);
    t.SetInput(Keyword("Use Lab", 9));
    // A Lab keyword on RGB pixels is a profile mismatch. After it, TransformToSRGB returns 0 and
    // leaves every byte as it was.
    EXPECT_EQ(cm.SetupProfiles(*t.img), kCmsProfileError);
    EXPECT_EQ(std::string(t.img->cms.infoText).rfind("Profile-Error 0x", 0), 0u) << t.img->cms.infoText;
    const std::vector<uint8_t> before = t.pixels;
    EXPECT_EQ(cm.TransformToSRGB(*t.img), 0);
    EXPECT_EQ(t.pixels, before);
}

TEST(ColorManagement, LinesShorterThanTheirPixelsAreRefused) {
    REQUIRE_ICC(icc, "AdobeRGB1998.icc");
    CAE_ColorManagement cm(AV_RGB, AV_PixelInt);
    // 10 RGB pixels need 30 bytes, so a 29-byte stride must be refused without changing any pixel.
    TestImage t(10, 3, AV_RGB, 29);
    t.SetInput(icc);
    const std::vector<uint8_t> before = t.pixels;
    ASSERT_EQ(cm.SetupProfiles(*t.img), 0);
    EXPECT_EQ(cm.TransformToSRGB(*t.img), kCmsToSrgbFailed);
    EXPECT_STREQ(t.img->cms.infoText,
                 "pixel-int. case, bytesperline 29 too small (30 required for 3 color comp.)");
    EXPECT_EQ(t.pixels, before);
}

}  // namespace

namespace {

// One image of a sequence that a single instance converts in turn.
struct ProfileStep {
    const char* input;   // shared ICC profile name, "" for none, "changed:NAME" for NAME with another red
    const char* output;  // the same for the output profile
    int32_t order;
    int32_t fileFormat = AV_FormatUndefined;
};

// The profile's red colorant moved a little: a profile of the same size
// whose transform differs.
std::vector<uint8_t> WithOtherRed(std::vector<uint8_t> icc) {
    // Reads a big-endian 32-bit value at `at`, the byte order of ICC fields.
    auto be32 = [&](size_t at) {
        return uint32_t(icc[at]) << 24 | uint32_t(icc[at + 1]) << 16 | uint32_t(icc[at + 2]) << 8 |
               icc[at + 3];
    };
    // The ICC header is 128 bytes, followed by a 4-byte tag count. Anything shorter has no tag
    // table.
    if (icc.size() < 132) return {};
    const uint32_t tags = be32(128);
    // Tag entries are 12 bytes each (signature, offset, size) starting at 132. The loop also stops
    // at the end of the data, so a count larger than the file is harmless.
    for (uint32_t k = 0; k < tags && 132 + 12 * (k + 1) <= icc.size(); ++k) {
        const size_t entry = 132 + 12 * k;
        if (be32(entry) != 0x7258595Au) continue;  // 'rXYZ'
        // Adding 8 skips the XYZ type's 4-byte signature and 4 reserved bytes. Flipping 0x10 in
        // byte 2 of the s15Fixed16 X value moves it by 1/16 and leaves the profile size unchanged.
        const size_t at = be32(entry + 4) + 8;     // the X value
        if (at + 4 > icc.size()) return {};
        icc[at + 2] ^= 0x10;
        return icc;
    }
    // Empty when no red colorant tag is found. The sequence test then skips instead of running
    // with no profile.
    return {};
}

std::vector<uint8_t> StepProfile(const char* name) {
    const std::string text = name;
    if (text.empty()) return {};
    // Strips the 8-character "changed:" prefix and edits the named profile.
    if (text.rfind("changed:", 0) == 0) return WithOtherRed(ReadIcc(text.substr(8)));
    return ReadIcc(text);
}

struct ProfileSequence {
    const char* name;
    std::vector<ProfileStep> steps;
};

struct Converted {
    std::vector<uint8_t> pixels;
    int32_t setup, toSrgb, out;
    bool inputSkipped, outputSkipped;
    std::string inputText, outputText;
};

Converted Convert(CAE_ColorManagement& cm, const ProfileStep& step, const std::vector<uint8_t>& input,
                  const std::vector<uint8_t>& output) {
    // Only RGB and BGR are three-channel; any other order is treated as four bytes per pixel. Each
    // line has 3 padding bytes.
    const int channels = step.order == AV_RGB || step.order == AV_BGR ? 3 : 4;
    TestImage t(29, 7, step.order, 29 * channels + 3);
    t.img->fileFormat = step.fileFormat;
    if (!input.empty()) t.SetInput(input);
    if (!output.empty()) t.SetOutput(output);
    Converted c;
    // All three stages run even when an earlier one fails, so the results record what each returns
    // after a failure too.
    c.setup = cm.SetupProfiles(*t.img);
    c.toSrgb = cm.TransformToSRGB(*t.img);
    c.out = cm.TransformImage(*t.img, false);
    c.inputSkipped = cm.InputSkipped();
    c.outputSkipped = cm.OutputSkipped();
    c.inputText = t.img->cms.inputText;
    c.outputText = t.img->cms.outputText;
    c.pixels = t.pixels;
    return c;
}

void PrintTo(const ProfileSequence& sequence, std::ostream* os) { *os << sequence.name; }

class ProfileSequences : public ::testing::TestWithParam<ProfileSequence> {};

// An instance that converted other images before gives every image what a
// fresh instance gives it, whether the profiles repeat or change.
TEST_P(ProfileSequences, EachImageAsOnAFreshInstance) {
    CAE_ColorManagement kept(AV_RGB, AV_PixelInt);
    for (size_t k = 0; k < GetParam().steps.size(); ++k) {
        const ProfileStep& step = GetParam().steps[k];
        const std::vector<uint8_t> input = StepProfile(step.input);
        const std::vector<uint8_t> output = StepProfile(step.output);
        // A named profile that came back empty (missing file, or no red colorant to change) skips
        // the whole sequence.
        if ((*step.input && input.empty()) || (*step.output && output.empty()))
            GTEST_SKIP() << "shared ICC profiles not found in " << SharedDir() << "/testdata/icc";
        // A fresh instance is built for every image, while `kept` carries its state from image to
        // image. Both see identical pixels because TestImage seeds by geometry and order.
        CAE_ColorManagement fresh(AV_RGB, AV_PixelInt);
        const Converted want = Convert(fresh, step, input, output);
        const Converted got = Convert(kept, step, input, output);
        SCOPED_TRACE("image " + std::to_string(k));
        EXPECT_EQ(got.setup, want.setup);
        EXPECT_EQ(got.toSrgb, want.toSrgb);
        EXPECT_EQ(got.out, want.out);
        EXPECT_EQ(got.inputSkipped, want.inputSkipped);
        EXPECT_EQ(got.outputSkipped, want.outputSkipped);
        EXPECT_EQ(got.inputText, want.inputText);
        EXPECT_EQ(got.outputText, want.outputText);
        EXPECT_EQ(got.pixels, want.pixels);
    }
}

// Each sequence changes one thing between images of the same kept instance: repeating a profile,
// switching to another profile, dropping it, going from identity to non-identity, changing pixel
// format, changing bytes at the same size, switching CMYK source format, and changing output
// profiles.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileSequences,
    ::testing::Values(
        ProfileSequence{"SameProfileAgain",
                        {{"AdobeRGB1998.icc", "", AV_RGB}, {"AdobeRGB1998.icc", "", AV_RGB}}},
        ProfileSequence{"ProfileChanges",
                        {{"AdobeRGB1998.icc", "", AV_RGB},
                         {"SwappedRedAndGreen.icc", "", AV_RGB},
                         {"AdobeRGB1998.icc", "", AV_RGB}}},
        ProfileSequence{"ProfileThenNone",
                        {{"ProPhotoRGB.icc", "", AV_RGB}, {"", "", AV_RGB}, {"ProPhotoRGB.icc", "", AV_RGB}}},
        ProfileSequence{
            "IdentityThenNot",
            {{"sRGB.icc", "", AV_RGB}, {"SwappedRedAndGreen.icc", "", AV_RGB}, {"sRGB.icc", "", AV_RGB}}},
        ProfileSequence{"SameProfileOtherPixelFormat",
                        {{"ProPhotoRGB.icc", "", AV_RGB},
                         {"ProPhotoRGB.icc", "", AV_RGBA},
                         {"ProPhotoRGB.icc", "", AV_ARGB},
                         {"ProPhotoRGB.icc", "", AV_RGB}}},
        ProfileSequence{"SameSizeOtherBytes",
                        {{"AdobeRGB1998.icc", "", AV_RGB},
                         {"changed:AdobeRGB1998.icc", "", AV_RGB},
                         {"AdobeRGB1998.icc", "", AV_RGB}}},
        ProfileSequence{"CmykOfJpegAndTiff",
                        {{"", "", AV_CMYK, AV_FormatJPEG},
                         {"", "", AV_CMYK, AV_FormatTIFF},
                         {"", "", AV_CMYK, AV_FormatJPEG}}},
        ProfileSequence{"BothDirections",
                        {{"AdobeRGB1998.icc", "ProPhotoRGB.icc", AV_RGB},
                         {"AdobeRGB1998.icc", "ProPhotoRGB.icc", AV_RGB},
                         {"AdobeRGB1998.icc", "", AV_RGB},
                         {"", "ProPhotoRGB.icc", AV_RGB},
                         {"ProPhotoRGB.icc", "AdobeRGB1998.icc", AV_RGB}}}),
    [](const ::testing::TestParamInfo<ProfileSequence>& info) { return info.param.name; });

}  // namespace
