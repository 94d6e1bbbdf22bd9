// Folder job, directory-importer job and the file utilities of the jobs.
#include "hotfolder/zirida_external.h"

#include "hotfolder/daily_log.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hotfolder/execute.h"
#include "hotfolder/folder_job_record.h"
#include "hotfolder/move_entry.h"
#include "platform/files/file_services.h"
#include "platform/files/move_file.h"
#include "platform/files/temporary_name.h"
#include "platform/guid/guid.h"

namespace fs = std::filesystem;

namespace {

// Suffix that turns a waiting trigger's path into the path of its record, a file beside it that
// holds the trigger's original path; RestoreSavedTriggers finds records by this ending.
constexpr const char* kTriggerRecordSuffix = ".origin";

// Converts UTF-8 bytes to UTF-16 through QString, the string form that the ZcomContainer setters
// take here.
std::u16string Wide(const std::string& utf8) { return QString::fromStdString(utf8).toStdU16String(); }

// A null pointer gives an empty string.
std::string Narrow(const char16_t* wide) {
    return wide != nullptr ? QString::fromStdU16String(wide).toStdString() : std::string();
}

// printf-style formatting into a std::string; the attribute lets the compiler check the arguments
// against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char small[512];
    va_list copy;
    // vsnprintf consumes the va_list it is given, so the first, measuring pass uses a copy and
    // args stays usable for a second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string text;
    // A negative count means formatting failed, and the result is then empty.
    if (n < 0) {
        text.clear();
    } else if (static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else {
        // The text is too long for the stack buffer. n counts characters without the terminator,
        // so a 600-character result is written into 601 bytes and then cut back to 600.
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return text;
}

// Monotonic tick count of the steady clock, used here to make file names differ. Its unit follows
// the clock's period and it bears no relation to wall time.
long long ClockTicks() {
    return static_cast<long long>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Strips every trailing slash but keeps a lone root: "/out//" gives "/out", and "/" stays "/".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Drops leading and trailing whitespace; text made only of whitespace gives an empty string.
std::string Trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// Any error, including a missing path, reads as not a folder. A link to a folder counts as a
// folder because is_directory follows links.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

}  // namespace

// Builds a name from a marker. An empty marker leaves the name alone. A marker that starts with a
// star and has text after it appends that text, so "*_tmp" on "order7" gives "order7_tmp".
// Otherwise the part before the star, or the whole marker when it has no star, goes in front, so
// "new_*" gives "new_order7".
std::string DecoratedName(const std::string& name, const std::string& marker) {
    if (marker.empty()) return name;
    const size_t star = marker.find('*');
    if (star != std::string::npos && star + 1 < marker.size()) return name + marker.substr(1);
    return marker.substr(0, star) + name;
}

// Matching is by characters, not by path components, so prefix "/in" also matches "/inbox/a". An
// empty prefix, or one that does not match, returns the path unchanged.
std::string ReplaceLeadingPrefix(const std::string& path, const std::string& prefix,
                                 const std::string& replacement) {
    if (prefix.empty() || path.compare(0, prefix.size(), prefix) != 0) return path;
    return replacement + path.substr(prefix.size());
}

// The record of a waiting trigger lives beside it, under the trigger's name plus the suffix.
std::string SavedTriggerRecord(const std::string& temporaryTrigger) {
    return temporaryTrigger + kTriggerRecordSuffix;
}

// Puts back every trigger in the trigger folder that still has a record and returns how many went
// back. All records are listed first and restored afterwards, so moving and removing files does
// not disturb the directory iteration. A listing error ends the scan with the records gathered so
// far.
int RestoreSavedTriggers(const std::string& triggerFolder) {
    int restored = 0;
    std::error_code ec;
    std::vector<std::string> records;
    for (fs::directory_iterator it(triggerFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string path = it->path().string();
        const std::string suffix = kTriggerRecordSuffix;
        if (path.size() > suffix.size() &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            records.push_back(path);
    }
    // Cutting the suffix off the record's path gives the waiting trigger's path; each success
    // counts one.
    for (const std::string& record : records)
        restored += RestoreSavedTrigger(record.substr(
                        0, record.size() - std::char_traits<char>::length(kTriggerRecordSuffix)))
                        ? 1
                        : 0;
    return restored;
}

// Reads the record first; a missing record reads as empty. The origin is handed out before any
// check, so the caller learns it even when the restore fails.
bool RestoreSavedTrigger(const std::string& kept, std::string* why, std::string* origin) {
    std::error_code ec;
    const std::string record = SavedTriggerRecord(kept);
    std::ifstream in(record, std::ios::binary);
    std::string from((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (origin != nullptr) *origin = from;
    // A trigger that is gone leaves nothing to restore, so its record goes too. In the other
    // failing cases the trigger and its record both stay for a later try.
    if (!fs::exists(kept, ec)) {
        fs::remove(record, ec);
        if (why != nullptr) *why = "it is gone";
        return false;
    }
    if (from.empty()) {
        if (why != nullptr) *why = "its record does not say where it came from";
        return false;
    }
    // The trigger returns only into its original folder, which is never recreated. For an origin
    // of "/hot/in/order7/go" that folder is "/hot/in/order7".
    if (!IsFolder(CZiridaExternal::GetFolderPart(from))) {
        if (why != nullptr) *why = "its folder is gone";
        return false;
    }
    // EEXIST is reported as a name clash; any other error number is given by its system message.
    const int error = platform::MoveFile(kept, from, false);
    if (error != 0) {
        if (why != nullptr)
            *why = error == EEXIST ? std::string("a file of that name is there") : std::strerror(error);
        return false;
    }
    // The record goes only after the trigger is back in place.
    fs::remove(record, ec);
    return true;
}

// The job environment, which holds the trigger and importer folders used below, is copied from the
// executor; without an executor it keeps its default value.
CZiridaExternal::CZiridaExternal(CExecute* executor, std::string name, std::unique_ptr<CJobSettings> settings)
    : CExecJob(executor, std::move(name), std::move(settings)) {
    if (executor != nullptr) environment_ = executor->GetJobEnvironment();
}

// Nothing is formatted when there is no trace handle. vsnprintf cuts the text at 4095 characters,
// and the text is escaped before it is traced.
void CZiridaExternal::Tracef(int category, const char* format, ...) const {
    CTraceQvt* trace = TraceHandle();
    if (trace == nullptr) return;
    va_list args;
    va_start(args, format);
    char text[4096];
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The record may carry file names, which may hold any byte.
    trace->TraceText(category, EscapeTraceText(text).c_str());
}

// Event 5 carries the error text, and with stopRequest the stop rule is also consulted. Without an
// executor the error is dropped.
void CZiridaExternal::ReportError(const std::string& text, bool stopRequest) {
    CExecute* executor = Executor();
    if (executor == nullptr) return;
    executor->OnEvent(5, text, this);
    if (stopRequest) RequestStopAfterError();
}

// Event 7 is raised only when the executor is set to stop after an error.
void CZiridaExternal::RequestStopAfterError() {
    CExecute* executor = Executor();
    if (executor != nullptr && executor->GetStopAfterError()) executor->OnEvent(7, "Execute Error", this);
}

// Event 6 carries an information text.
void CZiridaExternal::ReportInfo(const std::string& text) {
    if (Executor() != nullptr) Executor()->OnEvent(6, text, this);
}

// Event 1, with an empty text, reports the image count.
void CZiridaExternal::ReportImageCount() {
    if (Executor() != nullptr) Executor()->OnEvent(1, std::string(), this);
}

// Only the file's extension is compared. It is lower-cased and checked against each
// comma-separated entry of fileTypes after trimming. The entries themselves are not lower-cased,
// so only lower-case entries can match. For example, "Photo.JPG" against "jpg, tif" matches on
// "jpg". Without settings nothing is supported, not even a name without an extension.
bool CZiridaExternal::IsSupported(const std::string& fileName) const {
    std::string extension = GetExtension(fileName);
    if (Settings() == nullptr) return false;
    // A name without extension may be any image: the enhancer decides.
    if (extension.empty()) return true;
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::stringstream types(Settings()->fileTypes);
    for (std::string type; std::getline(types, type, ',');) {
        if (Trimmed(type) == extension) return true;
    }
    return false;
}

// Trailing slashes are dropped first, so "/a/b/" gives "b"; a path without a slash is returned
// whole.
std::string CZiridaExternal::GetFileName(const std::string& path) {
    const std::string trimmed = WithoutTrailingSlash(path);
    const size_t slash = trimmed.find_last_of('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// Only the part after the last dot of the file name counts. "scan.tar.gz" gives "gz" and ".hidden"
// gives "hidden", while "scan." and "scan" give an empty extension.
std::string CZiridaExternal::GetExtension(const std::string& path) {
    const std::string name = GetFileName(path);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Unlike GetFileName, this keeps trailing slashes, so "/a/b/" gives "/a/b". A file in the root
// gives "/", and a bare name gives an empty string.
std::string CZiridaExternal::GetFolderPart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Copies an unsupported entry the same way as any other entry.
int CZiridaExternal::CopyUnsupported(const std::string& from, const std::string& to) {
    return CopyEntry(from, to);
}

// Copies the files of source into target, creating target's last level when it is missing, and
// returns false when anything was not copied. firstFileError_ keeps only the first error number
// across calls.
bool CZiridaExternal::CopyTree(const std::string& source, const std::string& target, bool recursive,
                               bool copyAll, bool copyUnsupported) {
    std::error_code ec;
    if (!fs::is_directory(source, ec)) {
        const int error = ec ? ec.value() : ENOTDIR;
        if (firstFileError_ == 0) firstFileError_ = error;
        ReportError(Format("error reading source folder %s, error = %i", source.c_str(), error));
        return false;
    }
    // An existing target folder is reused. create_directory makes only the last level, so target's
    // parent must already exist.
    if (!fs::is_directory(target, ec) && !fs::create_directory(target, ec)) {
        if (firstFileError_ == 0) firstFileError_ = ec.value();
        ReportError(Format("cannot create destination folder %s, error = %i", target.c_str(), ec.value()));
        return false;
    }
    fs::directory_iterator it(source, ec);
    if (ec) {
        if (firstFileError_ == 0) firstFileError_ = ec.value();
        ReportError(Format("Invalid File Handle. GetLastError reports %d", ec.value()));
        return false;
    }
    bool complete = true;
    // Each entry is visited only after increment reports no error, so a listing error stops the
    // loop and is reported after it.
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // A folder job's records are never copied: the folder's stays with
        // it, and a delivery record (of a folder delivered into this hot
        // folder) is no file of the job's.
        if (name == kFolderJobRecordName || name == kDeliveryRecordName) continue;
        const std::string from = source + "/" + name;
        const std::string to = target + "/" + name;
        std::error_code typeError;
        // Only real folders are descended into; a link to a folder is handled below as a file. A
        // failing subfolder marks the copy incomplete, but the remaining entries are still copied.
        if (it->is_directory(typeError) && !it->is_symlink(typeError)) {
            if (recursive && !CopyTree(from, to, recursive, copyAll, copyUnsupported)) complete = false;
            continue;
        }
        // A link counts as unsupported and is copied as the link.
        const bool link = it->is_symlink(typeError);
        // With copyAll, every entry is copied. Otherwise an entry is copied only when
        // copyUnsupported is set and the entry is unsupported or a link. For example, with copyAll
        // false and copyUnsupported true, "a.jpg" is skipped when "jpg" is in fileTypes, and
        // "notes.txt" is copied.
        if (!copyAll && ((IsSupported(name) && !link) || !copyUnsupported)) continue;
        const int error = copyAll ? CopyEntry(from, to) : CopyUnsupported(from, to);
        if (error != 0) {
            if (firstFileError_ == 0) firstFileError_ = error;
            ReportError(Format("cannot copy file '%s' to '%s', error = %i", from.c_str(), to.c_str(), error));
            complete = false;
        }
    }
    // The listing stopped early, so the later entries were not copied.
    if (ec) {
        ReportError(Format("Invalid File Handle. GetLastError reports %d", ec.value()));
        complete = false;
    }
    return complete;
}

// Deletes the folder's files, its subfolders too when recursive is set, and then the folder
// itself. It returns false only when folder is not a real folder. Otherwise it returns true, even
// when something could not be removed.
bool CZiridaExternal::DeleteTree(const std::string& folder, bool recursive) {
    std::error_code ec;
    // symlink_status keeps a link to a folder from counting as a folder, so a link's target is
    // never emptied.
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return false;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        // When the folder cannot be listed, only the final removal is tried, and that fails if the
        // folder is not empty.
        std::printf("Invalid File Handle. GetLastError reports %d\n", ec.value());
    } else {
        std::vector<fs::path> entries;
        // The whole listing is taken before any removal, so that removing entries does not disturb
        // the iteration.
        for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
        for (const fs::path& entry : entries) {
            std::error_code typeError;
            if (fs::is_directory(fs::symlink_status(entry, typeError))) {
                // Failures inside subfolders are reported there but do not change this result.
                // Without recursive, the subfolder stays, and so does this folder.
                if (recursive) DeleteTree(entry.string(), recursive);
                continue;
            }
            std::error_code removeError;
            // remove returns false without an error when the entry is already gone, so only real
            // errors are reported.
            if (!fs::remove(entry, removeError) && removeError) {
                if (firstFileError_ == 0) firstFileError_ = removeError.value();
                ReportError(Format("cannot delete file '%s', error = %i", entry.string().c_str(),
                                   removeError.value()));
            }
        }
    }
    // The folder's own removal error is ignored; the removal fails whenever anything is left
    // inside.
    fs::remove(folder, ec);
    return true;
}

// Gathers the full paths of supported files into images, depth first through real subfolders, and
// never takes links. A folder that cannot be listed is skipped after a message on standard output.
void CZiridaExternal::CollectImages(const std::string& folder, std::vector<std::string>& images) const {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        std::printf("Invalid File Handle. GetLastError reports %d\n", ec.value());
        return;
    }
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (it->is_directory(typeError) && !it->is_symlink(typeError)) {
            CollectImages(folder + "/" + name, images);
        } else if (IsSupported(name) && !it->is_symlink(typeError)) {
            images.push_back(folder + "/" + name);
        }
    }
}

// Adds one container entry per image, keyed by counter. The counter is advanced, so several calls
// number their entries in one sequence.
void CZiridaExternal::CollectImages(ZcomContainer& container, const std::string& folder,
                                    uint32_t& counter) const {
    std::vector<std::string> images;
    CollectImages(folder, images);
    for (const std::string& image : images) {
        ZcomContainer entry;
        entry.SetWString("ImagePath", Wide(image).c_str());
        container.SetContainer(counter++, entry);
    }
}

// Fixes the folder job's destination and moves its trigger aside before the run. A job that
// already has a temporary trigger returns at once, so its destination is not extended a second
// time.
bool CZiridaExternal::Initialize() {
    CJobSettings* s = Settings();
    if (s == nullptr || !s->folderMode || !s->temporaryTrigger.empty()) return true;
    const std::string sourceName = GetFileName(s->source);
    // The destination becomes a subfolder named after the source. With source "/hot/in/order7/",
    // destination "/out" and marker "*_tmp", an image job gets "/out/order7_tmp" and any other job
    // gets "/out/order7".
    s->destination = WithoutTrailingSlash(s->destination) + "/";
    if (IsImageJob()) {
        s->destination += DecoratedName(sourceName, s->destinationMarker);
    } else {
        s->destination += sourceName;
    }
    if (s->trigger.empty()) return true;

    const std::string triggerFolder = WithoutTrailingSlash(environment_.triggerFolder);
    std::error_code ec;
    fs::create_directories(triggerFolder, ec);
    // A trigger folder that already exists is accepted.
    if (ec && ec != std::errc::file_exists) {
        ReportError(Format("Cannot create temp folder %s, error = %i", triggerFolder.c_str(), ec.value()));
        return false;
    }
    // The trigger and its record wait under names that fit the trigger
    // folder's limit whatever the length of the trigger's own name.
    const size_t recordSuffix = std::char_traits<char>::length(kTriggerRecordSuffix);
    // The limit is reduced by the suffix's length, so that the record's name (the trigger's name
    // plus the suffix) still fits. The tick prefix makes the names of triggers moved at different
    // ticks differ.
    const size_t limit = platform::FileNameLimit(triggerFolder);
    const std::string temporary = triggerFolder + "/" +
                                  platform::NameWithinLimit(Format("%lld_", ClockTicks()), s->trigger, "",
                                                            limit > recordSuffix ? limit - recordSuffix : 0);
    const std::string origin = WithoutTrailingSlash(s->source) + "/" + s->trigger;
    // The record is in place before the trigger moves, so that a job that
    // never ends still tells where its trigger belongs.
    const char* stage = nullptr;
    // If the record cannot be written or the trigger cannot be moved, the record is removed and
    // temporaryTrigger stays empty, so Finalize has no trigger to deliver.
    int error = platform::ReplaceFileContents(SavedTriggerRecord(temporary),
                                              reinterpret_cast<const unsigned char*>(origin.data()),
                                              origin.size(), stage);
    if (error == 0) error = platform::MoveFile(origin, temporary, false);
    if (error != 0) {
        fs::remove(SavedTriggerRecord(temporary), ec);
        ReportError(Format("Cannot save trigger %s, error = %i", origin.c_str(), error));
        return false;
    }
    // Set only after the trigger has moved; Finalize delivers a trigger only when this is set.
    s->temporaryTrigger = temporary;
    return true;
}

// Moves the source folder's contents to the destination and hands the importer a job file that
// lists the images.
bool CZiridaExternal::Run() {
    CJobSettings* s = Settings();
    if (s == nullptr) return true;
    Tracef(TRACE_VERBOSE, "enhancing folder %s writing results to %s, trigger is %s", s->source.c_str(),
           s->destination.c_str(), s->trigger.c_str());
    // Whatever an earlier try left at the destination is removed first, so the copy starts from an
    // empty folder.
    DeleteTree(s->destination, true);
    // A source whose copy is not complete is never deleted.
    if (CopyTree(s->source, s->destination, true, true, false) && DeleteTree(s->source, true)) {
        // The job description names one order holding every supported image found in the
        // destination.
        ZcomContainer job;
        job.SetWString("Description", u"Directory Importer Batch");
        job.SetUInt("BatchNumber", 0);
        job.SetUInt("ProductId", 401);
        job.SetUShort("Orders", 1);
        ZcomContainer order;
        uint32_t count = 0;
        CollectImages(order, s->destination, count);
        // The image count is stored as an unsigned short.
        order.SetUShort("Images", static_cast<unsigned short>(count));
        order.SetUChar("DeleteImages", 1);
        order.SetUInt("OrderId", 0);
        job.SetContainer(0u, order);
        imageCount_ = static_cast<int32_t>(count);

        std::ostringstream text;
        ZcomContainer::WriteText(text, job);
        const std::string folder = WithoutTrailingSlash(environment_.importerFolder);
        platform::Guid guid;
        // The job file is named after a fresh GUID. When no GUID can be made, or it is nil, the
        // clock ticks are used instead.
        const std::string target = platform::NewGuid(guid) && !guid.IsNil()
                                       ? folder + "/" + platform::GuidText(guid) + ".txt"
                                       : Format("%s/jobfile%lld.txt", folder.c_str(), ClockTicks());
        // Written under a name of its own beside the target and renamed into
        // place: the importer never sees a half-written file, and jobs
        // running at the same time never share the intermediate file.
        const std::string temporary =
            Format("%s/.jobfile-%lld-%p.tmp", folder.c_str(), ClockTicks(), static_cast<const void*>(this));
        const std::string bytes = text.str();
        const char* stage = nullptr;
        int error = platform::ReplaceFileContents(
            temporary, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), stage);
        if (error == 0) error = platform::MoveFile(temporary, target, false);
        // A failed write or move is only traced, and Run still returns true.
        if (error != 0)
            Tracef(TRACE_ERROR, "error moving job file %s, error code = %i", target.c_str(), error);
    }
    // A standalone job finalizes itself right after the run, whether or not the copy succeeded.
    if (IsStandalone()) Finalize();
    return true;
}

// An empty result means the part may be replaced. A trigger is always kept. Other parts are kept
// unless the settings allow overwriting the destination, and they are also kept when there are no
// settings.
std::string CZiridaExternal::WhyKeptInDestination(DestinationPart part, const std::string& path) {
    (void)path;
    const CJobSettings* s = Settings();
    if (part == DestinationPart::kTrigger) return "a file of that name is there";
    if (s == nullptr || !s->overwriteDestination) return "the hot folder does not overwrite its destination";
    return std::string();
}

// Every delivery is accepted here; Finalize renames the destination only when this returns true.
bool CZiridaExternal::NoteDelivery(DestinationPart part, const std::string& path) {
    (void)part;
    (void)path;
    return true;
}

namespace {

// The size is checked before reading, so a file larger than maxBytes is never read; a size error
// also gives false.
bool ReadSmallFile(const std::string& path, uint64_t maxBytes, std::string& bytes) {
    uint64_t size = 0;
    if (platform::FileSize(path, size) != 0 || size > maxBytes) return false;
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
}

}  // namespace

// Moves a waiting trigger into place. Any result other than EEXIST, success included, is returned
// unchanged.
int CZiridaExternal::DeliverTrigger(const std::string& kept, const std::string& target, std::string& why) {
    int error = platform::MoveFile(kept, target, false);
    if (error != EEXIST) return error;
    std::error_code ec;
    uint64_t keptSize = 0;
    uint64_t thereSize = 0;
    // small also requires that the kept file's size could be read.
    const bool small = platform::FileSize(kept, keptSize) == 0 && keptSize <= kMaxComparedTriggerBytes;
    // The same trigger is there already (an earlier job of the folder
    // delivered it): delivered.
    if (small && platform::FileSize(target, thereSize) == 0 && thereSize == keptSize &&
        SameCopy(kept, target)) {
        fs::remove(kept, ec);
        return 0;
    }
    // Replaced only as the rule allows, and only while the file there is
    // the one the rule was asked about.
    const platform::ExistingFile there = platform::ExistingFileAt(target);
    std::string bytes;
    // The WhyKeptInDestination defined here always gives a reason for a trigger, so with it this
    // path ends in EEXIST. A replacement needs a rule that allows it, a target that still exists,
    // and the kept bytes read in full.
    if (!small || !there.exists || !WhyKeptInDestination(DestinationPart::kTrigger, target).empty() ||
        !ReadSmallFile(kept, kMaxComparedTriggerBytes, bytes))
        return EEXIST;
    const char* stage = nullptr;
    error = platform::SaveFileContents(target, reinterpret_cast<const unsigned char*>(bytes.data()),
                                       bytes.size(), there, stage, why);
    // The waiting copy is removed only once the target holds its bytes.
    if (error == 0) fs::remove(kept, ec);
    return error;
}

// Completes a folder job. It delivers the trigger into the destination, marks the destination
// ready, renames an image job's destination to its final name, and drops the trigger's record when
// the trigger stays delivered. The base class's Finalize runs in every case.
bool CZiridaExternal::Finalize() {
    CJobSettings* s = Settings();
    if (s != nullptr && s->folderMode && !destinationAsItIs_) {
        std::error_code ec;
        // Where this try delivered the trigger; its record in the trigger
        // folder goes once the destination has its final name.
        std::string deliveredTrigger;
        if (!s->trigger.empty() && !s->temporaryTrigger.empty()) {
            const std::string target = s->destination + "/" + s->trigger;
            std::string why;
            // The trigger is delivered into the destination under its working name, so the rename
            // below carries it along.
            const int error = DeliverTrigger(s->temporaryTrigger, target, why);
            if (error == 0) {
                deliveredTrigger = target;
                NoteDelivery(DestinationPart::kTrigger, target);
            } else {
                // The trigger and its record stay where they wait; the next
                // start puts the trigger back where it came from.
                triggerNotDelivered_ =
                    Format("the trigger %s cannot be delivered to %s: %s; it waits as %s", s->trigger.c_str(),
                           target.c_str(), why.empty() ? std::strerror(error) : why.c_str(),
                           s->temporaryTrigger.c_str());
                ReportError(Format("Job \"%s\": %s", GetName().c_str(), triggerNotDelivered_.c_str()), true);
            }
        }
        // A destination whose trigger is not there is not ready: it gets no
        // destination trigger.
        if (!s->destinationTrigger.empty() && triggerNotDelivered_.empty()) {
            // A temporary stream creates or empties the destination trigger and closes at once. A
            // failure to create it is not reported.
            std::ofstream(s->destination + "/" + s->destinationTrigger, std::ios::trunc | std::ios::binary);
        }
        if (!s->destinationMarker.empty() && IsImageJob()) {
            // The final name drops the marker: destination "/out/order7_tmp" with source
            // "/hot/in/order7" becomes "/out/order7".
            const std::string final = GetFolderPart(s->destination) + "/" + GetFileName(s->source);
            const std::string why = WhyKeptInDestination(DestinationPart::kFinalFolder, final);
            if (why.empty()) {
                // A folder that the rule allows to be replaced is removed first, so that its name
                // is free for the rename.
                DeleteTree(final, true);
            } else if (fs::exists(fs::symlink_status(final, ec))) {
                Tracef(TRACE_VERBOSE, "%s stays: %s", final.c_str(), why.c_str());
            }
            if (NoteDelivery(DestinationPart::kFinalFolder, final)) {
                fs::rename(s->destination, final, ec);
                if (ec) {
                    // What the job wrote waits under the busy name for the
                    // next try, and the trigger goes back where it waited,
                    // for the folder's next try.
                    Tracef(TRACE_ERROR, "Cannot rename destination folder file '%s', error = %i",
                           s->destination.c_str(), ec.value());
                    finalNameNotTaken_ = s->destination + " cannot be renamed to " + final + " (" +
                                         ec.message() + "): what is there stays, and what the job " +
                                         "wrote waits in " + s->destination + " for its next try. Move " +
                                         final + " away to let it deliver there";
                    NoteFailure(finalNameNotTaken_);
                    RequestStopAfterError();
                    // After a failed rename the trigger sits inside the folder under its busy
                    // name. Once it is moved back to where it waited, deliveredTrigger is cleared
                    // so that its record stays.
                    if (!deliveredTrigger.empty() &&
                        platform::MoveFile(deliveredTrigger, s->temporaryTrigger, false) == 0)
                        deliveredTrigger.clear();
                }
            }
        }
        // A trigger that stays delivered needs no record, so the record is removed.
        if (!deliveredTrigger.empty()) fs::remove(SavedTriggerRecord(s->temporaryTrigger), ec);
    }
    return CExecJob::Finalize();
}

// Writes a folder job's settings and state into the container; any other job writes nothing and
// returns false. The image list is written only when there is no source folder, as NoOfImages
// entries keyed by index.
bool CZiridaExternal::SaveState(ZcomContainer& state) {
    CJobSettings* s = Settings();
    if (s == nullptr || !s->folderMode) return false;
    state.SetWString("Id", Wide(GetName()).c_str());
    state.SetUShort("State", static_cast<unsigned short>(GetState()));
    state.SetWString("Source", Wide(s->source).c_str());
    state.SetWString("Destination", Wide(s->destination).c_str());
    state.SetWString("Trigger", Wide(s->trigger).c_str());
    state.SetWString("TempTrigger", Wide(s->temporaryTrigger).c_str());
    state.SetWString("FileType", Wide(s->fileTypes).c_str());
    state.SetWString("ParameterFile", Wide(s->parameterFile).c_str());
    state.SetWString("DestMarker", Wide(s->destinationMarker).c_str());
    state.SetWString("DestTrigger", Wide(s->destinationTrigger).c_str());
    state.SetUChar("HandleFiles", static_cast<unsigned char>(s->unsupportedHandling));
    state.SetInt("OverwriteDestination", s->overwriteDestination ? 1 : 0);
    if (s->source.empty()) {
        state.SetUInt("NoOfImages", static_cast<unsigned int>(s->files.size()));
        for (uint32_t i = 0; i < s->files.size(); ++i) state.SetWString(i, Wide(s->files[i]).c_str());
    }
    return true;
}

// Rebuilds a job from a container written by SaveState. Missing values read as 0 for State and
// HandleFiles, and as overwrite on for OverwriteDestination.
std::unique_ptr<CExecJob> CZiridaExternal::CreateFromState(CExecute* executor, const ZcomContainer& state) {
    unsigned short savedState = 0;
    state.GetUShort("State", savedState);
    unsigned char handleFiles = 0;
    state.GetUChar("HandleFiles", handleFiles);
    int overwrite = 1;
    state.GetInt("OverwriteDestination", overwrite);
    auto settings = std::make_unique<CJobSettings>(
        true, Narrow(state.GetWString("Source")), Narrow(state.GetWString("Destination")),
        Narrow(state.GetWString("Trigger")), Narrow(state.GetWString("FileType")),
        Narrow(state.GetWString("TempTrigger")), Narrow(state.GetWString("ParameterFile")), handleFiles,
        Narrow(state.GetWString("DestMarker")), Narrow(state.GetWString("DestTrigger")), overwrite != 0);
    // Without a source, the job's images are read back by index, as many as NoOfImages says.
    if (settings->source.empty()) {
        unsigned int count = 0;
        state.GetUInt("NoOfImages", count);
        char index[16];
        for (uint32_t i = 0; i < count; ++i) {
            settings->files.push_back(Narrow(state.GetWString(ZcomContainer::IndexName(i, index))));
        }
    }
    auto job =
        std::make_unique<CZiridaExternal>(executor, Narrow(state.GetWString("Id")), std::move(settings));
    // The saved state is applied only after construction.
    job->SetState(savedState);
    return job;
}
