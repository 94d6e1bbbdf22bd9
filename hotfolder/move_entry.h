// Moving and copying hot-folder entries without following links: a symbolic
// link in a hot folder is moved or copied as the link itself, so that
// nothing the link points to is ever read into the destination. Regular
// files go through the platform's crash-safe move and copy.
#pragma once

#include <string>

// True when path names a symbolic link (dangling or not).
bool IsSymbolicLink(const std::string& path);

// Moves the entry `from` to `to`: a link is renamed, or across file systems
// re-created at `to` with the same target and then removed; anything else
// as platform::MoveFile. Without `replace` an existing target fails with
// EEXIST. 0 or the system error code; on failure the source stays.
int MoveEntry(const std::string& from, const std::string& to, bool replace);

// Copies the entry `from` to `to`: a link as a link with the same target,
// anything else as platform::CopyFile. Without `replace` an existing target
// fails with EEXIST. 0 or the system error code.
int CopyEntry(const std::string& from, const std::string& to, bool replace = true);

// Whether `copy` is a copy of `original` as it is: both links with the same
// target, or both regular files of the same content digest.
bool SameCopy(const std::string& original, const std::string& copy);
