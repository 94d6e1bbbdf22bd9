// One fuzz input through the decode export: the first byte chooses the file
// name the record carries (its extension steers the dispatch), the rest is
// the file. Shared by the libFuzzer entry point and the corpus replay test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "zarada_64.h"

inline int32_t DecodeFuzzInput(const uint8_t* data, size_t size) {
    static const char* const kNames[] = {"fuzz.tif", "fuzz.jpg", "fuzz.dng", "fuzz"};
    if (size < 1 || size - 1 > size_t(INT32_MAX)) return -1;
    std::unique_ptr<AV_Image> img(new AV_Image);
    std::memset(img.get(), 0, sizeof(AV_Image));
    std::snprintf(img->FileName, sizeof img->FileName, "%s", kNames[data[0] % 4]);
    // An exact-size copy, so that a read past the file is caught.
    std::unique_ptr<unsigned char[]> file(new unsigned char[size - 1 ? size - 1 : 1]);
    std::memcpy(file.get(), data + 1, size - 1);
    int32_t result = mickeyplutodagobert(img.get(), file.get(), int32_t(size - 1));
    std::free(img->Data);
    std::free(img->Info.IccInputProfile);
    std::free(img->Info.AlphaData);
    return result;
}
