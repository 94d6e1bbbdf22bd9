/*
 * Supplies the default grey, CMYK and Lab profiles. ParseDefaultProfileKeyword turns attached
 * keyword text into a profile type. DefaultProfileCache unpacks the stored grey or CMYK bytes on
 * the first request for that type and keeps them until Free. OpenDefaultProfile opens a Little CMS
 * profile from those bytes, or builds a Lab profile. Failures return null, with a message written
 * for the caller where one applies.
 */
#include "imageio/default_profiles.h"

#include <cstdio>
#include <cstring>

#include "imageio/stored_data.h"
#include "imageio/stored_profiles.h"

bool ParseDefaultProfileKeyword(const unsigned char* bytes, int64_t size, int32_t* type) {
    // The upper bound keeps the copy inside the 32-byte buffer, which is zero-filled, so shorter
    // input ends in zeros.
    if (bytes == nullptr || size < 9 || size > 32) return false;
    char text[32] = {};
    std::memcpy(text, bytes, size_t(size));
    struct Keyword {
        const char* text;
        int32_t type;
    };
    static const Keyword kKeywords[] = {
        {"Use default CMYK", kDefaultProfileCmyk},
        {"Use default Gray", kDefaultProfileGray},
        {"Use Lab", kDefaultProfileLab},
    };
    for (const Keyword& k : kKeywords) {
        // The keyword must fill the buffer up to a terminating zero.
        if (std::strncmp(text, k.text, sizeof(text)) == 0) {
            *type = k.type;
            return true;
        }
    }
    return false;
}

uint8_t* UnpackStoredProfile(const uint8_t* blob, size_t blobSize, uint32_t expected) {
    // At least one byte is requested, so a zero expected length still yields a buffer to decode
    // into.
    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(expected > 0 ? expected : 1));
    if (bytes == nullptr) return nullptr;
    // Only a decode yielding exactly the profile's known length counts; any other count frees the
    // buffer and returns null.
    if (HuffmanCodec::Decode(bytes, expected, blob, blobSize) != int32_t(expected)) {
        std::free(bytes);
        return nullptr;
    }
    return bytes;
}

const uint8_t* DefaultProfileCache::GetData(int32_t type, uint32_t* size) {
    *size = 0;
    std::unique_ptr<uint8_t, FreeDeleter>* slot = nullptr;
    uint32_t* slotSize = nullptr;
    const uint8_t* blob = nullptr;
    size_t blobSize = 0;
    uint32_t expected = 0;
    if (type == kDefaultProfileGray) {
        slot = &gray_;
        slotSize = &graySize_;
        blob = kStoredGrayProfile;
        blobSize = kStoredGrayProfileSize;
        expected = kDefaultGrayProfileLength;
    } else if (type == kDefaultProfileCmyk) {
        slot = &cmyk_;
        slotSize = &cmykSize_;
        blob = kStoredCmykProfile;
        blobSize = kStoredCmykProfileSize;
        expected = kDefaultCmykProfileLength;
    } else {
        return nullptr;
    }
    // A failed unpack leaves the slot empty, so the next request tries again; a success is reused
    // until Free.
    if (!*slot) {
        slot->reset(UnpackStoredProfile(blob, blobSize, expected));
        if (!*slot) return nullptr;
        *slotSize = expected;
    }
    *size = *slotSize;
    return slot->get();
}

void DefaultProfileCache::Free() {
    gray_.reset();
    graySize_ = 0;
    cmyk_.reset();
    cmykSize_ = 0;
}

cmsHPROFILE OpenDefaultProfile(DefaultProfileCache& cache, cmsContext context, int32_t type, char* message,
                               size_t messageSize) {
    if (type == kDefaultProfileGray || type == kDefaultProfileCmyk) {
        const char* name = type == kDefaultProfileGray ? "Gray" : "CMYK";
        uint32_t size = 0;
        const uint8_t* bytes = cache.GetData(type, &size);
        if (bytes == nullptr) {
            std::snprintf(message, messageSize,
                          "unexpected memory alloc. error or decompress error with %s default profile", name);
            return nullptr;
        }
        cmsHPROFILE profile = cmsOpenProfileFromMemTHR(context, bytes, size);
        if (profile == nullptr) std::snprintf(message, messageSize, "Open default %s profile failed", name);
        return profile;
    }
    if (type == kDefaultProfileLab) {
        // The Lab profile is built rather than stored, with a D65 white point; its failure writes
        // no message.
        const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
        return cmsCreateLab2ProfileTHR(context, &d65);
    }
    // Any other type gives null without a message.
    return nullptr;
}
