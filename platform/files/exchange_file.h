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
// removing it as a leftover.
#pragma once

#include <functional>
#include <string>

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
    // Test gates, each given "exchanging PATH" or "exchanged PATH": right
    // before the file under the name is taken out, and right after the
    // files changed places. Either may be empty.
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

}  // namespace platform
