// Reading the result file the image enhancer leaves beside its image list:
// UTF-16 little-endian text (a byte-order mark is tolerated), lines ending
// in a line feed. A "START_IMAGES" line, one "code|source|output[|...]"
// line per image up to a line beginning with "END_IMAGES", then "key: value"
// summary lines whose keys are found by substring.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hotfolder/job_statistics.h"

struct EnhancementResultLine {
    std::string text;  // the line as read, for messages
    // A decimal code before the first "|" and a second "|" after it.
    bool valid = false;
    int32_t code = 0;
    std::string source;
    std::string output;
};

struct EnhancementResults {
    // Both markers were found.
    bool complete = false;
    std::vector<EnhancementResultLine> lines;
    CJobStatistics statistics;
};

// Decodes the file's bytes. A carriage return ending a line is not part of
// it. Summary values that are no finite numbers, and negative counts, read
// as 0.
EnhancementResults ParseEnhancementResults(const std::string& bytes);

// False when the file cannot be read as a regular file of sensible size.
bool ReadEnhancementResults(const std::string& path, EnhancementResults& results);
