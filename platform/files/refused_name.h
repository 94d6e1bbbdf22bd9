// Names a file system refuses for their characters. FAT and exFAT (USB
// sticks, SD cards, many shares) take no " * / : < > ? \ | and no control
// characters in a name; Linux's own drivers answer such a name with EINVAL,
// exFAT through FUSE with ENOENT, which alone reads as a missing folder.
#pragma once

#include <string>

namespace platform {

// The characters FAT and exFAT refuse besides the control characters, as
// shown to a user: separated by blanks.
constexpr char kRefusedNameCharacters[] = "\" * : < > ? \\ |";

// Whether `name` (a file name, UTF-8) holds a character FAT and exFAT
// refuse: one of kRefusedNameCharacters or a control character (below 32,
// or 127).
bool HoldsRefusedCharacters(const std::string& name);

// Whether a failure `error` of writing the file `path` (creating it, a
// temporary file named after it, or moving a file there) means that the
// file system of its folder does not take its name: ENOENT or EINVAL, the
// name holds characters FAT and exFAT refuse, and the file system refuses
// them now: an exclusive create of a hidden probe holding those characters
// in the folder fails with ENOENT or EINVAL while the folder is still
// there (not removed meanwhile). A failure of any other cause (a folder
// missing or gone, a volume gone with its mount point left, a temporary
// file removed before its placement) is not taken for a refused name. A
// probe that is made is removed at once.
bool NameRefused(const std::string& path, int error);

// "the file system of FOLDER does not take the name NAME: it refuses the
// characters " * : < > ? \ | and control characters" for `path`.
std::string RefusedNameText(const std::string& path);

// Whether `text` begins as RefusedNameText does.
bool IsRefusedNameText(const std::string& text);

}  // namespace platform
