// Test helpers: the bytes held by a memory stream, and a memory stream
// holding given bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "zcom_memory_stream.h"

namespace zcom_test {

using Bytes = std::vector<uint8_t>;

inline Bytes BytesOf(const ZcomMemoryStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetLength()); }

inline void Fill(ZcomMemoryStream& s, const Bytes& bytes) {
    s.Clear();
    s.Write(bytes.data(), uint32_t(bytes.size()));
}

}  // namespace zcom_test
