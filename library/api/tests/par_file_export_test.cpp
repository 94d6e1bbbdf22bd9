// The two parameter-file exports on a real instance.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "enhance_handle.h"
#include "message_texts.h"
#include "zarada_64.h"

namespace {

namespace fs = std::filesystem;

// One instance, created with AV_RGB and integer pixels, is shared by the whole suite. Each test
// gets its own temporary folder, named after the process id and the test name so that runs of the
// same test cannot share a folder. The parameters read in SetUp are handed back in TearDown, so
// one test's changes do not carry into the next.
class ParFileExportTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { handle_ = trackdonaldtick(AV_RGB, AV_PixelInt); }
    static void TearDownTestSuite() { trickdonaldtrick(handle_); }

    void SetUp() override {
        // Stops each test if suite setup failed to create the instance.
        ASSERT_NE(handle_, nullptr);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("par_file_export_test_" + std::to_string(::getpid()) + "_" + info->name());
        // Removes anything an earlier run left under the same folder name before the folder is
        // created.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "set.ini").string();
        // The record read here is the baseline that TearDown hands back to the instance.
        ASSERT_EQ(donalddilbertgustav(handle_, &defaults_), AV_Ok);
    }
    void TearDown() override {
        gundelclarabelladaisy(handle_, &defaults_);
        fs::remove_all(dir_);
    }

    // Fetches the instance's last error text into a buffer of AV_TEXT_SIZE and expects
    // plutocarlodaniel to succeed.
    static std::string LastError() {
        char text[AV_TEXT_SIZE];
        EXPECT_EQ(plutocarlodaniel(handle_, text), AV_Ok);
        return text;
    }
    // Builds the expected error text through the library's own GetMsgText, so the checks compare
    // composition and not wording.
    static std::string Composed(int32_t a, int32_t b) {
        std::string text;
        GetMsgText(text, a, b);
        return text;
    }
    void Write(const std::string& bytes) const {
        std::ofstream out(path_, std::ios::binary);
        out << bytes;
    }

    static AV_EnhanceHandle* handle_;
    AV_EnhancePars defaults_{};
    fs::path dir_;
    std::string path_;
};

AV_EnhanceHandle* ParFileExportTest::handle_ = nullptr;

// Parameters with a distinct in-range value in every field.
AV_EnhancePars Distinct() {
    // Steps through 36 consecutive floats from brightness and 10 consecutive int32 from
    // Enhancemode, relying on those fields lying back to back. The floats run from 0.015625 to
    // 0.5625 in steps of 1/64, which are exact in binary and in six-decimal text. The modes
    // alternate 0 and 1.
    AV_EnhancePars pars{};
    float* floats = &pars.brightness;
    for (int i = 0; i < 36; ++i) floats[i] = 0.015625f * static_cast<float>(i + 1);
    int32_t* modes = &pars.Enhancemode;
    for (int i = 0; i < 10; ++i) modes[i] = i % 2;
    return pars;
}

TEST_F(ParFileExportTest, SaveThenLoadRoundTrips) {
    AV_EnhancePars set = Distinct();
    ASSERT_EQ(gundelclarabelladaisy(handle_, &set), AV_Ok);
    ASSERT_EQ(clarabelladaisygoofy(handle_, path_.c_str()), AV_Ok);

    ASSERT_EQ(gundelclarabelladaisy(handle_, &defaults_), AV_Ok);
    AV_EnhancePars loaded{};
    ASSERT_EQ(plutomickeyminnie(handle_, &loaded, path_.c_str()), AV_Ok);

    // The writer stores the six manual values as zero. Both the loaded record and the instance's
    // current parameters must therefore carry zeros there, with every other field equal to the set
    // values.
    AV_EnhancePars expected = set;
    expected.brightness = expected.contrast = expected.saturation = 0;
    expected.b = expected.g = expected.r = 0;
    EXPECT_EQ(std::memcmp(&loaded, &expected, sizeof loaded), 0);
    AV_EnhancePars current{};
    ASSERT_EQ(donalddilbertgustav(handle_, &current), AV_Ok);
    EXPECT_EQ(std::memcmp(&current, &expected, sizeof current), 0);
}

TEST_F(ParFileExportTest, SavedFileHoldsTheViewerSettingsDefaults) {
    // The file is saved straight after SetUp, so it shows the default resize, profile and output
    // values. Each expected line starts with a space, matching the writer's indentation.
    ASSERT_EQ(clarabelladaisygoofy(handle_, path_.c_str()), AV_Ok);
    std::ifstream in(path_);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    for (const char* line :
         {" [Resize]\n ResizeMode=0\n ResizeFactor=1.000000\n ResizePixSize=1024\n",
          " [ICCProfiles]\n OutputProfilePath=\n OutputProfileMode=0\n",
          " DPIResolutionSaveDefault=72.000000\n JpegComprQuality=95\n WriteResultFiles=0\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST_F(ParFileExportTest, LoadOfOneKeySetsEveryOtherToItsDefault) {
    // A file holding only Enhancemode still loads. Every absent key takes its default value
    // instead of keeping the instance's current one.
    Write("[Config]\nEnhancemode=0\n");
    AV_EnhancePars loaded{};
    ASSERT_EQ(plutomickeyminnie(handle_, &loaded, path_.c_str()), AV_Ok);
    EXPECT_EQ(loaded.Enhancemode, 0);
    EXPECT_EQ(loaded.fdstrength, 0.5f);
    EXPECT_EQ(loaded.skintoneadjfac, 0.0f);
    EXPECT_EQ(loaded.skin.strength, 1.0f);
    EXPECT_EQ(loaded.sky.strength, 1.0f);
    EXPECT_EQ(loaded.veg.strength, 1.0f);
    EXPECT_EQ(loaded.RERmode, 1);
}

// Files the loader must refuse as unreadable: each returns the path to load
// (made in the test's folder when needed).
struct UnreadableRow {
    const char* name;
    std::string (*make)(const fs::path& dir);
};

// Each row builds its own unreadable input: a missing file, a folder, a device that never ends,
// and a file just over the 1 MiB limit.
const UnreadableRow kUnreadableRows[] = {
    {"Missing", [](const fs::path& dir) { return (dir / "absent.ini").string(); }},
    {"Directory",
     [](const fs::path& dir) {
         fs::create_directories(dir / "folder.ini");
         return (dir / "folder.ini").string();
     }},
    {"EndlessDevice", [](const fs::path&) { return std::string("/dev/zero"); }},
    {"LargerThanOneMebibyte",
     [](const fs::path& dir) {
         // Valid keys padded with comment lines past the limit.
         std::string text = "[Config]\nEnhancemode=0\n";
         while (text.size() <= (size_t(1) << 20)) text += "#" + std::string(1000, 'p') + "\n";
         // The loop above stops only once the text exceeds 1 << 20 bytes, so the file written here
         // is over the limit.
         std::ofstream((dir / "large.ini").string(), std::ios::binary) << text;
         return (dir / "large.ini").string();
     }},
};

class ParFileUnreadableTest : public ParFileExportTest,
                              public ::testing::WithParamInterface<UnreadableRow> {};

// On a read failure the loader still copies the instance's current parameters into out and leaves
// the instance unchanged. Both are compared against the values that were set.
TEST_P(ParFileUnreadableTest, KeepsParametersAndStillCopiesThem) {
    AV_EnhancePars set = Distinct();
    ASSERT_EQ(gundelclarabelladaisy(handle_, &set), AV_Ok);
    AV_EnhancePars out{};
    const std::string path = GetParam().make(dir_);
    EXPECT_EQ(plutomickeyminnie(handle_, &out, path.c_str()), AV_ErrParFileRead);
    EXPECT_EQ(LastError(), Composed(AV_MsgFuncLoadParFile, AV_MsgParFileRead));
    EXPECT_EQ(std::memcmp(&out, &set, sizeof out), 0);
    AV_EnhancePars now{};
    ASSERT_EQ(donalddilbertgustav(handle_, &now), AV_Ok);
    EXPECT_EQ(std::memcmp(&now, &set, sizeof now), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, ParFileUnreadableTest, ::testing::ValuesIn(kUnreadableRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Worked size: the 23-byte header plus 1046 pad lines of 1002 bytes each reaches 1048115. A final
// line of 460 '#' and a newline adds the remaining 461 bytes and lands exactly on 1048576, which
// shows the limit is inclusive.
TEST_F(ParFileExportTest, FileOfExactlyOneMebibyteLoads) {
    std::string text = "[Config]\nEnhancemode=0\n";
    const std::string pad = "#" + std::string(1000, 'p') + "\n";
    while (text.size() + pad.size() <= (size_t(1) << 20)) text += pad;
    text += std::string((size_t(1) << 20) - text.size() - 1, '#') + "\n";
    ASSERT_EQ(text.size(), size_t(1) << 20);
    Write(text);
    AV_EnhancePars out{};
    EXPECT_EQ(plutomickeyminnie(handle_, &out, path_.c_str()), AV_Ok);
    EXPECT_EQ(out.Enhancemode, 0);
}

// The missing subfolder makes the open fail. Save then reports AV_ErrParFileWrite together with
// the save function's message prefix.
TEST_F(ParFileExportTest, UnwritablePathGivesWriteError) {
    const std::string inMissingDir = (dir_ / "no" / "set.ini").string();
    EXPECT_EQ(clarabelladaisygoofy(handle_, inMissingDir.c_str()), AV_ErrParFileWrite);
    EXPECT_EQ(LastError(), Composed(AV_MsgFuncSaveParFile, AV_MsgParFileWrite));
}

// A null name and a 300-character file name both give AV_ErrParFileNameMissing, from load and from
// save alike. The folder being empty afterwards shows that neither call created a file.
TEST_F(ParFileExportTest, MissingOrOverlongNameGivesNameError) {
    const std::string overlong = (dir_ / (std::string(300, 'n') + ".ini")).string();
    for (const char* name : {static_cast<const char*>(nullptr), overlong.c_str()}) {
        const AV_EnhancePars before = Distinct();
        AV_EnhancePars out = before;
        EXPECT_EQ(plutomickeyminnie(handle_, &out, name), AV_ErrParFileNameMissing);
        EXPECT_EQ(LastError(), Composed(AV_MsgFuncLoadParFile, AV_MsgFileNameMissing));
        EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);  // not copied on -4
        EXPECT_EQ(clarabelladaisygoofy(handle_, name), AV_ErrParFileNameMissing);
        EXPECT_EQ(LastError(), Composed(AV_MsgFuncSaveParFile, AV_MsgFileNameMissing));
    }
    EXPECT_TRUE(fs::is_empty(dir_));
}

// The handle is checked before the name. A null handle gives AV_ErrNullHandle even with a valid
// path. A block of bytes that was never a created instance gives AV_ErrInvalidHandle even with a
// null name.
TEST_F(ParFileExportTest, HandleIsCheckedFirst) {
    AV_EnhancePars out{};
    EXPECT_EQ(plutomickeyminnie(nullptr, &out, path_.c_str()), AV_ErrNullHandle);
    EXPECT_EQ(clarabelladaisygoofy(nullptr, path_.c_str()), AV_ErrNullHandle);
    alignas(AV_EnhanceHandle) unsigned char fake[sizeof(AV_EnhanceHandle)] = {'X', 'X', 'X', 'X', 1};
    auto* invalid = reinterpret_cast<AV_EnhanceHandle*>(fake);
    EXPECT_EQ(plutomickeyminnie(invalid, &out, nullptr), AV_ErrInvalidHandle);
    EXPECT_EQ(clarabelladaisygoofy(invalid, nullptr), AV_ErrInvalidHandle);
}

}  // namespace
