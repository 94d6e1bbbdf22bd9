// Result codes the enhancer reports for an image besides the library's own.
// The hot folder moves a source whose code is negative unprocessed to the
// destination, but leaves a source in place when the code is below -149:
// every code here is one where moving the source would be wrong or fail.
#pragma once

#include <cstdint>

// The source file could not be read.
constexpr int32_t kSourceUnreadable = -150;
// The enhanced image could not be encoded in the output's format (a JPEG
// wider or higher than libjpeg allows) or written to the output path.
constexpr int32_t kOutputNotWritten = -151;
// The list line does not name exactly one source and one output.
constexpr int32_t kListLineInvalid = -152;
// The output path names the source file itself: writing it would replace
// the source, which the hot folder then deletes as enhanced.
constexpr int32_t kOutputIsSource = -153;
// The source is incomplete or corrupt (cut short, still being written):
// enhancing it would give a damaged photo, moving it would take it from
// under its writer.
constexpr int32_t kSourceIncomplete = -154;
// The file system of the output's folder does not take the output's name
// (FAT and exFAT refuse " * : < > ? \ | and control characters): every
// try would fail alike until the source is renamed.
constexpr int32_t kOutputNameRefused = -155;

// The free line of the result file that says which parameters a run used:
// this key, then the SHA-256 of the parameter file's bytes ("none" for the
// library's defaults, "unknown" when the file could not be read). A later
// try keeps a result only while its parameters are the ones in force.
constexpr char kParameterDigestKey[] = "Parameter file SHA-256: ";
// Most bytes of a parameter file that are digested.
constexpr uint64_t kMaxParameterFileBytes = uint64_t(16) << 20;
