// libFuzzer entry point over the image list and the names of the result file
// (built with -DZIRIDA_BUILD_FUZZ=ON and clang). Seed corpus: the corpus
// folder beside.
#include <cstdlib>

#include "image_list_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ImageListFuzzInput(data, size) != 1) std::abort();
    return 0;
}
