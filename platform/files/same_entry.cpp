/*
 * Decides whether two paths are one directory entry: equal paths or the same device and inode
 * settle it; otherwise names in one folder that differ only in ASCII case are checked against that
 * folder's listing.
 */
#include "platform/files/same_entry.h"

#include <dirent.h>
#include <sys/stat.h>

namespace platform {

namespace {

void Split(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string CaseFolded(const std::string& path) {
    std::string folded = path;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

bool SameEntry(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    if (::lstat(a.c_str(), &sa) != 0 || ::lstat(b.c_str(), &sb) != 0) return false;
    // lstat compares links themselves, not what they lead to.
    if (a == b || (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)) return true;
    if (CaseFolded(a) != CaseFolded(b)) return false;
    std::string folderA, nameA, folderB, nameB;
    Split(a, folderA, nameA);
    Split(b, folderB, nameB);
    if (folderA != folderB) return false;
    DIR* dir = ::opendir(folderA.c_str());
    if (dir == nullptr) return false;
    bool listedA = false;
    bool listedB = false;
    while (const dirent* entry = ::readdir(dir)) {
        listedA = listedA || nameA == entry->d_name;
        listedB = listedB || nameB == entry->d_name;
    }
    ::closedir(dir);
    // Only a listing that holds both spellings makes them two entries; with one or neither listed
    // they count as the same.
    return !(listedA && listedB);
}

}  // namespace platform
