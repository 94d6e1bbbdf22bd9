// Deciphers one enciphered model file in memory: AES-256-CBC with PKCS#7
// padding, key and initialisation vector derived from a pass phrase with
// EVP_BytesToKey (SHA-256, no salt, one round), the same as
// "openssl enc -aes-256-cbc -md sha256 -nosalt". Each decryptor holds its
// own copy of the phrase, which it wipes when destroyed; the phrase is never
// printed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ModelFileDecryptor {
  public:
    explicit ModelFileDecryptor(const std::string& passPhrase);
    ~ModelFileDecryptor();
    ModelFileDecryptor(const ModelFileDecryptor&) = delete;
    ModelFileDecryptor& operator=(const ModelFileDecryptor&) = delete;

    // Reads and deciphers the file at `path`. False when it does not exist
    // (`out` untouched), cannot be read or cannot be deciphered (`out`
    // emptied); otherwise `out` holds the plain bytes.
    bool decryptFile(const std::string& path, std::vector<uint8_t>& out) const;

    // Deciphers `length` bytes into a buffer of `length` bytes that the
    // call allocates with new[] and hands to the caller in `plain` (null on
    // -1). Returns the number of plain bytes, or -1 (key derivation or
    // allocation failed), -2 (cipher set-up failed), -3 (update failed),
    // -4 (final block failed: wrong phrase or damaged file). OpenSSL's
    // error queue is printed to standard error on -1 from the derivation
    // and on -2 to -4.
    int32_t decrypt(const uint8_t* cipher, uint32_t length, uint8_t*& plain) const;

  private:
    std::string phrase;
};
