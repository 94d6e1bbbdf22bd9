/*
 * Checks the free functions that fill, read, write and copy an AV_EnhanceParFile record and derive
 * its resize figures. DefaultParameterSet gives the record defaults, and every other test starts
 * from it or from DistinctSet. ReadParFile fills a record from an INI file with sections Gpars,
 * Resize, Other and ICCProfiles, limiting some values. With its last flag set, it changes only
 * Pars, the leading member, and leaves the rest of the record, the viewer part. WriteParFile
 * writes the sections back, and CopyParFile copies between records. UpdateResizeFactor and
 * GetOutputSize work from the inclusive crop rectangle.
 */
#include "viewer/driver/parameter_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "support/viewer_files.h"

namespace {

using viewer::CopyParFile;
using viewer::DefaultParameterSet;
using viewer::GetOutputSize;
using viewer::ReadParFile;
using viewer::UpdateResizeFactor;
using viewer::WriteParFile;

// The base fixture supplies the file helpers used below: WriteText, WidePath, PathOf and ReadFile.
class ParameterSetTest : public viewer_testing::ViewerFilesTest {};

// Reads up to the first zero, so it relies on the array holding a terminator.
std::u16string ProfilePath(const AV_EnhanceParFile& set) { return std::u16string(set.OutputProfilePath); }

// The whole array is zeroed first, so the copied path ends with a terminator and nothing of an
// earlier path stays behind it; the path must be shorter than the array.
void SetProfilePath(AV_EnhanceParFile& set, const std::u16string& path) {
    std::memset(set.OutputProfilePath, 0, sizeof set.OutputProfilePath);
    std::copy(path.begin(), path.end(), set.OutputProfilePath);
}

// A set with a distinct value in every field.
AV_EnhanceParFile DistinctSet() {
    AV_EnhanceParFile set = DefaultParameterSet();
    // Treats Pars from brightness on as 36 consecutive floats, giving -0.75, -0.6875 … up to
    // 1.4375 for i = 35; each is exact in binary, so byte comparisons of written and read values
    // hold.
    float* floats = &set.Pars.brightness;
    for (int i = 0; i < 36; ++i) floats[i] = -0.75f + 0.0625f * static_cast<float>(i);
    // The ten int32 fields from Enhancemode on get 3 to 12, none of them a record default.
    int32_t* modes = &set.Pars.Enhancemode;
    for (int i = 0; i < 10; ++i) modes[i] = 3 + i;
    set.ResizeOn = 1;
    set.ResizeFacDetMode = 3;
    set.ResizePixSize = 640;
    set.ResizeFactor = 0.25;
    set.OutputProfileMode = 2;
    // The non-ASCII character lets the write test check that the path reaches the file in UTF-8.
    SetProfilePath(set, u"/icc/Gr\u00FCn.icc");
    set.ResizeMode = 4;
    set.CropTop = 1;
    set.CropLeft = 2;
    set.CropBottom = 30;
    set.CropRight = 40;
    set.WriteResultFiles = 1;
    set.JpegComprQuality = 77;
    set.DPIResolutionSaveDefault = 150.0;
    set.DPIResolutionSaveMode = 4;
    set.MonochromeToneB = -0.25;
    set.MonochromeToneG = 0.5;
    set.MonochromeToneR = 0.125;
    set.ShadowCorrection = 0.375f;
    set.MonochromeMode = 1;
    return set;
}

// Compares every byte after the first sizeof(AV_EnhancePars), which is the viewer part as long as
// Pars is the first member.
void ExpectSameViewerPart(const AV_EnhanceParFile& got, const AV_EnhanceParFile& want) {
    const size_t start = sizeof(AV_EnhancePars);
    EXPECT_EQ(0, std::memcmp(reinterpret_cast<const char*>(&got) + start,
                             reinterpret_cast<const char*>(&want) + start, sizeof got - start));
}

// Note addflashfac 0.5 and AFFmode 1 here: an INI file without those keys gives 0 for both.
TEST(ParameterSetDefaults, RecordDefaults) {
    const AV_EnhanceParFile set = DefaultParameterSet();
    EXPECT_EQ(set.Pars.brightness, 0.0f);
    EXPECT_EQ(set.Pars.shpglobalstrength, 0.0f);
    EXPECT_EQ(set.Pars.brstrength, 0.5f);
    EXPECT_EQ(set.Pars.fdstrength, 0.0f);
    EXPECT_EQ(set.Pars.eyestrength, 0.5f);
    EXPECT_EQ(set.Pars.skintoneadjfac, 0.0f);
    EXPECT_EQ(set.Pars.addflashfac, 0.5f);
    EXPECT_EQ(set.Pars.veg.strength, 1.0f);
    EXPECT_EQ(set.Pars.sky.huerotation, 0.0f);
    EXPECT_EQ(set.Pars.Enhancemode, 1);
    EXPECT_EQ(set.Pars.NoiseRedMode, 0);
    EXPECT_EQ(set.Pars.GAmode, 0);
    EXPECT_EQ(set.Pars.AFFmode, 1);
    EXPECT_EQ(set.ResizePixSize, 1024);
    EXPECT_EQ(set.ResizeFactor, 1.0);
    EXPECT_EQ(ProfilePath(set), u"");
    EXPECT_EQ(set.JpegComprQuality, viewer::GetDefaultJpegQuality());
    EXPECT_EQ(set.DPIResolutionSaveDefault, viewer::GetDefaultDpi());
    EXPECT_EQ(set.DPIResolutionSaveMode, viewer::GetDefaultDpiSaveMode());
    EXPECT_EQ(set.MonochromeMode, 0);
}

// ---------------------------------------------------------------------------
// Reading: the limits applied to a value in the file.

struct LimitRow {
    const char* name;
    const char* section;
    const char* line;
    // Returns the field widened to double, so int, float and double fields share one column and
    // one exact comparison.
    std::function<double(const AV_EnhanceParFile&)> field;
    double expected;
};

class ParameterFileLimits : public ParameterSetTest, public ::testing::WithParamInterface<LimitRow> {};

// Starting from DistinctSet means an ignored key would leave a distinct value that cannot equal
// the expected one.
TEST_P(ParameterFileLimits, ValueIsStoredWithinItsLimit) {
    const LimitRow& row = GetParam();
    const auto path = WriteText("set.ini", std::string("[") + row.section + "]\n" + row.line + "\n");
    AV_EnhanceParFile set = DistinctSet();
    ASSERT_TRUE(ReadParFile(set, path.c_str(), false));
    EXPECT_EQ(row.field(set), row.expected);
}

// An out-of-range mode falls back to 0 (7 and -1 give 0, 3 stays), while quality is clamped (140
// gives 100, -5 gives 0). ResizeFactor is parsed at float precision, so 0.1 arrives as
// double(0.1f). Profile mode and strengths pass unchecked.
const LimitRow kLimitRows[] = {
    {"FacDetModeAboveRange", "Resize", "ResizeFacDetMode=7", [](auto& s) { return s.ResizeFacDetMode; }, 0},
    {"FacDetModeNegative", "Resize", "ResizeFacDetMode=-1", [](auto& s) { return s.ResizeFacDetMode; }, 0},
    {"FacDetModeInRange", "Resize", "ResizeFacDetMode=3", [](auto& s) { return s.ResizeFacDetMode; }, 3},
    {"PixSizeZero", "Resize", "ResizePixSize=0", [](auto& s) { return s.ResizePixSize; }, 1},
    {"ResizeOnAnyNonZero", "Resize", "ResizeOn=5", [](auto& s) { return s.ResizeOn; }, 1},
    {"ResizeModeAboveRange", "Resize", "ResizeMode=5", [](auto& s) { return s.ResizeMode; }, 0},
    {"ResizeFactorFloatPrecision", "Resize", "ResizeFactor=0.1", [](auto& s) { return s.ResizeFactor; },
     double(0.1f)},
    {"QualityAbove100", "Other", "JpegComprQuality=140", [](auto& s) { return s.JpegComprQuality; }, 100},
    {"QualityNegative", "Other", "JpegComprQuality=-5", [](auto& s) { return s.JpegComprQuality; }, 0},
    {"DpiNegative", "Other", "DPIResolutionSaveDefault=-1",
     [](auto& s) { return s.DPIResolutionSaveDefault; }, 72.0},
    {"DpiModeAboveRange", "Other", "DPIResolutionSaveMode=6", [](auto& s) { return s.DPIResolutionSaveMode; },
     0},
    {"ResultFilesAnyNonZero", "Other", "WriteResultFiles=3", [](auto& s) { return s.WriteResultFiles; }, 1},
    {"ProfileModeNotLimited", "ICCProfiles", "OutputProfileMode=9",
     [](auto& s) { return s.OutputProfileMode; }, 9},
    {"StrengthNotLimited", "Gpars", "brstrength=3.5", [](auto& s) { return s.Pars.brstrength; }, 3.5},
};

INSTANTIATE_TEST_SUITE_P(Rows, ParameterFileLimits, ::testing::ValuesIn(kLimitRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Reading: defaults, scope and refusals.

TEST_F(ParameterSetTest, EmptyFileGivesTheIniDefaults) {
    // Every field the reader knows is reset to its INI default when absent. Fields it never reads
    // keep their DistinctSet values, so the expected record copies them.
    const auto path = WriteText("empty.ini", "");
    AV_EnhanceParFile set = DistinctSet();
    ASSERT_TRUE(ReadParFile(set, path.c_str(), false));

    // The INI defaults are the record defaults but for the adaptive flash.
    AV_EnhanceParFile expected = DefaultParameterSet();
    expected.Pars.addflashfac = 0.0f;
    expected.Pars.AFFmode = 0;
    SetProfilePath(expected, u"none");
    // Never read: the crop rectangle, shadow correction and monochrome switch.
    expected.CropTop = 1;
    expected.CropLeft = 2;
    expected.CropBottom = 30;
    expected.CropRight = 40;
    expected.ShadowCorrection = 0.375f;
    expected.MonochromeMode = 1;
    // Comparing Pars and then the viewer part covers the whole record.
    EXPECT_EQ(0, std::memcmp(&set.Pars, &expected.Pars, sizeof set.Pars));
    ExpectSameViewerPart(set, expected);
}

// With parsOnly set, the Resize and Other keys are ignored, but an absent Gpars key still takes
// its INI default rather than keeping the old value.
TEST_F(ParameterSetTest, ParsOnlyLeavesTheViewerPart) {
    const auto path = WriteText("set.ini",
                                "[Gpars]\nbrstrength=0.25\n[Resize]\nResizeOn=1\nResizePixSize=99\n"
                                "[Other]\nJpegComprQuality=10\n");
    const AV_EnhanceParFile before = DistinctSet();
    AV_EnhanceParFile set = before;
    ASSERT_TRUE(ReadParFile(set, path.c_str(), true));
    EXPECT_EQ(set.Pars.brstrength, 0.25f);
    EXPECT_EQ(set.Pars.addflashfac, 0.0f);  // absent key: INI default
    ExpectSameViewerPart(set, before);
}

// Each refusal must return false and leave the record byte for byte as it was.
TEST_F(ParameterSetTest, MissingFileOrLongPathIsRefusedUnchanged) {
    const AV_EnhanceParFile before = DistinctSet();
    AV_EnhanceParFile set = before;
    EXPECT_FALSE(ReadParFile(set, WidePath("absent.ini").c_str(), false));
    EXPECT_FALSE(ReadParFile(set, nullptr, false));

    // The folder prefix is padded to 255 characters. A file of exactly that name is created, so
    // the refusal comes from the length and not from a missing file.
    std::u16string longPath = WidePath("");
    longPath.append(255 - longPath.size(), u'a');
    WriteText(std::string(255 - PathOf("").size(), 'a'), "[Gpars]\n");
    EXPECT_FALSE(ReadParFile(set, longPath.c_str(), false));
    EXPECT_FALSE(WriteParFile(set, longPath.c_str(), false));
    EXPECT_EQ(0, std::memcmp(&set, &before, sizeof set));
}

// ---------------------------------------------------------------------------
// Writing.

TEST_F(ParameterSetTest, RoundTripWithManualCorrections) {
    // Written with manual corrections included, Pars comes back byte-equal. Crop, shadow
    // correction and monochrome are never read, so they keep the zeros of the DefaultParameterSet
    // the read started from.
    const AV_EnhanceParFile written = DistinctSet();
    ASSERT_TRUE(WriteParFile(written, WidePath("set.ini").c_str(), true));
    AV_EnhanceParFile read = DefaultParameterSet();
    ASSERT_TRUE(ReadParFile(read, WidePath("set.ini").c_str(), false));

    EXPECT_EQ(0, std::memcmp(&read.Pars, &written.Pars, sizeof read.Pars));
    AV_EnhanceParFile expected = written;
    expected.CropTop = expected.CropLeft = expected.CropBottom = expected.CropRight = 0;
    expected.ShadowCorrection = 0.0f;
    expected.MonochromeMode = 0;
    ExpectSameViewerPart(read, expected);
}

// Without the flag, the six manual corrections go to the file as 0.000000, each on its own line
// led by a space. Reading back gives 0 for them, while other Gpars values such as
// shpglobalstrength survive.
TEST_F(ParameterSetTest, ManualCorrectionsAreWrittenAsZeroUnlessAsked) {
    const AV_EnhanceParFile written = DistinctSet();
    ASSERT_TRUE(WriteParFile(written, WidePath("set.ini").c_str(), false));
    const std::vector<uint8_t> bytes = ReadFile("set.ini");
    const std::string text(bytes.begin(), bytes.end());
    for (const char* key : {"brightness", "contrast", "saturation", "b", "g", "r"}) {
        const std::string line = std::string("\n ") + key + "=0.000000\n";
        EXPECT_NE(text.find(line), std::string::npos) << key;
    }
    EXPECT_NE(text.find(" OutputProfilePath=/icc/Gr\xC3\xBCn.icc\n"), std::string::npos);
    EXPECT_EQ(written.Pars.brightness, -0.75f);  // the record keeps its values

    AV_EnhanceParFile read = DistinctSet();
    ASSERT_TRUE(ReadParFile(read, WidePath("set.ini").c_str(), true));
    EXPECT_EQ(read.Pars.brightness, 0.0f);
    EXPECT_EQ(read.Pars.r, 0.0f);
    EXPECT_EQ(read.Pars.shpglobalstrength, written.Pars.shpglobalstrength);
}

// The folder "no" does not exist, and the write does not create it.
TEST_F(ParameterSetTest, WriteIntoMissingFolderFails) {
    EXPECT_FALSE(WriteParFile(DistinctSet(), WidePath("no/set.ini").c_str(), true));
}

// ---------------------------------------------------------------------------
// Copying and the resize rules.

TEST(ParameterSetCopy, AdaptiveFlashFollowsItsStrength) {
    // AFFmode after a copy is 1 exactly when addflashfac is above zero, whatever the source's
    // AFFmode, in both copy modes: 0.25 with mode 0 gives 1, while 0 or -0.5 with mode 1 give 0.
    struct {
        float addflashfac;
        int32_t fileMode;
        int32_t expected;
    } rows[] = {{0.0f, 1, 0}, {0.25f, 0, 1}, {-0.5f, 1, 0}};
    for (const auto& row : rows) {
        AV_EnhanceParFile source = DefaultParameterSet();
        source.Pars.addflashfac = row.addflashfac;
        source.Pars.AFFmode = row.fileMode;
        for (bool parsOnly : {false, true}) {
            AV_EnhanceParFile destination = DefaultParameterSet();
            CopyParFile(destination, source, parsOnly);
            EXPECT_EQ(destination.Pars.AFFmode, row.expected) << row.addflashfac << " " << parsOnly;
        }
    }
}

// The full copy equals the source byte for byte but for AFFmode, forced to 1 because the assertion
// shows addflashfac > 0. The Pars-only copy gets the same Pars and keeps the destination's viewer
// part.
TEST(ParameterSetCopy, FullCopyTakesEveryFieldParsOnlyKeepsTheViewerPart) {
    const AV_EnhanceParFile source = DistinctSet();
    AV_EnhanceParFile full = DefaultParameterSet();
    CopyParFile(full, source, false);
    AV_EnhanceParFile expected = source;
    ASSERT_GT(source.Pars.addflashfac, 0.0f);
    expected.Pars.AFFmode = 1;
    EXPECT_EQ(0, std::memcmp(&full, &expected, sizeof full));

    const AV_EnhanceParFile before = DefaultParameterSet();
    AV_EnhanceParFile parsOnly = before;
    CopyParFile(parsOnly, source, true);
    EXPECT_EQ(0, std::memcmp(&parsOnly.Pars, &expected.Pars, sizeof parsOnly.Pars));
    ExpectSameViewerPart(parsOnly, before);
}

// The source array is filled to its end with no terminator. The copy keeps AV_TEXT_SIZE - 1
// characters and ends them with a zero, so ProfilePath stays within the array.
TEST(ParameterSetCopy, UnterminatedProfilePathIsCutToFit) {
    AV_EnhanceParFile source = DefaultParameterSet();
    std::fill(source.OutputProfilePath, source.OutputProfilePath + AV_TEXT_SIZE, u'x');
    AV_EnhanceParFile destination = DefaultParameterSet();
    CopyParFile(destination, source, false);
    EXPECT_EQ(ProfilePath(destination), std::u16string(AV_TEXT_SIZE - 1, u'x'));
}

// width and height become an inclusive crop rectangle, so CropRight = CropLeft + width - 1.
struct ResizeRow {
    const char* name;
    int32_t mode;
    int32_t width;
    int32_t height;
    double factorBefore;
    double expected;
};

class ResizeFactorRule : public ::testing::TestWithParam<ResizeRow> {};

// Factor = ResizePixSize / side, with the side chosen by ResizeFacDetMode; mode 0 keeps the factor
// as it was.
TEST_P(ResizeFactorRule, FactorFromTargetSize) {
    const ResizeRow& row = GetParam();
    AV_EnhanceParFile set = DefaultParameterSet();
    set.ResizeFacDetMode = row.mode;
    set.ResizePixSize = 1024;
    set.ResizeFactor = row.factorBefore;
    set.CropTop = 10;
    set.CropLeft = 20;
    set.CropBottom = 10 + row.height - 1;
    set.CropRight = 20 + row.width - 1;
    UpdateResizeFactor(set);
    EXPECT_DOUBLE_EQ(set.ResizeFactor, row.expected);
}

// For example, mode 1 on 4000 x 3000 uses the smaller side: 1024 / 3000 ≈ 0.3413. Mode 9 on 4000 x
// 2048 gives 1024 / 2048 = 0.5, the height. A one-pixel width in mode 2 gives 1.0, not 1024.
const ResizeRow kResizeRows[] = {
    {"GivenFactorKept", 0, 4000, 3000, 0.7, 0.7},
    {"SmallerSideIsHeight", 1, 4000, 3000, 0.7, 1024.0 / 3000},
    {"SmallerSideIsWidth", 1, 3000, 4000, 0.7, 1024.0 / 3000},
    {"EqualSidesUseHeight", 1, 2048, 2048, 0.7, 0.5},
    {"Width", 2, 4000, 3000, 0.7, 1024.0 / 4000},
    {"Height", 3, 4000, 3000, 0.7, 1024.0 / 3000},
    {"OtherModeUsesHeight", 9, 4000, 2048, 0.7, 0.5},
    {"OnePixelSide", 2, 1, 3000, 0.7, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Rows, ResizeFactorRule, ::testing::ValuesIn(kResizeRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The crop gives sides of 101 x 51. Each side times the factor, plus 0.49, is cut to an integer,
// so a fraction of exactly .5 rounds down and only .51 or more rounds up.
TEST(ParameterSetResize, OutputSizeRoundsUpFromHalfAPixelLessAHundredth) {
    AV_EnhanceParFile set = DefaultParameterSet();
    set.ResizeFactor = 1.5;
    set.CropTop = 5;
    set.CropLeft = 7;
    set.CropBottom = 5 + 51 - 1;
    set.CropRight = 7 + 101 - 1;
    int32_t width = 0, height = 0;
    GetOutputSize(set, width, height);
    EXPECT_EQ(width, 151);  // 151.5 + 0.49
    EXPECT_EQ(height, 76);  // 76.5 + 0.49
    set.ResizeFactor = 0.5;
    GetOutputSize(set, width, height);
    EXPECT_EQ(width, 50);   // 50.5 + 0.49
    EXPECT_EQ(height, 25);  // 25.5 + 0.49
}

}  // namespace
