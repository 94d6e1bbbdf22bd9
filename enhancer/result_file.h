// The result file the enhancer leaves beside the image list: UTF-16LE text
// without byte-order mark, lines ending in a single line feed. Free lines,
// a "START_IMAGES" line, one "code|source|output" line per list entry (an
// enhanced one followed by "|sha256 SOURCE OUTPUT", the digests), an
// "END_IMAGES" line, then six "key: value" summary lines. The hot folder
// finds the markers and the keys by substring, so no free line may contain
// a marker: they hold no paths.
//
// The file is also the run's journal: it is written at the start with the
// free lines and "START_IMAGES", each image's line is added and flushed to
// disk once that image's output has its name (or the image is settled as
// not enhanced), and at the end the whole file replaces it. A file without
// "END_IMAGES" is therefore the journal of a run that did not finish, its
// lines a prefix of the finished file's; a last line without a line feed
// is one the run was cut in.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ResultLine {
    ResultLine(int32_t code_ = 0, std::string source_ = {}, std::string output_ = {},
               std::string sourceSha256_ = {}, std::string outputSha256_ = {})
        : code(code_),
          source(std::move(source_)),
          output(std::move(output_)),
          sourceSha256(std::move(sourceSha256_)),
          outputSha256(std::move(outputSha256_)) {}
    int32_t code = 0;  // 0 enhanced; negative: not enhanced
    std::string source;
    std::string output;
    // SHA-256 of the source's bytes as read and of the output's bytes as
    // written; an enhanced line with both ends in "|sha256 SOURCE OUTPUT"
    // (the further text a line may carry after its output), so that a
    // later try knows a result by content.
    std::string sourceSha256;
    std::string outputSha256;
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

// The pieces of that text: the free lines and the start marker; one image
// line; the end marker and the summary.
std::string ResultHeadText(const std::vector<std::string>& freeLines);
std::string ResultLineText(const ResultLine& line);
std::string ResultTailText(const ResultSummary& summary);

// The journal of a run: the result file while the run goes on.
class ResultJournal {
  public:
    ResultJournal() = default;
    ~ResultJournal();
    ResultJournal(const ResultJournal&) = delete;
    ResultJournal& operator=(const ResultJournal&) = delete;

    // Replaces whatever file of that name there is (atomically) by the
    // head and opens it for adding lines. False with the reason.
    bool Start(const std::string& path, const std::vector<std::string>& freeLines, std::string& error);
    // Adds one line with a single write and flushes it to disk. False with
    // the reason; the file then ends in whole lines or in a part of this
    // line at most.
    bool Append(const ResultLine& line, std::string& error);

  private:
    std::string path_;
    int fd_ = -1;
};

// Formats, converts and writes the file atomically; false with the reason.
bool WriteResultFile(const std::string& path, const std::vector<std::string>& freeLines,
                     const std::vector<ResultLine>& lines, const ResultSummary& summary, std::string& error);
