// The abstract byte stream every message, socket and container is written to
// and read from: a first-error-wins error code and typed little-endian
// readers and writers over the two virtual byte operations.
#pragma once

#include <cstdint>

// Error codes shared by streams and objects.
enum ZcomErrorCode : int32_t {
    ZCOM_OK = 0,
    ZCOM_ERROR_NOT_CONNECTED = 1,  // read past the end, or not connected
    ZCOM_ERROR_COMMUNICATION = 2,  // a write or send failed, no connection
    ZCOM_ERROR_NO_METHOD = 3,      // set by interface stubs
};

// Largest length or count a reader accepts from a peer or a stream: one
// message never carries more than this many bytes of one item.
constexpr uint64_t kZcomMaxItemBytes = 16u * 1024u * 1024u;
// From a stream that cannot tell how much remains (a socket), an item's
// buffer grows as its bytes arrive: first this much, then twice what
// arrived, so a peer that announces much and sends little holds little.
constexpr uint32_t kZcomReadChunkBytes = 64u * 1024u;

// Heap bytes one allocation of `bytes` takes: the allocator keeps a size
// word before each block and hands out 16-byte granules of at least 32
// bytes; a block of 128 KiB or more is mapped in whole pages. Readers tell
// HoldBuilt what they allocate in this measure.
constexpr uint64_t ZcomHeapBytes(uint64_t bytes) {
    if (bytes >= (uint64_t(128) << 10)) return (bytes + 16 + 4095) & ~uint64_t(4095);
    const uint64_t block = (bytes + 8 + 15) & ~uint64_t(15);
    return block < 32 ? 32 : block;
}

class ZcomStream {
  public:
    ZcomStream() = default;
    virtual ~ZcomStream() = default;
    ZcomStream(const ZcomStream&) = delete;
    ZcomStream& operator=(const ZcomStream&) = delete;

    virtual bool Read(void* buffer, uint32_t length) = 0;
    virtual bool Write(const void* buffer, uint32_t length) = 0;
    virtual bool Flush() = 0;
    // The base writes a pointer as 8 bytes and reads 8 bytes back; message
    // streams replace both by 32-bit handles.
    virtual bool WritePointer(const void* pointer);
    virtual void* ReadPointer();
    // Bytes known to remain for reading, or -1 when the stream cannot tell
    // (a socket). Readers check peer counts against it before allocating.
    virtual int64_t BytesLeft() const { return -1; }

    // Bytes a reader builds in memory from what it read (entries, texts,
    // arrays), told before it builds them, each allocation as the heap
    // takes it (ZcomHeapBytes). A message stream counts them against its
    // message's limits; false (error 1 set) refuses them.
    virtual bool HoldBuilt(uint64_t bytes);

    int32_t GetError() const { return error_; }
    bool IsOk() const { return error_ == ZCOM_OK; }
    // Only the first error counts.
    void SetError(int32_t code) {
        if (error_ == ZCOM_OK) error_ = code;
    }

    // True when an item of `bytes` bytes announced by the data may be read:
    // not above kZcomMaxItemBytes and not above BytesLeft when known.
    // Otherwise sets error 1 and returns false.
    bool AcceptCount(uint64_t bytes);

    bool WriteInt8(int value);
    bool WriteInt16(int value);
    bool WriteInt32(int value);
    bool WriteInt64(int64_t value);
    bool WriteFloat(float value);
    bool WriteDouble(double value);
    bool ReadInt8(int8_t& value);
    bool ReadInt16(int16_t& value);
    bool ReadInt32(int32_t& value);
    bool ReadInt64(int64_t& value);

  private:
    int32_t error_ = ZCOM_OK;
};

inline ZcomStream& operator<<(ZcomStream& s, char v) {
    s.WriteInt8(v);
    return s;
}
inline ZcomStream& operator<<(ZcomStream& s, short v) {
    s.WriteInt16(v);
    return s;
}
inline ZcomStream& operator<<(ZcomStream& s, int v) {
    s.WriteInt32(v);
    return s;
}
inline ZcomStream& operator<<(ZcomStream& s, int64_t v) {
    s.WriteInt64(v);
    return s;
}
inline ZcomStream& operator>>(ZcomStream& s, char& v) {
    int8_t b = 0;
    if (s.ReadInt8(b)) v = char(b);
    return s;
}
inline ZcomStream& operator>>(ZcomStream& s, short& v) {
    int16_t x = 0;
    if (s.ReadInt16(x)) v = x;
    return s;
}
inline ZcomStream& operator>>(ZcomStream& s, int& v) {
    int32_t x = 0;
    if (s.ReadInt32(x)) v = x;
    return s;
}
inline ZcomStream& operator>>(ZcomStream& s, int64_t& v) {
    s.ReadInt64(v);
    return s;
}
