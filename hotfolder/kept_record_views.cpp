#include "hotfolder/kept_record_views.h"

#include <sys/stat.h>

#include <algorithm>

#include "hotfolder/earlier_form_records.h"
#include "hotfolder/folder_job_record.h"

namespace {

// A read costs at least a page of the budget, whatever the record's size:
// the system calls are paid for an empty record too.
constexpr uint64_t kLeastReadCost = 4096;
// What a held view takes besides its entries.
constexpr uint64_t kHeldOverhead = 128;

uint64_t BytesOf(const KeptRecordViews::View& view) {
    uint64_t bytes = kHeldOverhead;
    for (const KeptRecordViews::KeptFile& kept : view) bytes += sizeof kept + kept.name.capacity();
    return bytes;
}

// Whether the record may be this folder's: a record bound to another folder
// (a copy of that folder's, or one brought in), or one of the earlier form
// that came with its folder after the start (earlier_form_records.h), tells
// nothing of this one, whose job does not take it either.
bool Describes(const FolderJobRecord& record, const std::string& folder) {
    if (record.form == 1) return !EarlierFormRecordCameLater(folder);
    FolderIdentity now;
    bool lasting = false;
    return IdentityOfFolder(folder, now, lasting) == 0 &&
           CompareFolders(record.folder, now, lasting) != SameFolder::kNo;
}

}  // namespace

void KeptRecordViews::BeginScan() {
    asked_.clear();
    turn_.clear();
    spent_ = 0;
    reserved_ = 0;
    // The records that waited longest are read first, as many as the
    // budget takes, and always the first of them.
    for (const auto& waiting : waiting_) {
        if (!turn_.empty() && reserved_ + waiting.second > readBudget_) break;
        turn_.insert(waiting.first);
        reserved_ += waiting.second;
    }
}

const KeptRecordViews::View* KeptRecordViews::Of(const std::string& name, const std::string& folder) {
    asked_.insert(name);
    struct stat st {};
    if (::lstat(FolderJobRecordPath(folder).c_str(), &st) != 0) {
        Forget(name);
        StopWaiting(name);
        return nullptr;
    }
    Stamp stamp;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.modifiedSec = st.st_mtim.tv_sec;
    stamp.modifiedNsec = st.st_mtim.tv_nsec;
    stamp.changedSec = st.st_ctim.tv_sec;
    stamp.changedNsec = st.st_ctim.tv_nsec;
    const auto found = held_.find(name);
    if (found != held_.end() && found->second.stamp == stamp)
        return found->second.readable ? &found->second.view : nullptr;
    Forget(name);
    // The reader reads no more than a record can have.
    const uint64_t cost =
        std::clamp<uint64_t>(static_cast<uint64_t>(st.st_size), kLeastReadCost, kMaxFolderJobRecordBytes);
    const auto waits = waitingAt_.find(name);
    if (turn_.erase(name) != 0 && waits != waitingAt_.end()) {
        reserved_ -= std::min(reserved_, waits->second->second);
    } else if (waits != waitingAt_.end() || spent_ + reserved_ + cost > readBudget_) {
        if (waits == waitingAt_.end()) waitingAt_[name] = waiting_.insert(waiting_.end(), {name, cost});
        return nullptr;
    }
    StopWaiting(name);
    spent_ += cost;
    return Read(name, folder, stamp);
}

const KeptRecordViews::View* KeptRecordViews::Read(const std::string& name, const std::string& folder,
                                                   const Stamp& stamp) {
    FolderJobRecord record;
    std::string why;
    scratch_ = Held();
    scratch_.stamp = stamp;
    scratch_.readable = ReadFolderJobRecord(folder, record, why) == 0 && Describes(record, folder);
    for (const KeptFileRecord& kept : record.kept)
        scratch_.view.push_back({kept.name, kept.size, kept.inode, kept.modifiedSec, kept.modifiedNsec});
    scratch_.bytes = BytesOf(scratch_.view);
    if (heldBytes_ + scratch_.bytes > heldBudget_) return scratch_.readable ? &scratch_.view : nullptr;
    heldBytes_ += scratch_.bytes;
    Held& held = held_[name] = std::move(scratch_);
    scratch_ = Held();
    return held.readable ? &held.view : nullptr;
}

void KeptRecordViews::Forget(const std::string& name) {
    const auto found = held_.find(name);
    if (found == held_.end()) return;
    heldBytes_ -= std::min(heldBytes_, found->second.bytes);
    held_.erase(found);
}

void KeptRecordViews::StopWaiting(const std::string& name) {
    const auto found = waitingAt_.find(name);
    if (found == waitingAt_.end()) return;
    waiting_.erase(found->second);
    waitingAt_.erase(found);
}

void KeptRecordViews::EndScan(bool listingComplete) {
    if (!listingComplete) return;
    for (auto it = held_.begin(); it != held_.end();) {
        if (asked_.count(it->first) != 0) {
            ++it;
            continue;
        }
        heldBytes_ -= std::min(heldBytes_, it->second.bytes);
        it = held_.erase(it);
    }
    for (auto it = waitingAt_.begin(); it != waitingAt_.end();) {
        if (asked_.count(it->first) != 0) {
            ++it;
            continue;
        }
        waiting_.erase(it->second);
        it = waitingAt_.erase(it);
    }
}
