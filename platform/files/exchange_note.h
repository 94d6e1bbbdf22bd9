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
#pragma once

#include <string>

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
};

// The text of a note: "zirida exchange", then "recorded", "own" and "name"
// lines, and for a copying writer a "placing" line.
std::string ExchangeNoteText(const ExchangeNote& note);

// The text of a note of a writer that exchanges files (no "placing" line).
std::string ExchangeNoteText(const std::string& recorded, const std::string& own, const std::string& name);

// Reads a note written by ExchangeNoteText; false for anything else.
bool ParseExchangeNote(const std::string& text, ExchangeNote& note);

// Writes the note at `path` by an exclusive create, flushed to disk and
// locked. The descriptor, held until what the note announces is settled;
// -1 with errno when it cannot be written (nothing is left then).
int WriteExchangeNote(const std::string& path, const ExchangeNote& note);

// Closes a note written by WriteExchangeNote, removing it first when what
// it announced is settled; otherwise it stays for the settling of its name.
void CloseExchangeNote(int fd, const std::string& path, bool settled);

// Reads the note at `path` when no writer holds it, and keeps it locked: the
// descriptor (-1 when it is held, missing, or not a note written here).
int OpenUnheldExchangeNote(const std::string& path, ExchangeNote& note);

}  // namespace platform
