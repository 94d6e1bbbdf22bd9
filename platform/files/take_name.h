// Taking a name only while no entry has it, on every file system. Where the
// file system has the no-replace rename, a finished temporary file is
// renamed to the name. Where it has neither that nor an exchange (FAT and
// exFAT through FUSE, some shares), nothing is renamed onto a name that
// another writer may take meanwhile: the name is made by an exclusive
// create, which the file system answers with its own comparison of names,
// the bytes are written into that very file, and the name is checked at
// the end to still hold it. Another writer's file renamed over the name
// meanwhile replaces only this writer's copy, which the check then finds
// gone.
//
// A copy that a killed writer cut off is told by the identity its note
// records for the file the writer created under the name (RecordMade, right
// after the exclusive create) and by its content: it holds the first bytes
// of the file it was copied from and nothing more (CompareAsPrefix). The
// settling of the writer's note (exchange_file.h) completes it or takes it
// away; the file copied from stays until the copy is whole and checked.
//
// A file is taken from under a name by moving it aside (MoveAside): under a
// new temporary name beside it, announced first by a note (exchange_note.h)
// that says what the temporary file may then hold, so that the settling
// after a killed writer puts it back instead of removing it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/files/exchange_note.h"

namespace platform {

// A test gate: called with "STEP PATH" at the steps of a placement.
using StepGate = std::function<void(const std::string& point)>;

// Gives the temporary file `part` (made by CreateTemporaryBeside, its lock
// still held) the name `to` in the same folder only when no entry of that
// name exists, as the file system compares names: the no-replace rename
// where the file system has it; else the name is taken by TakeFreeName for
// a copy of the part's bytes (their digest `own`; read from the part when
// empty), announced by a note beside the part, and the part is removed
// once the copy holds the name. 0 (the part is gone), EEXIST when the name
// is taken (the part stays), EXDEV when a copy is needed and `to` is not in
// the part's folder, or another system error (the part stays, nothing is
// left under the name). `gate` sees "name taken TO" and "placed
// TO" where the bytes are copied.
int PlaceNew(const std::string& part, const std::string& to, const std::string& own = std::string(),
             const StepGate& gate = StepGate());

// Whether `path` names the open file `fd` now (the same device and inode;
// the descriptor keeps the file's number, also on a file system in user
// space).
bool NameHolds(int fd, const std::string& path);

enum class Taken {
    kTaken,      // the name holds the whole copy
    kExists,     // an entry had the name before: nothing was made
    kTakenOver,  // another entry came under the name while the copy was written there
    kFailed,     // a step failed (errno in `err`); nothing is left under the name
};

// The notes (descriptors of notes open for writing, exchange_note.h) that
// record each file a step creates under a name (RecordMade), so that a
// settling after a kill knows that file as made for them.
using MadeNotes = std::vector<int>;

// Takes the free name `to` for a copy of the open regular file `fromFd`
// (open for reading): an exclusive create (locked while it is written),
// recorded in each of `notes` before a byte is written, "name taken TO" at
// `gate`, the bytes, permissions and modification time of `fromFd`,
// flushed to disk, "placed TO" at `gate`, and `to` checked to name the file
// made. A copy that fails is emptied and taken from under the name again,
// only while the name holds it; another writer's file that came under the
// name meanwhile goes back under it (or beside it, KeepBeside, when the
// name is taken again), and kTakenOver says so.
Taken TakeFreeName(int fromFd, const std::string& to, const StepGate& gate, int& err,
                   const MadeNotes& notes = MadeNotes());

// A descriptor open for reading of the file open as `fd` under `path`
// (the same device and inode), for a file made by a create that a share
// may hand out for writing only; -1 with errno when `path` no longer names
// that file or cannot be opened.
int ReopenForReading(int fd, const std::string& path);

enum class Prefix {
    kWhole,       // the same bytes
    kProper,      // the first bytes of the other file and nothing more
    kNot,         // anything else
    kUnreadable,  // a read failed
};

// How the content of the open regular file `candidateFd` stands to that of
// `wholeFd`. Both are read from their start.
Prefix CompareAsPrefix(int candidateFd, int wholeFd);

// Completes the copy of the open regular file `fromFd` cut off under `to`:
// when `to` is a regular file that no writer holds, that the note open as
// `noteFd` records as made (IsMadeFor), and that holds the first bytes of
// `fromFd` and nothing more, the rest is written into it, with the
// permissions and modification time of `fromFd`, flushed, and `to` checked
// to still name it. kTaken when `to` holds the whole copy (and is such a
// file); kExists when it is not such a copy (nothing changed); kTakenOver
// when another entry came under the name meanwhile; kFailed with errno in
// `err`.
Taken CompleteCutOff(int fromFd, const std::string& to, int noteFd, int& err);

// A file moved aside from under its name, and the note announcing it.
struct Aside {
    std::string path;  // the temporary name that holds what was under the name
    std::string note;
    int noteFd = -1;
};

// Moves the entry under `path` aside under a new temporary name beside it;
// `note` (its `name` is the last part of `path`) is written, flushed and
// locked first (`aside.noteFd`, where what a step makes for it is
// recorded). 0; ENOENT when no entry had the name; another system
// error. Nothing is left behind unless it returns 0.
int MoveAside(const std::string& path, const ExchangeNote& note, Aside& aside);

// Removes the file moved aside and its note: what came out was the
// mover's to remove.
void DropAside(Aside& aside);

// Removes only the note: the file moved aside has a name again.
void SettleAside(Aside& aside);

// Leaves the file moved aside with its note for the settling of its name.
void LeaveAside(Aside& aside);

}  // namespace platform
