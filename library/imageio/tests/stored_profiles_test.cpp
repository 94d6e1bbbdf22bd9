/*
 * Checks the built-in grey and CMYK ICC profiles stored as HuffmanCodec blocks. Each must decode
 * to exactly its default length, open in Little CMS with the expected colour space, and map sample
 * colours to sRGB as expected. Unpack and ToSrgb are shared by the three tests. Each test opens
 * its own profile handle and closes it itself.
 */
#include "imageio/stored_profiles.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <vector>

#include "imageio/stored_data.h"

namespace {

struct StoredProfile {
    const char* name;
    const uint8_t* blob;
    size_t blobSize;
    uint32_t length;
    cmsColorSpaceSignature space;
};

// The buffer is sized to the stated length; a decode returning any other count is reported under
// the profile's name, and the bytes are still returned.
std::vector<uint8_t> Unpack(const StoredProfile& p) {
    std::vector<uint8_t> bytes(p.length);
    EXPECT_EQ(HuffmanCodec::Decode(bytes.data(), bytes.size(), p.blob, p.blobSize), int32_t(p.length))
        << p.name;
    return bytes;
}

// Transforms one 8-bit device colour into sRGB with Little CMS.
std::vector<uint8_t> ToSrgb(cmsHPROFILE profile, cmsUInt32Number format, std::vector<uint8_t> device) {
    // The sRGB profile and the transform are freed here, while the caller keeps ownership of
    // profile. If no transform can be built, the failure is recorded and 0, 0, 0 is returned.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(profile, format, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    std::vector<uint8_t> rgb(3, 0);
    EXPECT_NE(t, nullptr);
    if (t) {
        cmsDoTransform(t, device.data(), rgb.data(), 1);
        cmsDeleteTransform(t);
    }
    cmsCloseProfile(srgb);
    return rgb;
}

TEST(StoredProfiles, BothUnpackToTheirExactSizeAndOpen) {
    const StoredProfile profiles[] = {
        {"grey", kStoredGrayProfile, kStoredGrayProfileSize, kDefaultGrayProfileLength, cmsSigGrayData},
        {"cmyk", kStoredCmykProfile, kStoredCmykProfileSize, kDefaultCmykProfileLength, cmsSigCmykData},
    };
    for (const StoredProfile& p : profiles) {
        SCOPED_TRACE(p.name);
        const std::vector<uint8_t> bytes = Unpack(p);
        cmsHPROFILE h = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(cmsGetColorSpace(h), p.space);
        cmsCloseProfile(h);
    }
}

TEST(StoredProfiles, GreyFollowsTheSrgbToneCurve) {
    const StoredProfile p{"grey", kStoredGrayProfile, kStoredGrayProfileSize, kDefaultGrayProfileLength,
                          cmsSigGrayData};
    const std::vector<uint8_t> bytes = Unpack(p);
    cmsHPROFILE h = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    ASSERT_NE(h, nullptr);
    // From black through near-black to white, each level must come out as equal R, G and B within
    // one step, so the grey curve matches sRGB's.
    for (int level : {0, 1, 10, 64, 128, 200, 255}) {
        const std::vector<uint8_t> rgb = ToSrgb(h, TYPE_GRAY_8, {uint8_t(level)});
        for (uint8_t v : rgb) EXPECT_NEAR(v, level, 1) << "grey " << level;
    }
    cmsCloseProfile(h);
}

TEST(StoredProfiles, CmykFollowsTheSubtractiveModel) {
    const StoredProfile p{"cmyk", kStoredCmykProfile, kStoredCmykProfileSize, kDefaultCmykProfileLength,
                          cmsSigCmykData};
    const std::vector<uint8_t> bytes = Unpack(p);
    cmsHPROFILE h = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    ASSERT_NE(h, nullptr);
    struct Row {
        std::vector<uint8_t> cmyk;
        std::vector<int> rgb;
    };
    // Each ink alone removes its complement: full cyan gives (0, 255, 255), full K gives black,
    // and K 128 gives a mid grey near 127, with 6 steps of slack.
    const Row rows[] = {
        {{0, 0, 0, 0}, {255, 255, 255}}, {{0, 0, 0, 255}, {0, 0, 0}},     {{255, 0, 0, 0}, {0, 255, 255}},
        {{0, 255, 0, 0}, {255, 0, 255}}, {{0, 0, 255, 0}, {255, 255, 0}}, {{0, 0, 0, 128}, {127, 127, 127}},
    };
    for (const Row& r : rows) {
        const std::vector<uint8_t> rgb = ToSrgb(h, TYPE_CMYK_8, r.cmyk);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rgb[c], r.rgb[c], 6) << int(r.cmyk[0]) << "," << int(r.cmyk[3]);
    }
    cmsCloseProfile(h);
}

}  // namespace
