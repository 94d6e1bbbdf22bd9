// The output paths of one enhancer run. An output's name is decided as its
// file is written, by the destination itself: a free name is taken by an
// exclusive create (PartFile::TakeNew), which the file system answers with
// its own comparison of names, so that two lines, two runs or two hosts
// sharing a folder never both get one name. Two lines of a list never end
// in one file: a line whose output extension has no encoder is written as
// JPEG under a ".jpg" name of its own, and so is a line whose listed output
// is taken. Such a name is never the output another line of the list names
// (compared as the folder compares names), one given out earlier in the
// run, or a file that exists already. Otherwise two sources ("Holiday.cr2"
// and "Holiday.jpg") would be reported with one output, and the hot folder
// would delete both sources for one surviving photo.
//
// What becomes of an existing file under the listed output itself depends
// on the run: a run that keeps existing files (the hot folder's) replaces
// only the file the line names as replaceable, while its content is still
// the recorded one (checked as it is replaced); any other run replaces the
// listed output unless it wrote that file itself.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "alternative_names.h"
#include "image_enhancer.h"
#include "image_list.h"
#include "name_folding.h"

class OutputNames {
  public:
    // listedOutputs: the output of every valid line of the list.
    // keepExisting: no file that exists is replaced except a line's
    // replaceable file.
    OutputNames(const std::vector<std::string>& listedOutputs, bool keepExisting);

    // Writes the bytes, encoded in `format`, for the list line `entry` and
    // gives them the first name the line may have: its listed output when
    // the library encodes that extension, then "name.jpg" (extension
    // replaced), "name.ext.jpg", "name.ext-2.jpg", ... up to
    // kMaxAlternativeOutputName. kWantsJpeg when the names left are JPEG
    // names but the bytes are not JPEG. `named` is called with the path and
    // the SHA-256 of the bytes once it has its name, before anything can
    // end the run (run_ending.h);
    // `kept` with "PATH: WHY" for the line's replaceable file when it is
    // kept because it is not the recorded result.
    OutputPlacer::Result Place(const ImageListEntry& entry, const void* data, size_t size, int32_t format,
                               std::string& path, std::string& error,
                               const std::function<void(const std::string&, const std::string&)>& named,
                               const std::function<void(const std::string&)>& kept);

  private:
    struct Folder {
        NameFolding folding = NameFolding::kUnicode;
        std::multiset<std::string> listed;  // folded names of the listed outputs
        std::set<std::string> written;      // folded names of the files written
    };
    Folder& FolderOf(const std::string& path);
    std::string Key(const std::string& path);
    bool ListedByAnotherLine(const std::string& candidate, const std::string& listedOutput);
    bool WrittenEarlier(const std::string& path);
    void Written(const std::string& path);

    bool keepExisting_;
    // File names of the listed outputs by folder, folded once the folder's
    // comparison is known.
    std::map<std::string, std::vector<std::string>> listedNames_;
    std::map<std::string, Folder> folders_;
    // Device and inode of each written file, as written.
    std::set<std::pair<unsigned long long, unsigned long long>> writtenFiles_;
};
