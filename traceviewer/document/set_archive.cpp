// Reader and writer of the settings file's archive encoding.
#include "set_archive.h"

#include <cstring>

namespace {

// Tag that opens a full class header: schema, name length and name follow.
constexpr uint16_t kNewClass = 0xFFFF;
// High bit of a tag that refers back to a class already numbered; the low 15 bits carry the
// number.
constexpr uint16_t kClassNumberFlag = 0x8000;

}  // namespace

void CSetArchiveWriter::WriteBytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    // Appends raw bytes with no length prefix, so whatever is written this way must mark its own
    // end.
    bytes_.insert(bytes_.end(), p, p + size);
}

// Low byte first: 0x1234 is written as 0x34, then 0x12.
void CSetArchiveWriter::WriteU16(uint16_t value) {
    const uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
    WriteBytes(b, 2);
}

void CSetArchiveWriter::WriteU32(uint32_t value) {
    const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    WriteBytes(b, 4);
}

void CSetArchiveWriter::WriteInt(int32_t value) { WriteU32(uint32_t(value)); }

// Examples of the length prefix: 10 characters give the single byte 0x0A; 300 give 0xFF, then 0x2C
// 0x01; 70000 give 0xFF, 0xFF 0xFF, then four bytes. A length of exactly 255 must take the escape,
// because 0xFF is the marker.
void CSetArchiveWriter::WriteString(const std::string& text) {
    const size_t n = text.size();
    if (n < 0xFF) {
        const uint8_t b = uint8_t(n);
        WriteBytes(&b, 1);
    } else {
        const uint8_t b = 0xFF;
        WriteBytes(&b, 1);
        if (n < 0xFFFE) {
            WriteU16(uint16_t(n));
        } else {
            WriteU16(0xFFFF);
            WriteU32(uint32_t(n));
        }
    }
    WriteBytes(text.data(), n);
}

// Counts below 0xFFFF take two bytes; 0xFFFF itself and above take the 0xFFFF escape followed by
// four bytes.
void CSetArchiveWriter::WriteCount(uint32_t count) {
    if (count < 0xFFFF) {
        WriteU16(uint16_t(count));
    } else {
        WriteU16(0xFFFF);
        WriteU32(count);
    }
}

// Classes are matched by name alone, so a repeated name reuses its first number whatever schema is
// passed. Numbering example: the document header (object false) takes 1; the first colour header
// takes 2 and its object 3; the second colour is written as 0x8002 and its object takes 4.
void CSetArchiveWriter::WriteObjectClass(const std::string& name, uint16_t schema, bool object) {
    for (size_t i = 0; i < classes_.size(); ++i) {
        if (classes_[i] == name) {
            WriteU16(uint16_t(kClassNumberFlag | class_numbers_[i]));
            if (object) ++next_number_;  // the object's own number
            return;
        }
    }
    WriteU16(kNewClass);
    WriteU16(schema);
    WriteU16(uint16_t(name.size()));
    WriteBytes(name.data(), name.size());
    classes_.push_back(name);
    class_numbers_.push_back(next_number_++);
    if (object) ++next_number_;
}

bool CSetArchiveReader::Skip(size_t n) {
    // Every read checks failed_ first, so after one failure every later read also returns false
    // without moving the position.
    if (failed_ || n > Left()) return Fail();
    position_ += n;
    return true;
}

bool CSetArchiveReader::ReadU8(uint8_t& value) {
    if (failed_ || Left() < 1) return Fail();
    value = data_[position_++];
    return true;
}

bool CSetArchiveReader::ReadU16(uint16_t& value) {
    if (failed_ || Left() < 2) return Fail();
    // Same byte order as WriteU16.
    value = uint16_t(data_[position_] | (data_[position_ + 1] << 8));
    position_ += 2;
    return true;
}

bool CSetArchiveReader::ReadU32(uint32_t& value) {
    if (failed_ || Left() < 4) return Fail();
    const uint8_t* p = data_ + position_;
    value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    position_ += 4;
    return true;
}

bool CSetArchiveReader::ReadInt(int32_t& value) {
    uint32_t raw = 0;
    if (!ReadU32(raw)) return false;
    value = int32_t(raw);
    return true;
}

// Mirrors WriteString. A first byte of 0xFF means a 2-byte length follows, and a 2-byte 0xFFFF
// means a 4-byte length follows. The length is checked against Left before any byte is copied.
bool CSetArchiveReader::ReadString(std::string& text) {
    uint8_t short_length = 0;
    if (!ReadU8(short_length)) return false;
    uint32_t n = short_length;
    if (short_length == 0xFF) {
        uint16_t mid = 0;
        if (!ReadU16(mid)) return false;
        n = mid;
        if (mid == 0xFFFF && !ReadU32(n)) return false;
    }
    if (n > Left()) return Fail();
    text.assign(reinterpret_cast<const char*>(data_ + position_), n);
    position_ += n;
    return true;
}

// Example: with 10 bytes left, a count of 6 fails before the caller's loop starts.
bool CSetArchiveReader::ReadCount(uint32_t& count) {
    uint16_t small = 0;
    if (!ReadU16(small)) return false;
    count = small;
    if (small == 0xFFFF && !ReadU32(count)) return false;
    // Every map entry takes at least two bytes.
    if (count > Left() / 2) return Fail();
    return true;
}

// Numbering mirrors the writer so that back references resolve: a new header takes next_number_,
// and the object then takes the one after when object is true. A reference must carry the 0x8000
// flag and a number already recorded here; anything else fails.
bool CSetArchiveReader::ReadObjectClass(std::string& name, uint16_t& schema, bool object) {
    uint16_t tag = 0;
    if (!ReadU16(tag)) return false;
    if (tag == kNewClass) {
        uint16_t length = 0;
        // The name length is checked against the remaining bytes before the name is copied.
        if (!ReadU16(schema) || !ReadU16(length) || length > Left()) return Fail();
        name.assign(reinterpret_cast<const char*>(data_ + position_), length);
        position_ += length;
        classes_.push_back({next_number_++, name, schema});
        if (object) ++next_number_;
        return true;
    }
    if ((tag & kClassNumberFlag) == 0) return Fail();
    const uint32_t number = tag & ~kClassNumberFlag;
    for (const Known& known : classes_) {
        if (known.number == number) {
            name = known.name;
            schema = known.schema;
            if (object) ++next_number_;
            return true;
        }
    }
    return Fail();
}
