// The enhancer job's end: the result file decides for each source whether it
// is deleted (its output exists), moved unprocessed to the destination or
// left where it is.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

#include "enhancer/alternative_names.h"
#include "enhancer/enhancer_codes.h"
#include "hotfolder/content_digest.h"
#include "hotfolder/earlier_results.h"
#include "hotfolder/enhancement_result_file.h"
#include "hotfolder/execute.h"
#include "hotfolder/folder_job_record.h"
#include "hotfolder/move_entry.h"
#include "hotfolder/output_ledger.h"
#include "hotfolder/zirida_job.h"
#include "platform/files/move_file.h"
#include "platform/files/refused_name.h"
#include "platform/files/same_entry.h"
#include "platform/process/child_process.h"

namespace fs = std::filesystem;

namespace {

// Inside the folder by its text: below it, with no "." or ".." component
// that could lead out.
bool IsInside(const std::string& path, const std::string& folder) {
    const std::string prefix = WithoutTrailingSlashes(folder) + "/";
    if (folder.empty() || path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string rest = "/" + path.substr(prefix.size()) + "/";
    return rest.find("/../") == std::string::npos && rest.find("/./") == std::string::npos;
}

// A regular file that is not the source itself.
bool OutputExists(const std::string& output, const std::string& source) {
    struct stat out {};
    if (::stat(output.c_str(), &out) != 0 || !S_ISREG(out.st_mode)) return false;
    struct stat src {};
    if (::stat(source.c_str(), &src) == 0 && src.st_dev == out.st_dev && src.st_ino == out.st_ino)
        return false;
    return true;
}

// For each result line: whether its output is the file another enhanced
// line reports too (the same path, one file by device and inode, or names
// differing only in case in a folder that ignores case).
std::vector<bool> SharedOutputs(const std::vector<EnhancementResultLine>& lines) {
    std::vector<bool> shared(lines.size(), false);
    std::map<std::string, std::vector<size_t>> byName;
    std::map<std::pair<uint64_t, uint64_t>, std::vector<size_t>> byFile;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].valid || lines[i].code != 0) continue;
        byName[platform::CaseFolded(lines[i].output)].push_back(i);
        struct stat st {};
        if (::stat(lines[i].output.c_str(), &st) == 0)
            byFile[{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}].push_back(i);
    }
    for (const auto& group : byFile)
        if (group.second.size() > 1)
            for (const size_t i : group.second) shared[i] = true;
    for (const auto& group : byName)
        for (size_t a = 0; a < group.second.size(); ++a)
            for (size_t b = a + 1; b < group.second.size(); ++b) {
                const std::string& first = lines[group.second[a]].output;
                const std::string& second = lines[group.second[b]].output;
                if (first == second || platform::SameEntry(first, second))
                    shared[group.second[a]] = shared[group.second[b]] = true;
            }
    return shared;
}

}  // namespace

bool IsOutputNotWrittenReport(const std::string& text) {
    return text.rfind("Error " + std::to_string(kOutputNotWritten) + " during enhancement of ", 0) == 0;
}

CZiridaJob::SourceIdentity CZiridaJob::IdentityOf(const std::string& path) {
    SourceIdentity id;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return id;
    id.known = true;
    id.file = IdentityOfStat(st);
    return id;
}

bool CZiridaJob::StillListedFile(const ListedSource& listed) {
    if (listed.identity.known && IdentityOf(listed.path) == listed.identity) return true;
    SourceReplaced(listed.path);
    return false;
}

void CZiridaJob::SourceReplaced(const std::string& path) {
    if (!Settings()->folderMode) {
        // The watcher reports a changed file anew.
        ReportError("Source file " + path +
                    " was replaced or changed during the job; it stays in place for the next scan");
        return;
    }
    // The folder's trigger goes back, and the folder is tried again after
    // the wait; the line of the wait says when.
    ReportError("Source file " + path + " was replaced or changed during the job; it stays in place");
    NoteLastingFailure("the photo " + path + " was replaced or changed during the job");
}

std::string CZiridaJob::ProgressDescription(int code, const std::string& source) const {
    // The progress line: "image i/N: ... (code CODE) SOURCE: DESCRIPTION".
    const std::string text = OutputText();
    const std::string key = "(code " + std::to_string(code) + ") " + source + ": ";
    const size_t at = text.find(key);
    if (at == std::string::npos) return std::string();
    const size_t start = at + key.size();
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string description = text.substr(start, end - start);
    if (!description.empty() && description.back() == '\r') description.pop_back();
    return description;
}

std::string CZiridaJob::OutputFailureReason(const std::string& source) const {
    // The description ends in the system's text after its last ": ".
    const std::string description = ProgressDescription(kOutputNotWritten, source);
    const size_t colon = description.rfind(": ");
    return colon == std::string::npos ? description : description.substr(colon + 2);
}

void CZiridaJob::NoteLastingFailure(const std::string& reason) { NoteFailure(reason); }

bool CZiridaJob::Finalize() {
    CJobSettings* s = Settings();
    if (s == nullptr) return CZiridaExternal::Finalize();
    if (IsImageJob()) {
        // A final name taken during the job: the photos stay with what the
        // enhancer wrote for them under the busy name, which the next try
        // takes up (earlier_results.h) and delivers once the name is free.
        if (s->folderMode && !destinationAsItIs_ && Failure().empty() && !endedByStop_ &&
            !platform::ChildrenStopped()) {
            if (const std::string taken = FinalNameTaken(true); !taken.empty()) {
                NoteLastingFailure(taken);
                RequestStopAfterError();
                return KeepFolderForNextTry();
            }
        }
        const int handled = ReadResults();
        if (s->folderMode) {
            if (handled < 0) {
                // However it failed, the folder is tried again after the
                // wait, with what this try settled kept.
                if (LastingFailure().empty() && !endedByStop_ && !platform::ChildrenStopped())
                    NoteLastingFailure(listWritten_ && !s->runResult
                                           ? "the enhancer ended with exit code " +
                                                 std::to_string(static_cast<int32_t>(s->exitCode))
                                           : std::string("not every photo of the folder was settled"));
                return KeepFolderForNextTry();
            }
            RemoveSettledFolder();
            if (arrivedDuringJob_ > 0) {
                ReportInfo("Job \"" + GetName() + "\": " + std::to_string(arrivedDuringJob_) +
                           " file(s) came into " + s->source +
                           " during the job; they stay, and the folder is offered again for its next job");
                return KeepFolderForNextTry();
            }
        } else if (handled < 0) {
            return false;
        }
    } else {
        CheckPdfResults();
    }
    const bool finalized = CZiridaExternal::Finalize();
    if (s->folderMode && IsImageJob()) {
        if (!FinalNameNotTaken().empty()) {
            // The final folder is not this job's: the record no longer says
            // so, and the folder stays with it for the next try.
            if (deliveryNoted_) {
                record_.delivered = false;
                if (SaveFolderRecord() != 0)
                    Tracef(TRACE_ERROR, "%s still says that its job delivered %s",
                           FolderJobRecordPath(WithoutTrailingSlashes(s->source)).c_str(),
                           FinalFolder().c_str());
            }
            return KeepFolderForNextTry();
        }
        EndFolderRecord();
    }
    return finalized;
}

namespace {

// The enhancer runs that died on a source, by path, for the file as it was
// then; a changed file starts again from none. Shared by the jobs of the
// process; a few entries at most in practice, bounded all the same.
struct DeathsOnSource {
    FileIdentity identity;
    int count = 0;
};
std::mutex deathsLock;
std::map<std::string, DeathsOnSource> deaths;
constexpr size_t kMaxDeathRecords = 1000;

// Counts one more death on the source as it is; the count for that file.
int NoteDeathOn(const std::string& path, const FileIdentity& identity) {
    std::lock_guard<std::mutex> guard(deathsLock);
    if (deaths.size() >= kMaxDeathRecords && deaths.count(path) == 0) deaths.clear();
    DeathsOnSource& entry = deaths[path];
    if (entry.count == 0 || entry.identity != identity) entry = {identity, 0};
    return ++entry.count;
}

}  // namespace

void CZiridaJob::KeepPhotoItDiedOn() {
    // The enhancer works through its list in order and notes each photo in
    // its journal as soon as it is settled, so the photo it was on is the
    // first listed one without a line. Without a journal it died before any
    // photo: no photo is to blame.
    EnhancementResults journal;
    if (!ReadEnhancementJournal(ResultPath(), journal) || journal.lines.size() >= listed_.size()) return;
    const ListedSource& suspect = listed_[journal.lines.size()];
    const SourceIdentity now = IdentityOf(suspect.path);
    if (!now.known || !(now == suspect.identity)) return;
    const int count = NoteDeathOn(suspect.path, now.file);
    Tracef(TRACE_ERROR, "the enhancer died on %s (%d time(s))", suspect.path.c_str(), count);
    if (count < 2) return;
    // Sources kept for what they are wait for a change of the file; the
    // rest of the batch is tried again without it.
    offerAgain_.erase(std::remove(offerAgain_.begin(), offerAgain_.end(), suspect.path), offerAgain_.end());
    keptForDeaths_.insert(suspect.path);
    const std::string cause =
        "the enhancer died on it twice (" + (childEnd_.empty() ? std::string("it failed") : childEnd_) + ")";
    ReportError("\"" + suspect.path + "\" stays in the hot folder: " + cause +
                "; it is not offered again until it changes");
    KeepInFolder(suspect.path, cause);
}

bool CZiridaJob::KeepFolderForNextTry() {
    CJobSettings* s = Settings();
    OfferAgain(s->source);
    if (s->trigger.empty() || s->temporaryTrigger.empty()) return false;
    std::string why, origin;
    if (RestoreSavedTrigger(s->temporaryTrigger, &why, &origin)) {
        s->temporaryTrigger.clear();
        return false;
    }
    // Without its trigger the folder is not offered again; the next start
    // puts the trigger back if it can.
    ReportError("Job \"" + GetName() + "\": the trigger " + s->trigger + " cannot go back to " +
                (origin.empty() ? s->source : origin) + ": " + why + "; it waits as " + s->temporaryTrigger);
    std::error_code ec;
    if (!fs::exists(s->source + "/" + s->trigger, ec)) offerAgain_.clear();
    return false;
}

void CZiridaJob::RemoveSettledFolder() {
    const std::string source = WithoutTrailingSlashes(Settings()->source);
    std::vector<std::string> folders;
    std::function<void(const std::string&)> walk = [&](const std::string& folder) {
        std::error_code ec;
        std::vector<std::string> entries;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(folder + "/" + it->path().filename().string());
        for (const std::string& path : entries) {
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                walk(path);
                continue;
            }
            // The folder's record goes last, with the folder.
            if (folder == source && GetFileName(path) == kFolderJobRecordName) continue;
            const auto found = folderFiles_.find(path);
            if (found == folderFiles_.end() || found->second != IdentityOfStat(st)) {
                Tracef(TRACE_VERBOSE, "%s came into the folder during the job; it stays", path.c_str());
                ++arrivedDuringJob_;
                continue;
            }
            // The note of the job that delivered this folder here (the hot
            // folder is another definition's destination) goes with the
            // folder.
            if (folder == source && GetFileName(path) == kDeliveryRecordName) continue;
            // What the job copied goes once its copy, wherever it went,
            // holds the same.
            const auto placed = copies_.find(path);
            const std::string copy = placed != copies_.end() ? placed->second : std::string();
            const bool same = placed != copies_.end() && SameCopy(path, copy);
            if (same) {
                Tracef(TRACE_VERBOSE, "deleting source file %s, copied to %s", path.c_str(), copy.c_str());
                std::remove(path.c_str());
            } else {
                Tracef(TRACE_VERBOSE, "%s was not settled by the job; it stays", path.c_str());
            }
        }
        folders.push_back(folder);
    };
    walk(source);
    // Inner folders first; a folder that is not empty stays.
    for (const std::string& folder : folders) ::rmdir(folder.c_str());
}

void CZiridaJob::OfferListedAgain() {
    for (const ListedSource& listed : listed_) {
        if (IdentityOf(listed.path).known && keptForDeaths_.count(listed.path) == 0) OfferAgain(listed.path);
    }
}

int CZiridaJob::ReadResults() {
    CJobSettings* s = Settings();
    if (listed_.empty() && adopted_.empty()) return nothingToEnhance_ ? 0 : -1;
    bool failed = false;
    EnhancementResults results;
    if (listWritten_) {
        const std::string path = ResultPath();
        if (!ReadEnhancementResults(path, results)) {
            if (!endedByStop_) NoteFailure("the enhancer left no result file " + path);
            OfferListedAgain();
            results = EnhancementResults();
            failed = true;
        } else if (!results.complete) {
            // A batch ended with the program is said once, by the run.
            if (!endedByStop_) {
                ReportError("invalid enhancement result file " + path);
                NoteFailure("the enhancer's result file " + path + " is not complete");
            }
            OfferListedAgain();
            results = EnhancementResults();
            failed = true;
        }
        if (failed && childDied_ && !endedByStop_) KeepPhotoItDiedOn();
    } else if (!listed_.empty()) {
        // The list could not be written; Run said so and offers them again.
        failed = true;
    }
    if (failed && adopted_.empty()) return -1;
    // The enhancer's word on the listed sources, line by line; without it
    // they were offered again above.
    const bool resultsRead = !failed;
    const std::string source = WithoutTrailingSlashes(s->source);
    const std::string destination = WithoutTrailingSlashes(s->destination);
    const std::vector<bool> sharedOutput = SharedOutputs(results.lines);
    OutputLedger ledger(LedgerPath());
    {
        const std::unique_ptr<LedgerAccess> access = AccessLedger();
        if (!access->Held()) {
            Tracef(TRACE_ERROR, "job %s waits: %s; what the enhancer wrote is taken up by the next try",
                   GetName().c_str(), access->Failure().c_str());
            OfferListedAgain();
            for (const AdoptedResult& a : adopted_) OfferAgain(a.listed.path);
            return -1;
        }
        LoadLedger(ledger);
    }
    // Enhanced sources with their outputs: deleted once the ledger holds
    // whose results the outputs are.
    struct Enhanced {
        std::string source, output;
        // The content that was enhanced; empty when the enhancer gave none.
        std::string sourceSha256;
        bool adopted = false;   // written by an earlier try
        bool finished = false;  // that try finished
    };
    std::vector<Enhanced> enhancedSources;
    std::set<std::string> handledSources;
    std::vector<bool> answered(listed_.size(), false);
    int counted = 0;
    char text[8192];
    // What an earlier try wrote is taken as this try's result, while the
    // source and the output are still as they were found.
    for (const AdoptedResult& a : adopted_) {
        handledSources.insert(a.listed.path);
        if (!StillListedFile(a.listed)) {
            failed = true;
            continue;
        }
        const std::string name = GetFileName(a.listed.path);
        const std::string owner = ledger.OwnerOf(a.output);
        if (!OutputExists(a.output, a.listed.path) || (!owner.empty() && owner != name) ||
            !HasContent(a.output, a.outputSha256)) {
            ReportError("The result " + a.output + " an earlier try wrote for \"" + a.listed.path +
                        "\" is gone, changed or taken since; the file stays in place and is enhanced by the "
                        "next try");
            OfferAgain(a.listed.path);
            NoteFailure("the result " + a.output + " an earlier try wrote is gone, changed or taken since");
            failed = true;
            continue;
        }
        Tracef(TRACE_VERBOSE, "%s keeps its result %s", a.listed.path.c_str(), a.output.c_str());
        enhancedSources.push_back({a.listed.path, a.output, a.sourceSha256, true, a.finished});
    }
    for (size_t index = 0; index < results.lines.size(); ++index) {
        const EnhancementResultLine& line = results.lines[index];
        if (!line.valid) {
            Tracef(TRACE_ERROR, "invalid line in res file %s", line.text.c_str());
            continue;
        }
        // Line i is the enhancer's word on list line i only: a line naming
        // any other file (also one whose name came back altered), a source
        // twice, or an output outside the destination is not acted on.
        if (index >= listed_.size() || !line.namesExact || line.source != listed_[index].path ||
            handledSources.count(line.source) != 0 || !IsInside(line.output, destination)) {
            Tracef(TRACE_ERROR, "line of res file not part of this job, ignored: %s", line.text.c_str());
            continue;
        }
        const ListedSource& listed = listed_[index];
        answered[index] = true;
        handledSources.insert(line.source);
        if (line.code > -150 && !StillListedFile(listed)) {
            failed = true;
            continue;
        }
        if (line.code == 0 && OutputExists(line.output, line.source)) {
            // The source goes only when the output is its own result: no
            // other line reports that file, and it is not still the result
            // of another photo.
            const std::string name = GetFileName(line.source);
            const std::string owner = ledger.OwnerOf(line.output);
            if (sharedOutput[index] || (!owner.empty() && owner != name)) {
                ReportError("The enhancer's output " + line.output + " for \"" + line.source + "\" is " +
                            (sharedOutput[index] ? "reported for another photo of the batch as well"
                                                 : "still the result of \"" + owner + "\"") +
                            "; the file stays in place");
                failed = true;
                continue;
            }
            // The operator who finds another photo under the expected name
            // learns why from the log.
            const std::string usual = UsualOutput(line.source);
            const std::string expected = WrittenUnderListedName(usual) ? usual : WithJpegExtension(usual);
            if (line.output != expected) {
                // Whose the name is, as far as the batch and the ledger tell.
                std::string holder;
                for (const EnhancementResultLine& other : results.lines)
                    if (&other != &line && other.valid && other.code == 0 && other.output == expected)
                        holder = other.source;
                const std::string recorded = ledger.RecordedOwnerOf(expected);
                std::string whose;
                if (!holder.empty()) {
                    whose = " is the result of \"" + holder + "\" of this batch";
                } else if (recorded == name) {
                    whose = " holds an edit of this photo's earlier result, which is kept as it is";
                } else if (!recorded.empty()) {
                    whose = " is the result of another photo (\"" + recorded + "\")";
                } else {
                    whose = " holds another file, which is kept";
                }
                ReportInfo("\"" + line.source + "\" is enhanced to " + line.output + ": " + expected + whose);
            }
            enhancedSources.push_back({line.source, line.output, line.sourceSha256});
            continue;
        }
        Tracef(TRACE_ERROR, "enhancement returned error %d, moving source %s unprocessed", line.code,
               line.source.c_str());
        // The enhancer's reason tells the operator what to look at (the
        // structure of a file cut short, the limit a photo is over); an
        // output not written has its cause said once per wait instead.
        const std::string why = line.code == 0 || line.code == kOutputNotWritten
                                    ? std::string()
                                    : ProgressDescription(line.code, line.source);
        if (line.code != 0) {
            ReportError("Error " + std::to_string(line.code) + " during enhancement of " + line.source +
                        (why.empty() ? "" : ": " + why) +
                        (line.code == kOutputNameRefused ? kKeptUntilChanged : ""));
        }
        // A folder keeps a photo whose name its destination refuses, and
        // the rest of it is delivered.
        if (line.code == kOutputNameRefused && s->folderMode) {
            KeepInFolder(line.source, why.empty() ? "the destination's file system refuses its name" : why);
            continue;
        }
        if (line.code < -149) {
            // An output that could not be written is the destination's fault.
            if (line.code == kOutputNotWritten) {
                OfferAgain(line.source);
                // Only the first cause is kept: the enhancer's output, which
                // grows with the batch, is searched once.
                if (Failure().empty()) {
                    const std::string reason = OutputFailureReason(line.source);
                    NoteLastingFailure(reason.empty() ? "the output could not be written" : reason);
                }
            }
            failed = true;
            continue;
        }
        const std::string prefix = line.source == source ? source : source + "/";
        const std::string replacement = line.source == source ? destination : destination + "/";
        const std::string target = ReplaceLeadingPrefix(line.source, prefix, replacement);
        const int error = PlaceUnprocessed(line.source, target);
        if (error != 0) {
            std::snprintf(text, sizeof text, "Cannot move unprocessed file '%s' to '%s', error = %i",
                          line.source.c_str(), target.c_str(), error);
            // A name the destination refuses stays, kept for what it is; a
            // folder keeps it and is delivered.
            if (platform::NameRefused(target, error)) {
                ReportError(text + (": " + platform::RefusedNameText(target)) + kKeptUntilChanged);
                KeepInFolder(line.source, platform::RefusedNameText(target));
                if (s->folderMode) continue;
            } else {
                ReportError(text);
                OfferAgain(line.source);
                NoteLastingFailure(std::strerror(error));
            }
            failed = true;
        } else {
            ++counted;
        }
    }
    if (!enhancedSources.empty()) {
        // A source is deleted only once the ledger on disk says whose result
        // its output is: otherwise a later photo could not tell it from an
        // unknown file, and the photo dropped again could not replace it.
        // The ledger is read again: other jobs may have written it.
        int error = 0;
        std::vector<Enhanced> noted;
        std::string lockFailure;
        {
            const std::unique_ptr<LedgerAccess> access = AccessLedger();
            if (access->Held()) {
                LoadLedger(ledger);
                for (const Enhanced& e : enhancedSources) {
                    if (ledger.Note(e.output, GetFileName(e.source))) {
                        noted.push_back(e);
                    } else {
                        ReportError("The enhancer's output " + e.output + " for \"" + e.source +
                                    "\" is gone; the file stays in place");
                        failed = true;
                    }
                }
                error = ledger.Save();
            } else {
                lockFailure = access->Failure();
                noted = enhancedSources;
            }
        }
        enhancedSources = noted;
        if (!lockFailure.empty() || error != 0) {
            // The results stay where they are, and the next try takes them
            // up from this job's result file: it saves the ledger without
            // enhancing these photos again.
            const std::string cause = lockFailure.empty() ? "Cannot write " + LedgerPath() +
                                                                ", error = " + std::to_string(error) + " (" +
                                                                std::strerror(error) + ")"
                                                          : "job " + GetName() + " waits: " + lockFailure;
            const std::string text =
                cause +
                ": the enhanced sources of this job stay in the hot folder, and the next try keeps "
                "their results";
            // A lock still held is a lasting cause, said once per wait.
            if (lockFailure.empty()) {
                ReportError(text);
            } else {
                Tracef(TRACE_ERROR, "%s", text.c_str());
            }
            if (error != 0) NoteLastingFailure(std::strerror(error));
            for (const Enhanced& e : enhancedSources) OfferAgain(e.source);
            failed = true;
            enhancedSources.clear();
        }
        for (const Enhanced& e : enhancedSources) {
            // Checked at the moment of deleting: a photo put in its place
            // since, also one copied over it with its old time, is not the
            // one enhanced.
            if (!e.sourceSha256.empty() && !HasContent(e.source, e.sourceSha256)) {
                SourceReplaced(e.source);
                failed = true;
                continue;
            }
            Tracef(TRACE_VERBOSE, "deleting source file %s after enhancement", e.source.c_str());
            if (std::remove(e.source.c_str()) != 0) {
                const int removeError = errno;
                std::snprintf(text, sizeof text, "Error deleting Source file %s, error = %i",
                              e.source.c_str(), removeError);
                ReportError(text);
                OfferAgain(e.source);
                NoteLastingFailure(std::strerror(removeError));
            } else {
                ++counted;
                ++enhanced_;
                if (e.adopted)
                    ReportInfo("\"" + e.source + "\" keeps its result " + e.output +
                               ", written by an earlier try" + (e.finished ? "" : " that did not finish"));
            }
        }
    }
    // A source the result does not answer for, line by line, is left alone.
    std::set<std::string> said;
    for (size_t index = 0; resultsRead && index < listed_.size(); ++index) {
        const std::string& path = listed_[index].path;
        if (answered[index] || handledSources.count(path) != 0 || !said.insert(path).second) continue;
        ReportError("The enhancer's result for \"" + path +
                    "\" cannot be tied to it (no line naming it at its place); the file stays in place");
        failed = true;
    }
    statistics_ = results.statistics;
    return failed ? -1 : counted;
}

int CZiridaJob::RemoveSettledJobFiles(bool ownFiles) const {
    std::set<std::string> lists;
    if (ownFiles && listWritten_) lists.insert(ListPath());
    for (const AdoptedResult& a : adopted_) lists.insert(a.listPath);
    int removed = 0;
    for (const std::string& list : lists) {
        const std::string result = ResultPathOfList(list);
        if (HoldsPendingResults(list, result)) continue;
        for (const std::string& path : {list, result}) removed += std::remove(path.c_str()) == 0 ? 1 : 0;
    }
    return removed;
}

bool CZiridaJob::CheckPdfResults() {
    CJobSettings* s = Settings();
    if (s->folderMode) {
        std::vector<std::string> outputs;
        CollectImages(s->destination, outputs);
        const auto present = static_cast<int32_t>(outputs.size());
        enhanced_ = std::min(present, imageCount_);
        if (present < imageCount_) {
            CopyTree(s->source, s->destination, true, true, false);
        } else if (present == imageCount_) {
            DeleteTree(s->source, true);
        }
        return true;
    }
    std::vector<std::string> files = s->files;
    if (files.empty()) files.push_back(s->source);
    char text[8192];
    for (const std::string& file : files) {
        const std::string expected = WithoutTrailingSlashes(s->destination) + "/" + GetFileName(file);
        std::error_code ec;
        if (fs::exists(expected, ec)) {
            Tracef(TRACE_VERBOSE, "deleting source file %s after enhancement", file.c_str());
            if (std::remove(file.c_str()) != 0) {
                std::snprintf(text, sizeof text, "Error deleting Source file %s, error = %i", file.c_str(),
                              errno);
                ReportError(text);
            } else {
                ++enhanced_;
            }
        } else {
            Tracef(TRACE_WARNING, "destination file %s not found, keeping source %s", expected.c_str(),
                   file.c_str());
        }
    }
    return true;
}
