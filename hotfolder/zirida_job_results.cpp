// The enhancer job's end: the result file decides for each source whether it
// is deleted (its output exists), moved unprocessed to the destination or
// left where it is.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "hotfolder/enhancement_result_file.h"
#include "hotfolder/execute.h"
#include "hotfolder/zirida_job.h"
#include "platform/files/move_file.h"

namespace fs = std::filesystem;

namespace {

std::string Trimmed(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Inside the folder by its text: below it, with no "." or ".." component
// that could lead out.
bool IsInside(const std::string& path, const std::string& folder) {
    const std::string prefix = Trimmed(folder) + "/";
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

}  // namespace

bool CZiridaJob::Finalize() {
    CJobSettings* s = Settings();
    if (s == nullptr) return CZiridaExternal::Finalize();
    if (IsImageJob()) {
        const int handled = ReadResults();
        if (s->folderMode && handled == imageCount_) DeleteTree(s->source, true);
        if (handled < 0) return false;
    } else {
        CheckPdfResults();
    }
    return CZiridaExternal::Finalize();
}

int CZiridaJob::ReadResults() {
    CJobSettings* s = Settings();
    if (s->listId.empty()) return -1;
    const std::string path = ResultPath();
    EnhancementResults results;
    if (!ReadEnhancementResults(path, results)) return -1;
    if (!results.complete) {
        ReportError("invalid enhancement result file " + path);
        return -1;
    }
    const std::string source = Trimmed(s->source);
    const std::string destination = Trimmed(s->destination);
    std::set<std::string> handledSources;
    int counted = 0;
    bool failed = false;
    char text[8192];
    for (const EnhancementResultLine& line : results.lines) {
        if (!line.valid) {
            Tracef(TRACE_ERROR, "invalid line in res file %s", line.text.c_str());
            continue;
        }
        // The file is the enhancer's word on this job's sources only: a line
        // naming any other file, a source twice, or an output outside the
        // destination is not acted on.
        if (listed_.count(line.source) == 0 || handledSources.count(line.source) != 0 ||
            !IsInside(line.output, destination)) {
            Tracef(TRACE_ERROR, "line of res file not part of this job, ignored: %s", line.text.c_str());
            continue;
        }
        handledSources.insert(line.source);
        if (line.code == 0 && OutputExists(line.output, line.source)) {
            Tracef(TRACE_VERBOSE, "deleting source file %s after enhancement", line.source.c_str());
            if (std::remove(line.source.c_str()) != 0) {
                std::snprintf(text, sizeof text, "Error deleting Source file %s, error = %i",
                              line.source.c_str(), errno);
                ReportError(text);
            } else {
                ++counted;
            }
            continue;
        }
        Tracef(TRACE_ERROR, "enhancement returned error %d, moving source %s unprocessed", line.code,
               line.source.c_str());
        if (line.code != 0) {
            std::snprintf(text, sizeof text, "Error %i during enhancement of %s", line.code,
                          line.source.c_str());
            ReportError(text);
        }
        if (line.code < -149) {
            failed = true;
            continue;
        }
        const std::string prefix = line.source == source ? source : source + "/";
        const std::string replacement = line.source == source ? destination : destination + "/";
        const std::string target = ReplaceLeadingPrefix(line.source, prefix, replacement);
        const int error = platform::MoveFile(line.source, target, true);
        if (error != 0) {
            std::snprintf(text, sizeof text, "Cannot move unprocessed file '%s' to '%s', error = %i",
                          line.source.c_str(), target.c_str(), error);
            ReportError(text);
            failed = true;
        } else {
            ++counted;
        }
    }
    statistics_ = results.statistics;
    return failed ? -1 : counted;
}

bool CZiridaJob::CheckPdfResults() {
    CJobSettings* s = Settings();
    if (s->folderMode) {
        std::vector<std::string> outputs;
        CollectImages(s->destination, outputs);
        const auto present = static_cast<int32_t>(outputs.size());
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
        const std::string expected = Trimmed(s->destination) + "/" + GetFileName(file);
        std::error_code ec;
        if (fs::exists(expected, ec)) {
            Tracef(TRACE_VERBOSE, "deleting source file %s after enhancement", file.c_str());
            if (std::remove(file.c_str()) != 0) {
                std::snprintf(text, sizeof text, "Error deleting Source file %s, error = %i", file.c_str(),
                              errno);
                ReportError(text);
            }
        } else {
            Tracef(TRACE_WARNING, "destination file %s not found, keeping source %s", expected.c_str(),
                   file.c_str());
        }
    }
    return true;
}
