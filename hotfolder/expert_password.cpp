/*
 * Makes and checks the stored form of the expert password with OpenSSL's PBKDF2-HMAC-SHA-256.
 * Making draws a 16-byte random salt, derives a 32-byte key over the password's UTF-8 bytes and
 * joins scheme, iteration count, salt and key with "$" in lowercase hex. Checking splits a stored
 * form into exactly four parts and bounds the count. It then derives a key of the stored key's
 * length with the stored salt and count and compares the two.
 */
#include "hotfolder/expert_password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "inifile/ini_file.h"

namespace {

constexpr const char* kScheme = "pbkdf2-sha256";
constexpr size_t kSaltBytes = 16;
constexpr size_t kKeyBytes = 32;
// Bounds of the iteration count accepted from a stored form.
constexpr long kMinIterations = 1;
// Verify also caps the count text at eight digits before it reaches this bound.
constexpr long kMaxIterations = 10000000;

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        // High nibble first: the byte 0xA5 becomes "a5".
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool FromHex(const std::string& text, std::vector<uint8_t>& bytes) {
    // Only lowercase hex is read, so "A5" fails as an empty or odd-length text does.
    if (text.empty() || text.size() % 2 != 0) return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int value = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const char c = text[k];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) return false;
            value = value * 16 + d;
        }
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return true;
}

bool Derive(const std::u16string& password, const std::vector<uint8_t>& salt, long iterations, size_t length,
            std::vector<uint8_t>& key) {
    const std::string utf8 = WideToUtf8(password);
    key.assign(length, 0);
    return PKCS5_PBKDF2_HMAC(utf8.data(), static_cast<int>(utf8.size()), salt.data(),
                             static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                             static_cast<int>(length), key.data()) == 1;
}

// Empty parts are kept: "a$$b" gives {"a", "", "b"}, and an empty text gives one empty part, which
// fails the four-part check.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

}  // namespace

std::string MakeExpertPasswordHash(const std::u16string& password) {
    if (password.empty()) return std::string();
    std::vector<uint8_t> salt(kSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return std::string();
    std::vector<uint8_t> key;
    if (!Derive(password, salt, kExpertPasswordIterations, kKeyBytes, key)) return std::string();
    return std::string(kScheme) + "$" + std::to_string(kExpertPasswordIterations) + "$" + Hex(salt) + "$" +
           Hex(key);
}

bool VerifyExpertPassword(const std::u16string& password, const std::string& stored) {
    const std::vector<std::string> parts = Split(stored, '$');
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    if (parts[1].empty() || parts[1].size() > 8 ||
        parts[1].find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long iterations = std::stol(parts[1]);
    if (iterations < kMinIterations || iterations > kMaxIterations) return false;
    std::vector<uint8_t> salt, expected, key;
    // The key length is taken from the stored key and limited to 64 bytes; FromHex already refuses
    // an empty salt or key.
    if (!FromHex(parts[2], salt) || !FromHex(parts[3], expected) || expected.size() > 64) return false;
    if (!Derive(password, salt, iterations, expected.size(), key)) return false;
    // CRYPTO_memcmp takes the same time wherever the bytes differ; key and expected have the same
    // size because Derive was given expected.size().
    return CRYPTO_memcmp(key.data(), expected.data(), key.size()) == 0;
}
