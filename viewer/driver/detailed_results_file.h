// The detailed result table: a tab-separated UTF-16LE text that a
// spreadsheet opens directly, one header line per run and one row of 50
// cells per enhanced version. Every cell, the last included, ends in a tab;
// lines end in a line feed. A new file starts with a byte-order mark.
#pragma once

#include "zarada_64.h"

namespace viewer {

// File name of the table inside its folder.
constexpr char16_t kDetailedResultsName[] = u"DetailedResults.xls";

// With `header` true creates (or empties) the file and writes the header
// line; otherwise appends the row of `image` (none: nothing), `megapixels`
// being the size of the input it was made from. A file that cannot be
// opened is skipped silently.
void WriteDetailedResultsFile(const char16_t* path, bool header, const AV_Image* image, double megapixels);

}  // namespace viewer
