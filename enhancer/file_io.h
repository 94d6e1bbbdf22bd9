// Whole-file reads and crash-safe whole-file writes of the enhancer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/exchange_file.h"
#include "platform/files/temporary_name.h"

// Reads a regular file of at most maxBytes bytes, following links. False
// (and the reason in `error`) when it cannot be opened, is not a regular
// file (a FIFO, a device or a folder: refused without waiting on it), is
// larger or a read fails.
bool ReadWholeFile(const std::string& path, uint64_t maxBytes, std::vector<unsigned char>& bytes,
                   std::string& error);

// A file written beside its final name under a hidden temporary name (the
// "part", TemporaryNamePrefix), that takes its name only once it is
// complete and flushed to disk. The part is locked (flock) from its creation
// until it has its name, so that RemoveStaleTemporaryFiles of another run,
// which removes only parts it can lock itself, never takes it from its
// writer. Destroying the object removes a part that got no name.
class PartFile {
  public:
    PartFile() = default;
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // Creates the missing folders of `path` and writes the bytes into a new
    // part beside it, with the permissions a newly created file would get,
    // flushed to disk. False with the reason (nothing left behind).
    bool Write(const std::string& path, const void* data, size_t size, std::string& error);
    // Renames the part to `path`, replacing a file of that name. False with
    // the reason; the part is then removed.
    bool Replace(const std::string& path, std::string& error);
    // Replaces the file at `path` with the part only while that file's
    // content is the recorded one: SHA-256 `sha256`, at most maxBytes
    // bytes. Checked at the moment of replacing: the part and the file
    // change places in one step (renameat2 RENAME_EXCHANGE), the file that
    // came out is digested and, when it is not the recorded one, the two
    // change back (platform::ReplaceAgreed). Where the file system refuses
    // the exchange (exFAT through FUSE, some shares) the file is moved
    // aside, digested there and put back unless it is the recorded one,
    // and the part's bytes take the free name by a copy without replacing
    // anything. kKept
    // (why in `why`, the part kept for another name) when
    // the file is not the recorded one; kGone when no file has that name
    // any more; kFailed with the reason (the part removed).
    //
    // Before the exchange a note beside the part (its name with ".swap-"
    // for ".part-") records the recorded digest, the digest of the part's
    // own bytes and the name, so that RemoveStaleTemporaryFiles of a later
    // run puts back a file an exchange left under the part's name. When a
    // save lands while the files change back, the newest save keeps the
    // name and the file it replaced gets a free name beside it ("name
    // (2).ext"); kFailed says where they are.
    enum class Recorded { kReplaced, kKept, kGone, kFailed };
    Recorded ReplaceRecorded(const std::string& path, const std::string& sha256, uint64_t maxBytes,
                             std::string& why);
    // Gives the part the name `path` only when no entry of that name exists,
    // as the file system compares names (case, Unicode folding): the
    // no-replace rename where the file system has it, else an exclusive
    // create of `path` that the part's bytes are copied into, announced by
    // a note beside the part, and checked to hold the name at the end
    // (platform::PlaceNew). Two writers, in one process or two, on one host
    // or two sharing the folder, never both get one name. 0; EEXIST when
    // the name is taken (the part stays for the next name); another system
    // error with the reason in `error`. The test gate sees "name taken
    // PATH" and "placed PATH" where the bytes are copied.
    int TakeNew(const std::string& path, std::string& error);

    // The SHA-256 of the bytes written last, also once they have their
    // name; empty before.
    const std::string& Sha256() const { return sha256_; }

  private:
    void Drop();
    // The part has its name: nothing of it to remove.
    void Named();

    std::string part_;
    std::string sha256_;
    int fd_ = -1;
};

// Writes the bytes through a PartFile and renames it over `path`: an
// existing file at `path` is replaced only by a complete new one, and a
// failure or a crash never leaves a partial file under that name. False
// (the reason in `error`, the temporary file removed) on any failure.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string& error);

// The hidden name under which WriteFileAtomically writes a file, and the
// content of the placeholders older writers made: see temporary_name.h.
using platform::PlaceholderText;
using platform::TemporaryNamePrefix;

// Removes what a run killed before its outputs got their names leaves
// beside them: the hidden parts, regular files (not links) whose names are
// exactly the temporary names of one of `outputs` or of one of their
// alternative names (alternative_names.h), compared as the folder compares
// names (a folder that ignores case takes ".ÉTÉ.jpg.part-..." for a part of
// "été.jpg"); the placeholders older writers left under those names whose
// part no writer holds; and the name probes of FolderFolding. Each only while no
// writer holds it and this call holds its lock; a file under an output's
// name that is not exactly a placeholder (an empty file, a photo) is never
// touched. Each folder is listed once however many outputs lie in it; the
// number removed.
//
// A part with an exchange note (ReplaceRecorded, TakeNew) is settled with
// its note (platform::SettleExchanges): it goes only when it holds the
// bytes its run wrote (with a copy of them cut off under the name) or the
// recorded result; anything else in it is put back under the name it was
// taken from, when that name holds only the killed run's bytes or nothing,
// else under a free name beside it ("name (2).ext").
// What became of each file is added to `said` (put back, kept beside, or
// left hidden where the settling could not finish). Every unheld
// exchange note in an output's folder is settled so, whatever output it
// was for: a file displaced by a killed run comes back even when its name
// is never listed again.
int RemoveStaleTemporaryFiles(const std::vector<std::string>& outputs,
                              std::vector<platform::SettledFile>* said = nullptr);

// True when both paths name one existing file (the same device and inode).
bool IsSameFile(const std::string& a, const std::string& b);
