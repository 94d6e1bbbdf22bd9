/*
 * Tests reading EXIF data from a libjpeg saved-marker chain into an image info record and a tag
 * store, and checks the case-insensitive test for a leading processed mark. Markers links APP
 * markers built by the fixtures into the chain ReadExifMarkers walks. The tests cover merging
 * facts from little- and big-endian blocks, mapping resolution units, keeping an existing
 * resolution, and skipping markers that are not valid EXIF.
 */
#include "imageio/exif_readers.h"

#include <gtest/gtest.h>

#include "imageio/tests/image_fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::ExifBuilder;

struct Markers {
    std::vector<Bytes> data;
    std::vector<jpeg_marker_struct> list;
    // Links one list entry to each data buffer in order; codes needs at least as many entries as
    // data. The entries point into data's buffers, so data must not change after Build. An empty
    // set gives null.
    jpeg_saved_marker_ptr Build(const std::vector<int>& codes) {
        list.resize(data.size());
        for (size_t i = 0; i < data.size(); ++i) {
            list[i].next = i + 1 < data.size() ? &list[i + 1] : nullptr;
            list[i].marker = uint8_t(codes[i]);
            list[i].original_length = list[i].data_length = unsigned(data[i].size());
            list[i].data = data[i].data();
        }
        return list.empty() ? nullptr : &list[0];
    }
};

// Returns an info record after InitImageInfo, whose unset fields the tests expect to read -32768.
AV_ImageInfo AbsentInfo() {
    AV_ImageInfo info;
    InitImageInfo(&info);
    return info;
}

TEST(ReadExifMarkers, FillsTheFactsFromBothByteOrders) {
    ExifBuilder le(false), be(true);
    Markers m;
    // The first block is little-endian and the second big-endian. Facts from both end up in one
    // record, so flash 0x19 is 25, exposure 1/250 is 0.004, FNumber 28/10 is 2.8 and the signed
    // brightness -3/2 is -1.5. Tags not written stay -32768.
    m.data.push_back(
        ExifBuilder::App1(le.Build({le.Short(271, 1)}, {le.Short(37385, 0x19), le.Rat(33434, 1, 250)}, {})));
    m.data.push_back(
        ExifBuilder::App1(be.Build({be.Short(274, 6)}, {be.Rat(33437, 28, 10), be.SRat(37379, -3, 2)}, {})));
    ExifTagStore store;
    AV_ImageInfo info = AbsentInfo();
    ReadExifMarkers(store, m.Build({JPEG_APP0 + 1, JPEG_APP0 + 1}), info);
    EXPECT_EQ(info.Flash, 25);
    EXPECT_FLOAT_EQ(info.ExposureTime, 0.004f);
    EXPECT_EQ(info.Orientation, 6);
    EXPECT_FLOAT_EQ(info.FNumber, 2.8f);
    EXPECT_FLOAT_EQ(info.BrightnessValue, -1.5f);
    EXPECT_EQ(info.LightSource, -32768);
    EXPECT_EQ(info.ApertureValue, -32768.0f);
}

TEST(ReadExifMarkers, ResolutionUnits) {
    struct Row {
        uint16_t unit;
        int32_t expectUnit;
        float expectX;
    } rows[] = {{1, 0, -1.0f}, {2, 1, 240.0f}, {3, 2, 240.0f}, {7, -32768, -1.0f}};
    for (const Row& row : rows) {
        ExifBuilder b(false);
        Markers m;
        m.data.push_back(ExifBuilder::App1(
            b.Build({b.Short(296, row.unit), b.Rat(282, 240, 1), b.Rat(283, 240, 1)}, {}, {})));
        ExifTagStore store;
        AV_ImageInfo info = AbsentInfo();
        ReadExifMarkers(store, m.Build({JPEG_APP0 + 1}), info);
        EXPECT_EQ(info.ResolutionUnit, row.expectUnit) << row.unit;
        EXPECT_FLOAT_EQ(info.ResolutionX, row.expectX) << row.unit;
    }
}

TEST(ReadExifMarkers, JfifResolutionIsKept) {
    ExifBuilder b(false);
    Markers m;
    m.data.push_back(
        ExifBuilder::App1(b.Build({b.Short(296, 2), b.Rat(282, 240, 1), b.Rat(283, 240, 1)}, {}, {})));
    ExifTagStore store;
    AV_ImageInfo info = AbsentInfo();
    // A resolution already in the record, such as one read from JFIF, must win over the EXIF
    // values.
    info.ResolutionUnit = 1;
    info.ResolutionX = info.ResolutionY = 300.0f;
    ReadExifMarkers(store, m.Build({JPEG_APP0 + 1}), info);
    EXPECT_FLOAT_EQ(info.ResolutionX, 300.0f);
}

TEST(ReadExifMarkers, IgnoresOtherMarkersAndBadHeaders) {
    ExifBuilder b(false);
    Bytes good = ExifBuilder::App1(b.Build({b.Short(37385, 1)}, {}, {}));
    Markers m;
    m.data.push_back(good);                  // as APP2: not EXIF
    m.data.push_back(Bytes{'E', 'x', 'i'});  // too short
    Bytes badOrder = good;
    // Byte 6 is the first byte of the TIFF byte-order mark after the six-byte "Exif" header, and
    // 'X' makes it neither order.
    badOrder[6] = 'X';
    m.data.push_back(badOrder);
    Bytes badMagic = good;
    // Byte 8 holds the TIFF magic number 42 in this little-endian block, so 43 must be rejected.
    badMagic[8] = 43;
    m.data.push_back(badMagic);
    ExifTagStore store;
    AV_ImageInfo info = AbsentInfo();
    ReadExifMarkers(store, m.Build({JPEG_APP0 + 2, JPEG_APP0 + 1, JPEG_APP0 + 1, JPEG_APP0 + 1}), info);
    EXPECT_EQ(info.Flash, -32768);
    // None of the four markers may add anything to the store.
    EXPECT_EQ(store.RecordCount(), 0u);
}

TEST(ProcessedMark, ComparesTheStartWithoutRegardToCase) {
    // Only the first six characters are compared, ignoring case, and the given length must cover
    // all six; a null pointer with length 0 gives false.
    EXPECT_TRUE(BeginsWithProcessedMark("Zirida enhanced", 15));
    EXPECT_TRUE(BeginsWithProcessedMark("ZIRIDA", 6));
    EXPECT_FALSE(BeginsWithProcessedMark("ZIRID", 5));
    EXPECT_FALSE(BeginsWithProcessedMark("ZIRIDA", 5)) << "length bounds the comparison";
    EXPECT_FALSE(BeginsWithProcessedMark(nullptr, 0));
}

}  // namespace
