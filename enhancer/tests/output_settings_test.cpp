// The resize and output-profile keys of a parameter file and the output
// size they give.
#include <gtest/gtest.h>

#include <string>

#include "output_settings.h"
#include "testing/temp_file.h"

namespace {

// The fixture's path_ names a parameter file, pars.ini, which each test fills with Write before
// reading it.
class OutputSettingsTest : public testing_support::TempFileTest {
  protected:
    OutputSettingsTest() : TempFileTest("enhancer_settings_", "pars.ini") {}
};

TEST_F(OutputSettingsTest, MissingKeysGiveTheDefaults) {
    Write("[Gpars]\nbrstrength=0.5\n");
    OutputSettings s;
    // This is set to 7 first to show that a key missing from a readable file resets the field to
    // its default instead of keeping the earlier value.
    s.resizeOn = 7;
    ASSERT_TRUE(ReadOutputSettings(path_, s));
    EXPECT_EQ(s.resizeOn, 0);
    EXPECT_EQ(s.resizeFacDetMode, 0);
    EXPECT_EQ(s.resizePixSize, 1024);
    EXPECT_DOUBLE_EQ(s.resizeFactor, 1.0);
    EXPECT_EQ(s.resizeMode, 0);
    EXPECT_EQ(s.outputProfileMode, 0);
    EXPECT_EQ(s.outputProfilePath, "");
}

TEST_F(OutputSettingsTest, KeysAreReadWithTheParameterFileLimits) {
    Write(
        "[Resize]\nResizeOn=5\nResizeFacDetMode=7\nResizePixSize=0\nResizeFactor=0.25\nResizeMode=9\n"
        "[ICCProfiles]\nOutputProfileMode=2\nOutputProfilePath=/p/AdobeRGB.icc\n");
    OutputSettings s;
    ASSERT_TRUE(ReadOutputSettings(path_, s));
    // The values out of range are not all treated alike. ResizeOn=5 becomes 1 and ResizePixSize=0
    // becomes 1, while ResizeFacDetMode=7 and ResizeMode=9 fall back to 0.
    EXPECT_EQ(s.resizeOn, 1);
    EXPECT_EQ(s.resizeFacDetMode, 0);
    EXPECT_EQ(s.resizePixSize, 1);
    EXPECT_DOUBLE_EQ(s.resizeFactor, 0.25);
    EXPECT_EQ(s.resizeMode, 0);
    EXPECT_EQ(s.outputProfileMode, 2);
    EXPECT_EQ(s.outputProfilePath, "/p/AdobeRGB.icc");
}

TEST_F(OutputSettingsTest, UnreadableFileLeavesTheSettings) {
    OutputSettings s;
    s.resizeMode = 3;
    // A file that cannot be read makes the call return false and leaves every field as it was,
    // unlike a missing key.
    EXPECT_FALSE(ReadOutputSettings(path_ + ".absent", s));
    EXPECT_EQ(s.resizeMode, 3);
}

// `mode` is resizeFacDetMode. Going by the rows: 0 scales by `factor`, 1 fits the smaller side to
// `pixSize`, 2 fits the width and 3 fits the height.
struct SizeRow {
    const char* name;
    int32_t on, mode, pixSize;
    double factor;
    int32_t width, height;
    int64_t outWidth, outHeight;
};

class OutputSizeTest : public ::testing::TestWithParam<SizeRow> {};

TEST_P(OutputSizeTest, GivesTheSize) {
    const SizeRow& r = GetParam();
    OutputSettings s;
    s.resizeOn = r.on;
    s.resizeFacDetMode = r.mode;
    s.resizePixSize = r.pixSize;
    s.resizeFactor = r.factor;
    int64_t w = -1, h = -1;
    OutputSize(s, r.width, r.height, w, h);
    EXPECT_EQ(w, r.outWidth);
    EXPECT_EQ(h, r.outHeight);
}

const SizeRow kSizeRows[] = {
    {"OffKeepsTheSize", 0, 0, 1024, 0.5, 4000, 3000, 4000, 3000},
    {"FactorRoundsWithPoint49", 1, 0, 1024, 0.5, 2001, 1001, 1000, 500},
    {"SmallerSide", 1, 1, 1024, 1.0, 4000, 3000, 1365, 1024},
    {"SmallerSideOfAPortrait", 1, 1, 1024, 1.0, 3000, 4000, 1024, 1365},
    {"Width", 1, 2, 1024, 1.0, 2000, 1500, 1024, 768},
    {"Height", 1, 3, 500, 1.0, 2000, 1000, 1000, 500},
    {"OnePixelSideKeepsFactorOne", 1, 1, 1024, 1.0, 1, 3000, 1, 3000},
    {"NegativeFactorGivesNoSize", 1, 0, 1024, -0.5, 2000, 1000, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Rows, OutputSizeTest, ::testing::ValuesIn(kSizeRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
