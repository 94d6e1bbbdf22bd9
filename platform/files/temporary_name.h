// Names of the temporary files a writer makes beside a file before renaming
// them into place, and the removal of the ones a killed writer left. A
// temporary name is longer than the final name, so it is shortened where it
// would pass the folder's limit on the length of a name: every name the
// folder takes as a final name can then be written.
//
// A temporary file is hidden and named after its final name:
// "." + name + ".part-" + six random letters or digits (TemporaryNamePrefix),
// made by an exclusive create and locked (flock) by its writer until it has
// its final name. Whatever such a file no writer holds is left over from a
// killed writer and may go.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace platform {

// The random letters and digits that end a temporary name.
constexpr size_t kTemporaryUniqueLength = 6;

// The longest file name, in bytes, that `folder` takes: what its file system
// reports, at most 255; 255 when the folder cannot tell (it may not exist
// yet). FAT and exFAT count a name in UTF-16 units, at most 255 of them, yet
// Linux's own drivers report 1530 (255 characters of up to six bytes) and
// file systems in user space report what they like. A UTF-8 name never has
// more UTF-16 units than bytes, so a name within 255 bytes fits those
// volumes too, whatever they report.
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

// The temporary name of the file `fileName` in a folder whose names hold at
// most `nameMax` bytes, without its six random characters:
// "." + fileName + ".part-" when the whole name fits, else shortened as
// NameWithinLimit does. Hidden and without the final extension, so that
// nothing watching the folder takes the unfinished file for a photo.
std::string TemporaryNamePrefix(const std::string& fileName, size_t nameMax);

// A new temporary file beside `path` (same folder), created exclusively and
// locked; its path in `temporary`. The descriptor (open for writing, mode
// 0600), or -1 with errno. The caller keeps it open until the file has its
// final name or is removed.
int CreateTemporaryBeside(const std::string& path, std::string& temporary);

// A temporary path beside `path` for an entry that cannot be locked (a
// symbolic link): the caller makes it with an exclusive create and asks
// again on EEXIST.
std::string TemporaryPathBeside(const std::string& path);

// The content of a placeholder: a file that older writers made under a
// name for the temporary file named `partName` (a file name in the same
// folder) and renamed that file over. What one of them killed in between
// left under the name is recognised by it and removed
// (RemoveUnheldPlaceholder); these programs take a name as take_name.h
// says and make no placeholder.
std::string PlaceholderText(const std::string& partName);

// Opens the regular file at `path` without following a link or waiting,
// locks it when no other holder has it and checks that the name still
// leads to it. The descriptor, or -1.
int OpenUnheld(const std::string& path, bool forWriting);

// Removes the file at `path` when this process can lock it: its writer
// holds the lock until the file has its name. True when removed.
bool RemoveUnheldPart(const std::string& path);

// Removes the file at `path` in `folder` when it is exactly a placeholder
// (PlaceholderText of a temporary name) that no writer holds and whose
// temporary file no writer holds either. A file that is not exactly a
// placeholder is never touched. True when removed.
bool RemoveUnheldPlaceholder(const std::string& folder, const std::string& path);

// The note a writer leaves beside its temporary file `part` before it
// exchanges that file with an existing one (the existing file is then under
// the temporary name until it is swapped back): the temporary's path with
// ".swap-" in place of ".part-".
std::string ExchangeNotePath(const std::string& part);

// Removes what killed writers of `path` left: the temporary files of its
// name beside it, and a placeholder under its name, each only while no
// writer holds it. A temporary file with an exchange note beside it may
// hold someone's file and stays for the settling of its note
// (SettleExchange, exchange_file.h). The number removed.
int RemoveLeftTemporariesOf(const std::string& path);

// Writes all of `text` to fd (interrupted writes go on); false on an error.
bool WriteAll(int fd, const std::string& text);
// The mode a new file of the program gets: read-write as the umask allows.
mode_t NewFileMode();

}  // namespace platform
