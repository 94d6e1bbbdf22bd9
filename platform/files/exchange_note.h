// The note a writer leaves beside a hidden temporary file of a name before
// that file may hold anything but the writer's own bytes: what the file may
// then hold and what the writer puts under the name. A writer killed
// before it removed the note leaves it for the settling of the name
// (SettleExchange, exchange_file.h), which tells every file by its content
// from what the note says: nothing is removed that the note does not prove
// to be the killed writer's own.
//
// The note of the temporary file "." + name + ".part-XXXXXX" is named
// "." + name + ".swap-XXXXXX" (ExchangeNotePath, temporary_name.h), is made
// by an exclusive create, flushed to disk and locked (flock) by its writer
// until it is removed: an unheld note is a killed writer's.
//
// Each file the writer (or a settling acting on the note) creates under the
// name is recorded in the note by its identity (file_identity.h) right
// after its exclusive create and before a byte is written into it
// (RecordMade): a file under the name counts as the writer's own only by
// that identity, never by its content alone. A note without them (an
// earlier version's) proves no file under the name its writer's.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/files/file_identity.h"

namespace platform {

struct ExchangeNote {
    // The digest of a file that may go: the one agreed to be replaced (a
    // writer that records no file of the user's as one that may go puts
    // its own digest here).
    std::string recorded;
    // The digest of what the writer itself put into its temporary file:
    // its new bytes, or nothing for a file made to take another from under
    // the name.
    std::string own;
    // The name, in the same folder, that the temporary file belongs to.
    std::string name;
    // Whether the writer takes the name by an exclusive create and a copy
    // into it (TakeFreeName, take_name.h), and the digest of the bytes it
    // puts under the name then. A note without `copies` is a writer's that
    // exchanges or renames files: `placing` is then `own`, the bytes that
    // an exchange puts under the name.
    bool copies = false;
    std::string placing;
    // The files the writer, or a settling acting on the note, created under
    // the name (at most kMaxMadeFiles).
    std::vector<FileIdentity> made;
};

// The most files a note records as made under its name.
constexpr size_t kMaxMadeFiles = 16;

// The text of a note: "zirida exchange", then "recorded", "own" and "name"
// lines, for a copying writer a "placing" line, and a "made DEVICE INODE
// MARK" line for each file made under the name.
std::string ExchangeNoteText(const ExchangeNote& note);

// The text of a note of a writer that exchanges files (no "placing" line).
std::string ExchangeNoteText(const std::string& recorded, const std::string& own, const std::string& name);

// Reads a note written by ExchangeNoteText; false for anything else.
bool ParseExchangeNote(const std::string& text, ExchangeNote& note);

// Writes the note at `path` by an exclusive create, flushed to disk and
// locked. The descriptor, held until what the note announces is settled;
// -1 with errno when it cannot be written (nothing is left then).
int WriteExchangeNote(const std::string& path, const ExchangeNote& note);

// Adds the identity of the open file `madeFd`, just created under the
// note's name, to the note open as `noteFd` (written by WriteExchangeNote
// or opened by OpenUnheldExchangeNote), flushed to disk. False with errno
// when it cannot be recorded (the note is not one written here, it holds
// kMaxMadeFiles already, a write fails): the file is then not the writer's
// to keep under the name.
bool RecordMade(int noteFd, int madeFd);

// Whether the open file `fd` is one that the note open as `noteFd` records
// as made (read from the note as it stands now).
bool IsMadeFor(int noteFd, int fd);

// Closes a note written by WriteExchangeNote, removing it first when what
// it announced is settled; otherwise it stays for the settling of its name.
void CloseExchangeNote(int fd, const std::string& path, bool settled);

// Whether the file open as `fd` begins as every note written here does
// (its first line, or the start of it, an empty file too): a note cut
// short. A file that begins otherwise is no note of this system's.
bool BeginsAsExchangeNote(int fd);

// Reads the note at `path` when no writer holds it, and keeps it locked: the
// descriptor (-1 when it is held, missing, or not a note written here).
int OpenUnheldExchangeNote(const std::string& path, ExchangeNote& note);

}  // namespace platform
