/*
 * Parses TIFF-structured EXIF blocks into a flat list of tag records that point into the caller's
 * bytes, then answers typed lookups from that list. ParseTiffBlock or ParseIfd starts a walk in
 * which ParseChain follows each directory's next link and descends into EXIF and interoperability
 * sub-directories. The whole walk shares one BlockParse, which holds the entry budget and the
 * ranges already read. Find picks which record of a tag wins, and the getters convert its value.
 * The block must outlive the store.
 */
#include "imageio/exif_tag_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

constexpr uint16_t kTagExifIfd = 34665;
constexpr uint16_t kTagInteropIfd = 40965;

uint16_t Read16(const uint8_t* p, int32_t order) {
    return order == kExifBigEndian ? uint16_t((p[0] << 8) | p[1]) : uint16_t(p[0] | (p[1] << 8));
}

uint32_t Read32(const uint8_t* p, int32_t order) {
    return order == kExifBigEndian
               ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
               : uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint64_t Read64(const uint8_t* p, int32_t order) {
    uint64_t hi = Read32(p, order), lo = Read32(p + 4, order);
    return order == kExifBigEndian ? (hi << 32) | lo : (lo << 32) | hi;
}

// Integer getters truncate toward zero and wrap into the target width.
template <typename T>
T TruncateWrap(double v) {
    if (!std::isfinite(v)) return T(0);
    // Clamping keeps the int64_t cast defined, and the second cast wraps. Example: 70000.7
    // truncates to 70000, which wraps to 4464 as a 16-bit value; NaN and infinities give 0.
    v = std::trunc(std::clamp(v, -9.0e18, 9.0e18));
    return static_cast<T>(static_cast<int64_t>(v));
}

}  // namespace

int ExifTypeSize(int32_t type) {
    // Byte size of one value of each TIFF field type numbered 1 to 12; 0 marks an unknown type.
    static const int kSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type >= 0 && type <= 12 ? kSizes[type] : 0;
}

bool ExifTagStore::ParseTiffBlock(const uint8_t* block, uint32_t length) {
    if (block == nullptr || length < 8) return false;
    int32_t order = kExifOrderUnknown;
    if (block[0] == 'I' && block[1] == 'I')
        order = kExifLittleEndian;
    else if (block[0] == 'M' && block[1] == 'M')
        order = kExifBigEndian;
    if (order == kExifOrderUnknown || Read16(block + 2, order) != 42) return false;
    uint32_t first = Read32(block + 4, order);
    // The first directory must start inside the block. A header with no directory is still
    // accepted and returns true.
    if (uint64_t(first) + 8 < length) ParseIfd(first, block, length, order);
    return true;
}

void ExifTagStore::ParseIfd(uint32_t directory, const uint8_t* block, uint32_t length, int32_t order) {
    BlockParse parse;
    // Every entry takes 12 bytes of its own, so a block cannot hold more.
    parse.recordsLeft = length / 12;
    ParseChain(directory, block, length, order, 0, true, parse);
}

void ExifTagStore::ParseChain(uint32_t directory, const uint8_t* block, uint32_t length, int32_t order,
                              int depth, bool topLevel, BlockParse& parse) {
    int index = 0;
    while (true) {
        if (uint64_t(directory) + 2 > length) return;
        uint32_t count = Read16(block + directory, order);
        uint64_t end = uint64_t(directory) + 2 + 12 * uint64_t(count);
        // An empty directory, or one whose entries run past the block, ends the chain.
        if (count == 0 || end > length) return;
        // A directory that shares a byte with one already read (through a
        // link or the chain) ends this chain: crafted loops and overlapping
        // directories would otherwise be parsed again and again.
        const uint64_t rangeEnd = std::min<uint64_t>(end + 4, length);
        // Each range runs from the directory's count up to the end of its next link, clipped to
        // the block. A directory at 8 with 2 entries covers bytes 8 up to 38.
        for (const auto& range : parse.read)
            if (directory < range.second && range.first < rangeEnd) return;
        parse.read.emplace_back(directory, rangeEnd);

        // Directories after the first in the top-level chain mark their records as thumbnail, and
        // Find ranks those below the others.
        bool thumbnail = topLevel && index > 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (parse.recordsLeft == 0) return;
            --parse.recordsLeft;
            const uint8_t* entry = block + directory + 2 + 12 * i;
            ExifTagRecord rec;
            rec.tag = Read16(entry, order);
            rec.type = Read16(entry + 2, order);
            rec.byteOrder = order;
            rec.thumbnail = thumbnail;
            m_records.push_back(rec);
            ExifTagRecord& stored = m_records.back();
            int typeSize = ExifTypeSize(rec.type);
            // A type without a known size ends this directory's entries, but the walk still goes
            // on to the next directory in the chain.
            if (rec.type >= 13 || typeSize == 0) break;
            uint64_t size = uint64_t(Read32(entry + 4, order)) * uint64_t(typeSize);
            // The product is formed in 64 bits so a huge count cannot wrap. Sizes above INT32_MAX
            // end the directory, since size is kept as int32_t.
            if (size > uint64_t(INT32_MAX)) break;
            const uint8_t* value = nullptr;
            // Values of up to four bytes sit in the entry's own offset field. Larger values lie at
            // an offset from the block start and must fit inside the block.
            if (size <= 4) {
                value = entry + 8;
            } else {
                uint64_t offset = Read32(entry + 8, order);
                if (offset + size > length) break;
                value = block + offset;
            }
            stored.value = value;
            stored.size = int32_t(size);
            if (stored.tag == kTagExifIfd || stored.tag == kTagInteropIfd) {
                if (size < 4) break;
                uint32_t link = Read32(value, order);
                // A link of 8 or less would point into the header, so that entry is skipped and
                // the rest of the directory is read. A link past the end stops the directory.
                if (link <= 8) continue;
                if (link >= length) break;
                // Past kMaxDepth, the link record is kept but its directory is not parsed.
                if (depth + 1 <= kMaxDepth) ParseChain(link, block, length, order, depth + 1, false, parse);
            }
        }

        if (end + 4 > length) return;
        uint32_t next = Read32(block + end, order);
        // A next link must move forward, so a chain cannot go back to an earlier directory even
        // before the range check.
        if (next == 0 || next <= directory || next >= length) return;
        directory = next;
        ++index;
    }
}

const ExifTagRecord* ExifTagStore::Find(uint16_t tag) const {
    const ExifTagRecord* thumb = nullptr;
    // Scans newest first. The newest non-thumbnail record wins, and the newest thumbnail record is
    // used only when no other exists. A winner without a value gives null rather than an older
    // record.
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
        if (it->tag != tag) continue;
        if (!it->thumbnail) return it->value ? &*it : nullptr;
        if (thumb == nullptr) thumb = &*it;
    }
    return thumb && thumb->value ? thumb : nullptr;
}

int32_t ExifTagStore::ToNumber(const ExifTagRecord& r, double& out) {
    if (r.value == nullptr || r.size < ExifTypeSize(r.type)) return kExifWrongType;
    const uint8_t* p = r.value;
    int32_t o = r.byteOrder;
    switch (r.type) {
        case kExifByte:
            out = p[0];
            return kExifOk;
        case kExifSByte:
            out = int8_t(p[0]);
            return kExifOk;
        case kExifShort:
            out = Read16(p, o);
            return kExifOk;
        case kExifSShort:
            out = int16_t(Read16(p, o));
            return kExifOk;
        case kExifLong:
            out = Read32(p, o);
            return kExifOk;
        case kExifSLong:
            out = int32_t(Read32(p, o));
            return kExifOk;
        case kExifRational: {
            uint32_t n = Read32(p, o), d = Read32(p + 4, o);
            // A zero denominator gives 0 rather than an infinite or undefined quotient; for
            // example, 72/1 gives 72.0.
            out = d == 0 ? 0.0 : double(n) / double(d);
            return kExifOk;
        }
        case kExifSRational: {
            int32_t n = int32_t(Read32(p, o)), d = int32_t(Read32(p + 4, o));
            out = d == 0 ? 0.0 : double(n) / double(d);
            return kExifOk;
        }
        case kExifFloat: {
            uint32_t bits = Read32(p, o);
            float f;
            std::memcpy(&f, &bits, 4);
            out = f;
            return kExifOk;
        }
        case kExifDouble: {
            uint64_t bits = Read64(p, o);
            std::memcpy(&out, &bits, 8);
            return kExifOk;
        }
        default:
            return kExifWrongType;
    }
}

namespace {

// Shared body of the numeric getters: the natural type is read directly,
// every other type through the number conversion.
template <typename T, typename Direct>
int32_t GetNumber(const ExifTagStore& store, uint16_t tag, int32_t naturalType, T& out, Direct direct) {
    const ExifTagRecord* r = store.Find(tag);
    if (r == nullptr) return kExifAbsent;
    // The size check guards the direct read. A too-short record of the natural type falls through
    // to ToNumber, which returns kExifWrongType for it.
    if (r->type == naturalType && r->size >= ExifTypeSize(naturalType)) {
        out = direct(*r);
        return kExifOk;
    }
    double v = 0.0;
    int32_t rc = ExifTagStore::ToNumber(*r, v);
    if (rc != kExifOk) return rc;
    if constexpr (std::is_floating_point_v<T>)
        out = static_cast<T>(v);
    else
        out = TruncateWrap<T>(v);
    return kExifOk;
}

}  // namespace

int32_t ExifTagStore::GetExifByte(uint16_t tag, uint8_t& out) const {
    return GetNumber(*this, tag, kExifByte, out, [](const ExifTagRecord& r) { return r.value[0]; });
}

int32_t ExifTagStore::GetExifSByte(uint16_t tag, int8_t& out) const {
    return GetNumber(*this, tag, kExifSByte, out, [](const ExifTagRecord& r) { return int8_t(r.value[0]); });
}

int32_t ExifTagStore::GetExifShort(uint16_t tag, uint16_t& out) const {
    return GetNumber(*this, tag, kExifShort, out,
                     [](const ExifTagRecord& r) { return Read16(r.value, r.byteOrder); });
}

int32_t ExifTagStore::GetExifSShort(uint16_t tag, int16_t& out) const {
    return GetNumber(*this, tag, kExifSShort, out,
                     [](const ExifTagRecord& r) { return int16_t(Read16(r.value, r.byteOrder)); });
}

int32_t ExifTagStore::GetExifLong(uint16_t tag, uint32_t& out) const {
    return GetNumber(*this, tag, kExifLong, out,
                     [](const ExifTagRecord& r) { return Read32(r.value, r.byteOrder); });
}

int32_t ExifTagStore::GetExifSLong(uint16_t tag, int32_t& out) const {
    return GetNumber(*this, tag, kExifSLong, out,
                     [](const ExifTagRecord& r) { return int32_t(Read32(r.value, r.byteOrder)); });
}

int32_t ExifTagStore::GetExifFloat(uint16_t tag, float& out) const {
    // The natural FLOAT type also goes through ToNumber, then narrows back to float.
    return GetNumber(*this, tag, kExifFloat, out, [](const ExifTagRecord& r) {
        double v = 0.0;
        ToNumber(r, v);
        return float(v);
    });
}

// Any numeric type is passed through ToNumber unchanged, without the natural-type shortcut or any
// narrowing.
int32_t ExifTagStore::GetExifDouble(uint16_t tag, double& out) const {
    const ExifTagRecord* r = Find(tag);
    if (r == nullptr) return kExifAbsent;
    return ToNumber(*r, out);
}

int32_t ExifTagStore::GetExifText(uint16_t tag, const char*& text, int32_t& length) const {
    const ExifTagRecord* r = Find(tag);
    if (r == nullptr) return kExifAbsent;
    // Only ASCII records count. The text points into the parsed block, and `length` is the
    // record's byte count as stored.
    if (r->type != kExifAscii) return kExifWrongType;
    text = reinterpret_cast<const char*>(r->value);
    length = r->size;
    return kExifOk;
}

int32_t ExifTagStore::GetExifRaw(uint16_t tag, const uint8_t*& data, int32_t& size) const {
    const ExifTagRecord* r = Find(tag);
    if (r == nullptr) return kExifAbsent;
    // No type check is applied. Find returns only records that have a value, so `data` is never
    // null here.
    data = r->value;
    size = r->size;
    return kExifOk;
}
