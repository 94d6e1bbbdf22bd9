// What the records of a watched folder's sub-folders (folder_job_record.h)
// say about the files their jobs keep, as the watcher last read them. The
// watcher asks for a sub-folder's view at each scan; a record is read again
// only when its status changed since it was read (one lstat of its name
// otherwise).
//
// A record bound to another folder (folder_identity.h: a copy of a folder
// that kept files), or one of the earlier form that came with its folder
// after the start bound its hot folder (earlier_form_records.h), gives its
// folder no view, as its folder's job does not take it.
//
// The records are outside input: the bytes read in one scan and the views
// held between scans are bounded. A record whose read does not fit in a
// scan's budget waits for a later scan, in the order the records came to
// wait, so that records changing at every scan cannot keep another from
// ever being read; until it is read its folder has no view.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

class KeptRecordViews {
  public:
    // A kept file as its job last saw it: a change of this status tells
    // the watcher to offer the folder again.
    struct KeptFile {
        std::string name;  // path inside the folder, '/' separated
        int64_t size = -1;
        uint64_t inode = 0;
        int64_t modifiedSec = 0;
        int64_t modifiedNsec = 0;
    };
    using View = std::vector<KeptFile>;

    struct Limits {
        // Record bytes one scan reads at most (a budget below one record
        // still reads one a scan): sixteen records of the largest size, a
        // thousand small ones.
        uint64_t readBytesPerScan = 4u << 20;
        // Bytes the views held between scans take at most: some ten
        // thousand folders keeping a few files each. A view over it is read
        // again at each scan it is asked for, within the read budget.
        uint64_t heldBytes = 8u << 20;
    };

    KeptRecordViews() : KeptRecordViews(Limits{}) {}
    explicit KeptRecordViews(const Limits& limits)
        : readBudget_(limits.readBytesPerScan), heldBudget_(limits.heldBytes) {}

    void BeginScan();
    // The kept files that the record of the sub-folder `name` (at `folder`)
    // lists now; nullptr when it has no record, one that cannot be read, or
    // one whose read waits for a later scan. Valid until the next call.
    const View* Of(const std::string& name, const std::string& folder);
    // A complete listing ends the scan: the views and waits of sub-folders
    // not asked for in it go.
    void EndScan(bool listingComplete);

  private:
    // The record's status when it was read: any change of it is read anew.
    struct Stamp {
        uint64_t device = 0, inode = 0;
        int64_t size = 0, modifiedSec = 0, modifiedNsec = 0, changedSec = 0, changedNsec = 0;
        bool operator==(const Stamp& o) const {
            return device == o.device && inode == o.inode && size == o.size && modifiedSec == o.modifiedSec &&
                   modifiedNsec == o.modifiedNsec && changedSec == o.changedSec &&
                   changedNsec == o.changedNsec;
        }
    };
    struct Held {
        Stamp stamp;
        bool readable = false;
        View view;
        uint64_t bytes = 0;
    };
    // Reads the record; the view is held while the budget allows, else
    // kept in scratch_ for this call.
    const View* Read(const std::string& name, const std::string& folder, const Stamp& stamp);
    void Forget(const std::string& name);
    void StopWaiting(const std::string& name);

    uint64_t readBudget_;
    uint64_t heldBudget_;
    std::map<std::string, Held> held_;
    uint64_t heldBytes_ = 0;
    Held scratch_;
    // Records waiting for a read, first come first, with what each read
    // costs; the first of them that fit in a scan's budget (turn_) have that
    // much of it reserved.
    std::list<std::pair<std::string, uint64_t>> waiting_;
    std::map<std::string, std::list<std::pair<std::string, uint64_t>>::iterator> waitingAt_;
    std::set<std::string> turn_;
    uint64_t reserved_ = 0;
    // Read in this scan.
    uint64_t spent_ = 0;
    // Sub-folders asked for in this scan.
    std::set<std::string> asked_;
};
