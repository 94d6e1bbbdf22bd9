#include "platform/files/refused_name.h"

#include <sys/stat.h>

#include <cerrno>

namespace platform {

namespace {

constexpr char kRefusedNameStart[] = "the file system of ";

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool HoldsRefusedCharacters(const std::string& name) {
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) return true;
        switch (c) {
            case '"':
            case '*':
            case '/':
            case ':':
            case '<':
            case '>':
            case '?':
            case '\\':
            case '|':
                return true;
            default:
                break;
        }
    }
    return false;
}

bool NameRefused(const std::string& path, int error) {
    if (error != ENOENT && error != EINVAL) return false;
    if (!HoldsRefusedCharacters(NameOf(path))) return false;
    struct stat folder {};
    return ::stat(FolderOf(path).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
}

std::string RefusedNameText(const std::string& path) {
    return kRefusedNameStart + FolderOf(path) + " does not take the name " + NameOf(path) +
           ": it refuses the characters " + kRefusedNameCharacters + " and control characters";
}

bool IsRefusedNameText(const std::string& text) { return text.rfind(kRefusedNameStart, 0) == 0; }

}  // namespace platform
