// Moving and copying single files the way the hot-folder jobs need it: a
// move falls back to copy and delete across file systems, a copy never
// leaves a half-written target behind, and both say whether an existing
// target may be replaced. Paths are UTF-8.
#pragma once

#include <string>

namespace platform {

// Renames `from` to `to`; across file systems the file is copied and the
// source removed once the copy is complete. Without `replace` an existing
// target fails with EEXIST. 0 or the system error code; on failure the
// source is where it was.
int MoveFile(const std::string& from, const std::string& to, bool replace);

// Copies the regular file `from` to `to` through a temporary file beside the
// target, renamed into place once written. Without `replace` an existing
// target fails with EEXIST. 0 or the system error code.
int CopyFile(const std::string& from, const std::string& to, bool replace);

}  // namespace platform
