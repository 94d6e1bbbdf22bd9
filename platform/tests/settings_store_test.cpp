// Settings store: every value kind round-trips through the INI file in a
// temporary configuration folder, and missing values give the defaults.
#include "platform/settings/settings_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// QSettings fixes the configuration folder at its first use in a process, so
// the temporary folder is set before any test runs.
class TemporaryConfigFolder : public ::testing::Environment {
  public:
    void SetUp() override {
        // The process id in the folder name keeps two runs of this test binary at the same moment
        // from sharing a folder.
        dir_ = std::filesystem::temp_directory_path() / ("platform_settings_" + std::to_string(::getpid()));
        // Clearing first means INI files left by an earlier process with the same id cannot answer
        // the read tests.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    static std::filesystem::path dir_;
};
std::filesystem::path TemporaryConfigFolder::dir_;

// Registering the environment during static initialisation makes its SetUp run before every test,
// so XDG_CONFIG_HOME is set before QSettings first looks at it.
const auto* const kFolder = ::testing::AddGlobalTestEnvironment(new TemporaryConfigFolder);

TEST(SettingsStore, FileLiesBelowTheConfigurationFolder) {
    platform::SettingsStore store("Arvelle", "PlatformTest");
    // The expected file is <temporary folder>/Arvelle/PlatformTest.ini.
    EXPECT_EQ(store.FilePath(), (TemporaryConfigFolder::dir_ / "Arvelle" / "PlatformTest.ini").string());
}

TEST(SettingsStore, ValuesRoundTripThroughTheFile) {
    std::vector<uint8_t> bytes(56);
    // i * 37 + 1 wraps modulo 256 (i = 7 gives 260, stored as 4), so the 56 bytes vary widely.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 1);
    // A NUL and a newline inside the value check that the line-based INI file escapes them.
    bytes[3] = 0;
    bytes[4] = '\n';
    {
        platform::SettingsStore store("Arvelle", "RoundTrip");
        // 0xFFFFFFFF, the top of the unsigned 32-bit range, must come back without sign or width
        // loss.
        store.WriteNumber("Settings", "Number", 0xFFFFFFFFu);
        store.WriteNumber("Settings", "Zero", 0);
        store.WriteText("Settings", "Text", u"C:/Data/\u00e4\u4e2d=;#\"x\"");
        store.WriteText("Settings", "Empty", u"");
        // Text that begins like a byte value must still come back as that same text.
        store.WriteText("Settings", "AtSign", u"@ByteArray(not bytes)");
        store.WriteBytes("Settings", "Bytes", bytes);
        ASSERT_TRUE(store.Flush());
    }
    // A fresh store reads what the closed, flushed one wrote, not values held in memory.
    platform::SettingsStore store("Arvelle", "RoundTrip");
    // The default 7 differs from every written value, so falling back to it fails the check.
    EXPECT_EQ(store.ReadNumber("Settings", "Number", 7), 0xFFFFFFFFu);
    EXPECT_EQ(store.ReadNumber("Settings", "Zero", 7), 0u);
    EXPECT_EQ(store.ReadText("Settings", "Text", u"d"), u"C:/Data/\u00e4\u4e2d=;#\"x\"");
    EXPECT_EQ(store.ReadText("Settings", "Empty", u"d"), u"");
    EXPECT_EQ(store.ReadText("Settings", "AtSign", u"d"), u"@ByteArray(not bytes)");
    std::vector<uint8_t> read;
    ASSERT_TRUE(store.ReadBytes("Settings", "Bytes", read));
    EXPECT_EQ(read, bytes);
}

TEST(SettingsStore, MissingValuesGiveTheDefaults) {
    platform::SettingsStore store("Arvelle", "Missing");
    EXPECT_EQ(store.ReadNumber("Settings", "Number", 9000), 9000u);
    EXPECT_EQ(store.ReadText("Settings", "Text", u"default"), u"default");
    // The vector starts non-empty to show that a failed ReadBytes leaves it empty.
    std::vector<uint8_t> read{1, 2};
    EXPECT_FALSE(store.ReadBytes("Settings", "Bytes", read));
    EXPECT_TRUE(read.empty());
}

TEST(SettingsStore, TextWhereANumberIsExpectedGivesTheDefault) {
    {
        platform::SettingsStore store("Arvelle", "NotANumber");
        store.WriteText("Settings", "Port", u"nine thousand");
        ASSERT_TRUE(store.Flush());
    }
    platform::SettingsStore store("Arvelle", "NotANumber");
    EXPECT_EQ(store.ReadNumber("Settings", "Port", 9000), 9000u);
}

}  // namespace
