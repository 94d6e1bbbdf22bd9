#include "output_names.h"

#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <cerrno>

#include "file_io.h"

namespace {

void Split(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string AsciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The upper-case form of every letter, by the Unicode case mapping of the
// C.UTF-8 locale (a per-character mapping, as FAT and exFAT media compare
// names); bytes that are not UTF-8 stay as they are.
std::string UnicodeUpper(const std::string& text) {
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (locale == locale_t(0)) return AsciiUpper(text);
    std::string upper;
    upper.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80         ? 1
                        : (lead >> 5) == 6  ? 2
                        : (lead >> 4) == 14 ? 3
                        : (lead >> 3) == 30 ? 4
                                            : 0;
        uint32_t code = length == 1   ? lead
                        : length == 2 ? lead & 0x1F
                        : length == 3 ? lead & 0x0F
                                      : lead & 0x07;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
            if ((next & 0xC0) != 0x80) {
                length = 0;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (length == 0) {
            upper += text[i++];
            continue;
        }
        const uint32_t mapped = static_cast<uint32_t>(::towupper_l(static_cast<wint_t>(code), locale));
        // Only a mapping of the same encoded length keeps the name's shape.
        const uint32_t out = mapped < 0x80      ? (length == 1 ? mapped : code)
                             : mapped < 0x800   ? (length == 2 ? mapped : code)
                             : mapped < 0x10000 ? (length == 3 ? mapped : code)
                                                : (length == 4 ? mapped : code);
        if (length == 1) {
            upper += static_cast<char>(out);
        } else if (length == 2) {
            upper += static_cast<char>(0xC0 | (out >> 6));
            upper += static_cast<char>(0x80 | (out & 0x3F));
        } else if (length == 3) {
            upper += static_cast<char>(0xE0 | (out >> 12));
            upper += static_cast<char>(0x80 | ((out >> 6) & 0x3F));
            upper += static_cast<char>(0x80 | (out & 0x3F));
        } else {
            upper += static_cast<char>(0xF0 | (out >> 18));
            upper += static_cast<char>(0x80 | ((out >> 12) & 0x3F));
            upper += static_cast<char>(0x80 | ((out >> 6) & 0x3F));
            upper += static_cast<char>(0x80 | (out & 0x3F));
        }
        i += length;
    }
    return upper;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Whether `path` is the replaceable file of the line, still as the line
// names it.
bool IsReplaceable(const std::string& path, const ReplaceableFile& file) {
    if (file.name.empty()) return false;
    std::string folder, name;
    Split(path, folder, name);
    struct stat st {};
    return name == file.name && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           int64_t(st.st_size) == file.size && int64_t(st.st_mtim.tv_sec) == file.modifiedSec &&
           int64_t(st.st_mtim.tv_nsec) == file.modifiedNsec;
}

}  // namespace

NameFolding FolderFolding(const std::string& folder) {
    std::string existing = folder.empty() ? std::string(".") : folder;
    while (!IsFolder(existing)) {
        const size_t slash = existing.rfind('/');
        if (slash == std::string::npos) {
            existing = ".";
            break;
        }
        existing = slash == 0 ? std::string("/") : existing.substr(0, slash);
    }
    // The probe's name holds an ASCII letter pair and an accented letter.
    const std::string prefix = existing == "/" ? std::string("/") : existing + "/";
    std::string probe = prefix + ".zirida-names-\xC3\xA9-XXXXXX";
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) return NameFolding::kUnicode;
    ::close(fd);
    const std::string name = probe.substr(prefix.size());
    NameFolding folding = NameFolding::kExact;
    if (Exists(prefix + UnicodeUpper(name)))
        folding = NameFolding::kUnicode;
    else if (Exists(prefix + AsciiUpper(name)))
        folding = NameFolding::kAscii;
    ::unlink(probe.c_str());
    return folding;
}

std::string FoldedName(const std::string& name, NameFolding folding) {
    if (folding == NameFolding::kExact) return name;
    return folding == NameFolding::kAscii ? AsciiUpper(name) : UnicodeUpper(name);
}

OutputNames::OutputNames(const std::vector<std::string>& listedOutputs, bool keepExisting)
    : keepExisting_(keepExisting) {
    for (const std::string& output : listedOutputs) {
        std::string folder, name;
        Split(output, folder, name);
        listedNames_[folder].push_back(name);
    }
}

OutputNames::Folder& OutputNames::FolderOf(const std::string& path) {
    std::string folderPath, name;
    Split(path, folderPath, name);
    const auto found = folders_.find(folderPath);
    if (found != folders_.end()) return found->second;
    // Probed once per folder, when a name in it is first compared.
    Folder& folder = folders_[folderPath];
    folder.folding = FolderFolding(folderPath);
    for (const std::string& listed : listedNames_[folderPath])
        folder.listed.insert(FoldedName(listed, folder.folding));
    return folder;
}

std::string OutputNames::Key(const std::string& path) {
    std::string folder, name;
    Split(path, folder, name);
    return FoldedName(name, FolderOf(path).folding);
}

bool OutputNames::ListedByAnotherLine(const std::string& candidate, const std::string& listedOutput) {
    std::string folderPath, name, listedFolder, listedName;
    Split(candidate, folderPath, name);
    Split(listedOutput, listedFolder, listedName);
    const Folder& folder = FolderOf(candidate);
    const std::string key = FoldedName(name, folder.folding);
    // The line's own listing of that name does not count.
    const size_t own = listedFolder == folderPath && FoldedName(listedName, folder.folding) == key ? 1 : 0;
    return folder.listed.count(key) > own;
}

bool OutputNames::WrittenEarlier(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 &&
        writtenFiles_.count(
            {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)}) != 0)
        return true;
    return FolderOf(path).written.count(Key(path)) != 0;
}

void OutputNames::Written(const std::string& path) {
    FolderOf(path).written.insert(Key(path));
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0)
        writtenFiles_.insert(
            {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)});
}

OutputPlacer::Result OutputNames::Place(const ImageListEntry& entry, const void* data, size_t size,
                                        int32_t format, std::string& path, std::string& error) {
    const std::string& listed = entry.output;
    PartFile part;
    bool partWritten = false;
    // Tries one name; true when the bytes went there or writing failed.
    const auto tryName = [&](const std::string& candidate, bool replace, OutputPlacer::Result& result) {
        if (!partWritten) {
            if (!part.Write(listed, data, size, error)) {
                result = OutputPlacer::kFailed;
                return true;
            }
            partWritten = true;
        }
        if (replace) {
            result = part.Replace(candidate, error) ? OutputPlacer::kPlaced : OutputPlacer::kFailed;
        } else {
            const int taken = part.TakeNew(candidate, error);
            if (taken == EEXIST) return false;
            result = taken == 0 ? OutputPlacer::kPlaced : OutputPlacer::kFailed;
        }
        if (result == OutputPlacer::kPlaced) {
            Written(candidate);
            path = candidate;
        }
        return true;
    };

    const bool listedEncoded = EncoderFormatFor(listed) != AV_FormatUndefined;
    for (int n = listedEncoded ? -1 : 0; n <= kMaxAlternativeOutputName; ++n) {
        const std::string candidate = n < 0 ? listed : AlternativeOutputName(listed, n);
        const bool own = candidate == listed;
        if (n >= 0 && own) continue;  // "name.jpg" is its own JPEG name
        // The line's replaceable file is its own whoever lists its name: no
        // other line may take a file that exists.
        const bool replaceable = IsReplaceable(candidate, entry.replaceable);
        if (!own && !replaceable && (ListedByAnotherLine(candidate, listed) || WrittenEarlier(candidate)))
            continue;
        if (EncoderFormatFor(candidate) != format) {
            if (format != AV_FormatJPEG) return OutputPlacer::kWantsJpeg;
            continue;
        }
        // Never over the source, whatever the line allows.
        if (IsSameFile(entry.source, candidate)) continue;
        const bool replace = replaceable || (own && !keepExisting_ && !WrittenEarlier(candidate));
        OutputPlacer::Result result = OutputPlacer::kFailed;
        if (tryName(candidate, replace, result)) return result;
    }
    error = "no free name for the JPEG output of " + listed;
    return OutputPlacer::kFailed;
}
