// The output paths of one enhancer run. Two lines of a list never end in one
// file: a line whose output extension has no encoder is written as JPEG
// under a ".jpg" name of its own, and so is a line whose listed output turns
// out to be a file this run has written already (a destination that ignores
// case takes "Beach.jpg" and "BEACH.JPG" for one file). Such a name is never
// the output another line of the list names, one given out earlier in the
// run, or a file that exists already (an enhancer run only replaces the
// outputs the list names). Otherwise two sources ("Holiday.cr2" and
// "Holiday.jpg") would be reported with one output, and the hot folder would
// delete both sources for one surviving photo.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "alternative_names.h"

class OutputNames {
  public:
    // listedOutputs: the output of every valid line of the list.
    explicit OutputNames(const std::vector<std::string>& listedOutputs);

    // The path a line writes: its listed output when the library encodes that
    // extension and the output is not a file this run has written, else the
    // first free one of "name.jpg" (extension replaced), "name.ext.jpg",
    // "name.ext-2.jpg", "name.ext-3.jpg", ...; the chosen name is taken from
    // then on. Empty when no free name was found.
    std::string Choose(const std::string& listedOutput);

    // Notes a file the run has written: a later line whose listed output is
    // the same file writes under a free name instead.
    void Written(const std::string& path);

  private:
    bool Free(const std::string& path) const;
    bool WrittenEarlier(const std::string& path) const;

    std::set<std::string> taken_;
    // Written files by their case-folded path.
    std::multimap<std::string, std::string> written_;
    // Device and inode of each written file, as written.
    std::set<std::pair<unsigned long long, unsigned long long>> writtenFiles_;
};
