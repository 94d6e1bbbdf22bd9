// The enhancer job: turns one hot-folder batch into an image list, runs the
// enhancer on it as a child process at idle priority, then reads the
// enhancer's result file and decides for each source whether it is deleted
// (enhanced), moved unprocessed to the destination or left in place. A
// source is deleted only when its output exists.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "hotfolder/enhancer_version.h"
#include "hotfolder/file_identity.h"
#include "hotfolder/folder_job_record.h"
#include "hotfolder/output_ledger.h"
#include "hotfolder/zirida_external.h"

// Ends the report of a source kept for its name, which every try would
// fail on alike (the destination's file system refuses it).
constexpr char kKeptUntilChanged[] = "; the file stays in the hot folder until it is renamed or changed";

// Trace category of the enhancer's output lines.
constexpr int kTraceConsole = 15;

// Whether an error text of an enhancer job is the per-source report of an
// output that could not be written (a lasting cause such as a full disk),
// which a retry during the wait repeats word for word.
bool IsOutputNotWrittenReport(const std::string& text);

// The image enhancer's program file: the environment's enhancer folder and
// program name.
std::string EnhancerProgram(const CJobEnvironment& environment);
// Why a program could not be started, in words: "enhancer not found:
// PROGRAM: No such file or directory" when it (or its folder) does not
// exist, else "enhancer cannot be started: PROGRAM: " and the system's text
// for error; with failedStep (what failed was not the program itself, say
// "cannot open /dev/null") "enhancer cannot be started: PROGRAM: STEP: "
// and that text.
std::string EnhancerStartFailure(const std::string& program, int error, const std::string& failedStep = {});
// Empty when the image enhancer's program file is there and may be
// executed; else why not, worded as EnhancerStartFailure does.
std::string EnhancerProblem(const CJobEnvironment& environment);
// Whether an error text of an enhancer job says that the enhancer could not
// be started: a lasting cause, which every retry during the wait repeats.
bool IsEnhancerStartReport(const std::string& text);

class CZiridaJob : public CZiridaExternal {
  public:
    CZiridaJob(CExecute* executor, std::string name, std::unique_ptr<CJobSettings> settings);
    ~CZiridaJob() override;

    // Prepares the batch, writes the image list, runs the enhancer and reports
    // failures; finalises a standalone job. Always true.
    bool Run() override;
    // Disposes of the sources (ReadResults or CheckPdfResults); then the folder
    // job's end. False, leaving the busy destination as it is, when the
    // result file is missing or invalid, a source had to stay, or the busy
    // destination cannot take its final name (the sources then stay, or,
    // when the name was taken at the rename itself, the folder with its
    // record); an image folder job then puts its trigger back and offers
    // the folder again (after the wait, since it failed), as it does
    // without a failure when files came into the folder during the job.
    // Such a folder is not removed, and its destination is not marked
    // ready.
    bool Finalize() override;
    // Reads the result file and disposes of the sources it names; the number
    // of sources handled, or -1. Result line i is acted on only when it names
    // the exact bytes of list line i's source and an output inside the
    // destination; a source without such a line stays where it is, with a
    // log line.
    int ReadResults();
    // PDF jobs: deletes or keeps the sources by the outputs present; true.
    bool CheckPdfResults();

    // Starts program with arguments (never through a shell) at idle priority,
    // traces its output lines in the console category and waits for it, at
    // most timeoutMs (negative: no limit) before killing it. exitCode receives
    // the exit code (128 + the signal for a child ended by a signal) and is
    // left as it was when the program could not be started. True when it
    // ended by itself with exit code 0. commandText is the command line as
    // traced and reported.
    bool ExecuteFile(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& commandText, uint32_t& exitCode, int64_t timeoutMs);
    // Runs the image enhancer with "-v" and reads the version from its output.
    EnhancerVersion GetEnhancerVersion();

    // Sources of this job that stayed for a cause outside themselves (the
    // enhancer failed or gave no result, an output or a move could not be
    // written, a source not deleted): the watcher is to offer them again.
    // Sources kept for what they are (unreadable, incomplete, changed) are
    // not among them; a change of the file makes the watcher offer it anew.
    const std::vector<std::string>& SourcesToOfferAgain() const { return offerAgain_; }
    // Why sources stayed (the system's or the enhancer's text: no space
    // left, no permission, the enhancer ended without finishing); empty
    // when nothing failed that way. The program waits before offering them
    // again.
    const std::string& LastingFailure() const { return Failure(); }
    // Sources deleted after the enhancer made their output.
    int32_t EnhancedCount() const { return enhanced_; }
    // Folder mode: files that came into the folder during the job (or were
    // put in the place of a file it found). They stay, and the folder is
    // offered again for the next job of it, which is no failure.
    int32_t ArrivedDuringJob() const { return arrivedDuringJob_; }
    // Files the job was given (a file job's batch, unsupported ones too).
    int32_t ReceivedFileCount() const { return received_; }
    // Folder mode: the job ended and its folder stays, holding files the
    // job keeps there (each with its cause said) or did not settle: the
    // folder is to be offered again when a file it keeps changes or a new
    // trigger comes. That job works on in the same destination.
    bool KeptInFolder() const { return keptInFolder_; }

    // What the child processes wrote since the last discard.
    std::string OutputText() const;
    std::string ListPath() const;
    std::string ResultPath() const;
    // The list and result files of the earlier tries whose results this job
    // kept, and with ownFiles this job's own: those that hold no result a
    // later try may still take up (HoldsPendingResults) are removed once the
    // job is over, so that a program that runs for months keeps a bounded
    // data folder. The number of files removed.
    int RemoveSettledJobFiles(bool ownFiles) const;

  protected:
    // Notes in the folder's record that the final folder is this job's
    // (before the busy folder is renamed to it; taken back when the rename
    // fails) and which trigger the job delivered, the trigger in the
    // destination's delivery record too.
    bool NoteDelivery(DestinationPart part, const std::string& path) override;

  private:
    // Splits the batch: images an earlier try already enhanced adopt that
    // result (earlier_results.h; file jobs only) and join adopted_; the
    // rest go to toList with what each list line holds after its source:
    // its usual output, followed by the replace field when the ledger knows
    // one of the output's names as this source's earlier result
    // (output_ledger.h). False when the ledger's lock could not be had: the
    // images stay, with the cause noted.
    bool PlanBatch(const std::vector<std::string>& images, std::vector<std::string>& toList,
                   std::vector<std::string>& fields);
    // Takes the ledger's lock, saying in the log when it has to wait; on a
    // failure the cause is noted as lasting.
    std::unique_ptr<LedgerAccess> AccessLedger();
    // Writes the list file, outputs[i] beside images[i]; false with the
    // system error code.
    bool WriteImageList(const std::vector<std::string>& images, const std::vector<std::string>& outputs,
                        int& error);
    std::string LedgerPath() const;
    // Loads the ledger, reporting a damaged one (once).
    void LoadLedger(OutputLedger& ledger);
    // Adds the source to those offered again, once.
    void OfferAgain(const std::string& source);
    // The output an image has by the usual rule: its path with the source
    // folder replaced by the destination.
    std::string UsualOutput(const std::string& image) const;
    // Moves an unprocessed file (one the enhancer could not decode, or an
    // unsupported one) to target. A file already there is replaced only when
    // the definition overwrites the destination and the ledger knows no
    // result under that name (an earlier result, also one edited since, is
    // kept); otherwise the file takes the first free name by the enhancer's
    // rule with its own extension (NAME.EXT.EXT, NAME.EXT-2.EXT, ...), taken
    // by a move that never replaces, and the log says so. 0 or the system
    // error code.
    int PlaceUnprocessed(const std::string& source, const std::string& target);
    // The rule of PlaceUnprocessed for any way of putting a file at a name:
    // place(name, replace) puts it there, 0 or the system error code, EEXIST
    // for a name taken when it may not replace. `placed` receives the name
    // tried last (where the file went on success); `done` says how, for the
    // log line of a file kept ("moved unprocessed to", "copied to").
    int PlaceKeepingDestination(const std::string& source, const std::string& target, const char* done,
                                const std::function<int(const std::string& name, bool replace)>& place,
                                std::string& placed);
    // A folder job's copy of an unsupported file (a link too) by the rule of
    // PlaceUnprocessed; a copy of the same content already at a name it
    // tries (an earlier try's) is left as it is and is where the file went.
    // A name the destination's file system refuses is said, and the file
    // stays in the folder (0: no failure of the job).
    int CopyUnsupported(const std::string& from, const std::string& to) override;
    // What the job keeps in the destination. A folder job, by its folder's
    // record (folder_job_record.h): once it has begun (a retry, a try after
    // a restart or on another host, a later job of a folder that kept
    // files, under any name the folder had) it keeps what its earlier tries
    // wrote and the final folder it delivered, and a trigger replaces only
    // the one it delivered itself. A destination folder whose delivery
    // record names this folder's job, or whose job cannot be told, is kept
    // too, whatever the folder's record says. A file copied or moved
    // unprocessed replaces a file of its name only with "overwrite
    // destination" and while the ledger knows no result under that name.
    std::string WhyKeptInDestination(DestinationPart part, const std::string& path) override;
    // Image folder jobs, before anything is written: reads the folder's
    // record (or honours the record an earlier version kept in the data
    // folder), and takes it for the folder's own only while it is bound to
    // this folder: a record of another folder (a copy) is set aside, and one
    // whose folder cannot be told (a file system that numbers folders anew
    // at each mount) keeps the destination but not its kept files. A record
    // of the earlier form is set aside too where the start bound every such
    // record in the hot folder (earlier_form_records.h). The destination's
    // delivery records tell the rest: a destination folder this folder's
    // job began is the job's, whatever became of the record. Clears the
    // destination as the rule above says when the job has not begun, and
    // writes the record. False, with the cause in words, when the record
    // cannot be read or written, the destination cannot be cleared, or the
    // job has begun and another folder's job holds its destination: the
    // folder waits, and nothing is enhanced.
    bool BeginFolderRecord(std::string& cause);
    // The destination folder a new job of the folder would clear or replace
    // once the folder's record is deleted: one there that no delivery record
    // binds to this folder, where the definition lets a job clear it; empty
    // when nothing of the destination would go.
    std::string ReplacedByANewJob();
    // Why a job that began in its destination waits when another folder's
    // job holds the destination folder `held`: whose delivery it is, and
    // what the operator can do.
    std::string HeldByAnotherFolder(const std::string& held) const;
    // With a busy marker: why the busy folder cannot take its final name,
    // held by what the job does not remove there (a folder it keeps, or
    // something that is no folder), and what the operator can do; empty
    // when the name is free, the job may replace what holds it, or the job
    // works in it. `wrote`: the job has written into the busy folder.
    std::string FinalNameTaken(bool wrote);
    // Whose job a destination folder holds, by its delivery record.
    enum class Owner {
        kNobody,       // no delivery record (none written, or no folder)
        kThisFolder,   // this folder's job (by the job's mark or the folder)
        kOtherFolder,  // another folder's
        kCannotTell,   // a damaged record, or a folder that cannot be told
    };
    Owner OwnerOf(const std::string& destinationFolder) const;
    // The folder the job delivers in the end: the destination without the
    // busy marker.
    std::string FinalFolder() const;
    // Whether the folder tree holds a file the job would take (one it does
    // not keep as it was).
    bool AddsToDestination(const std::string& folder);
    // Before the job's first write into the destination: the final folder
    // this job delivered gets its busy name back, and the destination
    // folder gets (or keeps) the delivery record of this job. 0 or the
    // system error code of the record.
    int OpenDestination();
    // Where an earlier version kept the record that a folder's job had
    // begun: in the data folder, by the folder's path.
    std::string LegacyBegunRecordPath() const;
    int SaveFolderRecord();
    // Whether the file at path is one the folder's record keeps, and still
    // the same file (its content); a kept file that changed is dropped from
    // the record and taken as any other.
    bool KeptAsItWas(const std::string& path);
    // Keeps the file at path in the folder with its cause (said by the
    // caller), in the record: later tries of the folder do not take it
    // while it is the same file.
    void KeepInFolder(const std::string& path, const std::string& cause);
    // After the folder job's end: a folder left with nothing but its record
    // goes with the record; a folder that keeps files stays with it.
    void EndFolderRecord();
    // The files of the folder tree as the job found them.
    void NoteFolderFiles(const std::string& folder);
    // Removes from the folder tree what the job settled (a file copied
    // unchanged to the destination; photos went as they were settled) and
    // every folder left empty. Files the job did not find as they are now
    // stay and are counted in ArrivedDuringJob.
    void RemoveSettledFolder();
    // The trigger goes back into the folder, which is offered again. False.
    bool KeepFolderForNextTry();
    // A listed source is no longer the file the job listed: it stays; in a
    // folder job that is a failure of the job, retried after the wait.
    void SourceReplaced(const std::string& path);
    // Runs the enhancer in the form the file types ask for.
    void RunEnhancer(const std::vector<std::string>& images, const std::string& parameterFile);

    // What a source was when the job listed it. A source is deleted or moved
    // at the end only while it is still that file: one put in its place
    // during the job (moved over it, rewritten) stays for the next scan.
    struct SourceIdentity {
        bool known = false;  // a regular file was there
        FileIdentity file;
        bool operator==(const SourceIdentity& other) const {
            return known == other.known && file == other.file;
        }
    };
    static SourceIdentity IdentityOf(const std::string& path);
    struct ListedSource {
        std::string path;
        SourceIdentity identity;
    };
    // True when the source is still the file the job listed; otherwise the
    // fact is logged.
    bool StillListedFile(const ListedSource& listed);

    // The description that ends the enhancer's progress line for a source
    // with the given code (why it was not enhanced); empty when it gave none.
    std::string ProgressDescription(int code, const std::string& source) const;
    // The enhancer's reason for an output it could not write, from its
    // progress line for the source; empty when it gave none.
    std::string OutputFailureReason(const std::string& source) const;
    void NoteLastingFailure(const std::string& reason);

    mutable std::mutex processLock_;
    bool discardOutput_ = false;
    // Why the last ExecuteFile could not start its program; 0 when it did.
    int startError_ = 0;
    // What failed then when it was not the program itself (ChildResult).
    std::string startFailedStep_;
    // The last ExecuteFile's child was ended because the program ends.
    bool endedByStop_ = false;
    // The last ExecuteFile's child died (a signal, killed after its time, or
    // an exit code the enhancer does not give), rather than ending with one
    // of its own codes: the photo it was on may be what killed it.
    bool childDied_ = false;
    // Why the last ExecuteFile's child ended without success, in words.
    std::string childEnd_;
    std::string outputText_;
    // Sources written to the image list, in list order, with their identity
    // at that time; result line i is trusted for entry i only, and once.
    std::vector<ListedSource> listed_;
    // Sources whose output an earlier try wrote, with that output.
    struct AdoptedResult {
        ListedSource listed;
        std::string output;
        // The digests that try noted, and whether it finished.
        std::string sourceSha256, outputSha256;
        bool finished = false;
        std::string listPath;
    };
    std::vector<AdoptedResult> adopted_;
    // The image list is on disk and the enhancer was asked to run.
    bool listWritten_ = false;
    std::vector<std::string> offerAgain_;
    int32_t enhanced_ = 0;
    int32_t received_ = 0;
    // Folder mode: the folder tree's files when the job began.
    std::map<std::string, FileIdentity> folderFiles_;
    // Folder mode: where this try put each unsupported file's copy, by the
    // file's path.
    std::map<std::string, std::string> copies_;
    // The run found nothing to enhance and nothing failed.
    bool nothingToEnhance_ = false;
    int32_t arrivedDuringJob_ = 0;
    // Every listed source still present joins offerAgain_.
    void OfferListedAgain();
    // After an enhancer that died: the listed photo it was on (the first
    // without a line in its journal) is kept in the hot folder, not offered
    // again until it changes, once the enhancer has died on it twice.
    void KeepPhotoItDiedOn();
    std::set<std::string> keptForDeaths_;
    // Image folder jobs: the folder's record, in force once read.
    FolderJobRecord record_;
    bool recordInForce_ = false;
    // The record changed since it was written.
    bool recordChanged_ = false;
    // Names of the kept files this try found as they were kept, or kept.
    std::set<std::string> keptFound_;
    // The folder's job had begun before this try (for this destination).
    bool continuing_ = false;
    bool keptInFolder_ = false;
    // The folder as it is now, and whether its number lasts across mounts.
    FolderIdentity folderIdentity_;
    bool folderIdentityLasts_ = false;
    // The final folder the job delivered is to get its busy name back for
    // the job's first write.
    bool reopen_ = false;
    // This try noted in the record that it delivered the final folder.
    bool deliveryNoted_ = false;
};
