#include "imageio/raw_directories.h"

#include <algorithm>

namespace {

// LibRaw's size of one value of each TIFF type it knows (1 to 18), as its
// entry reader counts it when it decides whether an entry's values lie in
// the entry or where the entry points; 1 for type 0 and the types it does
// not know.
constexpr uint8_t kLibRawTypeBytes[] = {1, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 2, 8, 8, 8, 8};

uint32_t LibRawTypeBytes(uint32_t type) {
    return kLibRawTypeBytes[type < sizeof kLibRawTypeBytes ? type : 0];
}

// The one parse of a file, of the entries that place a directory's raw
// data, declare its tile or link sub-directories. Places in the file are
// kept as LibRaw's buffer stream keeps them: a seek before the start goes
// to the start, one past the end to the end. What else LibRaw makes of
// other entries (a structure inside a stream or a maker's note parsed as
// directories of their own, another maker's meaning of the tags) the walk
// does not follow: DeclaredRawTile finds it out by comparing the
// directories read with those LibRaw kept.
class LibRawParse {
  public:
    LibRawParse(const unsigned char* data, uint64_t size, DeadlineClock& clock,
                std::vector<RawDirectory>& directories)
        : data_(data), size_(size), clock_(clock), directories_(directories) {}

    // The chain from the header; false when LibRaw cannot be followed.
    bool Run() {
        directories_.clear();
        // Never more: a record taken below stays where it is.
        directories_.reserve(kLibRawDirectories);
        if (size_ < 2 || data_[0] != data_[1] || (data_[0] != 'I' && data_[0] != 'M')) return true;
        little_ = data_[0] == 'I';
        uint64_t at = std::min<uint64_t>(4, size_);
        for (;;) {
            // The chain's offsets are signed for LibRaw.
            const int32_t next = int32_t(Number(at, 4));
            if (next == 0 || !followed_) break;
            uint64_t after = 0;
            if (Directory(Place(next), after) != 0) break;
            at = after;
        }
        return followed_ && !clock_.Passed();
    }

  private:
    // LibRaw's get2 or get4 at `at`: the file's byte order, 0xFF for bytes
    // beyond its end.
    uint32_t Number(uint64_t at, unsigned bytes) const {
        uint32_t v = 0;
        for (unsigned i = 0; i < bytes; ++i) {
            const uint64_t where = at + (little_ ? i : bytes - 1 - i);
            v |= uint32_t(where < size_ ? data_[where] : 0xFF) << (8 * i);
        }
        return v;
    }
    // LibRaw's integer of a SHORT entry or any other.
    uint32_t Integer(uint64_t at, uint32_t type) const { return type == 3 ? Number(at, 2) : Number(at, 4); }
    uint64_t Place(int64_t at) const { return at < 0 ? 0 : std::min(uint64_t(at), size_); }

    // LibRaw's parse of the directory at `at`: 1 when it ends the list or
    // chain the directory is in; `after` gets where the chain goes on.
    int Directory(uint64_t at, uint64_t& after) {
        if (!followed_ || directories_.size() >= kLibRawDirectories) return 1;
        const size_t index = directories_.size();
        directories_.push_back(RawDirectory{});
        const uint32_t entries = Number(at, 2);
        uint64_t entry = std::min(at + 2, size_);
        if (entries > kLibRawDirectoryEntries) return 1;
        for (uint32_t i = 0; i < entries; ++i) {
            // LibRaw's open ends with an error when an entry's 12 bytes
            // are not all there.
            if (clock_.Expired() || size_ < 12 || size_ - entry < 12) return GiveUp();
            const uint32_t tag = Number(entry, 2), type = Number(entry + 2, 2), count = Number(entry + 4, 4);
            // Where LibRaw reads the values: its product of count and size
            // is 32 bits wide, the offset unsigned.
            const uint64_t values =
                uint32_t(count * LibRawTypeBytes(type)) > 4 ? Place(Number(entry + 8, 4)) : entry + 8;
            entry += 12;
            if (count > 8 && uint64_t(count) + values > 2 * size_) continue;
            RawDirectory& d = directories_[index];
            switch (tag) {
                case 273:
                case 513:
                case 61447:
                    d.offset = int32_t(Number(values, 4));
                    break;
                case 322:
                    d.declaredWidth = Integer(values, type);
                    d.tileWidth = int32_t(d.declaredWidth);
                    break;
                case 323:
                    d.declaredLength = Integer(values, type);
                    d.tileLength = int32_t(d.declaredLength);
                    break;
                case 324:
                    d.offset = int32_t(count > 1 ? values : Number(values, 4));
                    if (count == 1) d.tileWidth = d.tileLength = 0;
                    break;
                case 330: {
                    // Each sub-directory is parsed at once; the list ends
                    // at the first that ends it.
                    uint64_t link = values;
                    for (uint32_t n = count; n > 0; --n) {
                        uint64_t ignored = 0;
                        if (Directory(Place(Number(link, 4)), ignored) != 0) break;
                        link = std::min(link + 4, size_);
                    }
                    if (!followed_) return 1;
                    break;
                }
                default:
                    break;
            }
        }
        after = entry;
        return 0;
    }

    int GiveUp() {
        followed_ = false;
        return 1;
    }

    const unsigned char* data_;
    uint64_t size_;
    DeadlineClock& clock_;
    std::vector<RawDirectory>& directories_;
    bool little_ = true;
    bool followed_ = true;
};

}  // namespace

unsigned DirectoryLibRaw::ParsedDirectories() const {
    return std::min(libraw_internal_data.identify_data.tiff_nifds, unsigned(LIBRAW_IFD_MAXCOUNT));
}

bool ReadDirectoriesAsLibRaw(const unsigned char* data, uint64_t size, DeadlineClock& clock,
                             std::vector<RawDirectory>& directories) {
    return LibRawParse(data, size, clock, directories).Run();
}

namespace {

bool SamePlaceAndTile(const tiff_ifd_t& kept, const RawDirectory& read) {
    return kept.offset == read.offset && kept.t_tile_width == read.tileWidth &&
           kept.t_tile_length == read.tileLength;
}

// Whether the directories LibRaw kept at the raw's place (`dataOffset`)
// are those the walk read there. The walk reads LibRaw's directories but
// not those LibRaw parses inside a thumbnail's stream or a maker note,
// which LibRaw keeps among them. With as many directories on both sides,
// each must be LibRaw's of the same index, with the same place and kept
// tile. With more on LibRaw's side, LibRaw must have kept fewer than it
// can (else it may have left out a directory the walk read, and kept one
// of its own in its place), the walk's must appear among LibRaw's in their
// order, and LibRaw's own may lie anywhere but at the raw's place: there
// both sides hold as many directories.
bool WalkHoldsTheRawsPlace(const DirectoryLibRaw& raw, const std::vector<RawDirectory>& directories,
                           int64_t dataOffset) {
    const unsigned kept = raw.ParsedDirectories();
    if (directories.size() == kept) {
        for (unsigned i = 0; i < kept; ++i)
            if (!SamePlaceAndTile(raw.ParsedDirectory(i), directories[i])) return false;
        return true;
    }
    if (kept >= kLibRawDirectories) return false;
    unsigned next = 0;
    for (const RawDirectory& read : directories) {
        while (next < kept && !SamePlaceAndTile(raw.ParsedDirectory(next), read)) ++next;
        if (next == kept) return false;
        ++next;
    }
    const auto atTheRaw = [&](int64_t offset) { return offset == dataOffset; };
    size_t keptThere = 0, readThere = 0;
    for (unsigned i = 0; i < kept; ++i) keptThere += atTheRaw(raw.ParsedDirectory(i).offset);
    for (const RawDirectory& read : directories) readThere += atTheRaw(read.offset);
    return keptThere == readThere;
}

}  // namespace

void DeclaredRawTile(const DirectoryLibRaw& raw, const unsigned char* data, uint64_t size, int64_t dataOffset,
                     DeadlineClock& clock, uint64_t& width, uint64_t& height) {
    width = height = 0;
    std::vector<RawDirectory> directories;
    if (!ReadDirectoriesAsLibRaw(data, size, clock, directories)) return;
    if (!WalkHoldsTheRawsPlace(raw, directories, dataOffset)) return;
    bool found = false;
    uint64_t foundWidth = 0, foundHeight = 0;
    for (const RawDirectory& d : directories) {
        if (int64_t(d.offset) != dataOffset) continue;
        const uint64_t w = d.declaredLength != 0 ? d.declaredWidth : 0;
        const uint64_t h = d.declaredWidth != 0 ? d.declaredLength : 0;
        if (found && (w != foundWidth || h != foundHeight)) return;
        found = true;
        foundWidth = w;
        foundHeight = h;
    }
    width = foundWidth;
    height = foundHeight;
}
