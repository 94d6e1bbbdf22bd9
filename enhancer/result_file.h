// The result file the enhancer leaves beside the image list: UTF-16LE text
// without byte-order mark, lines ending in a single line feed. Free lines,
// a "START_IMAGES" line, one "code|source|output" line per list entry, an
// "END_IMAGES" line, then six "key: value" summary lines. The hot folder
// finds the markers and the keys by substring, so no free line may contain
// a marker: they hold no paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ResultLine {
    int32_t code = 0;  // 0 enhanced; negative: not enhanced
    std::string source;
    std::string output;
};

// Figures of one run. The two counts add up to the number of lines; the
// time per image is the total over that number; the average size and the
// speed count the enhanced images only (input megapixels of 2^20 pixels).
struct ResultSummary {
    int32_t processed = 0;
    int32_t errors = 0;
    double totalSeconds = 0.0;
    double secondsPerImage = 0.0;
    double averageMegapixels = 0.0;
    double megapixelsPerSecond = 0.0;
};

// The result file's name: the list's name with its extension replaced by
// ".res" (appended when the name has none).
std::string ResultFilePath(const std::string& listPath);

// The text of a result file (the list's bytes in, those bytes out; the
// caller converts).
std::string FormatResultText(const std::vector<std::string>& freeLines, const std::vector<ResultLine>& lines,
                             const ResultSummary& summary);

// Text as UTF-16 little-endian bytes: UTF-8 decoded, and each byte that is
// not part of a valid UTF-8 sequence written as the unit U+DC00 + byte
// (U+DC80..U+DCFF), so that a name that is not UTF-8 keeps every byte and
// maps back to exactly the file the list named.
std::string Utf16LeBytes(const std::string& text);

// Formats, converts and writes the file atomically; false with the reason.
bool WriteResultFile(const std::string& path, const std::vector<std::string>& freeLines,
                     const std::vector<ResultLine>& lines, const ResultSummary& summary, std::string& error);
