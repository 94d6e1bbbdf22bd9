#include "enhancer_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "enhancer_codes.h"
#include "file_io.h"
#include "image_enhancer.h"
#include "image_list.h"
#include "output_names.h"
#include "platform/files/file_digest.h"
#include "result_file.h"
#include "run_ending.h"
#include "zarada_64.h"

// The build says whether the library carries the face detector's networks;
// without them no face is ever found, which the progress says once.
#ifndef ZIRIDA_FACE_NETWORKS
#define ZIRIDA_FACE_NETWORKS 1
#endif

namespace {

constexpr bool kFaceNetworksBuiltIn = ZIRIDA_FACE_NETWORKS != 0;

std::string Fixed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// What the run did with the source, for the progress line, in words that
// hold wherever the program runs: it moves no source (what a hot folder
// then does with one is the hot folder's to say); the code and the reason
// tell why.
const char* Disposal(int32_t code) { return code == 0 ? "enhanced" : "not enhanced"; }

// One source whatever happens to it: a failure that escapes the enhancer
// (no memory for a huge photo) becomes this source's code, so that every
// other line of the list is still done and reported.
ImageOutcome EnhanceOne(CImageEnhancer& enhancer, const std::string& source, const std::string& output,
                        OutputPlacer& placer) {
    const auto start = std::chrono::steady_clock::now();
    std::string why;
    try {
        return enhancer.Enhance(source, output, &placer);
    } catch (const std::bad_alloc&) {
        why = "not enough memory to enhance the source";
    } catch (const std::exception& e) {
        why = std::string("the source could not be enhanced: ") + e.what();
    }
    ImageOutcome outcome;
    outcome.code = kSourceUnreadable;
    outcome.output = output;
    outcome.description = why;
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

// The names of one list line, decided as its output is written; the line
// goes into the journal as soon as the output has its name.
class LinePlacer : public OutputPlacer {
  public:
    LinePlacer(OutputNames& names, const ImageListEntry& entry, ResultJournal& journal)
        : names_(names), entry_(entry), journal_(journal) {}
    Result Place(const void* data, size_t size, int32_t format, std::string& path,
                 std::string& error) override {
        const auto named = [this](const std::string& output, const std::string& sha256) {
            journaled_ = true;
            outputSha256_ = sha256;
            journalWritten_ =
                journal_.Append({0, entry_.source, output, sourceSha256_, outputSha256_}, journalError_);
        };
        const auto kept = [this](const std::string& note) {
            if (std::find(kept_.begin(), kept_.end(), note) == kept_.end()) kept_.push_back(note);
        };
        return names_.Place(entry_, data, size, format, path, error, named, kept);
    }
    void SourceRead(const void* data, size_t size) override {
        sourceSha256_ = platform::Sha256Hex(data, size);
    }
    const std::string& SourceSha256() const { return sourceSha256_; }
    const std::string& OutputSha256() const { return outputSha256_; }
    // Whether the line went into the journal, and whether that worked.
    bool Journaled() const { return journaled_; }
    bool JournalWritten(std::string& error) const {
        error = journalError_;
        return journalWritten_;
    }
    // "PATH: WHY" of each existing file kept because it is not the recorded result.
    const std::vector<std::string>& Kept() const { return kept_; }

  private:
    OutputNames& names_;
    const ImageListEntry& entry_;
    ResultJournal& journal_;
    bool journaled_ = false;
    bool journalWritten_ = false;
    std::string journalError_;
    std::string sourceSha256_, outputSha256_;
    std::vector<std::string> kept_;
};

// What the run's parameters were, for a later try to compare with the ones
// in force: the SHA-256 of the parameter file, "none" without one.
std::string ParameterDigest(const std::string& parFile) {
    if (parFile.empty()) return "none";
    std::string digest, error;
    return platform::Sha256OfFile(parFile, kMaxParameterFileBytes, digest, error) ? digest : "unknown";
}

}  // namespace

int RunEnhancer(const EnhancerRunOptions& options, std::ostream& progress, std::ostream& errors) {
    // Before the library starts any thread: they all leave the two signals
    // to the thread that ends the run between commits.
    run_ending::EndOnSignals();
    std::vector<ImageListEntry> entries;
    std::string error;
    if (!ReadImageList(options.listPath, entries, error)) {
        errors << "ZiridaCommandline: cannot read the image list: " << error << "\n";
        return kExitListUnreadable;
    }
    OutputSettings settings;
    if (!options.parFile.empty() && !ReadOutputSettings(options.parFile, settings)) {
        errors << "ZiridaCommandline: cannot read the parameter file " << options.parFile << "\n";
        return kExitSetupFailed;
    }
    std::unique_ptr<CImageEnhancer> enhancer = CImageEnhancer::Create(options.parFile, settings, error);
    if (!enhancer) {
        errors << "ZiridaCommandline: " << error << "\n";
        return kExitSetupFailed;
    }

    progress << donaldtracktick() << "\n";
    if (!enhancer->SettingsNote().empty()) progress << "warning: " << enhancer->SettingsNote() << "\n";
    progress.flush();

    std::vector<std::string> listedOutputs;
    for (const ImageListEntry& entry : entries)
        if (entry.valid) listedOutputs.push_back(entry.output);
    OutputNames outputNames(listedOutputs, options.keepExisting);
    // A run that was killed may have left the hidden part of an output (and
    // a copy of it cut off under the output's name), a name probe, or a
    // file it was taking from under a name; an older run a placeholder.
    // A file the settling could not put back is said with where it stays.
    std::vector<platform::SettledFile> settled;
    RemoveStaleTemporaryFiles(listedOutputs, &settled);
    for (const platform::SettledFile& file : settled)
        progress << (file.kind == platform::SettledFile::Kind::kLeft ? "warning: " : "put back ")
                 << platform::SettledFileText(file) << "\n";

    const std::vector<std::string> freeLines = {
        donaldtracktick(),
        "Images in list: " + std::to_string(entries.size()),
        std::string("Parameters: ") + (options.parFile.empty() ? "library defaults" : "parameter file"),
        std::string(kParameterDigestKey) + ParameterDigest(options.parFile),
    };
    const std::string resultPath = ResultFilePath(options.listPath);
    // No photo is enhanced without a journal to note its output in.
    ResultJournal journal;
    if (!journal.Start(resultPath, freeLines, error)) {
        errors << "ZiridaCommandline: cannot write the result file: " << error << "\n";
        return kExitResultNotWritten;
    }

    std::vector<ResultLine> lines;
    ResultSummary summary;
    double enhancedMegapixels = 0.0;
    const size_t count = entries.size();
    bool noFaceNetworksSaid = false;
    bool noLandmarkNetworkSaid = false;
    for (size_t i = 0; i < count; ++i) {
        const ImageListEntry& entry = entries[i];
        ResultLine line;
        ImageOutcome outcome;
        bool journaled = false;
        if (entry.valid) {
            LinePlacer placer(outputNames, entry, journal);
            outcome = EnhanceOne(*enhancer, entry.source, entry.output, placer);
            line.source = entry.source;
            line.output = outcome.output;
            line.sourceSha256 = placer.SourceSha256();
            line.outputSha256 = placer.OutputSha256();
            for (const std::string& note : placer.Kept()) progress << "kept " << note << "; not replaced\n";
            journaled = placer.Journaled();
            if (journaled && !placer.JournalWritten(error)) {
                errors << "ZiridaCommandline: cannot note a result in the result file: " << error << "\n";
                return kExitResultNotWritten;
            }
        } else {
            // Written back as it stood, split at its first bar (with an
            // empty output when it has none), under a code that makes the
            // hot folder leave every file alone.
            outcome.code = kListLineInvalid;
            outcome.description = "the list line does not hold one source and one output";
            const size_t bar = entry.line.find('|');
            line.source = entry.line.substr(0, bar);
            if (bar != std::string::npos) line.output = entry.line.substr(bar + 1);
        }
        line.code = outcome.code;
        lines.push_back(line);
        if (!journaled && !journal.Append(line, error)) {
            errors << "ZiridaCommandline: cannot note a result in the result file: " << error << "\n";
            return kExitResultNotWritten;
        }

        summary.totalSeconds += outcome.seconds;
        if (outcome.code == 0) {
            ++summary.processed;
            enhancedMegapixels += double(outcome.width) * double(outcome.height) / 1048576.0;
        } else {
            ++summary.errors;
        }

        progress << "image " << (i + 1) << "/" << count << ": " << Disposal(outcome.code) << " (code "
                 << outcome.code << ") " << (entry.valid ? entry.source : entry.line);
        if (outcome.code == 0) progress << " -> " << outcome.output;
        progress << ": " << outcome.description;
        if (outcome.code == 0 && !kFaceNetworksBuiltIn && !noFaceNetworksSaid) {
            progress << ", no face networks in this build";
            noFaceNetworksSaid = true;
        }
        if (outcome.code == 0 && outcome.faceWithoutEyes && !noLandmarkNetworkSaid) {
            progress << ", eyes not searched: the facial landmark network could not be loaded";
            noLandmarkNetworkSaid = true;
        }
        if (outcome.code == 0)
            progress << "; library " << Fixed("%.2f", outcome.librarySeconds) << " s, total "
                     << Fixed("%.2f", outcome.seconds) << " s";
        progress << "\n";
        progress.flush();
    }

    const int32_t all = summary.processed + summary.errors;
    if (all > 0) summary.secondsPerImage = summary.totalSeconds / all;
    if (summary.processed > 0) summary.averageMegapixels = enhancedMegapixels / summary.processed;
    if (summary.totalSeconds > 0.0) summary.megapixelsPerSecond = enhancedMegapixels / summary.totalSeconds;

    if (!WriteResultFile(resultPath, freeLines, lines, summary, error)) {
        errors << "ZiridaCommandline: cannot write the result file: " << error << "\n";
        return kExitResultNotWritten;
    }
    run_ending::Completed();
    progress << "processed " << summary.processed << ", errors " << summary.errors << ", "
             << Fixed("%.2f", summary.totalSeconds) << " s; results in " << resultPath << "\n";
    progress.flush();
    return kExitCompleted;
}
