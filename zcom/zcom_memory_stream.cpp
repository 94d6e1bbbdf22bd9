// ZcomMemoryStream: block-wise growth, reads from the front, and the
// length-prefixed copy from another stream.
#include "zcom_memory_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

// A block size of 0 becomes 1 so that Grow never takes a modulus by zero. If malloc fails,
// capacity stays 0 and the first Write grows through realloc.
ZcomMemoryStream::ZcomMemoryStream(uint32_t block_size) : block_size_(block_size == 0 ? 1 : block_size) {
    data_ = static_cast<uint8_t*>(std::malloc(block_size_));
    capacity_ = data_ != nullptr ? block_size_ : 0;
}

ZcomMemoryStream::~ZcomMemoryStream() { std::free(data_); }

// Grows to need + block - need mod block: strictly above the need, a whole
// block above it when the need is a multiple of the block.
bool ZcomMemoryStream::Grow(uint64_t need) {
    // Example with block 256: a need of 300 gives 300 + 256 - 44 = 512, and a need of 256 gives
    // 512, not 256.
    uint64_t capacity = need + block_size_ - need % block_size_;
    if (capacity > UINT32_MAX) return false;
    void* fresh = std::realloc(data_, size_t(capacity));
    if (fresh == nullptr) return false;
    data_ = static_cast<uint8_t*>(fresh);
    capacity_ = uint32_t(capacity);
    return true;
}

bool ZcomMemoryStream::Read(void* buffer, uint32_t length) {
    // The sum is computed in 64 bits so that a large length cannot wrap past length_.
    if (uint64_t(read_position_) + length > length_) {
        SetError(ZCOM_ERROR_NOT_CONNECTED);
        return false;
    }
    if (length != 0) std::memcpy(buffer, data_ + read_position_, length);
    read_position_ += length;
    return true;
}

bool ZcomMemoryStream::Write(const void* buffer, uint32_t length) {
    uint64_t need = uint64_t(length_) + length;
    if (need > capacity_ && !Grow(need)) {
        SetError(ZCOM_ERROR_COMMUNICATION);
        return false;
    }
    if (length != 0) std::memcpy(data_ + length_, buffer, length);
    // need is at most capacity_ here, so it fits in 32 bits.
    length_ = uint32_t(need);
    return true;
}

void ZcomMemoryStream::Clear() {
    read_position_ = 0;
    length_ = 0;
}

bool ZcomMemoryStream::Reserve(uint32_t n) {
    if (capacity_ >= n) return true;
    return Grow(n);
}

bool ZcomMemoryStream::EnsureFree(uint32_t n) {
    // length_ never exceeds capacity_, since Write grows first and SetLength stays below capacity,
    // so this subtraction does not wrap.
    if (capacity_ - length_ >= n) return true;
    uint64_t need = uint64_t(length_) + n;
    return need <= UINT32_MAX && Reserve(uint32_t(need));
}

uint8_t* ZcomMemoryStream::GetBuffer(uint32_t n) {
    // The previous contents are discarded. The caller fills the returned buffer and then sets its
    // size with SetLength.
    Clear();
    return Reserve(n) ? data_ : nullptr;
}

bool ZcomMemoryStream::SetLength(uint32_t n) {
    // The new length must be strictly below capacity_; n equal to capacity_ is refused.
    if (n >= capacity_) return false;
    length_ = n;
    return true;
}

// block_size_ stays with each object; only the storage and the positions change hands.
void ZcomMemoryStream::Swap(ZcomMemoryStream& other) {
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
    std::swap(length_, other.length_);
    std::swap(read_position_, other.read_position_);
}

bool ZcomMemoryStream::ReadFrom(ZcomStream& source) {
    int32_t count = 0;
    if (!source.ReadInt32(count)) return false;
    if (count < 0 || !source.AcceptCount(uint64_t(count))) {
        source.SetError(ZCOM_ERROR_NOT_CONNECTED);
        return false;
    }
    // Known remaining bytes cover the count (AcceptCount); otherwise the
    // buffer grows as the bytes arrive.
    const uint32_t total = uint32_t(count);
    // When the source knows its remaining bytes, one Reserve covers the whole count. Otherwise
    // capacity doubles as data arrives: with chunk C the targets are C, 2C, 4C and so on, with the
    // last one capped at total.
    const uint32_t step = source.BytesLeft() >= 0 ? total : kZcomReadChunkBytes;
    Clear();
    for (uint32_t done = 0; done < total;) {
        uint32_t target = std::min(total, std::max(step, done * 2));
        if (!Reserve(target)) {
            SetError(ZCOM_ERROR_COMMUNICATION);
            return false;
        }
        // A short read returns with length_ still 0, left so by Clear.
        if (!source.Read(data_ + done, target - done)) return false;
        done = target;
    }
    length_ = total;
    read_position_ = 0;
    return source.IsOk();
}
