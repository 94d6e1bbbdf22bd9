#include "model_files.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

// Both are set by the build from the install layout: the absolute data
// folder of the configured prefix, and the same folder relative to the
// folder the shared library is installed in.
#ifndef ZIRIDA_INSTALL_DATA_DIR
#define ZIRIDA_INSTALL_DATA_DIR "/usr/local/share/zarada_64/"
#endif
#ifndef ZIRIDA_DATA_DIR_FROM_LIBDIR
#define ZIRIDA_DATA_DIR_FROM_LIBDIR "../share/zarada_64"
#endif

namespace {

// Longest executable path read; the link target is cut there.
constexpr size_t kMaxExecutablePath = 4096;

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The data folder beside the installed library: the folder of the file
// this function was loaded from, followed by the install layout's relative
// path. Empty when the file's path is not absolute (never relative to the
// current folder) or the folder does not exist, as in a build tree.
std::string DataFolderBesideLibrary() {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&DataFolderBesideLibrary), &info) == 0 || info.dli_fname == nullptr ||
        info.dli_fname[0] != '/')
        return {};
    const std::string folder =
        (std::filesystem::path(FolderOf(info.dli_fname)) / ZIRIDA_DATA_DIR_FROM_LIBDIR).lexically_normal();
    return IsFolder(folder) ? WithSlash(folder) : std::string();
}

}  // namespace

std::string getExecutablePath() {
    char buffer[kMaxExecutablePath];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, size_t(n));
}

std::string pathBesideExecutable(const std::string& name) { return FolderOf(getExecutablePath()) + name; }

std::string getDataFolder() {
    const char* env = std::getenv(kDataDirVariable);
    if (env != nullptr && *env != '\0') return WithSlash(env);
    const std::string installed = DataFolderBesideLibrary();
    if (!installed.empty()) return installed;
    return WithSlash(ZIRIDA_INSTALL_DATA_DIR);
}

bool fileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

std::vector<std::string> ModelFileCandidates(const std::string& modelName) {
    std::vector<std::string> prefixes;
    const std::string exeFolder = FolderOf(getExecutablePath());
    if (!exeFolder.empty()) {
        prefixes.push_back(exeFolder + modelName);
        prefixes.push_back(exeFolder + "DL_models/" + modelName);
    }
    const std::string data = getDataFolder();
    prefixes.push_back(data + modelName);
    prefixes.push_back(data + "ziridaviewer/" + modelName);
    return prefixes;
}

ModelFilePair FindModelFiles(const std::string& modelName) {
    ModelFilePair pair;
    for (const std::string& prefix : ModelFileCandidates(modelName)) {
        pair.description = prefix + ".xml.kmx";
        pair.weights = prefix + ".bin.kmx";
        if (fileExists(pair.description) && fileExists(pair.weights)) {
            pair.found = true;
            break;
        }
    }
    return pair;
}

bool ReadModelPassPhrase(const std::string& descriptionPath, std::string& phrase) {
    const char* env = std::getenv(kModelPhraseVariable);
    if (env != nullptr && *env != '\0') {
        phrase = env;
        return true;
    }
    std::ifstream in(FolderOf(descriptionPath) + kModelPhraseFile);
    if (!in) return false;
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty()) return false;
    phrase = line;
    return true;
}
