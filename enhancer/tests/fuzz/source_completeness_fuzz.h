// One fuzz input through the enhancer's completeness check, in the format
// of the decode export's corpus that seeds it: the first byte (there the
// choice of file name) is skipped, the rest is the file. Shared by the
// libFuzzer entry point and the corpus replay test.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "source_completeness.h"

inline std::string CompletenessFuzzInput(const uint8_t* data, size_t size) {
    if (size < 1) return std::string();
    --size;
    // An exact-size copy, so that a read past the file is caught.
    std::unique_ptr<unsigned char[]> file(new unsigned char[size ? size : 1]);
    if (size > 0) std::memcpy(file.get(), data + 1, size);
    return IncompleteSourceReason(file.get(), size);
}
