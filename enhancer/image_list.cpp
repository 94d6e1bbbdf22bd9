#include "image_list.h"

#include <cstdint>

#include "file_io.h"
#include "platform/files/file_digest.h"

namespace {

// Reads a decimal number of at most 18 digits (a leading "-" where
// `negative` allows it) at `at`, up to a blank; false when there is none.
bool NumberAt(const std::string& text, size_t& at, bool negative, int64_t& value) {
    bool minus = false;
    if (negative && at < text.size() && text[at] == '-') {
        minus = true;
        ++at;
    }
    const size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 18)
        value = value * 10 + (text[at++] - '0');
    if (at == start || at >= text.size() || text[at] != ' ') return false;
    ++at;
    if (minus) value = -value;
    return true;
}

// The replace field "replace SIZE SECONDS NANOSECONDS SHA256 NAME", or the
// older "replace SIZE SECONDS NANOSECONDS NAME" (no digest).
bool ParseReplaceable(const std::string& field, ReplaceableFile& file) {
    const std::string keyword = "replace ";
    if (field.compare(0, keyword.size(), keyword) != 0) return false;
    size_t at = keyword.size();
    if (!NumberAt(field, at, false, file.size) || !NumberAt(field, at, true, file.modifiedSec) ||
        !NumberAt(field, at, false, file.modifiedNsec) || file.modifiedNsec > 999999999)
        return false;
    constexpr size_t kDigestLength = 64;
    if (field.size() > at + kDigestLength + 1 && field[at + kDigestLength] == ' ' &&
        platform::IsSha256Hex(field.substr(at, kDigestLength))) {
        file.sha256 = field.substr(at, kDigestLength);
        at += kDigestLength + 1;
    }
    file.name = field.substr(at);
    return !file.name.empty() && file.name.find('/') == std::string::npos && file.name != "." &&
           file.name != "..";
}

ImageListEntry EntryOf(std::string line) {
    ImageListEntry entry;
    const size_t bar = line.find('|');
    const size_t second = bar == std::string::npos ? bar : line.find('|', bar + 1);
    const size_t outputEnd = second == std::string::npos ? line.size() : second;
    ReplaceableFile replaceable;
    const bool fields =
        bar != std::string::npos &&
        (second == std::string::npos || (line.find('|', second + 1) == std::string::npos &&
                                         ParseReplaceable(line.substr(second + 1), replaceable)));
    if (fields && bar > 0 && bar + 1 < outputEnd && line.find('\0') == std::string::npos) {
        entry.valid = true;
        entry.source = line.substr(0, bar);
        entry.output = line.substr(bar + 1, outputEnd - bar - 1);
        entry.replaceable = replaceable;
    }
    entry.line = std::move(line);
    return entry;
}

}  // namespace

std::vector<ImageListEntry> ParseImageList(const std::string& text) {
    std::vector<ImageListEntry> entries;
    size_t start = 0;
    // A UTF-8 byte-order mark is not part of the first path.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) entries.push_back(EntryOf(std::move(line)));
        start = end + 1;
    }
    return entries;
}

bool ReadImageList(const std::string& path, std::vector<ImageListEntry>& entries, std::string& error) {
    // A list names a few thousand files at most; anything far larger is not one.
    constexpr uint64_t kMaxListBytes = uint64_t(64) << 20;
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path, kMaxListBytes, bytes, error)) return false;
    entries = ParseImageList(std::string(bytes.begin(), bytes.end()));
    return true;
}
