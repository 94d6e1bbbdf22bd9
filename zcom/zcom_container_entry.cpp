// Type names and the leaf entries of typed containers (values, arrays,
// narrow and wide strings) with their binary form. One trait table maps each
// of the eleven scalar types to its value and array codes.
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "zcom_container.h"
#include "zcom_stream.h"

namespace {

// A string's position in this table is the code it names, both in ZcomTypeName (code to string)
// and in ZcomTypeFromName (string to code).
const char* const kTypeNames[] = {
    "Unknown",
    "Container",
    "String",
    "Char",
    "UnsignedChar",
    "SignedChar",
    "Short",
    "UnsignedShort",
    "Long",
    "UnsignedLong",
    "Float",
    "Double",
    "CharArray",
    "UnsignedCharArray",
    "SignedCharArray",
    "ShortArray",
    "UnsignedShortArray",
    "LongArray",
    "UnsignedLongArray",
    "FloatArray",
    "DoubleArray",
    "WString",
    "LongLong",
    "UnsignedLongLong",
};
// Number of codes that have a name, 24 here; ZcomTypeName returns nullptr for any code at or past
// it.
constexpr int kNamedTypes = int(sizeof kTypeNames / sizeof kTypeNames[0]);

// Maps a scalar type to its value-entry and array-entry codes; only the eleven specializations
// below exist, so GetType for any other T fails to compile.
template <typename T>
struct Codes;
#define ZCOM_TYPE_CODES(T, value, array)     \
    template <>                              \
    struct Codes<T> {                        \
        static constexpr int kValue = value; \
        static constexpr int kArray = array; \
    }
ZCOM_TYPE_CODES(char, ZCOM_TYPE_CHAR, ZCOM_TYPE_CHAR_ARRAY);
ZCOM_TYPE_CODES(unsigned char, ZCOM_TYPE_UNSIGNED_CHAR, ZCOM_TYPE_UNSIGNED_CHAR_ARRAY);
ZCOM_TYPE_CODES(signed char, ZCOM_TYPE_SIGNED_CHAR, ZCOM_TYPE_SIGNED_CHAR_ARRAY);
ZCOM_TYPE_CODES(short, ZCOM_TYPE_SHORT, ZCOM_TYPE_SHORT_ARRAY);
ZCOM_TYPE_CODES(unsigned short, ZCOM_TYPE_UNSIGNED_SHORT, ZCOM_TYPE_UNSIGNED_SHORT_ARRAY);
// int carries the "Long" codes; the static_assert below holds it to 32 bits.
ZCOM_TYPE_CODES(int, ZCOM_TYPE_LONG, ZCOM_TYPE_LONG_ARRAY);
ZCOM_TYPE_CODES(unsigned int, ZCOM_TYPE_UNSIGNED_LONG, ZCOM_TYPE_UNSIGNED_LONG_ARRAY);
ZCOM_TYPE_CODES(float, ZCOM_TYPE_FLOAT, ZCOM_TYPE_FLOAT_ARRAY);
ZCOM_TYPE_CODES(double, ZCOM_TYPE_DOUBLE, ZCOM_TYPE_DOUBLE_ARRAY);
ZCOM_TYPE_CODES(long long, ZCOM_TYPE_LONG_LONG, ZCOM_TYPE_LONG_LONG_ARRAY);
ZCOM_TYPE_CODES(unsigned long long, ZCOM_TYPE_UNSIGNED_LONG_LONG, ZCOM_TYPE_UNSIGNED_LONG_LONG_ARRAY);
#undef ZCOM_TYPE_CODES

// Encode and Decode move exactly sizeof(T) bytes, so these widths fix the binary form: 4 bytes for
// Long and Float, 8 for LongLong and Double.
static_assert(sizeof(int) == 4 && sizeof(long long) == 8 && sizeof(float) == 4 && sizeof(double) == 8,
              "\"Long\" is 32 bits and \"LongLong\" 64 bits wide");

// Little-endian bytes of one scalar and back; floating-point values travel
// as their IEEE bits.
template <typename T>
void Encode(T value, uint8_t* out) {
    // bits starts zeroed and only the first sizeof(T) bytes are copied in; the loop then emits
    // byte i of bits as out[i], lowest first.
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) out[i] = uint8_t(bits >> (8 * i));
}

template <typename T>
T Decode(const uint8_t* in) {
    uint64_t bits = 0;
    // Byte i goes to bit position 8*i, then the low sizeof(T) bytes are copied back as T, the
    // reverse of Encode.
    for (size_t i = 0; i < sizeof(T); ++i) bits |= uint64_t(in[i]) << (8 * i);
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}

}  // namespace

// Negative and out-of-table codes give nullptr, which the text writers use to skip an entry.
const char* ZcomTypeName(int code) { return code >= 0 && code < kNamedTypes ? kTypeNames[code] : nullptr; }

// Exact, case-sensitive comparison against every name; a null or unmatched name yields
// ZCOM_TYPE_UNKNOWN.
int ZcomTypeFromName(const char* name) {
    if (name == nullptr) return ZCOM_TYPE_UNKNOWN;
    for (int code = 0; code < kNamedTypes; ++code) {
        if (std::strcmp(name, kTypeNames[code]) == 0) return code;
    }
    return ZCOM_TYPE_UNKNOWN;
}

// The base binary form is only the name; derived Write and Read call these first, so the name
// always precedes the payload.
bool ZcomContainerEntry::Write(ZcomStream& stream) const { return name_.Write(stream); }

bool ZcomContainerEntry::Read(ZcomStream& stream) { return name_.Read(stream); }

// Goes by the type code: an entry reporting ZCOM_TYPE_CONTAINER is cast to ZcomContainer to reach
// its list head, and any other entry has no children.
ZcomContainerEntry* ZcomContainerEntry::GetFirstChild() const {
    return GetType() == ZCOM_TYPE_CONTAINER ? static_cast<const ZcomContainer*>(this)->head_ : nullptr;
}

template <typename T>
int ZcomValueEntry<T>::GetType() const {
    return Codes<T>::kValue;
}

template <typename T>
bool ZcomValueEntry<T>::Write(ZcomStream& stream) const {
    // Value layout: the name, then exactly sizeof(T) bytes with no length prefix.
    uint8_t bytes[sizeof(T)];
    Encode(value_, bytes);
    return ZcomContainerEntry::Write(stream) && stream.Write(bytes, sizeof(T));
}

template <typename T>
bool ZcomValueEntry<T>::Read(ZcomStream& stream) {
    uint8_t bytes[sizeof(T)];
    // On failure value_ keeps its old value, though the name may already have been replaced.
    if (!ZcomContainerEntry::Read(stream) || !stream.Read(bytes, sizeof(T))) return false;
    value_ = Decode<T>(bytes);
    return true;
}

template <typename T>
ZcomArrayEntry<T>::ZcomArrayEntry(uint32_t count, const T* source) {
    // Resize allocates count elements, none for zero; with a null source the new elements are left
    // uninitialized.
    Resize(count);
    if (count != 0 && source != nullptr) std::memcpy(data_, source, size_t(count) * sizeof(T));
}

template <typename T>
int ZcomArrayEntry<T>::GetType() const {
    return Codes<T>::kArray;
}

template <typename T>
void ZcomArrayEntry<T>::Resize(uint32_t n) {
    // The same size keeps the buffer and its contents; any other size discards the old elements
    // without copying, so callers must refill data_.
    if (n == count_) return;
    delete[] data_;
    data_ = n != 0 ? new T[n] : nullptr;
    count_ = n;
}

template <typename T>
bool ZcomArrayEntry<T>::Write(ZcomStream& stream) const {
    // Array layout: the name, a signed 32-bit element count, then count elements of sizeof(T)
    // bytes each.
    if (!ZcomContainerEntry::Write(stream) || !stream.WriteInt32(int32_t(count_))) return false;
    if (count_ == 0) return true;
    // One-byte elements need no byte reordering and go out straight from data_.
    if (sizeof(T) == 1) return stream.Write(data_, count_);
    uint8_t chunk[512];
    // Encodes at most 512 bytes at a time; e.g. 100 doubles give 64 per chunk, so one write of 512
    // bytes and then one of 288.
    const uint32_t per_chunk = sizeof chunk / sizeof(T);
    for (uint32_t done = 0; done < count_;) {
        uint32_t n = count_ - done < per_chunk ? count_ - done : per_chunk;
        for (uint32_t i = 0; i < n; ++i) Encode(data_[done + i], chunk + i * sizeof(T));
        if (!stream.Write(chunk, n * uint32_t(sizeof(T)))) return false;
        done += n;
    }
    return true;
}

template <typename T>
bool ZcomArrayEntry<T>::Read(ZcomStream& stream) {
    int32_t count = 0;
    if (!ZcomContainerEntry::Read(stream) || !stream.ReadInt32(count)) return false;
    // The count is taken as unsigned, so a negative int32 becomes a very large count that
    // AcceptCount must refuse; e.g. 1000 doubles ask for 8000 bytes.
    if (!stream.AcceptCount(uint64_t(uint32_t(count)) * sizeof(T))) return false;
    if (count != 0 && !stream.HoldBuilt(ZcomHeapBytes(uint64_t(uint32_t(count)) * sizeof(T)))) return false;
    const uint32_t total = uint32_t(count) * uint32_t(sizeof(T));
    // With a negative BytesLeft() and more than kZcomReadChunkBytes to read, nothing is allocated
    // up front from the count alone.
    if (stream.BytesLeft() < 0 && total > kZcomReadChunkBytes) {
        // The peer's bytes are gathered as they arrive before the elements
        // are allocated.
        std::vector<uint8_t> arrived;
        for (uint32_t done = 0; done < total;) {
            // The buffer grows as bytes arrive: with chunk size C the targets are C, 2C, 4C and so
            // on, capped at total, so a stream that ends early fails before the whole count is
            // allocated.
            uint32_t target = std::min(total, std::max(kZcomReadChunkBytes, done * 2));
            arrived.resize(target);
            if (!stream.Read(arrived.data() + done, target - done)) return false;
            done = target;
        }
        Resize(uint32_t(count));
        std::memcpy(data_, arrived.data(), total);
    } else {
        Resize(uint32_t(count));
        // A zero count leaves data_ null and needs no decoding.
        if (count_ == 0) return true;
        if (!stream.Read(data_, total)) return false;
    }
    // data_ now holds the raw wire bytes; for multi-byte T each element is rebuilt from them
    // below.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(data_);
    if (sizeof(T) > 1) {
        // In place: element i occupies exactly its own bytes.
        for (uint32_t i = 0; i < count_; ++i) data_[i] = Decode<T>(bytes + size_t(i) * sizeof(T));
    }
    return true;
}

bool ZcomStringEntry::Write(ZcomStream& stream) const {
    return ZcomContainerEntry::Write(stream) && text_.Write(stream);
}

bool ZcomStringEntry::Read(ZcomStream& stream) {
    return ZcomContainerEntry::Read(stream) && text_.Read(stream);
}

bool ZcomWStringEntry::Write(ZcomStream& stream) const {
    return ZcomContainerEntry::Write(stream) && text_.Write(stream);
}

bool ZcomWStringEntry::Read(ZcomStream& stream) {
    return ZcomContainerEntry::Read(stream) && text_.Read(stream);
}

// The member definitions appear only in this file, so these explicit instantiations provide the
// eleven value and eleven array entry types to other files.
template class ZcomValueEntry<char>;
template class ZcomValueEntry<unsigned char>;
template class ZcomValueEntry<signed char>;
template class ZcomValueEntry<short>;
template class ZcomValueEntry<unsigned short>;
template class ZcomValueEntry<int>;
template class ZcomValueEntry<unsigned int>;
template class ZcomValueEntry<float>;
template class ZcomValueEntry<double>;
template class ZcomValueEntry<long long>;
template class ZcomValueEntry<unsigned long long>;
template class ZcomArrayEntry<char>;
template class ZcomArrayEntry<unsigned char>;
template class ZcomArrayEntry<signed char>;
template class ZcomArrayEntry<short>;
template class ZcomArrayEntry<unsigned short>;
template class ZcomArrayEntry<int>;
template class ZcomArrayEntry<unsigned int>;
template class ZcomArrayEntry<float>;
template class ZcomArrayEntry<double>;
template class ZcomArrayEntry<long long>;
template class ZcomArrayEntry<unsigned long long>;
