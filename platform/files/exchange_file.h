// Replacing the file under a name only by the file agreed to be replaced.
// The new file (a locked temporary beside the name, CreateTemporaryBeside)
// and the file under the name change places in one step where the file
// system can (renameat2 RENAME_EXCHANGE): what is checked afterwards is
// exactly what was taken out, and a file that is not the one agreed to goes
// back. Where the file system has no exchange (FAT and exFAT through FUSE,
// some shares) the file under the name is first moved aside under a
// temporary name of its own, checked there, and the new bytes then take the
// free name as take_name.h takes it: by an exclusive create and a copy into
// it, never by a rename onto the name. Whatever comes under the name
// meanwhile is kept, never replaced unchecked.
//
// Before a file may hold anything but its writer's own bytes, a note beside
// it (exchange_note.h) says what it may then hold and what the writer puts
// under the name, so that the settling after a killed writer puts the
// user's file back instead of removing it (SettleExchange). Every program
// that writes such notes settles them here: the enhancer for its outputs'
// folders, the hot folder for the folders it writes into, the viewer for
// the name it saves to and the folder it opens.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/exchange_note.h"

namespace platform {

// Gives the file at `from` a free visible name beside `path`: "name (2).ext",
// "name (3).ext", ... without replacing anything (where the file system has
// no no-replace rename, by a copy that takes the name, TakeFreeName; a name
// that holds a copy of `from` cut off by a killed writer is completed, one
// that holds all of `from` already is taken). The name; empty when none
// could be given (`from` stays then).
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
    // the file under the name was moved under its temporary name, "checked
    // PATH" once it was checked, and "name taken PATH" and "placed PATH" as
    // the new bytes take the name (TakeFreeName). Either may be empty.
    std::function<void(const std::string& point)> beforeExchange;
    std::function<void(const std::string& point)> afterExchange;
};

// What became of the files when a replace did not go as agreed, for a
// message in the user's language; `text` says it in English.
struct FilesChanged {
    enum class Kind {
        kNone,
        // The files changed while the name was checked: the file taken from
        // under it is kept as `kept`; with `newest`, a save that landed
        // meanwhile holds the name.
        kChangedWhileChecked,
        // Another file came under the name while it was replaced: the file
        // agreed to be replaced is kept as `kept`.
        kCameUnder,
        // A step failed; `text` says which, in the system's words.
        kStep,
    };
    Kind kind = Kind::kNone;
    std::string path;
    std::string kept;
    bool newest = false;
    std::string text;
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
// `why` is FilesChanged::text, and `changed` (when given) says it for a
// message.
Replaced ReplaceAgreed(int partFd, const std::string& part, const std::string& path, const AgreedReplace& how,
                       std::string& why, bool& partTaken, FilesChanged* changed = nullptr);

// Settles what a writer killed while it replaced or took a name left: the
// note at `note` (in `folder`) and its temporary file, while no writer
// holds either. Every file is told by its content against the note:
// - a temporary file that is empty or holds the writer's own bytes goes;
//   a copy of those bytes the writer had cut off under the name (it holds
//   their first bytes and nothing more) goes first;
// - a temporary file that holds anything else (the user's file, taken from
//   under the name) comes back under its name when the name is free, holds
//   a copy of it cut off by an earlier settling (completed), or holds the
//   whole of the bytes the killed writer put there (taken away, checked);
//   it goes when the name holds another file and it is the note's recorded
//   file; otherwise it gets a free visible name beside it ("name (2).ext").
// A placeholder an earlier version of these programs left under the name
// goes first. What was put where goes to `said` as "PATH: WHY". A file that
// is not a note written here is left alone. True when the note is settled
// (and removed).
bool SettleExchange(const std::string& folder, const std::string& note, std::vector<std::string>* said);

// Settles the notes `notes` of `folder` as SettleExchange does, those of
// temporary files that hold a writer's new bytes first: a copy of them cut
// off under a name has gone before the file taken from under that name
// comes back. The number settled.
int SettleExchanges(const std::string& folder, const std::vector<std::string>& notes,
                    std::vector<std::string>* said);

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
