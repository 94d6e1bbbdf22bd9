// Debug dumps of the analysis maps. They are written only into the folder
// "Maps" of the current directory and only when that folder exists; a file
// is named from the image's name text and a suffix. The name text comes from
// the caller, so only its last path component is used: everything up to the
// last '/' or '\' is dropped, an empty name, "." or ".." writes nothing, and
// the component is cut to fit a file name. Files that cannot be opened are
// skipped; nothing here is an error of the analysis.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Relative path "Maps/<base name><suffix>", or empty when the name is refused.
std::string MapDumpPath(const char* imageName, const char* suffix);

// Opens the dump for writing ("wb"); null when refused or not possible. The
// file is never opened through a symbolic link.
std::FILE* OpenMapDump(const char* imageName, const char* suffix);

// Writes `size` bytes as one dump file.
void WriteMapDump(const char* imageName, const char* suffix, const uint8_t* bytes, size_t size);
