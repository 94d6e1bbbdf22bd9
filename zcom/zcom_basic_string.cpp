// Storage, growth and wire form of the narrow and the wide Zcom string. The
// growth steps are part of the contract: capacities are multiples of 32
// characters chosen as the rules below say, so that a 31-character text
// stays inline and a 32-character one gets 96 characters on the heap.
#include "zcom_basic_string.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "zcom_stream.h"

namespace {

template <typename Char>
size_t TextLength(const Char* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

// Capacity for a string created from n characters, and after GrowBy.
constexpr int32_t HeapCapacity(int64_t n) { return int32_t((n & ~int64_t(31)) + 64); }

// Capacity GetBuffer gives for room for n + 1 characters.
constexpr int32_t BufferCapacity(int64_t n) { return int32_t((n & ~int64_t(31)) + 32); }

}  // namespace

template <typename Char>
ZcomBasicString<Char>::ZcomBasicString() : text_(inline_), capacity_(kInlineCapacity), length_(0) {
    inline_[0] = 0;
}

template <typename Char>
ZcomBasicString<Char>::ZcomBasicString(const Char* text) : ZcomBasicString() {
    if (text == nullptr) return;
    size_t n = TextLength(text);
    if (n >= size_t(kInlineCapacity)) {
        text_ = new Char[HeapCapacity(int64_t(n))];
        capacity_ = HeapCapacity(int64_t(n));
    }
    std::memcpy(text_, text, (n + 1) * sizeof(Char));
    length_ = int32_t(n);
}

template <typename Char>
ZcomBasicString<Char>::ZcomBasicString(const ZcomBasicString& other) : ZcomBasicString() {
    if (other.length_ >= kInlineCapacity) {
        text_ = new Char[other.capacity_];
        capacity_ = other.capacity_;
    }
    std::memcpy(text_, other.text_, (size_t(other.length_) + 1) * sizeof(Char));
    length_ = other.length_;
}

template <typename Char>
ZcomBasicString<Char>::~ZcomBasicString() {
    if (text_ != inline_) delete[] text_;
}

template <typename Char>
void ZcomBasicString<Char>::Reallocate(int32_t capacity, bool keep) {
    Char* fresh = new Char[capacity];
    if (keep) {
        std::memcpy(fresh, text_, size_t(capacity_ < capacity ? capacity_ : capacity) * sizeof(Char));
    } else {
        fresh[0] = 0;
        length_ = 0;
    }
    if (text_ != inline_) delete[] text_;
    text_ = fresh;
    capacity_ = capacity;
}

template <typename Char>
void ZcomBasicString<Char>::Empty() {
    length_ = 0;
    text_[0] = 0;
}

template <typename Char>
ZcomBasicString<Char>& ZcomBasicString<Char>::operator=(const Char* text) {
    if (text == text_) return *this;
    if (text == nullptr) {
        Empty();
        return *this;
    }
    // A text inside this string's own buffer would be overwritten or freed
    // by the growth below: take a copy first.
    if (text > text_ && text < text_ + capacity_) {
        ZcomBasicString copy(text);
        return *this = copy.text_;
    }
    size_t n = TextLength(text);
    Empty();
    GrowBy(int32_t(n));
    std::memcpy(text_, text, (n + 1) * sizeof(Char));
    length_ = int32_t(n);
    return *this;
}

template <typename Char>
void ZcomBasicString<Char>::GrowBy(int32_t n) {
    if (int64_t(capacity_) >= int64_t(length_) + n + 1) return;
    Reallocate(HeapCapacity(int64_t(capacity_) + n), true);
}

template <typename Char>
Char* ZcomBasicString<Char>::GetBuffer(int32_t n) {
    if (n < capacity_) return text_;
    Reallocate(BufferCapacity(n), true);
    return text_;
}

template <typename Char>
void ZcomBasicString<Char>::ReleaseBuffer() {
    text_[capacity_ - 1] = 0;
    length_ = int32_t(TextLength(text_));
}

template <typename Char>
void ZcomBasicString<Char>::Append(const Char* text, int32_t n) {
    if (n <= 0) return;
    if (text >= text_ && text < text_ + capacity_) {
        ZcomBasicString copy(*this);
        Append(copy.text_ + (text - text_), n);
        return;
    }
    GrowBy(n);
    std::memcpy(text_ + length_, text, size_t(n) * sizeof(Char));
    length_ += n;
    text_[length_] = 0;
}

template <typename Char>
ZcomBasicString<Char>& ZcomBasicString<Char>::operator+=(Char c) {
    GrowBy(1);
    text_[length_++] = c;
    text_[length_] = 0;
    return *this;
}

template <typename Char>
ZcomBasicString<Char>& ZcomBasicString<Char>::operator+=(const Char* text) {
    if (text != nullptr) Append(text, int32_t(TextLength(text)));
    return *this;
}

template <typename Char>
void ZcomBasicString<Char>::Delete(uint32_t index, uint32_t count) {
    if (index > uint32_t(length_)) return;
    if (uint64_t(index) + count >= uint64_t(length_)) {
        length_ = int32_t(index);
    } else {
        std::memmove(text_ + index, text_ + index + count, (size_t(length_) - index - count) * sizeof(Char));
        length_ -= int32_t(count);
    }
    text_[length_] = 0;
}

template <typename Char>
bool ZcomBasicString<Char>::operator==(const Char* text) const {
    if (text == nullptr) return length_ == 0;
    size_t n = TextLength(text);
    return n == size_t(length_) && std::memcmp(text_, text, n * sizeof(Char)) == 0;
}

template <typename Char>
bool ZcomBasicString<Char>::operator<(const ZcomBasicString& other) const {
    using Unit = std::make_unsigned_t<Char>;
    int32_t n = length_ < other.length_ ? length_ : other.length_;
    for (int32_t i = 0; i < n; ++i) {
        Unit a = Unit(text_[i]), b = Unit(other.text_[i]);
        if (a != b) return a < b;
    }
    return length_ < other.length_;
}

template <typename Char>
bool ZcomBasicString<Char>::Write(ZcomStream& stream) const {
    uint32_t count = uint32_t(length_) + 1;
    if (!stream.WriteInt32(int32_t(count))) return false;
    if constexpr (sizeof(Char) == 1) {
        return stream.Write(text_, count);
    } else {
        // UTF-16 units, least significant byte first, in chunks.
        uint8_t chunk[512];
        uint32_t done = 0;
        while (done < count) {
            uint32_t n = count - done < 256 ? count - done : 256;
            for (uint32_t i = 0; i < n; ++i) {
                chunk[2 * i] = uint8_t(text_[done + i]);
                chunk[2 * i + 1] = uint8_t(uint16_t(text_[done + i]) >> 8);
            }
            if (!stream.Write(chunk, 2 * n)) return false;
            done += n;
        }
        return true;
    }
}

template <typename Char>
bool ZcomBasicString<Char>::Read(ZcomStream& stream) {
    Empty();
    int32_t count = 0;
    if (!stream.ReadInt32(count)) return false;
    if (count == 0) return true;
    if (count < 0 || !stream.AcceptCount(uint64_t(count) * sizeof(Char))) {
        stream.SetError(ZCOM_ERROR_NOT_CONNECTED);
        return false;
    }
    // A text that does not fit the inline buffer with room to spare (see
    // GetBuffer) gets a heap buffer of its own.
    if (count >= kInlineCapacity &&
        !stream.HoldBuilt(ZcomHeapBytes(uint64_t(BufferCapacity(count)) * sizeof(Char)))) {
        stream.SetError(ZCOM_ERROR_NOT_CONNECTED);
        return false;
    }
    // Known remaining bytes cover the count (AcceptCount); otherwise the
    // buffer grows as the text arrives.
    const int64_t step = stream.BytesLeft() >= 0 ? count : int64_t(kZcomReadChunkBytes / sizeof(Char));
    Char* buffer = nullptr;
    for (int32_t done = 0; done < count;) {
        int32_t target = int32_t(std::min<int64_t>(count, std::max<int64_t>(step, int64_t(done) * 2)));
        buffer = GetBuffer(target);
        if (!stream.Read(buffer + done, uint32_t(target - done) * sizeof(Char))) {
            Empty();
            return false;
        }
        done = target;
    }
    if constexpr (sizeof(Char) == 2) {
        // In place: unit i occupies exactly bytes 2i and 2i + 1.
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(buffer);
        for (int32_t i = 0; i < count; ++i) {
            buffer[i] = Char(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
        }
    }
    // The text ends at count - 1 whatever the last unit received was.
    length_ = count - 1;
    text_[length_] = 0;
    return true;
}

template class ZcomBasicString<char>;
template class ZcomBasicString<char16_t>;
