// Whose photo each enhanced output is. For every output whose source it
// deletes, the hot folder first notes the file name of that source with the
// output's size and modification time. The enhancer never replaces an
// existing file on its own (it takes a free name instead); a list line names
// the one file it may replace: the same source's earlier result, while the
// ledger's record matches it exactly. Whatever the ledger does not know
// (the ledger missing, damaged, unreadable, full, or the file changed since)
// is kept. The ledger is a file in the data folder, so it holds across
// restarts; the records of outputs removed or changed since are left out
// whenever it is written.
//
// One ledger file serves every job of the process, and may serve other
// processes sharing the data folder: hold LedgerLock() and a
// LedgerFileLock from Load to Save.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Most records kept, and most bytes of records read from the ledger file or
// written to it; the oldest records go first.
constexpr size_t kMaxLedgerRecords = 50000;
constexpr size_t kMaxLedgerBytes = 16u << 20;

std::mutex& LedgerLock();

// The lock of a ledger file among processes: an flock on a file beside it
// (the ledger's name + ".lock"), held for the object's life. Without a
// data folder to hold it, nothing is locked.
class LedgerFileLock {
  public:
    explicit LedgerFileLock(const std::string& ledgerPath);
    ~LedgerFileLock();
    LedgerFileLock(const LedgerFileLock&) = delete;
    LedgerFileLock& operator=(const LedgerFileLock&) = delete;

  private:
    int fd_ = -1;
};

class OutputLedger {
  public:
    // path: the ledger file.
    explicit OutputLedger(std::string path);

    // Reads the ledger file; a missing file is an empty ledger. A file that
    // is damaged (empty, cut short, not a ledger, lines that are not
    // records), cannot be read or is not a file is set aside: renamed to
    // the ledger's name + ".damaged" (or ".damaged-2", ...), never
    // overwritten; its good records are kept. Returns the text for the log
    // when that happens, once for each damaged file in the process; empty
    // otherwise.
    std::string Load();
    // Takes the records of a ledger file's text, the newest of them when
    // its records pass kMaxLedgerBytes. What is damaged in it, empty when
    // nothing is.
    std::string Parse(std::string text);
    // The file name of the source whose result the file at output is, while
    // that file is as it was noted; empty when the ledger does not know it.
    std::string OwnerOf(const std::string& output) const;
    // Notes the file at output, as it is now, as the result of the source
    // named sourceName; false when the output cannot be examined.
    bool Note(const std::string& output, const std::string& sourceName);
    // Writes the ledger through a temporary file renamed over it, with the
    // newest records within both limits: one per output, of outputs still
    // as noted, and of outputs whose folder is gone or empty (a destination
    // out of reach); a damaged file that could not be
    // set aside at Load is set aside first, and nothing is written while it
    // cannot be. 0 or the system error code.
    int Save();

    size_t Size() const { return records_.size(); }

  private:
    struct Record {
        std::string output;
        std::string sourceName;
        int64_t size = 0, modifiedSec = 0, modifiedNsec = 0;
    };
    void Add(Record record);
    void Reindex();
    // Renames the damaged file aside; 0 or the system error code.
    int SetAside(std::string& asidePath);

    std::string path_;
    std::vector<Record> records_;
    // Record indexes by the case-folded output path.
    std::multimap<std::string, size_t> byOutput_;
    // The file at path_ is damaged and still there.
    bool damagedInPlace_ = false;
};

// The file a list line may name as replaceable for a source of file name
// sourceName whose usual output is `output` (image_list.h): among the names
// the enhancer tries in order (the output itself when the enhancer writes
// under it, then its alternative names), the first that exists and is, by
// the ledger, this source's earlier result as noted. The search ends at the
// first name that does not exist, which the enhancer takes first. False
// when there is none.
struct OwnResult {
    std::string path;
    int64_t size = 0, modifiedSec = 0, modifiedNsec = 0;
};
bool FindOwnResult(const OutputLedger& ledger, const std::string& output, const std::string& sourceName,
                   OwnResult& found);

// The third field of a list line that lets the enhancer replace `result`.
std::string ReplaceField(const OwnResult& result);
