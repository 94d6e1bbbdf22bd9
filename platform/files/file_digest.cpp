/*
 * Computes SHA-256 digests through OpenSSL's EVP interface and renders them as lower-case hex.
 * Each digest gets its own context from NewContext, fed once for a buffer or piece by piece for a
 * file, and Finish turns the result into text. An empty string stands for failure.
 */
#include "platform/files/file_digest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

Context NewContext() {
    Context context(EVP_MD_CTX_new());
    // A context whose setup fails is freed and returned empty, which callers take as no digest
    // available.
    if (context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) context.reset();
    return context;
}

std::string Finish(EVP_MD_CTX* context) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest, &length) != 1) return std::string();
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size_t(length) * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // Each byte gives two digits, high nibble first: 0xa7 becomes "a7", so a 32-byte digest is
        // 64 characters.
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0xF];
    }
    return hex;
}

}  // namespace

std::string Sha256Hex(const void* data, size_t size) {
    const Context context = NewContext();
    if (!context || EVP_DigestUpdate(context.get(), data, size) != 1) return std::string();
    return Finish(context.get());
}

bool Sha256OfOpenFile(int fd, uint64_t maxBytes, std::string& hex, std::string& error) {
    const Context context = NewContext();
    if (!context) {
        error = "no SHA-256 digest available";
        return false;
    }
    // Read in pieces: a large file never sits in memory whole.
    std::vector<unsigned char> buffer(size_t(1) << 20);
    uint64_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot read the file to digest: ") + std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        offset += uint64_t(n);
        // The limit is checked after counting each read, so a file of exactly maxBytes bytes
        // passes, while one byte more fails once that byte is read.
        if (offset > maxBytes) {
            error = "the file is larger than " + std::to_string(maxBytes) + " bytes";
            return false;
        }
        if (EVP_DigestUpdate(context.get(), buffer.data(), size_t(n)) != 1) {
            error = "the SHA-256 digest failed";
            return false;
        }
    }
    hex = Finish(context.get());
    if (hex.empty()) error = "the SHA-256 digest failed";
    return !hex.empty();
}

bool Sha256OfFile(const std::string& path, uint64_t maxBytes, std::string& hex, std::string& error) {
    // O_NONBLOCK keeps the open of a FIFO from waiting; the S_ISREG check below then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok)
        error = "not a regular file: " + path;
    else
        ok = Sha256OfOpenFile(fd, maxBytes, hex, error);
    ::close(fd);
    return ok;
}

bool IsSha256Hex(const std::string& text) {
    if (text.size() != 64) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace platform
