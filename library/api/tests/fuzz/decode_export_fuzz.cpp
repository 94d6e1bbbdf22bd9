// libFuzzer entry point over the decode export (built with
// -DZIRIDA_BUILD_FUZZ=ON and clang). Seed corpus: the corpus folder beside.
#include "decode_export_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodeFuzzInput(data, size);
    return 0;
}
