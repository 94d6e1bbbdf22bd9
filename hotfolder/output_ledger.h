// Whose photo each enhanced output is. For every output whose source it
// deletes, the hot folder first notes the file name of that source with the
// output's size, modification time and content digest (SHA-256). The
// enhancer never replaces an existing file on its own (it takes a free name
// instead); a list line names the one file it may replace: the same
// source's earlier result, while the ledger's record matches it exactly,
// its content included. Whatever the ledger does not know (the ledger
// missing, damaged, unreadable, full, a record without a digest, or the
// file changed since) is kept. The ledger is a file in the data folder, so
// it holds across restarts; the records of outputs removed or changed since
// are left out whenever it is written.
//
// One ledger file serves every job of the process, and may serve other
// processes sharing the data folder: hold a LedgerAccess from Load to Save.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Most records kept, and most bytes of a ledger file, read or written (its
// first line included); the oldest records go first.
constexpr size_t kMaxLedgerRecords = 50000;
constexpr size_t kMaxLedgerBytes = 16u << 20;
// Set-aside copies of damaged ledgers kept; older ones are deleted.
constexpr int kKeptDamagedLedgers = 5;
// How long the ledger's lock is waited for before the wait is said, and at
// most.
constexpr int64_t kLedgerLockNoticeMs = 2000;
constexpr int64_t kLedgerLockLimitMs = 30000;

// The ledger's lock among the jobs of this process and among processes
// sharing the data folder (an flock on the ledger's name + ".lock"), held
// for the object's life. It is waited for at most limitMs: once the wait
// has lasted noticeMs, `said` receives one line naming what is waited for;
// a program that is ending (platform::StopAllChildren) stops waiting at
// once. Without a data folder to hold the lock file, only the process's
// lock is taken.
class LedgerAccess {
  public:
    using Said = std::function<void(const std::string& text)>;
    LedgerAccess(const std::string& ledgerPath, const Said& said, int64_t noticeMs = kLedgerLockNoticeMs,
                 int64_t limitMs = kLedgerLockLimitMs);
    ~LedgerAccess();
    LedgerAccess(const LedgerAccess&) = delete;
    LedgerAccess& operator=(const LedgerAccess&) = delete;

    bool Held() const { return failure_.empty(); }
    // Why the lock is not held, in words; empty when it is.
    const std::string& Failure() const { return failure_; }

  private:
    bool processLocked_ = false;
    int fd_ = -1;
    std::string failure_;
};

class OutputLedger {
  public:
    // path: the ledger file.
    explicit OutputLedger(std::string path);

    // Reads the ledger file; a missing file is an empty ledger. A file that
    // is damaged (empty, cut short, not a ledger, lines that are not
    // records), cannot be read or is not a file is set aside: renamed to
    // the ledger's name + ".damaged" (or the next free ".damaged-N"), never
    // overwritten, and only the newest kKeptDamagedLedgers such copies are
    // kept; its good records are written at once as the new ledger, so
    // that every later save keeps them. Returns the text for the log when
    // that happens, once for each damaged file in the process; empty
    // otherwise.
    std::string Load();
    // Takes the records of a ledger file's text, the newest of them when
    // its records pass kMaxLedgerBytes. What is damaged in it, empty when
    // nothing is.
    std::string Parse(std::string text);
    // The file name of the source whose result the file at output is, while
    // that file is as it was noted; empty when the ledger does not know it.
    std::string OwnerOf(const std::string& output) const;
    // The file name of the source the newest record of the file at output
    // names, whether or not the file is still as noted (an edit of a result
    // is still that result to the user); empty without a record.
    std::string RecordedOwnerOf(const std::string& output) const;
    // The content digest noted for the file at output as the result of the
    // source named sourceName, while the file is as noted; empty when the
    // ledger does not know it so, or its record has no digest (a record of
    // an older ledger).
    std::string NotedDigest(const std::string& output, const std::string& sourceName) const;
    // Notes the file at output, as it is now, as the result of the source
    // named sourceName, with its content's digest; false when the output
    // cannot be read.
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
        std::string digest;  // empty in a record of an older ledger
    };
    void Add(Record record);
    // The newest record of the file at output while it is as noted; null
    // when there is none.
    const Record* NoteOf(const std::string& output) const;
    // Deletes the oldest set-aside copies beyond kKeptDamagedLedgers.
    void PruneSetAside() const;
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
// the ledger, this source's earlier result as noted, its content digest
// included. The search ends at the first name that does not exist, which
// the enhancer takes first. False when there is none.
struct OwnResult {
    std::string path;
    int64_t size = 0, modifiedSec = 0, modifiedNsec = 0;
    std::string digest;
};
bool FindOwnResult(const OutputLedger& ledger, const std::string& output, const std::string& sourceName,
                   OwnResult& found);

// The third field of a list line that lets the enhancer replace `result`
// while its content still has the digest: "replace SIZE SECONDS
// NANOSECONDS SHA256 NAME".
std::string ReplaceField(const OwnResult& result);
