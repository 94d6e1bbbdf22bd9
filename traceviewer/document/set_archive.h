// The settings file's archive encoding, little-endian: 4-byte integers;
// strings with a 1-byte length (below 255), else 0xFF and a 2-byte length
// (below 0xFFFE), else 0xFF, 0xFFFF and a 4-byte length, then the bytes;
// map counts in 2 bytes (below 0xFFFF), else 0xFFFF and 4 bytes; class
// headers 0xFFFF, a 2-byte schema, a 2-byte name length and the name, and a
// class written again as 0x8000 plus its number. Classes and objects share
// one numbering from 1: a new class takes a number, then every object
// written takes the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CSetArchiveWriter {
  public:
    void WriteInt(int32_t value);
    void WriteString(const std::string& text);
    void WriteCount(uint32_t count);
    // The class of the next object: its header the first time, its number
    // afterwards; the object then takes the next number. A class header
    // that precedes no object (the document's own) takes a number only.
    void WriteObjectClass(const std::string& name, uint16_t schema, bool object = true);
    void WriteBytes(const void* data, size_t size);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

  private:
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);

    std::vector<uint8_t> bytes_;
    std::vector<std::string> classes_;  // by number - 1 within the sequence
    std::vector<uint32_t> class_numbers_;
    uint32_t next_number_ = 1;
};

// Reads what CSetArchiveWriter writes. Every read past the end, or of a
// length or count larger than what is left, fails: false, and the reader
// stays failed.
class CSetArchiveReader {
  public:
    CSetArchiveReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool ReadInt(int32_t& value);
    bool ReadString(std::string& text);
    bool ReadCount(uint32_t& count);
    // The class of the next object, new or by number; its schema.
    bool ReadObjectClass(std::string& name, uint16_t& schema, bool object = true);

    bool Failed() const { return failed_; }
    size_t Position() const { return position_; }
    size_t Left() const { return size_ - position_; }
    const uint8_t* Current() const { return data_ + position_; }
    bool Skip(size_t n);

  private:
    bool ReadU8(uint8_t& value);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool Fail() {
        failed_ = true;
        return false;
    }

    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    bool failed_ = false;
    struct Known {
        uint32_t number;
        std::string name;
        uint16_t schema;
    };
    std::vector<Known> classes_;
    uint32_t next_number_ = 1;
};
