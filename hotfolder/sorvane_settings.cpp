// Reading and writing the hot-folder program's stored values, and the rules
// that fix its folders.
#include "hotfolder/sorvane_settings.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "inifile/ini_file.h"

namespace {

std::u16string WithSlash(std::u16string folder) {
    if (folder.empty() || folder.back() != u'/') folder += u'/';
    return folder;
}

}  // namespace

void ReadStoredSettings(const platform::SettingsStore& store, SorvaneStoredSettings& s) {
    const std::string g = kSorvaneSettingsGroup;
    const SorvaneStoredSettings d;
    s.executeLocal = store.ReadNumber(g, "ExecuteLocal", d.executeLocal);
    s.stopAfterError = store.ReadNumber(g, "StopAfterError", d.stopAfterError);
    s.multiInstance = store.ReadNumber(g, "MultiInstance", d.multiInstance);
    s.maxUsedCores = store.ReadNumber(g, "MaxUsedCores", d.maxUsedCores);
    s.configExpert = store.ReadNumber(g, "ConfigExpert", d.configExpert);
    s.expertPasswordHash.clear();
    if (s.configExpert == 0) {
        std::u16string hash = store.ReadText(g, "ExpertPasswordHash", u"");
        s.expertPasswordHash = std::string(hash.begin(), hash.end());  // ASCII by construction
    }
    s.maxJobs = store.ReadNumber(g, "MaxJobs", d.maxJobs);
    s.initialFoldersFolder = store.ReadText(g, "IntitalFoldersFolder", d.initialFoldersFolder);
    s.initialPresetsFolder = store.ReadText(g, "IntitalPresetsFolder", d.initialPresetsFolder);
    s.autoStart = store.ReadNumber(g, "AutoStart", d.autoStart);
    s.brisklaneHotfolder = store.ReadText(g, "BrisklaneHotfolder", d.brisklaneHotfolder);
    s.ziridaFolder = store.ReadText(g, "ZiridaFolder", d.ziridaFolder);
    s.ziridaExe = store.ReadText(g, "ZiridaExe", d.ziridaExe);
    s.ziridaDataFolder = store.ReadText(g, "ZiridaDataFolder", d.ziridaDataFolder);
    s.ziridaPdfFolder = store.ReadText(g, "ZiridaPdfFolder", d.ziridaPdfFolder);
    s.tracePort = store.ReadNumber(g, "TracePort", d.tracePort);
    s.enhancerTimeoutSecs = store.ReadNumber(g, "EnhancerTimeout", d.enhancerTimeoutSecs);
    std::vector<uint8_t> bytes;
    if (!store.ReadBytes(g, "Statistics", bytes)) {
        s.statisticsState = StatisticsState::Missing;
    } else if (bytes.size() != kSorvaneStatisticsBytes) {
        s.statisticsState = StatisticsState::WrongSize;
    } else {
        s.statisticsState = StatisticsState::Read;
        std::copy(bytes.begin(), bytes.end(), s.statistics.begin());
    }
}

bool WriteStoredSettings(platform::SettingsStore& store, const SorvaneStoredSettings& s) {
    const std::string g = kSorvaneSettingsGroup;
    store.WriteNumber(g, "MaxJobs", s.maxJobs);
    store.WriteNumber(g, "ExecuteLocal", s.executeLocal);
    store.WriteNumber(g, "ConfigExpert", s.expertPasswordHash.empty() ? 1 : 0);
    store.WriteText(g, "ExpertPasswordHash",
                    std::u16string(s.expertPasswordHash.begin(), s.expertPasswordHash.end()));
    store.WriteNumber(g, "StopAfterError", s.stopAfterError);
    store.WriteNumber(g, "TracePort", s.tracePort);
    store.WriteNumber(g, "EnhancerTimeout", s.enhancerTimeoutSecs);
    store.WriteText(g, "BrisklaneHotfolder", s.brisklaneHotfolder);
    store.WriteText(g, "ZiridaFolder", s.ziridaFolder);
    store.WriteText(g, "ZiridaExe", s.ziridaExe);
    store.WriteText(g, "ZiridaDataFolder", s.ziridaDataFolder);
    store.WriteText(g, "ZiridaPdfFolder", s.ziridaPdfFolder);
    store.WriteText(g, "IntitalFoldersFolder", s.initialFoldersFolder);
    store.WriteText(g, "IntitalPresetsFolder", s.initialPresetsFolder);
    store.WriteBytes(g, "Statistics", std::vector<uint8_t>(s.statistics.begin(), s.statistics.end()));
    store.WriteNumber(g, "AutoStart", s.autoStart);
    return store.Flush();
}

std::u16string UserDataHome() {
    std::u16string home;
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        Utf8ToWString(home, data);
        return home;
    }
    const char* user = std::getenv("HOME");
    if (user == nullptr || user[0] != '/') return home;
    Utf8ToWString(home, user);
    return WithSlash(home) + u".local/share";
}

bool IsWritableFolder(const std::u16string& folder) {
    std::string path;
    WideToUtf8String(path, folder.c_str());
    return !path.empty() && ::access(path.c_str(), W_OK | X_OK) == 0;
}

SorvaneFolders MakeSorvaneFolders(const std::u16string& programFolder, bool programFolderWritable,
                                  const std::u16string& dataHome) {
    SorvaneFolders folders;
    folders.programFolder = WithSlash(programFolder);
    // Without a data home there is no better place than the program folder.
    folders.dataFolder = programFolderWritable || dataHome.empty()
                             ? folders.programFolder
                             : WithSlash(dataHome) + u"Arvelle/ZIRIDA/Sorvane/";
    folders.triggerFolder = folders.dataFolder + u"Trigger/";
    return folders;
}

void ApplyDerivedDefaults(const SorvaneFolders& folders, SorvaneStoredSettings& settings) {
    if (settings.ziridaFolder.empty()) {
        std::u16string parent = folders.programFolder;
        if (!parent.empty()) parent.pop_back();
        const size_t slash = parent.rfind(u'/');
        parent = slash == std::u16string::npos ? std::u16string(u"/") : parent.substr(0, slash + 1);
        settings.ziridaFolder = parent + u"Commandline/";
    }
    if (settings.ziridaDataFolder.empty()) settings.ziridaDataFolder = folders.dataFolder + u"Zirida";
}
