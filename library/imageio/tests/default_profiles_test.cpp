/*
 * Exercises the default-profile helpers: recognising a keyword in place of ICC bytes, rejecting
 * stored profile data with the wrong leading bytes, and opening built-in Gray, CMYK and Lab
 * profiles through a cache and a Little CMS context. The keyword table fixes the exact buffer
 * lengths the parser accepts for each keyword. The open test checks the colour space of each
 * result and that other types give null without an error message.
 */
#include "imageio/default_profiles.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>
#include <vector>

#include "zarada_64.h"

namespace {

// Returns a buffer of exactly size bytes holding text followed by zeros, cut short when size is
// smaller; for example "Use Lab" with size 9 gives the 7 letters and two zero bytes.
std::vector<uint8_t> Keyword(const char* text, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), text, std::min(size, std::strlen(text)));
    return bytes;
}

TEST(DefaultProfileKeyword, RecognisesExactlyTheThreeKeywords) {
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        bool keyword;
        int32_t type;
    };
    std::vector<uint8_t> grayThenText = Keyword("Use default Gray", 20);
    // Puts a non-zero byte right after the keyword so the padding is no longer all zeros; the
    // table expects this to be rejected even though the first 16 bytes match.
    grayThenText[16] = 'x';
    const Row rows[] = {
        {"Use Lab, 7 bytes", Keyword("Use Lab", 7), false, 0},
        {"Use Lab, 8 bytes", Keyword("Use Lab", 8), false, 0},
        {"Use Lab, 9 bytes", Keyword("Use Lab", 9), true, kDefaultProfileLab},
        {"Use default Gray, 16 bytes", Keyword("Use default Gray", 16), true, kDefaultProfileGray},
        {"Use default Gray, 17 bytes", Keyword("Use default Gray", 17), true, kDefaultProfileGray},
        {"Use default Gray followed by text", grayThenText, false, 0},
        {"Use default CMYK, 16 bytes", Keyword("Use default CMYK", 16), true, kDefaultProfileCmyk},
        {"Use default CMYK, 32 bytes", Keyword("Use default CMYK", 32), true, kDefaultProfileCmyk},
        {"Use default CMYK, 33 bytes", Keyword("Use default CMYK", 33), false, 0},
        {"lower case", Keyword("use default cmyk", 16), false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts from a sentinel so the check below proves the type is written only when a keyword
        // matches and left alone otherwise.
        int32_t type = -7;
        EXPECT_EQ(ParseDefaultProfileKeyword(row.bytes.data(), int64_t(row.bytes.size()), &type),
                  row.keyword);
        EXPECT_EQ(type, row.keyword ? row.type : -7);
    }
}

TEST(DefaultProfiles, WrongMagicGivesNoProfileData) {
    // Only the first four bytes are set and the rest stay zero; those bytes must not match the
    // stored-profile header, so no data comes back.
    uint8_t blob[24] = {'5', '6', 'T', 'X'};
    EXPECT_EQ(UnpackStoredProfile(blob, sizeof(blob), 8), nullptr);
}

TEST(DefaultProfiles, OpenEachTypeAndRefuseOthers) {
    cmsContext ctx = cmsCreateContext(nullptr, nullptr);
    DefaultProfileCache cache;
    char message[1024] = {};
    for (int32_t type : {kDefaultProfileGray, kDefaultProfileCmyk, kDefaultProfileLab}) {
        cmsHPROFILE p = OpenDefaultProfile(cache, ctx, type, message, sizeof(message));
        ASSERT_NE(p, nullptr) << type;
        const cmsColorSpaceSignature expected[] = {cmsSigGrayData, cmsSigCmykData, cmsSigLabData};
        // Indexing by type - 2 relies on Gray, CMYK and Lab being consecutive type values starting
        // at 2, in that order.
        EXPECT_EQ(cmsGetColorSpace(p), expected[type - 2]);
        cmsCloseProfile(p);
    }
    // A type with no default profile gives null and leaves the message buffer empty rather than
    // filling in error text.
    EXPECT_EQ(OpenDefaultProfile(cache, ctx, AV_RGB, message, sizeof(message)), nullptr);
    EXPECT_STREQ(message, "");
    cmsDeleteContext(ctx);
}

}  // namespace
