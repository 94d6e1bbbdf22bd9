// Typed little-endian readers and writers of ZcomStream: each passes the
// value's bytes, least significant first, to Write or Read.
#include "zcom_stream.h"

#include <cstring>

namespace {

// Byte i takes bits 8i to 8i+7, so a uint32_t of 0x11223344 goes out as 44 33 22 11; the whole
// array goes to Write in one call.
template <typename U>
bool WriteLittleEndian(ZcomStream& s, U value) {
    uint8_t bytes[sizeof(U)];
    for (size_t i = 0; i < sizeof(U); ++i) bytes[i] = uint8_t(value >> (8 * i));
    return s.Write(bytes, sizeof(U));
}

// Rebuilds the value in the same byte order; value is left untouched when Read fails.
template <typename U>
bool ReadLittleEndian(ZcomStream& s, U& value) {
    uint8_t bytes[sizeof(U)];
    if (!s.Read(bytes, sizeof(U))) return false;
    U v = 0;
    for (size_t i = 0; i < sizeof(U); ++i) v |= U(bytes[i]) << (8 * i);
    value = v;
    return true;
}

}  // namespace

bool ZcomStream::WritePointer(const void* pointer) {
    // The pointer is widened to 8 bytes whatever the pointer size of the platform, so ReadPointer
    // always takes 8 bytes.
    return WriteLittleEndian(*this, uint64_t(reinterpret_cast<uintptr_t>(pointer)));
}

void* ZcomStream::ReadPointer() {
    uint64_t v = 0;
    // A failed read also yields nullptr, so callers cannot tell it apart from a null pointer that
    // was written.
    if (!ReadLittleEndian(*this, v)) return nullptr;
    return reinterpret_cast<void*>(uintptr_t(v));
}

// Refuses a count above kZcomMaxItemBytes, and also above BytesLeft when that is zero or more; a
// negative BytesLeft means unknown and only the cap applies. With 10 bytes left, 11 fails and sets
// the error, while 10 passes.
bool ZcomStream::AcceptCount(uint64_t bytes) {
    int64_t left = BytesLeft();
    if (bytes > kZcomMaxItemBytes || (left >= 0 && bytes > uint64_t(left))) {
        SetError(ZCOM_ERROR_NOT_CONNECTED);
        return false;
    }
    return true;
}

// The base stream accepts any size.
bool ZcomStream::HoldBuilt(uint64_t) { return true; }

// Only the low bits are kept, so WriteInt16(70000) writes 0x1170.
bool ZcomStream::WriteInt8(int value) { return WriteLittleEndian(*this, uint8_t(value)); }
bool ZcomStream::WriteInt16(int value) { return WriteLittleEndian(*this, uint16_t(value)); }
bool ZcomStream::WriteInt32(int value) { return WriteLittleEndian(*this, uint32_t(value)); }
bool ZcomStream::WriteInt64(int64_t value) { return WriteLittleEndian(*this, uint64_t(value)); }

// The object bytes of the float are copied into an integer, so they go out little-endian like any
// int32.
bool ZcomStream::WriteFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return WriteLittleEndian(*this, bits);
}

bool ZcomStream::WriteDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return WriteLittleEndian(*this, bits);
}

// Converting back to signed yields two's complement, so a read byte of FF gives -1.
bool ZcomStream::ReadInt8(int8_t& value) {
    uint8_t v;
    if (!ReadLittleEndian(*this, v)) return false;
    value = int8_t(v);
    return true;
}

bool ZcomStream::ReadInt16(int16_t& value) {
    uint16_t v;
    if (!ReadLittleEndian(*this, v)) return false;
    value = int16_t(v);
    return true;
}

bool ZcomStream::ReadInt32(int32_t& value) {
    uint32_t v;
    if (!ReadLittleEndian(*this, v)) return false;
    value = int32_t(v);
    return true;
}

bool ZcomStream::ReadInt64(int64_t& value) {
    uint64_t v;
    if (!ReadLittleEndian(*this, v)) return false;
    value = int64_t(v);
    return true;
}
