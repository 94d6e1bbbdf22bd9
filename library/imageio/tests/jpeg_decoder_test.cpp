/*
 * Tests LoadImageFile_IJG through a CAE_LoadJPG codec, with fixtures Records. Colour rows compare
 * every line with plain libjpeg's decode, while single tests cover resolution, ICC reassembly,
 * EXIF facts, the processed mark and error codes. JpegScanCount and the JpegScanLimit progress
 * monitor are tested directly on files from testing_support's grey encoder. Each codec holds the
 * message read by MessageUtf8 and is expected to decode again after a failure.
 */
#include "imageio/jpeg_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>

#include "imageio/tests/image_fixtures.h"
#include "testing/crafted_jpeg.h"

namespace {

using fixtures::Bytes;
using fixtures::JpegFixture;
using fixtures::Record;

// The result is the decoder's status: 0 on success, and -11 or -12 for the failures expected
// below.
int32_t Decode(const Bytes& file, Record& r, CAE_LoadJPG& codec) {
    return LoadImageFile_IJG(codec, file.data(), file.size(), r.img);
}

// Compares the record's lines with plain libjpeg's decode of the same file.
void ExpectSamePixelsAsLibjpeg(const Bytes& file, const Record& r, J_COLOR_SPACE space) {
    int w = 0, h = 0, c = 0;
    // The reference is tightly packed, so line y starts at y × w × c, while record lines are
    // BytesPerLine apart. Only the first w × c bytes of each record line are compared.
    Bytes plain = fixtures::DecodeJpegPlain(file, space, w, h, c);
    ASSERT_EQ(w, r.img.Width);
    ASSERT_EQ(h, r.img.Height);
    for (int y = 0; y < h; ++y)
        ASSERT_EQ(0, std::memcmp(r.Line(y), plain.data() + size_t(y) * w * c, size_t(w) * c)) << "line " << y;
}

// bytesPerLine is the expected stride, which can exceed width × components: 17 × 3 = 51 is
// expected as 64, and 10 grey bytes as 32.
struct ColourRow {
    const char* name;
    JpegFixture desc;
    J_COLOR_SPACE decodedAs;
    int32_t order;
    int32_t bytesPerLine;
};

class JpegColourTest : public ::testing::TestWithParam<ColourRow> {};

TEST_P(JpegColourTest, DecodesWithTheOrderAndLineOfTheColourSpace) {
    const ColourRow& row = GetParam();
    Bytes file = fixtures::EncodeJpeg(row.desc);
    ASSERT_FALSE(file.empty());
    Record r("x.jpg");
    CAE_LoadJPG codec;
    ASSERT_EQ(Decode(file, r, codec), 0) << codec.MessageUtf8();
    EXPECT_EQ(r.img.ColorOrder, row.order);
    EXPECT_EQ(r.img.BytesPerLine, row.bytesPerLine);
    EXPECT_EQ(r.img.Interleave, AV_PixelInt);
    EXPECT_EQ(r.img.Info.FileFormat, AV_FormatJPEG);
    EXPECT_EQ(r.img.Info.AlphaPresent, 0);
    ExpectSamePixelsAsLibjpeg(file, r, row.decodedAs);
}

JpegFixture Grey() {
    JpegFixture s;
    s.width = 10;
    s.components = 1;
    s.in = JCS_GRAYSCALE;
    s.out = JCS_GRAYSCALE;
    return s;
}

JpegFixture Cmyk() {
    JpegFixture s;
    s.components = 4;
    s.in = JCS_CMYK;
    s.out = JCS_CMYK;
    // An Adobe marker replaces JFIF for the CMYK file.
    s.jfif = false;
    s.adobe = true;
    return s;
}

JpegFixture Progressive() {
    JpegFixture s;
    s.width = 40;
    s.height = 33;
    s.progressive = true;
    return s;
}

JpegFixture StoredRgb() {
    JpegFixture s;
    s.out = JCS_RGB;
    s.jfif = false;
    s.adobe = true;
    return s;
}

INSTANTIATE_TEST_SUITE_P(Rows, JpegColourTest,
                         ::testing::Values(ColourRow{"baseline_ycbcr_17x9", JpegFixture{}, JCS_RGB, AV_RGB,
                                                     64},
                                           ColourRow{"grey_width_10", Grey(), JCS_GRAYSCALE, AV_Gray, 32},
                                           ColourRow{"adobe_cmyk", Cmyk(), JCS_CMYK, AV_CMYK, 80},
                                           ColourRow{"progressive", Progressive(), JCS_RGB, AV_RGB, 128},
                                           ColourRow{"stored_rgb", StoredRgb(), JCS_RGB, AV_RGB, 64}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegDecoder, JfifDensityGivesTheResolution) {
    JpegFixture s;
    s.densityUnit = 1;
    s.density = 300;
    Record r;
    CAE_LoadJPG codec;
    ASSERT_EQ(Decode(fixtures::EncodeJpeg(s), r, codec), 0);
    EXPECT_EQ(r.img.Info.ResolutionUnit, 1);
    EXPECT_FLOAT_EQ(r.img.Info.ResolutionX, 300.0f);
    EXPECT_FLOAT_EQ(r.img.Info.ResolutionY, 300.0f);
}

TEST(JpegDecoder, DensityUnitZeroLeavesTheResolutionToExif) {
    fixtures::ExifBuilder b(false);
    // IFD0 holds a unit value of 2 and 240/1 for both resolutions. With JFIF unit 0 the test
    // expects these EXIF values, with the unit coming out as ResolutionUnit 1.
    Bytes block = b.Build({b.Short(296, 2), b.Rat(282, 240, 1), b.Rat(283, 240, 1)}, {}, {});
    JpegFixture s;
    s.densityUnit = 0;
    s.density = 1;
    s.markers.push_back({JPEG_APP0 + 1, fixtures::ExifBuilder::App1(block)});
    Record r;
    CAE_LoadJPG codec;
    ASSERT_EQ(Decode(fixtures::EncodeJpeg(s), r, codec), 0);
    EXPECT_EQ(r.img.Info.ResolutionUnit, 1);
    EXPECT_FLOAT_EQ(r.img.Info.ResolutionX, 240.0f);
}

TEST(JpegDecoder, IccProfileSplitOverMarkersIsRebuiltInSequenceOrder) {
    Bytes profile = fixtures::FakeProfile(1000);
    JpegFixture s;
    // The markers arrive as chunks 2, 1, 3; only ordering by sequence number rebuilds the original
    // 1000 bytes.
    s.markers = fixtures::IccMarkers(profile, 3, {2, 1, 3});
    Record r;
    CAE_LoadJPG codec;
    ASSERT_EQ(Decode(fixtures::EncodeJpeg(s), r, codec), 0);
    ASSERT_EQ(r.img.Info.IccInputProfileSize, 1000);
    EXPECT_EQ(0, std::memcmp(r.img.Info.IccInputProfile, profile.data(), profile.size()));
}

TEST(JpegDecoder, CmykProfileOverSeveralMarkers) {
    Bytes profile = fixtures::FakeProfile(150000);  // needs three 64 KB markers
    JpegFixture s = Cmyk();
    s.markers = fixtures::IccMarkers(profile, 3);
    Record r;
    CAE_LoadJPG codec;
    ASSERT_EQ(Decode(fixtures::EncodeJpeg(s), r, codec), 0);
    EXPECT_EQ(r.img.ColorOrder, AV_CMYK);
    ASSERT_EQ(r.img.Info.IccInputProfileSize, 150000);
    EXPECT_EQ(0, std::memcmp(r.img.Info.IccInputProfile, profile.data(), profile.size()));
}

TEST(JpegDecoder, IncompleteOrInconsistentIccSetsGiveNoProfile) {
    Bytes profile = fixtures::FakeProfile(600);
    struct Row {
        const char* fault;
        std::vector<fixtures::JpegMarker> markers;
    } rows[] = {
        {"chunk 2 of 3 missing", fixtures::IccMarkers(profile, 3, {1, 3})},
        {"chunk seen twice", fixtures::IccMarkers(profile, 2, {1, 1, 2})},
        {"sequence number 0", fixtures::IccMarkers(profile, 1, {0})},
        {"sequence number above the count", fixtures::IccMarkers(profile, 2, {1, 3})},
    };
    auto mixed = fixtures::IccMarkers(profile, 2);
    // Byte 13 is the chunk count, so the second marker now claims 3 chunks while the first says 2.
    mixed[1].data[13] = 3;
    for (Row& row : rows) {
        JpegFixture s;
        s.markers = row.markers;
        Record r;
        CAE_LoadJPG codec;
        // A bad ICC set does not fail the decode; it only leaves the profile null with size 0.
        ASSERT_EQ(Decode(fixtures::EncodeJpeg(s), r, codec), 0) << row.fault;
        EXPECT_EQ(r.img.Info.IccInputProfile, nullptr) << row.fault;
        EXPECT_EQ(r.img.Info.IccInputProfileSize, 0) << row.fault;
    }
    unsigned char* p = nullptr;
    uint32_t n = 0;
    // The two markers are linked by hand as libjpeg's saved-marker list, first pointing to second,
    // so ReadJpegIccProfile runs without a decode.
    jpeg_marker_struct second{nullptr, JPEG_APP0 + 2, unsigned(mixed[1].data.size()),
                              unsigned(mixed[1].data.size()), mixed[1].data.data()};
    jpeg_marker_struct first{&second, JPEG_APP0 + 2, unsigned(mixed[0].data.size()),
                             unsigned(mixed[0].data.size()), mixed[0].data.data()};
    EXPECT_FALSE(ReadJpegIccProfile(&first, p, n)) << "markers disagree on the count";
}

TEST(JpegDecoder, TruncatedDataStillDecodes) {
    JpegFixture s;
    s.width = 64;
    s.height = 64;
    Bytes file = fixtures::EncodeJpeg(s);
    // Keeping two thirds of the bytes cuts the entropy data. Decoding must still return 0 and the
    // full height from the header.
    file.resize(file.size() * 2 / 3);
    Record r;
    CAE_LoadJPG codec;
    EXPECT_EQ(Decode(file, r, codec), 0);
    EXPECT_EQ(r.img.Height, 64);
}

TEST(JpegDecoder, TwoComponentsAreRefusedAfterAllocation) {
    JpegFixture s;
    s.components = 2;
    s.in = JCS_UNKNOWN;
    s.out = JCS_UNKNOWN;
    s.jfif = false;
    Record r;
    CAE_LoadJPG codec;
    // -11 is the unsupported-colour-space result, and it leaves the record's dimensions at zero.
    ASSERT_EQ(Decode(fixtures::EncodeJpeg(s), r, codec), -11);
    EXPECT_EQ(codec.MessageUtf8(), "Unsupported color space 0 with 2 components.");
    EXPECT_EQ(r.img.Width, 0);
    EXPECT_EQ(r.img.Height, 0);
}

TEST(JpegDecoder, FatalLibjpegErrorsEndWithMinus12AndTheMessage) {
    struct Row {
        const char* fault;
        Bytes data;
    } rows[] = {
        {"no image after SOI", {0xFF, 0xD8, 0xFF, 0xD9}},
        {"garbage after SOI", {0xFF, 0xD8, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"empty", {}},
    };
    Bytes bad = fixtures::EncodeJpeg({});
    for (size_t i = 0; i + 1 < bad.size(); ++i)
        if (bad[i] == 0xFF && bad[i + 1] == 0xC0) bad[i + 5] = 0, bad[i + 6] = 0;  // height 0 in SOF0
    // The third row gets the zero-height file.
    rows[2].data = bad;
    for (const Row& row : rows) {
        Record r("bad.jpg");
        CAE_LoadJPG codec;
        EXPECT_EQ(Decode(row.data, r, codec), -12) << row.fault;
        // rfind from position 0 only matches at the start, so this checks a prefix that includes
        // the record's file name.
        EXPECT_EQ(codec.MessageUtf8().rfind("Error in LoadImageFile_IJG while loading image bad.jpg (", 0),
                  0u)
            << row.fault << ": " << codec.MessageUtf8();
    }
}

struct ScanRow {
    const char* name;
    int scans;
    // Copies of the last scan's segment appended before the end marker.
    int repeats;
    int32_t result;
};

class JpegScanLimitTest : public ::testing::TestWithParam<ScanRow> {};

// Each scan of a progressive file passes over the whole image again: past
// the limit the decode stops with -12 and says why, whether the scans form
// a valid progression or repeat one segment.
TEST_P(JpegScanLimitTest, DecodesUpToTheLimitAndRefusesMore) {
    const ScanRow& row = GetParam();
    std::string file = testing_support::EncodeGreyJpeg(40, 24, testing_support::GreyScanScript(row.scans));
    ASSERT_FALSE(file.empty());
    if (row.repeats > 0) {
        // The segment runs from the last start-of-scan marker to just before the end marker, and
        // copies go in before that marker. 10 scans plus kMaxJpegScans - 10 copies therefore give
        // exactly kMaxJpegScans scans.
        const size_t last = file.rfind("\xFF\xDA", std::string::npos, 2);
        ASSERT_NE(last, std::string::npos);
        const std::string segment = file.substr(last, file.size() - 2 - last);
        std::string repeated;
        for (int i = 0; i < row.repeats; ++i) repeated += segment;
        file.insert(file.size() - 2, repeated);
    }
    const Bytes data(file.begin(), file.end());
    Record r("scans.jpg");
    CAE_LoadJPG codec;
    EXPECT_EQ(Decode(data, r, codec), row.result) << codec.MessageUtf8();
    if (row.result == 0) {
        EXPECT_EQ(r.img.Width, 40);
        EXPECT_EQ(r.img.ColorOrder, AV_Gray);
    } else {
        EXPECT_NE(codec.MessageUtf8().find("more than " + std::to_string(kMaxJpegScans) + " scans"),
                  std::string::npos)
            << codec.MessageUtf8();
    }
}

const ScanRow kScanRows[] = {
    {"TwoScans", 2, 0, 0},
    {"AtTheLimit", kMaxJpegScans, 0, 0},
    {"OneBeyondTheLimit", kMaxJpegScans + 1, 0, -12},
    {"ThreeTimesTheLimit", 3 * kMaxJpegScans, 0, -12},
    {"LastScanRepeatedToTheLimit", 10, kMaxJpegScans - 10, 0},
    {"LastScanRepeatedBeyondTheLimit", 10, kMaxJpegScans, -12},
};

INSTANTIATE_TEST_SUITE_P(Rows, JpegScanLimitTest, ::testing::ValuesIn(kScanRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The file with an APP1 segment holding a whole JPEG (a thumbnail, with
// its own start-of-scan) inserted after the start marker.
std::string WithThumbnail(std::string file) {
    const std::string thumbnail = testing_support::EncodeGreyJpeg(8, 8, {});
    // A segment length counts its own two bytes, hence the +2. The segment goes in at offset 2,
    // right after the start marker.
    const size_t length = thumbnail.size() + 2;
    std::string app1 = "\xFF\xE1";
    app1 += char(length >> 8);
    app1 += char(length & 0xFF);
    file.insert(2, app1 + thumbnail);
    return file;
}

struct ScanCountRow {
    const char* name;
    std::string (*make)();
    int count;
};

class JpegScanCountTest : public ::testing::TestWithParam<ScanCountRow> {};

// The count that lets the decoder refuse a file of too many scans before
// decoding agrees with the scans libjpeg would decode.
TEST_P(JpegScanCountTest, CountsTheScansOfTheFile) {
    const std::string file = GetParam().make();
    ASSERT_FALSE(file.empty());
    // The third argument is the limit at which counting stops.
    EXPECT_EQ(JpegScanCount(reinterpret_cast<const unsigned char*>(file.data()), file.size(), kMaxJpegScans),
              GetParam().count);
}

const ScanCountRow kScanCountRows[] = {
    {"Baseline", [] { return testing_support::EncodeGreyJpeg(64, 64, {}); }, 1},
    {"Progressive",
     [] { return testing_support::EncodeGreyJpeg(64, 64, testing_support::GreyScanScript(37)); }, 37},
    {"ThumbnailInsideAnAppSegment",
     [] {
         return WithThumbnail(testing_support::EncodeGreyJpeg(64, 64, testing_support::GreyScanScript(5)));
     },
     5},
    {"BytesBetweenSegments",
     [] {
         std::string file = testing_support::EncodeGreyJpeg(64, 64, testing_support::GreyScanScript(4));
         file.insert(2, "junk before the first segment");
         return file;
     },
     4},
    {"FillBytesBeforeEachMarker",
     [] {
         std::string file = testing_support::EncodeGreyJpeg(64, 64, testing_support::GreyScanScript(6));
         // Each insert of FF FF moves the found marker two bytes on, so the next search starts at
         // at + 4, past it.
         for (size_t at = file.find("\xFF\xDA", 3, 2); at != std::string::npos;
              at = file.find("\xFF\xDA", at + 4, 2))
             file.insert(at, "\xFF\xFF");
         return file;
     },
     6},
    {"CutInsideTheThirdScan",
     [] {
         std::string file = testing_support::EncodeGreyJpeg(64, 64, testing_support::GreyScanScript(6));
         size_t at = 0;
         // Three searches find the third start-of-scan. Keeping 20 bytes past it cuts that scan,
         // which still counts.
         for (int i = 0; i < 3; ++i) at = file.find("\xFF\xDA", at + 1, 2);
         return file.substr(0, at + 20);
     },
     3},
    {"CountStopsPastTheLimit",
     [] {
         // 2 × kMaxJpegScans scans count as kMaxJpegScans + 1, because counting stops once the
         // limit is passed.
         return testing_support::EncodeGreyJpeg(16, 16, testing_support::GreyScanScript(2 * kMaxJpegScans));
     },
     kMaxJpegScans + 1},
};

INSTANTIATE_TEST_SUITE_P(Rows, JpegScanCountTest, ::testing::ValuesIn(kScanCountRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct MonitorError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// The progress monitor stops a decode that meets more scans than the
// limit, whatever a count before the decode said.
TEST(JpegScanLimitMonitor, EndsTheDecodeAtTheFirstScanBeyondTheLimit) {
    for (const int scans : {kMaxJpegScans, kMaxJpegScans + 1}) {
        const std::string file =
            testing_support::EncodeGreyJpeg(24, 16, testing_support::GreyScanScript(scans));
        jpeg_decompress_struct cinfo;
        MonitorError error;
        cinfo.err = jpeg_std_error(&error.pub);
        // The captureless lambda converts to libjpeg's function pointer type and longjmps to the
        // setjmp below.
        error.pub.error_exit = [](j_common_ptr c) {
            longjmp(reinterpret_cast<MonitorError*>(c->err)->jump, 1);
        };
        JpegScanLimit limit;
        ResetJpegScanLimit(limit);
        jpeg_create_decompress(&cinfo);
        // The monitor is attached after jpeg_create_decompress, which would otherwise reset
        // cinfo.progress.
        cinfo.progress = &limit.pub;
        bool ended = false;
        // For a multi-scan file, jpeg_start_decompress reads every scan before returning, so the
        // monitor sees all of them here.
        if (setjmp(error.jump) == 0) {
            jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(file.data()), file.size());
            jpeg_read_header(&cinfo, TRUE);
            jpeg_start_decompress(&cinfo);
        } else {
            ended = true;
        }
        EXPECT_EQ(ended, scans > kMaxJpegScans) << scans;
        EXPECT_EQ(limit.exceeded, scans > kMaxJpegScans) << scans;
        if (ended) {
            // The decode stops at the first scan past the limit.
            EXPECT_EQ(cinfo.input_scan_number, kMaxJpegScans + 1);
        }
        jpeg_destroy_decompress(&cinfo);
    }
}

TEST(JpegDecoder, ReusedCodecDecodesAgain) {
    CAE_LoadJPG codec;
    Record bad, good;
    Bytes garbage{0xFF, 0xD8, 1, 2, 3};
    // The failed decode must leave no state in the codec that breaks the next decode.
    EXPECT_EQ(Decode(garbage, bad, codec), -12);
    EXPECT_EQ(Decode(fixtures::EncodeJpeg({}), good, codec), 0);
    EXPECT_EQ(good.img.Width, 17);
}

TEST(JpegDecoder, ProcessedMarkFromSoftwareTagOrComment) {
    fixtures::ExifBuilder b(true);
    struct Row {
        const char* name;
        std::vector<fixtures::JpegMarker> markers;
        int16_t mark;
    } rows[] = {
        {"software",
         {{JPEG_APP0 + 1, fixtures::ExifBuilder::App1(b.Build({b.Ascii(305, "zirida 1.0")}, {}, {}))}},
         1},
        {"comment", {{JPEG_COM, Bytes{'Z', 'I', 'R', 'I', 'D', 'A', ' ', 'x'}}}, 1},
        {"other software",
         {{JPEG_APP0 + 1, fixtures::ExifBuilder::App1(b.Build({b.Ascii(305, "GIMP")}, {}, {}))}},
         0},
        {"mark not at the start", {{JPEG_COM, Bytes{'x', 'Z', 'I', 'R', 'I', 'D', 'A'}}}, 0},
    };
    for (const Row& row : rows) {
        JpegFixture s;
        s.markers = row.markers;
        Record r;
        CAE_LoadJPG codec;
        ASSERT_EQ(Decode(fixtures::EncodeJpeg(s), r, codec), 0) << row.name;
        EXPECT_EQ(r.img.Info.AlreadyProcessed, row.mark) << row.name;
    }
}

TEST(JpegDecoder, RealPhotoWithExifAndProfile) {
    std::string dir = fixtures::SharedDir();
    Bytes file = fixtures::ReadFileBytes(dir + "/testdata/photos/path-forest.jpg");
    // The test is skipped, not failed, when the shared data folder or file is missing.
    if (file.empty()) GTEST_SKIP() << "shared test data not found under '" << dir << "'";
    Record r("path-forest.jpg");
    CAE_LoadJPG codec;
    ASSERT_EQ(Decode(file, r, codec), 0) << codec.MessageUtf8();
    EXPECT_EQ(r.img.Width, 2560);
    EXPECT_EQ(r.img.Height, 1600);
    EXPECT_EQ(r.img.BytesPerLine, 7680);
    EXPECT_EQ(r.img.ColorOrder, AV_RGB);
    EXPECT_EQ(r.img.Info.FileFormat, AV_FormatJPEG);
    // The embedded sRGB profile, byte for byte (size and CRC of the profile
    // as extracted by an independent EXIF tool).
    ASSERT_EQ(r.img.Info.IccInputProfileSize, 3144);
    EXPECT_EQ(crc32(0, r.img.Info.IccInputProfile, 3144), 0x182ea552u);
    // EXIF facts as an independent EXIF tool reports them.
    const AV_ImageInfo& i = r.img.Info;
    // -32768 marks a field the file does not carry; BrightnessValue and ResolutionUnit below use
    // the same value.
    EXPECT_EQ(i.Orientation, -32768) << "the file carries none";
    EXPECT_FLOAT_EQ(i.ExposureTime, float(1.0 / 15.0));
    EXPECT_FLOAT_EQ(i.FNumber, 4.5f);
    EXPECT_EQ(i.ISOSpeedRatings, 200);
    EXPECT_EQ(i.Flash, 8);
    EXPECT_EQ(i.LightSource, 10);
    EXPECT_EQ(i.Sharpness, 1);
    EXPECT_EQ(i.Contrast, 0);
    EXPECT_EQ(i.Saturation, 0);
    // The APEX fields hold the stored APEX values, which the tool reports
    // converted back: 2^-Tv = 1/15 s, sqrt(2)^Av = 4.5.
    EXPECT_NEAR(std::exp2(-i.ShutterSpeedValue), 1.0 / 15.0, 1e-6);
    EXPECT_NEAR(std::pow(std::sqrt(2.0), i.ApertureValue), 4.5, 1e-6);
    EXPECT_EQ(i.BrightnessValue, -32768.0f);
    EXPECT_EQ(i.AlreadyProcessed, 0);
    // JFIF density unit 0 and EXIF ResolutionUnit 0: no usable unit.
    EXPECT_EQ(i.ResolutionUnit, -32768);
    EXPECT_FLOAT_EQ(i.ResolutionX, -1.0f);
}

}  // namespace
