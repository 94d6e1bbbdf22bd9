// Replacing the file under a name only by the file agreed to be replaced.
// The new file (a locked temporary beside the name, CreateTemporaryBeside)
// and the file under the name change places in one step where the file
// system can (renameat2 RENAME_EXCHANGE): what is checked afterwards is
// exactly what was taken out, and a file that is not the one agreed to goes
// back. Where the file system has no exchange (FAT and exFAT through FUSE,
// some shares) the file under the name is first moved aside under a
// temporary name of its own, checked there, and the new file then takes
// the free name without replacing anything: whatever comes under the name
// meanwhile is kept, never replaced unchecked.
//
// Before a file is moved under a temporary name a note beside it (its path
// with ".swap-" for ".part-", ExchangeNotePath) says what it may then hold,
// so that the clean-up after a killed writer puts the file back instead of
// removing it as a leftover (SettleExchange). Every program that writes
// such notes settles them here: the enhancer for its outputs' folders, the
// hot folder for its destinations, the viewer for the name it saves to.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// What a note holds: the digest of the file that may be removed
// (`recorded`), the digest of the bytes the writer put into its temporary
// file (`own`) and the name the temporary file is exchanged with.
std::string ExchangeNoteText(const std::string& recorded, const std::string& own, const std::string& name);

// Reads a note written by ExchangeNoteText; false for anything else.
bool ParseExchangeNote(const std::string& text, std::string& recorded, std::string& own, std::string& name);

// Gives the file at `from` a free visible name beside `path`: "name (2).ext",
// "name (3).ext", ... without replacing anything. The name; empty when none
// could be given.
std::string KeepBeside(const std::string& from, const std::string& path);

// How ReplaceAgreed checks and what it tells the tests.
struct AgreedReplace {
    // The notes' digests: of the file agreed to be replaced (or any digest
    // that stands for "unknown") and of the new file's bytes.
    std::string recorded;
    std::string own;
    // Whether the entry now under `cameOut` (a temporary name) is the file
    // agreed to be replaced.
    std::function<bool(const std::string& cameOut)> isAgreed;
    // Test gates: "exchanging PATH" right before the file under the name is
    // taken out; "exchanged PATH" right after the files changed places, or,
    // where the file system has no exchange, "moved aside PATH" right after
    // the file under the name was moved under its temporary name. Either
    // may be empty.
    std::function<void(const std::string& point)> beforeExchange;
    std::function<void(const std::string& point)> afterExchange;
};

enum class Replaced {
    kReplaced,   // the new file has the name; the agreed file is removed
    kNotAgreed,  // the name holds another file, left there; nothing changed
    kGone,       // no entry has the name
    kFailed,     // `why` says what happened and where every file is
};

// Gives the temporary file `part` (open as `partFd`, locked) the name `path`
// only in place of the file agreed to (how.isAgreed). Except for kReplaced
// the part stays under its name for the caller, unless `partTaken` is set:
// its name then holds a file that is not the caller's (kept with its note
// for the clean-up), and the caller must not remove it.
Replaced ReplaceAgreed(int partFd, const std::string& part, const std::string& path, const AgreedReplace& how,
                       std::string& why, bool& partTaken);

// Settles what a writer killed during an exchange left: the note at `note`
// (in `folder`) and its temporary file, while no writer holds either. A
// temporary file that holds the writer's own bytes goes; one that holds
// anything else is put back under its name when that name holds only the
// killed writer's bytes (or nothing), is removed when it is the note's
// recorded file, and otherwise gets a free visible name beside it
// ("name (2).ext"). What was put where goes to `said` as "PATH: WHY". A
// file that is not a note written here is left alone. True when the note
// is settled (and removed).
bool SettleExchange(const std::string& folder, const std::string& note, std::vector<std::string>* said);

// The most entries a settle of notes looks at, so that a huge folder or
// tree costs a bounded listing.
constexpr size_t kMaxSettledFolderEntries = 200000;

// Settles the unheld exchange notes in `folder` and, when `recursive`, in
// its sub-folders (links are not followed); at most maxEntries entries are
// looked at. The number settled.
int SettleExchangeNotes(const std::string& folder, bool recursive, std::vector<std::string>* said,
                        size_t maxEntries = kMaxSettledFolderEntries);

// Settles the unheld exchange notes of the temporary files of the name
// `path` (TemporaryNamePrefix): what a writer killed while it replaced that
// name had taken from under it comes back before the name is written
// again. At most kMaxSettledFolderEntries entries of its folder are looked
// at. The number settled.
int SettleExchangeNotesOf(const std::string& path, std::vector<std::string>* said);

}  // namespace platform
