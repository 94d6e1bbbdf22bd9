// The enhancer job's run: preparation, image list and enhancer command.
#include "hotfolder/zirida_job.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "enhancer/alternative_names.h"
#include "hotfolder/earlier_results.h"
#include "hotfolder/execute.h"
#include "hotfolder/move_entry.h"
#include "hotfolder/output_ledger.h"
#include "platform/files/file_digest.h"
#include "platform/files/file_services.h"
#include "platform/files/move_file.h"
#include "platform/files/refused_name.h"
#include "platform/guid/guid.h"
#include "platform/process/child_process.h"

namespace fs = std::filesystem;

namespace {

// Wraps text in double quotes without escaping anything inside. Only the traced and reported
// command text uses it; the argument vectors handed to ExecuteFile stay unquoted.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Names that would break a "source|output" list line or a result line.
bool HasListBreakingName(const std::string& path) {
    // A list line is "source|output[|replace]" and lines end in '\n', so any '|', '\n' or '\r' in
    // a path would split or shift its fields. For example, "/hot/a|b.jpg" would read as source
    // "/hot/a" with output "b.jpg".
    return path.find('\n') != std::string::npos || path.find('|') != std::string::npos ||
           path.find('\r') != std::string::npos;
}

// The error_code overload never throws: a path whose state cannot be read counts as absent.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

}  // namespace

// The console category is registered only when a trace handle exists, so the enhancer's output
// lines have a category to be traced under.
CZiridaJob::CZiridaJob(CExecute* executor, std::string name, std::unique_ptr<CJobSettings> settings)
    : CZiridaExternal(executor, std::move(name), std::move(settings)) {
    if (TraceHandle() != nullptr) TraceHandle()->AddCategory(kTraceConsole, "Console");
}

CZiridaJob::~CZiridaJob() = default;

// The list and result paths share listId, which WriteImageList sets anew for each list, so the
// .lst and .res of one run always pair up. For example, data folder "/data/" and listId "abc" give
// "/data/images_abc.lst".
std::string CZiridaJob::ListPath() const {
    return WithoutTrailingSlashes(Environment().ziridaDataFolder) + "/images_" + Settings()->listId + ".lst";
}

std::string CZiridaJob::ResultPath() const {
    return WithoutTrailingSlashes(Environment().ziridaDataFolder) + "/images_" + Settings()->listId + ".res";
}

// All jobs share one ledger in the data folder. That is why PlanBatch reads it only while
// AccessLedger's lock is held.
std::string CZiridaJob::LedgerPath() const {
    return WithoutTrailingSlashes(Environment().ziridaDataFolder) + "/outputs.ledger";
}

// For example, with source "/hot/in" and destination "/out", the image "/hot/in/a/b.jpg" gives
// "/out/a/b.jpg", and the image "/hot/in" itself gives "/out". The trailing "/" in the prefix
// keeps "/hot/inbox/x" from matching "/hot/in".
std::string CZiridaJob::UsualOutput(const std::string& image) const {
    // Only the source folder at the start of the path is replaced; in a file
    // job without files the source is the file itself.
    const std::string source = WithoutTrailingSlashes(Settings()->source);
    const std::string destination = WithoutTrailingSlashes(Settings()->destination);
    const std::string prefix = image == source ? source : source + "/";
    const std::string replacement = image == source ? destination : destination + "/";
    return ReplaceLeadingPrefix(image, prefix, replacement);
}

// Load returns an empty text when the ledger is sound. Any other text describes the damage and is
// reported as an error, while the job goes on with what was loaded.
void CZiridaJob::LoadLedger(OutputLedger& ledger) {
    const std::string damage = ledger.Load();
    if (!damage.empty()) ReportError(damage);
}

// The linear search keeps offerAgain_ free of duplicates and in the order sources were first
// offered. A source can come here from several failure paths in one run.
void CZiridaJob::OfferAgain(const std::string& source) {
    if (std::find(offerAgain_.begin(), offerAgain_.end(), source) == offerAgain_.end())
        offerAgain_.push_back(source);
}

// The callback prefixes the lock's waiting messages with the job name. The returned object is kept
// by the caller for as long as it works on the ledger: PlanBatch holds it to its end.
std::unique_ptr<LedgerAccess> CZiridaJob::AccessLedger() {
    auto access = std::make_unique<LedgerAccess>(
        LedgerPath(), [this](const std::string& text) { ReportInfo("Job \"" + GetName() + "\": " + text); });
    // A wait ended by the program's end is no failure of the job: its
    // photos stay for the next start.
    if (!access->Held() && !platform::ChildrenStopped()) NoteLastingFailure(access->Failure());
    return access;
}

// Keeps toList and fields in step: each image pushed to toList gets exactly one fields entry,
// while adopted images get neither. WriteImageList can therefore pair outputs[i] with images[i].
bool CZiridaJob::PlanBatch(const std::vector<std::string>& images, std::vector<std::string>& toList,
                           std::vector<std::string>& fields) {
    // The lock stays held through the ledger load, FindEarlierResults and FindOwnResult below, so
    // no other job changes the ledger in between.
    const std::unique_ptr<LedgerAccess> access = AccessLedger();
    if (!access->Held()) {
        // The cause is noted as lasting: the program says it once per wait.
        for (const std::string& image : images) OfferAgain(image);
        Tracef(TRACE_ERROR, "job %s waits: %s; its photos stay", GetName().c_str(),
               access->Failure().c_str());
        return false;
    }
    OutputLedger ledger(LedgerPath());
    LoadLedger(ledger);
    // FindEarlierResults sorts images into three maps used below: adopted (an earlier try's output
    // is kept), notTaken (with the reason it is not kept) and replaceable (an own result the new
    // run may replace).
    const EarlierResults earlier =
        FindEarlierResults(Environment().ziridaDataFolder, images, Settings()->destination, ledger,
                           ParameterDigestInForce(Settings()->parameterFile));
    for (const std::string& image : images) {
        const auto found = earlier.adopted.find(image);
        if (found != earlier.adopted.end()) {
            const EarlierResult& e = found->second;
            Tracef(TRACE_VERBOSE, "%s keeps %s, written by the earlier try %s", image.c_str(),
                   e.output.c_str(), e.listPath.c_str());
            // The identity is taken now, so that the end of the job acts on this source only while
            // it is still the same file.
            adopted_.push_back({{image, IdentityOf(image)},
                                e.output,
                                e.sourceSha256,
                                e.outputSha256,
                                e.finished,
                                e.listPath});
            continue;
        }
        const auto notTaken = earlier.notTaken.find(image);
        // An earlier result that is not taken is only reported; the image is enhanced anew like
        // any other.
        if (notTaken != earlier.notTaken.end())
            ReportInfo("\"" + image + "\" is enhanced anew: " + notTaken->second);
        toList.push_back(image);
        const std::string output = UsualOutput(image);
        OwnResult own;
        const auto intact = earlier.replaceable.find(image);
        // The ledger is asked first. Only when it knows nothing is the replaceable entry copied
        // into own; the comma expression makes that copy always count as found. Either way the
        // list line gets a third field naming the result that "-k" lets the enhancer replace.
        if (FindOwnResult(ledger, output, GetFileName(image), own) ||
            (intact != earlier.replaceable.end() && (own = intact->second, true))) {
            Tracef(TRACE_VERBOSE, "%s is the earlier result of %s, which may replace it", own.path.c_str(),
                   image.c_str());
            fields.push_back(output + "|" + ReplaceField(own));
        } else {
            fields.push_back(output);
        }
    }
    return true;
}

namespace {

// The n-th free name tried for an unprocessed file (n from 1): the
// enhancer's alternative names, ending in the file's own extension instead
// of ".jpg", so that the file keeps its type. A name without extension
// starts at n = 2.
std::string UnprocessedAlternative(const std::string& path, int n) {
    // For example, "/out/a.tif" has the extension ".tif": n = 1 gives "/out/a.tif.tif" and n = 2
    // gives "/out/a.tif-2.tif". In "/out/.rc" the dot follows the slash directly, and in "/out/a."
    // it ends the name, so neither has an extension: both start at "-2" with no suffix.
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const bool has = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                     dot + 1 < path.size() && (slash == std::string::npos || dot > slash + 1);
    const std::string extension = has ? path.substr(dot) : std::string();
    if (n <= 1 && has) return path + extension;
    return path + "-" + std::to_string(std::max(n, 2)) + extension;
}

}  // namespace

// The name the file went to is not needed here; only the error code is returned.
int CZiridaJob::PlaceUnprocessed(const std::string& source, const std::string& target) {
    std::string placed;
    return PlaceKeepingDestination(
        source, target, "moved unprocessed to",
        [&source](const std::string& name, bool replace) { return MoveEntry(source, name, replace); },
        placed);
}

int CZiridaJob::PlaceKeepingDestination(
    const std::string& source, const std::string& target, const char* done,
    const std::function<int(const std::string& name, bool replace)>& place, std::string& placed) {
    placed = target;
    // The first try never replaces. Only EEXIST leads on to the ownership question; success and
    // any other error return at once.
    int error = place(target, false);
    if (error != EEXIST) return error;
    // Whose file it is, asked at the moment of placing.
    const std::string kept = WhyKeptInDestination(DestinationPart::kFile, target);
    // An empty answer means nothing keeps the existing file, so it is replaced in place.
    if (kept.empty()) return place(target, true);
    // Names are tried in order, n = 1 to kMaxAlternativeOutputName. A name that is taken moves on
    // to the next; any other error ends the search with that error. When all are taken, EEXIST is
    // returned and placed holds the last name tried.
    for (int n = 1; n <= kMaxAlternativeOutputName; ++n) {
        placed = UnprocessedAlternative(target, n);
        error = place(placed, false);
        if (error == EEXIST) continue;
        if (error == 0)
            ReportInfo("\"" + source + "\" is " + done + " " + placed + ": " + target + " is kept, " + kept);
        return error;
    }
    return EEXIST;
}

int CZiridaJob::CopyUnsupported(const std::string& from, const std::string& to) {
    // A file the folder keeps as it was is left alone and counts as done (0).
    if (KeptAsItWas(from)) return 0;
    std::string placed;
    const int error = PlaceKeepingDestination(
        from, to, "copied to",
        [&from](const std::string& name, bool replace) {
            const int copyError = CopyEntry(from, name, replace);
            // An existing identical copy, such as an earlier try's, counts as success. A retry
            // therefore does not make a second copy under an alternative name.
            return copyError == EEXIST && SameCopy(from, name) ? 0 : copyError;
        },
        placed);
    if (error == 0) {
        // copies_ records where this try put the copy, keyed by the source path.
        copies_[from] = placed;
    } else if (platform::NameRefused(placed, error)) {
        // Every try would fail alike: the file stays, and the folder with it.
        ReportError("Job \"" + GetName() + "\": cannot copy \"" + from +
                    "\": " + platform::RefusedNameText(placed) +
                    "; the file stays in the hot folder until it is renamed");
        KeepInFolder(from, platform::RefusedNameText(placed));
        // Returns 0: the kept file does not fail the job, and the record keeps it out of later
        // tries while it is unchanged.
        return 0;
    }
    return error;
}

bool CZiridaJob::WriteImageList(const std::vector<std::string>& images,
                                const std::vector<std::string>& outputs, int& error) {
    CJobSettings* s = Settings();
    platform::Guid guid;
    // Each list gets a fresh id, so files from earlier tries in the data folder are not
    // overwritten. The steady clock's tick count stands in when no GUID can be had or it is nil.
    if (platform::NewGuid(guid) && !guid.IsNil()) {
        s->listId = platform::GuidText(guid);
    } else {
        s->listId = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    std::error_code ec;
    // Errors here are ignored; a folder that cannot be made shows up as the fopen failure below.
    fs::create_directories(WithoutTrailingSlashes(Environment().ziridaDataFolder), ec);
    std::string text;
    // outputs must have at least images.size() entries. listed_ grows in list order before the
    // file is opened, so it names these sources even when writing fails, and OfferListedAgain can
    // then use it.
    for (size_t i = 0; i < images.size(); ++i) {
        text += images[i] + "|" + outputs[i] + "\n";
        listed_.push_back({images[i], IdentityOf(images[i])});
    }
    std::FILE* file = std::fopen(ListPath().c_str(), "wb");
    if (file == nullptr) {
        error = errno;
        return false;
    }
    // A short write keeps fwrite's errno. A close error replaces the code only when the write
    // itself had succeeded.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    error = written ? 0 : errno;
    if (std::fclose(file) != 0 && written) {
        error = errno;
        return false;
    }
    return written;
}

bool CZiridaJob::Run() {
    CJobSettings* s = Settings();
    // Without settings there is nothing to do. Run returns true on every path: failures travel
    // through reports, NoteLastingFailure and offerAgain_.
    if (s == nullptr) return true;
    const std::string jobName = GetName();
    bool prepared = true;
    int prepareError = 0;

    if (s->folderMode) {
        Tracef(TRACE_VERBOSE, "enhancing folder %s writing results to %s, trigger is %s", s->source.c_str(),
               s->destination.c_str(), s->trigger.c_str());
        // The clean-up replaces what an earlier job of the folder left; a
        // later try of this job keeps what its earlier tries wrote.
        if (IsImageJob()) {
            // The snapshot is taken before anything is written, so that later files can be told
            // from those the job found.
            NoteFolderFiles(WithoutTrailingSlashes(s->source));
            // The folder waits, nothing enhanced: said once, in its own
            // words, as the cause of the job's end and of the wait.
            const auto waits = [&](const std::string& cause) {
                // Offers the folder again, notes the cause as lasting, asks the job to stop and
                // finalises a standalone job, so nothing is enhanced.
                OfferAgain(s->source);
                NoteLastingFailure(cause);
                RequestStopAfterError();
                if (IsStandalone()) Finalize();
                return true;
            };
            std::string cause;
            if (!BeginFolderRecord(cause)) return waits(cause);
            // A later job of a delivered folder that would add nothing to it
            // (no new trigger, nothing but what the folder keeps as it was)
            // leaves the delivered folder as it is.
            destinationAsItIs_ = continuing_ && record_.delivered && !s->destinationMarker.empty() &&
                                 s->temporaryTrigger.empty() &&
                                 !AddsToDestination(WithoutTrailingSlashes(s->source));
            if (destinationAsItIs_) {
                Tracef(TRACE_VERBOSE, "%s adds nothing to what its job delivered", s->source.c_str());
                nothingToEnhance_ = true;
                imageCount_ = 0;
                ReportImageCount();
                if (IsStandalone()) Finalize();
                return true;
            }
            // A job whose results could not take their final name writes
            // nothing: the results would stay under the busy name.
            if (const std::string taken = FinalNameTaken(false); !taken.empty()) return waits(taken);
            // A failed delivery record is only traced; the job goes on.
            if (const int error = OpenDestination(); error != 0)
                Tracef(TRACE_ERROR, "%s/%s cannot be written: %s", s->destination.c_str(),
                       kDeliveryRecordName, std::strerror(error));
        } else if (WhyKeptInDestination(DestinationPart::kWorkingFolder, s->destination).empty()) {
            // A job that is not an image job clears its destination unless something keeps the
            // working folder.
            DeleteTree(s->destination, true);
        }
        if (IsImageJob()) {
            prepared = CopyTree(WithoutTrailingSlashes(s->source), WithoutTrailingSlashes(s->destination),
                                true, false, true);
            // EIO stands in when the copy failed without a noted file error, so the report always
            // carries a nonzero code.
            if (!prepared) prepareError = firstFileError_ != 0 ? firstFileError_ : EIO;
        }
    } else {
        // A file job without a file list treats the source itself as its one file.
        if (s->files.empty()) s->files.push_back(s->source);
        // received_ counts every file given, the unsupported ones too.
        received_ = static_cast<int32_t>(s->files.size());
        std::vector<std::string> kept;
        for (const std::string& file : s->files) {
            const std::string target = WithoutTrailingSlashes(s->destination) + "/" + GetFileName(file);
            // A link is never enhanced: that would read what it points to.
            if (IsSupported(GetFileName(file)) && !IsSymbolicLink(file)) {
                Tracef(TRACE_VERBOSE, "enhancing file %s writing results to %s", file.c_str(),
                       target.c_str());
                kept.push_back(file);
                continue;
            }
            int error = 0;
            // unsupportedHandling: 0 moves the file unprocessed, 1 deletes it, and any other value
            // leaves it in place.
            if (s->unsupportedHandling == 0) {
                ReportInfo("Moving unsupported file unprocessed \"" + file + "\" ");
                Tracef(TRACE_VERBOSE, "ignoring file %s and moving unprocessed to %s", file.c_str(),
                       target.c_str());
                error = PlaceUnprocessed(file, target);
            } else if (s->unsupportedHandling == 1) {
                ReportInfo("Deleting unsupported file \"" + file + "\" ");
                Tracef(TRACE_VERBOSE, "Deleting unsupported file %s", file.c_str());
                error = std::remove(file.c_str()) == 0 ? 0 : errno;
            } else {
                ReportInfo("Keeping unsupported file \"" + file + "\" in hotfolder");
                Tracef(TRACE_VERBOSE, "ignoring file %s", file.c_str());
            }
            // A file that could not be moved or deleted fails alone: it stays
            // and is offered again, and the batch's photos go on.
            if (error != 0 && platform::NameRefused(target, error)) {
                // Every try would fail alike: kept for what it is.
                ReportError("Job \"" + jobName + "\": cannot move \"" + file +
                            "\": " + platform::RefusedNameText(target) + kKeptUntilChanged);
            } else if (error != 0) {
                char text[8192];
                std::snprintf(text, sizeof text,
                              "Job \"%s\": Error Moving Files, err = %i (%s): \"%s\" stays in the hot "
                              "folder and is offered again",
                              jobName.c_str(), error, std::strerror(error), file.c_str());
                ReportError(text, offerAgain_.empty());
                OfferAgain(file);
                NoteLastingFailure(std::strerror(error));
            }
        }
        // Only the supported, non-link files remain for listing.
        s->files = kept;
    }
    if (!prepared) {
        char text[512];
        std::snprintf(text, sizeof text, "Cannot Execute Job \"%s\" Error Moving Files, err = %i",
                      jobName.c_str(), prepareError);
        ReportError(text, true);
        // The destination cannot be written: the folder waits and is tried
        // again, like any source that stays for a lasting cause.
        if (s->folderMode) {
            OfferAgain(s->source);
            NoteLastingFailure(std::strerror(prepareError));
        }
        if (IsStandalone()) Finalize();
        return true;
    }

    std::vector<std::string> images;
    if (s->folderMode) {
        // Folder mode gathers its images from the source tree; file mode reaches this point with
        // at least one file.
        CollectImages(s->source, images);
    } else {
        if (s->files.empty()) return true;
        images = s->files;
    }
    // A name with a line feed or "|" cannot stand in a list line: it stays
    // where it is. A folder keeps it, and the files it kept before, with
    // their causes: they are not listed while they stay as they are.
    std::vector<std::string> listed;
    for (const std::string& image : images) {
        // Files the folder's record keeps as they were are skipped silently; their causes were
        // said when they were kept.
        if (s->folderMode && KeptAsItWas(image)) continue;
        if (HasListBreakingName(image)) {
            ReportError(
                "Cannot Execute Job \"" + jobName + "\" for file \"" + image +
                "\": the name holds a line break or '|', which the enhancer's list cannot take; the file "
                "is left in the hot folder until it is renamed");
            // Only a folder job records the file as kept; a file job just reports it and leaves it
            // in place.
            if (s->folderMode)
                KeepInFolder(image,
                             "the name holds a line break or '|', which the enhancer's list cannot take");
            continue;
        }
        listed.push_back(image);
    }
    if (s->folderMode) {
        // The record is saved once, after KeptAsItWas and KeepInFolder may have changed it in the
        // loop above.
        if (recordChanged_) SaveFolderRecord();
        imageCount_ = static_cast<int32_t>(listed.size());
        ReportImageCount();
    }
    std::vector<std::string> toList;
    std::vector<std::string> outputs;
    if (!PlanBatch(listed, toList, outputs)) {
        if (IsStandalone()) Finalize();
        return true;
    }
    listed = toList;
    // A file job counts adopted images as well as listed ones. A folder job counted its images
    // before PlanBatch.
    if (!s->folderMode) imageCount_ = static_cast<int32_t>(listed.size() + adopted_.size());
    // Every image adopted an earlier result, so no list is written and the enhancer is not run.
    if (listed.empty()) {
        nothingToEnhance_ = true;
        // Every photo keeps what an earlier try wrote: nothing to enhance.
        if (IsStandalone()) Finalize();
        return true;
    }
    int listError = 0;
    if (!WriteImageList(listed, outputs, listError)) {
        // The data folder is full or not writable: the sources wait.
        OfferListedAgain();
        NoteLastingFailure(std::strerror(listError));
        char text[512];
        std::snprintf(text, sizeof text, "Cannot Execute Job \"%s\" Error generating job file list, err = %i",
                      jobName.c_str(), listError);
        ReportError(text, true);
        if (IsStandalone()) Finalize();
        return true;
    }
    listWritten_ = true;

    // A parameter file that is named but missing makes the enhancer run without one; RunEnhancer
    // then reports it as missing.
    const bool parameterMissing = !s->parameterFile.empty() && !FileExists(s->parameterFile);
    RunEnhancer(listed, parameterMissing ? std::string() : s->parameterFile);
    if (IsStandalone()) Finalize();
    return true;
}

void CZiridaJob::NoteFolderFiles(const std::string& folder) {
    std::error_code ec;
    // Iteration errors end the walk without a report, so an unreadable subfolder simply adds
    // nothing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string path = folder + "/" + it->path().filename().string();
        struct stat st {};
        // lstat does not follow links: a link to a folder is noted as an entry and is not
        // descended into.
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            NoteFolderFiles(path);
        } else {
            folderFiles_[path] = IdentityOfStat(st);
        }
    }
}

void CZiridaJob::RunEnhancer(const std::vector<std::string>& images, const std::string& parameterFile) {
    CJobSettings* s = Settings();
    const CJobEnvironment& env = Environment();
    const int64_t perImage = env.enhancerTimeoutMsPerImage;
    // For example, 30000 ms per image with 4 images gives 120000 ms. An empty list still gets one
    // image's time, and a negative setting means no limit.
    auto timeoutFor = [perImage](size_t count) -> int64_t {
        if (perImage < 0) return -1;
        return perImage * static_cast<int64_t>(count > 0 ? count : 1);
    };
    std::string program;
    std::string parameters;
    bool result = false;
    uint32_t exitCode = 0;

    if (IsImageJob()) {
        program = WithoutTrailingSlashes(env.ziridaFolder) + "/" + env.ziridaExe;
        // "-k": the enhancer replaces no existing file but the one a line
        // names as the source's own earlier result.
        std::vector<std::string> arguments = {"-l", ListPath(), "-s", "-i", "-k", "-b", s->destination};
        // parameters is only the traced and reported command line; the program receives the
        // arguments vector.
        parameters = "-l " + Quoted(ListPath()) + " -s -i -k -b " + Quoted(s->destination) + " ";
        if (!parameterFile.empty()) {
            arguments.push_back("-p");
            arguments.push_back(parameterFile);
            parameters += " -p " + Quoted(parameterFile);
        }
        Tracef(TRACE_VERBOSE, "Executing \"%s\" with params \"%s\"", program.c_str(), parameters.c_str());
        result = ExecuteFile(program, arguments, Quoted(program) + " " + parameters, exitCode,
                             timeoutFor(images.size()));
        // What the enhancer put back from a run that was killed while it
        // exchanged a file is the user's to know.
        const std::string output = OutputText();
        // Lines are split on '\n' with a trailing '\r' removed, so output with CRLF endings
        // matches too.
        for (size_t start = 0; start < output.size();) {
            size_t end = output.find('\n', start);
            if (end == std::string::npos) end = output.size();
            std::string line = output.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("put back ", 0) == 0) ReportInfo(line);
            start = end + 1;
        }
    } else {
        program = WithoutTrailingSlashes(env.ziridaPdfFolder) + "/" + kZiridaPdfExe;
        // With no parameter file given, zirida.ini in the data folder is passed.
        const std::string parameterPart = parameterFile.empty()
                                              ? WithoutTrailingSlashes(env.ziridaDataFolder) + "/zirida.ini"
                                              : parameterFile;
        if (s->folderMode) {
            const std::string destinationFolder = GetFolderPart(s->destination);
            std::vector<std::string> arguments = {s->source, destinationFolder, parameterPart, "deleteSrc"};
            parameters = Quoted(s->source) + " " + Quoted(destinationFolder) + " " + Quoted(parameterPart) +
                         " deleteSrc";
            const std::string& marker = s->destinationMarker;
            const size_t star = marker.find('*');
            // The part of the marker before '*' goes with "-t" only when '*' is present and not
            // first. For example, "ab*" passes "-t ab".
            if (star != std::string::npos && star > 0) {
                arguments.push_back("-t");
                arguments.push_back(marker.substr(0, star));
                parameters += " -t " + marker.substr(0, star);
            }
            Tracef(TRACE_VERBOSE, "Executing Folder: \"%s\" with params \"%s\"", program.c_str(),
                   parameters.c_str());
            result = ExecuteFile(program, arguments, Quoted(program) + " " + parameters, exitCode,
                                 timeoutFor(images.size()));
        } else {
            // Each image gets its own run with one image's time. result and exitCode end up as the
            // last run's, and exitCode is reset each time because ExecuteFile leaves it unchanged
            // when the start fails.
            const std::string port = std::to_string(GetSlot() + 12000);
            for (const std::string& image : images) {
                std::vector<std::string> arguments = {image, s->destination, parameterPart, "-p", port};
                parameters = Quoted(image) + " " + Quoted(s->destination) + " " + Quoted(parameterPart) +
                             " -p " + port;
                Tracef(TRACE_VERBOSE, "Executing \"%s\" with params \"%s\"", program.c_str(),
                       parameters.c_str());
                exitCode = 0;
                result = ExecuteFile(program, arguments, Quoted(program) + " " + parameters, exitCode,
                                     timeoutFor(1));
            }
        }
    }
    s->runResult = result;
    s->exitCode = exitCode;

    // The missing parameter file is reported first, even when the enhancer also failed. A start
    // ended with ECANCELED is not treated as a start failure and falls through to the later cases.
    if (!s->parameterFile.empty() && parameterFile.empty()) {
        ReportError("Specified Parameter ini-file \"" + s->parameterFile + "\" is missing.", true);
    } else if (!result && startError_ != 0 && startError_ != ECANCELED) {
        // Nothing was tried: the sources stay, and the program waits as for
        // any lasting cause before offering them again.
        const std::string cause = EnhancerStartFailure(program, startError_, startFailedStep_);
        NoteLastingFailure(cause);
        ReportError(cause + " (job \"" + GetName() + "\")");
    } else if (!result && endedByStop_) {
        ReportInfo("Job \"" + GetName() +
                   "\": the enhancer was ended because the program ends; its photos stay in the hot "
                   "folder, and the next start keeps what it wrote");
    } else if (!result) {
        NoteFailure("the enhancer did not finish the batch: " +
                    (childEnd_.empty() ? "it failed" : childEnd_));
        char code[32];
        const int32_t signedCode = static_cast<int32_t>(exitCode);
        // The code is read as signed. For example, 0x80000003 is -2147483645, below -1000, and is
        // printed as "80000003", while exit code 3 prints "3".
        if (signedCode < -1000) {
            std::snprintf(code, sizeof code, "%08x", exitCode);
        } else {
            std::snprintf(code, sizeof code, "%i", signedCode);
        }
        ReportError(
            "Execution Error = " + std::string(code) + ", Cmd = \"" + program + " " + parameters + "\"",
            true);
    }
}
