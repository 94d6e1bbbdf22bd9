// Writing image files: the save-name table, round trips through all three
// formats, resolution and profile rules, the markers a JPEG save carries
// over, refusals, and failed saves that leave no file behind.
#include "viewer/driver/image_file_writing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imageio/tests/image_fixtures.h"
#include "support/image_record_holder.h"
#include "support/viewer_files.h"
#include "viewer/driver/image_file_reading.h"

namespace {

using fixtures::Bytes;
using viewer::ImageFileContext;
using viewer_testing::ImageRecordHolder;

// A pattern image of the given order (pixel-interleaved) named `fileName`.
void MakeImage(AV_Image& img, int32_t width, int32_t height, int32_t order, const char* fileName) {
    ImageFileContext context;
    ASSERT_EQ(viewer::AllocateMemory(context, img, width, height, AV_PixelInt, order, false), 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < img.BytesPerLine; ++x)
            img.Data[size_t(y) * size_t(img.BytesPerLine) + size_t(x)] = uint8_t((x * 29 + y * 13) & 0xFF);
    // At most sizeof FileName - 1 bytes are copied, so the field's last byte is never written. The
    // name's extension is what a save borrows when the wanted path has none.
    std::strncpy(img.FileName, fileName, sizeof img.FileName - 1);
}

// The meaningful bytes of every line.
Bytes LineBytes(const AV_Image& img, int channels) {
    // Takes Width * channels bytes from each line and skips any padding up to BytesPerLine, so
    // records with different line padding still compare equal. A 33-pixel RGB line gives 99 bytes.
    // It assumes pixel-interleaved data.
    Bytes out;
    for (int32_t y = 0; y < img.Height; ++y) {
        const uint8_t* line = img.Data + size_t(y) * size_t(img.BytesPerLine);
        out.insert(out.end(), line, line + size_t(img.Width) * size_t(channels));
    }
    return out;
}

std::u16string Buffer(const std::u16string& path, size_t capacity, std::vector<char16_t>& storage) {
    // The buffer is zero-filled to `capacity` before the path is copied in. It therefore stays
    // zero-terminated while the capacity exceeds the path length, and the spare room is where
    // SaveImageFile may append an extension. The capacity must be at least the path length; the
    // returned string is just the input path.
    storage.assign(capacity, 0);
    std::copy(path.begin(), path.end(), storage.begin());
    return path;
}

const char* FormatOfBytes(const Bytes& file) {
    // Each format is told by its leading bytes: FF D8 FF for JPEG, the 8-byte signature checked by
    // libpng's png_sig_cmp for PNG, and the II or MM byte-order mark for TIFF. A file shorter than
    // a format's check never matches it.
    if (file.size() >= 3 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF) return "jpeg";
    if (file.size() >= 8 && png_sig_cmp(file.data(), 0, 8) == 0) return "png";
    if (file.size() >= 4 && ((file[0] == 'I' && file[1] == 'I') || (file[0] == 'M' && file[1] == 'M')))
        return "tiff";
    return "other";
}

// ---------------------------------------------------------------- save names

struct NameRow {
    // Test name. `wanted` is the path handed to the save and `imageName` the record's FileName,
    // whose extension can be borrowed. `written` is the name the save must end with, in both the
    // buffer and the folder, and `format` is what FormatOfBytes must report for the file.
    const char* name;
    const char* wanted;
    const char* imageName;
    const char* written;
    const char* format;
};

class SaveNameTable : public viewer_testing::ViewerFilesTest,
                      public ::testing::WithParamInterface<NameRow> {};

TEST_P(SaveNameTable, ChoosesWriterAndCompletesThePath) {
    // The buffer is an in-out parameter: after a successful save it holds the completed path. The
    // folder listing must show that single file and nothing else.
    const NameRow& row = GetParam();
    ImageRecordHolder img;
    MakeImage(*img, 6, 4, AV_RGB, row.imageName);
    ImageFileContext context;
    std::vector<char16_t> buffer;
    Buffer(WidePath(row.wanted), 1024, buffer);
    ASSERT_EQ(viewer::SaveImageFile(context, buffer.data(), buffer.size(), *img), 0)
        << viewer::ErrorTextUtf8(context);
    EXPECT_EQ(std::u16string(buffer.data()), WidePath(row.written));
    EXPECT_EQ(Listing(), std::vector<std::string>{row.written});
    EXPECT_STREQ(FormatOfBytes(ReadFile(row.written)), row.format);
}

// The rows pin down the naming rule. A path with no extension borrows the image's and keeps its
// case (out.PNG), and an unknown extension gets the image's appended. If that one is unknown too,
// it is appended and then .tif as well. An extension as long as longext counts as none, and an
// image without an extension gives .tif. .TIFF and .jpeg are kept as given.
INSTANTIATE_TEST_SUITE_P(
    Viewer, SaveNameTable,
    ::testing::Values(
        NameRow{"NoExtensionTakesTheImages", "out", "/in/in.PNG", "out.PNG", "png"},
        NameRow{"UnknownExtensionGetsTheImages", "out.bmp", "/in/in.jpg", "out.bmp.jpg", "jpeg"},
        NameRow{"UnknownTwiceGetsTif", "out.gif", "/in/in.gif", "out.gif.gif.tif", "tiff"},
        NameRow{"LongExtensionIsNone", "a.b.c.longext", "/in/in.png", "a.b.c.longext.png", "png"},
        NameRow{"ImageWithoutExtension", "out", "/in/noext", "out.tif", "tiff"},
        NameRow{"UpperCaseTiff", "OUT.TIFF", "/in/in.jpg", "OUT.TIFF", "tiff"},
        NameRow{"JpegExtension", "out.jpeg", "/in/in.png", "out.jpeg", "jpeg"}),
    [](const auto& info) { return std::string(info.param.name); });

class ViewerSaveImageFile : public viewer_testing::ViewerFilesTest {};

TEST_F(ViewerSaveImageFile, RefusesAPathLongerThanItsBuffer) {
    ImageRecordHolder img;
    MakeImage(*img, 6, 4, AV_RGB, "/in/in.jpg");
    ImageFileContext context;
    const std::u16string wanted = WidePath("out");
    std::vector<char16_t> buffer;
    // Room for the wanted path but not for ".jpg".
    Buffer(wanted, wanted.size() + 2, buffer);
    // -6 is also the result for an unwritable folder, so only the error text tells the two causes
    // apart. On this refusal the buffer keeps the wanted path unchanged.
    EXPECT_EQ(viewer::SaveImageFile(context, buffer.data(), buffer.size(), *img), -6);
    EXPECT_EQ(std::u16string(buffer.data()), wanted);
    EXPECT_TRUE(Listing().empty());
    EXPECT_NE(viewer::ErrorTextUtf8(context).find("does not fit"), std::string::npos);
}

// ---------------------------------------------------------------- round trips

struct RoundTripRow {
    const char* name;
    const char* fileName;
    bool samePixels;
};

class RoundTripTable : public viewer_testing::ViewerFilesTest,
                       public ::testing::WithParamInterface<RoundTripRow> {};

TEST_P(RoundTripTable, ReadsBackWithTheVersionText) {
    const RoundTripRow& row = GetParam();
    ImageRecordHolder img;
    // 33 x 17 gives 99 data bytes per line, so mishandled odd line lengths show up in the pixel
    // comparison.
    MakeImage(*img, 33, 17, AV_RGB, "/in/source.png");
    ImageFileContext context;
    std::vector<char16_t> buffer;
    Buffer(WidePath(row.fileName), 1024, buffer);
    ASSERT_EQ(viewer::SaveImageFile(context, buffer.data(), buffer.size(), *img), 0)
        << viewer::ErrorTextUtf8(context);

    ImageRecordHolder back;
    ImageFileContext reader;
    // The reader is set to RGB pixel-interleaved so LineBytes with three channels compares like
    // with like.
    viewer::SetImageLayout(reader, AV_RGB, AV_PixelInt);
    ASSERT_EQ(viewer::LoadImageFile(reader, buffer.data(), *back), 0) << viewer::ErrorTextUtf8(reader);
    EXPECT_EQ(back->Width, 33);
    EXPECT_EQ(back->Height, 17);
    // A file written by this save reads back with AlreadyProcessed set to 1, whatever its format.
    EXPECT_EQ(back->Info.AlreadyProcessed, 1);
    if (row.samePixels) {
        EXPECT_EQ(LineBytes(*back, 3), LineBytes(*img, 3));
    }
}

// JPEG is lossy, so only its size and AlreadyProcessed are checked. PNG and TIFF must give the
// exact bytes back.
INSTANTIATE_TEST_SUITE_P(Viewer, RoundTripTable,
                         ::testing::Values(RoundTripRow{"Jpeg", "back.jpg", false},
                                           RoundTripRow{"Png", "back.png", true},
                                           RoundTripRow{"Tiff", "back.tif", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerSaveImageFile, RealPhotoSurvivesPngAndJpeg) {
    const std::string shared = fixtures::SharedDir();
    const std::string photo = shared + "/testdata/photos/path-forest.jpg";
    // The photo lives outside this tree; without it the test is skipped rather than failed.
    if (shared.empty() || !std::filesystem::exists(photo))
        GTEST_SKIP() << "shared test photo not found: " << photo;
    ImageFileContext context;
    viewer::SetImageLayout(context, AV_RGB, AV_PixelInt);
    ImageRecordHolder img;
    const std::u16string source = Utf8ToWide(photo);
    // The same context loads the photo and saves it, so the JPEG save can carry over what the load
    // kept from the source file. Each read-back uses a fresh context.
    ASSERT_EQ(viewer::LoadImageFile(context, source.c_str(), *img), 0) << viewer::ErrorTextUtf8(context);
    // TIFF is covered by the small round trips; the photo adds a camera
    // file's EXIF to the JPEG save.
    for (const char* name : {"photo.png", "photo.jpg"}) {
        std::vector<char16_t> buffer;
        Buffer(WidePath(name), 1024, buffer);
        ASSERT_EQ(viewer::SaveImageFile(context, buffer.data(), buffer.size(), *img), 0)
            << name << ": " << viewer::ErrorTextUtf8(context);
        ImageFileContext reader;
        viewer::SetImageLayout(reader, AV_RGB, AV_PixelInt);
        ImageRecordHolder back;
        ASSERT_EQ(viewer::LoadImageFile(reader, buffer.data(), *back), 0) << name;
        EXPECT_EQ(back->Info.AlreadyProcessed, 1) << name;
        // Only the PNG save is compared byte for byte, JPEG being lossy.
        if (std::strcmp(name, "photo.jpg") != 0) {
            EXPECT_EQ(LineBytes(*back, 3), LineBytes(*img, 3)) << name;
        }
    }
}

TEST_F(ViewerSaveImageFile, ColourOrderZeroIsStoredRedFirstAndKept) {
    ImageRecordHolder img;
    MakeImage(*img, 2, 1, AV_BGR, "/in/in.png");
    // With a blue-first order the first byte of pixel 0 is blue and the third red. The values 10
    // and 200 differ, so a missed swap is visible.
    img->Data[0] = 10;   // blue
    img->Data[2] = 200;  // red
    ImageFileContext context;
    std::vector<char16_t> buffer;
    Buffer(WidePath("order.png"), 1024, buffer);
    const Bytes before = LineBytes(*img, 3);
    ASSERT_EQ(viewer::SaveImageFile(context, buffer.data(), buffer.size(), *img), 0);
    // The save must not leave any channel swap in the caller's record: order and bytes stay as
    // before. The file, read as RGB, puts red 200 first.
    EXPECT_EQ(img->ColorOrder, AV_BGR);
    EXPECT_EQ(LineBytes(*img, 3), before);
    ImageFileContext reader;
    viewer::SetImageLayout(reader, AV_RGB, AV_PixelInt);
    ImageRecordHolder back;
    ASSERT_EQ(viewer::LoadImageFile(reader, buffer.data(), *back), 0);
    EXPECT_EQ(back->Data[0], 200);
    EXPECT_EQ(back->Data[2], 10);
}

TEST_F(ViewerSaveImageFile, LabTiffIsSignedInTheFileAndRepeatable) {
    ImageRecordHolder img;
    MakeImage(*img, 4, 2, AV_Lab, "/in/in.tif");
    for (int32_t x = 0; x < 4; ++x) {
        img->Data[3 * x + 1] = 128;
        img->Data[3 * x + 2] = 128;
    }
    ImageFileContext context;
    std::vector<char16_t> first, second;
    Buffer(WidePath("lab1.tif"), 1024, first);
    Buffer(WidePath("lab2.tif"), 1024, second);
    ASSERT_EQ(viewer::SaveImageFile(context, first.data(), first.size(), *img), 0);
    ASSERT_EQ(viewer::SaveImageFile(context, second.data(), second.size(), *img), 0);
    // The two saves must be byte-identical, and Data[1] must still be 128. So the save leaves the
    // caller's buffer as it was, and a second save does not convert twice.
    EXPECT_EQ(ReadFile("lab1.tif"), ReadFile("lab2.tif"));
    EXPECT_EQ(img->Data[1], 128);

    TIFF* tif = TIFFOpen(PathOf("lab1.tif").c_str(), "r");
    ASSERT_NE(tif, nullptr);
    uint16_t photometric = 0;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    EXPECT_EQ(photometric, PHOTOMETRIC_CIELAB);
    Bytes line(size_t(TIFFScanlineSize(tif)));
    ASSERT_EQ(TIFFReadScanline(tif, line.data(), 0, 0), 1);
    // CIELAB TIFF stores a and b as signed values, so the 128 held in the record becomes 0 in the
    // file.
    EXPECT_EQ(line[1], 0);
    EXPECT_EQ(line[2], 0);
    TIFFClose(tif);
}

// ---------------------------------------------------------------- resolution and profiles

struct SettingsRow {
    const char* name;
    const char* fileName;
    // Value given to DPIResolutionSaveMode. A readUnit of -32768 means the reader found no
    // resolution at all.
    int32_t mode;
    int32_t readUnit;  // resolution unit read back
};

class ResolutionModeThreeTable : public viewer_testing::ViewerFilesTest,
                                 public ::testing::WithParamInterface<SettingsRow> {};

TEST_P(ResolutionModeThreeTable, WritesNoResolution) {
    const SettingsRow& row = GetParam();
    ImageRecordHolder img;
    MakeImage(*img, 5, 5, AV_RGB, "/in/in.jpg");
    // Unit 1 with 300 on both axes is the resolution each save starts from.
    img->Info.ResolutionUnit = 1;
    img->Info.ResolutionX = img->Info.ResolutionY = 300.f;
    ImageFileContext context;
    context.DPIResolutionSaveMode = row.mode;
    std::vector<char16_t> buffer;
    Buffer(WidePath(row.fileName), 1024, buffer);
    ASSERT_EQ(viewer::SaveImageFile(context, buffer.data(), buffer.size(), *img), 0);
    ImageFileContext reader;
    ImageRecordHolder back;
    ASSERT_EQ(viewer::LoadImageFile(reader, buffer.data(), *back), 0);
    EXPECT_EQ(back->Info.ResolutionUnit, row.readUnit);
}

// Mode 3 writes no resolution: JPEG and PNG read back -32768 and TIFF reads back 0. Mode 0 keeps
// unit 1 for JPEG and TIFF, while PNG reads back unit 2, since PNG's pHYs chunk can only state
// pixels per metre.
INSTANTIATE_TEST_SUITE_P(Viewer, ResolutionModeThreeTable,
                         ::testing::Values(SettingsRow{"JpegModeThree", "r.jpg", 3, -32768},
                                           SettingsRow{"PngModeThree", "r.png", 3, -32768},
                                           SettingsRow{"TiffModeThree", "r.tif", 3, 0},
                                           SettingsRow{"JpegModeZeroKeepsInch", "k.jpg", 0, 1},
                                           SettingsRow{"PngModeZeroInCentimetres", "k.png", 0, 2},
                                           SettingsRow{"TiffModeZeroKeepsInch", "k.tif", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EmbedRow {
    const char* name;
    const char* fileName;
    // True uses the text bytes "Use default CMYK" as the profile instead of a real sRGB profile.
    bool keyword;
};

class EmbeddingTable : public viewer_testing::ViewerFilesTest,
                       public ::testing::WithParamInterface<EmbedRow> {};

TEST_P(EmbeddingTable, EmbedsProfilesButNeverKeywords) {
    const EmbedRow& row = GetParam();
    ImageRecordHolder img;
    MakeImage(*img, 5, 5, AV_RGB, "/in/in.jpg");
    const Bytes profile =
        row.keyword ? Bytes{'U', 's', 'e', ' ', 'd', 'e', 'f', 'a', 'u', 'l', 't', ' ', 'C', 'M', 'Y', 'K'}
                    : fixtures::SrgbProfile();
    ImageFileContext context;
    ASSERT_EQ(viewer::SetImageIccProfile(context, *img, false, profile.data(), int32_t(profile.size())), 0);
    std::vector<char16_t> buffer;
    Buffer(WidePath(row.fileName), 1024, buffer);
    ASSERT_EQ(viewer::SaveImageFile(context, buffer.data(), buffer.size(), *img), 0)
        << viewer::ErrorTextUtf8(context);
    ImageFileContext reader;
    ImageRecordHolder back;
    ASSERT_EQ(viewer::LoadImageFile(reader, buffer.data(), *back), 0);
    // A keyword text given as the profile is accepted by SetImageIccProfile but not embedded: the
    // file reads back with profile size 0.
    if (row.keyword) {
        EXPECT_EQ(back->Info.IccInputProfileSize, 0);
    } else {
        // ASSERT rather than EXPECT on the size, so the byte comparison never reads past a shorter
        // profile.
        ASSERT_EQ(back->Info.IccInputProfileSize, int32_t(profile.size()));
        EXPECT_EQ(Bytes(back->Info.IccInputProfile, back->Info.IccInputProfile + profile.size()), profile);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, EmbeddingTable,
    ::testing::Values(EmbedRow{"JpegProfile", "p.jpg", false}, EmbedRow{"PngProfile", "p.png", false},
                      EmbedRow{"TiffProfile", "p.tif", false}, EmbedRow{"JpegKeyword", "k.jpg", true},
                      EmbedRow{"PngKeyword", "k.png", true}, EmbedRow{"TiffKeyword", "k.tif", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- JPEG markers

// A JPEG whose APP1 EXIF block ends in a thumbnail of `thumbnail` bytes, and a
// COM marker.
Bytes JpegWithExifThumbnail(size_t thumbnail, size_t& app1Length) {
    // The EXIF holds orientation 6 and one EXIF sub-IFD tag. Its thumbnail IFD holds tags 513 and
    // 514, the standard thumbnail offset and length.
    fixtures::ExifBuilder exif(false);
    const auto build = [&](uint32_t offset) {
        return exif.Build({exif.Short(274, 6)}, {exif.Short(37385, 1)},
                          {{513, 4, 1, exif.U32(offset)}, {514, 4, 1, exif.U32(uint32_t(thumbnail))}});
    };
    // The first build uses offset 0 only to learn the block size. The rebuild stores that size as
    // the offset, so the thumbnail starts right after the block. The size is the same in both
    // builds because the offset is a fixed four-byte value.
    Bytes block = build(0);
    block = build(uint32_t(block.size()));
    // `thumbnail` bytes of 0xAB end the APP1 data. app1Length includes them, which lets the caller
    // check that the saved EXIF lost exactly these bytes.
    block.insert(block.end(), thumbnail, 0xAB);
    const Bytes app1 = fixtures::ExifBuilder::App1(block);
    app1Length = app1.size();
    fixtures::JpegFixture desc;
    // The COM text "source" lets the test tell the source's comment from the one the save adds.
    desc.markers = {{JPEG_APP0 + 1, app1}, {JPEG_COM, Bytes{'s', 'o', 'u', 'r', 'c', 'e'}}};
    return fixtures::EncodeJpeg(desc);
}

struct SavedMarker {
    int code;
    Bytes data;
};

std::vector<SavedMarker> MarkersOf(const ImageFileContext& context) {
    std::vector<SavedMarker> out;
    // After a load this walks the markers that the context's libjpeg decompressor kept for that
    // file, in file order.
    for (jpeg_saved_marker_ptr m = context.jpeg->m_decompress.marker_list; m != nullptr; m = m->next)
        out.push_back({m->marker, Bytes(m->data, m->data + m->data_length)});
    return out;
}

class ViewerJpegMarkers : public viewer_testing::ViewerFilesTest {};

TEST_F(ViewerJpegMarkers, SaveOfTheSamePhotoCarriesExifWithoutThumbnailAfterTheVersionText) {
    size_t app1Length = 0;
    const size_t thumbnail = 300;
    const std::u16string source = WriteFile("source.jpg", JpegWithExifThumbnail(thumbnail, app1Length));
    ImageFileContext context;
    ImageRecordHolder img;
    ASSERT_EQ(viewer::LoadImageFile(context, source.c_str(), *img), 0) << viewer::ErrorTextUtf8(context);
    // The load records the thumbnail length found in the EXIF, 300 here.
    EXPECT_EQ(context.thumbnailLength, int32_t(thumbnail));
    EXPECT_EQ(img->Info.Orientation, 6);
    std::vector<char16_t> buffer;
    Buffer(WidePath("saved.jpg"), 1024, buffer);
    ASSERT_EQ(viewer::SaveImageFile(context, buffer.data(), buffer.size(), *img), 0)
        << viewer::ErrorTextUtf8(context);

    ImageFileContext reader;
    ImageRecordHolder back;
    ASSERT_EQ(viewer::LoadImageFile(reader, buffer.data(), *back), 0);
    EXPECT_EQ(back->Info.AlreadyProcessed, 1);
    EXPECT_EQ(back->Info.Orientation, 6);
    // Pixels are written as they are: the copied EXIF keeps the orientation.
    EXPECT_EQ(back->Width, img->Width);
    const auto markers = MarkersOf(reader);
    std::vector<int> comOrder;
    size_t exifLength = 0;
    for (const auto& m : markers) {
        if (m.code == JPEG_COM)
            comOrder.push_back(m.data.size() >= 6 && std::memcmp(m.data.data(), "ZIRIDA", 6) == 0);
        if (m.code == JPEG_APP0 + 1) exifLength = m.data.size();
        // No APP2 marker may appear in the saved file.
        EXPECT_NE(m.code, JPEG_APP0 + 2);
    }
    EXPECT_EQ(comOrder, (std::vector<int>{1, 0}));
    // The copied EXIF is shorter than the source APP1 by exactly the 300 thumbnail bytes.
    EXPECT_EQ(exifLength, app1Length - thumbnail);
}

TEST_F(ViewerJpegMarkers, SaveOfAnotherPhotoCarriesNoneOfTheLastJpegsMarkers) {
    size_t app1Length = 0;
    // The context has just loaded a JPEG with EXIF and a comment, but a different record is saved.
    // None of that file's markers may reach this save.
    const std::u16string source = WriteFile("source.jpg", JpegWithExifThumbnail(100, app1Length));
    ImageFileContext context;
    ImageRecordHolder first;
    ASSERT_EQ(viewer::LoadImageFile(context, source.c_str(), *first), 0);
    ImageRecordHolder other;
    MakeImage(*other, 8, 8, AV_RGB, "/in/other.png");
    std::vector<char16_t> buffer;
    Buffer(WidePath("other.jpg"), 1024, buffer);
    ASSERT_EQ(viewer::SaveImageFile(context, buffer.data(), buffer.size(), *other), 0);
    ImageFileContext reader;
    ImageRecordHolder back;
    ASSERT_EQ(viewer::LoadImageFile(reader, buffer.data(), *back), 0);
    for (const auto& m : MarkersOf(reader)) {
        EXPECT_NE(m.code, JPEG_APP0 + 1);
        if (m.code == JPEG_COM) {
            EXPECT_EQ(std::memcmp(m.data.data(), "ZIRIDA", 6), 0);
        }
    }
    // -32768 is how the reader reports no orientation, confirming that no EXIF came along.
    EXPECT_EQ(back->Info.Orientation, -32768);
}

// ---------------------------------------------------------------- refusals and failures

struct RefusalRow {
    const char* name;
    int32_t order;
    const char* fileName;
    int32_t result;
};

class RefusalTable : public viewer_testing::ViewerFilesTest,
                     public ::testing::WithParamInterface<RefusalRow> {};

// The rows give the result per order and format. On any refusal no file may be created and the
// context must hold an error text.
TEST_P(RefusalTable, FormatsThatCannotHoldTheImageRefuseIt) {
    const RefusalRow& row = GetParam();
    ImageRecordHolder img;
    MakeImage(*img, 4, 4, row.order, "/in/in.tif");
    ImageFileContext context;
    std::vector<char16_t> buffer;
    Buffer(WidePath(row.fileName), 1024, buffer);
    EXPECT_EQ(viewer::SaveImageFile(context, buffer.data(), buffer.size(), *img), row.result);
    if (row.result != 0) {
        EXPECT_TRUE(Listing().empty());
        EXPECT_FALSE(viewer::ErrorTextUtf8(context).empty());
    }
}

// PNG refuses grey, CMYK and Lab with -18, and JPEG refuses only Lab, with -8. TIFF takes grey and
// CMYK. For a 0 row only the result is checked.
INSTANTIATE_TEST_SUITE_P(Viewer, RefusalTable,
                         ::testing::Values(RefusalRow{"GreyPng", AV_Gray, "g.png", -18},
                                           RefusalRow{"CmykPng", AV_CMYK, "c.png", -18},
                                           RefusalRow{"LabPng", AV_Lab, "l.png", -18},
                                           RefusalRow{"LabJpeg", AV_Lab, "l.jpg", -8},
                                           RefusalRow{"GreyJpeg", AV_Gray, "g.jpg", 0},
                                           RefusalRow{"CmykJpeg", AV_CMYK, "c.jpg", 0},
                                           RefusalRow{"GreyTiff", AV_Gray, "g.tif", 0},
                                           RefusalRow{"CmykTiff", AV_CMYK, "c.tif", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerSaveImageFile, FailedSaveLeavesTheOldFileAndNoPartialOne) {
    const std::u16string path = WriteText("keep.png", "old contents");
    ImageRecordHolder img;
    MakeImage(*img, 4, 4, AV_Gray, "/in/in.png");  // PNG cannot hold grey
    ImageFileContext context;
    std::vector<char16_t> buffer;
    Buffer(path, 1024, buffer);
    // After the -18 refusal the existing file keeps its old text and no other file appears beside
    // it, so a refused save neither replaces nor truncates the target.
    EXPECT_EQ(viewer::SaveImageFile(context, buffer.data(), buffer.size(), *img), -18);
    EXPECT_EQ(Listing(), std::vector<std::string>{"keep.png"});
    const Bytes kept = ReadFile("keep.png");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old contents");
}

TEST_F(ViewerSaveImageFile, UnwritableFolderGivesMinusSix) {
    ImageRecordHolder img;
    MakeImage(*img, 4, 4, AV_RGB, "/in/in.png");
    ImageFileContext context;
    std::vector<char16_t> buffer;
    Buffer(WidePath("missing-folder/out.png"), 1024, buffer);
    // Besides -6 and the error text, nothing may appear in the test folder.
    EXPECT_EQ(viewer::SaveImageFile(context, buffer.data(), buffer.size(), *img), -6);
    EXPECT_NE(viewer::ErrorTextUtf8(context).find("could not write"), std::string::npos);
    EXPECT_TRUE(Listing().empty());
}

TEST_F(ViewerSaveImageFile, LineInterleavedImageIsConvertedAndStaysPixelInterleaved) {
    ImageRecordHolder img;
    MakeImage(*img, 5, 3, AV_RGB, "/in/in.tif");
    const Bytes pixels = LineBytes(*img, 3);
    ImageFileContext context;
    viewer::SetImageLayout(context, AV_RGB, AV_LineInt);
    // The record is made line-interleaved first; `pixels` holds its bytes from before, in pixel
    // order.
    ASSERT_EQ(viewer::ConvertToWantedLayout(context, *img), 0);
    ASSERT_EQ(img->Interleave, AV_LineInt);
    std::vector<char16_t> buffer;
    Buffer(WidePath("lines.tif"), 1024, buffer);
    ASSERT_EQ(viewer::SaveImageFile(context, buffer.data(), buffer.size(), *img), 0)
        << viewer::ErrorTextUtf8(context);
    // The save leaves the record pixel-interleaved again with the original bytes, and the file
    // reads back as those same bytes.
    EXPECT_EQ(img->Interleave, AV_PixelInt);
    EXPECT_EQ(LineBytes(*img, 3), pixels);
    ImageFileContext reader;
    viewer::SetImageLayout(reader, AV_RGB, AV_PixelInt);
    ImageRecordHolder back;
    ASSERT_EQ(viewer::LoadImageFile(reader, buffer.data(), *back), 0);
    EXPECT_EQ(LineBytes(*back, 3), pixels);
}

}  // namespace
