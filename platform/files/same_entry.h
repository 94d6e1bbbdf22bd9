// Whether two paths lead to one directory entry. Where a file system ignores
// case (FAT and exFAT media, many network shares), "Beach.jpg" and
// "beach.jpg" are one file, and a file system in user space may even give
// the two spellings different inode numbers. The folder's own listing then
// tells: it holds only one of the spellings. Paths are UTF-8.
#pragma once

#include <string>

namespace platform {

// The path with the ASCII letters lowered: the key under which names that
// may be one entry of a case-ignoring folder meet.
std::string CaseFolded(const std::string& path);

// True when both paths exist and are one entry: the same device and inode,
// or names in one folder that differ only in ASCII letter case while the
// folder lists at most one of the two spellings.
bool SameEntry(const std::string& a, const std::string& b);

}  // namespace platform
