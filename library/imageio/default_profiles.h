// Default ICC profiles: the keywords a caller may write in place of profile
// bytes, the cache of the unpacked stored profiles and their opening.
#pragma once

#include <lcms2.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// Profile types, numbered like the colour orders they serve.
constexpr int32_t kDefaultProfileGray = 2;  // AV_Gray
constexpr int32_t kDefaultProfileCmyk = 3;  // AV_CMYK
constexpr int32_t kDefaultProfileLab = 4;   // AV_Lab

// True, with the type in *type, when `size` is 9 to 32 bytes and the bytes,
// zero-extended to 32, equal "Use default CMYK", "Use default Gray" or
// "Use Lab" (checked in that order); *type is untouched otherwise.
bool ParseDefaultProfileKeyword(const unsigned char* bytes, int64_t size, int32_t* type);

// Unpacks a stored profile block; the bytes count only when they unpack to
// exactly `expected` bytes. Returns a malloc'd buffer or null.
uint8_t* UnpackStoredProfile(const uint8_t* blob, size_t blobSize, uint32_t expected);

// The unpacked stored grey and CMYK profiles, unpacked on first use and kept
// until Free (called at the start of each image's set-up and on destruction).
class DefaultProfileCache {
  public:
    // Bytes of the default profile of `type` (grey or CMYK) and their size,
    // or null with size 0 for other types or when unpacking fails.
    const uint8_t* GetData(int32_t type, uint32_t* size);
    void Free();

  private:
    struct FreeDeleter {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, FreeDeleter> gray_;
    uint32_t graySize_ = 0;
    std::unique_ptr<uint8_t, FreeDeleter> cmyk_;
    uint32_t cmykSize_ = 0;
};

// Opens the default profile of `type` in the Little CMS context: grey and
// CMYK from the cache, Lab as the version-2 Lab identity profile for D65.
// Returns null for other types (no message) and on failure, then with a
// message in `message` (a text of `messageSize` bytes).
cmsHPROFILE OpenDefaultProfile(DefaultProfileCache& cache, cmsContext context, int32_t type, char* message,
                               size_t messageSize);
