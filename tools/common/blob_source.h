// Writes packed data as a C++ source file that defines the symbols a
// library header declares. Shared by the build-time data generators.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace blob_source {

// Appends `const uint8_t <name>[]` and `const size_t <name>Size` holding
// the bytes. The array is 4-byte aligned like the blocks it carries.
inline bool WriteArray(std::FILE* f, const std::string& name, const uint8_t* data, size_t size) {
    if (std::fprintf(f, "alignas(4) const uint8_t %s[] = {", name.c_str()) < 0) return false;
    for (size_t i = 0; i < size; ++i) {
        if (std::fprintf(f, "%s0x%02x,", (i % 16 == 0) ? "\n  " : "", data[i]) < 0) return false;
    }
    if (size == 0 && std::fprintf(f, "0") < 0) return false;  // no zero-sized arrays
    return std::fprintf(f, "\n};\nconst size_t %sSize = %zu;\n\n", name.c_str(), size) >= 0;
}

}  // namespace blob_source
