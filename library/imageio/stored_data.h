// The library's packed data format "56TL": Huffman-coded bytes behind a
// 16-byte header. It holds the stored default ICC profiles and the stored
// base colour table; the build-time generators pack with the same writer.
//
// Block layout (little-endian):
//   0  magic "56TL"            4  unpacked length n
//   8  bit count b             12 code-table entry count e (<= 256)
//   16 e entries of 8 bytes: u32 code (low `length` bits, first bit = most
//      significant of them), u8 length, u8 byte value, 2 reserved bytes
//   16 + 8e  bit stream of (b + 7) / 8 bytes, most significant bit first
//   fill bytes up to a multiple of 4.
#pragma once

#include <cstddef>
#include <cstdint>

// Results of HuffmanCodec::Decode besides the unpacked length.
enum StoredDataError : int32_t {
    kStoredBadMagic = -1,      // the block does not start with "56TL"
    kStoredTooLong = -2,       // the unpacked length exceeds the capacity
    kStoredTruncated = -3,     // the block ends before its table or bit stream
    kStoredBadCodeTable = -4,  // the code table is not a complete prefix code
    kStoredOverrun = -5,       // the bit stream decodes to more than n bytes
    kStoredShortStream = -6,   // the bit stream decodes to fewer than n bytes
};

constexpr uint32_t kStoredHeaderSize = 16;
constexpr uint32_t kStoredEntrySize = 8;
constexpr uint32_t kStoredMaxCodeLength = 32;

struct HuffmanCodeEntry {
    uint32_t code = 0;
    uint8_t length = 0;
    uint8_t value = 0;
};

// Packs and unpacks "56TL" blocks. After Encode the object keeps the code
// table and the bit count of the block it wrote.
class HuffmanCodec {
  public:
    // Packs `length` bytes into a block allocated with malloc (the caller
    // frees it) and returns its size, or -1 when the data cannot be stored
    // (allocation failure, codes longer than 32 bits, sizes beyond 32 bits).
    // Empty data gives a block without entries; data of a single distinct
    // byte value gives one entry of length 0 and an empty bit stream.
    int32_t Encode(uint8_t** blob, const uint8_t* data, size_t length);

    // Unpacks the block of `blobSize` bytes into `out` (room for `capacity`
    // bytes). Returns the unpacked length or a StoredDataError. Nothing is
    // read outside the block and nothing written beyond the unpacked length;
    // on -1 and -2 the output is untouched, on other errors it may hold a
    // partial result.
    static int32_t Decode(uint8_t* out, size_t capacity, const uint8_t* blob, size_t blobSize);

    // Unpacked length a valid header announces, or a StoredDataError (-1, -3).
    static int64_t AnnouncedLength(const uint8_t* blob, size_t blobSize);

    const HuffmanCodeEntry* Table() const { return table_; }
    uint32_t EntryCount() const { return entryCount_; }
    uint64_t BitCount() const { return bitCount_; }

  private:
    HuffmanCodeEntry table_[256];
    uint32_t entryCount_ = 0;
    uint64_t bitCount_ = 0;
};
