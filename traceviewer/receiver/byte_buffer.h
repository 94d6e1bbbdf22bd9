// CByteBuffer: a growable byte buffer with a write position. Appending
// grows the capacity to the size needed rounded up to a multiple of the
// growth step; step 0 means automatic: one eighth of the current capacity,
// at least 4 and at most 1024 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CByteBuffer {
  public:
    explicit CByteBuffer(uint32_t step = 0) : step_(step) {}

    // Writes n bytes at the write position, growing as needed.
    void Append(const void* data, uint32_t n);
    // Exactly n bytes long and of capacity n; the write position is kept
    // within the length.
    void SetLength(uint32_t n);
    // 0 beyond the length.
    uint8_t At(uint32_t index) const { return index < length_ ? bytes_[index] : 0; }

    uint32_t GetLength() const { return length_; }
    uint32_t GetCapacity() const { return uint32_t(bytes_.size()); }
    uint32_t GetWritePosition() const { return position_; }
    const uint8_t* GetData() const { return bytes_.data(); }
    bool IsEmpty() const { return length_ == 0; }

  private:
    uint32_t GrowthStep() const;

    uint32_t step_;
    uint32_t length_ = 0;
    uint32_t position_ = 0;
    std::vector<uint8_t> bytes_;
};
