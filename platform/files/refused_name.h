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

// Whether a failure `error` to create the file `path` (or a temporary file
// named after it beside it) means that the file system of its folder does
// not take its name: ENOENT or EINVAL while the folder exists as a folder
// and the name holds characters FAT and exFAT refuse. Decided after the
// failure: a folder missing then (never there, or removed meanwhile) is not
// taken for a refused name.
bool NameRefused(const std::string& path, int error);

// "the file system of FOLDER does not take the name NAME: it refuses the
// characters " * : < > ? \ | and control characters" for `path`.
std::string RefusedNameText(const std::string& path);

// Whether `text` begins as RefusedNameText does.
bool IsRefusedNameText(const std::string& text);

}  // namespace platform
