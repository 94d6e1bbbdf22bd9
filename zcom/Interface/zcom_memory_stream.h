// ZcomMemoryStream: a growable byte buffer read from the front, in which
// every message is built and read. The capacity grows in whole blocks and
// always ends strictly above the need.
#pragma once

#include <cstdint>

#include "zcom_stream.h"

class ZcomMemoryStream : public ZcomStream {
  public:
    // The capacity is the block size, allocated at once (messages use 2048).
    explicit ZcomMemoryStream(uint32_t block_size = 2048);
    ~ZcomMemoryStream() override;

    // Past the length: error 1, false, the read position unchanged.
    bool Read(void* buffer, uint32_t length) override;
    // Appends at the length; a failed growth sets error 2.
    bool Write(const void* buffer, uint32_t length) override;
    bool Flush() override { return true; }
    int64_t BytesLeft() const override { return length_ > read_position_ ? length_ - read_position_ : 0; }

    // Read position and length 0; the capacity is kept.
    void Clear();
    // Capacity at least n (n + block - n mod block when it grows).
    bool Reserve(uint32_t n);
    // Room for n more bytes after the length.
    bool EnsureFree(uint32_t n);
    // Clear, Reserve(n); the data pointer (null when the growth failed).
    uint8_t* GetBuffer(uint32_t n);
    // Accepted only when n is below the capacity; the read position stays.
    bool SetLength(uint32_t n);
    // Exchanges data, capacity, length and read position; block sizes stay.
    void Swap(ZcomMemoryStream& other);
    // Reads an int32 count from `source` and then that many bytes, which
    // become this stream's whole contents (read position 0). The count is
    // checked against the source's remaining bytes and the per-item cap
    // before anything is allocated. True when the source has no error.
    bool ReadFrom(ZcomStream& source);

    // Secures the bytes from offset to the end in place: 8 random bytes and
    // a 20-byte digest are added (28 bytes) and the whole region is
    // enciphered with a key made from the pass phrase. Always true.
    bool Seal(const char* pass_phrase, uint32_t offset);
    // Undoes Seal: true when the region was sealed with the same pass phrase
    // and is intact. A region shorter than 28 bytes is left untouched.
    bool Open(const char* pass_phrase, uint32_t offset);

    const uint8_t* GetData() const { return data_; }
    uint8_t* GetData() { return data_; }
    uint32_t GetLength() const { return length_; }
    uint32_t GetCapacity() const { return capacity_; }
    uint32_t GetBlockSize() const { return block_size_; }
    uint32_t GetReadPosition() const { return read_position_; }

  private:
    bool Grow(uint64_t need);

    uint32_t block_size_;
    uint32_t capacity_ = 0;
    uint32_t read_position_ = 0;
    uint32_t length_ = 0;
    uint8_t* data_ = nullptr;
};

inline ZcomStream& operator>>(ZcomStream& s, ZcomMemoryStream& m) {
    m.ReadFrom(s);
    return s;
}
