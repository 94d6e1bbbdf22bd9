// Whose photo each enhanced output is. For every output whose source it
// deleted, the hot folder notes the file name of that source with the
// output's size and modification time. A later batch replaces an output only
// with the result of a source of the same file name (the same photo dropped
// again); the result of another source ("Holiday.jpg" after the raw
// "Holiday.cr2" was enhanced to "Holiday.jpg") goes under a free name
// instead, by the enhancer's rule for names that are taken. The ledger is a
// file in the data folder, so it holds across restarts; the records of
// outputs removed or changed since are left out whenever it is written.
//
// One ledger file serves every job of the process: hold LedgerLock() from
// Load to Save.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Most records kept, and most bytes read from the ledger file; the oldest
// records go first.
constexpr size_t kMaxLedgerRecords = 50000;
constexpr size_t kMaxLedgerBytes = 16u << 20;

std::mutex& LedgerLock();

class OutputLedger {
  public:
    // path: the ledger file.
    explicit OutputLedger(std::string path);

    // Reads the ledger file; a missing file is an empty ledger, lines that
    // are not records are skipped.
    void Load();
    // Takes the records of a ledger file's text (at most kMaxLedgerBytes
    // of it), as Load does.
    void Parse(std::string text);
    // The file name of the source whose result the file at output is, while
    // that file is as it was noted; empty when the ledger does not know it.
    std::string OwnerOf(const std::string& output) const;
    // Notes the file at output, as it is now, as the result of the source
    // named sourceName; false when the output cannot be examined.
    bool Note(const std::string& output, const std::string& sourceName);
    // Writes the ledger through a temporary file renamed over it; 0 or the
    // system error code.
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

    std::string path_;
    std::vector<Record> records_;
    // Record indexes by the case-folded output path.
    std::multimap<std::string, size_t> byOutput_;
};

// The output a list line names for a source of file name sourceName whose
// usual output is `output`: that output, unless the ledger has it as the
// result of another source or it is in busyFolded; then the first of the
// enhancer's alternative names that is in neither set (case-folded outputs
// of the job's other lines, and of jobs running now) nor a file other than a
// result of this same source name. Empty when no name is free.
std::string OutputForSource(const OutputLedger& ledger, const std::string& output,
                            const std::string& sourceName, const std::set<std::string>& takenFolded,
                            const std::set<std::string>& busyFolded = {});

// Outputs listed by jobs that run now, case-folded (with the ".jpg" name the
// enhancer may write instead): jobs running at the same time never list one
// output. Hold LedgerLock() to read or change it.
std::multiset<std::string>& OutputsInFlight();
