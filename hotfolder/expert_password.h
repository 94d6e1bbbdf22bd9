// The expert password of the hot-folder program, kept only as a salted
// PBKDF2-SHA-256 hash in the program's settings. The stored form is
// "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>".
#pragma once

#include <string>

// Iterations of a newly made hash.
constexpr int kExpertPasswordIterations = 100000;

// The stored form of password (UTF-16 text, hashed as its UTF-8 bytes) with
// a fresh random salt; empty for an empty password, which means that no
// password is set, or when no random salt could be made.
std::string MakeExpertPasswordHash(const std::u16string& password);

// True when password matches the stored form. A stored form that is empty or
// cannot be read matches nothing.
bool VerifyExpertPassword(const std::u16string& password, const std::string& stored);
