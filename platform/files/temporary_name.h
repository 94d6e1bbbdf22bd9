// Names of the temporary files a writer makes beside a file before renaming
// them into place. A temporary name is longer than the final name, so it is
// shortened where it would pass the folder's limit on the length of a name:
// every name the folder takes as a final name can then be written.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The longest file name, in bytes, that `folder` takes (its file system's
// NAME_MAX); NAME_MAX of the system when the folder cannot tell (it may not
// exist yet).
size_t FileNameLimit(const std::string& folder);

// `lead` + `name` + `tail` when that takes at most `limit` bytes; otherwise
// `lead` + the start of `name` + "~" + 16 hexadecimal digits of a hash of
// the whole `name` + `tail`, the start as long as the limit allows and cut
// before a UTF-8 character, never inside one (a name that is not UTF-8 is
// cut at most three bytes before the limit's cut). The hash is the same on
// every machine and build, so a later run finds the names an earlier one
// made, and two names that differ only past the cut get different
// results. When `lead` and `tail` alone leave no room, no start is kept.
std::string NameWithinLimit(const std::string& lead, const std::string& name, const std::string& tail,
                            size_t limit);

// A new name for a temporary file beside `path`: its file name followed by
// "." + process id + "." + a counter + ".part", shortened as above to the
// limit of its folder. Unique between the calls of one process and
// between processes.
std::string TemporaryPathBeside(const std::string& path);

}  // namespace platform
