// Hot-folder program settings: every stored value round-trips through the
// settings store in a temporary configuration folder, missing values give
// their defaults, and the folder rules.
#include "hotfolder/sorvane_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// QSettings fixes the configuration folder at its first use in a process, so
// the temporary folder is set before any test runs.
class TemporaryConfigFolder : public ::testing::Environment {
  public:
    // The folder name includes the process id, so test processes running at the same time each get
    // their own; anything left from an earlier run is removed first.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("sorvane_settings_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    // Removes the configuration folder and the settings file written in it.
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Shared with the fixture, which builds the settings file path from it.
    static std::filesystem::path dir_;
};
std::filesystem::path TemporaryConfigFolder::dir_;

// Registering at namespace scope installs the environment before main runs the tests; the pointer
// is kept only so the call runs.
const auto* const kFolder = ::testing::AddGlobalTestEnvironment(new TemporaryConfigFolder);

class SorvaneSettingsTest : public ::testing::Test {
  protected:
    // Each test starts with no settings file, so values written by an earlier test cannot change
    // what is read.
    void SetUp() override { std::filesystem::remove(File()); }
    // The tests rely on the store keeping its values in this file under the configuration folder.
    static std::filesystem::path File() { return TemporaryConfigFolder::dir_ / "Arvelle" / "Sorvane.ini"; }
    // Reads the whole file as raw bytes so tests can search it for key lines.
    static std::string FileText() {
        std::ifstream in(File(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Fields are set to values other than the defaults first, so the test can show that a read with no
// stored values sets the defaults instead of keeping the old values.
TEST_F(SorvaneSettingsTest, MissingValuesGiveTheDefaults) {
    platform::SettingsStore store(kSorvaneOrganisation, kSorvaneApplication);
    SorvaneStoredSettings s;
    s.tracePort = 1;
    s.ziridaExe = u"x";
    ReadStoredSettings(store, s);
    const SorvaneStoredSettings d;
    EXPECT_EQ(s.executeLocal, 1u);
    EXPECT_EQ(s.stopAfterError, 1u);
    EXPECT_EQ(s.configExpert, 1u);
    EXPECT_EQ(s.maxJobs, 1u);
    EXPECT_EQ(s.tracePort, 9000u);
    EXPECT_EQ(s.ziridaExe, u"ZiridaCommandline");
    EXPECT_EQ(s.ziridaFolder, u"");
    EXPECT_EQ(s.statisticsState, StatisticsState::Missing);
}

// Every writable value gets a value other than its default; the text value holds a non-ASCII
// character and a space, to show text round-trips.
TEST_F(SorvaneSettingsTest, EveryValueRoundTrips) {
    SorvaneStoredSettings w;
    w.executeLocal = 0;
    w.stopAfterError = 0;
    w.expertPasswordHash = "pbkdf2-sha256$1$00$00";
    w.maxJobs = 4;
    w.initialFoldersFolder = u"/photos/in \u00e4";
    w.initialPresetsFolder = u"/presets";
    w.autoStart = 1;
    w.brisklaneHotfolder = u"/importer";
    w.ziridaFolder = u"/opt/zirida/Commandline/";
    w.ziridaExe = u"zirida-commandline";
    w.ziridaDataFolder = u"/var/zirida";
    w.ziridaPdfFolder = u"/opt/zirida/pdf/";
    w.tracePort = 9001;
    w.enhancerTimeoutSecs = 45;
    // Distinct bytes, for example 255, 252, 249, catch any reordering or shift in the stored
    // array.
    for (size_t i = 0; i < w.statistics.size(); ++i) w.statistics[i] = static_cast<uint8_t>(255 - i * 3);
    {
        platform::SettingsStore store(kSorvaneOrganisation, kSorvaneApplication);
        // Default settings are given as the state at start, so every value set above counts as a
        // change the program made and is written.
        ASSERT_TRUE(WriteStoredSettings(store, SorvaneStoredSettings(), w));
    }
    // The two read-only values are set by hand, as an administrator would.
    {
        platform::SettingsStore store(kSorvaneOrganisation, kSorvaneApplication);
        // These two keys go through the store directly, since WriteStoredSettings never writes
        // them, as the next test shows.
        store.WriteNumber("Settings", "MultiInstance", 1);
        store.WriteNumber("Settings", "MaxUsedCores", 6);
        ASSERT_TRUE(store.Flush());
    }
    // A new store reads back what the scoped stores flushed to the file.
    platform::SettingsStore store(kSorvaneOrganisation, kSorvaneApplication);
    SorvaneStoredSettings r;
    ReadStoredSettings(store, r);
    EXPECT_EQ(r.executeLocal, 0u);
    EXPECT_EQ(r.stopAfterError, 0u);
    EXPECT_EQ(r.multiInstance, 1u);
    EXPECT_EQ(r.maxUsedCores, 6u);
    EXPECT_EQ(r.configExpert, 0u);
    EXPECT_EQ(r.expertPasswordHash, w.expertPasswordHash);
    EXPECT_EQ(r.maxJobs, 4u);
    EXPECT_EQ(r.initialFoldersFolder, w.initialFoldersFolder);
    EXPECT_EQ(r.initialPresetsFolder, w.initialPresetsFolder);
    EXPECT_EQ(r.autoStart, 1u);
    EXPECT_EQ(r.brisklaneHotfolder, w.brisklaneHotfolder);
    EXPECT_EQ(r.ziridaFolder, w.ziridaFolder);
    EXPECT_EQ(r.ziridaExe, w.ziridaExe);
    EXPECT_EQ(r.ziridaDataFolder, w.ziridaDataFolder);
    EXPECT_EQ(r.ziridaPdfFolder, w.ziridaPdfFolder);
    EXPECT_EQ(r.tracePort, 9001u);
    EXPECT_EQ(r.enhancerTimeoutSecs, 45u);
    // A byte array of the expected size reads as Read.
    EXPECT_EQ(r.statisticsState, StatisticsState::Read);
    EXPECT_EQ(r.statistics, w.statistics);
    // Value names as stored, group "Settings".
    const std::string text = FileText();
    // Key names are checked exactly as the store writes them.
    EXPECT_NE(text.find("[Settings]"), std::string::npos);
    EXPECT_NE(text.find("IntitalFoldersFolder="), std::string::npos);
    EXPECT_NE(text.find("IntitalPresetsFolder="), std::string::npos);
}

// The read-only fields are set in the struct, yet neither key may appear in the file.
TEST_F(SorvaneSettingsTest, ReadOnlyValuesAreNotWritten) {
    SorvaneStoredSettings w;
    w.multiInstance = 1;
    w.maxUsedCores = 3;
    platform::SettingsStore store(kSorvaneOrganisation, kSorvaneApplication);
    ASSERT_TRUE(WriteStoredSettings(store, SorvaneStoredSettings(), w));
    const std::string text = FileText();
    EXPECT_EQ(text.find("MultiInstance"), std::string::npos);
    EXPECT_EQ(text.find("MaxUsedCores"), std::string::npos);
}

// Without an expert password the program is written back to start in expert
// mode; a stored password is ignored while expert mode is set.
TEST_F(SorvaneSettingsTest, ExpertModeFollowsThePassword) {
    {
        // Expert mode off with no password hash is stored.
        platform::SettingsStore store(kSorvaneOrganisation, kSorvaneApplication);
        store.WriteNumber("Settings", "ConfigExpert", 0);
        ASSERT_TRUE(store.Flush());
    }
    platform::SettingsStore store(kSorvaneOrganisation, kSorvaneApplication);
    SorvaneStoredSettings s;
    ReadStoredSettings(store, s);
    EXPECT_EQ(s.configExpert, 0u);
    EXPECT_EQ(s.expertPasswordHash, "");
    // Start and current state are the same, yet the file must come to hold expert mode, as the
    // read below shows.
    ASSERT_TRUE(WriteStoredSettings(store, s, s));
    store.WriteText("Settings", "ExpertPasswordHash", u"pbkdf2-sha256$1$00$00");
    ASSERT_TRUE(store.Flush());
    // The password now stored is ignored: expert mode is read as set and the hash stays empty.
    ReadStoredSettings(store, s);
    EXPECT_EQ(s.configExpert, 1u);
    EXPECT_EQ(s.expertPasswordHash, "");
}

// Each row is one case of what the program changed against what the file holds at the end.
struct EditRow {
    const char* name;
    // The program's own change of "TracePort", 0 for none.
    uint32_t programPort;
    // The program's own value of "ZiridaFolder", empty for none.
    std::u16string programFolder;
    // The file's "ZiridaFolder" and "TracePort" at the end.
    const char* folder;
    // The expected TracePort text in the file at the end.
    const char* port;
};

// Uses the fixture's file clearing and path together with the row parameters.
class SorvaneSettingsEditTest : public SorvaneSettingsTest, public ::testing::WithParamInterface<EditRow> {};

// The file is edited while the program runs (ZiridaFolder set, a comment
// and a value the program does not know added): the edit survives the
// program's end, and the values the program changed itself are written.
TEST_P(SorvaneSettingsEditTest, EditMadeWhileRunningSurvives) {
    const EditRow& row = GetParam();
    std::filesystem::create_directories(File().parent_path());
    {
        std::ofstream out(File(), std::ios::trunc);
        // The file as the program first reads it.
        out << "[Settings]\nZiridaExe=ZiridaCommandline\nTracePort=9000\n";
    }
    platform::SettingsStore store(kSorvaneOrganisation, kSorvaneApplication);
    SorvaneStoredSettings atStart;
    // The state read at start, against which WriteStoredSettings compares the running state.
    ReadStoredSettings(store, atStart);
    SorvaneStoredSettings running = atStart;
    if (row.programPort != 0) running.tracePort = row.programPort;
    if (!row.programFolder.empty()) running.ziridaFolder = row.programFolder;
    {
        // The edit happens after the program has read the file and before it writes, with a key it
        // does not know.
        std::ofstream out(File(), std::ios::trunc);
        out << "[Settings]\nZiridaExe=ZiridaCommandline\nTracePort=9000\nZiridaFolder=/opt/edited/\n"
               "Unknown=kept\n";
    }
    // Writing must merge with the file as it is now, not with what was read at start.
    ASSERT_TRUE(WriteStoredSettings(store, atStart, running));
    const std::string text = FileText();
    // The edited ZiridaFolder stays in every row, even when the program set its own value for that
    // key.
    EXPECT_NE(text.find(std::string("ZiridaFolder=") + row.folder + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("TracePort=") + row.port + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Unknown=kept\n"), std::string::npos) << text;
    // Statistics must be written though no row changed it, while ConfigExpert, also unchanged,
    // must not be.
    EXPECT_NE(text.find("Statistics="), std::string::npos) << text;
    EXPECT_EQ(text.find("ConfigExpert="), std::string::npos) << text;
}

// The three rows are no change, a change to another key (TracePort 9001 is written), and a change
// to the key that was edited (the edit stays).
INSTANTIATE_TEST_SUITE_P(
    Rows, SorvaneSettingsEditTest,
    ::testing::Values(EditRow{"ProgramChangedNothing", 0, u"", "/opt/edited/", "9000"},
                      EditRow{"ProgramChangedAnotherValue", 9001, u"", "/opt/edited/", "9001"},
                      EditRow{"BothChangedTheSameValue", 0, u"/derived/Commandline/", "/opt/edited/",
                              "9000"}),
    [](const ::testing::TestParamInfo<EditRow>& info) { return std::string(info.param.name); });

// 55 bytes is read as the wrong size, and the state says so.
TEST_F(SorvaneSettingsTest, StatisticsOfAnotherSizeAreFlagged) {
    platform::SettingsStore store(kSorvaneOrganisation, kSorvaneApplication);
    store.WriteBytes("Settings", "Statistics", std::vector<uint8_t>(55, 1));
    SorvaneStoredSettings s;
    ReadStoredSettings(store, s);
    EXPECT_EQ(s.statisticsState, StatisticsState::WrongSize);
}

// Inputs to MakeSorvaneFolders, then the data folder and the derived Zirida folders expected from
// them.
struct FolderRow {
    const char* name;
    std::u16string programFolder;
    bool writable;
    std::u16string dataHome;
    std::u16string dataFolder;
    std::u16string ziridaFolder;
    std::u16string ziridaDataFolder;
};

class SorvaneFoldersTest : public ::testing::TestWithParam<FolderRow> {};

// The trigger folder is the data folder plus "Trigger/", so each expected data folder ends with a
// slash.
TEST_P(SorvaneFoldersTest, DataAndDerivedFolders) {
    const FolderRow& row = GetParam();
    const SorvaneFolders f = MakeSorvaneFolders(row.programFolder, row.writable, row.dataHome);
    EXPECT_EQ(f.dataFolder, row.dataFolder);
    EXPECT_EQ(f.triggerFolder, row.dataFolder + u"Trigger/");
    SorvaneStoredSettings s;
    // Fills the Zirida folders that are still empty from the folders just made.
    ApplyDerivedDefaults(f, s);
    EXPECT_EQ(s.ziridaFolder, row.ziridaFolder);
    EXPECT_EQ(s.ziridaDataFolder, row.ziridaDataFolder);
}

// The Zirida folder is the program folder's parent plus "Commandline/", for example "/A/B/" gives
// "/A/Commandline/", and the data folder adds "Zirida"; a read-only program folder uses the data
// home only when one is given.
INSTANTIATE_TEST_SUITE_P(
    Rows, SorvaneFoldersTest,
    ::testing::Values(
        FolderRow{"WritableProgramFolderHoldsTheData", u"/A/B/", true, u"/home/u/.local/share", u"/A/B/",
                  u"/A/Commandline/", u"/A/B/Zirida"},
        FolderRow{"ReadOnlyProgramFolderUsesTheDataHome", u"/opt/zirida/bin", false, u"/home/u/.local/share/",
                  u"/home/u/.local/share/Arvelle/ZIRIDA/Sorvane/", u"/opt/zirida/Commandline/",
                  u"/home/u/.local/share/Arvelle/ZIRIDA/Sorvane/Zirida"},
        FolderRow{"NoDataHomeKeepsTheProgramFolder", u"/opt/x/", false, u"", u"/opt/x/", u"/opt/Commandline/",
                  u"/opt/x/Zirida"},
        FolderRow{"ProgramInTheRootFolder", u"/", true, u"", u"/", u"/Commandline/", u"/Zirida"}),
    [](const ::testing::TestParamInfo<FolderRow>& info) { return std::string(info.param.name); });

// Folders already stored are not replaced by the derived ones.
TEST(SorvaneFolders, StoredFoldersAreNotReplaced) {
    SorvaneStoredSettings s;
    s.ziridaFolder = u"/e/";
    s.ziridaDataFolder = u"/d";
    ApplyDerivedDefaults(MakeSorvaneFolders(u"/A/B/", true, u""), s);
    EXPECT_EQ(s.ziridaFolder, u"/e/");
    EXPECT_EQ(s.ziridaDataFolder, u"/d");
}

// The temporary folder must test as writable, and a path that does not exist must not.
TEST(SorvaneFolders, WritableFolderTest) {
    const auto dir = std::filesystem::temp_directory_path();
    EXPECT_TRUE(IsWritableFolder(std::u16string(dir.u16string())));
    EXPECT_FALSE(IsWritableFolder(u"/nonexistent/zirida/"));
}

// An absolute XDG_DATA_HOME is used as it is; a relative one falls back to HOME plus
// "/.local/share". The variables stay set for the rest of the process.
TEST(SorvaneFolders, DataHomeFollowsTheEnvironment) {
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(UserDataHome(), u"/xdg/data");
    ::setenv("XDG_DATA_HOME", "relative", 1);
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(UserDataHome(), u"/home/u/.local/share");
}

}  // namespace
