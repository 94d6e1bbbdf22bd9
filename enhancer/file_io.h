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

// Removes the hidden temporary files WriteFileAtomically leaves beside
// `path` when the process is killed before the rename; the number removed.
int RemoveStaleTemporaryFiles(const std::string& path);

// True when both paths name one existing file (the same device and inode).
bool IsSameFile(const std::string& a, const std::string& b);
