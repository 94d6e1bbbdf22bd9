#include "model_files.h"

#include <dlfcn.h>
#include <link.h>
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
// Set by the build: where it writes the data, relative to the build folder.
#ifndef ZIRIDA_BUILD_DATA_DIR
#define ZIRIDA_BUILD_DATA_DIR "library/DL_models"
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

// The file this function was loaded from: the shared library, or the
// program that carries the library linked in (read from the system, since
// the loader knows the program only by the name it was started with).
// Empty when a library's path is not absolute (never relative to the
// current folder).
std::string LibraryFile() {
    Dl_info info;
    link_map* map = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&LibraryFile), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) == 0)
        return {};
    if (map != nullptr && (map->l_name == nullptr || map->l_name[0] == '\0')) return getExecutablePath();
    if (info.dli_fname == nullptr || info.dli_fname[0] != '/') return {};
    return info.dli_fname;
}

}  // namespace

std::string DataFolderBesideLibrary(const std::string& libraryFile) {
    if (libraryFile.empty() || libraryFile[0] != '/') return {};
    const std::filesystem::path folder = std::filesystem::path(libraryFile).parent_path();
    const std::string installed = (folder / ZIRIDA_DATA_DIR_FROM_LIBDIR).lexically_normal();
    if (IsFolder(installed)) return WithSlash(installed);
    // A build folder is known by the cache its configuration wrote. The
    // shared library lies in one of its folders, a program that carries the
    // library linked in in another.
    const std::filesystem::path buildFolder = folder.parent_path();
    if (!fileExists((buildFolder / "CMakeCache.txt").string())) return {};
    const std::string built = (buildFolder / ZIRIDA_BUILD_DATA_DIR).lexically_normal();
    return IsFolder(built) ? WithSlash(built) : std::string();
}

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
    const std::string beside = DataFolderBesideLibrary(LibraryFile());
    if (!beside.empty()) return beside;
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
