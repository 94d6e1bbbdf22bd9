// CByteBuffer growth rules.
#include "byte_buffer.h"

#include <algorithm>
#include <cstring>

uint32_t CByteBuffer::GrowthStep() const {
    if (step_ != 0) return step_;
    // Capacity 0 gives 4, 100 gives 12, and 8192 or more gives 1024.
    return std::clamp<uint32_t>(GetCapacity() / 8, 4, 1024);
}

void CByteBuffer::Append(const void* data, uint32_t n) {
    if (n == 0) return;
    uint64_t need = uint64_t(position_) + n;
    if (need > GetCapacity()) {
        uint64_t step = GrowthStep();
        // The need is counted in 64 bits, so position plus n cannot wrap: a need of 13 with step 4
        // grows to 16.
        bytes_.resize(size_t((need + step - 1) / step * step));
    }
    std::memcpy(bytes_.data() + position_, data, n);
    position_ += n;
    length_ = std::max(length_, position_);
}

void CByteBuffer::SetLength(uint32_t n) {
    bytes_.resize(n);
    // shrink_to_fit only asks to release the spare room.
    bytes_.shrink_to_fit();
    length_ = n;
    position_ = std::min(position_, n);
}
