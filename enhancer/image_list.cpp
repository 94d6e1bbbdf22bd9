#include "image_list.h"

#include <cstdint>

#include "file_io.h"

namespace {

ImageListEntry EntryOf(std::string line) {
    ImageListEntry entry;
    const size_t bar = line.find('|');
    const bool oneBar = bar != std::string::npos && line.find('|', bar + 1) == std::string::npos;
    if (oneBar && bar > 0 && bar + 1 < line.size() && line.find('\0') == std::string::npos) {
        entry.valid = true;
        entry.source = line.substr(0, bar);
        entry.output = line.substr(bar + 1);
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
