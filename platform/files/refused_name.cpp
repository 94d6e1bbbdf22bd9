/*
 * Tells whether a write failed because a folder refuses the characters of a name, and words that
 * failure for a user. NameRefused first filters on the error code and the name's characters, then
 * confirms by creating a throwaway probe holding those same characters in the folder, opened once
 * so that every check sees one folder. RefusedNameText builds the message and IsRefusedNameText
 * recognizes it by their shared opening.
 */
#include "platform/files/refused_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace platform {

namespace {

// The opening that RefusedNameText writes and IsRefusedNameText looks for.
constexpr char kRefusedNameStart[] = "the file system of ";

// "a/b.jpg" gives "a", "/b.jpg" gives "/", a bare name gives ".".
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
    const std::string name = NameOf(path);
    if (!HoldsRefusedCharacters(name)) return false;
    // The probe is made in the folder as it is open here, so that a folder
    // removed (and perhaps made again) is told from one that refuses.
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    // Each refused character of the name once, in order of first appearance: "a:b:c?" gives ":?".
    std::string characters;
    for (const char c : name)
        if (HoldsRefusedCharacters(std::string(1, c)) && characters.find(c) == std::string::npos)
            characters += c;
    static constexpr char kUnique[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    bool refused = false;
    // EEXIST means the random probe name is in use, so another is tried, at most 16 times; a probe
    // that is made shows the characters are taken, and the result stays false.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string probe = ".name-probe-" + characters + "-";
        for (int i = 0; i < 6; ++i) probe += kUnique[source() % (sizeof kUnique - 1)];
        const int fd =
            ::openat(folder, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::unlinkat(folder, probe.c_str(), 0);
            ::close(fd);
            break;
        }
        const int err = errno;
        if (err == EEXIST) continue;
        struct stat st {};
        // A folder removed after it was opened has a link count of 0, so a failure there is not
        // taken for a refusal.
        refused = (err == ENOENT || err == EINVAL) && ::fstat(folder, &st) == 0 && st.st_nlink > 0;
        break;
    }
    ::close(folder);
    return refused;
}

std::string RefusedNameText(const std::string& path) {
    return kRefusedNameStart + FolderOf(path) + " does not take the name " + NameOf(path) +
           ": it refuses the characters " + kRefusedNameCharacters + " and control characters";
}

bool IsRefusedNameText(const std::string& text) { return text.rfind(kRefusedNameStart, 0) == 0; }

}  // namespace platform
