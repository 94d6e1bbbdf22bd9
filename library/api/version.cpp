// The library's version text: product word, version, platform, pointer width
// and build stamp. Encoders write it into every file as the mark by which the
// decoders recognise an image this library has already processed.
#include <cstdio>

#include "zarada_64.h"

namespace {

#ifdef NDEBUG
constexpr const char* kBuildTag = "RLSE";
#else
constexpr const char* kBuildTag = "DBUG";
#endif

const char* VersionText() {
    static const struct Text {
        char bytes[128];
        Text() : bytes{} {
            std::snprintf(bytes, sizeof bytes, "ZIRIDA %i.%02i.%02i %s %lu bit - Build %s %s %s",
                          ZIRIDA_VERSION_MAJOR, ZIRIDA_VERSION_MINOR, ZIRIDA_VERSION_PATCH, "linux",
                          static_cast<unsigned long>(sizeof(void*) * 8), kBuildTag, __DATE__, __TIME__);
        }
    } text;
    return text.bytes;
}

}  // namespace

ZARADA_API const char* donaldtracktick(void) { return VersionText(); }
