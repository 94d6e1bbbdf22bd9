/*
 * Turns an enciphered model file into its plain bytes in memory. decryptFile reads the whole file
 * and hands it to decrypt, which derives key and vector from the held phrase, deciphers with one
 * update call and one final call, and returns the plain length. Key material is wiped on every
 * return, and decryptFile wipes the plain buffer after copying it out.
 */
#include "model_file_decryptor.h"

#include "faces/model_files.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <new>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

namespace {

// AES-256 takes a 32-byte key and a 16-byte vector, the cipher's block size.
constexpr int kKeyBytes = 32;
constexpr int kIvBytes = 16;

// Prints OpenSSL's queued errors to standard error.
void PrintOpenSslErrors() { ERR_print_errors_fp(stderr); }

// Key and vector buffers wiped on every path out of decrypt.
struct KeyMaterial {
    unsigned char key[kKeyBytes] = {};
    unsigned char iv[kIvBytes] = {};
    // Runs on every return from decrypt, including the early ones.
    ~KeyMaterial() {
        OPENSSL_cleanse(key, sizeof key);
        OPENSSL_cleanse(iv, sizeof iv);
    }
};

// Frees the cipher context on every return path of decrypt.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

ModelFileDecryptor::ModelFileDecryptor(const std::string& passPhrase) : phrase(passPhrase) {}

ModelFileDecryptor::~ModelFileDecryptor() {
    // Overwrites the phrase's bytes before the string releases its memory.
    if (!phrase.empty()) OPENSSL_cleanse(&phrase[0], phrase.size());
}

// plain is cleared first, so a caller sees null when key derivation fails.
int32_t ModelFileDecryptor::decrypt(const uint8_t* cipher, uint32_t length, uint8_t*& plain) const {
    plain = nullptr;
    KeyMaterial km;
    // Success returns the key length. With no salt and one round, the same phrase always yields
    // the same key and vector.
    if (EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha256(), nullptr,
                       reinterpret_cast<const unsigned char*>(phrase.data()), int(phrase.size()), 1, km.key,
                       km.iv) != kKeyBytes) {
        PrintOpenSslErrors();
        return -1;
    }
    // OpenSSL counts in int: longer files cannot be deciphered in one call.
    if (length > uint32_t(std::numeric_limits<int>::max())) return -3;
    // The plain text is never longer than the cipher text; a zero-length
    // cipher still gets a buffer the caller can free.
    plain = new (std::nothrow) uint8_t[length > 0 ? length : 1];
    if (plain == nullptr) return -1;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> ctx(EVP_CIPHER_CTX_new());
    // From here on, plain stays allocated when a step fails, so the caller must still delete[] it
    // on -2 to -4.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, km.key, km.iv) != 1) {
        PrintOpenSslErrors();
        return -2;
    }
    int updated = 0;
    if (EVP_DecryptUpdate(ctx.get(), plain, &updated, cipher, int(length)) != 1) {
        PrintOpenSslErrors();
        return -3;
    }
    int finished = 0;
    // The final call writes the last block after stripping its padding, directly after the bytes
    // the update call wrote.
    if (EVP_DecryptFinal_ex(ctx.get(), plain + updated, &finished) != 1) {
        PrintOpenSslErrors();
        return -4;
    }
    return int32_t(updated + finished);
}

bool ModelFileDecryptor::decryptFile(const std::string& path, std::vector<uint8_t>& out) const {
    // A missing file returns before `out` is touched.
    if (!fileExists(path)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out.clear();
        return false;
    }
    std::vector<uint8_t> cipher((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size limit matches decrypt's uint32_t length.
    if (in.bad() || cipher.size() > std::numeric_limits<uint32_t>::max()) {
        out.clear();
        return false;
    }
    uint8_t* plain = nullptr;
    const int32_t n = decrypt(cipher.data(), uint32_t(cipher.size()), plain);
    // Takes ownership at once, so the buffer is freed on every path, including the failures where
    // decrypt left it allocated.
    std::unique_ptr<uint8_t[]> owned(plain);
    if (n < 0) {
        out.clear();
        return false;
    }
    out.assign(plain, plain + n);
    // The wipe covers the bytes decrypt could have written. For an empty file, 1 byte is allocated
    // and 0 bytes are wiped.
    OPENSSL_cleanse(plain, cipher.size());
    return true;
}
