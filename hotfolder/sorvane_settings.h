// Settings of the hot-folder program outside its definitions file: the values
// kept in the settings store (group "Settings", read once at start and written
// once at exit) and the process-wide folders fixed during start-up.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/settings/settings_store.h"

// Organisation and application of the program's settings store.
constexpr const char* kSorvaneOrganisation = "Arvelle";
constexpr const char* kSorvaneApplication = "Sorvane";
// Group of every stored value.
constexpr const char* kSorvaneSettingsGroup = "Settings";
// Supported image types, as the definitions file lists them.
constexpr const char16_t* kSorvaneImageTypes = u"JPG,TIF,JPEG,TIFF,PNG,CR2,CR3";
// Size of the stored job statistics.
constexpr size_t kSorvaneStatisticsBytes = 56;

// How reading "Statistics" went: the caller keeps its initial statistics when
// the value is missing and resets them when it has another size.
enum class StatisticsState { Missing, Read, WrongSize };

// The stored values, initialised with the defaults used when a value is
// missing. Value names are those of the store ("Intital" is spelled so there).
struct SorvaneStoredSettings {
    uint32_t executeLocal = 1;    // "ExecuteLocal"
    uint32_t stopAfterError = 1;  // "StopAfterError"
    uint32_t multiInstance = 0;   // "MultiInstance", read only
    uint32_t maxUsedCores = 0;    // "MaxUsedCores", read only
    uint32_t configExpert = 1;    // "ConfigExpert": non-zero starts in expert mode
    // "ExpertPasswordHash": the salted hash of the expert password
    // (MakeExpertPasswordHash), empty for none. Deleting the value resets
    // the password.
    std::string expertPasswordHash;
    uint32_t maxJobs = 1;                             // "MaxJobs"
    std::u16string initialFoldersFolder;              // "IntitalFoldersFolder"
    std::u16string initialPresetsFolder;              // "IntitalPresetsFolder"
    uint32_t autoStart = 0;                           // "AutoStart"
    std::u16string brisklaneHotfolder;                // "BrisklaneHotfolder": directory-importer folder
    std::u16string ziridaFolder;                      // "ZiridaFolder": enhancer folder
    std::u16string ziridaExe = u"ZiridaCommandline";  // "ZiridaExe"
    std::u16string ziridaDataFolder;                  // "ZiridaDataFolder"
    std::u16string ziridaPdfFolder;                   // "ZiridaPdfFolder": empty offers no PDF input
    uint32_t tracePort = 9000;                        // "TracePort"
    // "EnhancerTimeout": seconds the enhancer may take per image of a batch
    // before it is killed and the batch's sources are left in place.
    uint32_t enhancerTimeoutSecs = 300;
    StatisticsState statisticsState = StatisticsState::Missing;
    std::array<uint8_t, kSorvaneStatisticsBytes> statistics{};  // "Statistics", valid when Read
};

// Reads every value in the start-up order. "ExpertPasswordHash" is read only
// when "ConfigExpert" is 0 and is taken as empty otherwise.
void ReadStoredSettings(const platform::SettingsStore& store, SorvaneStoredSettings& settings);

// Writes back, in the exit order, the values the program changed itself:
// those in which `settings` differ from `atStart`, the values as read at
// start. A value whose stored form was changed by somebody else since the
// start (an edit of the file while the program ran) is left as edited, and
// every value the program did not change stays as the file has it now.
// "MultiInstance" and "MaxUsedCores" are never written; "ConfigExpert" is
// written as 1 when no expert password is set, else 0, and "Statistics" as
// its 56 bytes. False when the store could not be read again or written.
bool WriteStoredSettings(platform::SettingsStore& store, const SorvaneStoredSettings& atStart,
                         const SorvaneStoredSettings& settings);

// Folders fixed during start-up; every one ends with '/'.
struct SorvaneFolders {
    std::u16string programFolder;
    std::u16string dataFolder;
    std::u16string triggerFolder;  // data folder + "Trigger/"
};

// The user's data home: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; empty when neither is known.
std::u16string UserDataHome();

// True when the current user may create files in folder.
bool IsWritableFolder(const std::u16string& folder);

// A program installed in a folder the user cannot write keeps its data in
// <dataHome>/Arvelle/ZIRIDA/Sorvane/; otherwise the program folder is the data
// folder.
SorvaneFolders MakeSorvaneFolders(const std::u16string& programFolder, bool programFolderWritable,
                                  const std::u16string& dataHome);

// Applied after the stored values are read: an empty enhancer folder becomes
// the parent of the program folder followed by "Commandline/" (a program in
// /A/B/ gives /A/Commandline/), an empty enhancer data folder the data folder
// followed by "Zirida".
void ApplyDerivedDefaults(const SorvaneFolders& folders, SorvaneStoredSettings& settings);
