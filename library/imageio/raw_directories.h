// The directories of a camera raw's TIFF structure as LibRaw's parse reads
// them, and the tile the raw's own directory declares. The raw decoder
// bounds every stream inside a DNG by the tile it belongs to; LibRaw steps
// over the raw by the tile it kept, but forgets the tile of a raw stored
// in one tile, which may reach past the raw's edges. Only the directory
// LibRaw reads the raw from may say how far: a thumbnail or preview that
// points at the same place must not.
#ifndef ZIRIDA_IMAGEIO_RAW_DIRECTORIES_H
#define ZIRIDA_IMAGEIO_RAW_DIRECTORIES_H

#include <libraw/libraw.h>

#include <cstdint>
#include <vector>

#include "imageio/decode_limits.h"

// LibRaw, with the directories its open parsed within reach: how many, and
// where each one has its raw data and the tile it keeps.
class DirectoryLibRaw : public LibRaw {
  public:
    explicit DirectoryLibRaw(unsigned options) : LibRaw(options) {}

    unsigned ParsedDirectories() const;
    const tiff_ifd_t& ParsedDirectory(unsigned i) const { return tiff_ifd[i]; }
};

// One directory as LibRaw's parse keeps it, with what its tile entries
// declared.
struct RawDirectory {
    // Where LibRaw reads the directory's raw: the place of its tile-offset
    // table (several tiles), or its one tile, strip or JPEG stream.
    int32_t offset = 0;
    // The tile LibRaw keeps: 0 x 0 for a directory without tiles or of one
    // tile (a one-tile offset entry drops a tile declared before it).
    int32_t tileWidth = 0, tileLength = 0;
    // The last values the tile entries declared, dropped or not.
    uint32_t declaredWidth = 0, declaredLength = 0;
};

// Most directories LibRaw parses in one file, and most entries of one it
// reads (a directory of more entries ends the list or chain it is in).
constexpr unsigned kLibRawDirectories = LIBRAW_IFD_MAXCOUNT;
constexpr unsigned kLibRawDirectoryEntries = 512;

// Reads the directories of the TIFF structure in data[0, size) in the
// order, and with the rules, of LibRaw's parse: the chain from the header,
// each directory's sub-directories (tag 330) parsed where their entry
// lies, before the directory's later entries and the next directory of the
// chain; at most kLibRawDirectories, each taking its place in that count
// even when it holds more than kLibRawDirectoryEntries entries (which ends
// its list or chain); an entry's values read where LibRaw reads them, by
// LibRaw's size of each TIFF type (types 14 to 18 included, 1 byte for
// types it does not know); an entry counting more than 8 values that would
// reach beyond twice the file's size passed over; bytes beyond the file
// read as 0xFF. Every entry read counts a step of `clock`; the walk holds
// no more than kLibRawDirectories records and a call for each directory it
// is inside. False when LibRaw's own read would end the open with an error
// (an entry beyond the file), or the clock passed.
bool ReadDirectoriesAsLibRaw(const unsigned char* data, uint64_t size, DeadlineClock& clock,
                             std::vector<RawDirectory>& directories);

// The tile the directory LibRaw reads its raw from (at `dataOffset`)
// declares, width and height, whatever directories LibRaw keeps beside
// those the walk above reads (those it parses inside a thumbnail's stream
// or a maker note). 0 x 0 when the walk cannot answer for LibRaw's
// directories at the raw's place: LibRaw keeps the same number as the walk
// reads but not each with the same place and kept tile; or it keeps more,
// but as many as it can (it may have left out one the walk read), or not
// every one the walk read in the same order, or more at the raw's place.
// 0 x 0 too when no directory is the raw's or when those that are declare
// different tiles. A directory is the raw's when its place is LibRaw's
// `dataOffset`.
void DeclaredRawTile(const DirectoryLibRaw& raw, const unsigned char* data, uint64_t size, int64_t dataOffset,
                     DeadlineClock& clock, uint64_t& width, uint64_t& height);

#endif
