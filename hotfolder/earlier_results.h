// What an earlier try of a batch already wrote. A job that ended between
// the enhancer's outputs and the deletion of their sources (the ledger could
// not be saved, the program or the enhancer was killed, the program ended)
// leaves its image list and its result file (finished, or the journal of a
// batch that did not finish) in the data folder. The next try of those
// sources adopts the results found there instead of enhancing the photos
// again.
//
// A result line is adopted for a source only while it is sound to do so,
// decided by content, never by times:
// - line i of the result file names the exact source of line i of its
//   list, with code 0, an output inside the job's destination and the
//   digests of the source the enhancer read and the output it wrote;
// - the run used the parameters in force now (the digest of the parameter
//   file, or none, in the result file's free lines);
// - the source now in the hot folder has the content that try enhanced;
// - the output is a regular file, other than the source, with the content
//   that try wrote;
// - no ledger record names the output as another source's result, and no
//   other source of the job adopts the same file.
// Of several earlier tries the newest one that passes is taken. One search
// reads at most 256 MiB of lists and result files, the newest first.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hotfolder/output_ledger.h"

struct EarlierResult {
    std::string output;
    std::string listPath;
    // The digests the try noted: the source it read, the output it wrote.
    std::string sourceSha256;
    std::string outputSha256;
    // The try's result file is complete (the try finished).
    bool finished = false;
};

struct EarlierResults {
    // The adoptable earlier results, by source.
    std::map<std::string, EarlierResult> adopted;
    // Sources an earlier try enhanced whose result is not taken, with why.
    std::map<std::string, std::string> notTaken;
    // Of those, the ones whose result is still exactly what that try wrote
    // (and no other source's): the new result may replace it, as it
    // replaces a recorded result, so that the photo keeps one result.
    std::map<std::string, OwnResult> replaceable;
};

// The earlier results of the sources (exact paths) in the data folder's
// lists and result files ("images_*.lst" and ".res"). parameterDigest: the
// digest of the parameter file in force (ParameterDigestInForce).
EarlierResults FindEarlierResults(const std::string& dataFolder, const std::vector<std::string>& sources,
                                  const std::string& destination, const OutputLedger& ledger,
                                  const std::string& parameterDigest);

// The digest the enhancer notes for the parameter file it is given: "none"
// when there is none (an empty path or a missing file, which the job does
// not pass); "unreadable" when it cannot be read, which matches no run.
std::string ParameterDigestInForce(const std::string& parameterFile);

// Whether the regular file at `path` has the content `sha256`.
bool HasContent(const std::string& path, const std::string& sha256);

// Whether a list and its result file still hold a result a later try may
// adopt: a line with code 0 and digests whose source is still there with
// the content that was enhanced, and whose output is there. Such files are
// not cleaned up.
bool HoldsPendingResults(const std::string& listPath, const std::string& resultPath);

// The result file beside an image list.
std::string ResultPathOfList(const std::string& listPath);
