// The folder job's record and its destination: what a folder job keeps in
// the destination and in the folder, decided by the record it keeps in the
// folder (folder_job_record.h), so that every program acting on the folder
// decides alike.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "hotfolder/content_digest.h"
#include "hotfolder/earlier_form_records.h"
#include "hotfolder/earlier_results.h"
#include "hotfolder/folder_job_record.h"
#include "hotfolder/output_ledger.h"
#include "hotfolder/zirida_job.h"
#include "platform/files/file_digest.h"
#include "platform/files/file_services.h"

namespace fs = std::filesystem;

namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Renames the folder `from` to `to` only while nothing is at `to`.
int RenameFolderNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: the name is tested just before.
    if (Exists(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::string CZiridaJob::LegacyBegunRecordPath() const {
    const std::string source = WithoutTrailingSlashes(Settings()->source);
    return WithoutTrailingSlashes(Environment().ziridaDataFolder) + "/folder_jobs/" +
           platform::Sha256Hex(source.data(), source.size()) + ".begun";
}

int CZiridaJob::SaveFolderRecord() {
    const int error = WriteFolderJobRecord(WithoutTrailingSlashes(Settings()->source), record_);
    if (error == 0) recordChanged_ = false;
    return error;
}

CZiridaJob::Owner CZiridaJob::OwnerOf(const std::string& destinationFolder) const {
    DeliveryRecord delivery;
    std::string why;
    const int error = ReadDeliveryRecord(destinationFolder, delivery, why);
    if (error == ENOENT || error == ENOTDIR) return Owner::kNobody;
    if (error != 0) {
        Tracef(TRACE_ERROR, "%s/%s cannot be read: %s; whose job %s is cannot be told",
               destinationFolder.c_str(), kDeliveryRecordName, why.c_str(), destinationFolder.c_str());
        return Owner::kCannotTell;
    }
    // The job's mark is the folder's only while the record that holds it
    // is the folder's own (a copied record was set aside).
    if (!record_.jobId.empty() && delivery.jobId == record_.jobId) return Owner::kThisFolder;
    switch (CompareFolders(delivery.from, folderIdentity_, folderIdentityLasts_)) {
        case SameFolder::kYes:
            return Owner::kThisFolder;
        case SameFolder::kNo:
            return Owner::kOtherFolder;
        case SameFolder::kCannotTell:
            break;
    }
    return Owner::kCannotTell;
}

std::string CZiridaJob::ReplacedByANewJob() {
    const std::string final = FinalFolder();
    std::vector<std::string> parts = {Settings()->destination};
    if (final != Settings()->destination) parts.push_back(final);
    // A destination part this folder's job began makes the next try go on
    // in both.
    for (const std::string& part : parts)
        if (OwnerOf(part) == Owner::kThisFolder) return std::string();
    for (const std::string& part : parts) {
        const Owner owner = OwnerOf(part);
        if (Exists(part) && (owner == Owner::kNobody || owner == Owner::kOtherFolder) &&
            CZiridaExternal::WhyKeptInDestination(
                part == final ? DestinationPart::kFinalFolder : DestinationPart::kWorkingFolder, part)
                .empty())
            return part;
    }
    return std::string();
}

namespace {

// Whose delivery the destination folder holds, by its delivery record.
std::string WhoseDelivery(const std::string& held) {
    DeliveryRecord holder;
    std::string why;
    ReadDeliveryRecord(held, holder, why);
    std::string whose = "job " + holder.jobId;
    if (!holder.folderName.empty())
        whose += ", of the folder named " + holder.folderName + " when it began there";
    return whose;
}

}  // namespace

std::string CZiridaJob::HeldByAnotherFolder(const std::string& held) const {
    const std::string folder = WithoutTrailingSlashes(Settings()->source);
    const std::string waits =
        ", whose job worked there before, waits: it adds nothing to that delivery and removes nothing of it";
    return held + " holds what the job of another folder delivered (" + WhoseDelivery(held) + "); " + folder +
           waits + ". Rename " + folder + " to deliver it under another name, or move " + held +
           " away to let it deliver there again";
}

std::string CZiridaJob::FinalNameTaken(bool wrote) {
    const CJobSettings* s = Settings();
    const std::string final = FinalFolder();
    struct stat st {};
    if (!recordInForce_ || final == s->destination || reopen_ || ::lstat(final.c_str(), &st) != 0)
        return std::string();
    const std::string folder = WithoutTrailingSlashes(s->source);
    if (!wrote && continuing_ && record_.delivered && S_ISDIR(st.st_mode) &&
        OwnerOf(final) == Owner::kThisFolder && Exists(s->destination) &&
        OwnerOf(s->destination) != Owner::kThisFolder) {
        // What the job delivered gets the busy name back to be added to;
        // another's folder under that name is neither written into nor
        // taken for the job's.
        return s->destination + " is there and is not what this job began, so " + folder +
               " cannot add to what its job delivered in " + final + "; " + folder +
               " waits with its photos, and its job writes nothing meanwhile. Move " + s->destination +
               " away to let the folder add to " + final;
    }
    // Asked as Finalize asks before it renames.
    std::string why = S_ISDIR(st.st_mode) ? WhyKeptInDestination(DestinationPart::kFinalFolder, final)
                                          : std::string("it is not a folder");
    if (why.empty()) return std::string();
    switch (S_ISDIR(st.st_mode) ? OwnerOf(final) : Owner::kNobody) {
        case Owner::kCannotTell:
            why = "whose job it holds cannot be told";
            break;
        case Owner::kOtherFolder:
            why = "it holds what the job of another folder delivered (" + WhoseDelivery(final) + "), and " +
                  why;
            break;
        case Owner::kThisFolder:
        case Owner::kNobody:
            break;
    }
    const std::string taken =
        final + " is there and stays (" + why + "), so " + s->destination + " cannot take its name; ";
    if (!wrote)
        return taken + folder + " waits with its photos, and its job writes nothing meanwhile. Move " +
               final + " away to let the folder deliver there, or rename " + folder +
               " to deliver it under another name";
    return taken + folder + " keeps its photos, and what its job wrote waits in " + s->destination +
           " for its next try. Move " + final + " away to let the folder deliver there";
}

bool CZiridaJob::BeginFolderRecord(std::string& cause) {
    CJobSettings* s = Settings();
    const std::string folder = WithoutTrailingSlashes(s->source);
    const std::string name = GetFileName(folder);
    const std::string recordPath = FolderJobRecordPath(folder);
    if (const int error = IdentityOfFolder(folder, folderIdentity_, folderIdentityLasts_); error != 0) {
        cause = "the folder " + folder + " cannot be opened: " + std::strerror(error);
        return false;
    }
    std::string why;
    const int readError = ReadFolderJobRecord(folder, record_, why);
    if (readError != 0 && readError != ENOENT) {
        // Whether the job has begun cannot be told: nothing is cleared, and
        // the folder waits until the operator deletes what is in the way.
        // What the next try does then is what the destination says.
        const std::string replaced = ReplacedByANewJob();
        cause = "Cannot read " + recordPath + ": " + why +
                "; it says what earlier tries of the folder's job settled; the folder waits. Delete " +
                recordPath + " to let the folder go on" +
                (replaced.empty() ? std::string("; what it delivered stays")
                                  : " as a new job, which replaces " + replaced +
                                        ": no delivery record there names this folder (move it away first "
                                        "to keep what it holds)");
        return false;
    }
    bool trusted = readError == 0;
    if (trusted && record_.form == 1 && EarlierFormRecordCameLater(folder)) {
        // The start bound every record of that form in the hot folder where
        // it stood: this one came with its folder since.
        ReportInfo("Job \"" + GetName() + "\": " + recordPath +
                   " is a record an earlier version wrote, which came with the folder after the start; " +
                   folder + " is a new job, and the record is replaced");
        record_ = FolderJobRecord();
        trusted = false;
    }
    if (trusted && record_.form == 2) {
        switch (CompareFolders(record_.folder, folderIdentity_, folderIdentityLasts_)) {
            case SameFolder::kYes:
                break;
            case SameFolder::kNo:
                // A copy of another folder's record, or one brought in: that
                // job is not this folder's.
                ReportInfo("Job \"" + GetName() + "\": " + recordPath +
                           " is the record of another folder (a copy of that folder, or brought in); " +
                           folder + " is a new job, and the record is replaced");
                record_ = FolderJobRecord();
                trusted = false;
                break;
            case SameFolder::kCannotTell:
                // The folder's file system numbers its folders anew after a
                // mount: the record may be this folder's or a copy's. What
                // it says keeps the destination; its kept files are taken
                // again, as the program did not see their causes here.
                trusted = false;
                break;
        }
    }
    if (readError == 0 && (!trusted || record_.form == 1) && !record_.kept.empty()) {
        Tracef(TRACE_VERBOSE,
               "the files %s keeps are taken again: its record is not known to be this folder's",
               folder.c_str());
        record_.kept.clear();
        recordChanged_ = true;
    }
    // The record's facts are those of the name the folder now has; another
    // name's destination is the job's too, and stays on the record.
    bool begun = !record_.folderName.empty() && record_.folderName == name;
    if (!record_.folderName.empty() && record_.folderName != name) {
        auto same = [&](const EarlierName& e) { return e.name == record_.folderName; };
        record_.earlier.erase(std::remove_if(record_.earlier.begin(), record_.earlier.end(), same),
                              record_.earlier.end());
        record_.earlier.push_back({record_.folderName, record_.delivered, record_.triggerSha256});
        const auto found = std::find_if(record_.earlier.begin(), record_.earlier.end(),
                                        [&](const EarlierName& e) { return e.name == name; });
        record_.delivered = false;
        record_.triggerSha256.clear();
        if (found != record_.earlier.end()) {
            begun = true;
            record_.delivered = found->delivered;
            record_.triggerSha256 = found->triggerSha256;
            record_.earlier.erase(found);
        }
    }
    record_.folderName = name;
    bool legacy = false;
    if (readError == ENOENT) {
        // An earlier version kept the record in the data folder. It is
        // honoured as the record of a job that has begun and delivered:
        // nothing in the destination is removed for it.
        legacy = !Environment().ziridaDataFolder.empty() && Exists(LegacyBegunRecordPath());
        begun = begun || legacy;
        record_.delivered = record_.delivered || legacy;
    }
    // What the destination says: a folder this folder's job began (its
    // record lost or damaged since, or written by a program that kept none)
    // is this job's.
    const std::string final = FinalFolder();
    const Owner working = OwnerOf(s->destination);
    const Owner delivered = final != s->destination ? OwnerOf(final) : working;
    if (!begun && (working == Owner::kThisFolder || delivered == Owner::kThisFolder)) {
        begun = true;
        record_.delivered = record_.delivered || (final != s->destination && delivered == Owner::kThisFolder);
        DeliveryRecord note;
        std::string ignored;
        if (ReadDeliveryRecord(delivered == Owner::kThisFolder ? final : s->destination, note, ignored) ==
            0) {
            if (record_.jobId.empty()) record_.jobId = note.jobId;
            if (record_.triggerSha256.empty()) record_.triggerSha256 = note.triggerSha256;
        }
    }
    // A job goes on only in a destination no other folder's job holds: it
    // neither adds to another folder's delivery nor removes it.
    if (begun) {
        const std::string held = working == Owner::kOtherFolder     ? s->destination
                                 : delivered == Owner::kOtherFolder ? final
                                                                    : std::string();
        if (!held.empty()) {
            cause = HeldByAnotherFolder(held);
            return false;
        }
    }
    if (record_.jobId.empty()) record_.jobId = NewFolderJobId();
    if (record_.jobId.empty()) {
        // No random bits to be had: a mark of the folder and the moment,
        // unique enough for the folders of one hot folder.
        const std::string seed = FolderIdentityText(folderIdentity_) + " " + folder + " " +
                                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
        record_.jobId = platform::Sha256Hex(seed.data(), seed.size()).substr(0, 32);
    }
    continuing_ = begun;
    recordInForce_ = true;
    const std::string kept = WhyKeptInDestination(DestinationPart::kWorkingFolder, s->destination);
    if (kept.empty()) {
        // Nothing of this job is in the destination before the record is
        // written: a try that ends before it clears again.
        DeleteTree(s->destination, true);
        std::error_code ec;
        if (fs::is_directory(fs::symlink_status(s->destination, ec))) {
            const int error = firstFileError_ != 0 ? firstFileError_ : ENOTEMPTY;
            ReportError("Cannot clean up the destination " + s->destination + ": " + std::strerror(error) +
                        "; the folder waits");
            cause = std::strerror(error);
            return false;
        }
    } else if (Exists(s->destination)) {
        Tracef(TRACE_VERBOSE, "%s stays: %s", s->destination.c_str(), kept.c_str());
    }
    if (const int error = SaveFolderRecord(); error != 0) {
        ReportError("Cannot write " + recordPath + " (" + std::strerror(error) +
                    "), which keeps a later try from cleaning up the destination again; the folder waits");
        cause = std::strerror(error);
        return false;
    }
    std::error_code ec;
    if (legacy) fs::remove(LegacyBegunRecordPath(), ec);
    // The final folder this job delivered gets its busy name back once the
    // job adds to it, and only then.
    reopen_ = continuing_ && record_.delivered && final != s->destination && Exists(final) &&
              !Exists(s->destination) && (delivered == Owner::kThisFolder || delivered == Owner::kNobody);
    return true;
}

std::string CZiridaJob::FinalFolder() const {
    const CJobSettings* s = Settings();
    if (s->destinationMarker.empty()) return s->destination;
    return GetFolderPart(s->destination) + "/" + GetFileName(WithoutTrailingSlashes(s->source));
}

bool CZiridaJob::AddsToDestination(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        const std::string path = folder + "/" + entry;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (AddsToDestination(path)) return true;
            continue;
        }
        if (folder == WithoutTrailingSlashes(Settings()->source) &&
            (entry == kFolderJobRecordName || entry == kDeliveryRecordName))
            continue;
        if (!KeptAsItWas(path)) return true;
    }
    return static_cast<bool>(ec);
}

int CZiridaJob::OpenDestination() {
    CJobSettings* s = Settings();
    if (reopen_) {
        reopen_ = false;
        const std::string final = FinalFolder();
        const int renameError = RenameFolderNoReplace(final, s->destination);
        if (renameError == 0) {
            Tracef(TRACE_VERBOSE, "%s is worked on as %s", final.c_str(), s->destination.c_str());
        } else {
            Tracef(TRACE_ERROR, "%s cannot be worked on as %s: %s", final.c_str(), s->destination.c_str(),
                   std::strerror(renameError));
        }
    }
    // The destination folder says whose job began it, for every later job
    // of the folder whatever becomes of the folder's own record.
    std::error_code ec;
    fs::create_directory(s->destination, ec);
    DeliveryRecord delivery;
    std::string why;
    if (ReadDeliveryRecord(s->destination, delivery, why) == 0 && delivery.jobId == record_.jobId &&
        delivery.from == folderIdentity_ && delivery.triggerSha256 == record_.triggerSha256)
        return 0;
    delivery = DeliveryRecord();
    delivery.jobId = record_.jobId;
    delivery.from = folderIdentity_;
    delivery.folderName = GetFileName(WithoutTrailingSlashes(s->source));
    delivery.triggerSha256 = record_.triggerSha256;
    return WriteDeliveryRecord(s->destination, delivery);
}

std::string CZiridaJob::WhyKeptInDestination(DestinationPart part, const std::string& path) {
    const CJobSettings* s = Settings();
    const bool folderJob = s != nullptr && s->folderMode && IsImageJob() && recordInForce_;
    const std::string job = folderJob ? "the job for " + WithoutTrailingSlashes(s->source) : std::string();
    switch (part) {
        case DestinationPart::kWorkingFolder:
        case DestinationPart::kFinalFolder: {
            if (!folderJob) break;
            if (part == DestinationPart::kWorkingFolder && continuing_)
                return "it holds what earlier tries of " + job + " wrote";
            if (part == DestinationPart::kFinalFolder && record_.delivered)
                return "it holds what " + job + " delivered";
            // The destination's own word on whose it is.
            switch (OwnerOf(path)) {
                case Owner::kThisFolder:
                    return "it holds what " + job + " delivered";
                case Owner::kCannotTell:
                    return "whose job it holds cannot be told";
                case Owner::kOtherFolder:
                case Owner::kNobody:
                    break;
            }
            break;
        }
        case DestinationPart::kTrigger: {
            // Only the trigger the job delivered itself, as it delivered it.
            uint64_t size = 0;
            if (folderJob && !record_.triggerSha256.empty() && platform::FileSize(path, size) == 0 &&
                size <= kMaxComparedTriggerBytes && HasContent(path, record_.triggerSha256))
                return std::string();
            break;
        }
        case DestinationPart::kFile: {
            // A file there is replaced only with "overwrite destination"
            // and while the ledger knows no result under its name.
            if (s == nullptr || !s->overwriteDestination) break;
            LedgerAccess access(LedgerPath(), [this](const std::string& text) {
                ReportInfo("Job \"" + GetName() + "\": " + text);
            });
            if (!access.Held()) return "whose file it is cannot be told (" + access.Failure() + ")";
            OutputLedger ledger(LedgerPath());
            LoadLedger(ledger);
            const std::string owner = ledger.RecordedOwnerOf(path);
            if (!owner.empty()) return "it is the enhanced result of \"" + owner + "\"";
            return std::string();
        }
    }
    return CZiridaExternal::WhyKeptInDestination(part, path);
}

bool CZiridaJob::NoteDelivery(DestinationPart part, const std::string& path) {
    const CJobSettings* s = Settings();
    if (s == nullptr || !s->folderMode || !IsImageJob() || !recordInForce_) return true;
    if (part == DestinationPart::kFinalFolder) {
        if (record_.delivered) return true;
        // Noted before the rename: a job that ends between the two finds
        // the final folder its own and removes nothing of it.
        record_.delivered = true;
        const int error = SaveFolderRecord();
        deliveryNoted_ = error == 0;
        if (error == 0) return true;
        record_.delivered = false;
        ReportError("Cannot write " + FolderJobRecordPath(WithoutTrailingSlashes(s->source)) + " (" +
                    std::strerror(error) + "), which keeps a later job of the folder from removing " + path +
                    "; " + s->destination + " keeps its name");
        NoteFailure(std::string("the folder's record cannot be written: ") + std::strerror(error));
        return false;
    }
    if (part == DestinationPart::kTrigger) {
        uint64_t size = 0;
        std::string digest;
        if (platform::FileSize(path, size) == 0 && size <= kMaxComparedTriggerBytes &&
            ContentDigest(path, digest) && digest != record_.triggerSha256) {
            record_.triggerSha256 = digest;
            if (SaveFolderRecord() != 0)
                Tracef(TRACE_ERROR, "the trigger %s delivered is not noted in the folder's record",
                       path.c_str());
            if (OpenDestination() != 0)
                Tracef(TRACE_ERROR, "the trigger %s delivered is not noted in %s's delivery record",
                       path.c_str(), s->destination.c_str());
        }
    }
    return true;
}

bool CZiridaJob::KeptAsItWas(const std::string& path) {
    if (!recordInForce_) return false;
    const std::string folder = WithoutTrailingSlashes(Settings()->source) + "/";
    if (path.compare(0, folder.size(), folder) != 0) return false;
    const std::string name = path.substr(folder.size());
    const auto kept = std::find_if(record_.kept.begin(), record_.kept.end(),
                                   [&](const KeptFileRecord& k) { return k.name == name; });
    if (kept == record_.kept.end()) return false;
    std::string digest;
    struct stat st {};
    bool same = false;
    if (ContentDigest(path, digest, &st)) {
        same = !kept->sha256.empty() && digest == kept->sha256;
    } else if (::lstat(path.c_str(), &st) == 0) {
        // What cannot be read is the same file while its status is.
        same = kept->sha256.empty() && kept->size == static_cast<int64_t>(st.st_size) &&
               kept->inode == static_cast<uint64_t>(st.st_ino) && kept->modifiedSec == st.st_mtim.tv_sec &&
               kept->modifiedNsec == st.st_mtim.tv_nsec;
    }
    if (!same) {
        Tracef(TRACE_VERBOSE, "%s changed since it was kept in the folder; it is taken again", path.c_str());
        record_.kept.erase(kept);
        recordChanged_ = true;
        return false;
    }
    // Touched only (or its status recorded wrongly): the watcher is to see
    // it as it is now, and offer the folder for no change it already saw.
    if (kept->size != static_cast<int64_t>(st.st_size) || kept->inode != static_cast<uint64_t>(st.st_ino) ||
        kept->modifiedSec != st.st_mtim.tv_sec || kept->modifiedNsec != st.st_mtim.tv_nsec) {
        kept->size = static_cast<int64_t>(st.st_size);
        kept->inode = static_cast<uint64_t>(st.st_ino);
        kept->modifiedSec = st.st_mtim.tv_sec;
        kept->modifiedNsec = st.st_mtim.tv_nsec;
        recordChanged_ = true;
    }
    Tracef(TRACE_VERBOSE, "%s stays in the folder: %s", path.c_str(), kept->cause.c_str());
    keptFound_.insert(name);
    return true;
}

void CZiridaJob::KeepInFolder(const std::string& path, const std::string& cause) {
    CJobSettings* s = Settings();
    if (!recordInForce_ || s == nullptr || !s->folderMode) return;
    const std::string folder = WithoutTrailingSlashes(s->source) + "/";
    if (path.compare(0, folder.size(), folder) != 0) return;
    KeptFileRecord kept;
    kept.name = path.substr(folder.size());
    kept.cause = cause;
    struct stat st {};
    if (!ContentDigest(path, kept.sha256, &st) && ::lstat(path.c_str(), &st) != 0) return;
    kept.size = static_cast<int64_t>(st.st_size);
    kept.inode = static_cast<uint64_t>(st.st_ino);
    kept.modifiedSec = st.st_mtim.tv_sec;
    kept.modifiedNsec = st.st_mtim.tv_nsec;
    record_.kept.erase(std::remove_if(record_.kept.begin(), record_.kept.end(),
                                      [&](const KeptFileRecord& k) { return k.name == kept.name; }),
                       record_.kept.end());
    keptFound_.insert(kept.name);
    record_.kept.push_back(kept);
    const int error = SaveFolderRecord();
    if (error != 0)
        ReportError("Cannot write " + FolderJobRecordPath(WithoutTrailingSlashes(s->source)) + " (" +
                    std::strerror(error) + "): \"" + path +
                    "\" is taken again by the next try of the folder");
}

void CZiridaJob::EndFolderRecord() {
    CJobSettings* s = Settings();
    if (!recordInForce_ || s == nullptr) return;
    const std::string folder = WithoutTrailingSlashes(s->source);
    std::error_code ec;
    bool others = false;
    bool delivered = false;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == kDeliveryRecordName) {
            // The note of the job that delivered this folder into the hot
            // folder: it goes with the folder, if it is one.
            DeliveryRecord note;
            std::string why;
            delivered = ReadDeliveryRecord(folder, note, why) == 0;
            if (!delivered) others = true;
        } else if (name != kFolderJobRecordName) {
            others = true;
        }
        if (others) break;
    }
    if (ec) return;
    // A file kept before that this job did not find as it was kept (gone,
    // renamed, or never one the job takes) is kept no more: the watchers
    // offer the folder again for a change of what it keeps now, and not
    // for the same change at every scan.
    const size_t listed = record_.kept.size();
    record_.kept.erase(std::remove_if(record_.kept.begin(), record_.kept.end(),
                                      [&](const KeptFileRecord& k) { return keptFound_.count(k.name) == 0; }),
                       record_.kept.end());
    if (record_.kept.size() != listed) recordChanged_ = true;
    if (!others) {
        // The job has ended: its record goes with the folder. A file that
        // came in meanwhile keeps the folder, and the record with it.
        const std::string recordPath = FolderJobRecordPath(folder);
        ::unlink(recordPath.c_str());
        if (delivered) ::unlink((folder + "/" + kDeliveryRecordName).c_str());
        if (::rmdir(folder.c_str()) != 0 && Exists(folder)) {
            SaveFolderRecord();
            keptInFolder_ = true;
            return;
        }
        if (!Environment().ziridaDataFolder.empty()) fs::remove(LegacyBegunRecordPath(), ec);
        return;
    }
    if (recordChanged_) SaveFolderRecord();
    keptInFolder_ = true;
    const std::string what =
        record_.kept.empty() ? std::string("what the job did not settle")
                             : std::to_string(record_.kept.size()) + " file(s) it keeps for the causes said";
    ReportInfo("Job \"" + GetName() + "\": " + folder + " stays with " + what +
               "; it is offered again when a file it keeps changes or a new trigger comes, and that job "
               "works on in the same destination");
}
