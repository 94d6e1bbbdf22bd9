// One run of the enhancer over an image list: every entry in order, a
// progress line per image on the output stream, and the result file beside
// the list, written as the run's journal (result_file.h) and replaced by
// the finished file at the end.
#pragma once

#include <ostream>
#include <string>

struct EnhancerRunOptions {
    std::string listPath;
    std::string destination;  // the hot folder's destination; informational
    std::string parFile;      // empty: the library's default parameters
    // No existing file is replaced but the one a list line names as
    // replaceable (image_list.h); a taken name gives a free one.
    bool keepExisting = false;
};

// Exit codes of the program.
constexpr int kExitCompleted = 0;  // every entry handled and the result file written
constexpr int kExitUsage = 1;
constexpr int kExitListUnreadable = 2;
constexpr int kExitSetupFailed = 3;       // parameter file, instance or output profile
constexpr int kExitResultNotWritten = 4;  // also when a line could not be noted in it
// 5: ended by SIGTERM or SIGINT (run_ending.h).

// Runs the list; messages that end the run go to `errors`.
int RunEnhancer(const EnhancerRunOptions& options, std::ostream& progress, std::ostream& errors);
