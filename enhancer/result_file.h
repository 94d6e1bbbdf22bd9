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

// The text of a result file (UTF-8 in, UTF-8 out; the caller converts).
std::string FormatResultText(const std::vector<std::string>& freeLines, const std::vector<ResultLine>& lines,
                             const ResultSummary& summary);

// UTF-8 text as UTF-16 little-endian bytes.
std::string Utf16LeBytes(const std::string& utf8);

// Formats, converts and writes the file atomically; false with the reason.
bool WriteResultFile(const std::string& path, const std::vector<std::string>& freeLines,
                     const std::vector<ResultLine>& lines, const ResultSummary& summary, std::string& error);
