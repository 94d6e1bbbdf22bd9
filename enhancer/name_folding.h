// How a folder compares file names, found out by the folder itself.
#pragma once

#include <string>

// How a folder compares file names: byte for byte, ignoring the case of
// ASCII letters, or ignoring case of every letter (FAT and exFAT media,
// many network shares).
enum class NameFolding { kExact, kAscii, kUnicode };

// Finds out how the folder (or, while it does not exist, its nearest
// existing parent) compares names, with a hidden probe file
// (kNameProbePrefix and six characters mkostemp makes unique), locked
// while it exists and removed again. A folder that cannot be probed is taken to ignore case.
NameFolding FolderFolding(const std::string& folder);

// The key under which two names the folding takes for one name meet.
std::string FoldedName(const std::string& name, NameFolding folding);

// The start of a probe's name.
constexpr char kNameProbePrefix[] = ".zirida-names-\xC3\xA9-";
