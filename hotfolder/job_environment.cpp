/*
 * Builds the jobs' environment from the stored settings and folders. Each folder path is converted
 * to UTF-8 and its trailing '/' characters are trimmed; the executable name is only converted.
 */
#include "hotfolder/job_environment.h"

#include "hotfolder/sorvane_settings.h"
#include "inifile/ini_file.h"

namespace {

// Every trailing '/' is removed but a lone root is kept: "/data//" gives "/data", and "/" stays
// "/".
std::string Folder(const std::u16string& wide) {
    std::string path = WideToUtf8(wide);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

CJobEnvironment MakeJobEnvironment(const SorvaneStoredSettings& settings, const SorvaneFolders& folders) {
    CJobEnvironment environment;
    environment.ziridaFolder = Folder(settings.ziridaFolder);
    environment.ziridaExe = WideToUtf8(settings.ziridaExe);
    environment.ziridaPdfFolder = Folder(settings.ziridaPdfFolder);
    environment.ziridaDataFolder = Folder(settings.ziridaDataFolder);
    environment.triggerFolder = Folder(folders.triggerFolder);
    environment.importerFolder = Folder(settings.brisklaneHotfolder);
    environment.enhancerTimeoutMsPerImage = int64_t(settings.enhancerTimeoutSecs) * 1000;
    return environment;
}
