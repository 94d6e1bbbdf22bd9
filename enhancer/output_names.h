// The output paths of one enhancer run. A list line whose output extension
// has no encoder is written as JPEG under a ".jpg" name of its own: that name
// is never the output another line of the list names, one given out earlier
// in the run, or a file that exists already (an enhancer run only replaces
// the outputs the list names). Otherwise two sources ("Holiday.cr2" and
// "Holiday.jpg") would be reported with one output, and the hot folder would
// delete both sources for one surviving photo.
#pragma once

#include <set>
#include <string>
#include <vector>

class OutputNames {
  public:
    // listedOutputs: the output of every valid line of the list.
    explicit OutputNames(const std::vector<std::string>& listedOutputs);

    // The path a line writes: its listed output when the library encodes that
    // extension, else the first free one of "name.jpg" (extension replaced),
    // "name.ext.jpg", "name.ext-2.jpg", "name.ext-3.jpg", ...; the chosen name
    // is taken from then on. Empty when no free name was found.
    std::string Choose(const std::string& listedOutput);

  private:
    bool Free(const std::string& path) const;

    std::set<std::string> taken_;
};

// The path with the extension of its last component replaced by ".jpg"
// (appended when it has none).
std::string WithJpegExtension(const std::string& path);
