// The SHA-256 digest of a file's content, as 64 lowercase hexadecimal
// digits: what tells one result apart from another file of the same size
// and modification time.
#pragma once

#include <sys/stat.h>

#include <string>

constexpr size_t kContentDigestLength = 64;

// Whether the text is a digest in the form ContentDigest gives.
bool IsContentDigest(const std::string& text);

// The digest of the regular file at path (a link is not followed), read to
// the size it had when opened; `noted` receives that status. False when it
// is not a regular file, cannot be read, or changed (size or modification
// time) while it was read.
bool ContentDigest(const std::string& path, std::string& digest, struct stat* noted = nullptr);
