/*
 * Tests the parameter-file reader and writer directly, without an instance. DistinctRecord fills
 * every stored field with a value that survives text formatting, WriteParFile writes it out, and
 * ReadParFile reads it back into a record that InitParFile prepared. The tests check section and
 * key order, number formatting, defaults for absent keys, the limits the reader applies to values,
 * and UTF-8 file-name conversion with its 254-character cap. Files live in the folder the
 * TempFileTest base provides.
 */
#include "par_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "inifile/ini_file.h"
#include "testing/temp_file.h"

namespace {

namespace fs = std::filesystem;

class ParFileTest : public testing_support::TempFileTest {
  protected:
    // Passes a folder prefix and the file name set.ini to the base fixture.
    ParFileTest() : TempFileTest("par_file_test_", "set.ini") {}
};

// A record with a distinct value in every stored field.
AV_EnhanceParFile DistinctRecord() {
    // Calling InitParFile first means fields not set below, such as the crop values and monochrome
    // mode, hold their defaults.
    AV_EnhanceParFile f;
    InitParFile(f);
    float* floats = &f.Pars.brightness;
    // The floats run from 0.25 to 4.625 in steps of 0.125 and the modes from 2 to 11. All are
    // distinct and exactly representable, so six-decimal text reproduces them bit for bit and
    // memcmp can compare whole records.
    for (int i = 0; i < 36; ++i) floats[i] = 0.25f + 0.125f * static_cast<float>(i);
    int32_t* modes = &f.Pars.Enhancemode;
    for (int i = 0; i < 10; ++i) modes[i] = 2 + i;
    f.ResizeOn = 1;
    f.ResizeFacDetMode = 2;
    f.ResizePixSize = 800;
    f.ResizeFactor = 0.5;
    f.ResizeMode = 3;
    f.OutputProfileMode = 4;
    // The path holds one character that needs two UTF-8 bytes and one that needs four. The second
    // also needs a surrogate pair in char16_t, so both conversion paths run.
    std::u16string path = u"/profiles/Gr\u00FCn \U0001F600.icc";
    std::copy(path.begin(), path.end(), f.OutputProfilePath);
    f.WriteResultFiles = 1;
    f.JpegComprQuality = 88;
    f.DPIResolutionSaveDefault = 300.0;
    f.DPIResolutionSaveMode = 5;
    f.MonochromeToneB = 0.75;
    f.MonochromeToneG = -0.5;
    f.MonochromeToneR = 0.125;
    return f;
}

TEST_F(ParFileTest, InitialiserGivesTheSaveDefaults) {
    AV_EnhanceParFile f;
    // Filling with 0x5A first means any field InitParFile skipped would keep that pattern and fail
    // its check. This includes the crop, shadow and monochrome fields, which the file does not
    // store.
    std::memset(&f, 0x5A, sizeof f);
    InitParFile(f);
    EXPECT_EQ(f.ResizeOn, 0);
    EXPECT_EQ(f.ResizeFacDetMode, 0);
    EXPECT_EQ(f.ResizePixSize, 1024);
    EXPECT_EQ(f.ResizeFactor, 1.0);
    EXPECT_EQ(f.ResizeMode, 0);
    EXPECT_EQ(f.OutputProfileMode, 0);
    EXPECT_EQ(f.OutputProfilePath[0], u'\0');
    EXPECT_EQ(f.WriteResultFiles, 0);
    EXPECT_EQ(f.JpegComprQuality, 95);
    EXPECT_EQ(f.DPIResolutionSaveDefault, 72.0);
    EXPECT_EQ(f.DPIResolutionSaveMode, 0);
    EXPECT_EQ(f.MonochromeToneB + f.MonochromeToneG + f.MonochromeToneR, 0.0);
    EXPECT_EQ(f.ShadowCorrection, 0.0f);
    EXPECT_EQ(f.MonochromeMode, 0);
    EXPECT_EQ(f.CropTop + f.CropLeft + f.CropBottom + f.CropRight, 0);
}

TEST_F(ParFileTest, WrittenFileHasSectionsAndKeysInOrder) {
    ASSERT_TRUE(WriteParFile(DistinctRecord(), file_));
    // Rows shorter than 17 entries are padded with null pointers, which the loop below skips.
    const char* expected[][17] = {
        {"[Gpars]", "gastrength", "eyestrength", "fdstrength", "rerstrength", "nrstrength", "nrmonostrength",
         "shplocalstrength", "ccstrength", "brstrength", "shpglobalstrength", "r", "g", "b", "saturation",
         "contrast", "brightness"},
        {"[Lpars]", "addflashfac", "skintoneadjfac", "colorfac", "shadowfac", "highlightfac"},
        {"[Lpars.skin]", "strength", "contrast", "brightness", "saturation", "huerotation"},
        {"[Lpars.sky]", "strength", "contrast", "brightness", "saturation", "huerotation"},
        {"[Lpars.veg]", "strength", "contrast", "brightness", "saturation", "huerotation"},
        {"[Config]", "WFmode", "GAmode", "ProcessingSequence", "AFFmode", "SKIPmode", "NoiseRedMode",
         "SHPmode", "FDmode", "RERmode", "Enhancemode"},
        {"[Resize]", "ResizeMode", "ResizeFactor", "ResizePixSize", "ResizeFacDetMode", "ResizeOn"},
        {"[ICCProfiles]", "OutputProfilePath", "OutputProfileMode"},
        {"[Other]", "MonochromeToneR", "MonochromeToneG", "MonochromeToneB", "DPIResolutionSaveMode",
         "DPIResolutionSaveDefault", "JpegComprQuality", "WriteResultFiles"},
    };
    std::vector<std::string> want;
    for (const auto& section : expected) {
        for (const char* name : section) {
            if (name) want.push_back(name);
        }
    }
    std::vector<std::string> got;
    std::istringstream lines(Read());
    // Every written line must begin with one space. Section headers are kept whole and key lines
    // are cut at '=', so " ResizeOn=1" yields "ResizeOn".
    for (std::string line; std::getline(lines, line);) {
        ASSERT_EQ(line.substr(0, 1), " ") << line;
        got.push_back(line[1] == '[' ? line.substr(1) : line.substr(1, line.find('=') - 1));
    }
    EXPECT_EQ(got, want);
}

TEST_F(ParFileTest, WriterFormatsAndZeroesManualValues) {
    ASSERT_TRUE(WriteParFile(DistinctRecord(), file_));
    const std::string text = Read();
    // Manual values are written as zero even though DistinctRecord set them. Doubles are written
    // with six decimals, integers as plain digits, and the profile path as UTF-8.
    for (const char* line : {" brightness=0.000000\n", " r=0.000000\n", " saturation=0.000000\n",
                             " ResizeFactor=0.500000\n", " JpegComprQuality=88\n", " ResizeOn=1\n",
                             " OutputProfilePath=/profiles/Gr\xC3\xBCn \xF0\x9F\x98\x80.icc\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST_F(ParFileTest, SaveThenLoadRoundTripsEveryKey) {
    const AV_EnhanceParFile written = DistinctRecord();
    ASSERT_TRUE(WriteParFile(written, file_));
    AV_EnhanceParFile read;
    InitParFile(read);
    ASSERT_TRUE(ReadParFile(read, file_));

    // The six manual values come back as zero because the writer zeroed them; every other stored
    // field must match exactly.
    AV_EnhanceParFile expected = written;
    expected.Pars.brightness = expected.Pars.contrast = expected.Pars.saturation = 0;
    expected.Pars.b = expected.Pars.g = expected.Pars.r = 0;
    EXPECT_EQ(std::memcmp(&read.Pars, &expected.Pars, sizeof read.Pars), 0);
    EXPECT_EQ(read.ResizeOn, expected.ResizeOn);
    EXPECT_EQ(read.ResizeFacDetMode, expected.ResizeFacDetMode);
    EXPECT_EQ(read.ResizePixSize, expected.ResizePixSize);
    EXPECT_EQ(read.ResizeFactor, expected.ResizeFactor);
    EXPECT_EQ(read.ResizeMode, expected.ResizeMode);
    EXPECT_EQ(read.OutputProfileMode, expected.OutputProfileMode);
    EXPECT_EQ(std::u16string(read.OutputProfilePath), std::u16string(expected.OutputProfilePath));
    EXPECT_EQ(read.WriteResultFiles, expected.WriteResultFiles);
    EXPECT_EQ(read.JpegComprQuality, expected.JpegComprQuality);
    EXPECT_EQ(read.DPIResolutionSaveDefault, expected.DPIResolutionSaveDefault);
    EXPECT_EQ(read.DPIResolutionSaveMode, expected.DPIResolutionSaveMode);
    EXPECT_EQ(read.MonochromeToneB, expected.MonochromeToneB);
    EXPECT_EQ(read.MonochromeToneG, expected.MonochromeToneG);
    EXPECT_EQ(read.MonochromeToneR, expected.MonochromeToneR);
}

// An empty profile path is written as an empty value but is read back as "none", which replaces
// the path the record held before.
TEST_F(ParFileTest, EmptyProfilePathReadsBackAsNone) {
    AV_EnhanceParFile written;
    InitParFile(written);
    ASSERT_TRUE(WriteParFile(written, file_));
    EXPECT_NE(Read().find(" OutputProfilePath=\n"), std::string::npos);
    AV_EnhanceParFile read = DistinctRecord();
    ASSERT_TRUE(ReadParFile(read, file_));
    EXPECT_EQ(std::u16string(read.OutputProfilePath), u"none");
}

TEST_F(ParFileTest, MissingKeysTakeTheirDefaults) {
    // Starting from DistinctRecord shows that keys absent from the file are reset to their
    // defaults rather than kept, while fields the file never stores stay as they were.
    Write("[Config]\nEnhancemode=0\n[Gpars]\nFDStrength=0.9\n");
    AV_EnhanceParFile f = DistinctRecord();
    f.CropTop = 1, f.CropLeft = 2, f.CropBottom = 3, f.CropRight = 4;
    f.ShadowCorrection = 0.7f;
    f.MonochromeMode = 2;
    ASSERT_TRUE(ReadParFile(f, file_));

    EXPECT_EQ(f.Pars.Enhancemode, 0);
    EXPECT_EQ(f.Pars.fdstrength, 0.5f);  // other letter case: not found
    EXPECT_EQ(f.Pars.brightness, 0.0f);
    EXPECT_EQ(f.Pars.shpglobalstrength, 0.0f);
    EXPECT_EQ(f.Pars.brstrength, 0.5f);
    EXPECT_EQ(f.Pars.highlightfac, 0.5f);
    EXPECT_EQ(f.Pars.skintoneadjfac, 0.0f);
    EXPECT_EQ(f.Pars.addflashfac, 0.5f);
    for (const AV_ZonePars* zone : {&f.Pars.skin, &f.Pars.sky, &f.Pars.veg}) {
        EXPECT_EQ(zone->huerotation + zone->saturation + zone->brightness + zone->contrast, 0.0f);
        EXPECT_EQ(zone->strength, 1.0f);
    }
    EXPECT_EQ(f.Pars.RERmode, 1);
    EXPECT_EQ(f.Pars.FDmode, 1);
    EXPECT_EQ(f.Pars.SHPmode, 1);
    EXPECT_EQ(f.Pars.SKIPmode, 1);
    EXPECT_EQ(
        f.Pars.NoiseRedMode + f.Pars.ProcessingSequence + f.Pars.GAmode + f.Pars.WFmode + f.Pars.AFFmode, 0);
    EXPECT_EQ(f.ResizePixSize, 1024);
    EXPECT_EQ(f.ResizeFactor, 1.0);
    EXPECT_EQ(f.JpegComprQuality, 95);
    EXPECT_EQ(f.DPIResolutionSaveDefault, 72.0);
    EXPECT_EQ(std::u16string(f.OutputProfilePath), u"none");
    // Not stored in the file: untouched.
    EXPECT_EQ(f.CropTop + f.CropLeft + f.CropBottom + f.CropRight, 10);
    EXPECT_EQ(f.ShadowCorrection, 0.7f);
    EXPECT_EQ(f.MonochromeMode, 2);
}

// Each row covers one reader limit. field returns the value as a double, so int and double fields
// share one check.
struct LimitRow {
    const char* name;
    const char* file;
    std::function<double(const AV_EnhanceParFile&)> field;
    double expected;
};

class ParFileLimitTest : public ParFileTest, public ::testing::WithParamInterface<LimitRow> {};

// Starts from DistinctRecord, so a field the reader left untouched would show its distinct value
// instead of the expected one.
TEST_P(ParFileLimitTest, ReaderLimits) {
    Write(GetParam().file);
    AV_EnhanceParFile f = DistinctRecord();
    ASSERT_TRUE(ReadParFile(f, file_));
    EXPECT_EQ(GetParam().field(f), GetParam().expected);
}

// The rows trace each limit. ResizeFacDetMode 7 and -1 become 0 while 3 stays. Any non-zero
// ResizeOn or WriteResultFiles becomes 1. ResizePixSize 0 or -20 becomes 1. ResizeMode 5 becomes 0
// while 4 stays. Quality -3 gives 0 and 150 gives 100. A negative DPI falls back to 72 while 0
// stays, and DPI mode 6 becomes 0. Text that is not a number reads as 0, an empty value takes the
// default 0.5, and 7.5 shows that parameters are not limited.
const LimitRow kLimitRows[] = {
    {"FacDetModeSeven", "[Resize]\nResizeFacDetMode=7\n", [](auto& f) { return f.ResizeFacDetMode; }, 0},
    {"FacDetModeNegative", "[Resize]\nResizeFacDetMode=-1\n", [](auto& f) { return f.ResizeFacDetMode; }, 0},
    {"FacDetModeThree", "[Resize]\nResizeFacDetMode=3\n", [](auto& f) { return f.ResizeFacDetMode; }, 3},
    {"ResizeOnAnyNonZero", "[Resize]\nResizeOn=-5\n", [](auto& f) { return f.ResizeOn; }, 1},
    {"PixSizeZero", "[Resize]\nResizePixSize=0\n", [](auto& f) { return f.ResizePixSize; }, 1},
    {"PixSizeNegative", "[Resize]\nResizePixSize=-20\n", [](auto& f) { return f.ResizePixSize; }, 1},
    {"ResizeModeFive", "[Resize]\nResizeMode=5\n", [](auto& f) { return f.ResizeMode; }, 0},
    {"ResizeModeFour", "[Resize]\nResizeMode=4\n", [](auto& f) { return f.ResizeMode; }, 4},
    {"QualityZero", "[Other]\nJpegComprQuality=0\n", [](auto& f) { return f.JpegComprQuality; }, 0},
    {"QualityNegative", "[Other]\nJpegComprQuality=-3\n", [](auto& f) { return f.JpegComprQuality; }, 0},
    {"Quality150", "[Other]\nJpegComprQuality=150\n", [](auto& f) { return f.JpegComprQuality; }, 100},
    {"DpiNegative", "[Other]\nDPIResolutionSaveDefault=-3\n",
     [](auto& f) { return f.DPIResolutionSaveDefault; }, 72.0},
    {"DpiZero", "[Other]\nDPIResolutionSaveDefault=0\n", [](auto& f) { return f.DPIResolutionSaveDefault; },
     0.0},
    {"DpiModeSix", "[Other]\nDPIResolutionSaveMode=6\n", [](auto& f) { return f.DPIResolutionSaveMode; }, 0},
    {"WriteResultFilesAnyNonZero", "[Other]\nWriteResultFiles=9\n",
     [](auto& f) { return f.WriteResultFiles; }, 1},
    {"NotANumberReadsZero", "[Gpars]\nbrstrength=abc\n", [](auto& f) { return f.Pars.brstrength; }, 0.0},
    {"EmptyValueTakesDefault", "[Gpars]\nbrstrength=\n", [](auto& f) { return f.Pars.brstrength; }, 0.5},
    {"ParametersNotLimited", "[Gpars]\nbrstrength=7.5\n", [](auto& f) { return f.Pars.brstrength; }, 7.5},
};

INSTANTIATE_TEST_SUITE_P(Rows, ParFileLimitTest, ::testing::ValuesIn(kLimitRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A 400-character path keeps only its first 254 characters.
TEST_F(ParFileTest, ProfilePathKeepsAtMost254Characters) {
    Write("[ICCProfiles]\nOutputProfilePath=" + std::string(400, 'p') + "\n");
    AV_EnhanceParFile f = DistinctRecord();
    ASSERT_TRUE(ReadParFile(f, file_));
    EXPECT_EQ(std::u16string(f.OutputProfilePath), std::u16string(254, u'p'));
}

// A failed read returns false and leaves every byte of the record as it was.
TEST_F(ParFileTest, MissingFileLeavesRecordUntouched) {
    AV_EnhanceParFile f = DistinctRecord();
    const AV_EnhanceParFile before = f;
    EXPECT_FALSE(ReadParFile(f, Utf8ToWide((dir_ / "absent.ini").string())));
    EXPECT_EQ(std::memcmp(&f, &before, sizeof f), 0);
}

TEST_F(ParFileTest, UnwritablePathFails) {
    EXPECT_FALSE(WriteParFile(DistinctRecord(), Utf8ToWide((dir_ / "no" / "set.ini").string())));
}

// The folder path plus 264 characters is past the limit. Conversion refuses it, and read and write
// also refuse the already-converted wide name, so the folder stays empty.
TEST_F(ParFileTest, OverlongNamesAreRefused) {
    const std::string longName = (dir_ / (std::string(260, 'n') + ".ini")).string();
    std::u16string name;
    EXPECT_FALSE(ParFileNameFromUtf8(longName.c_str(), name));
    const std::u16string wide = Utf8ToWide(longName);
    EXPECT_FALSE(WriteParFile(DistinctRecord(), wide));
    AV_EnhanceParFile f = DistinctRecord();
    EXPECT_FALSE(ReadParFile(f, wide));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 0);
}

struct NameRow {
    const char* name;
    const char* utf8;
    bool ok;
    const char16_t* wide;
};

TEST(ParFileNameTest, ConvertsUtf8) {
    const std::string fits(254, 'a');
    const std::string tooLong(255, 'a');
    // Multi-byte UTF-8 converts to UTF-16, including a surrogate pair. A sequence cut off by the
    // terminator gives one '?' per byte present. 254 bytes fit, 255 are refused, and a null
    // pointer is refused.
    const NameRow rows[] = {
        {"Ascii", "/tmp/set.ini", true, u"/tmp/set.ini"},
        {"Umlaut", "/tmp/gr\xC3\xBCn.ini", true, u"/tmp/gr\u00FCn.ini"},
        {"FourBytes", "/tmp/\xF0\x9F\x98\x80.ini", true, u"/tmp/\U0001F600.ini"},
        {"CutAtTerminator", "/tmp/a\xE2\x82", true, u"/tmp/a??"},
        {"Fits", fits.c_str(), true, nullptr},
        {"TooLong", tooLong.c_str(), false, nullptr},
        {"Null", nullptr, false, nullptr},
    };
    for (const NameRow& row : rows) {
        std::u16string name;
        EXPECT_EQ(ParFileNameFromUtf8(row.utf8, name), row.ok) << row.name;
        // Rows with a null wide value check only the result, not the converted text.
        if (row.wide) {
            EXPECT_EQ(name, row.wide) << row.name;
        }
    }
}

}  // namespace
