// Reading and writing the hot-folder program's stored values, and the rules
// that fix its folders.
#include "hotfolder/sorvane_settings.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "inifile/ini_file.h"

namespace {

// An empty string or one that does not end in '/' gets one appended: "a" gives "a/", "a/" stays
// "a/", and "" gives "/".
std::u16string WithSlash(std::u16string folder) {
    if (folder.empty() || folder.back() != u'/') folder += u'/';
    return folder;
}

}  // namespace

void ReadStoredSettings(const platform::SettingsStore& store, SorvaneStoredSettings& s) {
    const std::string g = kSorvaneSettingsGroup;
    // A default-constructed struct supplies each fallback, so a missing value takes the member's
    // initialiser, such as 9000 for TracePort.
    const SorvaneStoredSettings d;
    s.executeLocal = store.ReadNumber(g, "ExecuteLocal", d.executeLocal);
    s.stopAfterError = store.ReadNumber(g, "StopAfterError", d.stopAfterError);
    s.multiInstance = store.ReadNumber(g, "MultiInstance", d.multiInstance);
    s.maxUsedCores = store.ReadNumber(g, "MaxUsedCores", d.maxUsedCores);
    s.configExpert = store.ReadNumber(g, "ConfigExpert", d.configExpert);
    // The hash is cleared first, so a non-zero ConfigExpert leaves it empty even when s already
    // held one.
    s.expertPasswordHash.clear();
    if (s.configExpert == 0) {
        std::u16string hash = store.ReadText(g, "ExpertPasswordHash", u"");
        // Each char16_t is narrowed to a char one for one, which is correct only for ASCII text.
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
    // The array is touched only when exactly kSorvaneStatisticsBytes bytes were read; for Missing
    // or WrongSize, s.statistics keeps what it held before.
    if (!store.ReadBytes(g, "Statistics", bytes)) {
        s.statisticsState = StatisticsState::Missing;
    } else if (bytes.size() != kSorvaneStatisticsBytes) {
        s.statisticsState = StatisticsState::WrongSize;
    } else {
        s.statisticsState = StatisticsState::Read;
        std::copy(bytes.begin(), bytes.end(), s.statistics.begin());
    }
}

bool WriteStoredSettings(platform::SettingsStore& store, const SorvaneStoredSettings& atStart,
                         const SorvaneStoredSettings& s) {
    const std::string g = kSorvaneSettingsGroup;
    // The file as it is now: what was edited since the start is kept.
    if (!store.Flush()) return false;
    SorvaneStoredSettings now;
    ReadStoredSettings(store, now);
    const auto number = [&](const char* name, uint32_t start, uint32_t value, uint32_t stored) {
        // A value is written only when the program changed it and the file still holds the start
        // value. With MaxJobs 1 at start and 2 now, a file holding 1 gets 2, and a file edited to
        // 3 stays at 3.
        if (value != start && stored == start) store.WriteNumber(g, name, value);
    };
    const auto text = [&](const char* name, const std::u16string& start, const std::u16string& value,
                          const std::u16string& stored) {
        if (value != start && stored == start) store.WriteText(g, name, value);
    };
    // Each byte is widened to one char16_t, so the hash strings can go through the same text rule.
    const auto ascii = [](const std::string& text) { return std::u16string(text.begin(), text.end()); };
    number("MaxJobs", atStart.maxJobs, s.maxJobs, now.maxJobs);
    number("ExecuteLocal", atStart.executeLocal, s.executeLocal, now.executeLocal);
    // The value compared is derived from the hash: an empty hash gives 1 and any hash gives 0.
    number("ConfigExpert", atStart.configExpert, s.expertPasswordHash.empty() ? 1 : 0, now.configExpert);
    text("ExpertPasswordHash", ascii(atStart.expertPasswordHash), ascii(s.expertPasswordHash),
         ascii(now.expertPasswordHash));
    number("StopAfterError", atStart.stopAfterError, s.stopAfterError, now.stopAfterError);
    number("TracePort", atStart.tracePort, s.tracePort, now.tracePort);
    number("EnhancerTimeout", atStart.enhancerTimeoutSecs, s.enhancerTimeoutSecs, now.enhancerTimeoutSecs);
    text("BrisklaneHotfolder", atStart.brisklaneHotfolder, s.brisklaneHotfolder, now.brisklaneHotfolder);
    text("ZiridaFolder", atStart.ziridaFolder, s.ziridaFolder, now.ziridaFolder);
    text("ZiridaExe", atStart.ziridaExe, s.ziridaExe, now.ziridaExe);
    text("ZiridaDataFolder", atStart.ziridaDataFolder, s.ziridaDataFolder, now.ziridaDataFolder);
    text("ZiridaPdfFolder", atStart.ziridaPdfFolder, s.ziridaPdfFolder, now.ziridaPdfFolder);
    text("IntitalFoldersFolder", atStart.initialFoldersFolder, s.initialFoldersFolder,
         now.initialFoldersFolder);
    text("IntitalPresetsFolder", atStart.initialPresetsFolder, s.initialPresetsFolder,
         now.initialPresetsFolder);
    // Statistics are always written in full: a missing value or one of
    // another size counts as different from any statistics.
    const auto sameStatistics = [](const SorvaneStoredSettings& a, const SorvaneStoredSettings& b) {
        return a.statisticsState == b.statisticsState &&
               (a.statisticsState != StatisticsState::Read || a.statistics == b.statistics);
    };
    // Statistics that were not Read at start always count as changed. Otherwise the arrays are
    // compared byte by byte.
    const bool changed =
        atStart.statisticsState != StatisticsState::Read || s.statistics != atStart.statistics;
    // The file must still have the start state and bytes. For example, Missing at start and still
    // Missing now means the full array is written.
    if (changed && sameStatistics(now, atStart))
        store.WriteBytes(g, "Statistics", std::vector<uint8_t>(s.statistics.begin(), s.statistics.end()));
    number("AutoStart", atStart.autoStart, s.autoStart, now.autoStart);
    // The result of this second flush is the function's result; the individual write calls are not
    // checked.
    return store.Flush();
}

std::u16string UserDataHome() {
    std::u16string home;
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and HOME is used instead.
    if (data != nullptr && data[0] == '/') {
        Utf8ToWString(home, data);
        return home;
    }
    const char* user = std::getenv("HOME");
    if (user == nullptr || user[0] != '/') return home;
    Utf8ToWString(home, user);
    // HOME "/home/u" gives "/home/u/.local/share", with no trailing slash. An unset or relative
    // HOME returns empty.
    return WithSlash(home) + u".local/share";
}

bool IsWritableFolder(const std::u16string& folder) {
    std::string path;
    WideToUtf8String(path, folder.c_str());
    // access checks write and search permission on the UTF-8 path. An empty conversion result
    // counts as not writable.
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
    // dataFolder always ends in '/' by this point, so the trigger folder does too.
    folders.triggerFolder = folders.dataFolder + u"Trigger/";
    return folders;
}

void ApplyDerivedDefaults(const SorvaneFolders& folders, SorvaneStoredSettings& settings) {
    if (settings.ziridaFolder.empty()) {
        std::u16string parent = folders.programFolder;
        // Dropping the trailing slash lets rfind find the slash before the last component:
        // "/opt/s/" becomes "/opt/s", and the parent is "/opt/".
        if (!parent.empty()) parent.pop_back();
        const size_t slash = parent.rfind(u'/');
        // With no slash left (for example "x/" or an empty folder), the parent is "/", giving
        // "/Commandline/".
        parent = slash == std::u16string::npos ? std::u16string(u"/") : parent.substr(0, slash + 1);
        settings.ziridaFolder = parent + u"Commandline/";
    }
    // dataFolder ends in '/', so this yields "<data folder>Zirida" with no trailing slash.
    if (settings.ziridaDataFolder.empty()) settings.ziridaDataFolder = folders.dataFolder + u"Zirida";
}
