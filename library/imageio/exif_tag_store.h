// A small TIFF-directory parser with typed value access, working directly on
// the bytes of an EXIF block (the data of a JPEG APP1 marker after "Exif\0\0").
// Records point into the parsed block, which must outlive the lookups.
#ifndef ZIRIDA_IMAGEIO_EXIF_TAG_STORE_H
#define ZIRIDA_IMAGEIO_EXIF_TAG_STORE_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

enum ExifByteOrder : int32_t { kExifOrderUnknown = 0, kExifLittleEndian = 1, kExifBigEndian = 2 };

// Getter results.
constexpr int32_t kExifOk = 0;
constexpr int32_t kExifAbsent = -1000;
constexpr int32_t kExifWrongType = -100;

enum ExifFieldType : int32_t {
    kExifByte = 1,
    kExifAscii = 2,
    kExifShort = 3,
    kExifLong = 4,
    kExifRational = 5,
    kExifSByte = 6,
    kExifUndefined = 7,
    kExifSShort = 8,
    kExifSLong = 9,
    kExifSRational = 10,
    kExifFloat = 11,
    kExifDouble = 12
};

// Bytes per value of a field type; 0 for unknown types.
int ExifTypeSize(int32_t type);

struct ExifTagRecord {
    int32_t type = 0;
    uint16_t tag = 0;
    const uint8_t* value = nullptr;  // null when the value does not lie in the block
    int32_t size = 0;                // count x type size
    int32_t byteOrder = kExifOrderUnknown;
    bool thumbnail = false;  // parsed from IFD1 or a later top-level directory
};

class ExifTagStore {
  public:
    // Sub-directory depth beyond which EXIF and interoperability links are
    // not followed.
    static constexpr int kMaxDepth = 4;

    void Reset() { m_records.clear(); }

    // Parses the TIFF header at `block` (length bytes: "II"/"MM", 42, first
    // directory offset) and its directory chain. False when the header is
    // not recognised; a malformed directory only cuts the parse short.
    bool ParseTiffBlock(const uint8_t* block, uint32_t length);

    // Parses the directory chain starting at offset `directory` of the block
    // in byte order `order`. A directory overlapping one already read from
    // the block is not parsed, and the block adds at most length / 12
    // records.
    void ParseIfd(uint32_t directory, const uint8_t* block, uint32_t length, int32_t order);

    // The newest record of the main image with that tag or, when the main
    // image has none, the newest thumbnail record; null when absent or when
    // that record has no value.
    const ExifTagRecord* Find(uint16_t tag) const;
    size_t RecordCount() const { return m_records.size(); }

    int32_t GetExifByte(uint16_t tag, uint8_t& out) const;
    int32_t GetExifSByte(uint16_t tag, int8_t& out) const;
    int32_t GetExifShort(uint16_t tag, uint16_t& out) const;
    int32_t GetExifSShort(uint16_t tag, int16_t& out) const;
    int32_t GetExifLong(uint16_t tag, uint32_t& out) const;
    int32_t GetExifSLong(uint16_t tag, int32_t& out) const;
    int32_t GetExifFloat(uint16_t tag, float& out) const;
    int32_t GetExifDouble(uint16_t tag, double& out) const;
    // Text of an ASCII record; `length` is its size in bytes (the text need
    // not be terminated inside the block).
    int32_t GetExifText(uint16_t tag, const char*& text, int32_t& length) const;
    int32_t GetExifRaw(uint16_t tag, const uint8_t*& data, int32_t& size) const;

    // First value of a record as a number; kExifWrongType for ASCII,
    // UNDEFINED and unknown types.
    static int32_t ToNumber(const ExifTagRecord& record, double& out);

  private:
    // State of parsing one block: the byte ranges of the directories read so
    // far and how many more records the block may add.
    struct BlockParse {
        std::vector<std::pair<uint64_t, uint64_t>> read;
        uint32_t recordsLeft = 0;
    };
    void ParseChain(uint32_t directory, const uint8_t* block, uint32_t length, int32_t order, int depth,
                    bool topLevel, BlockParse& parse);

    std::vector<ExifTagRecord> m_records;  // oldest first
};

#endif
