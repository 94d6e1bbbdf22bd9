// The raw decoder's walk over a DNG's directories against LibRaw's own
// parse of the same file: the walk reads the directories LibRaw keeps, in
// its order and number, each with the place of its raw and its tile as
// LibRaw keeps them (or, beside those LibRaw parses inside a thumbnail's
// stream or a maker note, the others in its order); the tile declared for
// the raw comes only from the directories LibRaw reads the raw from, and
// from none when the walk and LibRaw part ways or those directories
// disagree.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imageio/raw_directories.h"
#include "testing/crafted_jpeg.h"
#include "testing/crafted_raw.h"

namespace {

namespace ts = testing_support;

struct DirectoriesRow {
    const char* name;
    std::function<std::string()> make;
    // Whether the walk reads what LibRaw keeps.
    bool followed;
    // The tile declared for the raw: 0 x 0 for none (LibRaw's step).
    uint64_t tileWidth, tileHeight;
};

const std::string& OneStream180() {
    static const std::string stream = ts::ShortLosslessJpeg(180, 180, 1, 250);
    return stream;
}
const std::string& OneStream384() {
    static const std::string stream = ts::ShortLosslessJpeg(384, 384, 1, 250);
    return stream;
}

const DirectoriesRow kRows[] = {
    {"CameraLayoutWithExif", [] { return ts::CameraLayoutDng(64, 48); }, true, 0, 0},
    {"TiledRawBeforeAPreviewInOneTile",
     [] { return ts::TiledPreviewDng(512, 256, 1024, ts::FlatRgbJpeg(1024), false); }, true, 256, 256},
    {"PreviewInOneTileBeforeATiledRaw",
     [] { return ts::TiledPreviewDng(512, 256, 1024, ts::FlatRgbJpeg(1024), true); }, true, 256, 256},
    {"OneTilePaddedPastTheRaw", [] { return ts::LosslessTiledDng(200, 150, 208, 160); }, true, 208, 160},
    {"OnePaddedTileAfterAPreviewInOneLargerTile",
     [] { return ts::OneStreamRawAfterAPreviewDng(250, 2, ts::FlatRgbJpeg(1024)); }, true, 256, 256},
    {"BigEndianOnePaddedTileAfterAPreviewInOneLargerTile",
     [] { return ts::BigEndianCopy(ts::OneStreamRawAfterAPreviewDng(250, 2, ts::FlatRgbJpeg(1024))); }, true,
     256, 256},
    {"JpegOffsetStreamAfterAPreviewInOneLargerTile",
     [] { return ts::OneStreamRawAfterAPreviewDng(250, 1, ts::FlatRgbJpeg(1024)); }, true, 0, 0},
    {"ThumbnailOfLargerTilesBeforeTheRaw", [] { return ts::ThumbnailTileDecoyDng(ts::FlatRgbJpeg(1024)); },
     true, 256, 256},
    {"ThumbnailInOneTileOnTheRawsOneTileStream", [] { return ts::ThumbnailOnTheRawStreamDng(false); }, true,
     0, 0},
    {"RawInSmallTiles",
     [] { return ts::RawOnOneStreamDng(ts::RawDirectoryForm::kHonest, 512, 16, OneStream180()); }, true, 16,
     16},
    // Values of types 14 to 18 are 2 or 8 bytes for LibRaw.
    {"RawsTileTyped14",
     [] { return ts::RawOnOneStreamDng(ts::RawDirectoryForm::kTileTyped14, 512, 16, OneStream180()); }, true,
     16, 16},
    {"RawsTableTyped14UnderADecoyThumbnail",
     [] {
         return ts::RawOnOneStreamDng(ts::RawDirectoryForm::kTableTyped14UnderADecoyThumbnail, 512, 16,
                                      OneStream180());
     },
     true, 0, 0},
    // Sub-directories before the chain's next directory; ten directories.
    {"DecoyAhead64EmptyDirectories",
     [] {
         return ts::RawOnOneStreamDng(ts::RawDirectoryForm::kDecoyAheadOf64EmptyDirectories, 512, 16,
                                      OneStream180());
     },
     true, 0, 0},
    // LibRaw parses a directory the walk does not follow.
    {"RawThroughATableTagBesideADecoyThumbnail",
     [] {
         return ts::RawOnOneStreamDng(ts::RawDirectoryForm::kRawThroughATableTagBesideADecoyThumbnail, 512,
                                      16, OneStream180());
     },
     false, 0, 0},
    {"OneTileRaw", [] { return ts::OneTileRawDng(ts::OneTileRawForm::kHonest, 256, OneStream384()); }, true,
     256, 256},
    {"OneTileRawsTileTyped14",
     [] { return ts::OneTileRawDng(ts::OneTileRawForm::kTileTyped14, 256, OneStream384()); }, true, 256, 256},
    {"OneTileRawsTileDeclaredAgainWhereLibRawPassesOver",
     [] {
         return ts::OneTileRawDng(ts::OneTileRawForm::kTileDeclaredAgainWhereLibRawPassesOver, 256,
                                  OneStream384(), 384);
     },
     true, 256, 256},
    // LibRaw keeps directories the walk does not read, inside a
    // thumbnail's stream or a maker note: none at the raw's place.
    {"OnePaddedTileBesideAJpegThumbnailWithItsOwnExif",
     [] {
         return ts::RawBesideOtherDirectoriesDng(250, 250, 256,
                                                 ts::DirectoriesBeside::kJpegThumbnailWithExif);
     },
     false, 256, 256},
    {"OnePaddedTileBesideAMakerNotePreview",
     [] { return ts::RawBesideOtherDirectoriesDng(250, 250, 256, ts::DirectoriesBeside::kMakerNotePreview); },
     false, 256, 256},
    {"OnePaddedTileBesideAMakerNoteInPrivateData",
     [] { return ts::RawBesideOtherDirectoriesDng(250, 250, 256, ts::DirectoriesBeside::kPrivateMakerNote); },
     false, 256, 256},
    {"TilesBesideAJpegThumbnailWithItsOwnExif",
     [] {
         return ts::RawBesideOtherDirectoriesDng(512, 256, 256,
                                                 ts::DirectoriesBeside::kJpegThumbnailWithExif);
     },
     false, 256, 256},
    // The raw's directory one LibRaw parses inside a thumbnail's Exif
    // block, at the place of a decoy the walk reads and LibRaw does not:
    // beyond the directories LibRaw keeps, or a sub-directory LibRaw does
    // not follow.
    {"RawInsideAThumbnailBesideADecoyBeyondLibRawsLimit",
     [] { return ts::HiddenRawBesideADecoyDng(ts::HiddenRawForm::kDecoyBeyondLibRawsLimit); }, false, 0, 0},
    {"RawInsideAThumbnailBesideADecoyWhereLibRawDoesNotFollow",
     [] { return ts::HiddenRawBesideADecoyDng(ts::HiddenRawForm::kDecoyWhereLibRawDoesNotFollow); }, false, 0,
     0},
    // A directory of more than 512 entries ends the chain.
    {"ChainOfDirectoriesOfSubDirectoryLinks",
     [] { return ts::WithDirectoriesOfSubDirectoryLinks(ts::LosslessTiledDng(256, 256, 128, 128), 2); }, true,
     128, 128},
};

class RawDirectoriesTest : public ::testing::TestWithParam<DirectoriesRow> {};

TEST_P(RawDirectoriesTest, ReadsTheDirectoriesLibRawKeeps) {
    const DirectoriesRow& row = GetParam();
    const std::string file = row.make();
    const auto* data = reinterpret_cast<const unsigned char*>(file.data());
    auto raw = std::make_unique<DirectoryLibRaw>(0);
    ASSERT_EQ(raw->open_buffer(const_cast<char*>(file.data()), file.size()), LIBRAW_SUCCESS);
    DeadlineClock clock(kNoWorkDeadline);
    std::vector<RawDirectory> read;
    ASSERT_TRUE(ReadDirectoriesAsLibRaw(data, file.size(), clock, read));
    bool same = read.size() == raw->ParsedDirectories();
    for (unsigned i = 0; same && i < read.size(); ++i) {
        const tiff_ifd_t& kept = raw->ParsedDirectory(i);
        same = kept.offset == read[i].offset && kept.t_tile_width == read[i].tileWidth &&
               kept.t_tile_length == read[i].tileLength;
        EXPECT_TRUE(same || !row.followed)
            << "directory " << i << ": LibRaw " << kept.offset << ", " << kept.t_tile_width << " x "
            << kept.t_tile_length << "; read " << read[i].offset << ", " << read[i].tileWidth << " x "
            << read[i].tileLength;
    }
    EXPECT_EQ(same, row.followed) << read.size() << " directories read, LibRaw kept "
                                  << raw->ParsedDirectories();

    uint64_t width = 1, height = 1;
    DeclaredRawTile(*raw, data, file.size(), raw->get_internal_data_pointer()->unpacker_data.data_offset,
                    clock, width, height);
    EXPECT_EQ(width, row.tileWidth);
    EXPECT_EQ(height, row.tileHeight);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RawDirectoriesTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
