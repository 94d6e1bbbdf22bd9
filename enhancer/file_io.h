// Whole-file reads and crash-safe whole-file writes of the enhancer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads a regular file of at most maxBytes bytes, following links. False
// (and the reason in `error`) when it cannot be opened, is not a regular
// file (a FIFO, a device or a folder: refused without waiting on it), is
// larger or a read fails.
bool ReadWholeFile(const std::string& path, uint64_t maxBytes, std::vector<unsigned char>& bytes,
                   std::string& error);

// Creates the missing folders of `path`, writes the bytes into a new hidden
// file beside it, flushes that to disk and renames it over `path`. An
// existing file at `path` is therefore replaced only by a complete new one,
// and a failure or a crash never leaves a partial file under that name.
// The new file gets the permissions a newly created file would get. False
// (the reason in `error`, the temporary file removed) on any failure.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string& error);

// The hidden name under which WriteFileAtomically writes the file
// `fileName` in a folder whose names hold at most `nameMax` bytes, without
// the six characters mkostemp makes unique: "." + fileName + ".part-" when
// the whole name fits, else the start of fileName (cut before a UTF-8
// character, never inside one) + "~" + 16 hexadecimal digits of a hash of
// the whole fileName + ".part-". Two names differing only past the cut
// therefore have different temporary names.
std::string TemporaryNamePrefix(const std::string& fileName, size_t nameMax);

// Removes the hidden temporary files WriteFileAtomically leaves beside the
// files of `paths` when the process is killed before the rename: regular
// files (not links) whose names are exactly the temporary names of one of
// `paths`. Each folder is listed once however many paths lie in it; the
// number removed.
int RemoveStaleTemporaryFiles(const std::vector<std::string>& paths);

// True when both paths name one existing file (the same device and inode).
bool IsSameFile(const std::string& a, const std::string& b);
