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
// the name it saves to and the folder it opens. One settling of a folder
// runs at a time across programs (a lock file of its own in the folder,
// kSettleLockName, held from reading the notes to the last rename or
// removal and removed before it is let go).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/exchange_note.h"

namespace platform {

// The lock file of a folder's settling: hidden, empty, there only while a
// settling runs (and left by one killed then, taken by the next).
constexpr char kSettleLockName[] = ".zirida-settle.lock";

// Gives the file at `from` a free visible name beside `path`: "name (2).ext",
// "name (3).ext", ... without replacing anything (where the file system has
// no no-replace rename, by a copy that takes the name, TakeFreeName,
// recorded in the note open as `noteFd` when given; a name that holds a
// copy of `from` that the note records as made there, cut off by a killed
// writer, is completed, one that holds all of it already is taken). The
// name; empty when none could be given (`from` stays then).
std::string KeepBeside(const std::string& from, const std::string& path, int noteFd = -1);

// Gives the file at `hidden` its name `path` again only while the name is
// free (the no-replace rename, else a copy that takes the name, recorded
// in the note open as `noteFd`), or else a free name beside it
// (KeepBeside). Where it is now: `path`, the name beside, or `hidden` when
// neither could be given.
std::string PutBack(const std::string& hidden, const std::string& path, int noteFd);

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

// What a settle did with a file that a killed writer had taken from under
// a name, for a message in the user's language.
struct SettledFile {
    enum class Kind {
        kPutBack,     // back under its name, `path`
        kKeptBeside,  // kept as `path` beside `name`, which holds another file
        kLeft,        // still hidden as `path`, taken from under `name`
    };
    // Why a file is left hidden, where it is known.
    enum class Cause {
        kNone,
        kReadOnly,        // the volume is read-only
        kNoteUnreadable,  // its note is cut, a link or another entry
        kNoLock,          // the folder cannot be locked for settling (`detail`)
    };
    Kind kind = Kind::kPutBack;
    std::string path;
    std::string name;
    Cause cause = Cause::kNone;
    std::string detail;  // the system's words for the error, where there is one
};

// The record in English, as the programs without translations log it:
// "PATH: put back under its name", "PATH: kept beside NAME, which holds
// another file", "PATH: stays hidden, not put back under NAME (WHY)".
std::string SettledFileText(const SettledFile& settled);

// Settles what a writer killed while it replaced or took a name left: the
// note at `note` (in `folder`) and its temporary file, while no writer
// holds either, under the folder's settle lock. A file under the name
// counts as the killed writer's (or an earlier settling's) only when the
// note records it as made there (exchange_note.h) and its content fits;
// any other file there, empty or not, is someone's and stays:
// - a temporary file that is empty or holds the writer's own bytes goes;
//   a copy of those bytes the writer made and cut off under the name (it
//   holds their first bytes and nothing more) goes first;
// - a temporary file that holds anything else (the user's file, taken from
//   under the name) comes back under its name when the name is free, holds
//   a copy of it that a settling made and cut off (completed), or holds the
//   whole of the bytes the killed writer made there (taken away, checked);
//   otherwise it gets a free visible name beside it ("name (2).ext").
// A placeholder an earlier version of these programs left under the name
// goes first. What was put where is added to `said`, and so is a file that
// stays hidden (a read-only volume, a step that failed, a note that cannot
// be read while its temporary file no writer holds is not empty), for the
// next settling to take up again. A file that is not a note written here
// is left alone. True when the note is settled (and removed).
bool SettleExchange(const std::string& folder, const std::string& note, std::vector<SettledFile>* said);

// Settles the notes `notes` of `folder` as SettleExchange does, under one
// hold of the folder's settle lock (taken only when there are notes; where
// it cannot be made nothing is acted on and what stays hidden is said),
// those of temporary files that hold a writer's new bytes first: a copy of
// them cut off under a name has gone before the file taken from under that
// name comes back. The number settled. With a list of lines, each record is
// added as its English line (SettledFileText).
int SettleExchanges(const std::string& folder, const std::vector<std::string>& notes,
                    std::vector<SettledFile>* said);
int SettleExchanges(const std::string& folder, const std::vector<std::string>& notes,
                    std::vector<std::string>* said);

// The most entries a settle of notes looks at, so that a huge folder or
// tree costs a bounded listing.
constexpr size_t kMaxSettledFolderEntries = 200000;

// Settles the unheld exchange notes in `folder` and, when `recursive`, in
// its sub-folders (links are not followed); at most maxEntries entries are
// looked at. The number settled; lines as SettleExchanges adds them.
int SettleExchangeNotes(const std::string& folder, bool recursive, std::vector<SettledFile>* said,
                        size_t maxEntries = kMaxSettledFolderEntries);
int SettleExchangeNotes(const std::string& folder, bool recursive, std::vector<std::string>* said,
                        size_t maxEntries = kMaxSettledFolderEntries);

// Settles the unheld exchange notes of the temporary files of the name
// `path` (TemporaryNamePrefix): what a writer killed while it replaced that
// name had taken from under it comes back before the name is written
// again. At most kMaxSettledFolderEntries entries of its folder are looked
// at. The number settled; lines as SettleExchanges adds them.
int SettleExchangeNotesOf(const std::string& path, std::vector<SettledFile>* said);
int SettleExchangeNotesOf(const std::string& path, std::vector<std::string>* said);

}  // namespace platform
