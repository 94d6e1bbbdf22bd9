// The content digest the ledger keeps of a result (SHA-256 as 64 lowercase
// hexadecimal digits, platform/files/file_digest.h), taken of a file that
// holds still while it is read.
#pragma once

#include <sys/stat.h>

#include <string>

// The digest of the regular file at path (a link is not followed); `noted`
// receives the status it had. False when it is not a regular file, cannot
// be read, or changed (size or modification time) while it was read.
bool ContentDigest(const std::string& path, std::string& digest, struct stat* noted = nullptr);
