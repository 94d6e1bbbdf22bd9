/*
 * Works out how the file system under a folder compares file names, and folds names the same way.
 * FolderFolding goes up to the nearest folder that exists and creates a uniquely named probe file
 * there. It then looks the probe up under its Unicode upper-case name and then under its ASCII
 * upper-case name; the first one found sets the folding, and neither means names compare exactly.
 * FoldedName applies that folding to a name.
 */
#include "name_folding.h"

#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <cstdint>

namespace {

// Uses stat, so a link to a folder counts as a folder, unlike Exists below, which uses lstat.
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
    // Made once and kept for the process. Without C.UTF-8 only ASCII letters are upper-cased.
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (locale == locale_t(0)) return AsciiUpper(text);
    std::string upper;
    upper.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length: for example 0xC3 >> 5 is 6, so 2 bytes. A stray
        // continuation byte or a lead of 0xF8 or above gives 0.
        size_t length = lead < 0x80         ? 1
                        : (lead >> 5) == 6  ? 2
                        : (lead >> 4) == 14 ? 3
                        : (lead >> 3) == 30 ? 4
                                            : 0;
        uint32_t code = length == 1   ? lead
                        : length == 2 ? lead & 0x1F
                        : length == 3 ? lead & 0x0F
                                      : lead & 0x07;
        // A missing or wrong continuation byte sends only the lead byte through unchanged. The
        // bytes after it are read again on later turns.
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
        // "é" (C3 A9) decodes to 0xE9 and maps to 0xC9. That also takes two bytes, so it is
        // written back as C3 89, "É".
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

}  // namespace

NameFolding FolderFolding(const std::string& folder) {
    std::string existing = folder.empty() ? std::string(".") : folder;
    // "a/b/c" tries "a/b" and then "a", falling back to "."; "/x" falls back to "/".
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
    std::string probe = prefix + kNameProbePrefix + "XXXXXX";
    // mkostemp replaces the XXXXXX in place. When the probe cannot be made, the broadest folding
    // is assumed.
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) return NameFolding::kUnicode;
    // Held while it exists: a clean-up removes only probes nobody holds.
    ::flock(fd, LOCK_EX);
    const std::string name = probe.substr(prefix.size());
    NameFolding folding = NameFolding::kExact;
    // A Unicode-folding file system also matches the ASCII form, so Unicode is tested first to
    // tell the two apart.
    if (Exists(prefix + UnicodeUpper(name)))
        folding = NameFolding::kUnicode;
    else if (Exists(prefix + AsciiUpper(name)))
        folding = NameFolding::kAscii;
    ::unlink(probe.c_str());
    ::close(fd);
    return folding;
}

// With kExact the name comes back unchanged.
std::string FoldedName(const std::string& name, NameFolding folding) {
    if (folding == NameFolding::kExact) return name;
    return folding == NameFolding::kAscii ? AsciiUpper(name) : UnicodeUpper(name);
}
