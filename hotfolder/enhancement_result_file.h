// Reading the result file the image enhancer leaves beside its image list:
// UTF-16 little-endian text (a byte-order mark is tolerated), lines ending
// in a line feed. A "START_IMAGES" line, one "code|source|output[|...]"
// line per list line (the further text of an enhanced line may be
// "sha256 SOURCE OUTPUT", the digests of the source read and the output
// written), in list order, up to a line beginning with
// "END_IMAGES", then "key: value" summary lines whose keys are found by
// substring.
//
// Names are file-system bytes and need not be UTF-8. The result file writes
// each name as its bytes decoded as UTF-8, where every byte that is not part
// of a valid UTF-8 sequence becomes the single unit 0xDC00 + byte (U+DC80 to
// U+DCFF, which strict UTF-8 never yields), so the exact bytes come back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hotfolder/job_statistics.h"

struct EnhancementResultLine {
    std::string text;  // the line as read, for messages
    // A decimal code before the first "|" and a second "|" after it.
    bool valid = false;
    // Both names came back as exact bytes (see NameFromUnits).
    bool namesExact = false;
    int32_t code = 0;
    std::string source;  // the name's bytes when namesExact
    std::string output;
    // The digests of an enhanced line's further text "sha256 SOURCE OUTPUT":
    // the source's bytes as the enhancer read them and the output's bytes
    // as it wrote them. Empty when the line carries none.
    std::string sourceSha256;
    std::string outputSha256;
};

struct EnhancementResults {
    // Both markers were found.
    bool complete = false;
    // The free line "Parameter file SHA-256: ..." before "START_IMAGES":
    // which parameters the run used; empty without one.
    std::string parameterDigest;
    std::vector<EnhancementResultLine> lines;
    CJobStatistics statistics;
};

// A name's bytes in the result file's form.
std::u16string NameToUnits(const std::string& bytes);
// The bytes of a name in the result file's form; false for units that
// this form never produces (a lone surrogate outside U+DC80 to U+DCFF, or
// escaped bytes that make up a valid UTF-8 sequence).
bool NameFromUnits(const std::u16string& units, std::string& bytes);

// Decodes the file's bytes. A carriage return ending a line is not part of
// it. Summary values that are no finite numbers, and negative counts, read
// as 0.
EnhancementResults ParseEnhancementResults(const std::string& bytes);

// False when the file cannot be read as a regular file of sensible size.
bool ReadEnhancementResults(const std::string& path, EnhancementResults& results);

// The result file as the journal of its batch: the enhancer appends each
// photo's line as soon as that photo is settled, and writes the finished
// file at the end. Without "END_IMAGES" (a batch that did not finish) the
// lines after "START_IMAGES" are given all the same, without a last line
// cut short; complete tells the two apart.
EnhancementResults ParseEnhancementJournal(const std::string& bytes);
bool ReadEnhancementJournal(const std::string& path, EnhancementResults& results);
