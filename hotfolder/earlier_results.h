// What an earlier try of a batch already wrote. A job that ended between
// the enhancer's outputs and the deletion of their sources (the ledger could
// not be saved, the program or the enhancer was killed, the program ended)
// leaves its image list and its result file (finished, or the journal of a
// batch that did not finish) in the data folder. The next try of those
// sources adopts the results found there instead of enhancing the photos
// again.
//
// A result line is adopted for a source only while it is sound to do so:
// - line i of the result file names the exact source of line i of its
//   list, with code 0 and an output inside the job's destination;
// - the source has not changed since the list was written (its status
//   change time is not later than the list's last write: a file put in its
//   place, rewritten or copied over with its old time, is newer);
// - the output is a regular file, other than the source, last written no
//   earlier than the list and no later than the result file's last write
//   (each with kEarlierResultSlackMs for file systems that keep coarse
//   times), so it is the enhancer's file of that batch, untouched since;
// - no ledger record names the output as another source's result, and no
//   other source of the job adopts the same file.
// Of several earlier tries the newest list's line is taken. One search reads
// at most 256 MiB of lists and result files, the newest first.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class OutputLedger;

constexpr int64_t kEarlierResultSlackMs = 2000;

struct EarlierResult {
    std::string output;
    std::string listPath;
};

// The adoptable earlier results of the sources (exact paths) in the data
// folder's lists and result files ("images_*.lst" and ".res"), by source.
std::map<std::string, EarlierResult> FindEarlierResults(const std::string& dataFolder,
                                                        const std::vector<std::string>& sources,
                                                        const std::string& destination,
                                                        const OutputLedger& ledger);

// Whether a list and its result file still hold a result a later try may
// adopt: a line with code 0 whose source is still there, unchanged since
// the list was written, and whose output is there. Such files are not
// cleaned up.
bool HoldsPendingResults(const std::string& listPath, const std::string& resultPath);

// The result file beside an image list.
std::string ResultPathOfList(const std::string& listPath);
