// Save names within the file system's limit on the length of a name, which
// counts the bytes of the name's UTF-8 form (255 on the usual Linux file
// systems).
#pragma once

#include <QString>

// The longest file name, in bytes, that the file system of folder takes;
// the system's NAME_MAX (255) when it cannot tell (a folder that does not
// exist yet).
int FileNameLimit(const QString& folder);

// The bytes a file name takes in the file system.
int FileNameBytes(const QString& name);

// base + tag + "." + suffix when it takes at most limit bytes; otherwise
// shortened as temporary names are (platform::NameWithinLimit): the start
// of base in whole characters, "~" and a hash of the whole base, then tag
// and suffix, within limit bytes. Two names that differ only past the cut
// so stay apart. When not even one character of base fits, the name is
// shortened likewise in front of its last extension (the part after its
// last dot), and when that does not fit either, the result is empty.
QString FitSaveName(const QString& base, const QString& tag, const QString& suffix, int limit);
