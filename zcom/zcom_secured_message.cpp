// Secured regions of a memory stream: 8 random bytes, the payload and the
// RIPEMD-160 digest of both, enciphered together with AES-256 in CFB mode
// (16-byte feedback, zero IV) under the SHA-256 of the pass phrase.
#include <crypto++/aes.h>
#include <crypto++/misc.h>
#include <crypto++/modes.h>
#include <crypto++/osrng.h>
#include <crypto++/ripemd.h>
#include <crypto++/sha.h>

#include <cstring>
#include <mutex>

#include "zcom_memory_stream.h"

namespace {

constexpr uint32_t kRandomBytes = 8;
constexpr uint32_t kDigestBytes = CryptoPP::RIPEMD160::DIGESTSIZE;  // 20
static_assert(kRandomBytes + kDigestBytes == 28, "secured region overhead");

// A null pass phrase is hashed as the empty string.
void MakeKey(const char* pass_phrase, CryptoPP::byte key[CryptoPP::SHA256::DIGESTSIZE]) {
    const char* text = pass_phrase != nullptr ? pass_phrase : "";
    CryptoPP::SHA256().CalculateDigest(key, reinterpret_cast<const CryptoPP::byte*>(text), std::strlen(text));
}

// Enciphers or deciphers in place with a new cipher object on each call, so every region starts
// from the same zero IV. Only the same pass phrase inverts the operation.
void Cipher(const char* pass_phrase, uint8_t* data, size_t n, bool encrypt) {
    CryptoPP::byte key[CryptoPP::SHA256::DIGESTSIZE];
    MakeKey(pass_phrase, key);
    const CryptoPP::byte iv[CryptoPP::AES::BLOCKSIZE] = {};
    if (encrypt) {
        CryptoPP::CFB_Mode<CryptoPP::AES>::Encryption e(key, sizeof key, iv, CryptoPP::AES::BLOCKSIZE);
        e.ProcessData(data, data, n);
    } else {
        CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption d(key, sizeof key, iv, CryptoPP::AES::BLOCKSIZE);
        d.ProcessData(data, data, n);
    }
}

// The automatically seeded pool, reseeded with 32 bytes on creation.
void RandomBytes(uint8_t* out, size_t n) {
    // The pool is built on first use under the mutex and then shared, and each GenerateBlock runs
    // under that mutex.
    static std::mutex mutex;
    static CryptoPP::AutoSeededRandomPool* pool = nullptr;
    std::lock_guard<std::mutex> hold(mutex);
    if (pool == nullptr) {
        static CryptoPP::AutoSeededRandomPool instance(false, 32);
        pool = &instance;
    }
    pool->GenerateBlock(out, n);
}

}  // namespace

// After sealing, the region from offset is [8 random][payload][20-byte digest], all enciphered.
// Bytes before offset stay plain. Example: with 100 payload bytes at offset 4, length grows by 28
// and bytes 4 to 131 are enciphered.
bool ZcomMemoryStream::Seal(const char* pass_phrase, uint32_t offset) {
    // An offset past the data seals an empty payload at the end.
    if (offset > length_) offset = length_;
    uint32_t payload = length_ - offset;
    // The 28 bytes are reserved before region is taken, because EnsureFree may move data_.
    if (!EnsureFree(kRandomBytes + kDigestBytes)) return false;
    uint8_t* region = data_ + offset;
    // memmove is used because the payload shifts right by 8 within its own range.
    std::memmove(region + kRandomBytes, region, payload);
    RandomBytes(region, kRandomBytes);
    CryptoPP::RIPEMD160().CalculateDigest(region + kRandomBytes + payload, region, kRandomBytes + payload);
    length_ += kRandomBytes + kDigestBytes;
    Cipher(pass_phrase, region, payload + kRandomBytes + kDigestBytes, true);
    return true;
}

bool ZcomMemoryStream::Open(const char* pass_phrase, uint32_t offset) {
    // A region shorter than the 28 bytes of overhead cannot have been sealed.
    if (offset > length_ || length_ - offset < kRandomBytes + kDigestBytes) return false;
    uint32_t n = length_ - offset;
    uint8_t* region = data_ + offset;
    Cipher(pass_phrase, region, n, false);
    CryptoPP::byte digest[kDigestBytes];
    CryptoPP::RIPEMD160().CalculateDigest(digest, region, n - kDigestBytes);
    // The digest check fails on a wrong pass phrase or altered bytes; length_ then stays
    // unchanged. VerifyBufsEqual compares without an early exit.
    if (!CryptoPP::VerifyBufsEqual(digest, region + n - kDigestBytes, kDigestBytes)) return false;
    // Drops the random prefix and the trailing digest, leaving the plain payload at offset.
    std::memmove(region, region + kRandomBytes, n - kRandomBytes - kDigestBytes);
    length_ -= kRandomBytes + kDigestBytes;
    // Keeps the read position inside the shortened data.
    if (read_position_ > length_) read_position_ = length_;
    return true;
}
