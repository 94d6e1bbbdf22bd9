/*
 * Builds the dump path from the last path component of the image name plus the suffix, then opens
 * that path for binary writing only when the "Maps" folder is already there. The path is cut to
 * fit one file name component, and the descriptor from open is handed to a stdio stream that the
 * writer closes.
 */
#include "analysis/map_dumps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr const char* kDumpFolder = "Maps";
// Longest file name component most file systems take.
constexpr size_t kMaxComponent = 255;
// Longest image name text looked at (the size of the engine image's field).
constexpr size_t kMaxNameText = 1024;

bool FolderExists() {
    struct stat info;
    return ::stat(kDumpFolder, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string MapDumpPath(const char* imageName, const char* suffix) {
    if (imageName == nullptr || suffix == nullptr) return std::string();
    // strnlen stops at kMaxNameText, so a name with no terminator in its first 1024 bytes is
    // treated as those 1024 bytes.
    const size_t length = strnlen(imageName, kMaxNameText);
    size_t start = 0;
    // start ends just past the last separator, so "a/b\c.png" gives start 4 and base "c.png".
    for (size_t i = 0; i < length; ++i)
        if (imageName[i] == '/' || imageName[i] == '\\') start = i + 1;
    std::string base(imageName + start, length - start);
    if (base.empty() || base == "." || base == "..") return std::string();
    const size_t suffixLength = std::strlen(suffix);
    if (suffixLength >= kMaxComponent) return std::string();
    if (base.size() + suffixLength > kMaxComponent) {
        // base[keep] is the first byte dropped; stepping back over continuation bytes (10xxxxxx)
        // makes the kept part end just before a sequence's lead byte, so with a 5-byte suffix at
        // most 250 bytes remain.
        size_t keep = kMaxComponent - suffixLength;
        // Never cut inside a UTF-8 sequence.
        while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
        base.resize(keep);
        if (base.empty()) return std::string();
    }
    return std::string(kDumpFolder) + "/" + base + suffix;
}

std::FILE* OpenMapDump(const char* imageName, const char* suffix) {
    const std::string path = MapDumpPath(imageName, suffix);
    if (path.empty() || !FolderExists()) return nullptr;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    // The descriptor is closed here only when fdopen fails; on success the stream owns it and
    // fclose in the writer closes both.
    if (file == nullptr) ::close(fd);
    return file;
}

void WriteMapDump(const char* imageName, const char* suffix, const uint8_t* bytes, size_t size) {
    std::FILE* file = OpenMapDump(imageName, suffix);
    if (file == nullptr) return;
    std::fwrite(bytes, 1, size, file);
    std::fclose(file);
}
