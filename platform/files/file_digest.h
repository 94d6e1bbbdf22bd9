// SHA-256 digests of file contents, as 64 lower-case hexadecimal digits:
// what tells a file apart from another of the same size and modification
// time (a copy that keeps the time, an edit that restores it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The digest of `size` bytes.
std::string Sha256Hex(const void* data, size_t size);

// The digest of the whole content of the open regular file `fd`, read from
// its start (the file offset is left alone). False with the reason when a
// read fails or the file holds more than maxBytes bytes.
bool Sha256OfOpenFile(int fd, uint64_t maxBytes, std::string& hex, std::string& error);

// The digest of the regular file at `path`; a link, a FIFO, a device or a
// folder is refused without waiting on it.
bool Sha256OfFile(const std::string& path, uint64_t maxBytes, std::string& hex, std::string& error);

// Whether `text` is the form a digest takes here: 64 lower-case
// hexadecimal digits.
bool IsSha256Hex(const std::string& text);

}  // namespace platform
