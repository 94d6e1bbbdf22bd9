#include "hotfolder/content_digest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

bool IsContentDigest(const std::string& text) {
    if (text.size() != kContentDigestLength) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool ContentDigest(const std::string& path, std::string& digest, struct stat* noted) {
    digest.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat before {};
    bool ok = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    ok = ok && context != nullptr && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
    // Only the bytes the file had when opened are read: one that grows
    // meanwhile is found changed below.
    std::vector<unsigned char> chunk(1 << 16);
    off_t left = ok ? before.st_size : 0;
    while (ok && left > 0) {
        const ssize_t n = ::read(fd, chunk.data(), static_cast<size_t>(std::min<off_t>(left, chunk.size())));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        ok = EVP_DigestUpdate(context.get(), chunk.data(), static_cast<size_t>(n)) == 1;
        left -= n;
    }
    struct stat after {};
    ok = ok && ::fstat(fd, &after) == 0 && after.st_size == before.st_size &&
         after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
    ::close(fd);
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ok || EVP_DigestFinal_ex(context.get(), bytes, &length) != 1) return false;
    static const char digits[] = "0123456789abcdef";
    for (unsigned int i = 0; i < length; ++i) {
        digest += digits[bytes[i] >> 4];
        digest += digits[bytes[i] & 15];
    }
    if (noted != nullptr) *noted = before;
    return true;
}
